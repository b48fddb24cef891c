#include "main/ParticleLibraryStart.h"

#include <memory>
#include <utility>

#include "battle_view/view/EffectPlayers.h"
#include "effects/EffectLibrary.h"

ql::GameInstance::ParticleLibraryMaker makeParticleLibraryMaker(const std::string& contentDir,
                                                                std::function<void(size_t)> loaded) {
    return [dir = contentDir, loaded = std::move(loaded)]() -> std::shared_ptr<void> {
        auto library = std::make_shared<ql::EffectLibrary>(false, dir + "/effects/library");
        library->load();
        ql::BattleEffect::setParticleSource(ql::particleSourceOf(*library));
        if (loaded) {
            loaded(library->names().size());
        }
        // Deleting the library first takes it away from the battles.
        return std::shared_ptr<void>(library.get(), [library](void*) mutable {
            ql::BattleEffect::setParticleSource(nullptr);
            library.reset();
        });
    };
}
