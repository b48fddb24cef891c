/*
 * Checks vectors, planes, quaternions, 4x4 matrices, bounds and curve functions with results that
 * can be worked out by hand. Where two routes lead to the same transform, such as quaternion and
 * matrix rotation or affine and full products, the tests run both and compare them. Values that
 * pass through rounding are compared within a tolerance, while results that must stay untouched or
 * be set exactly are compared without one. The tests read matrix elements by index, which relies
 * on storage by columns: row r of column c is element 4 * c + r.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/CurveFunctions.h"
#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace ql {
namespace {

// Default tolerance for values near 1. Tests with larger values or less exact operations pass
// their own.
constexpr float kEps = 1e-5f;

// Compares element by element, so a failure names the index; a tolerance of 0.0f demands equal
// values.
void expectNearMatrix(const Matrix4& a, const Matrix4& b, float tolerance = kEps) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

void expectNearVector(const Vector3& a, const Vector3& b, float tolerance = kEps) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// normalize() gives up below a length threshold, returns 0 and leaves the vector as it was.
// normalizeExact() has no such threshold and still scales a length of 1e-6 to 1.
TEST(VectorNormalizeTest, ThresholdAndExactForms) {
    struct Case {
        Vector3 v;
        float length;
        Vector3 after;
        float exactLength;
    };
    const Case cases[] = {
        {{1e-6f, 0, 0}, 0.0f, {1e-6f, 0, 0}, 1e-6f},   // squared length 1e-12: below the threshold
        {{2e-5f, 0, 0}, 2e-5f, {1, 0, 0}, 2e-5f},      // squared 4e-10: above it
        {{0, 3, 4}, 5.0f, {0, 0.6f, 0.8f}, 5.0f},
        {{0, 0, 0}, 0.0f, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        Vector3 v = c.v;
        EXPECT_FLOAT_EQ(v.normalize(), c.length);
        expectNearVector(v, c.after);
        // A fresh copy, since normalize() above has already changed v.
        Vector3 exact = c.v;
        EXPECT_NEAR(exact.normalizeExact(), c.exactLength, 1e-9f);
        // The zero vector has no direction and cannot reach length 1, so it is left out.
        if (c.exactLength > 0.0f) {
            EXPECT_NEAR(exact.length(), 1.0f, kEps);
        }
    }
    Vector2 zero;
    EXPECT_EQ(zero.normalize(), 0.0f);
    EXPECT_EQ(zero, (Vector2{0, 0}));
    Vector2 v{3, 4};
    EXPECT_FLOAT_EQ(v.normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
}

TEST(PlaneTest, NormalizeDistanceAndRays) {
    // A normal this short is refused, and the plane must then keep both its normal and its last
    // value.
    Plane3 tiny{0, 0, 1e-5f, 7};
    EXPECT_FALSE(tiny.normalize());
    EXPECT_EQ(tiny.nz, 1e-5f);
    EXPECT_EQ(tiny.d, 7.0f);
    // Normalising divides all four values by the normal's length 2, giving (0, 0, 1, -2). The
    // point at z = 3 then lies 3 - 2 = 1 above the plane.
    Plane3 p{0, 0, 2, -4};
    ASSERT_TRUE(p.normalize());
    EXPECT_FLOAT_EQ(p.distance({5, 5, 3}), 1.0f);
    // The stored last value is minus the distance along the normal, so a plane at z = 2 holds -2
    // whether it is built from a point or from a distance.
    EXPECT_FLOAT_EQ(Plane3::fromNormalAndPoint({0, 0, 1}, {0, 0, 2}).d, -2.0f);
    EXPECT_FLOAT_EQ(Plane3::fromNormalAndDistance({0, 0, 1}, 2).d, -2.0f);

    struct Ray {
        Vector3 o, v;
        bool hit;
        float t;
    };
    // The hit solves start + t * direction for z = 2: from z = 5 going down, 5 - t = 2 gives 3;
    // going up, 5 + t = 2 gives -3.
    const Plane3 ground{0, 0, 1, -2}; // z = 2
    const Ray rays[] = {
        {{0, 0, 5}, {0, 0, -1}, true, 3},  // down onto it
        {{0, 0, 5}, {0, 0, 1}, true, -3},  // away from it: t may be negative
        {{0, 0, 2}, {1, 0, 0}, true, 0},   // lying in the plane
        {{0, 0, 3}, {1, 0, 0}, false, 99}, // parallel, off the plane: t untouched
    };
    for (const Ray& r : rays) {
        // 99 is a marker that shows whether a missed ray leaves the output alone.
        float t = 99;
        EXPECT_EQ(Plane3::intersectRay(r.o, r.v, ground, t), r.hit);
        EXPECT_FLOAT_EQ(t, r.t);
    }
    // The edges from the first point are (1, 0, 0) and (0, 1, 0), whose cross product is (0, 0,
    // 1). The last argument set to true turns the normal round.
    const Plane3 through = Plane3::fromPoints({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, false);
    expectNearVector(through.normal(), {0, 0, 1});
    EXPECT_NEAR(through.d, -1.0f, kEps);
    expectNearVector(Plane3::fromPoints({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, true).normal(), {0, 0, -1});
}

TEST(QuaternionTest, RotationMatrixRoundTripsEveryBranch) {
    // Rotations whose matrices take each branch of the conversion (trace, then the largest diagonal).
    const Quaternion rotations[] = {
        Quaternion{0, 0, 0, 1},
        Quaternion{0.2f, -0.3f, 0.4f, 0.8f}.normalized(),
        Quaternion{1, 0, 0, 0},                              // 180 degrees about x: m00 largest
        Quaternion{0, 1, 0.1f, 0}.normalized(),              // about y
        Quaternion{0.1f, 0.1f, 1, 0.01f}.normalized(),       // about z
    };
    for (const Quaternion& q : rotations) {
        const Matrix4 m = Matrix4::fromQuaternion(q);
        // The three arguments are the matrix columns, so elements 3, 7 and 11 are skipped.
        const Quaternion back = Quaternion::fromRotationMatrix({m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]},
                                                               {m.m[8], m.m[9], m.m[10]});
        // q and -q are the same rotation and the conversion may return either, so the sign of the
        // dot product is dropped.
        EXPECT_NEAR(std::fabs(back.dot(q)), 1.0f, 1e-5f);
        // The tolerance is wide because a cosine is flat near 0: a dot product just 1e-7 short of
        // 1 already stands for an angle of about 9e-4.
        EXPECT_NEAR(Quaternion::angleBetween(back, q), 0.0f, 2e-3f);
        // The matrix and the quaternion rotate alike.
        const Vector3 v{0.3f, -1.2f, 2.0f};
        expectNearVector(m.transformDirection(v), q.rotate(v), 1e-5f);
        // With w = 0 the vector is a direction, and the rotation must leave that w at 0.
        const Vector4 w = q.rotateVector4({v.x, v.y, v.z, 0});
        expectNearVector(w.xyz(), q.rotate(v), 1e-5f);
        EXPECT_NEAR(w.w, 0.0f, 1e-6f);
        expectNearMatrix(Matrix4::fromQuaternionBasis(q), m, 1e-5f);
    }
    // A quaternion holds half the angle: 0.7853982 is a quarter of pi, so this turns by 90 degrees
    // about z.
    const Quaternion z90{0, 0, std::sin(0.7853982f), std::cos(0.7853982f)};
    EXPECT_NEAR(Quaternion::angleBetweenDegrees(Quaternion{}, z90), 90.0f, 1e-3f);
    // Two quarter turns make a half turn, which takes +X to -X.
    Quaternion product = z90;
    product.multiplyInPlace(z90);
    expectNearVector(product.rotate({1, 0, 0}), {-1, 0, 0});
}

TEST(QuaternionTest, LookRotationMapsLocalAxes) {
    // The forward vector has length 5, so this also needs lookRotation to normalise it.
    const Quaternion q = Quaternion::lookRotation({0, 5, 0}, {0, 0, 1});
    expectNearVector(q.rotate({0, 1, 0}), {0, 1, 0});
    const Quaternion turned = Quaternion::lookRotation({1, 0, 0}, {0, 0, 1});
    expectNearVector(turned.rotate({0, 1, 0}), {1, 0, 0}); // +Y is the forward direction
    expectNearVector(turned.rotate({0, 0, 1}), {0, 0, 1});
    // Forward (1, 0, 0) x up (0, 0, 1) is (0, -1, 0).
    expectNearVector(turned.rotate({1, 0, 0}), {0, -1, 0}); // +X is forward x up
}

TEST(Matrix4BuildersTest, QuaternionConstructorsNormaliseAndTakeZeroAsIdentity) {
    const Matrix4 identity;
    // A zero quaternion has no direction to normalise; it stands for no rotation instead of
    // filling the matrix with NaN.
    expectNearMatrix(Matrix4::fromQuaternion(0, 0, 0, 0), identity);
    expectNearMatrix(Matrix4::fromQuaternion(0, 0, 0, 2), identity);
    // With the rotation reduced to the identity, the scale is left on the diagonal and the
    // translation in the last column.
    const Matrix4 scaled = Matrix4::fromRotationScale({1, 2, 3}, Quaternion{0, 0, 0, 0}, {2, 3, 4});
    expectNearMatrix(scaled, Matrix4::fromRows(2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1));
    // (0, 0, 1, 1) has length sqrt(2), so the two routes agree only if both normalise it, here to
    // 90 degrees about z.
    const Matrix4 basis = Matrix4::fromQuaternion(Quaternion{0, 0, 1, 1});
    const Matrix4 trs = Matrix4::fromTranslationBasisScale({1, 2, 3}, basis, {2, 2, 2});
    expectNearMatrix(trs, Matrix4::fromRotationScale({1, 2, 3}, Quaternion{0, 0, 1, 1}, {2, 2, 2}));
}

TEST(Matrix4BuildersTest, FromRowsStoresByColumns) {
    const Matrix4 m = Matrix4::fromRows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The first four stored values are the first column of the rows given, so element 12 starts
    // the fourth column and holds 4.
    const float expected[4] = {1, 5, 9, 13};
    EXPECT_EQ(std::memcmp(m.m, expected, sizeof(expected)), 0);
    EXPECT_EQ(m.m[12], 4.0f);
    EXPECT_EQ(Matrix4::fromScale({2, 3, 4}).m[10], 4.0f);
    EXPECT_EQ(Matrix4::fromUniformScale(5).m[5], 5.0f);
}

TEST(Matrix4BuildersTest, LookAtTable) {
    struct Case {
        Vector3 eye, target, up;
        Vector3 side, upAxis, back; // rows 0, 1, 2 of the rotation part
    };
    // In the second row the target gives no direction, so +Z is used and the side is (0, 0, 1) x
    // (0, 1, 0) = (-1, 0, 0). In the third, up and view are parallel and their cross product is
    // zero, so a fixed side replaces it.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // the identity
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // target = eye: looks along +Z
        {{0, 0, 0}, {0, 0, -5}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},   // up parallel: side (0, 1, 0)
        {{1, 2, 3}, {1, 12, 3}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // z up, looking along +y
    };
    for (const Case& c : cases) {
        const Matrix4 v = Matrix4::lookAt(c.eye, c.target, c.up);
        // Rows lie across the column storage, so neighbours in a row are four elements apart.
        expectNearVector({v.m[0], v.m[4], v.m[8]}, c.side);
        expectNearVector({v.m[1], v.m[5], v.m[9]}, c.upAxis);
        expectNearVector({v.m[2], v.m[6], v.m[10]}, c.back);
        // The eye maps to the origin; the inverse is the camera's world transform.
        expectNearVector(v.transformPoint(c.eye), {0, 0, 0});
        const Matrix4 world = v.inverted();
        expectNearVector({world.m[12], world.m[13], world.m[14]}, c.eye);
    }
    expectNearMatrix(Matrix4::lookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0}), Matrix4{});
    // With a unit up perpendicular to the view the unnormalised form is the same matrix.
    expectNearMatrix(Matrix4::lookAtUnnormalized({1, 2, 3}, {1, 12, 3}, {0, 0, 1}),
                     Matrix4::lookAt({1, 2, 3}, {1, 12, 3}, {0, 0, 1}));
}

TEST(Matrix4BuildersTest, PerspectiveRefusesInvalidArguments) {
    struct Case {
        float fov, aspect, near, far;
    };
    // Invalid input yields the exact identity, not a matrix with infinities. NaN fails ordinary
    // comparisons, so the argument test must reject it too, as it must an infinite aspect.
    const Case invalid[] = {{180, 1, 1, 10}, {0, 1, 1, 10}, {60, 0, 1, 10}, {60, 1, 5, 5}, {60, -1, 1, 10},
                            {-5, 1, 1, 10},  {60, 1, 10, 1}, {NAN, 1, 1, 10}, {60, INFINITY, 1, 10}};
    for (const Case& c : invalid) {
        expectNearMatrix(Matrix4::perspective(c.fov, c.aspect, c.near, c.far), Matrix4{}, 0.0f);
    }
    // For 90 degrees the focal factor is 1 / tan(45) = 1, and aspect 2 halves it for x. Depth
    // gives -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3.
    const Matrix4 p = Matrix4::perspective(90, 2, 1, 3);
    EXPECT_NEAR(p.m[0], 0.5f, kEps);
    EXPECT_NEAR(p.m[5], 1.0f, kEps);
    EXPECT_NEAR(p.m[10], -2.0f, kEps);
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_NEAR(p.m[14], -3.0f, kEps);
    EXPECT_EQ(p.m[15], 0.0f);
    // Near and far depths land on -1 and +1.
    for (const auto& [z, ndc] : {std::pair{-1.0f, -1.0f}, std::pair{-3.0f, 1.0f}}) {
        // At z = -1 the depth is 2 - 3 = -1 over w = 1. At z = -3 it is 6 - 3 = 3 over w = 3,
        // which gives 1.
        const Vector4 v = p.transformVector4Copy({0, 0, z, 1});
        EXPECT_NEAR(v.z / v.w, ndc, kEps);
    }
    expectNearMatrix(Matrix4::perspectiveScaled(50, 1.5f, 2, 90, 1, 1), Matrix4::perspective(50, 1.5f, 2, 90), 0.0f);
    // The last two arguments divide the x and y factors, so 2 and 4 show that they are not
    // swapped; 1 and 1 must change nothing.
    const Matrix4 wide = Matrix4::perspectiveScaled(50, 1.5f, 2, 90, 2, 4);
    EXPECT_NEAR(wide.m[0], Matrix4::perspective(50, 1.5f, 2, 90).m[0] / 2, kEps);
    EXPECT_NEAR(wide.m[5], Matrix4::perspective(50, 1.5f, 2, 90).m[5] / 4, kEps);
    // Bottom 480 and top 0 put the origin at the upper left, as on a screen: (0, 0) maps to (-1,
    // 1). Depth changes sign, so z = 1 becomes -1.
    const Matrix4 o = Matrix4::orthographic(0, 640, 480, 0, -1, 1);
    expectNearVector(o.transformPoint({0, 0, 0}), {-1, 1, 0});
    expectNearVector(o.transformPoint({640, 480, 1}), {1, -1, -1});
}

TEST(Matrix4InvertTest, InverseTable) {
    // The cases cover affine and projective matrices. The last has zeros on its diagonal and a
    // bottom row other than 0, 0, 0, 1, so neither dividing by the diagonal as it stands nor an
    // affine shortcut would pass.
    const Matrix4 cases[] = {
        Matrix4::fromRotationScale({3, -2, 7}, Quaternion{0.3f, 0.1f, -0.5f, 0.8f}, {2, 0.5f, 3}),
        Matrix4::perspective(60, 1.5f, 0.5f, 500),
        Matrix4::frustum(-1, 2, -0.5f, 1.5f, 1, 40),
        Matrix4::orthographic(-3, 5, -2, 9, -10, 30),
        Matrix4::lookAt({5, 6, 7}, {0, 0, 0}, {0, 0, 1}),
        Matrix4::fromRows(2, 0, 0, 1, 0, 0, 3, 0, 0, 4, 0, 0, 1, 0, 0, 5), // a permutation with a full bottom row
    };
    for (const Matrix4& m : cases) {
        Matrix4 inverse = m;
        ASSERT_TRUE(inverse.invert());
        expectNearMatrix(m * inverse, Matrix4{}, 2e-5f);
        // The second inversion routine serves as a reference. It may round differently, so the
        // tolerance is wider than for the product with the inverse.
        Matrix4 reference = m;
        ASSERT_TRUE(invertMatrix4(reference));
        expectNearMatrix(inverse, reference, 1e-3f * 1.0f);
    }
}

TEST(Matrix4InvertTest, SingularLeftBitForBitAndTinyDeterminantInverted) {
    // The second row is twice the first, which makes the determinant 0.
    Matrix4 singular = Matrix4::fromRows(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 1, 2);
    const Matrix4 before = singular;
    EXPECT_FALSE(singular.invert());
    // Comparing bytes proves that a failed inversion writes nothing back, not even a partly
    // reduced matrix.
    EXPECT_EQ(std::memcmp(singular.m, before.m, sizeof(before.m)), 0);
    // Determinant 1e-24: the guarded inversion refuses it, this one has no tolerance.
    Matrix4 tiny = Matrix4::fromUniformScale(1e-8f);
    // Copied before tiny is inverted, so that both routines get the same input.
    Matrix4 guarded = tiny;
    EXPECT_TRUE(tiny.invert());
    // Neighbouring floats near 1e8 are 8 apart, so the tolerance has to be large in absolute
    // terms.
    EXPECT_NEAR(tiny.m[0], 1e8f, 1e2f);
    EXPECT_NEAR(tiny.m[15], 1.0f, kEps);
    EXPECT_FALSE(invertMatrix4(guarded));
}

TEST(Matrix4ProductsTest, AffineAnd3x3ProductsAgreeWithTheFullOne) {
    const Matrix4 a = Matrix4::fromRotationScale({1, 2, 3}, Quaternion{0.1f, 0.7f, 0.2f, 0.6f}, {1, 2, 3});
    const Matrix4 b = Matrix4::fromRotationScale({-4, 0.5f, 2}, Quaternion{0.5f, 0.5f, -0.5f, 0.5f}, {0.5f, 1, 1});
    Matrix4 full;
    Matrix4::multiplyInto(a, b, full);
    // The shortcut may leave out the bottom row because both operands are affine; the order is a *
    // b as in the full product.
    Matrix4 affine = a;
    affine.multiplyAffine(b);
    expectNearMatrix(affine, full);
    Matrix4 rotationOnly = a;
    rotationOnly.multiply3x3(b);
    // Only the upper 3x3 block is compared: multiply3x3 keeps the translation of a, while the full
    // product also moves the translation of b through a.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(rotationOnly.m[4 * column + row], full.m[4 * column + row] , kEps);
        }
    }
    expectNearVector({rotationOnly.m[12], rotationOnly.m[13], rotationOnly.m[14]}, {1, 2, 3});
    // multiplyInto may write into one of its operands.
    Matrix4 aliased = a;
    // The result must be equal to the last bit, so an operand element may not be overwritten
    // before its last use.
    Matrix4::multiplyInto(aliased, b, aliased);
    expectNearMatrix(aliased, full, 0.0f);
    // w = 1 lets the translation take part, which makes this the same as transforming a point.
    Vector4 v{1, 2, 3, 1};
    full.transformVector4(v);
    expectNearVector(v.xyz(), full.transformPoint({1, 2, 3}));
    // Rotation columns have length 1, so the column lengths give back the scale. Scaling them by
    // (2, 0.5, 1) turns (1, 2, 3) into (2, 1, 3) and leaves the translation alone.
    expectNearVector(a.columnLengths(), {1, 2, 3});
    Matrix4 scaled = a;
    scaled.scaleColumns({2, 0.5f, 1});
    expectNearVector(scaled.columnLengths(), {2, 1, 3});
    EXPECT_EQ(scaled.m[12], 1.0f);
}

TEST(Matrix4ProductsTest, EulerAnglesReadBackTheEulerRotation) {
    // setEulerDegrees(ax, ay, az) = Rz(az) x Rx(ax) x R about -y (ay): the angles come back as (ax, ay, az).
    const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 40, 0}, {0, 0, -25}, {20, -35, 70}, {-60, 10, -150}};
    for (const Vector3& c : cases) {
        Matrix4 m;
        m.setEulerDegrees(c.x, c.y, c.z);
        expectNearVector(m.eulerAnglesDegrees(), c, 1e-3f);
    }
    // Element 6 at 0.9999 or more (sin 89.19 degrees) gives exactly +-90.
    struct Clamp {
        float degrees, expected;
    };
    // sin(89.5) is about 0.99996 and snaps to 90, while sin(89) is about 0.99985 and is still read
    // as 89.
    for (const Clamp c : {Clamp{90, 90}, Clamp{-90, -90}, Clamp{89.5f, 90}, Clamp{-89.5f, -90}, Clamp{89, 89}}) {
        Matrix4 m;
        m.setEulerDegrees(c.degrees, 0, 0);
        // A snapped angle is set to the constant and compared exactly; near 90 degrees the arcsine
        // magnifies rounding, hence the looser tolerance for 89.
        if (std::fabs(c.expected) == 90.0f) {
            EXPECT_EQ(m.eulerAnglesDegrees().x, c.expected);
        } else {
            EXPECT_NEAR(m.eulerAnglesDegrees().x, c.expected, 1e-2f);
        }
    }
}

TEST(BoundsTest, EmptyBoxExtendAndSphere) {
    // The first point added must become both corners, so the empty box may not contribute a point
    // of its own, such as the origin.
    Box3 box = Box3::empty();
    box.extend({1, 2, 3});
    EXPECT_EQ(box.minimum(), (Vector3{1, 2, 3}));
    EXPECT_EQ(box.maximum(), (Vector3{1, 2, 3}));
    const Vector3 points[] = {{0, 0, 0}, {2, 4, 4}, {1, 1, 1}};
    Vector3 centre;
    float radius = 0;
    // The points span (0, 0, 0) to (2, 4, 4), whose middle is (1, 2, 2). The farthest point is
    // sqrt(1 + 4 + 4) = 3 away.
    boundingSphereOfPoints(points, 3, centre, radius);
    expectNearVector(centre, {1, 2, 2});
    EXPECT_FLOAT_EQ(radius, 3.0f);
    // With count 1 just the first point is read, and the radius left from the call above must be
    // overwritten.
    boundingSphereOfPoints(points, 1, centre, radius);
    EXPECT_EQ(radius, 0.0f);

    const Box3 unit = Box3::fromCorners({-1, -1, -1}, {1, 1, 1});
    Box3 moved = unit;
    // The right factor acts first: x runs from -1 * 2 + 5 = 3 to 1 * 2 + 5 = 7. The other order
    // would scale the shift as well.
    moved.transform(Matrix4::fromTranslation(5, 0, 0) * Matrix4::fromUniformScale(2));
    EXPECT_EQ(moved.minimum(), (Vector3{3, -2, -2}));
    EXPECT_EQ(moved.maximum(), (Vector3{7, 2, 2}));
    Box3 out = Box3::fromCorners({0, 0, 0}, {0, 0, 10});
    // Turned by 45 degrees, a corner at distance sqrt(2) from the axis lands on x, so the new box
    // is wider than the old one.
    unit.extendByTransformedBox(Matrix4::rotationDegrees({0, 0, 1}, 45), out);
    EXPECT_NEAR(out.maxX, std::sqrt(2.0f), kEps);
    EXPECT_EQ(out.maxZ, 10.0f); // not reset first
}

TEST(CurveFunctionsTest, SplineArcWeightAndFrames) {
    // The curve passes through the two middle values at 0 and 1; the outer values shape it between
    // them.
    EXPECT_FLOAT_EQ(catmullRom(5, 1, 2, -7, 0), 1.0f);
    EXPECT_FLOAT_EQ(catmullRom(5, 1, 2, -7, 1), 2.0f);
    EXPECT_FLOAT_EQ(catmullRom(0, 1, 2, 3, 0.5f), 1.5f); // evenly spaced points: a straight line
    EXPECT_FLOAT_EQ(arcValue(2, 4, 0, 10, 310), 10.0f);
    EXPECT_FLOAT_EQ(arcValue(2, 4, 4, 10, 310), 11.0f);
    // Halfway between the end values 10 and 11 a straight line would be at 10.5; the arc lies 8
    // below it.
    EXPECT_FLOAT_EQ(arcValue(2, 4, 2, 10, 310), 10.5f - 8.0f);
    EXPECT_FLOAT_EQ(distanceWeight(0, 10), 1.0f);
    // A difference of 5 gives 0.7 and one of 10 gives 1, which even the largest difference does
    // not exceed.
    EXPECT_FLOAT_EQ(distanceWeight(7, 2), 0.7f);
    EXPECT_FLOAT_EQ(distanceWeight(INT32_MIN, INT32_MAX), 1.0f); // no overflow in the difference
    // Unlike Quaternion::lookRotation, this puts the forward direction in the z column. The x
    // column is up x forward, (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
    const Matrix4 frame = lookRotation({1, 2, 3}, {0, 2, 0}, {0, 0, 1});
    expectNearVector({frame.m[8], frame.m[9], frame.m[10]}, {0, 1, 0});
    expectNearVector({frame.m[0], frame.m[1], frame.m[2]}, {-1, 0, 0});
    expectNearVector({frame.m[12], frame.m[13], frame.m[14]}, {1, 2, 3});
    // With forward parallel to up the cross product vanishes, and the x and y columns stay zero
    // instead of becoming NaN. Such a matrix cannot be inverted.
    const Matrix4 parallel = lookRotation({0, 0, 0}, {0, 0, 3}, {0, 0, 1});
    expectNearVector({parallel.m[0], parallel.m[1], parallel.m[2]}, {0, 0, 0});
    expectNearVector({parallel.m[4], parallel.m[5], parallel.m[6]}, {0, 0, 0});
    // The lines are y = x and x + y = 4, which meet at (2, 2).
    const Vector2 crossing = lineIntersection2D({0, 0}, {1, 1}, {0, 4}, {4, 0});
    EXPECT_FLOAT_EQ(crossing.x, 2.0f);
    EXPECT_FLOAT_EQ(crossing.y, 2.0f);
}

} // namespace
} // namespace ql
