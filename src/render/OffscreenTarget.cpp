/*
 * Manages an offscreen framebuffer and the one render pass that may be open on it. The wanted
 * features are turned into formats at each resize, and the texture slot is updated with the new
 * colour texture. A pass then runs from one of the begin methods, which share beginPass, to
 * endPass, with the open encoder and the command buffer's ownership kept in between. Two
 * independent helpers write a texture-coordinate row and group digits.
 */
#include "render/OffscreenTarget.h"

#include <algorithm>
#include <cstring>

#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {
constexpr uint32_t kBgra8 = 80, kRgba16Float = 115;
constexpr uint32_t kDepth16 = 250, kDepth32Float = 252, kStencil8 = 253, kDepth24Stencil8 = 255,
                   kDepth32FloatStencil8 = 260;
} // namespace

OffscreenFormats OffscreenTarget::chooseFormats(const ql3dContext& device, bool wantsColour, bool wantsDepth,
                                                bool wantsStencil, bool highPrecision, bool mipmapped,
                                                uint8_t baseFlags) {
    return chooseFormats([&](uint32_t format) { return device.supportsPixelFormat(format); },
                         device.supportsFeature(14), wantsColour, wantsDepth, wantsStencil, highPrecision, mipmapped,
                         baseFlags);
}

OffscreenFormats OffscreenTarget::chooseFormats(const std::function<bool(uint32_t)>& supported, bool capability14,
                                                bool wantsColour, bool wantsDepth, bool wantsStencil,
                                                bool highPrecision, bool mipmapped, uint8_t baseFlags) {
    OffscreenFormats f;
    // Without support for the high precision format, colour falls back to BGRA8 rather than
    // failing.
    if (wantsColour) f.color = highPrecision && supported(kRgba16Float) ? kRgba16Float : kBgra8;
    auto depthOnly = [&] {
        // The last choice is returned without support being confirmed, so a wanted depth always
        // yields a format and it is left to the device to refuse the framebuffer.
        if (highPrecision) return supported(kDepth32Float) ? kDepth32Float : supported(kDepth16) ? kDepth16 : kDepth32Float;
        return supported(kDepth16) ? kDepth16 : kDepth32Float;
    };
    auto depthAndStencil = [&] {
        if (highPrecision) {
            return supported(kDepth32FloatStencil8) ? kDepth32FloatStencil8
                   : supported(kDepth24Stencil8)    ? kDepth24Stencil8
                                                    : kDepth32FloatStencil8;
        }
        return supported(kDepth24Stencil8) ? kDepth24Stencil8 : kDepth32FloatStencil8;
    };
    if (wantsDepth && wantsStencil) {
        f.depthStencil = depthAndStencil();
    } else if (wantsDepth) {
        f.depthStencil = depthOnly();
    } else if (wantsStencil) {
        // Stencil alone prefers the 8-bit format; otherwise it takes a combined format and carries
        // a depth part nobody asked for.
        f.depthStencil = supported(kStencil8) ? kStencil8 : depthAndStencil();
    }
    f.flags = baseFlags;
    // The bits are added to the base flags: mipmapped with depth, base flags 0 and capability 14
    // gives 6, while base flags 1 with mipmapped gives 3.
    if (mipmapped) f.flags |= 2;
    if ((wantsDepth || wantsStencil) && baseFlags == 0 && capability14) f.flags |= 4;
    return f;
}

bool OffscreenTarget::resize(ql3dContext& device, int32_t newWidth, int32_t newHeight) {
    // The size is stored even if creation fails, so a matching width and height do not prove that
    // a framebuffer exists; ensureSize tests the pointer as well.
    width = newWidth;
    height = newHeight;
    // A size of zero or less releases the framebuffer and empties the slot, and the false result
    // then reports that there is nothing to draw on.
    if (newWidth <= 0 || newHeight <= 0) {
        framebuffer_.reset();
        textureSlot.clearTexture();
        return false;
    }
    const OffscreenFormats f = chooseFormats(device, wantsColour, wantsDepth, wantsStencil, highPrecision, mipmapped,
                                             baseFlags);
    framebuffer_ = device.createRenderTarget(static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight), f.color,
                                             f.depthStencil, 2, f.flags,
                                             static_cast<uint32_t>(sampleCount > 0 ? sampleCount : 1));
    textureSlot.setTexture(texture(), 1, 1);
    if (!framebuffer_) textureSlot.clearTexture();
    return framebuffer_ != nullptr;
}

bool OffscreenTarget::ensureSize(ql3dContext& device, int32_t newWidth, int32_t newHeight) {
    // Raised before the comparison, so repeated requests for 0 x 0 settle on one 16 x 16 target
    // instead of recreating it each time.
    newWidth = std::max(newWidth, 16);
    newHeight = std::max(newHeight, 16);
    // Only the size is compared. After a change to wantsDepth, highPrecision or another format
    // setting, call resize directly for it to take effect.
    if (framebuffer_ && newWidth == width && newHeight == height) return true;
    return resize(device, newWidth, newHeight);
}

std::shared_ptr<GpuTexture> OffscreenTarget::texture() const {
    return framebuffer_ ? framebuffer_->colorAttachment(0) : nullptr;
}

std::shared_ptr<ql3dRenderEncoder> OffscreenTarget::beginPass(ql3dContext& device,
                                                             const std::shared_ptr<CommandBuffer>& commands, float x,
                                                             float y, float w, float h, bool ownsCommandBuffer) {
    // One pass at a time: the open encoder must be ended before another can begin, and the refusal
    // leaves the open pass and its ownership flag untouched.
    if (encoder_ || !framebuffer_ || !commands) return nullptr;
    ownsCommandBuffer_ = ownsCommandBuffer;
    // The description outlives resizes, so clearColour, wantsDepth and wantsStencil must be set
    // before the first pass; later values don't reach it. If the device returns none, the next
    // call tries again.
    if (!passDescription_) {
        uint32_t packed = 0;
        for (const float value : clearColour) {
            // Red is shifted in first and ends in the top byte. Fractions are cut off: {1, 0.5, 0,
            // 1} becomes 255, 127, 0, 255, that is 0xFF7F00FF.
            packed = (packed << 8) | static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
        }
        RenderPassDesc desc;
        desc.colorAttachments[0].loadAction = 2;
        desc.colorAttachments[0].storeAction = 1;
        desc.colorAttachments[0].clearValue = packed;
        desc.setDepthClear(1.0f);
        if (wantsDepth) desc.depthAttachment.loadAction = 2;
        if (wantsStencil) desc.stencilAttachment.loadAction = 2;
        passDescription_ = device.createPassDescription(desc);
    }
    encoder_ = passDescription_ ? commands->renderEncoder(passDescription_, framebuffer_) : nullptr;
    if (!encoder_) {
        // Returns the flag to its resting value, the same one endPass leaves.
        ownsCommandBuffer_ = true;
        return nullptr;
    }
    encoder_->setViewport(x, y, w, h, 0.0f, 1.0f);
    return encoder_;
}

std::shared_ptr<ql3dRenderEncoder> OffscreenTarget::beginPassOnNewCommandBuffer(ql3dContext& device, float x, float y,
                                                                               float w, float h) {
    const auto queue = device.mainCommandQueue();
    // A missing queue is passed on as a null command buffer, which beginPass turns into a null
    // encoder.
    return beginPass(device, queue ? queue->commandBuffer() : nullptr, x, y, w, h, true);
}

std::shared_ptr<ql3dRenderEncoder> OffscreenTarget::beginFullPass(ql3dContext& device) {
    return beginPassOnNewCommandBuffer(device, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

void OffscreenTarget::endPass() {
    if (!encoder_) return;
    // Encoding has to end before the command buffer is committed. With a borrowed buffer the work
    // stops here and committing is left to the caller.
    encoder_->endEncoding();
    if (ownsCommandBuffer_ && encoder_->commandBuffer()) {
        encoder_->commandBuffer()->enqueue();
        encoder_->commandBuffer()->commit();
    }
    ownsCommandBuffer_ = true;
    // Released last because the command buffer is reached through the encoder; the empty pointer
    // is what lets the next pass begin.
    encoder_.reset();
}

void writeFlipRow(int originFlag, bool flip, uint8_t* buffer, uint32_t capacity, uint32_t* length, int32_t offset) {
    // The sum is taken in 64 bits, so a large offset cannot wrap past the capacity test.
    if (offset < 0 || buffer == nullptr || static_cast<uint64_t>(offset) + 16 > capacity) return;
    const float flipped[4] = {1, -1, 0, 1};
    const float plain[4] = {1, 1, 0, 0};
    // Read as scale then offset, the flipped row maps v to 1 - v, so 0.25 becomes 0.75.
    std::memcpy(buffer + offset, flip && originFlag == 0 ? flipped : plain, 16);
    // The length only grows: writing at offset 48 raises 32 to 64, while writing at 0 leaves 64
    // alone.
    if (length != nullptr && *length < static_cast<uint32_t>(offset) + 16) *length = static_cast<uint32_t>(offset) + 16;
}

std::string numberText(int64_t value) {
    if (value < 0) return std::to_string(value);
    std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the
        // 2 and one before the 5. The test on i keeps 123456 from starting with a comma.
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace ql
