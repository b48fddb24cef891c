#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

// Textures no file provides: the transparent black default, the checkerboard placeholder of textures that
// failed to load, one-pixel textures of one colour and a lookup texture whose texels hold texture
// coordinates. One UtilityTextures per device, made on first use by utilityTexturesOf.

namespace ql {

class GpuTexture;
class ql3dContext;

class UtilityTextures {
public:
    explicit UtilityTextures(const std::shared_ptr<ql3dContext>& device) : device_(device) {}

    // 16 x 16 RGBA8 of zeros, made once; empty when the device is gone.
    std::shared_ptr<GpuTexture> black();
    // 16 x 16 squares of 0 and 255 bytes (top-left 0); 2 bytes per pixel for format 265, 1 for 264, else 4
    // (any other format is made as RGBA8). Not cached.
    std::shared_ptr<GpuTexture> checkerboard(uint32_t pixelFormat, uint32_t width, uint32_t height,
                                             uint32_t textureType);

private:
    std::weak_ptr<ql3dContext> device_;
    std::mutex mutex_;
    std::shared_ptr<GpuTexture> black_;
};

// The device's utility textures (null for no device). The entry is dropped when the device shuts down.
std::shared_ptr<UtilityTextures> utilityTexturesOf(const std::shared_ptr<ql3dContext>& device);

// A new 1 x 1 RGBA8 texture whose four bytes are the colour's bytes in memory order, on the current device.
std::shared_ptr<GpuTexture> makeSolidColorTexture(uint32_t colour);
// The same, shared while any holder keeps it (render thread only).
std::pair<uint32_t, std::shared_ptr<GpuTexture>> cachedSolidColorTexture(uint32_t colour);

// Texel (row i, column j): u = (j mod tw) / tw x uScale + uOffset, v likewise over rows, tw and th the tile
// sides; the half-texel offset adds 0.5 / side, flipV takes 1 - v. Two floats per texel (format 105) when
// the device has them, else RGBA8 with u and v clamped to 0..1 in red and green. Linear, clamped sampling.
// Null for no device, a zero side or a tile count of 0 or above the side.
std::shared_ptr<GpuTexture> uvLookupTexture(uint32_t width, uint32_t height, uint32_t tilesAcross,
                                            uint32_t tilesDown, bool flipV, bool halfTexelOffset, float uOffset,
                                            float uScale, float vOffset, float vScale);

} // namespace ql
