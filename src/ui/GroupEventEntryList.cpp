#include "ui/GroupEventEntryList.h"

#include <algorithm>

#include "core/Log.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

GroupEventEntryList::Entry::~Entry() = default;

GroupEventEntryList::~GroupEventEntryList() {
    while (!rows_.empty()) {
        rows_.pop_back();
    }
    if (list_ != nullptr) {
        list_->removeAll();
        list_->view().removeFromParent();
    }
}

bool GroupEventEntryList::create(MovieClip& layer, ClipWidget* owner, const char* placeholder) {
    TextField* field = list_ == nullptr && placeholder != nullptr ? layer.findTextField(placeholder) : nullptr;
    if (field == nullptr) {
        debugLog(String::format("group event entries: no placeholder '%s'", placeholder != nullptr ? placeholder : "").c_str());
        return false;
    }
    Sprite* parent = field->getParent();
    auto* owningClip = parent != nullptr && parent->isMovieClip() ? static_cast<MovieClip*>(parent) : nullptr;
    if (owningClip == nullptr) {
        return false;
    }
    // The field's box, where the field stands.
    const QuadRect box = field->getBox();
    auto view = std::make_unique<ScrollView>(std::max(box.right - box.left, 1.0f), std::max(box.bottom - box.top, 1.0f));
    view->setMatrix(field->getMatrix());
    view->setPositionRounded(field->getX() + box.left, field->getY() + box.top);
    view->setScrollerByteOption(0);
    view->setScrollerIntOption(list_layout::kListAlignment);
    view->extraMargin = 0.0f;
    ScrollView& shown = *view;
    list_ = std::make_unique<ListLayout>(std::move(view), ListLayout::kVertical);
    const int index = owningClip->getChildIndex(field);
    std::unique_ptr<DisplayObject> removed = owningClip->removeChildInstance(field);
    if (removed == nullptr) {
        field->removeFromParent();
    }
    owningClip->addChildAt(&shown, index);
    rows_.reserve(kInitialCapacity);
    owner_ = owner;
    layer.setInteractive(true);
    return true;
}

void GroupEventEntryList::setEntries(const std::vector<const Entry*>& entries) {
    if (list_ == nullptr) {
        return;
    }
    list_->removeAll();
    while (!rows_.empty()) {
        rows_.pop_back(); // the last first
    }
    if (!entries.empty() && entries.front() != nullptr) {
        style_ = entries.front()->wantsWideRows() ? kWideStyle : kNarrowStyle;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == nullptr || !makeRow_) {
            continue;
        }
        std::unique_ptr<DisplayObject> row = makeRow_(*entries[i], static_cast<int>(i), style_);
        if (row != nullptr) {
            list_->addItem(row.get());
            rows_.push_back(std::move(row));
        }
    }
    layout();
}

void GroupEventEntryList::layout() {
    if (list_ == nullptr) {
        return;
    }
    list_->layoutItems(1, false, false, 0.0f, 0.0f);
    list_->extendClip(0.0f);
}

} // namespace ql
