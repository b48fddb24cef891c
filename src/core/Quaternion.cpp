#include "core/Quaternion.h"

#include <cmath>

namespace ql {

Quaternion Quaternion::multiply(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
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

Vector3 Quaternion::rotate(const Vector3& v) const {
    const Quaternion product = multiply(multiply(*this, Quaternion{v.x, v.y, v.z, 0.0f}), Quaternion{-x, -y, -z, w});
    return {product.x, product.y, product.z};
}

} // namespace ql
