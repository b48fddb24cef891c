#include <gtest/gtest.h>

#include <cmath>

#include "core/Geometry.h"

namespace ql {
namespace {

TEST(GroundGeometryTest, ClosestPointsOnSegments) {
    struct Case {
        Vector2 p1, q1, p2, q2;
        float s, t;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, {3, 3}, {3, 3}, 0, 0},          // two points
        {{0, 0}, {0, 0}, {-1, 1}, {1, 1}, 0, 0.5f},       // a point against a segment
        {{-1, 1}, {1, 1}, {0, 0}, {0, 0}, 0.5f, 0},       // a segment against a point
        {{0, 0}, {4, 0}, {1, 1}, {1, 5}, 0.25f, 0},       // the second starts above the first
        {{0, 0}, {4, 0}, {6, 1}, {6, 3}, 1, 0},           // beyond the first's end
        {{0, 0}, {4, 0}, {1, -1}, {3, 1}, 0.5f, 0.5f},    // crossing
        {{0, 0}, {4, 0}, {1, 1}, {3, 1}, 0.25f, 0},        // parallel: from s = 0, t falls below 0 and is clamped
    };
    for (const Case& c : cases) {
        float s = -1, t = -1;
        closestPointsOnSegments(c.p1, c.q1, c.p2, c.q2, s, t);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(t, c.t, 1e-6f);
    }
}

TEST(GroundGeometryTest, SegmentIntersections) {
    struct Case {
        Vector2 a0, a1, b0, b1;
        bool hit;
        float t; // 99: not written
    };
    const Case cases[] = {
        {{0, 0}, {4, 0}, {1, -1}, {1, 1}, true, 0.25f},
        {{0, 0}, {4, 0}, {5, -1}, {5, 1}, false, 99},   // would meet beyond A's end
        {{0, 0}, {4, 0}, {0, 1}, {4, 1}, false, 99},    // parallel, not collinear
        {{0, 0}, {4, 0}, {2, 0}, {6, 0}, true, 0.5f},   // collinear overlap: where it starts on A
        {{0, 0}, {4, 0}, {-2, 0}, {1, 0}, true, 0},     // overlap starts before A: clamped to 0
        {{0, 0}, {4, 0}, {5, 0}, {6, 0}, false, 99},    // collinear, apart
        {{0, 0}, {0, 4}, {0, 2}, {0, 9}, true, 0.5f},   // vertical: measured on y
        {{0, 0}, {4, 0}, {2, 0}, {2, 0}, false, 0},     // collinear with a zero-length B: t = 0, false
    };
    for (const Case& c : cases) {
        float t = 99;
        EXPECT_EQ(intersectSegments(c.a0, c.a1, c.b0, c.b1, t), c.hit);
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(GroundGeometryTest, RayIntersections) {
    struct Case {
        Vector2 o1, d1, o2, d2;
        bool hit;
        float t;
    };
    const Case rays[] = {
        {{0, 0}, {1, 0}, {3, -2}, {0, 1}, true, 3},
        {{0, 0}, {1, 0}, {3, 2}, {0, 1}, false, 99},    // the second ray points away
        {{0, 0}, {1, 0}, {-3, -2}, {0, 1}, false, 99},  // behind the first
        {{0, 0}, {1, 0}, {5, 0}, {1, 0}, true, 0},      // parallel on the same line
        {{0, 0}, {1, 0}, {5, 1}, {1, 0}, false, 99},
    };
    for (const Case& c : rays) {
        float t = 99;
        EXPECT_EQ(intersectRays(c.o1, c.d1, c.o2, c.d2, t), c.hit);
        EXPECT_FLOAT_EQ(t, c.t);
    }
    // A segment of length 4 from (5, -2) to (5, 2): only a quarter of its length either side of the middle.
    const Case segments[] = {
        {{0, 0}, {1, 0}, {5, -2}, {5, 2}, true, 5},
        {{0, 0.9f}, {1, 0}, {5, -2}, {5, 2}, true, 5},
        {{0, 1.5f}, {1, 0}, {5, -2}, {5, 2}, false, 99},  // 1.5 from the middle: outside the band of 1
        {{9, 0}, {1, 0}, {5, -2}, {5, 2}, false, 99},     // behind
        {{5, -7}, {0, 1}, {5, -2}, {5, 2}, true, 0},      // along its line
    };
    for (const Case& c : segments) {
        float t = 99;
        EXPECT_EQ(intersectRaySegment(c.o1, c.d1, c.o2, c.d2, t), c.hit);
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(GroundGeometryTest, PolygonsInsideClosestAndClipping) {
    const Vector2 square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_FALSE(pointInPolygon({1, 1}, square, 0));
    EXPECT_TRUE(pointInPolygon({1, 1}, square, 4));
    EXPECT_FALSE(pointInPolygon({5, 1}, square, 4));

    Vector2 out{-9, -9};
    EXPECT_EQ(closestPointInPolygon({1, 2}, square, 4, out), 0.0f);
    EXPECT_EQ(out, (Vector2{1, 2}));
    EXPECT_FLOAT_EQ(closestPointInPolygon({6, 2}, square, 4, out), 4.0f);
    EXPECT_EQ(out, (Vector2{4, 2}));

    struct Clip {
        Vector2 start, end;
        bool hit;
        float enter, exit;
        int32_t enterEdge, exitEdge; // -1: not written
    };
    const Clip clips[] = {
        {{1, 1}, {3, 3}, true, 0, 1, -1, -1},              // inside: nothing limits it
        {{-2, 2}, {6, 2}, true, 0.25f, 0.75f, 3, 1},       // across: enters over the left edge, leaves right
        {{-2, 5}, {6, 5}, false, 0, 1, -1, -1},            // above, parallel to the top edge
        {{-2, -2}, {-1, 6}, false, 0, 1, -1, -1},          // misses on the left
    };
    for (const Clip& c : clips) {
        float enter = -1, exit = -1;
        int32_t enterEdge = -1, exitEdge = -1;
        EXPECT_EQ(clipSegmentToPolygon(c.start, c.end, square, 4, enter, exit, &enterEdge, &exitEdge), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(enter, c.enter);
            EXPECT_FLOAT_EQ(exit, c.exit);
            EXPECT_EQ(enterEdge, c.enterEdge);
            EXPECT_EQ(exitEdge, c.exitEdge);
        }
    }
    float enter = -1, exit = -1;
    EXPECT_TRUE(clipSegmentToPolygon({0, 0}, {1, 1}, square, 0, enter, exit));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_EQ(exit, 1.0f);
}

TEST(GroundGeometryTest, PolylineWalk) {
    const Vector2 line[] = {{0, 0}, {3, 0}, {3, 4}};
    EXPECT_FLOAT_EQ(polylineLength(line, 3), 7.0f);
    EXPECT_EQ(polylineLength(line, 1), 0.0f);
    struct Case {
        float distance;
        Vector2 point, tangent;
    };
    const Case cases[] = {
        {0, {0, 0}, {3, 0}},
        {-5, {0, 0}, {3, 0}},
        {1.5f, {1.5f, 0}, {3, 0}},
        {3, {3, 0}, {0, 4}},    // the start of the second segment
        {5, {3, 2}, {0, 4}},
        {100, {3, 4}, {0, 4}},  // past the end: the last point and the last segment
    };
    for (const Case& c : cases) {
        Vector2 tangent;
        const Vector2 p = pointAlongPolyline(line, 3, c.distance, &tangent);
        EXPECT_FLOAT_EQ(p.x, c.point.x);
        EXPECT_FLOAT_EQ(p.y, c.point.y);
        EXPECT_EQ(tangent, c.tangent);
    }
    EXPECT_EQ(pointAlongPolyline(line, 1, 2), (Vector2{0, 0}));
}

TEST(GroundGeometryTest, CircleRectAndRotation) {
    const Vector2 points[] = {{-2, 0}, {2, 0}, {0, 1}, {0, 3}};
    Vector2 centre;
    float radius = 0;
    boundingCircleOfPoints(points, 4, centre, radius);
    for (const Vector2& p : points) {
        EXPECT_LE((p - centre).length(), radius + 1e-5f);
    }
    EXPECT_LT(radius, 3.0f);
    const Vector2 one[] = {{5, 6}};
    boundingCircleOfPoints(one, 1, centre, radius);
    EXPECT_EQ(centre, (Vector2{5, 6}));
    EXPECT_EQ(radius, 0.0f);

    const Rect rect{0, 0, 10, 5};
    EXPECT_EQ(distancePointToRect(rect, 3, 3), 0.0f);
    EXPECT_FLOAT_EQ(distancePointToRect(rect, 13, 9), 5.0f);
    EXPECT_FLOAT_EQ(distancePointToRect(rect, -2, 2), 2.0f);

    float m[4];
    rotationScale2x2(1.5707964f, 2, 3, m);
    EXPECT_NEAR(m[0], 0, 1e-6f);
    EXPECT_FLOAT_EQ(m[1], 3);
    EXPECT_FLOAT_EQ(m[2], -2);
    EXPECT_NEAR(m[3], 0, 1e-6f);
}

} // namespace
} // namespace ql
