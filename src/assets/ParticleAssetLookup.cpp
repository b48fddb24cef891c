/*
 * Turns a particle system's reference, by name or by id, into a ParticleAssetView filled from the
 * asset object. Both resolve overloads read the database handle anew on each call and write the
 * output only on success, so a failed lookup leaves the caller's view as it was.
 */
#include "assets/ParticleAssetLookup.h"

#include <string>

#include "assets/AssetId.h"
#include "assets/GeneratedImage.h"
#include "effects/NamedRef.h"

namespace ql {

ParticleAssetView AssetDatabaseParticleAssets::viewOf(AssetObject& object) {
    ParticleAssetView view;
    // Collects type hashes from the object's own type up through its parents, stopping at a null
    // or empty type. A reader can thus match a base type as well as the exact one.
    for (const AssetType* type = &object.kind(); type != nullptr && !type->isEmpty(); type = type->parent) {
        view.typeChain.push_back(type->nameHash);
    }
    view.name = object.name();
    view.heldTexture = object.particleTexture();
    return view;
}

bool AssetDatabaseParticleAssets::resolve(const NamedRef& reference, ParticleAssetView& out) {
    AssetDatabase* database = *database_;
    if (database == nullptr || !reference.isSet()) {
        return false;
    }
    std::shared_ptr<AssetNode> node = database->findPath(std::string(reference.name.c_str()));
    if (node == nullptr || node->object() == nullptr) {
        return false;
    }
    out = viewOf(*node->object());
    return true;
}

bool AssetDatabaseParticleAssets::resolve(const AssetIdRef& reference, ParticleAssetView& out) {
    AssetDatabase* database = *database_;
    if (database == nullptr || reference.isNull()) {
        return false;
    }
    AssetId id;
    id.bytes = reference.id;
    AssetObject* object = database->objectById(id);
    if (object == nullptr) {
        return false;
    }
    out = viewOf(*object);
    return true;
}

// The same kind of hash that viewOf puts in typeChain, so the two can be compared directly.
uint32_t AssetDatabaseParticleAssets::textureSourceType() const { return assetkinds::textureAsset().nameHash; }

uint32_t AssetDatabaseParticleAssets::imageAssetType() const { return assetkinds::imageAsset().nameHash; }

} // namespace ql
