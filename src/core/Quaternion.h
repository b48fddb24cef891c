#pragma once

#include "core/Vector3.h"

// A rotation of the 3-D scene as a quaternion: x, y, z, then the scalar part w. The operations that do not
// normalise expect a unit quaternion.

namespace ql {

// Four floats; a point in homogeneous form has w = 1, a direction w = 0. As a plane (a, b, c, d) its points
// satisfy a x + b y + c z + d = 0.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector3 xyz() const { return {x, y, z}; }
    // Normalises as a plane: when |(x, y, z)| > 1e-4 all four components are divided by it; whether it did.
    bool normalizePlane();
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
    float dot(const Quaternion& other) const { return x * other.x + y * other.y + z * other.z + w * other.w; }

    // q x (v, 0) x conjugate(q): the rotated vector, with no division by |q|^2.
    Vector3 rotate(const Vector3& v) const;
    // q x v x conjugate(q) as a full quaternion product.
    Vector4 rotateVector4(const Vector4& v) const;

    // 2 acos(|a . b|), in radians or degrees.
    static float angleBetween(const Quaternion& a, const Quaternion& b);
    static float angleBetweenDegrees(const Quaternion& a, const Quaternion& b);

    // The rotation of the three columns of a rotation matrix (largest-diagonal branch when the trace is
    // 1e-5 or less), normalised.
    static Quaternion fromRotationMatrix(const Vector3& c0, const Vector3& c1, const Vector3& c2);
    // The same on a record of three consecutive columns.
    static Quaternion fromBasis(const Vector3 (&columns)[3]) {
        return fromRotationMatrix(columns[0], columns[1], columns[2]);
    }
    // The rotation whose local +X is (forward x up), +Y the forward direction and +Z the up that is left
    // after making the frame orthonormal.
    static Quaternion lookRotation(const Vector3& forward, const Vector3& up);
};


// Inline: these run in the per-node and per-vertex loops.

static_assert(sizeof(Quaternion) == 4 * sizeof(float), "a quaternion is four packed floats");

inline Quaternion Quaternion::multiply(const Quaternion& a, const Quaternion& b) {
#if defined(__GNUC__) || defined(__clang__)
    // The four components at once, in lanes x, y, z, w. Each lane adds the same products in the same order
    // as the written-out form below, and a term subtracted there is added here with b's factor negated:
    // x - y and x + (-y) round alike, so both forms give the same bits.
    typedef float Lanes __attribute__((vector_size(16)));
    Lanes vb;
    __builtin_memcpy(&vb, &b, sizeof vb);
#if defined(__clang__)
    const Lanes bwzyx = __builtin_shufflevector(vb, vb, 3, 2, 1, 0);
    const Lanes bzwxy = __builtin_shufflevector(vb, vb, 2, 3, 0, 1);
    const Lanes byxwz = __builtin_shufflevector(vb, vb, 1, 0, 3, 2);
#else
    typedef int Order __attribute__((vector_size(16)));
    const Lanes bwzyx = __builtin_shuffle(vb, Order{3, 2, 1, 0});
    const Lanes bzwxy = __builtin_shuffle(vb, Order{2, 3, 0, 1});
    const Lanes byxwz = __builtin_shuffle(vb, Order{1, 0, 3, 2});
#endif
    Lanes r = a.w * vb;
    r = r + a.x * (bwzyx * Lanes{1.0f, -1.0f, 1.0f, -1.0f});
    r = r + a.y * (bzwxy * Lanes{1.0f, 1.0f, -1.0f, -1.0f});
    r = r + a.z * (byxwz * Lanes{-1.0f, 1.0f, 1.0f, -1.0f});
    return {r[0], r[1], r[2], r[3]};
#else
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
#endif
}

inline Vector3 Quaternion::rotate(const Vector3& v) const {
    // p = q x (v, 0), written out without the zero scalar's terms; then the vector part of p x conjugate(q).
    const float px = w * v.x + y * v.z - z * v.y;
    const float py = w * v.y - x * v.z + z * v.x;
    const float pz = w * v.z + x * v.y - y * v.x;
    const float pw = -x * v.x - y * v.y - z * v.z;
    return {pw * -x + px * w + py * -z - pz * -y, pw * -y - px * -z + py * w + pz * -x,
            pw * -z + px * -y - py * -x + pz * w};
}

} // namespace ql
