#include "app/FrameRate.h"

#include "core/Log.h"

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
    current_ = presets_[index];
    interval_ = static_cast<float>(1.0 / current_);
}

void FrameRate::setPreset(int index, double framesPerSecond) {
    if (index < 0 || index >= kPresetCount || !(framesPerSecond > 0.0)) {
        reportError(kBadPreset, false);
        return;
    }
    presets_[index] = framesPerSecond;
}

void FrameRate::reset() {
    *this = FrameRate();
}

} // namespace ql
