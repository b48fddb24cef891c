// A vertex list filled with points of space and drawn through the batch renderer's 2D path under a
// perspective camera, on the OpenGL ES device: what it draws lands where the camera sees it.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "GlTestSupport.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "views3d/VertexListSet.h"

namespace ql {
namespace {

constexpr uint32_t kListFrame = 32;

// The list's one strip of `corners` (in strip order, green) drawn into a 32 x 32 frame cleared black,
// through a camera at the origin looking down -z with a 90 degree field of view.
test::RgbaImage drawThroughPerspective(const std::shared_ptr<GlContext>& gl, const std::vector<Vector3>& corners) {
    VertexListSet set(1, nullptr);
    MeshBatchSink& list = *set.list(0);
    list.beginTextureHolder(nullptr, 0, QuadRect{});
    list.announceStrip(static_cast<int>(corners.size()) - 2);
    for (const Vector3& p : corners) {
        list.addPoint(p, 0, 0, {0, 1, 0, 1});
    }
    auto [drawn, image] = test::drawIntoClearedFrame(*gl, kListFrame, [&](const std::shared_ptr<ql3dRenderEncoder>& encoder) {
        encoder->setViewport(0, 0, kListFrame, kListFrame, 0, 1);
        pushRenderContext(encoder);
        BatchRenderer renderer(gl);
        // The plain coloured-vertex program for every draw state.
        std::shared_ptr<RenderPipelineState> pipeline;
        renderer.setPipelineResolver([&](uint32_t, bool) {
            if (pipeline == nullptr) {
                RenderPipelineDesc desc = test::colorPipelineDesc(*gl);
                desc.vertexLayouts[0].stride = sizeof(BatchVertex);
                desc.vertexLayouts[0].attributes[1].offset = 16;
                desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
                pipeline = gl->createRenderPipeline(desc);
            }
            return pipeline;
        });
        renderer.beginFrame(kListFrame, kListFrame);
        renderer.pushProjection(Matrix4::perspective(90.0f, 1.0f, 1.0f, 100.0f));
        const size_t triangles = set.drawLayer(0, renderer);
        renderer.popProjection();
        renderer.flush();
        renderer.endFrame();
        popRenderContext();
        return triangles;
    });
    (void)drawn;
    return std::move(image);
}

// A quad 10 units in front of the eye covers the part of the frame its corners divided by their distance
// reach (x and y of +-2 at the frame's middle fifth, 6 .. 10 at its right fifth), and nothing else; a quad
// reaching behind the eye is left out.
TEST(VertexListPerspective, TheListLandsWhereTheCameraSeesIt) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    using Pixel = std::pair<uint32_t, uint32_t>;
    struct Case {
        const char* what;
        std::vector<Vector3> corners;
        std::vector<Pixel> covered;
        std::vector<Pixel> clear;
    };
    const std::vector<Case> cases = {
        {"a quad round the camera's axis",
         {{-2, -2, -10}, {2, -2, -10}, {-2, 2, -10}, {2, 2, -10}},
         {{16, 16}, {14, 14}, {18, 18}},
         {{11, 16}, {21, 16}, {16, 11}, {16, 21}, {1, 1}, {30, 30}}},
        {"a quad to the right of the axis",
         {{6, -2, -10}, {10, -2, -10}, {6, 2, -10}, {10, 2, -10}},
         {{28, 16}, {30, 15}},
         {{16, 16}, {24, 16}, {28, 10}, {1, 16}}},
        {"a quad reaching behind the eye",
         {{-2, -2, -10}, {2, -2, 5}, {-2, 2, -10}, {2, 2, 5}},
         {},
         {{16, 16}, {1, 1}, {30, 30}, {16, 30}, {30, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::RgbaImage image = drawThroughPerspective(device, c.corners);
        for (const auto& [x, y] : c.covered) {
            test::expectPixel(image, x, y, {0, 255, 0, 255});
        }
        for (const auto& [x, y] : c.clear) {
            test::expectPixel(image, x, y, {0, 0, 0, 255});
        }
    }
    device->shutdown();
}

} // namespace
} // namespace ql
