/*
 * Feeds the eight corners of a box twice to the bounding sphere routine and prints both results.
 */
#include "main/HomeTourPointBounds.h"

#include <vector>

#include "core/BoundingSphere.h"
#include "main/HomeTourLine.h"

void runHomeTourPointBounds(double seconds) {
    std::vector<float> corners;
    // Bits 0, 1 and 2 of i pick x, y and z: i = 5 gives 2, 0, 6.
    for (int i = 0; i < 8; ++i) {
        corners.push_back((i & 1) != 0 ? 2.0f : 0.0f);
        corners.push_back((i & 2) != 0 ? 4.0f : 0.0f);
        corners.push_back((i & 4) != 0 ? 6.0f : 0.0f);
    }
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    ql::boundingSphere(corners.data(), 8, centre, radius);
    float bounded[3] = {0.0f, 0.0f, 0.0f};
    // Goes in as the bound and comes back as the radius.
    float boundedRadius = 25.0f;
    ql::boundingSphere(corners.data(), 8, bounded, boundedRadius);
    printHomeTourLine(seconds, "point bounds: centre %.2f %.2f %.2f, radius %.3f, %.3f with the bound 25", centre[0],
                      centre[1], centre[2], radius, boundedRadius);
}
