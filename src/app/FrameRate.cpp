/*
 * Checks preset indexes and rates, then reads or writes the shared FramePacing record; the class
 * holds no values of its own.
 */
#include "app/FrameRate.h"

#include "core/Log.h"
#include "render/device/metal/MetalView.h"

namespace ql {

namespace {
constexpr const char* kBadPreset = "FrameRate: no such preset or not a frame rate";
} // namespace

FrameRate& FrameRate::instance() {
    static FrameRate rate;
    return rate;
}

void FrameRate::selectPreset(int index) {
    if (index < 0 || index >= kPresetCount) {
        reportError(kBadPreset, false);
        return;
    }
    FramePacing::instance().selectPreset(index);
}

void FrameRate::setPreset(int index, double framesPerSecond) {
    // The negated comparison also refuses NaN, which a plain test for zero or less would let
    // through.
    if (index < 0 || index >= kPresetCount || !(framesPerSecond > 0.0)) {
        reportError(kBadPreset, false);
        return;
    }
    FramePacing::instance().fpsPresets[index] = framesPerSecond;
}

double FrameRate::current() const {
    return FramePacing::instance().maxFps;
}

double FrameRate::preset(int index) const {
    return index >= 0 && index < kPresetCount ? FramePacing::instance().fpsPresets[index] : 0.0;
}

float FrameRate::interval() const {
    return FramePacing::instance().frameTime;
}

void FrameRate::reset() {
    FramePacing& pacing = FramePacing::instance();
    pacing.maxFps = 60.0;
    for (double& preset : pacing.fpsPresets) {
        preset = 60.0;
    }
    // interval() reads this field and does not derive it from maxFps, so the two have to be set
    // together.
    pacing.frameTime = 1.0f / 60.0f;
}

} // namespace ql
