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
    StageRenderer renderer(device);
    return drawIntoClearedTarget(*device, width, height, true, [&](const std::shared_ptr<ql3dRenderEncoder>& encoder) {
               renderer.draw(stage, encoder, width, height, 0.0f);
               return 0;
           }).second;
}

} // namespace ql::test
