#pragma once

#include <cstdint>

// The battle camera's focus in world-layer units (48 across and 36 down per tile, 0.16 and 0.12 per logic
// unit): kept inside the arena so that the view never shows much beyond it, and eased toward the followed
// object by a follow factor that is high (slow) when the focus starts to move and relaxes while it keeps
// moving. The factor is applied once per frame. Main thread only.

namespace ql {

// What the view can show: the stage's size in its layout units (the controls' layout's, whatever the
// screen's pixels), its content scale and safe-area insets (pixels), the camera's zoom, the screen's side
// margin and top band, and the arena's size (world-layer units).
struct CameraBounds {
    float stageWidth = 1024.0f, stageHeight = 576.0f;
    float contentScale = 1.0f;
    float insetLeft = 0.0f, insetRight = 0.0f, insetTop = 0.0f, insetBottom = 0.0f;
    float baseZoom = 1.0f;
    float sideMargin = 0.0f;
    float topBand = 0.0f;
    float cameraOffset = 0.0f; // in steps of 72 units
    float arenaWidth = 0.0f, arenaHeight = 0.0f;
};

struct BattleCamera {
    static constexpr float kFastLimit = 14.0f;
    static constexpr float kSlowLimit = 4.5f;
    float focus[2] = {-1.0f, -1.0f}; // -1, -1: never placed
    float follow = 0.0f;
    int32_t moves = 0; // frames in which the focus moved (for the status lines)

    // Moves (fx, fy) so that the view stays over the arena; an arena narrower than the view is centred.
    static void keepInArena(float& fx, float& fy, const CameraBounds& bounds);
    // Half the visible height in world-layer units: the stage less its top and bottom insets (in points of
    // the content scale, 0 counting as 0.1), over the resting zoom.
    static float visibleHalfHeight(const CameraBounds& bounds);
    // One frame toward (fx, fy): a camera never placed jumps there. freeFocus (a spectator's free view)
    // limits the step; watched battles (viewerKind 1 or 2) follow at a fixed factor.
    void easeTo(float fx, float fy, float dt, bool freeFocus, int32_t viewerKind);
    bool placed() const { return !(focus[0] < 0.0f && focus[1] < 0.0f); }
};

} // namespace ql
