/*
 * Vector lengths and in-place scaling to unit length, where both variants return the length from
 * before the scaling: (3, 4, 0) gives 5 and becomes about (0.6, 0.8, 0).
 */
#include "core/Vector3.h"

#include <cmath>

namespace ql {

float Vector3::length() const { return std::sqrt(lengthSquared()); }

float Vector3::normalize() {
    const float squared = lengthSquared();
    // Compares squares, so degenerate vectors skip the root.
    if (squared <= 9.9999994e-11f) {
        return 0.0f;
    }
    const float size = std::sqrt(squared);
    const float inverse = 1.0f / size;
    x *= inverse;
    y *= inverse;
    z *= inverse;
    return size;
}

float Vector3::normalizeExact() {
    if (x == 0.0f && y == 0.0f && z == 0.0f) {
        return 0.0f;
    }
    const float size = length();
    const float inverse = 1.0f / size;
    x *= inverse;
    y *= inverse;
    z *= inverse;
    return size;
}

} // namespace ql
