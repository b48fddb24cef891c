#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectInstance.h"
#include "reflection/AssetIdRef.h"

// How a new particle instance finds the textures its definition names: through the asset-id registry,
// which the asset library installs over its database. An asset answers with its type chain, its name and
// (for an image asset) the texture handle it holds; a texture source gives a new handle made from its
// name, an image asset its own handle, shared. Until a registry is installed no reference resolves.

namespace ql {

class NamedRef;

// An asset found for a reference, as particle creation needs it.
struct ParticleAssetView {
    std::vector<uint32_t> typeChain;                    // the asset's type id, then each base's up to the root
    std::string name;                                   // the asset's name
    std::shared_ptr<ParticleTextureHandle> heldTexture; // the handle an image asset holds; null otherwise
};

class ParticleAssetRegistry {
public:
    virtual ~ParticleAssetRegistry();
    // The asset a reference names; false when it names none.
    virtual bool resolve(const NamedRef& reference, ParticleAssetView& out) = 0;
    virtual bool resolve(const AssetIdRef& reference, ParticleAssetView& out) = 0;
    // The type ids of texture sources and of image assets.
    virtual uint32_t textureSourceType() const = 0;
    virtual uint32_t imageAssetType() const = 0;
};

// The installed registry (not owned), or null.
ParticleAssetRegistry* particleAssetRegistry();
void setParticleAssetRegistry(ParticleAssetRegistry* registry);

// The texture an asset gives a particle instance: an asset whose type chain reaches the texture-source
// type gives a new handle made from its name; otherwise one whose chain reaches the image-asset type gives
// the handle it holds (shared); any other asset gives null.
std::shared_ptr<ParticleTextureHandle> particleTextureOf(const ParticleAssetView& asset, uint32_t textureSourceType,
                                                         uint32_t imageAssetType);

} // namespace ql
