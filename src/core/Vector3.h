#pragma once

// A point or direction of the 3-D scene: three 32-bit floats, stored consecutively (arrays of Vector3 have a
// stride of three floats).

namespace ql {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3 operator+(const Vector3& other) const { return {x + other.x, y + other.y, z + other.z}; }
    Vector3 operator-(const Vector3& other) const { return {x - other.x, y - other.y, z - other.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float k) const { return {x * k, y * k, z * k}; }
    Vector3& operator+=(const Vector3& other) {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& other) {
        x -= other.x;
        y -= other.y;
        z -= other.z;
        return *this;
    }
    Vector3& operator*=(float k) {
        x *= k;
        y *= k;
        z *= k;
        return *this;
    }
    bool operator==(const Vector3& other) const = default;
    float dot(const Vector3& other) const { return x * other.x + y * other.y + z * other.z; }
    Vector3 cross(const Vector3& other) const {
        return {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
    }
    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const;

    // Scales to unit length and returns the old length. A squared length of 1e-10 or less counts as
    // degenerate: the vector stays as it is and 0 is returned, which callers test for.
    float normalize();
    // The same without a threshold: only the exact zero vector is left unchanged (0 returned).
    float normalizeExact();
};

} // namespace ql
