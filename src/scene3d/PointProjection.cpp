/*
 * Carries points through 4x4 matrices to window positions and back, and builds the few matrices
 * that the 3-D views need for this. The free functions at the top work on a ScreenRectangle and
 * share two helpers, one for the clip position and one for the window mapping; the ScreenViewport
 * methods use their own y-down mapping. Each unprojection inverts a matrix product or takes one
 * already inverted, then undoes the window mapping. Nothing is stored between calls.
 */
#include "scene3d/PointProjection.h"

#include <cmath>

#include "render/device/RenderEncoder.h"
#include "scene3d/Camera.h"

namespace ql {

namespace {

// The model-view matrix acts first, the projection second. The result is still undivided, so the
// caller can look at w before it divides.
Vector4 projectionClip(const Matrix4& modelView, const Matrix4& projection, const Vector3& p) {
    return projection.transformVector4Copy(modelView.transformVector4Copy({p.x, p.y, p.z, 1.0f}));
}

// Needs v.w other than 0. Example: v.x / v.w = 0.5 in a rectangle with x 100 and width 800 gives
// 0.75 * 800 + 100 = 700. Depth goes from -1..1 to 0..1 in the same way.
void projectionWindow(const Vector4& v, const ScreenRectangle& rect, float& wx, float& wy, float& depth) {
    wx = (v.x / v.w * 0.5f + 0.5f) * static_cast<float>(rect.width) + static_cast<float>(rect.x);
    wy = (v.y / v.w * 0.5f + 0.5f) * static_cast<float>(rect.height) + static_cast<float>(rect.y);
    depth = v.z / v.w * 0.5f + 0.5f;
}

} // namespace

int projectPoint(const Matrix4& modelView, const Matrix4& projection, const ScreenRectangle& rect, float& wx,
                 float& wy, float& depth, const Vector3& p) {
    const Vector4 v = projectionClip(modelView, projection, p);
    // Only an exact 0 is refused; a tiny w passes and gives very large coordinates.
    if (v.w == 0.0f) {
        return 2;
    }
    projectionWindow(v, rect, wx, wy, depth);
    // A negative w changes the sign of both x and y in the division, which is why a point behind
    // the eye lands mirrored.
    return v.w > 0.0f ? 0 : 1;
}

// A point behind the eye (result 1) counts as valid here; callers that must tell the two apart
// need projectPoint.
bool projectPointValid(const Matrix4& modelView, const Matrix4& projection, const ScreenRectangle& rect, float& wx,
                       float& wy, float& depth, const Vector3& p) {
    return projectPoint(modelView, projection, rect, wx, wy, depth, p) != 2;
}

bool unprojectPoint(const Matrix4& inverse, const ScreenRectangle& rect, Vector3& out, float wx, float wy, float depth) {
    // Reverses projectionWindow: wx 700 with x 100 and width 800 gives 2 * 600 / 800 - 1 = 0.5.
    // Width and height must not be 0.
    const Vector4 ndc{2.0f * (wx - static_cast<float>(rect.x)) / static_cast<float>(rect.width) - 1.0f,
                      2.0f * (wy - static_cast<float>(rect.y)) / static_cast<float>(rect.height) - 1.0f,
                      2.0f * depth - 1.0f, 1.0f};
    const Vector4 v = inverse.transformVector4Copy(ndc);
    if (v.w == 0.0f) {
        return false;
    }
    // Dividing by w undoes the perspective. On the false return above, out keeps its old value.
    out = v.xyz() * (1.0f / v.w);
    return true;
}

bool unprojectPointWithMatrices(const Matrix4& a, const Matrix4& b, const ScreenRectangle& rect, Vector3& out,
                                float wx, float wy, float depth) {
    // b stands on the left, so a is the matrix applied first to a point: pass the model-view as a
    // and the projection as b.
    Matrix4 inverse = b * a;
    if (!inverse.invert()) {
        return false;
    }
    return unprojectPoint(inverse, rect, out, wx, wy, depth);
}

Vector2 ScreenViewport::project(const Vector3& p, const Matrix4& viewProjection) const {
    const Vector4 v = viewProjection.transformVector4Copy({p.x, p.y, p.z, 1.0f});
    return ndcToWindow(v.x / v.w, v.y / v.w);
}

// With top 0 and height 600, ndcY 1 gives row 0 and ndcY -1 gives row 600. windowToNdc is the
// exact algebraic reverse, so change the two together.
Vector2 ScreenViewport::ndcToWindow(float ndcX, float ndcY) const {
    const float width = static_cast<float>(right - left);
    const float height = static_cast<float>(bottom - top);
    return {(ndcX + 1.0f) * width * 0.5f + static_cast<float>(left),
            height - ((ndcY + 1.0f) * height * 0.5f + static_cast<float>(top))};
}

Vector3 ScreenViewport::windowToNdc(float x, float y) const {
    const float width = static_cast<float>(right - left);
    const float height = static_cast<float>(bottom - top);
    return {2.0f * (x - static_cast<float>(left)) / width - 1.0f,
            2.0f * (height - y - static_cast<float>(top)) / height - 1.0f, -1.0f};
}

Vector3 ScreenViewport::unproject(const Vector3& window, const Matrix4& a, const Matrix4& b) const {
    Matrix4 inverse = a * b;
    if (!inverse.invert()) {
        return {};
    }
    Vector3 ndc = windowToNdc(window.x, window.y);
    // windowToNdc answers z = -1 whatever the depth, so the real depth replaces it here: 0 becomes
    // -1, 0.5 becomes 0 and 1 becomes 1.
    ndc.z = 2.0f * window.z - 1.0f;
    return inverse.transformVector4Copy({ndc.x, ndc.y, ndc.z, 1.0f}).xyz();
}

Matrix4 ScreenViewport::orthographic() const {
    return Matrix4::orthographic(static_cast<float>(left), static_cast<float>(right), static_cast<float>(bottom),
                                 static_cast<float>(top), -1.0f, 1.0f);
}

Vector2 projectLogicPoint(const Matrix4& matrix, const Vector3& point, float width, float height) {
    const Vector4 v = matrix.transformVector4Copy({point.x, -point.y, 0.6f * point.z, 1.0f});
    if (v.w == 0.0f) {
        return {};
    }
    // y is turned over for rows counted from the top: v.y / v.w = 0.5 at height 600 gives 0.25 *
    // 600 = 150.
    return {(v.x / v.w * 0.5f + 0.5f) * width, (0.5f - v.y / v.w * 0.5f) * height};
}

bool projectToScreen(const Matrix4& projection, const Matrix4& view, float& px, float& py, float width, float height,
                     float x, float y, float z) {
    const Vector4 v = projection.transformVector4Copy(view.transformVector4Copy({x, flipWorldY ? -y : y, z, 1.0f}));
    px = (v.x / v.w + 1.0f) * width * 0.5f;
    py = (1.0f - v.y / v.w) * height * 0.5f;
    // The test comes after the division, so px and py mean something only when this answers true.
    return v.w > 1e-6f;
}

void screenBoundsOfBoxes(const Box3* boxes, int32_t count, const Matrix4& viewProjection, Vector2& min, Vector2& max) {
    Box3 all = Box3::empty();
    for (int32_t i = 0; i < count; ++i) {
        all.extend(boxes[i].minimum());
        all.extend(boxes[i].maximum());
    }
    for (int i = 0; i < 8; ++i) {
        const Vector3 c = all.corner(i);
        const Vector4 v = viewProjection.transformVector4Copy({c.x, c.y, c.z, 1.0f});
        const Vector2 p{v.x / v.w, v.y / v.w};
        // The first corner sets both results, so whatever the caller left in min and max has no
        // influence. They come out in NDC, not in pixels.
        if (i == 0) {
            min = max = p;
        } else {
            // std::fmin and std::fmax answer the other operand when one is NaN, so a single NaN
            // corner does not spoil the extent.
            min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y)};
            max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y)};
        }
    }
}

Matrix4 orthographicForViewport(float x, float y, float width, float height) {
    return Matrix4::orthographic(x, x + width, y + height, y, -1.0f, 1.0f);
}

Matrix4 orthographicForViewport(const ql3dRenderEncoder& encoder) {
    float viewport[6] = {};
    // Of the six floats only the first four, x, y, width and height, are used.
    encoder.getViewport(viewport);
    return orthographicForViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

Matrix4 logicToSceneMatrix(int kind) {
    if (kind == 0) {
        return Matrix4::fromUniformScale(300.0f).inverted();
    }
    if (kind == 2) {
        // The rows spell out scene to logic, and the inverse turns that round: logic (a, b, c)
        // becomes (a / 34.4, c / 34.4, -b / 34.4), so (34.4, 0, 68.8) gives (1, 2, 0).
        return Matrix4::fromRows(34.4f, 0, 0, 0, 0, 0, -34.4f, 0, 0, 34.4f, 0, 0, 0, 0, 0, 1).inverted();
    }
    return Matrix4{};
}

} // namespace ql
