/*
 * Lays a row's clip over a placeholder of another clip and drives its frames from a clock of its
 * own. The constructor does all the setup and gives up at the first missing piece, leaving
 * content_ null, which makes update do nothing. clear undoes the setup and may be called
 * repeatedly.
 */
#include "ui/ClipPair.h"

#include <cmath>

#include "data/GameData.h"
#include "ui/ClipInit.h"

namespace ql {

ClipPair::ClipPair(const GameData* row, MovieClip* target, bool animate)
    : row_(row), target_(target), animate_(animate) {
    if (row == nullptr || target == nullptr || row->getClipFileName().isEmpty() ||
        row->getClipExportName().isEmpty()) {
        return;
    }
    DisplayObject* placeholder = target->getChildByName(kPlaceholderName);
    const int index = placeholder != nullptr ? target->getChildIndex(placeholder) : -1;
    if (index < 0) {
        return;
    }
    content_ = loadClipInitNamed(row->getClipFileName(), row->getClipExportName());
    if (content_ == nullptr) {
        return;
    }
    content_->setPosition(placeholder->getX(), placeholder->getY());
    content_->setScaleX(placeholder->getScaleX());
    content_->setScaleY(placeholder->getScaleY());
    content_->setInteractive(false);
    content_->gotoAndStop(0);
    // One index above the placeholder; the target gets a plain pointer, and content_ stays the
    // owner.
    target->addChildAt(content_.get(), index + 1);
    placeholder->setVisible(false);
    placeholder_ = placeholder;
}

ClipPair::~ClipPair() { clear(); }

void ClipPair::clear() {
    if (content_ != nullptr) {
        // Taken off the display list before deletion, so the target keeps no pointer to a dead
        // clip.
        content_->removeFromParent();
        content_.reset();
    }
    if (placeholder_ != nullptr) {
        placeholder_->setVisible(true);
        placeholder_ = nullptr;
    }
}

void ClipPair::update(float dt) {
    // Written as !(dt > 0) so that NaN is refused too.
    if (!animate_ || content_ == nullptr || !(dt > 0.0f) || !std::isfinite(dt)) {
        return;
    }
    time_ += dt;
    const int frames = content_->getFrameCount();
    const float step = content_->getSecondsPerFrame();
    if (frames <= 1 || !(step > 0.0f) || !std::isfinite(step)) {
        return;
    }
    const float duration = step * static_cast<float>(frames);
    // With 4 frames of 0.1 s, a time of 0.95 wraps to 0.15 and shows frame 1.
    time_ = std::fmod(time_, duration);
    const int frame = static_cast<int>(time_ / step);
    // Rounding in the division can yield frames itself, hence the cap.
    content_->gotoAndStop(frame < frames ? frame : frames - 1);
}

} // namespace ql
