#include "core/Geometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace ql {
namespace {

constexpr Vector2 kA{0, 0};
constexpr Vector2 kB{10, 0};
constexpr Vector2 kC{0, 10};

TEST(GeometryTest, PointInTriangleFollowsTheHalfOpenCrossingRule) {
    struct Case {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {
        {{2, 2}, true},    {{2, 0}, true},   {{0, 5}, true},   // interior, bottom edge, left edge
        {{5, 5}, false},   {{0, 10}, false}, {{11, 1}, false}, // slanted edge, top corner, outside
        {{-1, 5}, false},  {{3, -0.5f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointInTriangle(c.p, kA, kB, kC), c.inside) << c.p.x << ", " << c.p.y;
    }
}

TEST(GeometryTest, ClosestPointOnTriangle) {
    struct Case {
        Vector2 p;
        Vector2 expected;
        float distanceSquared;
    };
    const Case cases[] = {
        {{2, 3}, {2, 3}, 0.0f},        // inside: p itself
        {{-3, -4}, {0, 0}, 25.0f},     // nearest a corner
        {{5, -2}, {5, 0}, 4.0f},       // below the bottom edge
        {{10, 10}, {5, 5}, 50.0f},     // beyond the slanted edge
        {{-2, 7}, {0, 7}, 4.0f},       // left of the left edge
    };
    for (const Case& c : cases) {
        Vector2 out{99, 99};
        EXPECT_FLOAT_EQ(closestPointOnTriangle(c.p, kA, kB, kC, out), c.distanceSquared);
        EXPECT_FLOAT_EQ(out.x, c.expected.x);
        EXPECT_FLOAT_EQ(out.y, c.expected.y);
    }
}

TEST(GeometryTest, ClosestPointOnPolygonVisitsTheClosedOutline) {
    const Vector2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Vector2 out;
    EXPECT_FLOAT_EQ(closestPointOnPolygon({5, 12}, square, 4, out), 4.0f);
    EXPECT_FLOAT_EQ(out.x, 5.0f);
    EXPECT_FLOAT_EQ(out.y, 10.0f);
    // The closing edge (v[3], v[0]) counts too.
    EXPECT_FLOAT_EQ(closestPointOnPolygon({-3, 5}, square, 4, out), 9.0f);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
    EXPECT_FLOAT_EQ(out.y, 5.0f);
    // An inside point is measured to the outline, unlike the triangle form.
    EXPECT_FLOAT_EQ(closestPointOnPolygon({5, 4}, square, 4, out), 16.0f);
}

TEST(GeometryTest, ClosestPointOnPolygonOfNoneOrOneVertex) {
    const Vector2 single[1] = {{3, 4}};
    Vector2 out{-7, -7};
    EXPECT_EQ(closestPointOnPolygon({0, 0}, single, 0, out), FLT_MAX);
    EXPECT_EQ(out.x, -7.0f); // untouched
    // One vertex: a zero-length edge from the vertex to itself projects onto its start.
    EXPECT_FLOAT_EQ(closestPointOnPolygon({0, 0}, single, 1, out), 25.0f);
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.y, 4.0f);
}

TEST(GeometryTest, HullComparisonsBreakTiesOnY) {
    EXPECT_EQ(compareHullAscending({0, 1}, {1, 0}), -1);
    EXPECT_EQ(compareHullAscending({1, 5}, {1, 2}), -1); // equal x: larger y first
    EXPECT_EQ(compareHullAscending({1, 2}, {1, 2}), 0);
    EXPECT_EQ(compareHullDescending({0, 1}, {1, 0}), 1);
    EXPECT_EQ(compareHullDescending({1, 2}, {1, 5}), -1); // equal x: smaller y first
}

std::vector<Vector2> hullOf(std::vector<Vector2> points) {
    const int32_t n = static_cast<int32_t>(points.size());
    points.push_back({-999, -999}); // the room for n + 1 points
    const int32_t count = convexHull(points.data(), n);
    const int32_t kept = count + 1 < n + 1 ? count + 1 : n + 1; // a single point's count already holds its copy
    return std::vector<Vector2>(points.begin(), points.begin() + (n > 0 ? kept : 0));
}

void expectPoints(const std::vector<Vector2>& actual, const std::vector<Vector2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
    }
}

TEST(GeometryTest, ConvexHullRunsCounterClockwiseAndRepeatsItsStart) {
    // Each expectation lists the hull vertices followed by the repeated first one.
    expectPoints(hullOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}), {{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    expectPoints(hullOf({{5, 5}, {0, 10}, {5, 0}, {10, 10}, {0, 0}, {10, 0}}),
                 {{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    expectPoints(hullOf({{4, 1}, {0, 0}, {2, 5}}), {{0, 0}, {4, 1}, {2, 5}, {0, 0}});
}

TEST(GeometryTest, ConvexHullOfDegenerateInputs) {
    EXPECT_EQ(hullOf({{0, 0}, {5, 0}, {10, 0}}).size(), 3u); // collinear: 2 vertices and the repeat
    expectPoints(hullOf({{0, 0}, {5, 0}, {10, 0}}), {{0, 0}, {10, 0}, {0, 0}});
    expectPoints(hullOf({{3, 4}, {1, 1}}), {{1, 1}, {3, 4}, {1, 1}});
    expectPoints(hullOf({{3, 4}}), {{3, 4}, {3, 4}}); // the point and its copy
    Vector2 single[2] = {{3, 4}, {0, 0}};
    EXPECT_EQ(convexHull(single, 1), 2);
    Vector2 room[1] = {{7, 7}};
    EXPECT_EQ(convexHull(room, 0), 0);
}

TEST(GeometryTest, SegmentCircleIntersection) {
    struct Case {
        Vector2 a, b;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {{-2, 0}, {2, 0}, true, 0.25f},     // through: the entry
        {{0, 0}, {2, 0}, true, 0.5f},       // from inside: the exit
        {{-0.5f, 0}, {0.5f, 0}, false, 1.5f}, // wholly inside: both roots outside [0, 1], t the exit
        {{-2, 2}, {2, 2}, false, 0.0f},     // the line misses
        {{1, 1}, {1, 1}, false, 0.0f},      // too short
        {{-3, 0}, {-2, 0}, false, 4.0f},    // short of the circle: t the exit
    };
    for (const Case& c : cases) {
        float t = -99.0f;
        EXPECT_EQ(segmentCircleIntersection(c.a, c.b, {0, 0}, 1.0f, t), c.hit) << c.a.x << ", " << c.a.y;
        EXPECT_FLOAT_EQ(t, c.t) << c.a.x << ", " << c.a.y;
    }
}

TEST(GeometryTest, RayAgainstBox) {
    const Box3 box{0, 0, 0, 1, 1, 1};
    struct Case {
        float origin[3];
        float direction[3];
        bool hit;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, {0, 0, 1}, true},   // origin inside
        {{5, 0.5f, 0.5f}, {1, 0, 0}, false},     // box behind the ray
        {{5, 0.5f, 0.5f}, {-1, 0, 0}, true},     // box ahead
        {{-1, 2, 0.5f}, {1, 0, 0}, false},       // zero y component, origin above the box
        {{-1, 1, 0.5f}, {1, 0, 0}, true},        // zero y component, origin on the bound
        {{-1, -1, 0.5f}, {1, 3, 0}, false},      // slabs do not overlap
        {{-1, -1, -1}, {1, 1, 1}, true},         // diagonal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rayIntersectsBox(box, c.origin, c.direction), c.hit)
            << c.origin[0] << " " << c.origin[1] << " " << c.origin[2];
    }
}

TEST(GeometryTest, BoxMerge) {
    Box3 empty{1, 1, 1, 0, 0, 0};
    const Box3 other{-1, 2, 3, 4, 5, 6};
    empty.merge(other);
    EXPECT_EQ(empty.minX, -1.0f);
    EXPECT_EQ(empty.maxZ, 6.0f);

    Box3 flatOnOneAxis{1, 1, 1, 0, 2, 2}; // min > max on x only: not empty, merged by axis
    flatOnOneAxis.merge(Box3{0.5f, 0, 0, 0.7f, 1, 3});
    EXPECT_EQ(flatOnOneAxis.minX, 0.5f);
    EXPECT_EQ(flatOnOneAxis.maxX, 0.7f);
    EXPECT_EQ(flatOnOneAxis.minY, 0.0f);
    EXPECT_EQ(flatOnOneAxis.maxY, 2.0f);
    EXPECT_EQ(flatOnOneAxis.maxZ, 3.0f);
}

TEST(GeometryTest, SaturatingSquaredDistances) {
    struct Case {
        int32_t x1, y1, x2, y2;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0, 3, 4, 25},
        {0, 0, 46340, 0, 2147395600},
        {0, 0, 46341, 0, INT32_MAX},
        {0, 0, 46340, 46340, INT32_MAX}, // the sum overflows
        {0, 0, -46340, 0, 2147395600},
        {INT32_MIN, 0, INT32_MAX, 0, INT32_MAX}, // far apart even though the 32-bit difference wraps to -1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(distanceSquared(c.x1, c.y1, c.x2, c.y2), c.expected);
        EXPECT_EQ((Point2i{c.x1, c.y1}.distanceSquaredTo(c.x2, c.y2)), c.expected);
    }
    EXPECT_EQ((Point2i{46341, 0}.lengthSquared()), INT32_MAX);
    EXPECT_EQ((Point2i{-3, 4}.lengthSquared()), 25);
}

TEST(GeometryTest, WithinRadius) {
    const Point2i origin{0, 0};
    struct Case {
        Point2i p;
        int32_t radius;
        bool within;
    };
    const Case cases[] = {
        {{3, 4}, 5, true},       {{4, 4}, 5, false},      {{6, 0}, 5, false}, {{0, -5}, 5, true},
        {{30000, 26457}, 40000, true}, {{30000, 26458}, 40000, false}, // the saturating path
        {{1, 0}, -1, false},     {{INT32_MAX, 0}, 10, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(origin.isWithinRadius(c.p, c.radius), c.within) << c.p.x << ", " << c.p.y << " r " << c.radius;
    }
}

TEST(GeometryTest, InsideRectIncludesLeftAndTopEdgesOnly) {
    EXPECT_TRUE((Point2i{10, 20}.isInsideRect(10, 20, 5, 5)));
    EXPECT_TRUE((Point2i{14, 24}.isInsideRect(10, 20, 5, 5)));
    EXPECT_FALSE((Point2i{15, 20}.isInsideRect(10, 20, 5, 5)));
    EXPECT_FALSE((Point2i{10, 25}.isInsideRect(10, 20, 5, 5)));
    EXPECT_FALSE((Point2i{9, 20}.isInsideRect(10, 20, 5, 5)));
    EXPECT_TRUE((Point2i{INT32_MAX, 0}.isInsideRect(INT32_MAX - 1, 0, 10, 1))); // right edge past INT32_MAX
}

TEST(GeometryTest, PointArithmeticWraps) {
    Point2i p{3, -4};
    p.add({1, 1}).multiply({2, 3}).subtractXY(1, 1).scale(-1);
    EXPECT_EQ(p.x, -7);
    EXPECT_EQ(p.y, 10);
    Point2i big{INT32_MAX, INT32_MIN};
    big.addXY(1, -1);
    EXPECT_EQ(big.x, INT32_MIN);
    EXPECT_EQ(big.y, INT32_MAX);

    struct Case {
        Point2i p;
        int32_t d;
        Point2i expected;
    };
    const Case cases[] = {
        {{7, -7}, 2, {3, -3}},
        {{5, 5}, 0, {0, 0}},
        {{INT32_MIN, 7}, -1, {INT32_MIN, -7}},
    };
    for (const Case& c : cases) {
        Point2i q = c.p;
        q.divide(c.d);
        EXPECT_EQ(q.x, c.expected.x);
        EXPECT_EQ(q.y, c.expected.y);
    }
}

TEST(GeometryTest, NormalizeAngleDegrees) {
    const int32_t cases[][2] = {{180, -180}, {-180, -180}, {540, -180}, {-181, 179}, {359, -1},
                                {0, 0},      {179, 179},   {-720, 0},   {INT32_MIN, -128}};
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeAngleDegrees(c[0]), c[1]) << c[0];
    }
}

TEST(GeometryTest, NearlyEqual) {
    EXPECT_TRUE(nearlyEqual(1.0f, 1.0000001f, 1e-6f, 0.0f));
    EXPECT_TRUE(nearlyEqual(100.0f, 101.0f, 0.01f, 0.0f)); // relative to the larger magnitude
    EXPECT_FALSE(nearlyEqual(100.0f, 102.0f, 0.01f, 0.0f));
    EXPECT_TRUE(nearlyEqual(0.0f, 1e-10f, 0.0f, 1e-9f));
    EXPECT_FALSE(nearlyEqual(0.0f, 0.0f, 0.5f, 0.0f)); // 0 / 0 in the relative test
}

TEST(GeometryTest, EqualWithinUlps) {
    const float one = 1.0f;
    const float nextAfterOne = std::nextafter(one, 2.0f);
    const float tiny = std::nextafter(0.0f, 1.0f);
    EXPECT_TRUE(equalWithinUlps(0, 0.0f, -0.0f));
    EXPECT_TRUE(equalWithinUlps(1, one, nextAfterOne));
    EXPECT_FALSE(equalWithinUlps(0, one, nextAfterOne));
    EXPECT_TRUE(equalWithinUlps(2, -tiny, tiny)); // across zero
    EXPECT_FALSE(equalWithinUlps(1, -tiny, tiny));
    EXPECT_FALSE(equalWithinUlps(100000000u, FLT_MAX, -FLT_MAX)); // no wrap-around of the distance
}

TEST(GeometryTest, PointListProcessesAtLeastFourVertices) {
    float vertices[5][3] = {{1, 1, 9}, {2, 2, 9}, {3, 3, 9}, {4, 4, 9}, {5, 5, 9}};
    PointList list{2, &vertices[0][0]}; // a count below four still processes four
    list.scale(2, 3);
    EXPECT_EQ(vertices[3][0], 8.0f);
    EXPECT_EQ(vertices[3][1], 12.0f);
    EXPECT_EQ(vertices[4][0], 5.0f);
    list.count = 5;
    list.translate(1, -1);
    EXPECT_EQ(vertices[0][0], 3.0f);
    EXPECT_EQ(vertices[0][1], 2.0f);
    EXPECT_EQ(vertices[4][0], 6.0f);
    EXPECT_EQ(vertices[4][1], 4.0f);
    EXPECT_EQ(vertices[4][2], 9.0f); // z is not touched
}

TEST(GeometryTest, PlaneThroughPoint) {
    const float point[3] = {5, 5, 2};
    const float normal[3] = {0, 0, 1};
    Plane3 plane;
    Plane3::throughPoint(plane, point, normal);
    EXPECT_EQ(plane.nx, 0.0f);
    EXPECT_EQ(plane.nz, 1.0f);
    EXPECT_EQ(plane.d, -2.0f);
    const float above[3] = {0, 0, 3};
    const float on[3] = {0, 0, 2};
    const float below[3] = {0, 0, 1};
    EXPECT_TRUE(Plane3::isOnPositiveSide(plane, above));
    EXPECT_FALSE(Plane3::isOnPositiveSide(plane, on));
    EXPECT_FALSE(Plane3::isOnPositiveSide(plane, below));

    const float slanted[3] = {2, 0, 0}; // not normalised: d scales with it
    Plane3::throughPoint(plane, point, slanted);
    EXPECT_EQ(plane.d, -10.0f);
}

} // namespace
} // namespace ql
