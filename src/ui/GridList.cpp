/*
 * Places new children in a widget's clip while the widget keeps ownership of them: grid items go
 * to the next free cell, buttons are also registered with the widget. Both adders refuse to work
 * without a clip, so the clip has to be set up first. The holder at the end owns nothing and only
 * switches visibility.
 */
#include "ui/GridList.h"

#include <cmath>

namespace ql {

GridList::GridList() = default;

bool GridList::addItem(std::unique_ptr<DisplayObject> item) {
    if (item == nullptr || getClip() == nullptr) {
        return false;
    }
    DisplayObject* shown = item.get();
    items_.push_back(std::move(item));
    addChildToClip(shown);
    const QuadRect box = shown->getBounds();
    const float w = box.right - box.left;
    const float h = box.bottom - box.top;
    // The cell size is the item's own, so the grid lines up only for items of equal size. The
    // third 100 by 40 item (column 0, row 1) lands at 50, 60.
    shown->setPosition(std::round(w * 0.5f + w * static_cast<float>(column_)),
                       std::round(h * 0.5f + h * static_cast<float>(row_)));
    if (++column_ >= kColumns) {
        column_ = 0;
        ++row_;
    }
    return true;
}

ButtonList::ButtonList() = default;

ButtonList::~ButtonList() {
    deleteButtons(); // unlists them (they are not clip instances); they go with owned_
}

GameButton* ButtonList::addButton(const QuadRect& rect) {
    if (getClip() == nullptr) {
        return nullptr;
    }
    auto button = std::make_unique<GameButton>();
    GameButton* made = button.get();
    made->setHitRect(rect);
    registerButton(made);
    addChildToClip(made);
    owned_.push_back(std::move(button));
    return made;
}

void ToggleHolder::setVisible(bool visible) {
    if (object_ == nullptr) {
        return;
    }
    object_->setVisible(visible);
    MovieClip* clip = nullptr;
    if (object_->isMovieClip()) {
        clip = static_cast<MovieClip*>(object_);
    } else if (object_->isClipWidget()) {
        clip = static_cast<ClipWidget*>(object_)->getClip();
    }
    if (clip != nullptr) {
        if (DisplayObject* part = clip->getChildByName(kPartName)) {
            part->setVisible(visible);
        }
    }
}

} // namespace ql
