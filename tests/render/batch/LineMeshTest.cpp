/*
 * Checks the vertices and indices that thick lines, plain or with caps, append to a fixed-capacity
 * line mesh. Each line becomes quads widened across its direction and the facing vector, with
 * indices offset by the vertices already present. A line that is degenerate or does not fit must
 * leave the mesh as it was, and clearing makes the room usable again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/LineMesh.h"

namespace ql {
namespace {

// Facing vector for these tests: lines in the xy plane are widened within that plane.
const Vector3 kUp{0, 0, 1};
const LineColor kLineWhite{};

// A small tolerance absorbs rounding from normalising the direction and scaling the side vector.
void expectPosition(const LineVertex& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(ThickLine, QuadCornersTextureAndIndices) {
    // Capacity is given as vertices, then indices.
    LineMesh mesh(16, 32);
    ASSERT_TRUE(addThickLine(mesh, {0, 0, 0}, {4, 0, 0}, kUp, 2, {1, 0.5f, 0.25f, 1}));
    ASSERT_EQ(mesh.vertices().size(), 4u);
    // side = dir x facing = (1,0,0) x (0,0,1) = (0,-1,0), half width 1.
    expectPosition(mesh.vertices()[0], 0, 1, 0);
    expectPosition(mesh.vertices()[1], 0, -1, 0);
    expectPosition(mesh.vertices()[2], 4, -1, 0);
    expectPosition(mesh.vertices()[3], 4, 1, 0);
    // u runs along the line and v across it, in the corner order of the vertices above.
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.vertices()[i].u, uv[i][0]);
        EXPECT_EQ(mesh.vertices()[i].v, uv[i][1]);
        EXPECT_EQ(mesh.vertices()[i].g, 0.5f);
    }
    // A second line starts its indices at the vertices already there.
    ASSERT_TRUE(addThickLine(mesh, {0, 0, 0}, {0, 4, 0}, kUp, 2, kLineWhite));
    EXPECT_EQ(mesh.indices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

// Here direction x facing is zero and gives no side, so the line needs a fallback axis. The mesh
// has room for exactly one quad, which must be accepted.
TEST(ThickLine, AlongTheFacingVectorWidensAlongX) {
    LineMesh mesh(4, 6);
    ASSERT_TRUE(addThickLine(mesh, {0, 0, 0}, {0, 0, 3}, kUp, 2, kLineWhite));
    expectPosition(mesh.vertices()[0], -1, 0, 0);
    expectPosition(mesh.vertices()[1], 1, 0, 0);
}

struct CapCase {
    // Becomes part of the test name, so it may hold letters, digits and underscores only.
    const char* name;
    float length;
    size_t vertices;
    std::vector<uint16_t> indices;
    float endX; // where the end cap's outer edge lies
};

class CapTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(CapTest, CapsOfHalfTheWidthAndAStretchedMiddle) {
    const CapCase& c = GetParam();
    LineMesh mesh(16, 32);
    ASSERT_TRUE(addThickLineWithCaps(mesh, {0, 0, 0}, {c.length, 0, 0}, kUp, 2, kLineWhite, {0, 0, 1, 1}));
    ASSERT_EQ(mesh.vertices().size(), c.vertices);
    EXPECT_EQ(mesh.indices(), c.indices);
    const auto& v = mesh.vertices();
    EXPECT_NEAR(v[2].x, 1, 1e-5f); // the start cap is half the width long
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_NEAR(v[c.vertices - 1].x, c.endX, 1e-5f);
    EXPECT_EQ(v[c.vertices - 1].u, 1.0f);
    EXPECT_EQ(v[0].u, 0.0f);
}

// Vertices come in pairs across the line, two triangles joining each pair to the next. Width 2
// makes each cap 1 long. Length 10 leaves a middle from 1 to 9: four pairs, 18 indices. Length 2
// leaves no middle: three pairs, 12 indices. Length 1 keeps full caps, so the end lies at x = 2,
// past the requested 1.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CapTest,
    ::testing::Values(CapCase{"longer_than_wide", 10, 8, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7}, 10},
                      CapCase{"exactly_the_width", 2, 6, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}, 2},
                      CapCase{"shorter_than_wide", 1, 6, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThickLine, DegenerateOrFullMeshAppendsNothing) {
    LineMesh mesh(6, 12);
    EXPECT_FALSE(addThickLine(mesh, {1, 1, 1}, {1, 1, 1.001f}, kUp, 2, kLineWhite)); // below the length floor
    // NaN fails every ordered comparison, so a plain "shorter than the floor" test would let it
    // through.
    EXPECT_FALSE(addThickLine(mesh, {0, 0, 0}, {0, 0, NAN}, kUp, 2, kLineWhite));
    EXPECT_TRUE(addThickLine(mesh, {0, 0, 0}, {4, 0, 0}, kUp, 2, kLineWhite));
    // Room for 2 more vertices only: the capped line is left out whole, not half-written.
    EXPECT_FALSE(addThickLineWithCaps(mesh, {0, 0, 0}, {10, 0, 0}, kUp, 2, kLineWhite));
    EXPECT_FALSE(addThickLine(mesh, {0, 0, 0}, {4, 0, 0}, kUp, 2, kLineWhite));
    EXPECT_EQ(mesh.vertices().size(), 4u);
    EXPECT_EQ(mesh.indices().size(), 6u);
    mesh.clear();
    // The short capped line takes 6 vertices and 12 indices, exactly the capacity, so it fits only
    // if clear() released both.
    EXPECT_TRUE(addThickLineWithCaps(mesh, {0, 0, 0}, {1, 0, 0}, kUp, 2, kLineWhite));
}

} // namespace
} // namespace ql
