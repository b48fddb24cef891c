#pragma once

#include <cmath>
#include <cstring>

#include "core/Quaternion.h"
#include "core/Vector3.h"

// The 4x4 float matrix of the 3-D scene, stored by columns: column 0 first, each column x, y, z, w, so the
// element of row r and column c is m[4c + r] and the translation lies in m[12], m[13], m[14]. Column
// vectors are transformed as M x v; in A x B the right operand B acts first. Right-handed coordinates,
// cameras look down their local -Z; angles in radians unless a name says degrees. All arithmetic is in
// 32-bit floats. A default-made matrix is the identity.

namespace ql {

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // identity

    static Matrix4 identity() { return Matrix4{}; }
    // translate(t) x rotate(q) x scale(s). The quaternion is normalised first; a zero quaternion gives no
    // rotation.
    static Matrix4 fromRotationScale(const Vector3& translation, const Quaternion& rotation, const Vector3& scale);
    static Matrix4 fromQuaternion(const Quaternion& rotation) { return fromRotationScale({}, rotation, {1, 1, 1}); }
    static Matrix4 fromQuaternion(float x, float y, float z, float w) { return fromQuaternion(Quaternion{x, y, z, w}); }
    // The identity with the first three columns replaced by the unit axes rotated by q (Quaternion::rotate).
    static Matrix4 fromQuaternionBasis(const Quaternion& q);
    static Matrix4 fromTranslation(float x, float y, float z);
    // Sixteen values read row by row (the first four are row 0: elements 0, 4, 8, 12).
    static Matrix4 fromRows(float r00, float r01, float r02, float r03, float r10, float r11, float r12, float r13,
                            float r20, float r21, float r22, float r23, float r30, float r31, float r32, float r33);
    static Matrix4 fromScale(const Vector3& s);
    static Matrix4 fromUniformScale(float s);
    // Column j of the basis's 3x3 part times s's component j, translation t.
    static Matrix4 fromTranslationBasisScale(const Vector3& t, const Matrix4& basis, const Vector3& s);
    // Rotation about the axis (used as given, not normalised) by the angle in radians.
    static Matrix4 axisAngle(const Vector3& axis, float radians) { return rotationRadians(axis, radians); }

    // The view matrix of an eye looking at the target: maps the eye to the origin and the viewing direction
    // to -Z. A target equal to the eye looks along +Z; an up parallel to the view takes (0, 1, 0) as the
    // side axis.
    static Matrix4 lookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    // The same with the side axis f x up used unnormalised: right only for a unit up perpendicular to the view.
    static Matrix4 lookAtUnnormalized(const Vector3& eye, const Vector3& target, const Vector3& up);
    // Depth maps to -1 .. +1.
    static Matrix4 orthographic(float left, float right, float bottom, float top, float near, float far);
    static Matrix4 frustum(float left, float right, float bottom, float top, float near, float far);
    // Vertical field of view in degrees, aspect = width / height. The identity when near >= far, the aspect
    // is not a positive finite number or the field of view is not inside (0, 180).
    static Matrix4 perspective(float fovDegrees, float aspect, float near, float far);
    // The same frustum widened by sx horizontally and sy vertically.
    static Matrix4 perspectiveScaled(float fovDegrees, float aspect, float near, float far, float sx, float sy);

    Matrix4& setIdentity();

    float at(int row, int column) const { return m[4 * column + row]; }

    // This = this x right: the right-hand matrix acts on vectors first.
    Matrix4& multiply(const Matrix4& right);
    // out = a x b (out may be a or b).
    static void multiplyInto(const Matrix4& a, const Matrix4& b, Matrix4& out);
    Matrix4 operator*(const Matrix4& right) const {
        Matrix4 out;
        multiplyInto(*this, right, out);
        return out;
    }
    // This = this x right for affine operands: rows x, y, z in full, the bottom row (0, 0, 0, m15 x r15).
    Matrix4& multiplyAffine(const Matrix4& right);
    // The upper-left 3x3 becomes this3 x right3; elements 3, 7, 11 become 0; the translation column stays.
    Matrix4& multiply3x3(const Matrix4& right);
    // General inverse in place by the 2x2 sub-determinants of the column pairs. False, the matrix unchanged,
    // only when the determinant is exactly 0 (no tolerance; see invertMatrix4 for the guarded one).
    bool invert();
    Matrix4 inverted() const {
        Matrix4 copy = *this;
        copy.invert();
        return copy;
    }
    static void copy(Matrix4& destination, const Matrix4& source) { destination = source; }

    // Rotation by angle (radians, right-handed) about the axis, which is used as given: an axis that is not
    // of unit length gives a matrix that is not a pure rotation. (0, 0, 1) by pi/2 turns x into y.
    static Matrix4 rotationRadians(const Vector3& axis, float radians);
    // The same with the angle in degrees.
    static Matrix4 rotationDegrees(const Vector3& axis, float degrees);
    // This = Rz(az) x Rx(ax) x Ry about (0, -1, 0) by ay (angles in degrees): a vector is turned about y
    // (in the negative sense) first, then about x, then about z. An angle of magnitude 0.0001 or less, or
    // one that is not a number, leaves its rotation out.
    Matrix4& setEulerDegrees(float ax, float ay, float az);

    // The affine inverse in place (the bottom row taken as 0, 0, 0, 1): the 3x3 part inverted, the
    // translation moved back through it. False, the matrix unchanged, when the 3x3 determinant is 0 or its
    // magnitude is below 1e-15 times the sum of the magnitudes of its six terms.
    bool invertAffine();

    // M x (v, 1) and M x (v, 0), without the perspective divide.
    Vector3 transformPoint(const Vector3& v) const;
    Vector3 transformDirection(const Vector3& v) const;
    // v = M x v with all four rows, in place or as a copy.
    void transformVector4(Vector4& v) const { v = transformVector4Copy(v); }
    Vector4 transformVector4Copy(const Vector4& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    // The lengths of the x, y, z parts of the first three columns (the axis scales).
    Vector3 columnLengths() const;
    // Column j's x, y, z times s's component j; the bottom row and the translation stay.
    Matrix4& scaleColumns(const Vector3& s);
    // Angles in degrees: asin(m6) (exactly +-90 from |m6| >= 0.9999), -atan2(-m2, m10), atan2(-m4, m5).
    Vector3 eulerAnglesDegrees() const;
};

// For each of count points reads (x, y) at source + i * sourceStride and writes the transformed point
// (x', y') = 2-D linear part of m x (x, y) + translation of m to destination + i * destinationStride.
// Strides are in bytes (multiples of 4), so source and destination may be interleaved vertex arrays.
void transformPoints2D(const Matrix4& m, int count, int sourceStride, const void* source, int destinationStride,
                       void* destination);

// Inverts in place; false (matrix unchanged) when the determinant is too small against the matrix's size.
bool invertMatrix4(Matrix4& matrix);
// Transposes in place.
void transposeMatrix4(Matrix4& matrix);


// Inline: these run in the per-node and per-vertex loops.

inline void Matrix4::multiplyInto(const Matrix4& a, const Matrix4& b, Matrix4& out) {
    // Column j of the product = sum over k of a's column k times b's element 4j + k, made in a local and
    // stored whole, so out may be a or b.
    Matrix4 r;
    for (int column = 0; column < 4; ++column) {
        const float b0 = b.m[4 * column];
        const float b1 = b.m[4 * column + 1];
        const float b2 = b.m[4 * column + 2];
        const float b3 = b.m[4 * column + 3];
        for (int row = 0; row < 4; ++row) {
            r.m[4 * column + row] = a.m[row] * b0 + a.m[4 + row] * b1 + a.m[8 + row] * b2 + a.m[12 + row] * b3;
        }
    }
    out = r;
}

inline Vector3 Matrix4::transformPoint(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
}

inline Vector3 Matrix4::transformDirection(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

inline Matrix4 Matrix4::fromRotationScale(const Vector3& translation, const Quaternion& rotation, const Vector3& scale) {
    const float lengthSquared = rotation.lengthSquared();
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f; // a zero quaternion: no rotation
    if (lengthSquared > 0.0f) {
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        x = rotation.x * inverse;
        y = rotation.y * inverse;
        z = rotation.z * inverse;
        w = rotation.w * inverse;
    }
    Matrix4 r;
    r.m[0] = (1 - 2 * (y * y + z * z)) * scale.x;
    r.m[1] = 2 * (x * y + w * z) * scale.x;
    r.m[2] = 2 * (x * z - w * y) * scale.x;
    r.m[3] = 0.0f;
    r.m[4] = 2 * (x * y - w * z) * scale.y;
    r.m[5] = (1 - 2 * (x * x + z * z)) * scale.y;
    r.m[6] = 2 * (y * z + w * x) * scale.y;
    r.m[7] = 0.0f;
    r.m[8] = 2 * (x * z + w * y) * scale.z;
    r.m[9] = 2 * (y * z - w * x) * scale.z;
    r.m[10] = (1 - 2 * (x * x + y * y)) * scale.z;
    r.m[11] = 0.0f;
    r.m[12] = translation.x;
    r.m[13] = translation.y;
    r.m[14] = translation.z;
    r.m[15] = 1.0f;
    return r;
}

} // namespace ql
