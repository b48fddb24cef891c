#pragma once

#include "core/Vector3.h"

// A rotation of the 3-D scene as a quaternion: x, y, z, then the scalar part w. The operations that do not
// normalise expect a unit quaternion.

namespace ql {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static Quaternion identity() { return Quaternion{}; }

    // The Hamilton product a x b: b's rotation is applied first.
    static Quaternion multiply(const Quaternion& a, const Quaternion& b);
    void multiplyInPlace(const Quaternion& other) { *this = multiply(*this, other); }

    float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    float length() const;
    // Divides by the length; the quaternion must not be zero.
    void normalize();
    Quaternion normalized() const;

    // q x (v, 0) x conjugate(q): the rotated vector, with no division by |q|^2.
    Vector3 rotate(const Vector3& v) const;
};

} // namespace ql
