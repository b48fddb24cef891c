#pragma once

// Tests above the 2D renderer: a texture blitted over a side x side GL target and read back (the
// texture's first row comes back at the bottom).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "PngImage.h"
#include "render/FullScreenPasses.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"

namespace ql::test {

inline RgbaImage blitAndReadBack(GlContext& device, const std::shared_ptr<GpuTexture>& texture, uint32_t side) {
    auto target = device.createRenderTarget(side, side, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.depthAttachment.loadAction = 2;
    pass.stencilAttachment.loadAction = 2;
    auto commands = device.mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device.createPassDescription(pass), target);
    EXPECT_TRUE(blitFullScreen(encoder, texture));
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    RgbaImage image{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, side, side, image.pixels.data(), image.pixels.size(), side * 4));
    return image;
}

} // namespace ql::test
