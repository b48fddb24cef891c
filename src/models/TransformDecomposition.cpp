/*
 * Recovers translation, scale and a quaternion from a matrix by measuring its columns, dividing
 * them out and reading the rotation from what remains. Any mirroring has to be moved into the
 * scale before the division, since a quaternion can't express it.
 */
#include "models/TransformDecomposition.h"

#include <cmath>

namespace ql {

void decomposeTransform(const Matrix4& matrix, Vector3& translation, Quaternion& rotation, Vector3& scale) {
    const float* m = matrix.m;
    translation = {m[12], m[13], m[14]};
    scale = {std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]),
             std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10])};
    const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                      m[2] * (m[4] * m[9] - m[5] * m[8]);
    // For diag(1, 1, -1) the determinant is -1, so the scale becomes (-1, 1, 1) and the rest,
    // diag(-1, 1, -1), is a half turn about y.
    if (det < 0.0f) {
        scale.x = -scale.x;
    }
    const float ix = scale.x == 0.0f ? 1.0f : 1.0f / scale.x;
    const float iy = scale.y == 0.0f ? 1.0f : 1.0f / scale.y;
    const float iz = scale.z == 0.0f ? 1.0f : 1.0f / scale.z;
    const float r00 = m[0] * ix, r01 = m[1] * ix, r02 = m[2] * ix;
    const float r10 = m[4] * iy, r11 = m[5] * iy, r12 = m[6] * iy;
    const float r20 = m[8] * iz, r21 = m[9] * iz, r22 = m[10] * iz;
    const float trace = r00 + r11 + r22;
    // The branches pick a large quaternion component to divide by, which keeps the root away from
    // 0. The identity has trace 3, so s is 0.25 and w is 1.
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        rotation = {(r12 - r21) * s, (r20 - r02) * s, (r01 - r10) * s, 0.25f / s};
    } else if (r00 > r11 && r00 > r22) {
        // Here s is four times x: a half turn about x gives s = 4, x = 1 and w = 0.
        const float s = 2.0f * std::sqrt(1.0f + r00 - r11 - r22);
        rotation = {0.25f * s, (r01 + r10) / s, (r02 + r20) / s, (r12 - r21) / s};
    } else if (r11 > r22) {
        const float s = 2.0f * std::sqrt(1.0f + r11 - r00 - r22);
        rotation = {(r01 + r10) / s, 0.25f * s, (r12 + r21) / s, (r20 - r02) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + r22 - r00 - r11);
        rotation = {(r02 + r20) / s, (r12 + r21) / s, 0.25f * s, (r01 - r10) / s};
    }
    // A matrix whose 3x3 part is no rotation times scale can make a branch's root 0 or not a number: such a
    // matrix keeps no rotation rather than one of infinities.
    if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) || !std::isfinite(rotation.w)) {
        rotation = Quaternion::identity();
    }
}

} // namespace ql
