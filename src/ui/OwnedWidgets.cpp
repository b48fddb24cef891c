#include "ui/OwnedWidgets.h"

#include "ui/MovieClip.h"

namespace ql {

OwnedListWidget::~OwnedListWidget() {
    while (!owned_.empty()) {
        owned_.back()->removeFromParent();
        owned_.pop_back(); // the last first
    }
}

DisplayObject* OwnedListWidget::addOwned(std::unique_ptr<DisplayObject> child) {
    if (child == nullptr) {
        return nullptr;
    }
    addChild(child.get());
    owned_.push_back(std::move(child));
    return owned_.back().get();
}

OwnedClipSprite::~OwnedClipSprite() {
    if (shown_ != nullptr) {
        shown_->removeFromParent();
    }
    shown_ = nullptr;
}

MovieClip* OwnedClipSprite::addClip(std::unique_ptr<MovieClip> clip) {
    if (clip == nullptr) {
        return nullptr;
    }
    if (shown_ != nullptr) {
        shown_->removeFromParent();
    }
    shown_ = clip.get();
    addChild(shown_);
    clips_.push_back(std::move(clip));
    return shown_;
}

BufferedSprite::~BufferedSprite() {
    reset();
}

void BufferedSprite::reset() {
    for (int slot = 0; slot < 2; ++slot) {
        if (records_[slot] != nullptr) {
            records_[slot]->removeFromParent();
            records_[slot].reset();
        }
        for (auto& object : arrays_[slot]) {
            object->removeFromParent();
        }
        arrays_[slot].clear();
    }
    scale_ = 1.0f;
}

void BufferedSprite::setRecord(int slot, std::unique_ptr<DisplayObject> record) {
    if (slot != 0 && slot != 1) {
        return;
    }
    if (records_[slot] != nullptr) {
        records_[slot]->removeFromParent();
    }
    records_[slot] = std::move(record);
    if (records_[slot] != nullptr) {
        addChild(records_[slot].get());
    }
}

void BufferedSprite::addToArray(int slot, std::unique_ptr<DisplayObject> object) {
    if ((slot != 0 && slot != 1) || object == nullptr) {
        return;
    }
    addChild(object.get());
    arrays_[slot].push_back(std::move(object));
}

} // namespace ql
