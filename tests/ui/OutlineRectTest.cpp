/*
 * Runs the outline callable on a batch renderer with a null context and catches the resulting
 * vertices in a sink, so the geometry can be checked without a GPU. The draw sits between
 * beginFrame and endFrame, and the points are examined after endFrame. The sink is a local, so it
 * is detached from the renderer before the test ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/BatchRenderer.h"
#include "render/StripMeshSink.h"
#include "render/device/null/NullContext.h"
#include "ui/DisplayHelpers.h"

namespace ql {
namespace {

// The outline callable draws the captured rectangle through the matrix with a 5-wide line in the colour
// transform's multipliers.
TEST(OutlineRectCallable, OutlinesItsRectangleThroughTheMatrixWithAFiveWideLine) {
    struct Sink : StripMeshSink {
        std::vector<std::array<float, 2>> points;
        std::array<float, 4> colour{};
        bool beginTextureHolder(const std::shared_ptr<GpuTexture>&, uint32_t, const QuadRect&) override { return true; }
        void announceQuad() override {}
        void announceStrip(int) override {}
        void addVertex(float x, float y, float, float, const std::array<float, 4>& rgba) override {
            points.push_back({x, y});
            colour = rgba;
        }
    } sink;
    BatchRenderer renderer(createNullContext());
    renderer.setVertexSink(&sink);
    renderer.beginFrame(128, 128);
    const OutlineRectDraw draw = outlineRectCallable({10, 10, 40, 30});
    Matrix2x3 matrix;
    matrix.tx = 2;
    matrix.ty = 4;
    ColorTransform colour;
    colour.setMultiplyRgb(1.0f, 0.0f, 0.0f);
    colour.setAlpha(0.5f);
    colour.setAddRgb(1.0f, 1.0f, 1.0f); // the add terms do not colour the line
    draw(matrix, colour, renderer);
    renderer.endFrame();
    renderer.setVertexSink(nullptr);
    ASSERT_EQ(sink.points.size(), 24u);
    int outer = 0, inner = 0;
    for (const auto& p : sink.points) {
        // The translation (2, 4) moves x 10 and 40 to 12 and 42, and y 10 and 30 to 14 and 34. The
        // line grows inwards by its width: 12 + 5 = 17 and 42 - 5 = 37.
        const bool onEdge = p[0] == 12 || p[0] == 42 || p[1] == 14 || p[1] == 34;
        const bool inset = (p[0] == 17 || p[0] == 37) && (p[1] == 19 || p[1] == 29);
        ASSERT_TRUE(onEdge != inset) << p[0] << "," << p[1];
        (onEdge ? outer : inner) += 1;
    }
    EXPECT_EQ(outer, 12);
    EXPECT_EQ(inner, 12);
    EXPECT_FLOAT_EQ(sink.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(sink.colour[1], 0.0f);
    // Half alpha is 127.5 of 255 and is cut to 127; the tolerance is tight enough to reject 0.5
    // and 128 / 255.
    EXPECT_NEAR(sink.colour[3], 127 / 255.0f, 1e-6);
}

} // namespace
} // namespace ql
