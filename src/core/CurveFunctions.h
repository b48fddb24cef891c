#pragma once

#include <cstdint>

#include "core/Matrix4.h"
#include "core/Vector3.h"

// Stateless curve, arc and orientation helpers of the 3-D scene.

namespace ql {

// The uniform Catmull-Rom spline between p1 (t = 0) and p2 (t = 1).
float catmullRom(float p0, float p1, float p2, float p3, float t);
// A parabola through start at t = 0 and start + (end - start) / 300 at t = T (300 logic units a tile),
// bulging by h. T must not be 0.
float arcValue(float h, float T, float t, float start, float end);
// min(|a - b| x 0.14, 1).
float distanceWeight(int32_t a, int32_t b);
// Columns (r, 0), (u, 0), (f, 0), (position, 1): f = forward normalised, r = up x f normalised, u = f x r;
// the exact normalisation leaves zero vectors as they are (forward parallel to up gives zero r and u).
Matrix4 lookRotation(const Vector3& position, const Vector3& forward, const Vector3& up);

} // namespace ql
