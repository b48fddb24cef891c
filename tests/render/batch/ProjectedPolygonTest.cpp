// Flat geometry in 3-D space projected into the 2-D batch as one strip.

#include "render/ProjectedPolygon.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "LogCapture.h"
#include "render/BatchRenderer.h"
#include "render/StripMeshSink.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Keeps what the batch hands over: the strips announced and the vertices.
struct StripRecorder : StripMeshSink {
    bool beginTextureHolder(const std::shared_ptr<GpuTexture>&, uint32_t, const QuadRect& bounds) override {
        boxes.push_back(bounds);
        return true;
    }
    // A quad is logged as -1 and a strip as its own count, so one list shows both which call was
    // made and in what order.
    void announceQuad() override { strips.push_back(-1); }
    void announceStrip(int n) override { strips.push_back(n); }
    void addVertex(float x, float y, float u, float v, const std::array<float, 4>& rgba) override {
        // Of the colour only red and alpha are kept, at positions 4 and 5 after x, y, u and v.
        vertices.push_back({x, y, u, v, rgba[0], rgba[3]});
    }
    std::vector<QuadRect> boxes;
    std::vector<int> strips;
    std::vector<std::array<float, 6>> vertices;
};

// Strip order with y pointing up: top left, top right, bottom left, bottom right. The two
// triangles share the edge between the second and third points.
const Vector3 kQuad[4] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}};
// Each word packs u in the low 16 bits and v in the high 16, with 0xFFFF meaning 1. The second
// word, 0x0000FFFF, is therefore u 1, v 0, matching the top right corner.
const uint32_t kQuadUv[4] = {0x00000000u, 0x0000FFFFu, 0xFFFF0000u, 0xFFFFFFFFu};

TEST(ProjectedPolygonTest, AQuadInStripOrderIsOneStripOfTwoTrianglesInSafeAreaPixels) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    // 100 x 80 pixels with 10 pixels of left inset and 20 of bottom inset: 90 x 60 usable.
    renderer.beginFrameWithOffset(100, 80, 10, 0, 0, 20);
    StripRecorder sink;
    renderer.setVertexSink(&sink);
    PolygonColour colour;
    colour.multiplier = 0xFF000080u; // red, half alpha
    std::array<ProjectedPoint, 4> seen;
    ASSERT_TRUE(drawProjectedPoints(renderer, Matrix4::identity(), kQuad, kQuadUv, 4, nullptr, 0, colour, false,
                                    seen.data()));
    // Four points in strip order make 4 - 2 = 2 triangles, announced once as a strip and not as a
    // quad.
    ASSERT_EQ(sink.strips, std::vector<int>{2});
    ASSERT_EQ(sink.vertices.size(), 4u);
    // Projected x runs from -1 to 1 across the 90 usable pixels, so -0.5 lands at 0.25 * 90 =
    // 22.5. The y axis turns over on the way: 0.5 becomes 0.25 * 60 = 15 and -0.5 becomes 45.
    const float expected[4][4] = {{22.5f, 15, 0, 0}, {67.5f, 15, 1, 0}, {22.5f, 45, 0, 1}, {67.5f, 45, 1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(sink.vertices[i][0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(sink.vertices[i][1], expected[i][1]) << i;
        EXPECT_FLOAT_EQ(sink.vertices[i][2], expected[i][2]) << i;
        EXPECT_FLOAT_EQ(sink.vertices[i][3], expected[i][3]) << i;
        EXPECT_FLOAT_EQ(sink.vertices[i][4], 1.0f);
        // Alpha 0x80 is 128 of 255, about 0.502, hence the tolerance.
        EXPECT_NEAR(sink.vertices[i][5], 0.5f, 0.01f);
        EXPECT_FLOAT_EQ(seen[i].w, 1.0f);
    }
    EXPECT_EQ(sink.boxes[0], (QuadRect{22.5f, 15, 67.5f, 45}));
    // Without a sink the next draw goes into the batch itself. The recorder is also destroyed
    // before the renderer, being declared later, so the renderer must not keep its address.
    renderer.setVertexSink(nullptr);

    // Into the batch: the strip becomes two triangles of one batch.
    ASSERT_TRUE(drawProjectedPoints(renderer, Matrix4::identity(), kQuad, kQuadUv, 4, nullptr, 0, colour, false));
    EXPECT_EQ(renderer.batchCount(), 1u);
}

TEST(ProjectedPolygonTest, PointsBehindTheEyeOffScreenOrTooManyDrawNothing) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.beginFrame(64, 64);
    StripRecorder sink;
    renderer.setVertexSink(&sink);
    Matrix4 eyePlane; // w = z + 1: a point at z = -1 lies in the eye plane
    eyePlane.m[11] = 1.0f;
    // Only the third point has z = -1 and so w = 0, which cannot be divided by. One such point is
    // enough to refuse the whole polygon.
    const Vector3 atEye[4] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, -1.0f}, {0.5f, -0.5f, 0}};
    const Matrix4 farRight = Matrix4::fromTranslation(5.0f, 0.0f, 0.0f);
    struct Case {
        const char* name;
        const Matrix4* matrix;
        const Vector3* points;
        int n;
        int errors;
    };
    const Matrix4 identity = Matrix4::identity();
    // The last column is the number of logged errors: the first two refusals are silent, too many
    // points logs one. That row passes 513 with arrays of four, so the count has to be refused
    // before any point is read.
    const Case cases[] = {
        {"a point in the eye plane", &eyePlane, atEye, 4, 0},
        {"two points", &identity, kQuad, 2, 0},
        {"more than 512 points", &identity, kQuad, 513, 1},
    };
    for (const Case& c : cases) {
        // Starts as true so that the false checked below can only come from the call.
        bool drawn = true;
        const int errors = test::errorsDuring([&] {
            drawn = drawProjectedPoints(renderer, *c.matrix, c.points, kQuadUv, c.n, nullptr, 0, PolygonColour{}, false);
        });
        EXPECT_FALSE(drawn) << c.name;
        EXPECT_EQ(errors, c.errors) << c.name;
    }
    EXPECT_TRUE(sink.vertices.empty());
    renderer.setVertexSink(nullptr);
    // Shifted by 5, the quad spans x from 4.5 to 5.5, beyond the visible edge at 1. The recorder
    // accepts every box, so this case must run without it.
    EXPECT_FALSE(drawProjectedPoints(renderer, farRight, kQuad, kQuadUv, 4, nullptr, 0, PolygonColour{}, false));
    EXPECT_EQ(renderer.batchCount(), 0u); // the batch refused the box
}

TEST(ProjectedPolygonTest, FlippedYAndPackedCoordinates) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.beginFrame(64, 64);
    StripRecorder sink;
    renderer.setVertexSink(&sink);
    // A triangle with a point at (0, 1, 0): flipped, it lands at the bottom edge instead of the top.
    const Vector3 points[3] = {{0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    std::array<ProjectedPoint, 3> seen;
    ASSERT_TRUE(drawProjectedPoints(renderer, Matrix4::identity(), points, kQuadUv, 3, nullptr, 0, PolygonColour{}, true,
                                    seen.data()));
    // The returned point already has the flip applied. A y of -1 then maps to (1 + 1) / 2 * 64 =
    // 64, the bottom edge.
    EXPECT_FLOAT_EQ(seen[0].y, -1.0f);
    EXPECT_FLOAT_EQ(sink.vertices[0][1], 64.0f);
    // 0.5 * 65535 is 32767.5, cut down to 0x7FFF rather than rounded up. The next line shows
    // values outside 0 to 1 being clamped before packing.
    EXPECT_EQ(packPolygonUv(0.5f, 1.0f), 0xFFFF7FFFu);
    EXPECT_EQ(packPolygonUv(-1.0f, 2.0f), 0xFFFF0000u);
    PolygonColour colour;
    colour.offsetLow = 0x1234;
    colour.offsetHigh = 0x56;
    // The high part sits above the low 16 bits: 0x56 shifted by 16, joined with 0x1234.
    EXPECT_EQ(colour.offsetWord(), 0x561234u);
}

} // namespace
} // namespace ql
