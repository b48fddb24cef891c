/*
 * Evaluates spline, arc, weight and orientation formulas in closed form; each result depends on
 * the arguments alone.
 */
#include "core/CurveFunctions.h"

#include <cmath>
#include <cstdlib>

namespace ql {

float catmullRom(float p0, float p1, float p2, float p3, float t) {
    const float t2 = t * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t2 * t);
}

float arcValue(float h, float T, float t, float start, float end) {
    // The last term vanishes at t = 0 and t = T and reaches -h * T * T / 4 halfway, so a positive
    // h bends below the straight line.
    return start + ((end - start) / 300.0f) * (t / T) + h * t * (t - T);
}

float distanceWeight(int32_t a, int32_t b) {
    // Widening before the subtraction keeps distant ints from overflowing. A difference of 7 gives
    // 0.98; 8 gives 1.12, capped to 1.
    const float d = static_cast<float>(std::llabs(int64_t{a} - b)) * 0.14f;
    return d < 1.0f ? d : 1.0f;
}

Matrix4 lookRotation(const Vector3& position, const Vector3& forward, const Vector3& up) {
    Vector3 f = forward;
    f.normalizeExact();
    Vector3 r = up.cross(f);
    r.normalizeExact();
    const Vector3 u = f.cross(r);
    Matrix4 out;
    const Vector3 columns[4] = {r, u, f, position};
    for (int c = 0; c < 4; ++c) {
        out.m[4 * c] = columns[c].x;
        out.m[4 * c + 1] = columns[c].y;
        out.m[4 * c + 2] = columns[c].z;
        out.m[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return out;
}

} // namespace ql
