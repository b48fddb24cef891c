#include "ui/ClipHolder.h"

#include "render/TextureSlot.h"

namespace ql {

ClipHolder::~ClipHolder() {
    if (clip_ != nullptr) {
        removeChild(clip_.get());
    }
}

void ClipHolder::setClip(std::unique_ptr<MovieClip> clip) {
    if (clip_ != nullptr) {
        removeChild(clip_.get());
    }
    frameTextures_.clear();
    clip_ = std::move(clip);
    if (clip_ != nullptr) {
        addChild(clip_.get());
        applyFrameIndex();
    }
}

void ClipHolder::setFrameIndex(int index) {
    const int previous = frameIndex_;
    frameIndex_ = index;
    if (clip_ == nullptr || index == previous) {
        return;
    }
    applyFrameIndex();
}

void ClipHolder::applyFrameIndex() {
    if (frameIndex_ < 0) {
        clip_->resumeForwardRecursive();
    } else if (frameIndex_ < clip_->getFrameCount()) {
        clip_->gotoAndStop(frameIndex_);
    } else {
        clip_->stopAllRecursive();
    }
}

} // namespace ql
