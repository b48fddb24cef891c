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
    return drawIntoClearedTarget(*device, width, height, true, [&](const std::shared_ptr<ql3dRenderEncoder>& encoder) {
               pushRenderContext(encoder);
               renderer.beginFrame(width, height);
               stage.drawFrame(renderer, static_cast<int>(width), static_cast<int>(height), 0.0f);
               renderer.flush();
               renderer.endFrame();
               popRenderContext();
               return 0;
           }).second;
}

} // namespace ql::test
