/*
 * Runs decomposeTransform on matrices written out by hand and compares the translation, rotation
 * and scale with known answers, then feeds its results back through Matrix4::fromRotationScale to
 * see that they rebuild the input. Elements 12 to 14 hold the translation, so the literals list a
 * matrix column by column.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "models/TransformDecomposition.h"

namespace ql {
namespace {

// Takes at most 16 values, since the copy has no bound of its own; a shorter list leaves the
// remaining elements as Matrix4's constructor set them.
Matrix4 decompositionMatrix(std::initializer_list<float> values) {
    Matrix4 m;
    std::copy(values.begin(), values.end(), m.m);
    return m;
}

TEST(TransformDecomposition, TableOfMatrices) {
    struct Case {
        const char* what;
        Matrix4 matrix;
        Vector3 translation;
        Quaternion rotation;
        Vector3 scale;
    };
    // Sine and cosine of 45 degrees, the half angle a quaternion stores for a quarter turn.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"identity", Matrix4::identity(), {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
        {"mirror in x", decompositionMatrix({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), {0, 0, 0}, {0, 0, 0, 1}, {-1, 1, 1}},
        {"mirror in y moves to x with a half turn about z",
         decompositionMatrix({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), {0, 0, 0}, {0, 0, 1, 0}, {-1, 1, 1}},
        {"zero column keeps scale 0", decompositionMatrix({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}), {5, 6, 7}, {0, 0, 0, 0.8660254f}, {0, 1, 1}},
        {"half turn about x", decompositionMatrix({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), {0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}},
        {"quarter turn about z, scaled 2", decompositionMatrix({0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}), {1, 2, 3}, {0, 0, h, h}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        Vector3 t, s;
        Quaternion q;
        decomposeTransform(c.matrix, t, q, s);
        EXPECT_NEAR(t.x, c.translation.x, 1e-6f) << c.what;
        EXPECT_NEAR(t.y, c.translation.y, 1e-6f) << c.what;
        EXPECT_NEAR(t.z, c.translation.z, 1e-6f) << c.what;
        EXPECT_NEAR(s.x, c.scale.x, 1e-6f) << c.what;
        EXPECT_NEAR(s.y, c.scale.y, 1e-6f) << c.what;
        EXPECT_NEAR(s.z, c.scale.z, 1e-6f) << c.what;
        // Components are compared directly, so q and -q count as different although they turn
        // alike. The zero column case expects a non-unit result: w = sqrt(1 + 0 + 1 + 1) / 2 =
        // 0.8660254.
        EXPECT_NEAR(q.x, c.rotation.x, 1e-6f) << c.what;
        EXPECT_NEAR(q.y, c.rotation.y, 1e-6f) << c.what;
        EXPECT_NEAR(q.z, c.rotation.z, 1e-6f) << c.what;
        EXPECT_NEAR(q.w, c.rotation.w, 1e-6f) << c.what;
    }
}

TEST(TransformDecomposition, RebuildsTheMatrixItCameFromAndNeverGivesInfinities) {
    const Matrix4 built = Matrix4::fromRotationScale({1, -2, 3}, {0.2f, 0.4f, -0.1f, 0.9f}, {1.5f, 0.5f, 2.0f});
    Vector3 t, s;
    Quaternion q;
    decomposeTransform(built, t, q, s);
    const Matrix4 again = Matrix4::fromRotationScale(t, q, s);
    // Comparing matrices rather than parts accepts any translation, rotation and scale that
    // describe the same transform.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(again.m[i], built.m[i], 1e-5f) << i;
    }
    // A matrix whose 3x3 part is no rotation (a shear with a negative diagonal) must not give NaN.
    decomposeTransform(decompositionMatrix({-1, 5, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), t, q, s);
    // isfinite rejects NaN and both infinities.
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
}

} // namespace
} // namespace ql
