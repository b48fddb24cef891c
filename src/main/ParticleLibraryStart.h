#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/GameInstance.h"

namespace ql {
class ParticleAssetRegistry;
class ParticleImageAssets;
} // namespace ql

// The particle-effect library the game's start loads: the content's effect library, handed to the battles as
// the source of their particle effects while it lives. `loaded` hears the number of definitions of each load.
ql::GameInstance::ParticleLibraryMaker makeParticleLibraryMaker(const std::string& contentDir,
                                                                std::function<void(size_t definitions)> loaded);

// While it lives, the content's particle images are the installed asset-id registry of particle instances
// (the ids the effects list their textures by); its end puts back the registry installed before, unless
// another was installed meanwhile.
class InstalledParticleImages {
public:
    explicit InstalledParticleImages(const std::string& contentDir);
    ~InstalledParticleImages();
    InstalledParticleImages(const InstalledParticleImages&) = delete;
    InstalledParticleImages& operator=(const InstalledParticleImages&) = delete;

private:
    std::unique_ptr<ql::ParticleImageAssets> images_;
    ql::ParticleAssetRegistry* before_ = nullptr;
};
