#include <gtest/gtest.h>

#include <tuple>

#include "ui/CornerFrame.h"

namespace ql::test {
namespace {

using Box = std::tuple<float, float, float, float>;

Box box(const QuadRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

TEST(CornerFrame, EightPiecesCloseTheSquareWithoutOverlap) {
    CornerFrame frame;
    // In the inner sprite's space (before its mirror): the sides, each of a full and a shortened half.
    const Box want[CornerFrame::kPieces] = {
        {0, -100, 100, -92},  {-92, -100, 0, -92}, // top
        {92, 0, 100, 100},    {92, -92, 100, 0},   // right
        {-100, 92, 0, 100},   {0, 92, 92, 100},    // bottom
        {-100, -100, -92, 0}, {-100, 0, -92, 92},  // left
    };
    float area = 0.0f;
    for (int i = 0; i < CornerFrame::kPieces; ++i) {
        SCOPED_TRACE(i);
        Shape* piece = frame.piece(i);
        ASSERT_NE(piece, nullptr);
        const QuadRect r = piece->getBounds();
        EXPECT_EQ(box(r), want[i]);
        area += (r.right - r.left) * (r.bottom - r.top);
        for (int j = 0; j < i; ++j) {
            EXPECT_FALSE(r.overlaps(frame.piece(j)->getBounds())) << "pieces " << j << " and " << i;
        }
    }
    // The whole ring of a 200-unit square, 8 thick, covered exactly once.
    EXPECT_FLOAT_EQ(area, 200.0f * 200.0f - 184.0f * 184.0f);
    EXPECT_EQ(frame.piece(-1), nullptr);
    EXPECT_EQ(frame.piece(CornerFrame::kPieces), nullptr);
    EXPECT_EQ(frame.inner().getMatrix().a, -1.0f);
    EXPECT_EQ(box(frame.getBounds()), Box(-100, -100, 100, 100));
}

} // namespace
} // namespace ql::test
