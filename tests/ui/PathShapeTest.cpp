/*
 * Draws path shapes in measuring mode, which yields the covered box in pixels instead of an image,
 * and compares that box with worked values. The helper sets up the context and the scaled parent
 * matrix, then hands back the answer of the draw together with the box the context gathered. One
 * test runs a table of strokes through it; the other looks at the extents kept for each segment
 * list and at the stroke scale of a reference rectangle without height.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/DrawContext.h"
#include "ui/PathShape.h"

namespace ql {
namespace {

// What a measuring draw of the shape through a uniform scale covers, in pixels.
struct PathShapeMeasure {
    bool drew = false;
    QuadRect box{0, 0, 0, 0};
};

PathShapeMeasure measurePathShape(PathShape& shape, float scale, float pixelScale) {
    DrawContext context;
    context.measuring = true;
    context.pixelScale = pixelScale;
    Matrix2x3 parent;
    parent.a = parent.d = scale;
    PathShapeMeasure out;
    out.drew = shape.draw(context, parent, ColorTransform(), 0, 0.0f);
    // The context gathers the box while the shape draws, so it is read only after the draw
    // returns.
    out.box = context.measured;
    return out;
}

TEST(PathShapeTest, StrokesKeepTheirPixelWidthWhateverTheScale) {
    struct Case {
        const char* what;
        std::vector<PathPoint> points;
        float width;
        float scale;
        float pixelScale;
        bool drew;
        QuadRect box; // pixels
    };
    // The width is split over both sides of the line: 4 gives y from -2 to 2 at scale 1 and at
    // scale 2, while the length doubles. Down at scale 3, x is 10 * 3 = 30 with 3 on each side, so
    // 27 to 33. The ends add nothing to the length, but the upright second segment of the two adds
    // 1 at the right, so 51.
    const Case cases[] = {
        {"across at scale 1", {{0, 0}, {100, 0}}, 4, 1, 1, true, {0, -2, 100, 2}},
        {"across at scale 2", {{0, 0}, {100, 0}}, 4, 2, 1, true, {0, -2, 200, 2}},
        {"down at scale 3", {{10, 0}, {10, 50}}, 6, 3, 1, true, {27, 0, 33, 150}},
        {"a denser device halves the units", {{0, 0}, {100, 0}}, 4, 1, 2, true, {0, -1, 100, 1}},
        {"two segments", {{0, 0}, {50, 0}, {50, 40}}, 2, 1, 1, true, {0, -1, 51, 40}},
        {"one point draws nothing", {{5, 5}}, 4, 1, 1, false, {0, 0, 0, 0}},
        {"a repeated point draws nothing", {{5, 5}, {5, 5}}, 4, 1, 1, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PathShape shape;
        shape.addSegmentList({c.points, {1, 0, 0, 1}, c.width});
        const PathShapeMeasure m = measurePathShape(shape, c.scale, c.pixelScale);
        EXPECT_EQ(m.drew, c.drew) << c.what;
        // A row that draws nothing has no box to compare; its zeros only fill the field.
        if (c.drew) {
            EXPECT_NEAR(m.box.left, c.box.left, 0.01f) << c.what;
            EXPECT_NEAR(m.box.top, c.box.top, 0.01f) << c.what;
            EXPECT_NEAR(m.box.right, c.box.right, 0.01f) << c.what;
            EXPECT_NEAR(m.box.bottom, c.box.bottom, 0.01f) << c.what;
        }
    }
}

TEST(PathShapeTest, ExtentsAndTheStrokeScaleOfAFlatReference) {
    PathShape shape;
    shape.addSegmentList({{{-3, 4}, {7, -2}, {1, 9}}, {1, 1, 1, 1}, 2});
    shape.addSegmentList({{}, {1, 1, 1, 1}, 2});
    shape.setReferenceRect({0, 0, 10, 0}); // no height: the y scale stays 1
    Matrix2x3 m;
    m.a = 4;
    m.d = 4;
    // The x scale undoes the matrix: 1 / 4 = 0.25.
    const auto scale = shape.strokeScale(m, 1.0f);
    EXPECT_FLOAT_EQ(scale[0], 0.25f);
    EXPECT_FLOAT_EQ(scale[1], 1.0f);
    EXPECT_TRUE(measurePathShape(shape, 1, 1).drew); // the empty list draws nothing, the other does
    ASSERT_EQ(shape.lastExtents().size(), 2u);
    // The extents follow the bare points without the stroke width: x from -3 to 7 and y from -2 to
    // 9.
    const QuadRect first = shape.lastExtents()[0];
    EXPECT_FLOAT_EQ(first.left, -3);
    EXPECT_FLOAT_EQ(first.top, -2);
    EXPECT_FLOAT_EQ(first.right, 7);
    EXPECT_FLOAT_EQ(first.bottom, 9);
    const QuadRect none = shape.lastExtents()[1];
    EXPECT_FLOAT_EQ(none.left, PathShape::kEmptyExtent);
    EXPECT_FLOAT_EQ(none.right, -PathShape::kEmptyExtent);
}

} // namespace
} // namespace ql
