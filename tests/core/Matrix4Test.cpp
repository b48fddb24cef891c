/*
 * Checks matrix and quaternion results against values reached another way: hand-traced points,
 * elements computed in double precision, or the product formula written out in full. Each test
 * builds its own operands, so the tests share no state beyond constants and helper functions.
 * expectMatrix compares the sixteen stored elements, while expectVector compares what comes out of
 * a transform. Results that pass through sines, cosines or square roots get a tolerance, whereas
 * quaternion products and skipped Euler angles must match exactly.
 */
#include "core/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/MatrixPair.h"

namespace ql {
namespace {

constexpr float kPi = 3.14159265f;
// Absorbs single-precision rounding: kPi / 2 is not exactly a right angle, so its cosine comes out
// near -4e-8 instead of 0.
constexpr float kTolerance = 2e-6f;

// Takes the expected elements in storage order, which runs down the columns. On a mismatch the
// message turns the index back into a position: element 13 is row 13 % 4 = 1, column 13 / 4 = 3.
void expectMatrix(const Matrix4& actual, const float (&expected)[16], float tolerance = kTolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected[i], tolerance) << "element " << i << " (row " << i % 4 << ", column " << i / 4 << ")";
    }
}

void expectVector(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Relies on a default-constructed Matrix4 being the identity, since it writes just the three
// offsets in the last column.
Matrix4 translation(float x, float y, float z) {
    Matrix4 t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

TEST(Matrix4Test, StoredByColumnsWithTranslationInTheLastColumn) {
    const Matrix4 t = translation(1, 2, 3);
    // at() takes the row first and the column second, so at(0, 3) reads the element stored at
    // m[12].
    EXPECT_EQ(t.at(0, 3), 1.0f);
    EXPECT_EQ(t.at(2, 3), 3.0f);
    expectVector(t.transformPoint({0, 0, 0}), {1, 2, 3});
    // A direction has no position, so the offset (1, 2, 3) must leave it unchanged.
    expectVector(t.transformDirection({1, 1, 1}), {1, 1, 1});
}

TEST(Matrix4Test, MultiplyAppliesTheRightHandMatrixFirst) {
    // M = T x R: a vector is rotated first, then moved.
    Matrix4 m = translation(10, 0, 0);
    m.multiply(Matrix4::rotationRadians({0, 0, 1}, kPi / 2));
    expectVector(m.transformPoint({1, 0, 0}), {10, 1, 0});

    // The same two factors in the other order: (1, 0, 0) is first moved to (11, 0, 0) and then
    // turned to (0, 11, 0). The tolerance is wider because neighbouring floats near 11 lie about
    // 1e-6 apart.
    Matrix4 other = Matrix4::rotationRadians({0, 0, 1}, kPi / 2);
    other.multiply(translation(10, 0, 0));
    expectVector(other.transformPoint({1, 0, 0}), {0, 11, 0}, 1e-5f);
}

TEST(Matrix4Test, MultiplyBySelfSquares) {
    Matrix4 m = Matrix4::rotationRadians({0, 0, 1}, kPi / 4);
    // The argument is the object being overwritten. The product must come from the old elements
    // throughout; reading one that has already been replaced would spoil the square.
    m.multiply(m);
    expectMatrix(m, Matrix4::rotationRadians({0, 0, 1}, kPi / 2).m);
}

TEST(Matrix4Test, RotationAboutAUnitAxisMatchesTheQuaternionForm) {
    // Expected elements from the quaternion of the same rotation, computed in double precision.
    const float n = 1.0f / std::sqrt(14.0f);
    // Each group of four is a column. Element 1 is row 1, column 0, and equals xy(1 - cos) + z sin
    // = 0.0336 + 0.5165 = 0.5501; a transposed matrix would have -0.4829 there.
    const float expected[16] = {0.7816392f,  0.5501172f, -0.2939579f, 0, -0.4829293f, 0.8320301f, 0.2729563f, 0,
                                0.3947398f, -0.0713925f, 0.9160151f,  0, 0,           0,          0,          1};
    expectMatrix(Matrix4::rotationRadians({n, 2 * n, 3 * n}, 0.7f), expected);
}

TEST(Matrix4Test, RotationTurnsXIntoYAboutZ) {
    expectVector(Matrix4::rotationRadians({0, 0, 1}, kPi / 2).transformDirection({1, 0, 0}), {0, 1, 0});
    expectVector(Matrix4::rotationDegrees({0, 0, 1}, 90).transformDirection({1, 0, 0}), {0, 1, 0});
}

// The axis is not normalised, so callers who want a pure rotation must pass a unit vector. At
// angle 0 both the sine and 1 - cos vanish, which gives the identity for axes of any length, zero
// included.
TEST(Matrix4Test, RotationUsesTheAxisAsGiven) {
    const Vector3 axes[] = {{1, 0, 0}, {0.3f, -2, 5}, {0, 0, 0}};
    for (const Vector3& axis : axes) {
        expectMatrix(Matrix4::rotationRadians(axis, 0), kIdentity);
    }
    const float c = std::cos(0.5f);
    // With a zero axis the terms containing x, y or z drop out and the cosine alone stays on the
    // diagonal, so the result is a uniform scale by cos(0.5) and not the identity.
    const float zeroAxis[16] = {c, 0, 0, 0, 0, c, 0, 0, 0, 0, c, 0, 0, 0, 0, 1};
    expectMatrix(Matrix4::rotationRadians({0, 0, 0}, 0.5f), zeroAxis);
    // Axis of length 2 turned by pi: the first element is c + (1 - c) x^2 = -1 + 2 * 4.
    EXPECT_NEAR(Matrix4::rotationRadians({2, 0, 0}, kPi).m[0], 7.0f, 1e-5f);
}

TEST(Matrix4Test, EulerAnglesComposeZThenXThenNegativeY) {
    // Rz(60) x Rx(30) x Ry(-45), computed in double precision from the elementary rotations.
    const float expected[16] = {0.6597396f,  0.4355957f,  0.6123724f, 0, -0.7500000f, 0.4330127f, 0.5000000f, 0,
                                -0.0473672f, -0.7891491f, 0.6123724f, 0, 0,           0,          0,          1};
    Matrix4 m = translation(5, 5, 5); // replaced, not multiplied
    // Tracing the x axis gives the first column: Ry(-45) makes it (0.7071, 0, 0.7071), Rx(30) then
    // (0.7071, -0.3536, 0.6124), and Rz(60) finally (0.6597, 0.4356, 0.6124).
    m.setEulerDegrees(30, 45, 60);
    expectMatrix(m, expected);
}

TEST(Matrix4Test, EulerSingleAngles) {
    Matrix4 m;
    // The y angle is applied negated, so 90 turns x into +z; a right-handed quarter turn about y
    // would give -z. Reusing m for the later calls also shows that nothing is carried over from
    // one to the next.
    expectVector(m.setEulerDegrees(0, 90, 0).transformDirection({1, 0, 0}), {0, 0, 1});
    // (90, 0, 90) is Rz(90) x Rx(90): y turns into z, which Rz leaves alone.
    expectVector(m.setEulerDegrees(90, 0, 90).transformDirection({0, 1, 0}), {0, 0, 1});
    expectVector(m.setEulerDegrees(0, 0, 90).transformDirection({1, 0, 0}), {0, 1, 0});
}

TEST(Matrix4Test, EulerSkipsTinyAndNotANumberAngles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The comparison below is exact, so applying even the tiny angles would show: the sine of
    // 0.0001 degrees is about 1.7e-6. The NaN row makes sure that such an angle does not spread
    // into the elements.
    const float cases[][3] = {{0, 0, 0}, {0.0001f, -0.0001f, 0.00005f}, {nan, nan, nan}};
    for (const auto& c : cases) {
        // Starts from a translation so that the old contents must be cleared even when no angle is
        // applied.
        Matrix4 m = translation(1, 1, 1);
        m.setEulerDegrees(c[0], c[1], c[2]);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(m.m[i], kIdentity[i]) << i;
        }
    }
}

// Strides are in bytes and differ between the two arrays: a source point starts every 16 bytes and
// a destination point every 12. The quarter turn takes (1, 0) to (0, 1) and (0, 2) to (-2, 0);
// adding (10, 20) gives (10, 21) and (8, 20).
TEST(Matrix4Test, TransformPoints2DReadsAndWritesInterleavedArrays) {
    Matrix4 m = Matrix4::rotationRadians({0, 0, 1}, kPi / 2);
    m.m[12] = 10;
    m.m[13] = 20;
    m.m[14] = 99; // z translation is not used
    struct Vertex {
        float x, y, u, v;
    };
    const Vertex source[2] = {{1, 0, 7, 7}, {0, 2, 7, 7}};
    float destination[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
    transformPoints2D(m, 2, sizeof(Vertex), source, sizeof(destination[0]), destination);
    EXPECT_NEAR(destination[0][0], 10, 1e-5f);
    EXPECT_NEAR(destination[0][1], 21, 1e-5f);
    // Two floats are written per point, so whatever else shares the destination stride keeps its
    // value.
    EXPECT_EQ(destination[0][2], -1.0f);
    EXPECT_NEAR(destination[1][0], 8, 1e-5f);
    EXPECT_NEAR(destination[1][1], 20, 1e-5f);
}

TEST(Matrix4Test, TransformPoints2DInPlace) {
    Matrix4 m;
    m.m[0] = 2;
    m.m[5] = 3;
    float points[2][2] = {{1, 1}, {-2, 4}};
    // Source and destination are the same array with the same stride. The scale by (2, 3) uses
    // small whole numbers, which floats hold exactly, hence the exact comparisons.
    transformPoints2D(m, 2, sizeof(points[0]), points, sizeof(points[0]), points);
    EXPECT_EQ(points[0][0], 2.0f);
    EXPECT_EQ(points[0][1], 3.0f);
    EXPECT_EQ(points[1][0], -4.0f);
    EXPECT_EQ(points[1][1], 12.0f);
}

TEST(MatrixPairTest, ConstructionStoresValuesAndTwoIdentityMatrices) {
    // 1 << 40 does not fit in 32 bits, so a narrower second field would lose the value.
    const MatrixPair pair(-5, 1LL << 40);
    EXPECT_EQ(pair.first, -5);
    EXPECT_EQ(pair.second, 1LL << 40);
    // These must stop the test on failure, because the matrices are dereferenced below.
    ASSERT_NE(pair.firstMatrix, nullptr);
    ASSERT_NE(pair.secondMatrix, nullptr);
    EXPECT_NE(pair.firstMatrix.get(), pair.secondMatrix.get());
    expectMatrix(*pair.firstMatrix, kIdentity);
    expectMatrix(*pair.secondMatrix, kIdentity);
    EXPECT_FALSE(pair.flag);
}

} // namespace
} // namespace ql

namespace {

// The product's four components as the Hamilton form writes them, term by term left to right.
ql::Quaternion hamiltonProduct(const ql::Quaternion& a, const ql::Quaternion& b) {
    // The order of the terms is part of the expectation: float addition is not associative, so
    // regrouping the sums could change the last bits.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Stricter than ==, which treats 0.0 and -0.0 as equal, and also usable for NaN, which == never
// finds equal to itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(QuaternionTest, ProductsFollowTheUnitRulesAndRoundAsTheWrittenOutForm) {
    // i j = k, j i = -k, i i = -1, and the identity on either side.
    struct Case {
        // Components are listed as x, y, z, w, so {0, 0, 0, 1} is the identity and {1, 0, 0, 0} is
        // i.
        ql::Quaternion a, b, product;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}},
        {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}},
        {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, -1}},
        {{0, 0, 0, 1}, {0.5f, -2, 3, 4}, {0.5f, -2, 3, 4}},
        {{0.5f, -2, 3, 4}, {0, 0, 0, 1}, {0.5f, -2, 3, 4}},
    };
    for (const Case& c : cases) {
        const ql::Quaternion p = ql::Quaternion::multiply(c.a, c.b);
        EXPECT_EQ(p.x, c.product.x);
        EXPECT_EQ(p.y, c.product.y);
        EXPECT_EQ(p.z, c.product.z);
        EXPECT_EQ(p.w, c.product.w);
    }
    // Signed zeros, values whose sums cancel, and magnitudes from 1e-30 to 1e30: the same bits as the
    // written-out form, so stored poses and replays do not move.
    uint32_t seed = 99;
    // A fixed seed and wrapping unsigned arithmetic give the same values on each run. The mantissa
    // lies in [-1, 1] and the exponent in -100 to 99, so some products overflow or underflow a
    // float.
    auto draw = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        const float mantissa = static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
        return std::ldexp(mantissa, static_cast<int>(seed % 200) - 100);
    };
    std::vector<ql::Quaternion> values = {{0.0f, -0.0f, 0.0f, -0.0f}, {-0.0f, 0.0f, -0.0f, 1.0f}, {1, 1, 1, 1},
                                          {1e30f, -1e30f, 1e-30f, 3.0f}};
    // A braced list evaluates its elements from left to right, which keeps the four draws in a
    // fixed order.
    for (int i = 0; i < 400; ++i) values.push_back({draw(), draw(), draw(), draw()});
    for (size_t i = 0; i < values.size(); ++i) {
        // Each value serves as the left factor, but just every seventh as the right one, which
        // limits the work to 404 * 58 pairs.
        for (size_t j = 0; j < values.size(); j += 7) {
            const ql::Quaternion ours = ql::Quaternion::multiply(values[i], values[j]);
            const ql::Quaternion written = hamiltonProduct(values[i], values[j]);
            ASSERT_TRUE(sameBits(ours.x, written.x) && sameBits(ours.y, written.y) && sameBits(ours.z, written.z) &&
                        sameBits(ours.w, written.w))
                << "pair " << i << ", " << j;
        }
    }
}

TEST(QuaternionTest, RotationsComposeAndTurnVectorsAsTheirMatricesDo) {
    const float h = std::sqrt(0.5f);
    const ql::Quaternion aboutZ{0, 0, h, h}; // a quarter turn about +z
    const ql::Vector3 turned = aboutZ.rotate({1, 0, 0});
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    // Squaring (0, 0, h, h) gives z = 2h^2 = 1 and w = h^2 - h^2 = 0, a half turn, so x becomes
    // -x.
    const ql::Quaternion half = ql::Quaternion::multiply(aboutZ, aboutZ);
    const ql::Vector3 back = half.rotate({1, 0, 0});
    EXPECT_NEAR(back.x, -1.0f, 1e-6f);
    // Scale comes first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), (0, 2, 0)
    // and finally (1, 4, 3).
    const ql::Matrix4 m = ql::Matrix4::fromRotationScale({1, 2, 3}, aboutZ, {2, 2, 2});
    const ql::Vector3 p = m.transformPoint({1, 0, 0});
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 4.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
    // A zero quaternion is no rotation; an unnormalised one is normalised first.
    for (const ql::Quaternion& q : {ql::Quaternion{0, 0, 0, 0}, ql::Quaternion{0, 0, 0, 2}}) {
        const ql::Matrix4 r = ql::Matrix4::fromQuaternion(q);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(r.m[i], ql::Matrix4::identity().m[i]) << i;
        }
    }
}

} // namespace
