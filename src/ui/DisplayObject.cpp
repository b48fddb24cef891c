#include "ui/DisplayObject.h"

#include <algorithm>

namespace ql {

DisplayObject::~DisplayObject() {
    removeFromParent();
}

void DisplayObject::removeFromParent() {
    if (parent_ != nullptr) {
        parent_->removeChild(this);
    }
}

Sprite::~Sprite() {
    for (DisplayObject* child : children_) {
        child->parent_ = nullptr;
    }
    children_.clear();
}

void Sprite::addChild(DisplayObject* child) {
    if (child == nullptr || child == this) {
        return;
    }
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(child);
}

bool Sprite::removeChild(DisplayObject* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        return false;
    }
    (*it)->parent_ = nullptr;
    children_.erase(it);
    return true;
}

DisplayObject* Sprite::getChildAt(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

void TextField::setText(const String& text) {
    if (!(text == text_)) {
        text_ = text;
    }
}

} // namespace ql
