/*
 * Checks small geometry functions against shapes simple enough to work out on paper: a unit
 * triangle, a unit box, a unit sphere and axis-aligned segments. Larger groups run as tables of
 * cases in a loop, and some loops print part of the input so a failing row can be found. Results
 * that come back through reference arguments are seeded with impossible values first, so an output
 * left unwritten shows up. The tests share no state and need no graphics device, so they can run
 * in any order.
 */
#include "views3d/SceneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ql;

TEST(SceneGeometry, RayTriangleHitsInsideAndOnTheEdgeAndMissesAlongThePlane) {
    const Vector3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
    struct Case {
        Vector3 origin, direction;
        bool hit;
        float t;
    } cases[] = {
        {{0.25f, 0.25f, 2}, {0, 0, -1}, true, 2.0f},   // straight down onto the face
        {{0.5f, 0.5f, 1}, {0, 0, -1}, true, 1.0f},     // u + v = 1: on the long edge
        {{2, 2, 1}, {0, 0, -1}, false, 0.0f},          // outside
        {{-1, 0.2f, 0}, {1, 0, 0}, false, 0.0f},       // along the plane: determinant 0
        {{0.25f, 0.25f, -2}, {0, 0, -1}, false, 0.0f}, // the triangle is behind the origin
    };
    for (const Case& c : cases) {
        // On a miss t is not compared, so this test leaves its value after a miss open.
        float t = -7.0f;
        EXPECT_EQ(intersectRayTriangle(c.origin, c.direction, p0, p1, p2, t), c.hit) << c.origin.x << "," << c.origin.z;
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-5f);
        }
    }
}

// The result may be true for a near miss. In the last case the long edge lies on x + y = 2.1 while
// the box reaches only 2, yet true is expected. The tilted case has bounds that overlap the box,
// but its plane x + y + z = 3.3 lies beyond the corner's sum of 3, so it must be rejected.
TEST(SceneGeometry, TriangleBoxOverlapIsConservative) {
    const Box3 box{0, 0, 0, 1, 1, 1};
    struct Case {
        Vector3 a, b, c;
        bool overlap;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {0.5f, 2, 0.5f}, true}, // a corner inside
        {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, false},                     // apart on every axis
        {{-1, -1, 0.5f}, {3, -1, 0.5f}, {-1, 3, 0.5f}, true},         // a big triangle cutting through
        {{0.5f, 0.5f, 5}, {1.5f, 0.5f, 5}, {0.5f, 1.5f, 6}, false},   // above the box on z
        // plane tilted so that it passes the (1,1,1) corner outside: the plane test removes it
        {{3.3f, 0, 0}, {0, 3.3f, 0}, {0, 0, 3.3f}, false},
        // the skipped edge axes: bounds and plane both touch although the triangle misses the corner
        {{1.3f, 0.8f, 0.5f}, {0.8f, 1.3f, 0.5f}, {1.3f, 1.3f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(triangleOverlapsBox(box, c.a, c.b, c.c), c.overlap) << c.a.x << "," << c.a.y << "," << c.a.z;
        // The same box as its minimum and maximum corner; both forms must agree on every case.
        const Vector3 corners[2] = {{0, 0, 0}, {1, 1, 1}};
        EXPECT_EQ(triangleOverlapsBoxRecord(corners, c.a, c.b, c.c), c.overlap);
    }
}

// s runs from p0 to p1 and t from q0 to q1, both kept within 0 to 1. For parallel segments s is
// fixed at 0 and p0 is projected onto q: (0 + 1) / 4 = 0.25 in the first such case, and 3 / 2 =
// 1.5, clamped to 1, in the second.
TEST(SceneGeometry, ClosestPointsOfSegments) {
    struct Case {
        Vector3 p0, p1, q0, q1;
        float s, t;
    } cases[] = {
        {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}, 0.0f, 0.0f},     // both degenerate
        {{0, 0, 0}, {4, 0, 0}, {-1, 1, 0}, {3, 1, 0}, 0.0f, 0.25f},   // parallel: s = 0, t from projection
        {{0, 0, 0}, {4, 0, 0}, {-3, 1, 0}, {-1, 1, 0}, 0.0f, 1.0f},   // parallel, q before p
        {{0, -1, 0}, {0, 1, 0}, {-1, 0, 1}, {1, 0, 1}, 0.5f, 0.5f},   // crossing at the middles
        {{2, 2, 2}, {2, 2, 2}, {0, 0, 0}, {4, 0, 0}, 0.0f, 0.5f},     // point against segment
        {{0, 0, 0}, {4, 0, 0}, {3, 5, 0}, {3, 5, 0}, 0.75f, 0.0f},    // segment against point
        {{0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, 1.0f, 0.5f},    // s clamped to the end
    };
    for (const Case& c : cases) {
        float s = -1, t = -1;
        closestPointsOnSegments3(c.p0, c.p1, c.q0, c.q1, s, t);
        EXPECT_NEAR(s, c.s, 1e-5f) << c.q0.x << "," << c.q0.y;
        EXPECT_NEAR(t, c.t, 1e-5f) << c.q0.x << "," << c.q0.y;
    }
}

TEST(SceneGeometry, RaySphereNearestAndFarthestCrossings) {
    struct Case {
        Vector3 origin;
        bool nearest;
        bool hit;
        float t;
    } cases[] = {
        {{0, 0, -5}, true, true, 4.0f},   // in front: the entry
        {{0, 0, -5}, false, true, 6.0f},  // the exit
        {{0, 0, 0}, true, true, -1.0f},   // from inside: the hit behind the origin
        {{0, 0, 0}, false, true, 1.0f},
        {{0, 0, 5}, true, false, 0.0f},   // the sphere behind the ray
        {{0, 3, -5}, true, false, 0.0f},  // passing beside it
    };
    for (const Case& c : cases) {
        // Unlike the triangle test, t is compared on a miss too: it must be overwritten with 0,
        // not left at 99. From inside the sphere the nearest crossing is at -1 and still counts as
        // a hit, so callers can't assume t is positive.
        float t = 99.0f;
        EXPECT_EQ(intersectRaySphere(c.origin, {0, 0, 1}, {0, 0, 0}, t, c.nearest, 1.0f), c.hit);
        EXPECT_NEAR(t, c.t, 1e-5f);
    }
}

TEST(SceneGeometry, BoxOverlapIntersectionAndClamp) {
    const Box3 a{0, 0, 0, 1, 1, 1};
    const Box3 sharesFace{1, 0, 0, 2, 1, 1};
    const Box3 apart{1.5f, 0, 0, 2, 1, 1};
    EXPECT_TRUE(boxesOverlap(a, sharesFace));
    EXPECT_FALSE(boxesOverlap(a, apart));
    // Touching boxes give a box of zero thickness, with minX equal to maxX, not an empty one.
    const Box3 flat = intersectBoxes(a, sharesFace);
    EXPECT_EQ(flat.minX, 1.0f);
    EXPECT_EQ(flat.maxX, 1.0f);
    EXPECT_EQ(flat.maxY, 1.0f);
    // The boxes are apart only on x, yet z is inverted as well: an empty result replaces the whole
    // box with minimums above maximums.
    const Box3 none = intersectBoxes(a, apart);
    EXPECT_EQ(none.minX, 3.4028235e38f);
    EXPECT_EQ(none.maxZ, -3.4028235e38f);

    // On z the box lies wholly beyond the limits (2 to 3 against 0 to 1), so both ends land on 1
    // and it becomes flat instead of inverted. On y it already fits and stays as it is.
    Box3 big{-5, 0.5f, 2, 5, 0.7f, 3};
    clampBoxInto(big, a);
    EXPECT_EQ(big.minX, 0.0f);
    EXPECT_EQ(big.maxX, 1.0f);
    EXPECT_EQ(big.minY, 0.5f);
    EXPECT_EQ(big.maxY, 0.7f);
    EXPECT_EQ(big.minZ, 1.0f);
    EXPECT_EQ(big.maxZ, 1.0f);
}

TEST(SceneGeometry, TwoDimensionalHelpers) {
    // The range is only ever widened, so the starting point (0, 0) counts as part of it.
    Vector2 lo{0, 0}, hi{0, 0};
    extendMinMax2(lo, hi, {-2, 3});
    extendMinMax2(lo, hi, {1, -4});
    EXPECT_EQ(lo, (Vector2{-2, -4}));
    EXPECT_EQ(hi, (Vector2{1, 3}));

    struct Param {
        Vector2 p;
        float expected;
    } params[] = {{{-1, 5}, 0.0f}, {{1, 1}, 0.25f}, {{4, 0}, 1.0f}, {{9, -2}, 1.0f}};
    // The point is projected onto the segment and the result clamped: (1, 1) gives 1 / 4, while 9
    // / 4 becomes 1 and -1 / 4 becomes 0.
    for (const Param& c : params) {
        EXPECT_FLOAT_EQ(segmentParameter2(c.p, {0, 0}, {4, 0}), c.expected);
    }
    EXPECT_FLOAT_EQ(segmentParameter2({1, 1}, {2, 2}, {2, 2}), 0.0f); // a zero-length segment

    // The sign of the area carries the winding: this order gives +4 and the reversed one -4. Fewer
    // than three points enclose nothing and give 0.
    const Vector2 square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const Vector2 clockwise[] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    EXPECT_FLOAT_EQ(polygonArea2(square, 4), 4.0f);
    EXPECT_FLOAT_EQ(polygonArea2(clockwise, 4), -4.0f);
    EXPECT_FLOAT_EQ(polygonArea2(square, 2), 0.0f);

    // The second argument picks the axis, 0 for x and 1 for y: 5 - 1 = 4 across and 10 - 2 = 8
    // down.
    const Rect r{1, 2, 5, 10};
    EXPECT_FLOAT_EQ(rectExtent(r, 0), 4.0f);
    EXPECT_FLOAT_EQ(rectExtent(r, 1), 8.0f);
    EXPECT_FLOAT_EQ(rectCenter(r, 0), 3.0f);
    EXPECT_FLOAT_EQ(rectCenter(r, 1), 6.0f);
}

TEST(SceneGeometry, QuaternionColumnsTranslationAndIntegerTriples) {
    // The half angle is 90 degrees, so the axis is multiplied by sine 1 and w is cosine 0. The
    // axis length of 2 survives in z, so a caller that wants a pure rotation must pass a unit
    // axis.
    const Quaternion q = quaternionFromAxisAngleDegrees({0, 0, 2}, 180.0f); // axis kept unnormalised
    EXPECT_NEAR(q.z, 2.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);

    // Each column fills consecutive elements, and the last four arguments go to elements 3, 7, 11
    // and 15, which puts the translation at 12 to 14.
    const Matrix4 m = matrixFromColumns4({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, 0, 0, 0, 1);
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i], expected[i]) << i;
    }
    const Matrix4 t = translationMatrix({3, -4, 5});
    EXPECT_EQ(t.m[12], 3.0f);
    EXPECT_EQ(t.m[13], -4.0f);
    EXPECT_EQ(t.m[14], 5.0f);
    EXPECT_EQ(t.m[0], 1.0f);

    Vector3i v{2, 3, 4};
    // Each step changes v itself and the chain continues on it, so order matters: (2, 6, 12), then
    // (1, 5, 11), then (-2, -10, -22).
    v.multiply({1, 2, 3}).subtract({1, 1, 1}).scale(-2);
    EXPECT_EQ(v, (Vector3i{-2, -10, -22}));
}

// The curvature term has to vanish at both ends, here positions 0 and 2, so the heights 10 and 12
// hold for negative, zero and positive a.
TEST(SceneGeometry, ArcHeightEndsOnTheLineWhateverTheCurvature) {
    for (float a : {-3.0f, 0.0f, 2.5f}) {
        EXPECT_FLOAT_EQ(arcHeight(a, 2.0f, 0.0f, 10.0f, 610.0f), 10.0f);
        EXPECT_FLOAT_EQ(arcHeight(a, 2.0f, 2.0f, 10.0f, 610.0f), 12.0f);
    }
    // With both height arguments 0 the line is flat, so the sign at the midpoint comes from the
    // curvature alone.
    EXPECT_LT(arcHeight(1.0f, 2.0f, 1.0f, 0.0f, 0.0f), 0.0f); // positive a dips below the line
    EXPECT_GT(arcHeight(-1.0f, 2.0f, 1.0f, 0.0f, 0.0f), 0.0f);
}

TEST(SceneGeometry, DebugLinesStopAtTheCapacity) {
    // The capacity counts vertices, not lines. With 3 slots the first line takes two and the
    // second leaves a lone start point, so a full buffer can hold an odd count.
    DebugLineBuffer buffer(3);
    addDebugLine(buffer, {0, 0, 0}, {1, 0, 0});
    addDebugLine(buffer, {2, 0, 0}, {3, 0, 0}); // one free slot: only p
    addDebugLine(buffer, {4, 0, 0}, {5, 0, 0}); // full: nothing
    ASSERT_EQ(buffer.count(), 3);
    EXPECT_EQ(buffer.vertices[2].position.x, 2.0f);
    EXPECT_EQ(buffer.vertices[0].rgba[0], 1.0f);
    EXPECT_EQ(buffer.vertices[0].rgba[3], 0.5f);
}
