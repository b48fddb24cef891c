#include "core/BoundingSphere.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

// The radius given in is a lower bound on the squared radius; the centre is the points' mean, not the middle
// of their box.
TEST(BoundingSphereTest, TheMeanCentredSphereTakesTheLargestDistanceOrTheBound) {
    const float points[] = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}; // mean (0.75, 0, 0); the box middle is 1.5
    const struct {
        uint32_t count;
        float boundIn;
        float wantX;
        float wantRadius;
    } cases[] = {
        {4, 0.0f, 0.75f, 2.25f}, // the far point
        {4, 16.0f, 0.75f, 4.0f}, // the bound is larger: its root
        {1, 0.0f, 0.0f, 0.0f},   // one point: itself, radius 0
        {2, 0.0f, 1.5f, 1.5f},   // two points: the middle
        {0, 9.0f, 0.0f, 3.0f},   // no points: the bound's root, nothing read
    };
    for (const auto& c : cases) {
        float centre[3] = {7, 7, 7};
        float radius = c.boundIn;
        boundingSphere(c.count == 0 ? nullptr : points, c.count, centre, radius);
        EXPECT_FLOAT_EQ(centre[0], c.wantX) << c.count << "/" << c.boundIn;
        EXPECT_FLOAT_EQ(centre[1], 0.0f);
        EXPECT_FLOAT_EQ(centre[2], 0.0f);
        EXPECT_FLOAT_EQ(radius, c.wantRadius) << c.count << "/" << c.boundIn;
    }
}

} // namespace
} // namespace ql
