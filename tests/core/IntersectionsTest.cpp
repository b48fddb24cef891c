#include "core/Intersections.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Color.h"
#include "core/Rect.h"

namespace ql {
namespace {

TEST(IntersectionsTest, PlanesAndSegments) {
    Vector3 point, direction;
    ASSERT_TRUE(intersectPlanes({0, 0, 1}, -2, {1, 0, 0}, -3, point, direction)); // z = 2 and x = 3
    EXPECT_NEAR(point.x, 3, 1e-6f);
    EXPECT_NEAR(point.z, 2, 1e-6f);
    EXPECT_NEAR(std::fabs(direction.y), 1, 1e-6f);
    // 0.05 degrees apart: treated as parallel.
    const float a = 0.05f * 0.017453292f;
    EXPECT_FALSE(intersectPlanes({0, 0, 1}, 0, {0, std::sin(a), std::cos(a)}, 1, point, direction));

    const Plane3 ground{0, 0, 1, 0};
    struct Case {
        Vector3 a, b;
        bool hit;
        float z; // of the point's x when hit
    };
    const Case cases[] = {
        {{1, 0, 1}, {1, 0, -1}, true, 1},
        {{2, 0, 1}, {2, 0, 0.99995f}, false, 0},   // nearly parallel: |h| below 1e-4
        {{0, 0, 1}, {2, 0, 1.00005f}, false, 0},
        {{0, 0, 1e-5f}, {0, 0, 1}, true, 0},        // just beyond the end (t = -1e-5 accepted)
        {{0, 0, 5}, {0, 0, 1}, false, 0},           // misses
    };
    for (const Case& c : cases) {
        Vector3 hit{-9, -9, -9};
        EXPECT_EQ(intersectSegmentPlane(ground, c.a, c.b, hit), c.hit);
        if (c.hit) {
            EXPECT_NEAR(hit.x, c.z, 1e-4f);
            EXPECT_NEAR(hit.z, 0, 1e-4f);
        }
    }
}

TEST(IntersectionsTest, RayBoxSlabs) {
    const Vector3 min{-1, -1, -1}, max{1, 1, 1};
    struct Case {
        Vector3 o, v;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, true, 4},
        {{0, 0, 0}, {1, 0, 0}, false, -1},     // from inside: false
        {{-5, 3, 0}, {1, 0, 0}, false, 0},     // parallel to the y slab and outside it
        {{5, 0, 0}, {1, 0, 0}, false, 0},      // pointing away
        {{-5, -5, 0}, {1, 1, 0}, true, 4},
    };
    for (const Case& c : cases) {
        float t = 99;
        EXPECT_EQ(intersectRayBox(c.o, c.v, min, max, t), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t);
        }
        float u = 99;
        EXPECT_EQ(intersectRayBoxRecord(Box3::fromCorners(min, max), c.o, c.v, u), c.hit);
    }
}

TEST(IntersectionsTest, LineSegmentAndTaperedCapsule) {
    float s = 0, u = 0;
    closestPointsLineSegment({0, 0, 5}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, s, u);
    EXPECT_FLOAT_EQ(s, 3);
    EXPECT_FLOAT_EQ(u, 0.5f);
    closestPointsLineSegment({0, 0, 5}, {1, 0, 0}, {3, 2, 0}, {3, 4, 0}, s, u);
    EXPECT_FLOAT_EQ(u, 0); // clamped to the segment's start; the line parameter is free
    EXPECT_FLOAT_EQ(s, 3);
    closestPointsLineSegment({0, 0, 0}, {2, 0, 0}, {4, 4, 4}, {4, 4, 4}, s, u);
    EXPECT_FLOAT_EQ(s, 2);

    // A capsule along z from (0, 0, 0) radius 1 to (0, 0, 10) radius 3.
    const Vector3 a{0, 0, 0}, b{0, 0, 10};
    struct Case {
        Vector3 o, v;
        bool hit;
    };
    const Case cases[] = {
        {{-10, 0, 5}, {1, 0, 0}, true},      // side at height 5 (radius 2)
        {{-10, 2.5f, 5}, {1, 0, 0}, false},  // passes beside it
        {{-10, 2.5f, 9}, {1, 0, 0}, true},   // nearer the wide end
        {{0.5f, 0, -5}, {0, 0, 1}, true},    // through the narrow cap
        {{2.5f, 0, -5}, {0, 0, 1}, true},    // outside the narrow cap, inside the wide one
        {{3.5f, 0, -5}, {0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(intersectRayTaperedCapsule(c.o, c.v, a, b, 1, 3), c.hit);
    }
    // Radii of 0.0005 leave the caps out: a ray down the axis is then tested against the side only.
    EXPECT_FALSE(intersectRayTaperedCapsule({0, 0, -5}, {0, 0, 1}, a, b, 0.0005f, 0.0005f));
    EXPECT_TRUE(intersectRayCylinder({-10, 0.5f, 5}, {1, 0, 0}, a, b, 1));
    EXPECT_FALSE(intersectRayTaperedCapsule({0, 0, 0}, {1, 0, 0}, a, a, 1, 1)); // degenerate axis
}

TEST(RectOperationsTest, ExtendContainsUnite) {
    Rect r{0, 0, 10, 5};
    EXPECT_TRUE(r.contains(0, 0));
    EXPECT_FALSE(r.contains(10, 5));
    EXPECT_FALSE(r.contains(10, 1));
    EXPECT_FALSE(r.contains(1, 5)); // the bottom edge lies outside too
    EXPECT_TRUE(r.contains(9.99f, 4.99f));
    r.extend(-3, 7);
    EXPECT_TRUE(r.equals(Rect{-3, 0, 10, 7}));
    r.unite(Rect{5, -2, 20, 1});
    EXPECT_TRUE(r.equals(Rect{-3, -2, 20, 7}));
    EXPECT_FALSE(r.equals(Rect{-3, -2, 20, 8}));
}

TEST(ColorTest, HsvAndWordPackings) {
    struct Case {
        float r, g, b;
        Hsv hsv;
    };
    const Case cases[] = {
        {1, 0, 0, {0, 1, 1}},        {0, 0, 1, {240, 1, 1}},   {0.5f, 0.5f, 0.5f, {0, 0, 0.5f}},
        {0, 1, 0, {120, 1, 1}},      {1, 0, 1, {300, 1, 1}},   {1, 1, 0, {60, 1, 1}}, // ties go to red
        {0, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Hsv hsv = rgbToHsv(c.r, c.g, c.b);
        EXPECT_FLOAT_EQ(hsv.h, c.hsv.h);
        EXPECT_FLOAT_EQ(hsv.s, c.hsv.s);
        EXPECT_FLOAT_EQ(hsv.v, c.hsv.v);
    }
    const auto rgba = unpackRgba(0xFF804000u);
    EXPECT_FLOAT_EQ(rgba[0], 1.0f);
    EXPECT_FLOAT_EQ(rgba[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(rgba[2], 64 / 255.0f);
    EXPECT_FLOAT_EQ(rgba[3], 0.0f);
    const auto argb = colorFromArgb(0x80FF4020u);
    EXPECT_FLOAT_EQ(argb[0], 1.0f);
    EXPECT_FLOAT_EQ(argb[1], 64 / 255.0f);
    EXPECT_FLOAT_EQ(argb[3], 128 / 255.0f);
    const auto word = unpackColorWord(0x11223344u);
    EXPECT_FLOAT_EQ(word[0], 0x11 / 255.0f);
    EXPECT_FLOAT_EQ(word[1], 0x44 / 255.0f);
    EXPECT_FLOAT_EQ(word[2], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(word[3], 0x22 / 255.0f);
    EXPECT_FLOAT_EQ(linearMap(2, 1, 3, 4), 2.5f);
}

TEST(ValueConversions, FrameTimesUseTheChosenDurationAndRangesCountAnInclusiveEnd) {
    const FrameClipTiming first{0.5f, 0.25f, false};
    const FrameClipTiming second{0.5f, 0.25f, true};
    EXPECT_FLOAT_EQ(frameTime(first, 4), 2.0f);
    EXPECT_FLOAT_EQ(frameTime(second, 4), 1.0f);
    EXPECT_FLOAT_EQ(lastFrameTime(first, 5), 2.0f);
    EXPECT_FLOAT_EQ(lastFrameTime(second, 1), 0.0f);
    EXPECT_EQ(rangeLength(FrameRange{3, 7, false}), 4);
    EXPECT_EQ(rangeLength(FrameRange{3, 7, true}), 5);
    EXPECT_EQ(rangeLength(FrameRange{3, 3, true}), 1);
}

TEST(ValueConversions, NormalizedShortsReadAnElementOrEitherHalfOfAPair) {
    const uint32_t pairs[] = {0xFFFF0000u, 0x00018000u, 0x0000FFFFu};
    struct Case {
        float got, want;
    };
    const Case cases[] = {
        {normalizedShortAt(pairs, 2, false), 1.0f}, // a value alone in its element
        {normalizedShortAt(pairs, 2, true), 0.0f},
        {normalizedShortAt(pairs, 0, false), 0.0f},   // the low half of 0xFFFF0000
        {normalizedShortAt(pairs, 0, true), 1.0f},    // its high half
        {normalizedShortAt(pairs, 1, false), 32768.0f / 65535.0f},
        {normalizedShortAt(pairs, 1, true), 1.0f / 65535.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_FLOAT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

} // namespace
} // namespace ql
