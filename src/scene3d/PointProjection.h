#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"

// Projection and unprojection of points between world space, NDC and window pixels for code that holds
// bare matrices, and the small projection builders of the 3-D views. Two window conventions: a rectangle
// (x, y, width, height) with y growing upwards from its y, and ScreenViewport with y growing downwards.

namespace ql {

class ql3dRenderEncoder;

struct ScreenRectangle {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// v = P x M x (p, 1). 2 (nothing written) when v.w = 0; else the window point and depth, and 0 in front of
// the eye, 1 behind it (a mirrored position).
int projectPoint(const Matrix4& modelView, const Matrix4& projection, const ScreenRectangle& rect, float& wx,
                 float& wy, float& depth, const Vector3& p);
// The same outputs; whether v.w is not 0.
bool projectPointValid(const Matrix4& modelView, const Matrix4& projection, const ScreenRectangle& rect, float& wx,
                       float& wy, float& depth, const Vector3& p);
// The world point of a window point and depth through the inverse matrix; false when w comes out 0.
bool unprojectPoint(const Matrix4& inverse, const ScreenRectangle& rect, Vector3& out, float wx, float wy, float depth);
// The same with the inverse of b x a taken here; false when b x a cannot be inverted.
bool unprojectPointWithMatrices(const Matrix4& a, const Matrix4& b, const ScreenRectangle& rect, Vector3& out,
                                float wx, float wy, float depth);

// A window rectangle in pixels, y down (top < bottom).
struct ScreenViewport {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    void set(int32_t x, int32_t y, int32_t width, int32_t height) {
        left = x;
        right = x + width;
        top = y;
        bottom = y + height;
    }
    Vector2 project(const Vector3& p, const Matrix4& viewProjection) const;
    Vector2 projectWith(const Vector3& p, const Matrix4& a, const Matrix4& b) const { return project(p, a * b); }
    // The window point (x, y, depth) through the inverse of a x b, without the w division (exact for
    // orthographic matrices); (0, 0, 0) when a x b cannot be inverted.
    Vector3 unproject(const Vector3& window, const Matrix4& a, const Matrix4& b) const;
    Vector2 ndcToWindow(float ndcX, float ndcY) const;
    Vector3 windowToNdc(float x, float y) const;
    // A 2-D projection of the viewport with y growing downwards.
    Matrix4 orthographic() const;
};

// The pixel of a logic point (x, -y, 0.6 z) through the matrix; (0, 0) when w is 0.
Vector2 projectLogicPoint(const Matrix4& matrix, const Vector3& point, float width, float height);
// The pixel of a world point (y negated under flipWorldY) through projection x view; whether it lies in
// front of the camera (w > 1e-6). px and py are written in any case.
bool projectToScreen(const Matrix4& projection, const Matrix4& view, float& px, float& py, float width, float height,
                     float x, float y, float z);

// The (x, y) extent on screen of the union of the boxes (NaN bounds ignored) through viewProjection.
void screenBoundsOfBoxes(const Box3* boxes, int32_t count, const Matrix4& viewProjection, Vector2& min, Vector2& max);

// A camera description that computes a perspective for an aspect, or carries a finished projection (used
// when the aspect is 0).
struct CameraSetting {
    float first = 0.0f;
    float fovDegrees = 45.0f;
    float near = 1.0f;
    float far = 1000.0f;
    float fifth = 0.0f;
    Matrix4 fixedProjection;

    Matrix4 projection(float aspect) const {
        return aspect != 0.0f ? Matrix4::perspective(fovDegrees, aspect, near, far) : fixedProjection;
    }
};

// orthographic(x, x + w, y + h, y, -1, 1) of the encoder's current viewport: pixels with y down.
Matrix4 orthographicForViewport(const ql3dRenderEncoder& encoder);
Matrix4 orthographicForViewport(float x, float y, float width, float height);
// The conversion from logic units to scene units: kind 0 scales by 1/300; kind 2 undoes
// (x, y, z) -> (34.4 x, -34.4 z, 34.4 y); any other kind is the identity.
Matrix4 logicToSceneMatrix(int kind);

} // namespace ql
