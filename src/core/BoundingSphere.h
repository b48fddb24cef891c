#pragma once

#include <cstdint>

// The sphere around a set of points stored as x, y, z floats one after another (the point lists the
// model and scene data keep flat).

namespace ql {

// The centre is the points' mean (their sum times 1 / count); `radius` holds a squared radius on entry, a
// lower bound (0 for none), and the radius on return: the root of the largest squared distance of a point
// from the centre, or of the bound when that is larger. Without points the centre is 0 and the radius the
// root of the bound (nothing is read).
void boundingSphere(const float* points, uint32_t count, float centre[3], float& radius);

} // namespace ql
