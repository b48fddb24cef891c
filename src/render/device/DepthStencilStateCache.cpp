/*
 * Finds a depth-stencil state by a hash of its description, or by a plain depth-test flag, and
 * asks the device for one on the first request. Both caches hold the device weakly, so they do not
 * prolong its life, and both return shared pointers to the stored state.
 */
#include "render/device/DepthStencilStateCache.h"

#include "core/Hash.h"
#include "render/device/RenderTypes.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// The stencil reference is left out here; keyOf adds both faces' references at the end.
uint64_t addFace(uint64_t h, const StencilFace& f) {
    for (uint32_t v : {f.stencilFailure, f.depthStencilPass, f.depthFailure, f.compare, f.readMask, f.writeMask}) {
        h = fnv1a64AddInt(h, v);
    }
    return h;
}

} // namespace

uint64_t DepthStencilStateCache::keyOf(const DepthStencilDesc& d) {
    // The hash depends on the order of the fields, so a key passed to insert() matches a later
    // getOrCreate() only if it came from this function.
    uint64_t h = kFnv1a64OffsetBasis;
    h = fnv1a64AddInt(h, d.depthWriteEnabled ? 1u : 0u);
    h = fnv1a64AddInt(h, static_cast<uint32_t>(d.depthCompare));
    h = fnv1a64AddInt(h, d.stencilEnabled ? 1u : 0u);
    h = addFace(h, d.front);
    h = addFace(h, d.back);
    h = fnv1a64AddInt(h, d.front.reference);
    h = fnv1a64AddInt(h, d.back.reference);
    return h;
}

std::shared_ptr<DepthStencilState> DepthStencilStateCache::getOrCreate(const DepthStencilDesc& desc) {
    const uint64_t key = keyOf(desc);
    auto it = states_.find(key);
    if (it != states_.end()) return it->second;
    std::shared_ptr<DepthStencilState> state;
    if (auto device = device_.lock()) state = device->createDepthStencilState(desc);
    return insert(key, std::move(state));
}

const std::shared_ptr<DepthStencilState>& DepthStencilStateCache::insert(uint64_t key,
                                                                         std::shared_ptr<DepthStencilState> state) {
    // When the key exists, emplace leaves the map alone and yields the older entry.
    return states_.emplace(key, std::move(state)).first->second;
}

std::shared_ptr<DepthStencilState> DepthTestStateCache::get(bool depthTest) {
    // Held during creation too, so two threads asking for the same flag share one state.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(depthTest);
    if (it != states_.end()) return it->second;
    DepthStencilDesc desc;
    desc.depthWriteEnabled = depthTest;
    desc.depthCompare = depthTest ? 3 : 7;
    desc.stencilEnabled = false;
    // Both faces get the same values for either flag, so the two states differ only in depth write
    // and compare.
    for (StencilFace* face : {&desc.front, &desc.back}) {
        *face = StencilFace{};
        face->compare = 7;
        face->readMask = 0;
        face->writeMask = 0;
    }
    std::shared_ptr<DepthStencilState> state;
    if (auto device = device_.lock()) state = device->createDepthStencilState(desc);
    states_.emplace(depthTest, state);
    return state;
}

} // namespace ql
