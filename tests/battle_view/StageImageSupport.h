#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "ui/Stage.h"

// Draws a stage's display tree through the batch renderer into a cleared width x height target of the
// OpenGL ES device (coloured-vertex pipelines with and without colour writes) and reads the frame back.

namespace ql::test {

inline RgbaImage drawStageImage(const std::shared_ptr<GlContext>& device, Stage& stage, uint32_t width,
                                uint32_t height) {
    auto target = device->createRenderTarget(width, height, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2,
                                             0, 1);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    passDesc.colorAttachments[0].clearValue = 0x000000FFu;
    passDesc.depthAttachment.loadAction = 2;
    passDesc.stencilAttachment.loadAction = 2;
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
    std::array<std::shared_ptr<RenderPipelineState>, 2> pipelines;
    BatchRenderer renderer(device);
    renderer.setPipelineResolver([&](uint32_t, bool colourWrites) {
        auto& slot = pipelines[colourWrites ? 1 : 0];
        if (!slot) {
            RenderPipelineDesc desc = colorPipelineDesc(*device);
            desc.vertexLayouts[0].stride = sizeof(BatchVertex);
            desc.vertexLayouts[0].attributes[1].offset = 16;
            desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
            if (!colourWrites) desc.colorAttachments[0].writeMask = 0;
            slot = device->createRenderPipeline(desc);
        }
        return slot;
    });
    pushRenderContext(encoder);
    renderer.beginFrame(width, height);
    stage.drawFrame(renderer, static_cast<int>(width), static_cast<int>(height), 0.0f);
    renderer.flush();
    renderer.endFrame();
    popRenderContext();
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, width, height, image.pixels.data(), image.pixels.size(), width * 4));
    return image;
}

} // namespace ql::test
