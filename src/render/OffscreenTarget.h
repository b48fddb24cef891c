#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "render/TextureSlot.h"

// An offscreen render target that (re)creates its framebuffer with formats chosen from what it wants and
// what the device supports, the texture-coordinate flip row of textures whose origin is at the bottom,
// and the number text of the arena view.

namespace ql {

class CommandBuffer;
class GpuTexture;
class PassDescription;
class ql3dContext;
class ql3dFramebuffer;
class ql3dRenderEncoder;

struct OffscreenFormats {
    uint32_t color = 0;
    uint32_t depthStencil = 0;
    uint32_t flags = 0;
};

class OffscreenTarget {
public:
    int32_t width = 0;
    int32_t height = 0;
    bool wantsDepth = false;
    bool wantsStencil = false;
    uint8_t baseFlags = 0;
    int32_t sampleCount = 1;
    bool wantsColour = true;
    bool mipmapped = false;
    bool highPrecision = false;
    // The colour every pass starts from (R, G, B, A, 0 to 1).
    float clearColour[4] = {0, 0, 0, 0};

    // Shows the framebuffer's colour texture: given it at every resize, clamped and linearly filtered
    // (wrap mode 1, filter mode 1); emptied when the target has no framebuffer.
    TextureSlot textureSlot;

    // Colour: 0 without colour, else BGRA8 (80), or RGBA16F (115) for high precision where supported.
    // Depth and stencil: the smallest supported format that holds what is wanted (the most precise for
    // high precision). Flags: the base flags, 2 for a mip chain, 4 for a depth-stencil target without
    // base flags on a device with capability 14.
    static OffscreenFormats chooseFormats(const ql3dContext& device, bool wantsColour, bool wantsDepth,
                                          bool wantsStencil, bool highPrecision, bool mipmapped, uint8_t baseFlags);
    // The same with the device's answers given: which formats it supports and whether it has capability 14.
    static OffscreenFormats chooseFormats(const std::function<bool(uint32_t)>& supported, bool capability14,
                                          bool wantsColour, bool wantsDepth, bool wantsStencil, bool highPrecision,
                                          bool mipmapped, uint8_t baseFlags);

    // Stores the size and replaces the framebuffer (storage 2) with one of the chosen formats; false when
    // the device gives none.
    bool resize(ql3dContext& device, int32_t newWidth, int32_t newHeight);
    // At least 16 x 16: resized (resize) only when the size differs or there is no framebuffer yet.
    bool ensureSize(ql3dContext& device, int32_t newWidth, int32_t newHeight);
    const std::shared_ptr<ql3dFramebuffer>& framebuffer() const { return framebuffer_; }
    // The framebuffer's first colour texture (what the target shows), or null.
    std::shared_ptr<GpuTexture> texture() const;

    // Opens a pass over the target on `commands`, its viewport on (x, y, w, h) with depths 0 to 1. The pass
    // description is made by the first pass and kept: colour cleared to clearColour (0xRRGGBBAA, each
    // value x 255) and stored, depth (cleared to 1.0) and stencil cleared where the target has them. With
    // ownsCommandBuffer, endPass enqueues and commits the command buffer. Null (nothing opened) without a
    // framebuffer, while a pass is open, or when the command buffer gives no encoder.
    std::shared_ptr<ql3dRenderEncoder> beginPass(ql3dContext& device, const std::shared_ptr<CommandBuffer>& commands,
                                                 float x, float y, float w, float h, bool ownsCommandBuffer);
    // beginPass on a new command buffer of the device's main queue, which the pass owns.
    std::shared_ptr<ql3dRenderEncoder> beginPassOnNewCommandBuffer(ql3dContext& device, float x, float y, float w,
                                                                   float h);
    // The same over the whole target.
    std::shared_ptr<ql3dRenderEncoder> beginFullPass(ql3dContext& device);
    // Ends the open pass (commits its command buffer when the pass owns it); nothing when none is open.
    void endPass();
    const std::shared_ptr<ql3dRenderEncoder>& encoder() const { return encoder_; }
    bool ownsCommandBuffer() const { return ownsCommandBuffer_; }

private:
    std::shared_ptr<ql3dFramebuffer> framebuffer_;
    std::shared_ptr<PassDescription> passDescription_;
    std::shared_ptr<ql3dRenderEncoder> encoder_;
    bool ownsCommandBuffer_ = true;
};

// Writes {1, -1, 0, 1} (v flipped) when `flip` is set and the texture's origin flag is 0, else
// {1, 1, 0, 0}, at byte `offset` of buffer (nothing for a negative offset or one that does not fit), and
// raises *length to at least offset + 16.
void writeFlipRow(int originFlag, bool flip, uint8_t* buffer, uint32_t capacity, uint32_t* length, int32_t offset);

// Negative values as plain digits; others grouped by thousands ("1,234,567").
std::string numberText(int64_t value);

} // namespace ql
