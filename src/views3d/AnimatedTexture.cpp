#include "views3d/AnimatedTexture.h"

#include <cmath>

namespace ql {

FlipBookTexture::FlipBookTexture(std::vector<std::shared_ptr<GpuTexture>> frames, float frameSeconds)
    : frames_(std::move(frames)), frameSeconds_(std::isfinite(frameSeconds) ? frameSeconds : 0.0f) {
    if (!frames_.empty()) {
        slot_.texture = frames_[0];
    }
}

void FlipBookTexture::advance(float dt) {
    if (frames_.empty() || frameSeconds_ <= 0.0f || !std::isfinite(dt) || dt <= 0.0f) {
        return;
    }
    // The time is kept within one round so that it never grows past float precision.
    const float round = frameSeconds_ * static_cast<float>(frames_.size());
    time_ = std::fmod(time_ + dt, round);
    if (!(time_ >= 0.0f)) {
        time_ = 0.0f;
    }
    size_t frame = static_cast<size_t>(time_ / frameSeconds_);
    if (frame >= frames_.size()) {
        frame = frames_.size() - 1; // rounding at the round's end
    }
    frame_ = frame;
    slot_.texture = frames_[frame_];
}

} // namespace ql
