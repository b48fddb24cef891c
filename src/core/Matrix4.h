#pragma once

#include "core/Quaternion.h"
#include "core/Vector3.h"

// The 4x4 float matrix of the 3-D scene, stored by columns: column 0 first, each column x, y, z, w, so the
// element of row r and column c is m[4c + r] and the translation lies in m[12], m[13], m[14]. Column
// vectors are transformed as M x v. All arithmetic is in 32-bit floats.

namespace ql {

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // identity

    static Matrix4 identity() { return Matrix4{}; }
    // translate(t) x rotate(q) x scale(s). The quaternion is normalised first; a zero quaternion gives no
    // rotation.
    static Matrix4 fromRotationScale(const Vector3& translation, const Quaternion& rotation, const Vector3& scale);
    static Matrix4 fromQuaternion(const Quaternion& rotation) { return fromRotationScale({}, rotation, {1, 1, 1}); }
    static Matrix4 fromTranslation(float x, float y, float z);
    Matrix4& setIdentity();

    float at(int row, int column) const { return m[4 * column + row]; }

    // This = this x right: the right-hand matrix acts on vectors first.
    Matrix4& multiply(const Matrix4& right);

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

} // namespace ql
