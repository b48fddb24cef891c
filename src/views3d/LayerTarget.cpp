/*
 * Works out which pixel rectangle an offscreen picture has to cover and holds the targets it is
 * drawn into. Both computeRect overloads just gather projected bounds, in the clip range -1 to 1,
 * and hand them to computeRectFromBounds, which takes the rectangle from one of three sources and
 * then cuts it to the screen and to the largest side. The result stays in rect for the code that
 * draws the picture.
 */
#include "views3d/LayerTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Log.h"
#include "scene3d/ModelHolder.h"

namespace ql {

// The draw list is declared before device, so it is built from onDevice before the last
// initialiser moves that pointer away; reordering the members would hand it a null device.
LayerTarget::LayerTarget(int32_t width, int32_t height, Material* companionMaterial, std::shared_ptr<ql3dContext> onDevice)
    : drawList(std::make_unique<DirectViewDraw>(onDevice)), companion(companionMaterial), device(std::move(onDevice)) {
    colorTarget = std::make_unique<OffscreenTarget>();
    colorTarget->width = std::max(width, 0);
    colorTarget->height = std::max(height, 0);
    colorTarget->wantsDepth = true;
    if (companion != nullptr) {
        companionTarget = std::make_unique<OffscreenTarget>();
        companionTarget->width = colorTarget->width;
        companionTarget->height = colorTarget->height;
        companionTarget->wantsDepth = true;
    }
}

bool LayerTarget::computeRect(Scene3DModelView* const* children, size_t count, float X, float Y, float W, float H,
                              int32_t screenWidth, int32_t screenHeight) {
    ProjectedBounds bounds;
    if (fitToContent && !useFixedRect) {
        for (size_t i = 0; i < count; ++i) {
            if (children[i] != nullptr) children[i]->addProjectedBounds(bounds);
        }
    }
    return computeRectFromBounds(bounds, X, Y, W, H, screenWidth, screenHeight);
}

bool LayerTarget::computeRect(const GroupView* views, size_t count, float X, float Y, float W, float H,
                              int32_t screenWidth, int32_t screenHeight) {
    ProjectedBounds bounds;
    if (fitToContent && !useFixedRect) {
        for (size_t i = 0; i < count; ++i) {
            if (views[i].view != nullptr && views[i].drawState != nullptr) {
                addProjectedBounds(*views[i].view, *views[i].drawState, bounds);
            }
        }
    }
    return computeRectFromBounds(bounds, X, Y, W, H, screenWidth, screenHeight);
}

bool LayerTarget::computeRectFromBounds(const ProjectedBounds& bounds, float X, float Y, float W, float H,
                                        int32_t screenWidth, int32_t screenHeight) {
    wasLimited = false;
    if (useFixedRect) {
        rect = fixedRect;
    } else if (fitToContent) {
        // Without bounds there is nothing to cover, and rect keeps the values of the previous
        // call.
        if (bounds.isEmpty()) return false;
        const float left = (bounds.minX + 1.0f) * W / 2.0f;
        const float right = (bounds.maxX + 1.0f) * W / 2.0f;
        const float bottom = (bounds.minY + 1.0f) * H / 2.0f;
        const float top = (bounds.maxY + 1.0f) * H / 2.0f;
        // Snaps the corner to a whole screen pixel, although rect is relative to the layer. With W
        // = 200, X = 10.25 and bounds -0.5 to 0.5, left is 50 and right 150; x is floor(60.25) -
        // 10.25 = 49.75 and the width ceil(100.25) = 101, before the margin widens both sides.
        const float x = std::floor(left + X) - X;
        const float y = std::floor(bottom + Y) - Y;
        const float m = static_cast<float>(margin);
        rect = {x - m, y - m, std::ceil(right - x) + 2.0f * m, std::ceil(top - y) + 2.0f * m};
        if (keepInsideLayer) {
            const float nx = std::floor(std::max(rect.x, 0.0f) + X) - X;
            const float ny = std::floor(std::max(rect.y, 0.0f) + Y) - Y;
            const float rightEdge = std::min(rect.x + X + rect.width, X + W);
            const float topEdge = std::min(rect.y + Y + rect.height, Y + H);
            rect = {nx, ny, std::round(rightEdge - X - nx), std::round(topEdge - Y - ny)};
        }
    } else {
        const float x = std::floor(X) - X;
        const float y = std::floor(Y) - Y;
        rect = {x, y, std::ceil(W - x), std::ceil(H - y)};
    }
    if (clipToScreen) {
        // Screen pixel 0 lies at -X in layer coordinates. A rectangle wholly off the screen comes
        // out with a negative width or height here, which the final test turns into false.
        const float nx = std::max(rect.x, -X);
        const float ny = std::max(rect.y, -Y);
        const float rightEdge = std::min(rect.x + X + rect.width, static_cast<float>(screenWidth));
        const float topEdge = std::min(rect.y + Y + rect.height, static_cast<float>(screenHeight));
        rect = {nx, ny, std::round(rightEdge - X - nx), std::round(topEdge - Y - ny)};
    }
    const float side = static_cast<float>(kLayerTargetMaxSide);
    if (rect.width > side || rect.height > side) {
        char line[128];
        std::snprintf(line, sizeof line, "3-D layer: a %.0f x %.0f rectangle cut to the largest offscreen size",
                      static_cast<double>(rect.width), static_cast<double>(rect.height));
        debugLog(line);
    }
    if (rect.width > side) {
        // Shifting by half the excess keeps the centre: a width of 5096 at x = 0 becomes 4096 at x
        // = 500.
        rect.x += (rect.width - side) / 2.0f;
        rect.width = side;
        wasLimited = true;
    }
    if (rect.height > side) {
        rect.y += (rect.height - side) / 2.0f;
        rect.height = side;
        wasLimited = true;
    }
    return rect.width > 0.0f && rect.height > 0.0f;
}

} // namespace ql
