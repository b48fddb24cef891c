/*
 * Builds light cameras for directional shadows, each from eight world points. The view fit and the
 * box fit choose those points, a clipped frustum or a box's corners, and pass them to one shared
 * helper that writes the three light matrices into the caller's record. The box fit then projects
 * its focus points with the matrix just written, so the crop has to come after the light fit. The
 * point fit works alone, stretching a provisional projection over its points without texel
 * snapping.
 */
#include "scene3d/ShadowFit.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "core/Geometry.h"
#include "scene3d/Camera.h"

namespace ql {

namespace {

void shadowBoxCorners(const Vector3& min, const Vector3& max, Vector3 (&points)[8]) {
    const Box3 box = Box3::fromCorners(min, max);
    for (int i = 0; i < 8; ++i) {
        points[i] = box.corner(i);
    }
}

// The light view, snapped orthographic projection and their product around the points, with the slab
// zmin .. zmax deciding the depth range.
void shadowFitLight(const Vector3 (&points)[8], float zmin, float zmax, const Vector3& lightDirection,
                    const std::array<uint32_t, 2>& mapSize, Matrix4& lightView, Matrix4& lightProjection,
                    Matrix4& lightViewProjection) {
    // The eye is the world origin and not the box, so light-space coordinates depend on the light
    // direction alone and the texel grid below stays put while the points move.
    lightView = Matrix4::lookAt({0, 0, 0}, lightDirection, {1, 0, 0});
    Box3 box = Box3::empty();
    for (const Vector3& p : points) {
        box.extend(lightView.transformPoint(p));
    }
    // Texel snapping of x and y: the centre moves onto a multiple of the texel size.
    const float sizes[2] = {static_cast<float>(mapSize[0]), static_cast<float>(mapSize[1])};
    float* mins[2] = {&box.minX, &box.minY};
    float* maxs[2] = {&box.maxX, &box.maxY};
    for (int axis = 0; axis < 2; ++axis) {
        const float extent = *maxs[axis] - *mins[axis];
        const float texel = extent / sizes[axis];
        const float centre = (*mins[axis] + *maxs[axis]) / 2.0f;
        // An extent or map size of zero gives a texel that fmod cannot use, and the centre then
        // stays. Otherwise an extent of 512 on 1024 texels makes a texel of 0.5: a centre of 10.3
        // moves to 10.0 and the edges become -246 and 266.
        const float snapped = texel > 0.0f && std::isfinite(texel) ? centre - std::fmod(centre, texel) : centre;
        *mins[axis] = snapped - extent / 2.0f;
        *maxs[axis] = snapped + extent / 2.0f;
    }
    // Depth: where the box's four depth edges, taken back to the world, cross the slab's floor and ceiling.
    const Matrix4 toWorld = lightView.inverted();
    float zlo = FLT_MAX;
    float zhi = -FLT_MAX;
    for (int i = 0; i < 4; ++i) {
        const Vector3 low = toWorld.transformPoint(box.corner(i));
        const Vector3 high = toWorld.transformPoint(box.corner(i + 4));
        const float w1 = low.z;
        const float w2 = high.z;
        // The fraction along the edge is not held to 0 .. 1: with ends at heights 2 and 10, height
        // 0 gives -0.25, a point beyond the low end. The depth range thus reaches floor and
        // ceiling even where the box stops short of them.
        for (float height : {zmin, zmax}) {
            // A light parallel to the ground leaves the edge level: its own ends bound the depth.
            const Vector3 p = w2 != w1 ? low + (high - low) * ((height - w1) / (w2 - w1)) : (height == zmin ? low : high);
            const float z = lightView.transformPoint(p).z;
            zlo = std::min(zlo, z);
            zhi = std::max(zhi, z);
        }
    }
    // The view looks down its negative z, so the limits swap and change sign: z from -30 to -10
    // becomes near 10 and far 30.
    lightProjection = Matrix4::orthographic(box.minX, box.maxX, box.minY, box.maxY, -zhi, -zlo);
    lightViewProjection = lightProjection * lightView;
}

} // namespace

// Mode 3 without a camera falls through to the box, like the modes other than 0 and 3.
void fitShadowToView(ViewShadowFit& fit) {
    if (fit.shadowFitMode == 0) {
        fit.lightView = fit.lightProjection = fit.lightViewProjection = Matrix4{};
        return;
    }
    Vector3 points[8];
    const float zmin = fit.shadowBoundsMin.z;
    const float zmax = fit.shadowBoundsMax.z;
    if (fit.shadowFitMode == 3 && fit.viewCamera != nullptr) {
        const Camera& camera = *fit.viewCamera;
        const Matrix4 inverse = (camera.projection * camera.view).inverted();
        const Vector3 eye = camera.eye();
        static constexpr float kFar[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            Vector4 v{kFar[i][0], kFar[i][1], 1.0f, 1.0f};
            inverse.transformVector4(v);
            Vector3 k = v.xyz();
            if (v.w != 0.0f) {
                k = k * (1.0f / v.w);
            }
            Vector3 low = k;
            Vector3 high = k;
            // A far corner below the floor is pulled back along its ray from the eye. With the eye
            // at height 20, the corner at -20 and the floor at 0, the factor is -20 / -40 = 0.5.
            if (zmin > k.z) {
                low = eye + (k - eye) * ((zmin - eye.z) / (k.z - eye.z));
            }
            // The same ray gives the ceiling point: for a ceiling at 10 the factor in that example
            // is 0.25. A corner above the ceiling is left to the clamp below.
            if (k.z < zmax) {
                high = eye + (k - eye) * ((zmax - eye.z) / (k.z - eye.z));
            }
            points[i] = low;
            points[i + 4] = high;
        }
        // Nearly level rays meet the slab far away; without the clamp they would stretch the map
        // over ground outside the bounds.
        for (Vector3& p : points) {
            p.x = std::clamp(p.x, fit.shadowBoundsMin.x, fit.shadowBoundsMax.x);
            p.y = std::clamp(p.y, fit.shadowBoundsMin.y, fit.shadowBoundsMax.y);
            p.z = std::clamp(p.z, fit.shadowBoundsMin.z, fit.shadowBoundsMax.z);
        }
    } else {
        shadowBoxCorners(fit.shadowBoundsMin, fit.shadowBoundsMax, points);
    }
    shadowFitLight(points, zmin, zmax, fit.lightDirection, fit.shadowMapSize, fit.lightView, fit.lightProjection,
                   fit.lightViewProjection);
}

void fitShadowToBox(BoxShadowFit& fit) {
    Vector3 points[8];
    shadowBoxCorners(fit.shadowBoundsMin, fit.shadowBoundsMax, points);
    shadowFitLight(points, fit.shadowBoundsMin.z, fit.shadowBoundsMax.z, fit.lightDirection, fit.shadowMapSize,
                   fit.lightView, fit.lightProjection, fit.lightViewProjection);
    const int32_t width = static_cast<int32_t>(std::min<uint32_t>(fit.shadowMapSize[0], INT32_MAX));
    const int32_t height = static_cast<int32_t>(std::min<uint32_t>(fit.shadowMapSize[1], INT32_MAX));
    // Reset first, so that the early returns leave no zoom from an earlier call.
    fit.cropMatrix = Matrix4{};
    if (fit.shadowFocusPoints.empty()) {
        fit.cropOffset = {0, 0};
        fit.cropSize = {width, height};
        return;
    }
    const int64_t margin = static_cast<int64_t>(fit.focusMarginScale * 512.0f);
    int64_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    // Greedy, in list order: a point is taken while the widened range spans at most four margins
    // on both axes. Taking it erases it, which moves the next point to j, so j advances only past
    // rejected points, and those stay for a later call. With a margin of 128 and equal y, x values
    // 100, 700 and 500 take the first and third: 600 is above 512, 400 is not.
    for (size_t j = 0; j < fit.shadowFocusPoints.size();) {
        const Vector3& p = fit.shadowFocusPoints[j];
        Vector4 v = fit.lightViewProjection.transformVector4Copy({p.x, -p.y, p.z, 1.0f});
        if (v.w != 0.0f) {
            v = {v.x / v.w, v.y / v.w, v.z / v.w, 1.0f};
        }
        // Held to a range far past the map so that a point at infinity cannot overflow the conversion.
        const auto texel = [](float ndc, int32_t size) {
            // NDC 0 on a map of 1024 is texel 512. A result that is not finite counts as texel 0.
            const double t = (double(ndc) * 0.5 + 0.5) * size;
            return static_cast<int64_t>(std::clamp(std::isfinite(t) ? t : 0.0, -1e12, 1e12));
        };
        const int64_t tx = texel(v.x, width);
        const int64_t ty = texel(v.y, height);
        const int64_t nMinX = std::min(minX, tx), nMaxX = std::max(maxX, tx);
        const int64_t nMinY = std::min(minY, ty), nMaxY = std::max(maxY, ty);
        if (nMaxX - nMinX > 4 * margin || nMaxY - nMinY > 4 * margin) {
            ++j;
            continue;
        }
        fit.shadowFocusPoints.erase(fit.shadowFocusPoints.begin() + static_cast<std::ptrdiff_t>(j));
        minX = nMinX;
        maxX = nMaxX;
        minY = nMinY;
        maxY = nMaxY;
    }
    if (minX > maxX) {
        // No point fitted this frame: the whole map.
        fit.cropOffset = {0, 0};
        fit.cropSize = {width, height};
        return;
    }
    // Cutting at the map's edges can collapse a range that lies outside the map to size zero.
    const int32_t ox = static_cast<int32_t>(std::clamp<int64_t>(minX - margin, 0, width));
    const int32_t oy = static_cast<int32_t>(std::clamp<int64_t>(minY - margin, 0, height));
    const int32_t ex = static_cast<int32_t>(std::clamp<int64_t>(maxX + margin, 0, width));
    const int32_t ey = static_cast<int32_t>(std::clamp<int64_t>(maxY + margin, 0, height));
    fit.cropOffset = {ox, oy};
    fit.cropSize = {ex - ox, ey - oy};
    // An empty window would divide by zero, so its matrix stays the identity. Width 1024, ox 484
    // and a window of 256 give scale 4 and offset (1024 - 256 - 968) / 256 = -0.78125, which sends
    // texel 484 to -1 and texel 740 to 1.
    if (fit.cropSize[0] != 0 && fit.cropSize[1] != 0) {
        const float sx = static_cast<float>(fit.cropSize[0]);
        const float sy = static_cast<float>(fit.cropSize[1]);
        fit.cropMatrix.m[0] = static_cast<float>(width) / sx;
        fit.cropMatrix.m[5] = static_cast<float>(height) / sy;
        fit.cropMatrix.m[12] = static_cast<float>(width - fit.cropSize[0] - 2 * ox) / sx;
        fit.cropMatrix.m[13] = static_cast<float>(height - fit.cropSize[1] - 2 * oy) / sy;
    }
}

// Measures the points under a provisional camera, then rescales it to fit them. Their bounds need
// a width and height above zero, since both are divisors.
void fitShadowToPoints(const Vector3 (&points)[8], const Vector3& lightDirection, Matrix4& textureMatrix,
                       Matrix4& lightViewProjection) {
    // The half-width of 1 is provisional, as the crop rescales x and y. The depth range is final:
    // points more than 500 units from the centre along the light fall outside it.
    const Matrix4 q = Matrix4::orthographic(-1, 1, -1, 1, -500, 500);
    Vector3 centre;
    for (const Vector3& p : points) {
        centre += p;
    }
    centre *= 1.0f / 8.0f;
    const Matrix4 v = Matrix4::lookAt(centre, centre + lightDirection, {0, 0, 1});
    const Matrix4 qv = q * v;
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    for (const Vector3& p : points) {
        const Vector4 r = qv.transformVector4Copy({p.x, p.y, p.z, 1.0f});
        const float x = r.x / r.w;
        const float y = r.y / r.w;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const float gx = 2.0f / (maxX - minX);
    const float gy = 2.0f / (maxY - minY);
    // Bounds of -3 to 5 in x give scale 0.25 and offset -0.25, so the ends land on -1 and 1. Depth
    // passes through unchanged.
    const Matrix4 crop = Matrix4::fromRows(gx, 0, 0, -(minX + maxX) / 2.0f * gx, 0, gy, 0, -(minY + maxY) / 2.0f * gy,
                                           0, 0, 1, 0, 0, 0, 0, 1);
    const Matrix4 p = crop * q;
    lightViewProjection = p * v;
    // Applied right to left: clip coordinates are halved, then moved by 0.5, depth included.
    textureMatrix = Matrix4::fromTranslation(0.5f, 0.5f, 0.5f) * Matrix4::fromUniformScale(0.5f) * lightViewProjection;
}

} // namespace ql
