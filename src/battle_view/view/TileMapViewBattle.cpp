#include <algorithm>
#include <cmath>

#include "battle_view/view/TileMapView.h"

namespace ql {

namespace {

// The eased value of one colour term: within 0.01 of the target it snaps; with c >= 1 (c the time
// constant in frames times the frames this step lasts) it moves a 1/c share of the way; else it stays.
float tileViewEase(float value, float target, float c) {
    if (std::fabs(value - target) < 0.01f) {
        return target;
    }
    return c >= 1.0f ? ((c - 1.0f) * value + target) / c : value;
}

uint8_t tileViewByte(float value) {
    return static_cast<uint8_t>(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 255.0f));
}

} // namespace

int32_t TileMapView::cyclePhaseAt(int32_t tick) {
    const int32_t t = std::max(0, tick);
    if (t / 20 - (t / 120) * 6 == 5) {
        return 1;
    }
    return (t / 60) % 2 == 0 ? 2 : 0;
}

void TileMapView::updateBattleTiles(bool playing, bool darkened, int32_t tick, float pulse, float dt,
                                    int (*random)()) {
    const float step = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    if (++sparkleCounter >= sparklePeriod) {
        sparkleCounter = 0;
        sparklePeriod = (random != nullptr ? (random() & 0x7fffffff) % 300 : 0) + 200;
    }
    std::array<float, 3> target{140.0f, 140.0f, 255.0f};
    easeFrames = 10.0f;
    if (darkened) {
        target = {55.0f, 55.0f, 85.0f};
        easeFrames = 6.0f;
    } else if (playing) {
        target = {255.0f, 255.0f, 255.0f};
        easeFrames = 40.0f;
    }
    // c is the time constant in frames scaled by this frame's length in 60ths of a second; a bad frame
    // time counts as 0 (the colour holds).
    const float c = step * easeFrames * 60.0f;
    for (int i = 0; i < 3; ++i) {
        layerAdd[i] = tileViewEase(layerAdd[i], 0.0f, c);
        layerMultiply[i] = tileViewEase(layerMultiply[i], target[i], c);
    }
    sparkleSoundTimer = std::max(0.0f, sparkleSoundTimer - step);
    highlightTimer = std::max(0.0f, highlightTimer - step);
    const int32_t phase = cyclePhaseAt(tick);
    if (phase != cyclePhase) {
        cyclePhase = phase;
        ++cyclePhaseChanges;
    }
    float red = std::trunc(layerAdd[0]);
    if (pulse > 0.0f && std::isfinite(pulse)) {
        red = std::min(255.0f, red + std::trunc(pulse * 0.1f * 255.0f * 1.3f));
    }
    layerColour = {tileViewByte(red),
                   tileViewByte(layerAdd[1]),
                   tileViewByte(layerAdd[2]),
                   tileViewByte(layerMultiply[0]),
                   tileViewByte(layerMultiply[1]),
                   tileViewByte(layerMultiply[2])};
}

} // namespace ql
