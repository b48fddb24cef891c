#include <algorithm>
#include <cmath>
#include <cstdint>

#include "battle/TileMap.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/BattleViewLayers.h"
#include "core/Quaternion.h"
#include "render/ScreenMetrics.h"

// The battle camera's matrices and the watched battle's free camera.

namespace ql {

namespace {

constexpr float kLayerUnitsX = 0.16f; // world-layer units per logic unit across
constexpr float kLayerUnitsY = 0.12f; // and down
constexpr float kViewPi = 3.14159265f;
constexpr float kRollSeconds = 0.05f;
constexpr float kShakeUnits = 6.25f; // logic units per world-layer unit of the shake
constexpr float kFreeCameraScrollSeconds = 0.1f;

bool watchedByViewer(const ClientBattleState* s) { return s != nullptr && (s->viewerKind == 1 || s->viewerKind == 2); }

float finiteOrElse(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

void FreeCameraView::dragBy(float dx, float dy) {
    scrollLeft_ = 0.0f;
    viewX = std::clamp(finiteOrElse(viewX + dx, viewX), 0.0f, std::max(contentWidth, 0.0f));
    viewY = std::clamp(finiteOrElse(viewY + dy, viewY), 0.0f, std::max(contentHeight, 0.0f));
}

void FreeCameraView::scrollTo(float x, float y, float seconds) {
    toX_ = std::clamp(finiteOrElse(x, viewX), 0.0f, std::max(contentWidth, 0.0f));
    toY_ = std::clamp(finiteOrElse(y, viewY), 0.0f, std::max(contentHeight, 0.0f));
    if (!(seconds > 0.0f)) {
        viewX = toX_;
        viewY = toY_;
        scrollLeft_ = scrollLength_ = 0.0f;
        return;
    }
    fromX_ = viewX;
    fromY_ = viewY;
    scrollLeft_ = scrollLength_ = seconds;
}

void FreeCameraView::advance(float dt) {
    if (scrollLeft_ <= 0.0f || !(dt > 0.0f)) {
        return;
    }
    scrollLeft_ = std::max(scrollLeft_ - dt, 0.0f);
    const float t = 1.0f - scrollLeft_ / scrollLength_;
    viewX = fromX_ + (toX_ - fromX_) * t;
    viewY = fromY_ + (toY_ - fromY_) * t;
}

void ClientBattleManager::toggleFreeCamera() {
    if (!watchedByViewer(state()) || freeCamera == nullptr) {
        return;
    }
    if (followCamera) {
        // The free camera takes over where the view looks now (the arena's centre before the first focus).
        if (cameraFocus[0] >= 0.0f || cameraFocus[1] >= 0.0f) {
            freeCamera->scrollTo(cameraFocus[0] + freeCameraOrigin[0], cameraFocus[1] + freeCameraOrigin[1],
                                 kFreeCameraScrollSeconds);
        }
    } else {
        freeCamera->scrollTo(freeCamera->viewX, freeCamera->viewY, 0.0f); // a running scroll stops here
        cameraFocus[0] = freeCamera->viewX - freeCameraOrigin[0];
        cameraFocus[1] = freeCamera->viewY - freeCameraOrigin[1];
        viewScaleTarget = baseZoom;
    }
    followCamera = !followCamera;
    freeCameraTouchId = -1;
    ++freeCameraToggles;
}

void ClientBattleManager::updateViewMatrices() {
    ViewCamera& c = viewCamera;
    // 1. The screen and the field of view: a screen taller than 16:9 widens the vertical angle.
    float w = static_cast<float>(getScreenWidth());
    float h = static_cast<float>(getScreenHeight());
    if (!(w > 0.0f) || !(h > 0.0f)) {
        w = controls.layout.screenWidth;
        h = controls.layout.screenHeight;
    }
    if (!(w > 0.0f) || !(h > 0.0f)) {
        c.valid = false;
        return;
    }
    const float r = h / w;
    if (r / 0.5625f > 1.0f) {
        c.fieldOfView = 2.0f * std::atan(r / 0.5625f * 0.1316525f) * 180.0f / kViewPi;
        c.uiScale = w / 1024.0f;
    } else {
        c.fieldOfView = 15.0f;
        c.uiScale = h / 576.0f;
    }
    // 2. The point the view is centred on (logic units, y negated): the world layer's offset is minus the
    // focus; before the first focus, the arena's centre.
    const TileMap* map = mode_.arenaMap();
    const float mapW = map != nullptr ? static_cast<float>(map->widthUnits()) : 0.0f;
    const float mapH = map != nullptr ? static_cast<float>(map->heightUnits()) : 0.0f;
    const bool placed = cameraFocus[0] >= 0.0f || cameraFocus[1] >= 0.0f;
    const float px = placed ? -finiteOrElse(cameraFocus[0], 0.0f) : -mapW * 0.5f * kLayerUnitsX;
    const float py = placed ? -finiteOrElse(cameraFocus[1], 0.0f) : -mapH * 0.5f * kLayerUnitsY;
    // The arena view's shake throws the point the camera looks at (world-layer units, 6.25 logic units each).
    const float shakeX = view != nullptr ? finiteOrElse(view->tileMapView.shakeOffset[0], 0.0f) * kShakeUnits : 0.0f;
    const float shakeY = view != nullptr ? finiteOrElse(view->tileMapView.shakeOffset[1], 0.0f) * kShakeUnits : 0.0f;
    if (mirroredView) {
        c.target = {px / kLayerUnitsX + mapW + shakeX, -mapH - py / kLayerUnitsY + 280.0f + shakeY, 0.0f};
    } else {
        c.target = {-px / kLayerUnitsX + shakeX, py / kLayerUnitsY - 280.0f + shakeY, 0.0f};
    }
    // 3. The eye: 36 degrees from the vertical, farther away the farther the view is zoomed out.
    const float zoom = finiteOrElse(viewScale, 1.0f);
    const float d = (1.496f - 0.7f * zoom) * 18750.0f;
    const float side = mirroredView ? 0.5877852f : -0.5877852f;
    c.eye = {c.target.x, c.target.y + side * d, 0.809017f * d};
    // 4. Projection and view.
    c.projection = Matrix4::perspective(c.fieldOfView, w / h, 1000.0f, 30000.0f);
    c.view = Matrix4::lookAt(c.eye, c.target, {0.0f, 0.0f, 1.0f});
    // 5. The roll: the start value until its start time, then linearly to the target over 50 ms.
    const ClientBattleState* shown = state();
    const float nowMs = shown != nullptr ? static_cast<float>(shown->playbackMs) : 0.0f;
    c.roll = static_cast<float>(cameraRoll[0]);
    if (cameraRoll[2] > 0) {
        const float start = static_cast<float>(cameraRoll[2]);
        const float from = static_cast<float>(cameraRoll[1]);
        const float t = nowMs <= start ? 0.0f : std::min((nowMs - start) / (kRollSeconds * 1000.0f), 1.0f);
        c.roll = from + (c.roll - from) * t;
    }
    if (std::fabs(c.roll) > 0.1f) {
        c.view = c.view * Matrix4::rotationRadians({0.0f, 1.0f, 0.0f}, c.roll * kViewPi / 180.0f);
    }
    // 6. View-projection and its inverse.
    c.viewProjection = c.projection * c.view;
    c.inverseViewProjection = c.viewProjection;
    c.valid = c.inverseViewProjection.invert();
    // The 3-D battle scene renders with this camera: the characters, shots and objects move with the
    // follow, the zoom, the shake and the roll.
    if (view != nullptr && c.valid) {
        view->useBattleCamera(c.view, c.projection, c.eye, c.target);
    }
}

void ClientBattleManager::battleScreenSize(float& width, float& height) const {
    width = static_cast<float>(getScreenWidth());
    height = static_cast<float>(getScreenHeight());
    if (!(width > 0.0f) || !(height > 0.0f)) {
        width = controls.layout.screenWidth;
        height = controls.layout.screenHeight;
    }
}

void ClientBattleManager::projectToScreen(int32_t x, int32_t y, int32_t z, float& screenX, float& screenY) const {
    const Vector4 v = viewCamera.viewProjection.transformVector4Copy(
        {static_cast<float>(x), -static_cast<float>(y), static_cast<float>(z), 1.0f});
    float nx = -2.0f, ny = 0.0f;
    if (v.w > 0.0f) {
        nx = v.x / v.w;
        ny = v.y / v.w;
    } else if (v.w < 0.0f) {
        // Behind the eye: mirrored and pushed out to the border, so that it never lands inside the screen.
        nx = v.x / -v.w;
        ny = v.y / -v.w;
        const float m = std::max(std::fabs(nx), std::fabs(ny));
        if (m <= 0.0f) {
            nx = -2.0f;
            ny = 0.0f;
        } else if (m < 1.0f) {
            nx /= m;
            ny /= m;
        }
    }
    float w = 0.0f, h = 0.0f;
    battleScreenSize(w, h);
    const float scale = stageContentScale > 0.0f && std::isfinite(stageContentScale) ? stageContentScale : 1.0f;
    screenX = (nx + 1.0f) * 0.5f * w - safeInsets[0] / scale;
    screenY = (1.0f - ny) * 0.5f * h - safeInsets[2] / scale;
}

void ClientBattleManager::arenaReplaced() {
    arenaCellsRestored = 0;
    if (view == nullptr) {
        return;
    }
    view->tileMapView.setMap(mode_.arenaMap());
    arenaCellsRestored = view->tileMapView.refreshChangedCells();
}

} // namespace ql
