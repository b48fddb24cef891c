#include "scene3d/ShadowFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene3d/Camera.h"

namespace ql {
namespace {

bool isIdentity(const Matrix4& m) {
    const Matrix4 identity;
    return std::memcmp(m.m, identity.m, sizeof(identity.m)) == 0;
}

// The x and y bounds of an orthographic projection: (left, right, bottom, top).
std::array<float, 4> orthographicBounds(const Matrix4& p) {
    const float left = (-1.0f - p.m[12]) / p.m[0];
    const float right = (1.0f - p.m[12]) / p.m[0];
    const float bottom = (-1.0f - p.m[13]) / p.m[5];
    const float top = (1.0f - p.m[13]) / p.m[5];
    return {left, right, bottom, top};
}

TEST(ShadowFitTest, ModeZeroGivesIdentities) {
    ViewShadowFit fit;
    fit.shadowFitMode = 0;
    fit.lightView = Matrix4::fromTranslation(1, 2, 3);
    fit.lightProjection = fit.lightView;
    fit.lightViewProjection = fit.lightView;
    fitShadowToView(fit); // reads no camera
    EXPECT_TRUE(isIdentity(fit.lightView));
    EXPECT_TRUE(isIdentity(fit.lightProjection));
    EXPECT_TRUE(isIdentity(fit.lightViewProjection));
}

TEST(ShadowFitTest, BoxFitCoversTheBoundsAndSnapsToTexels) {
    ViewShadowFit fit;
    fit.shadowBoundsMin = {-10, -10, 0};
    fit.shadowBoundsMax = {10, 10, 5};
    fit.lightDirection = Vector3{0.3f, 0.2f, -1.0f};
    fit.shadowMapSize = {512, 256};
    fit.shadowFitMode = 1;
    fitShadowToView(fit);
    // Every corner of the box lands inside the light's clip volume, give or take the snapping's shift of
    // at most a texel (2 / 512 and 2 / 256 of NDC).
    for (int i = 0; i < 8; ++i) {
        const Vector3 c = Box3::fromCorners(fit.shadowBoundsMin, fit.shadowBoundsMax).corner(i);
        const Vector3 ndc = fit.lightViewProjection.transformPoint(c);
        EXPECT_LE(std::fabs(ndc.x), 1.0f + 2.0f / 512);
        EXPECT_LE(std::fabs(ndc.y), 1.0f + 2.0f / 256);
        EXPECT_LE(std::fabs(ndc.z), 1.0001f);
    }
    // The centre of the projection lies on a multiple of the texel size.
    const auto b = orthographicBounds(fit.lightProjection);
    const float texelX = (b[1] - b[0]) / 512.0f;
    const float texelY = (b[3] - b[2]) / 256.0f;
    const float cx = (b[0] + b[1]) / 2;
    const float cy = (b[2] + b[3]) / 2;
    EXPECT_NEAR(std::remainder(cx, texelX), 0.0f, texelX * 1e-2f);
    EXPECT_NEAR(std::remainder(cy, texelY), 0.0f, texelY * 1e-2f);
    // Moving the box by a fraction of a texel keeps the snapped bounds.
    ViewShadowFit moved = fit;
    moved.shadowBoundsMin.x += texelX * 0.2f;
    moved.shadowBoundsMax.x += texelX * 0.2f;
    fitShadowToView(moved);
    const auto c = orthographicBounds(moved.lightProjection);
    const float step = (c[0] - b[0]) / texelX;
    EXPECT_NEAR(step, std::round(step), 1e-2f);
}

TEST(ShadowFitTest, ViewFrustumModeClampsCornersIntoTheSlab) {
    Camera camera(100, 100);
    camera.projection = Matrix4::perspective(60, 1, 1, 500);
    camera.view = Matrix4::lookAt({0, -20, 20}, {0, 0, 0}, {0, 0, 1});
    camera.inverseView = camera.view.inverted();
    ViewShadowFit slab;
    slab.viewCamera = &camera;
    slab.shadowBoundsMin = {-1000, -1000, 0};
    slab.shadowBoundsMax = {1000, 1000, 2};
    slab.shadowFitMode = 3;
    slab.lightDirection = {0, 0, -1};
    fitShadowToView(slab);
    ViewShadowFit whole = slab;
    whole.shadowFitMode = 1;
    fitShadowToView(whole);
    // The frustum's part in the slab is far smaller than the whole box.
    const auto a = orthographicBounds(slab.lightProjection);
    const auto b = orthographicBounds(whole.lightProjection);
    EXPECT_LT((a[1] - a[0]) * (a[3] - a[2]), (b[1] - b[0]) * (b[3] - b[2]) * 0.5f);
    // The ground point under the view's centre lies inside the light's volume.
    const Vector3 ndc = slab.lightViewProjection.transformPoint({0, 0, 1});
    EXPECT_LE(std::fabs(ndc.x), 1.0f);
    EXPECT_LE(std::fabs(ndc.y), 1.0f);
}

TEST(ShadowFitTest, CropWindowAroundFocusPoints) {
    BoxShadowFit fit;
    fit.shadowBoundsMin = {-512, -512, 0};
    fit.shadowBoundsMax = {512, 512, 10};
    fit.lightDirection = {0, 0, -1};
    fit.shadowMapSize = {1024, 1024};
    fit.focusMarginScale = 0.25f; // 128 texels
    // No focus: the whole map.
    fitShadowToBox(fit);
    EXPECT_EQ(fit.cropOffset, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(fit.cropSize, (std::array<int32_t, 2>{1024, 1024}));
    EXPECT_TRUE(isIdentity(fit.cropMatrix));

    // The light space of this light: find where two points 10 texels apart fall.
    const Vector4 probe = fit.lightViewProjection.transformVector4Copy({0, 0, 0, 1});
    ASSERT_NEAR(probe.x, 0, 1e-4f);
    const Vector4 step = fit.lightViewProjection.transformVector4Copy({10, 0, 0, 1});
    const Vector3 along{10, 0, 0}; // logic x is world x: the texel axis it moves along is the probe's
    fit.shadowFocusPoints = {Vector3{-300.5f, 300.5f, 0}, Vector3{-300.5f, 300.5f, 0} + along,
                             Vector3{300, -300, 0}}; // the third is 600 texels away: stays for a later frame
    fitShadowToBox(fit);
    ASSERT_EQ(fit.shadowFocusPoints.size(), 1u);
    EXPECT_EQ(fit.shadowFocusPoints[0].x, 300.0f);
    const int axis = std::fabs(step.x) > std::fabs(step.y) ? 0 : 1;
    EXPECT_EQ(fit.cropSize[axis], 266);
    EXPECT_EQ(fit.cropSize[1 - axis], 256);
    // The crop matrix maps the window onto the whole NDC square.
    const float ox = static_cast<float>(fit.cropOffset[0]);
    const float sx = static_cast<float>(fit.cropSize[0]);
    const float left = ox / 1024.0f * 2 - 1;
    const float right = (ox + sx) / 1024.0f * 2 - 1;
    EXPECT_NEAR(fit.cropMatrix.transformPoint({left, 0, 0}).x, -1, 1e-4f);
    EXPECT_NEAR(fit.cropMatrix.transformPoint({right, 0, 0}).x, 1, 1e-4f);

    // A point at the map's edge: the window is clamped to the map.
    fit.shadowFocusPoints = {Vector3{511, -511, 0}};
    fitShadowToBox(fit);
    EXPECT_TRUE(fit.shadowFocusPoints.empty());
    EXPECT_LE(fit.cropOffset[0] + fit.cropSize[0], 1024);
    EXPECT_LE(fit.cropOffset[1] + fit.cropSize[1], 1024);
    EXPECT_GE(fit.cropOffset[0], 0);
}

TEST(ShadowFitTest, PointsFitMapsIntoTheUnitTexture) {
    Vector3 points[8];
    const Box3 box = Box3::fromCorners({-3, -2, 0}, {5, 4, 6});
    for (int i = 0; i < 8; ++i) {
        points[i] = box.corner(i);
    }
    Matrix4 texture, lightViewProjection;
    fitShadowToPoints(points, Vector3{0.2f, 0.1f, -1}, texture, lightViewProjection);
    float minX = 9, maxX = -9, minY = 9, maxY = -9;
    for (const Vector3& p : points) {
        const Vector4 t = texture.transformVector4Copy({p.x, p.y, p.z, 1});
        minX = std::min(minX, t.x / t.w);
        maxX = std::max(maxX, t.x / t.w);
        minY = std::min(minY, t.y / t.w);
        maxY = std::max(maxY, t.y / t.w);
    }
    EXPECT_NEAR(minX, 0, 1e-4f);
    EXPECT_NEAR(maxX, 1, 1e-4f);
    EXPECT_NEAR(minY, 0, 1e-4f);
    EXPECT_NEAR(maxY, 1, 1e-4f);
}

} // namespace
} // namespace ql
