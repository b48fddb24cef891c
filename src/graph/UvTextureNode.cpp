/*
 * Paints an image of u and v ramps on the CPU, uploads it as a texture and hands it to the graph
 * through one output port. evaluate() drives the work: it hashes the shaping fields, passes
 * params() through createUvTexture() and uvTexels() when the hash has moved, and then applies the
 * sampling fields under a second hash. Nothing is made until setContext() has supplied a context
 * that holds a device. Each port is bound to a member by address, so edited inputs are seen
 * directly by the next evaluation.
 */
#include "graph/UvTextureNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Hash.h"
#include "core/MappedBuffer.h"
#include "graph/GraphPort.h"
#include "graph/RenderPassNode.h"
#include "graph/TextureSource.h"
#include "reflection/FieldVisitor.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

uint8_t uvTexelByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// Position of texel i of n along one axis, repeated `tiles` times: 0..1 within each tile.
float coordinate(int32_t i, int32_t n, int32_t tiles, bool noHalfTexel) {
    // Sampling at the texel centre keeps one tile strictly between 0 and 1: for n = 256 the ends
    // are 0.5/256 and 255.5/256. With noHalfTexel the first texel is exactly 0 and the last
    // 255/256.
    const float t = (static_cast<float>(i) + (noHalfTexel ? 0.0f : 0.5f)) / static_cast<float>(n) *
                    static_cast<float>(tiles);
    // Keeps the fraction within the tile. With two tiles over 256 texels, texel 128 has t = 1.0039
    // and starts again at 0.0039.
    return t - std::floor(t);
}

} // namespace

std::vector<uint8_t> uvTexels(const UvTextureParams& p) {
    const int32_t w = std::clamp(p.width, 1, 4096), h = std::clamp(p.height, 1, 4096);
    // Depends on w and h being clamped already, since std::clamp needs its low bound not to exceed
    // the high one. A tile is therefore at least one texel wide on average.
    const int32_t tx = std::clamp(p.tilesX, 1, w), ty = std::clamp(p.tilesY, 1, h);
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        float v = coordinate(y, h, ty, p.noHalfTexel);
        // Flips within each tile, before the range is applied, so vStart and vEnd keep their
        // meaning.
        if (p.flipV) v = 1.0f - v;
        // Constant along a row, so it is computed once here. The range may run backwards or leave
        // 0..1; uvTexelByte() cuts off what does not fit.
        const uint8_t g = uvTexelByte(p.vStart + (p.vEnd - p.vStart) * v);
        for (int32_t x = 0; x < w; ++x) {
            const float u = coordinate(x, w, tx, p.noHalfTexel);
            uint8_t* t = &out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            t[0] = uvTexelByte(p.uStart + (p.uEnd - p.uStart) * u);
            t[1] = g;
            t[2] = 0;
            t[3] = 255;
        }
    }
    return out;
}

std::shared_ptr<GpuTexture> createUvTexture(ql3dContext* device, const UvTextureParams& p) {
    if (device == nullptr) return nullptr;
    const std::vector<uint8_t> texels = uvTexels(p);
    TextureDesc desc;
    // Must repeat the clamping in uvTexels(), because the upload describes that buffer: 256 x 256
    // gives rows of 1024 bytes and 262144 bytes in all.
    desc.width = static_cast<uint32_t>(std::clamp(p.width, 1, 4096));
    desc.height = static_cast<uint32_t>(std::clamp(p.height, 1, 4096));
    desc.pixelFormat = PixelFormat::kRgba8;
    MappedBuffer data = MappedBuffer::createAnonymous(texels.size());
    std::memcpy(data.data(), texels.data(), texels.size());
    return device->createTextureWithData(desc, data, desc.width * 4);
}

UvTextureNode::UvTextureNode() {
    outputPort_ = addTextureOutput(*this, &texture_, "texture");
    addIntInput(*this, &tilesX, "tiles x")->makeParameter();
    addIntInput(*this, &tilesY, "tiles y")->makeParameter();
    addFloatInput(*this, &uStart, "u start")->makeParameter();
    addFloatInput(*this, &uEnd, "u end")->makeParameter();
    addFloatInput(*this, &vStart, "v start")->makeParameter();
    addFloatInput(*this, &vEnd, "v end")->makeParameter();
    markDirty(); // the first evaluation makes the texture
}

// The pointer is cast unchecked and kept without ownership, so the context has to outlive its use
// by evaluate().
void UvTextureNode::setContext(void* value) { context_ = static_cast<GraphRenderContext*>(value); }

// Some defaults given here differ from the member initialisers, such as 0 against 1 for the tile
// counts and uEnd. A tile count of 0 still draws one tile, because uvTexels() clamps it.
void UvTextureNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    tilesX = visitor.visitInt(tilesX, "tilesX", 0);
    tilesY = visitor.visitInt(tilesY, "tilesY", 0);
    repeat = visitor.visitBool(repeat, "repeat", true);
    uStart = visitor.visitFloat(uStart, "uStart", 0.0f);
    uEnd = visitor.visitFloat(uEnd, "uEnd", 0.0f);
    vStart = visitor.visitFloat(vStart, "vStart", 0.0f);
    vEnd = visitor.visitFloat(vEnd, "vEnd", 0.0f);
    filterA = visitor.visitInt(filterA, "minFilter", 0);
    filterB = visitor.visitInt(filterB, "magFilter", 0);
    flipV = visitor.visitBool(flipV, "flipV", false);
    noHalfTexel = visitor.visitBool(noHalfTexel, "noHalfTexel", false);
}

// The size is fixed at kSize, which is why evaluate() leaves it out of the hash.
UvTextureParams UvTextureNode::params() const {
    UvTextureParams p;
    p.width = kSize;
    p.height = kSize;
    p.tilesX = tilesX;
    p.tilesY = tilesY;
    p.flipV = flipV;
    p.noHalfTexel = noHalfTexel;
    p.uStart = uStart;
    p.uEnd = uEnd;
    p.vStart = vStart;
    p.vEnd = vEnd;
    return p;
}

void UvTextureNode::evaluate() {
    ql3dContext* device = context_ != nullptr ? context_->device.get() : nullptr;
    if (device == nullptr) {
        markDirty(); // try again once a device is there, even if no input changes
        return;
    }
    // A field that shapes the texels has to be both copied in params() and hashed here; if it is
    // missing from the hash, changing it leaves the old texture in place. The fields in the loop
    // are 4 bytes each, the flags 1 byte.
    uint64_t h = kFnv1a64OffsetBasis;
    for (const void* field : {static_cast<const void*>(&tilesX), static_cast<const void*>(&tilesY),
                              static_cast<const void*>(&uStart), static_cast<const void*>(&uEnd),
                              static_cast<const void*>(&vStart), static_cast<const void*>(&vEnd)}) {
        h = fnv1a64(field, 4, h);
    }
    h = fnv1a64(&flipV, 1, h);
    h = fnv1a64(&noHalfTexel, 1, h);
    // The test for a missing texture covers the first run and also a creation that returned null,
    // which is tried again at the next evaluation although the hash was stored.
    if (!texture_ || h != textureHash) {
        texture_ = createUvTexture(device, params());
        textureHash = h;
        // The new texture does not carry this node's sampling settings yet; clearing the hash
        // makes the block below apply them.
        samplerHash = 0;
        outputPort_->bumpVersion();
    }
    uint64_t h2 = fnv1a64(&repeat, 1);
    h2 = fnv1a64(&filterA, 4, h2);
    h2 = fnv1a64(&filterB, 4, h2);
    // Without a texture samplerHash stays as it is, so the settings are still applied once one
    // exists.
    if (h2 != samplerHash && texture_) {
        // Starts from the texture's present description, so the fields not set here keep their
        // values.
        SamplerDesc desc = texture_->samplerDesc();
        desc.minFilter = static_cast<uint32_t>(filterA);
        desc.magFilter = static_cast<uint32_t>(filterB);
        desc.addressS = desc.addressT = repeat ? 0u : 2u;
        texture_->setSamplerDesc(desc);
        samplerHash = h2;
        outputPort_->bumpVersion();
    }
}

} // namespace ql
