/*
 * Works out where the battle view looks. keepInArena limits a wanted focus by what the stage can
 * show, and easeTo moves the stored focus one frame toward a target. The limiting changes only its
 * two arguments, and easeTo does not repeat it, so a target that must stay over the arena has to
 * be limited before it is passed on.
 */
#include "battle_view/state/BattleCamera.h"

#include <algorithm>
#include <cmath>

namespace ql {

namespace {

// Half of what the view shows along one axis: the stage's length (layout units) less its two insets
// (pixels, taken into layout units by the content scale, 0 counting as 0.1), over the resting zoom.
float visibleHalf(float stageLength, float insets, const CameraBounds& b) {
    const float scale = b.contentScale > 0.0f && std::isfinite(b.contentScale) ? b.contentScale : 0.1f;
    const float zoom = b.baseZoom > 0.01f && std::isfinite(b.baseZoom) ? b.baseZoom : 1.0f;
    return (stageLength - std::trunc(insets / scale)) * 0.5f / zoom;
}

} // namespace

float BattleCamera::visibleHalfHeight(const CameraBounds& b) {
    return visibleHalf(b.stageHeight, b.insetTop + b.insetBottom, b);
}

void BattleCamera::keepInArena(float& fx, float& fy, const CameraBounds& b) {
    const float halfWidth = visibleHalf(b.stageWidth, b.insetLeft + b.insetRight, b);
    const float halfHeight = visibleHalfHeight(b);
    const float m = b.sideMargin + 72.0f;
    // Holds just when the range below is not empty, as std::clamp requires. With halfWidth 512, no
    // side margin and an arena 2880 wide, m is 72 and fx stays within 440 to 2440.
    if (halfWidth - m < m + (b.arenaWidth - halfWidth)) {
        fx = std::clamp(fx, halfWidth - m, b.arenaWidth - halfWidth + m);
    } else {
        fx = std::trunc(b.arenaWidth / 2.0f);
    }
    const float low = halfHeight - (b.topBand + 249.59999f);
    const float high = b.topBand + 201.59999f + (b.arenaHeight - halfHeight);
    const float shift = b.cameraOffset * 72.0f;
    // The limits apply to the focus with the camera offset added, so the offset is taken off
    // again. The max leaves a too short arena the single position low.
    fy = std::clamp(fy + shift, low, std::max(low, high)) - shift;
}

void BattleCamera::easeTo(float fx, float fy, float dt, bool freeFocus, int32_t viewerKind) {
    if (!std::isfinite(fx) || !std::isfinite(fy)) {
        return;
    }
    if (!placed()) {
        focus[0] = fx;
        focus[1] = fy;
        ++moves;
        return;
    }
    const float d = std::hypot(fx - focus[0], fy - focus[1]);
    const float step = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    if (d <= 0.5f) {
        // Zero also arms the restart at 0.99 for the next larger distance; from there 0.1 is lost
        // per second, down to 0.6 after 3.9 seconds.
        follow = 0.0f;
    } else if (follow < 0.5f) {
        follow = 0.99f;
    } else {
        follow = std::max(follow - step * 0.1f, 0.6f);
    }
    if (viewerKind == 1 || viewerKind == 2) {
        follow = freeFocus ? 0.86f : 0.93f;
    }
    float nx = focus[0] * follow + fx * (1.0f - follow);
    float ny = focus[1] * follow + fy * (1.0f - follow);
    if (freeFocus) {
        const float limit = d > 384.0f ? kFastLimit : kSlowLimit;
        const float moved = std::hypot(nx - focus[0], ny - focus[1]);
        if (moved > limit) {
            nx = focus[0] + (nx - focus[0]) / moved * limit;
            ny = focus[1] + (ny - focus[1]) / moved * limit;
        }
    }
    if (nx != focus[0] || ny != focus[1]) {
        ++moves;
    }
    focus[0] = nx;
    focus[1] = ny;
}

} // namespace ql
