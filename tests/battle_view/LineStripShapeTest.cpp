#include "battle_view/view/BattleViewShapes.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace ql::test {
namespace {

// A path of (x, y, height) logic points is compared as logic points: it rebuilds only when one of them
// moved by more than 0.01 units (its height counts) or the count changed, and it draws each point where
// the view puts it (here a tenth of x, a tenth of y less half the height).
TEST(LineStripShapeTest, ALogicPathRebuildsOnlyWhenAPointMoved) {
    LineStripShape strip(4.0f);
    int views = 0;
    const LineStripShape::ViewPoint view = [&views](float x, float y, float z, float& vx, float& vy) {
        ++views;
        vx = x * 0.1f;
        vy = (y - z * 0.5f) * 0.1f;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<float> points;
        int builds;
        const char* what;
    } steps[] = {
        {{0, 0, 0, 100, 0, 200}, 1, "the first path"},
        {{0, 0, 0, 100, 0.005f, 200.005f}, 1, "moved by less than 0.01"},
        {{0, 0, 0, 100, 0, 200.02f}, 2, "the height moved"},
        {{0, 0, 0, 100, 0, 200.02f, 200, 0, 0}, 3, "a point more"},
        {{0, 0, 0, 100, 0, 200.02f, 200, 0, 0, 7}, 3, "a stray value is no point"},
        {{0, 0, 0, 100, nan, 200, 200, 0, 0}, 4, "a point that is no number counts as moved"},
        {{0, 0, 0, 100, 0, 200, 200, 0, 0}, 5, "and back"},
    };
    for (const auto& s : steps) {
        strip.setLogicPoints(s.points, view);
        EXPECT_EQ(strip.getBuildCount(), s.builds) << s.what;
        EXPECT_EQ(strip.pointCount(), static_cast<int32_t>(s.points.size() / 3)) << s.what;
    }
    EXPECT_EQ(views, 2 + 2 + 3 + 3 + 3) << "only a rebuild asks the view, once a point";
    // A quad a segment; the end lifted by its height of 200 stands 10 view units above its ground point.
    strip.setLogicPoints({0, 0, 0, 100, 0, 200}, view);
    ASSERT_EQ(strip.getStripCount(), 1);
    const ShapeStrip& quads = strip.getStrip(0);
    ASSERT_EQ(quads.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(quads.vertices[2].x + quads.vertices[3].x, 2.0f * 10.0f);
    EXPECT_FLOAT_EQ((quads.vertices[2].y + quads.vertices[3].y) * 0.5f, -10.0f);
    // A flat path given as pairs afterwards is taken as it is, and the next logic path rebuilds.
    strip.setPoints({0, 0, 20, -20});
    const int builds = strip.getBuildCount();
    strip.setLogicPoints({0, 0, 0, 100, 0, 200}, view);
    EXPECT_EQ(strip.getBuildCount(), builds + 1);
}

} // namespace
} // namespace ql::test
