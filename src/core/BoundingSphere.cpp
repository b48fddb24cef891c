/*
 * Takes the mean of the points in a first pass and the largest squared distance from it in a
 * second, leaving a single square root for the end.
 */
#include "core/BoundingSphere.h"

#include <algorithm>
#include <cmath>

namespace ql {

void boundingSphere(const float* points, uint32_t count, float centre[3], float& radius) {
    centre[0] = centre[1] = centre[2] = 0.0f;
    float largest = radius;
    if (count == 0) {
        // A negative bound counts as 0 here, since its root would be NaN.
        radius = std::sqrt(std::max(largest, 0.0f));
        return;
    }
    for (uint32_t c = 0; c < 3; ++c) {
        centre[c] = points[c];
    }
    for (uint32_t i = 1; i < count; ++i) {
        for (uint32_t c = 0; c < 3; ++c) {
            centre[c] += points[i * 3 + c];
        }
    }
    // The mean through the reciprocal, as the sum is scaled once.
    const float f = 1.0f / static_cast<float>(count);
    for (uint32_t c = 0; c < 3; ++c) {
        centre[c] *= f;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const float dx = points[i * 3] - centre[0];
        const float dy = points[i * 3 + 1] - centre[1];
        const float dz = points[i * 3 + 2] - centre[2];
        const float d = (dx * dx + dy * dy) + dz * dz;
        if (d > largest) {
            largest = d;
        }
    }
    // With a bound of 4 and the farthest point 3 away, max(4, 9) = 9 gives radius 3.
    radius = std::sqrt(std::max(largest, 0.0f));
}

} // namespace ql
