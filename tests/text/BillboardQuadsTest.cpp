#include <gtest/gtest.h>

#include "text/BillboardQuads.h"

namespace ql::test {
namespace {

const std::array<std::array<float, 2>, 4> kUv{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};

// A quad's six indices from the vertex count before it and its four corners around the centre.
TEST(BillboardQuads, AQuadAppendsSixIndicesAndFourCorners) {
    BillboardBuilder builder(8, 12);
    emitBillboardQuad(builder, 10, 20, 3, 4, kUv);
    emitBillboardQuad(builder, 0, 0, 0, 2, kUv);
    ASSERT_EQ(builder.indices.size(), 12u);
    const std::vector<uint16_t> expected{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(builder.indices, expected);
    ASSERT_EQ(builder.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(builder.vertices[0].x, 8);
    EXPECT_FLOAT_EQ(builder.vertices[0].y, 18);
    EXPECT_FLOAT_EQ(builder.vertices[1].y, 22);
    EXPECT_FLOAT_EQ(builder.vertices[2].x, 12);
    EXPECT_FLOAT_EQ(builder.vertices[3].y, 18);
    EXPECT_FLOAT_EQ(builder.vertices[3].z, 3);
    EXPECT_FLOAT_EQ(builder.vertices[2].u, 1);
    EXPECT_FLOAT_EQ(builder.vertices[1].v, 1);
}

// Each list stops at its room: what fits is taken, the rest dropped.
TEST(BillboardQuads, EntriesBeyondTheRoomAreDropped) {
    BillboardBuilder builder(6, 8);
    emitBillboardQuad(builder, 0, 0, 0, 1, kUv);
    emitBillboardQuad(builder, 0, 0, 0, 1, kUv);
    EXPECT_EQ(builder.indices.size(), 8u);
    EXPECT_EQ(builder.indices[6], 4);
    EXPECT_EQ(builder.vertices.size(), 6u);
}

} // namespace
} // namespace ql::test
