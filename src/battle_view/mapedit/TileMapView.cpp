/*
 * Converts between screen points and map positions along two separate paths. Touch points go
 * through a flat placement (left, top, points per tile) to map units, without the camera. World
 * points go through the view-projection matrix that updateCamera builds, then to pixels, so
 * updateCamera has to run before the projecting methods give current results.
 */
#include "battle_view/mapedit/TileMapView.h"

#include <algorithm>
#include <cmath>

#include "battle/TileMap.h"
#include "render/BatchRenderer.h"
#include "ui/PopupManager.h"

namespace ql {

void TileMapView::setPlacement(float left, float top, float pointsPerTile) {
    left_ = left;
    top_ = top;
    // Kept finite and at least 1, because screenToMap divides by it.
    pointsPerTile_ = std::isfinite(pointsPerTile) && pointsPerTile >= 1.0f ? pointsPerTile : 1.0f;
}

bool TileMapView::screenToMap(float x, float y, int32_t& mapX, int32_t& mapY) const {
    if (map_ == nullptr || map_->width() < 1 || map_->height() < 1 || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    const double unitsX = (static_cast<double>(x) - left_) / pointsPerTile_ * kUnitsPerTile;
    const double unitsY = (static_cast<double>(y) - top_) / pointsPerTile_ * kUnitsPerTile;
    const double maxX = static_cast<double>(map_->width()) * kUnitsPerTile - 2.0;
    const double maxY = static_cast<double>(map_->height()) * kUnitsPerTile - 2.0;
    // A point off the map lands on its nearest edge, from 1 to the map's size in units less 2, and
    // still returns true. The outputs stay untouched when false is returned.
    mapX = static_cast<int32_t>(std::clamp(std::floor(unitsX), 1.0, maxX));
    mapY = static_cast<int32_t>(std::clamp(std::floor(unitsY), 1.0, maxY));
    return true;
}

bool TileMapView::updateCamera() {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    return updateCamera(width, height);
}

bool TileMapView::updateCamera(float width, float height) {
    // Before the screen is known (no stage yet) the last size stands, the reference screen at first.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        width = screenWidth;
        height = screenHeight;
    }
    screenWidth = width;
    screenHeight = height;
    const float r = height / width;
    float fov = 15.0f;
    // On screens taller than 16:9 the vertical angle widens so that the visible width stays the
    // same: 1024 x 768 gives a ratio of 1.333 and about 19.9 degrees instead of 15.
    if (r / 0.5625f > 1.0f) {
        pixelScale = width / 1024.0f;
        fov = 2.0f * std::atan((r / 0.5625f) * 0.1316525f) * 180.0f / 3.1415927f;
    } else {
        pixelScale = height / 576.0f;
    }
    if (!cameraLocked) {
        const Vector2 logic = focusObject != nullptr ? *focusObject : Vector2{};
        const float tx = logic.x / -0.16f;
        const float ty = logic.y / 0.12f - 280.0f;
        // A larger zoom brings the eye closer: zoom 1 gives 0.796 * 18750 = 14925.
        const float d = (zoom * -0.7f + 1.496f) * 18750.0f;
        const float a = cameraPitchDegrees / 180.0f * 3.1415927f;
        cameraEye = {tx, ty - d * std::sin(a), d * std::cos(a)};
        cameraTarget = {tx, ty, 0.0f};
        cameraProjection = Matrix4::perspective(fov, width / height, 1000.0f, 30000.0f);
        cameraView = Matrix4::lookAt(cameraEye, cameraTarget, {0.0f, 0.0f, 1.0f});
        cameraViewProjection = cameraProjection * cameraView;
    }
    // Refreshed even while the camera is locked; invert works in place on this copy, and its
    // result is returned.
    cameraInverseViewProjection = cameraViewProjection;
    return cameraInverseViewProjection.invert();
}

Vector2 TileMapView::cameraNdc(int32_t x, int32_t y, int32_t z) const {
    const Vector4 v = cameraViewProjection.transformVector4Copy(
        {static_cast<float>(x), -static_cast<float>(y), static_cast<float>(z), 1.0f});
    if (v.w > 0.0f) {
        return {v.x / v.w, v.y / v.w};
    }
    if (v.w < 0.0f) {
        // Behind the camera: mirrored, then pushed out to the border so that it never lands on the screen.
        Vector2 ndc{-v.x / v.w, -v.y / v.w};
        // Scaling by the larger coordinate keeps the direction: (0.5, 0.25) becomes (1, 0.5).
        const float m = std::max(std::fabs(ndc.x), std::fabs(ndc.y));
        if (m < 1.0f) {
            ndc = m > 0.0f ? ndc * (1.0f / m) : Vector2{-2.0f, 0.0f};
        }
        return ndc;
    }
    return {-2.0f, 0.0f};
}

void TileMapView::worldToScreen(int32_t x, int32_t y, int32_t z, float& px, float& py) const {
    const Vector2 ndc = cameraNdc(x, y, z);
    px = (ndc.x + 1.0f) * 0.5f * static_cast<float>(static_cast<int32_t>(screenWidth));
    // NDC y points up and screen y down, so 1 maps to the top row, 0.
    py = (1.0f - ndc.y) * 0.5f * static_cast<float>(static_cast<int32_t>(screenHeight));
}

void TileMapView::worldToBatchScreen(int32_t x, int32_t y, int32_t z, float& px, float& py,
                                     const BatchRenderer& batch) const {
    const Vector2 ndc = cameraNdc(x, y, z);
    // The scale divides the insets below, so 0 counts as 1.
    const float scale = batch.scale() != 0.0f ? batch.scale() : 1.0f;
    px = (ndc.x + 1.0f) * 0.5f * static_cast<float>(batch.width()) - batch.insetLeft() / scale;
    py = (1.0f - ndc.y) * 0.5f * static_cast<float>(batch.height()) - batch.insetTop() / scale;
}

} // namespace ql
