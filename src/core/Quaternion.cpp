#include "core/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace ql {

bool Vector4::normalizePlane() {
    const float size = std::sqrt(x * x + y * y + z * z);
    if (!(size > 1e-4f)) {
        return false;
    }
    x /= size;
    y /= size;
    z /= size;
    w /= size;
    return true;
}


float Quaternion::length() const { return std::sqrt(lengthSquared()); }

void Quaternion::normalize() {
    const float inverse = 1.0f / length();
    x *= inverse;
    y *= inverse;
    z *= inverse;
    w *= inverse;
}

Quaternion Quaternion::normalized() const {
    Quaternion copy = *this;
    copy.normalize();
    return copy;
}


Vector4 Quaternion::rotateVector4(const Vector4& v) const {
    const Quaternion product = multiply(multiply(*this, Quaternion{v.x, v.y, v.z, v.w}), Quaternion{-x, -y, -z, w});
    return {product.x, product.y, product.z, product.w};
}

float Quaternion::angleBetween(const Quaternion& a, const Quaternion& b) {
    // Rounding may carry |a . b| of two unit quaternions a hair past 1, where acos has no value.
    return 2.0f * std::acos(std::min(std::fabs(a.dot(b)), 1.0f));
}

float Quaternion::angleBetweenDegrees(const Quaternion& a, const Quaternion& b) {
    return angleBetween(a, b) * 180.0f / 3.1415927f;
}

Quaternion Quaternion::fromRotationMatrix(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
    const float m00 = c0.x;
    const float m11 = c1.y;
    const float m22 = c2.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 1e-5f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = {(c1.z - c2.y) / s, (c2.x - c0.z) / s, (c0.y - c1.x) / s, s / 4.0f};
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q = {s / 4.0f, (c0.y + c1.x) / s, (c2.x + c0.z) / s, (c1.z - c2.y) / s};
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q = {(c0.y + c1.x) / s, s / 4.0f, (c1.z + c2.y) / s, (c2.x - c0.z) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q = {(c2.x + c0.z) / s, (c1.z + c2.y) / s, s / 4.0f, (c0.y - c1.x) / s};
    }
    q.normalize();
    return q;
}

Quaternion Quaternion::lookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward;
    f.normalize();
    Vector3 r = f.cross(up);
    r.normalize();
    Vector3 u = r.cross(f);
    u.normalize();
    return fromRotationMatrix(r, f, u);
}

} // namespace ql
