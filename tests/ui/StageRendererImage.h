#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

// Draws a stage through the stage renderer into a width x height target of the OpenGL ES device cleared to
// opaque black (with depth and stencil) and reads the frame back.

namespace ql::test {

inline RgbaImage renderStageImage(const std::shared_ptr<GlContext>& device, Stage& stage, uint32_t width,
                                  uint32_t height) {
    auto target = device->createRenderTarget(width, height, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2,
                                             0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0x000000FFu;
    pass.depthAttachment.loadAction = 2;
    pass.stencilAttachment.loadAction = 2;
    StageRenderer renderer(device);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
    renderer.draw(stage, encoder, width, height, 0.0f);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, width, height, image.pixels.data(), image.pixels.size(), width * 4));
    return image;
}

} // namespace ql::test
