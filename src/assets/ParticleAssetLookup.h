#pragma once

#include <cstdint>

#include "assets/AssetDatabase.h"
#include "effects/ParticleAssetRegistry.h"

// The asset-id registry of particle instances over an asset database: a reference by name is the asset at
// that path, a reference by id the asset of that id. Texture sources are the image files
// (assetkinds::textureAsset), image assets the assets of the image kind (assetkinds::imageAsset), whose
// objects hold a particle texture handle (AssetObject::particleTexture). Install it with
// setParticleAssetRegistry while the database lives (a lookup after the database is gone finds nothing).

namespace ql {

class AssetDatabaseParticleAssets : public ParticleAssetRegistry {
public:
    explicit AssetDatabaseParticleAssets(AssetDatabase& database) : database_(database.handle()) {}

    bool resolve(const NamedRef& reference, ParticleAssetView& out) override;
    bool resolve(const AssetIdRef& reference, ParticleAssetView& out) override;
    uint32_t textureSourceType() const override;
    uint32_t imageAssetType() const override;

    // The view of an asset object: its kind's chain of name hashes, its name and its particle texture.
    static ParticleAssetView viewOf(AssetObject& object);

private:
    AssetDatabase::Handle database_;
};

} // namespace ql
