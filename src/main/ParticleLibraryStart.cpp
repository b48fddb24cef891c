/*
 * Makes the callable that loads the effect library and hands it to the battles, with the particle
 * images installed as the asset registry for as long as the library lives. Both hang on the one
 * pointer returned, whose release undoes the steps in reverse.
 */
#include "main/ParticleLibraryStart.h"

#include <memory>
#include <utility>

#include "assets/ParticleImageAssets.h"
#include "battle_view/state/BattleResources.h"
#include "battle_view/view/EffectPlayers.h"
#include "effects/EffectLibrary.h"

InstalledParticleImages::InstalledParticleImages(const std::string& contentDir)
    : images_(std::make_unique<ql::ParticleImageAssets>(contentDir + "/" + ql::battle_resources::kParticleImageFolder)),
      before_(ql::particleAssetRegistry()) {
    ql::setParticleAssetRegistry(images_.get());
}

InstalledParticleImages::~InstalledParticleImages() {
    // A registry installed later by someone else is left in place; only our own is replaced by the
    // earlier one.
    if (ql::particleAssetRegistry() == images_.get()) {
        ql::setParticleAssetRegistry(before_);
    }
}

ql::GameInstance::ParticleLibraryMaker makeParticleLibraryMaker(const std::string& contentDir,
                                                                std::function<void(size_t)> loaded) {
    return [dir = contentDir, loaded = std::move(loaded)]() -> std::shared_ptr<void> {
        // The effects name their textures by id: the content's particle images answer for them.
        auto images = std::make_shared<InstalledParticleImages>(dir);
        auto library = std::make_shared<ql::EffectLibrary>(false, dir + "/effects/library");
        library->load();
        ql::BattleEffect::setParticleSource(ql::particleSourceOf(*library));
        if (loaded) {
            loaded(library->names().size());
        }
        // Deleting the library first takes it away from the battles.
        return std::shared_ptr<void>(library.get(), [library, images](void*) mutable {
            ql::BattleEffect::setParticleSource(nullptr);
            library.reset();
            images.reset();
        });
    };
}
