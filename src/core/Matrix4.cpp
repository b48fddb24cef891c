#include "core/Matrix4.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstddef>
#include <cstring>

namespace ql {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kAngleThreshold = 0.0001f;

bool isSignificantAngle(float degrees) {
    return degrees > kAngleThreshold || degrees < -kAngleThreshold;
}

} // namespace

Matrix4& Matrix4::setIdentity() {
    *this = Matrix4{};
    return *this;
}

Matrix4& Matrix4::multiply(const Matrix4& right) {
    multiplyInto(*this, right, *this);
    return *this;
}


Matrix4& Matrix4::multiplyAffine(const Matrix4& right) {
    float product[16];
    for (int column = 0; column < 4; ++column) {
        const float b0 = right.m[4 * column];
        const float b1 = right.m[4 * column + 1];
        const float b2 = right.m[4 * column + 2];
        const float b3 = right.m[4 * column + 3];
        for (int row = 0; row < 3; ++row) {
            product[4 * column + row] = m[row] * b0 + m[4 + row] * b1 + m[8 + row] * b2 + m[12 + row] * b3;
        }
        product[4 * column + 3] = 0.0f;
    }
    product[15] = m[15] * right.m[15];
    std::memcpy(m, product, sizeof(product));
    return *this;
}

Matrix4& Matrix4::multiply3x3(const Matrix4& right) {
    float product[9];
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            product[3 * column + row] = m[row] * right.m[4 * column] + m[4 + row] * right.m[4 * column + 1] +
                                        m[8 + row] * right.m[4 * column + 2];
        }
    }
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            m[4 * column + row] = product[3 * column + row];
        }
        m[4 * column + 3] = 0.0f;
    }
    return *this;
}

Matrix4 Matrix4::rotationRadians(const Vector3& axis, float radians) {
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float t = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    Matrix4 r;
    // Column 0.
    r.m[0] = c + t * x * x;
    r.m[1] = t * x * y + s * z;
    r.m[2] = t * x * z - s * y;
    r.m[3] = 0.0f;
    // Column 1.
    r.m[4] = t * x * y - s * z;
    r.m[5] = c + t * y * y;
    r.m[6] = t * y * z + s * x;
    r.m[7] = 0.0f;
    // Column 2.
    r.m[8] = t * x * z + s * y;
    r.m[9] = t * y * z - s * x;
    r.m[10] = c + t * z * z;
    r.m[11] = 0.0f;
    // Column 3.
    r.m[12] = 0.0f;
    r.m[13] = 0.0f;
    r.m[14] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

Matrix4 Matrix4::rotationDegrees(const Vector3& axis, float degrees) {
    return rotationRadians(axis, degrees * kRadiansPerDegree);
}

Matrix4& Matrix4::setEulerDegrees(float ax, float ay, float az) {
    setIdentity();
    if (isSignificantAngle(az)) {
        multiply(rotationRadians(Vector3{0.0f, 0.0f, 1.0f}, az * kRadiansPerDegree));
    }
    if (isSignificantAngle(ax)) {
        multiply(rotationRadians(Vector3{1.0f, 0.0f, 0.0f}, ax * kRadiansPerDegree));
    }
    if (isSignificantAngle(ay)) {
        multiply(rotationRadians(Vector3{0.0f, -1.0f, 0.0f}, ay * kRadiansPerDegree));
    }
    return *this;
}

Vector3 Matrix4::columnLengths() const {
    return {Vector3{m[0], m[1], m[2]}.length(), Vector3{m[4], m[5], m[6]}.length(), Vector3{m[8], m[9], m[10]}.length()};
}

Matrix4& Matrix4::scaleColumns(const Vector3& s) {
    const float factors[3] = {s.x, s.y, s.z};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            m[4 * column + row] *= factors[column];
        }
    }
    return *this;
}

Vector3 Matrix4::eulerAnglesDegrees() const {
    constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;
    float a;
    if (m[6] >= 0.9999f) {
        a = 90.0f;
    } else if (m[6] <= -0.9999f) {
        a = -90.0f;
    } else {
        a = std::asin(m[6]) * kDegreesPerRadian;
    }
    return {a, -std::atan2(-m[2], m[10]) * kDegreesPerRadian, std::atan2(-m[4], m[5]) * kDegreesPerRadian};
}



void transformPoints2D(const Matrix4& m, int count, int sourceStride, const void* source, int destinationStride,
                       void* destination) {
    const auto* in = static_cast<const unsigned char*>(source);
    auto* out = static_cast<unsigned char*>(destination);
    for (int i = 0; i < count; ++i) {
        float point[2];
        std::memcpy(point, in + static_cast<std::ptrdiff_t>(i) * sourceStride, sizeof(point));
        const float transformed[2] = {m.m[0] * point[0] + m.m[4] * point[1] + m.m[12],
                                      m.m[1] * point[0] + m.m[5] * point[1] + m.m[13]};
        std::memcpy(out + static_cast<std::ptrdiff_t>(i) * destinationStride, transformed, sizeof(transformed));
    }
}

} // namespace ql

namespace ql {

bool Matrix4::invertAffine() {
    // The 3x3 part by rows r and columns c: a(r, c) = m[4c + r].
    const double a00 = m[0], a01 = m[4], a02 = m[8];
    const double a10 = m[1], a11 = m[5], a12 = m[9];
    const double a20 = m[2], a21 = m[6], a22 = m[10];
    const double terms[6] = {a00 * a11 * a22, a01 * a12 * a20, a02 * a10 * a21,
                             -a02 * a11 * a20, -a01 * a10 * a22, -a00 * a12 * a21};
    double det = 0.0;
    double size = 0.0;
    for (double t : terms) {
        det += t;
        size += std::fabs(t);
    }
    if (det == 0.0 || !std::isfinite(det) || std::fabs(det) < 1e-15 * size) {
        return false;
    }
    const double inv = 1.0 / det;
    const double b00 = (a11 * a22 - a12 * a21) * inv;
    const double b01 = (a02 * a21 - a01 * a22) * inv;
    const double b02 = (a01 * a12 - a02 * a11) * inv;
    const double b10 = (a12 * a20 - a10 * a22) * inv;
    const double b11 = (a00 * a22 - a02 * a20) * inv;
    const double b12 = (a02 * a10 - a00 * a12) * inv;
    const double b20 = (a10 * a21 - a11 * a20) * inv;
    const double b21 = (a01 * a20 - a00 * a21) * inv;
    const double b22 = (a00 * a11 - a01 * a10) * inv;
    const double tx = m[12], ty = m[13], tz = m[14];
    const float out[16] = {
        float(b00), float(b10), float(b20), 0.0f,
        float(b01), float(b11), float(b21), 0.0f,
        float(b02), float(b12), float(b22), 0.0f,
        float(-(b00 * tx + b01 * ty + b02 * tz)), float(-(b10 * tx + b11 * ty + b12 * tz)),
        float(-(b20 * tx + b21 * ty + b22 * tz)), 1.0f,
    };
    for (int i = 0; i < 16; ++i) {
        m[i] = out[i];
    }
    return true;
}

bool Matrix4::invert() {
    // Laplace expansion by the 2x2 determinants of column pairs: s over columns 0-1, c over columns 2-3
    // (a[4i + j] is row j of column i; the inverse of the transpose is the transpose of the inverse, so the
    // row-based expansion applies to the columns as they are stored).
    const float* a = m;
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det == 0.0f) {
        return false;
    }
    const float r = 1.0f / det;
    float inv[16];
    inv[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * r;
    inv[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * r;
    inv[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * r;
    inv[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * r;
    inv[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * r;
    inv[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * r;
    inv[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * r;
    inv[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * r;
    inv[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * r;
    inv[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * r;
    inv[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * r;
    inv[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * r;
    inv[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * r;
    inv[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * r;
    inv[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * r;
    inv[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * r;
    std::memcpy(m, inv, sizeof(inv));
    return true;
}

bool invertMatrix4(Matrix4& matrix) {
    const float* a = matrix.m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const double det = double(a[0]) * inv[0] + double(a[1]) * inv[4] + double(a[2]) * inv[8] + double(a[3]) * inv[12];
    double scale = 0;
    for (float v : matrix.m) {
        scale = std::max(scale, std::fabs(double(v)));
    }
    // Relative to the size of the entries (a 4x4 determinant grows with the fourth power of them).
    if (!(scale > 0) || !(std::fabs(det) > 1e-15 * scale * scale * scale * scale)) {
        return false;
    }
    const double r = 1.0 / det;
    for (int i = 0; i < 16; ++i) {
        matrix.m[i] = static_cast<float>(inv[i] * r);
    }
    return true;
}

void transposeMatrix4(Matrix4& matrix) {
    for (int r = 0; r < 4; ++r) {
        for (int c = r + 1; c < 4; ++c) {
            std::swap(matrix.m[4 * c + r], matrix.m[4 * r + c]);
        }
    }
}


Matrix4 Matrix4::fromQuaternionBasis(const Quaternion& q) {
    Matrix4 r;
    const Vector3 axes[3] = {q.rotate({1, 0, 0}), q.rotate({0, 1, 0}), q.rotate({0, 0, 1})};
    for (int column = 0; column < 3; ++column) {
        r.m[4 * column] = axes[column].x;
        r.m[4 * column + 1] = axes[column].y;
        r.m[4 * column + 2] = axes[column].z;
    }
    return r;
}

Matrix4 Matrix4::fromRows(float r00, float r01, float r02, float r03, float r10, float r11, float r12, float r13,
                          float r20, float r21, float r22, float r23, float r30, float r31, float r32, float r33) {
    Matrix4 r;
    const float values[16] = {r00, r10, r20, r30, r01, r11, r21, r31, r02, r12, r22, r32, r03, r13, r23, r33};
    std::memcpy(r.m, values, sizeof(values));
    return r;
}

Matrix4 Matrix4::fromScale(const Vector3& s) {
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Matrix4 Matrix4::fromUniformScale(float s) { return fromScale({s, s, s}); }

Matrix4 Matrix4::fromTranslationBasisScale(const Vector3& t, const Matrix4& basis, const Vector3& s) {
    Matrix4 r = basis;
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.scaleColumns(s);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1.0f;
    return r;
}

namespace {

Matrix4 matrix4ViewFromAxes(const Vector3& s, const Vector3& u, const Vector3& f, const Vector3& eye) {
    Matrix4 r;
    r.m[0] = s.x;
    r.m[4] = s.y;
    r.m[8] = s.z;
    r.m[1] = u.x;
    r.m[5] = u.y;
    r.m[9] = u.z;
    r.m[2] = -f.x;
    r.m[6] = -f.y;
    r.m[10] = -f.z;
    r.m[12] = -s.dot(eye);
    r.m[13] = -u.dot(eye);
    r.m[14] = f.dot(eye);
    return r;
}

Vector3 matrix4ViewForward(const Vector3& eye, const Vector3& target) {
    Vector3 f = target - eye;
    if (f.normalize() == 0.0f) {
        f = {0.0f, 0.0f, 1.0f};
    }
    return f;
}

} // namespace

Matrix4 Matrix4::lookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    const Vector3 f = matrix4ViewForward(eye, target);
    Vector3 s = f.cross(up);
    if (s.normalize() == 0.0f) {
        s = {0.0f, 1.0f, 0.0f};
    }
    return matrix4ViewFromAxes(s, s.cross(f), f, eye);
}

Matrix4 Matrix4::lookAtUnnormalized(const Vector3& eye, const Vector3& target, const Vector3& up) {
    const Vector3 f = matrix4ViewForward(eye, target);
    const Vector3 s = f.cross(up);
    return matrix4ViewFromAxes(s, s.cross(f), f, eye);
}

Matrix4 Matrix4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Matrix4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (far - near);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(far + near) / (far - near);
    return r;
}

Matrix4 Matrix4::frustum(float left, float right, float bottom, float top, float near, float far) {
    Matrix4 r;
    std::memset(r.m, 0, sizeof(r.m));
    r.m[0] = 2.0f * near / (right - left);
    r.m[5] = 2.0f * near / (top - bottom);
    r.m[8] = (right + left) / (right - left);
    r.m[9] = (top + bottom) / (top - bottom);
    r.m[10] = -(far + near) / (far - near);
    r.m[11] = -1.0f;
    r.m[14] = -2.0f * far * near / (far - near);
    return r;
}

Matrix4 Matrix4::perspective(float fovDegrees, float aspect, float near, float far) {
    return perspectiveScaled(fovDegrees, aspect, near, far, 1.0f, 1.0f);
}

Matrix4 Matrix4::perspectiveScaled(float fovDegrees, float aspect, float near, float far, float sx, float sy) {
    // Written so that a NaN argument also gives the identity.
    // An infinite aspect (a zero height) would fill the matrix with infinities and NaNs.
    if (!(near < far) || !(aspect > 0.0f) || !std::isfinite(aspect) || !(fovDegrees > 0.0f) || !(fovDegrees < 180.0f)) {
        return Matrix4{};
    }
    const float h = std::tan(fovDegrees * 0.008726646f) * near;
    return frustum(-h * aspect * sx, h * aspect * sx, -h * sy, h * sy, near, far);
}

Matrix4 Matrix4::fromTranslation(float x, float y, float z) {
    Matrix4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

} // namespace ql
