/*
 * Keeps the installed registry in one atomic pointer and picks an asset's texture by searching its
 * type chain.
 */
#include "effects/ParticleAssetRegistry.h"

#include <algorithm>
#include <atomic>

namespace ql {

namespace {
std::atomic<ParticleAssetRegistry*> gRegistry{nullptr};

bool chainReaches(const std::vector<uint32_t>& chain, uint32_t type) {
    // Type 0 matches nothing, even in a chain that contains 0, so passing 0 turns that branch of
    // particleTextureOf off.
    return type != 0 && std::find(chain.begin(), chain.end(), type) != chain.end();
}
} // namespace

ParticleAssetRegistry::~ParticleAssetRegistry() = default;

ParticleAssetRegistry* particleAssetRegistry() { return gRegistry.load(std::memory_order_acquire); }

// The release store pairs with the acquire load above, so a thread that sees the pointer also sees
// the registry's construction.
void setParticleAssetRegistry(ParticleAssetRegistry* registry) { gRegistry.store(registry, std::memory_order_release); }

std::shared_ptr<ParticleTextureHandle> particleTextureOf(const ParticleAssetView& asset, uint32_t textureSourceType,
                                                         uint32_t imageAssetType) {
    if (chainReaches(asset.typeChain, textureSourceType)) {
        return std::make_shared<ParticleTextureHandle>(ParticleTextureHandle{asset.name, nullptr, -1.0f});
    }
    if (chainReaches(asset.typeChain, imageAssetType)) {
        return asset.heldTexture;
    }
    return nullptr;
}

} // namespace ql
