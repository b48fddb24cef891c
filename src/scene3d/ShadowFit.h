#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vector3.h"

// Fitting of the orthographic light camera of the directional shadow: a light view along the light
// direction, a projection that just covers what can cast or receive visible shadows, snapped to whole
// shadow-map texels so that shadow edges do not shimmer while the view moves, and (for the arena world) a
// crop window that zooms the map onto the region around focus points. Main thread, once a frame.

namespace ql {

class Camera;

// The shadow of a model viewport's frame.
struct ViewShadowFit {
    const Camera* viewCamera = nullptr;
    Vector3 shadowBoundsMin;
    Vector3 shadowBoundsMax; // the z range is the scene's height slab
    Vector3 lightDirection{0.0f, 0.0f, -1.0f};
    // 0: no shadow camera (identity outputs); 3: the part of the view frustum inside the slab; else the box.
    uint32_t shadowFitMode = 1;
    std::array<uint32_t, 2> shadowMapSize{1024, 1024};
    Matrix4 lightView;
    Matrix4 lightProjection;
    Matrix4 lightViewProjection;
};

// The shadow of the arena world: the whole box, plus a crop window around the focus points.
struct BoxShadowFit {
    Vector3 lightDirection{0.0f, 0.0f, -1.0f};
    std::array<uint32_t, 2> shadowMapSize{1024, 1024};
    // The crop margin in texels is trunc(focusMarginScale x 512).
    float focusMarginScale = 0.25f;
    Matrix4 lightView;
    Matrix4 lightProjection;
    Matrix4 lightViewProjection;
    Vector3 shadowBoundsMin;
    Vector3 shadowBoundsMax;
    // World points in the logic frame (y negated before use); the fit removes the ones it covers.
    std::vector<Vector3> shadowFocusPoints;
    std::array<int32_t, 2> cropOffset{};
    std::array<int32_t, 2> cropSize{};
    Matrix4 cropMatrix; // maps the crop window to the whole NDC square
};

void fitShadowToView(ViewShadowFit& fit);
void fitShadowToBox(BoxShadowFit& fit);
// The light camera around eight points: the texture matrix (into 0 .. 1) and the light view-projection.
void fitShadowToPoints(const Vector3 (&points)[8], const Vector3& lightDirection, Matrix4& textureMatrix,
                       Matrix4& lightViewProjection);

} // namespace ql
