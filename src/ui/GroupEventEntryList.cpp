/*
 * Puts a vertical scroll area where a placeholder text field stood and fills it with rows from the
 * caller's RowMaker. create must succeed first, since setEntries and layout return at once without
 * view_. setEntries replaces the rows and ends in layout, which stacks them from the top. The view
 * gets raw pointers to rows that rows_ owns, so its content is cleared before rows are deleted.
 */
#include "ui/GroupEventEntryList.h"

#include <algorithm>

#include "core/Log.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

GroupEventEntryList::Entry::~Entry() = default;

GroupEventEntryList::GroupEventEntryList(RowMaker makeRow) : makeRow_(std::move(makeRow)) {
    rows_.reserve(kInitialCapacity);
}

GroupEventEntryList::~GroupEventEntryList() {
    if (view_ != nullptr) {
        view_->clearContent();
    }
    while (!rows_.empty()) {
        rows_.pop_back();
    }
    if (view_ != nullptr && view_->getParent() != nullptr) {
        view_->removeFromParent();
    }
}

bool GroupEventEntryList::create(MovieClip& layer, ClipWidget* owner, const char* placeholder) {
    TextField* field = view_ == nullptr && placeholder != nullptr ? layer.findTextField(placeholder) : nullptr;
    Sprite* parent = field != nullptr ? field->getParent() : nullptr;
    auto* holder = parent != nullptr && parent->isMovieClip() ? static_cast<MovieClip*>(parent) : nullptr;
    if (holder == nullptr) {
        debugLog(String::format("group event entries: no placeholder '%s'", placeholder != nullptr ? placeholder : "").c_str());
        return false;
    }
    // The field's box, where the field stands.
    const QuadRect box = field->getBox();
    width_ = std::max(box.right - box.left, 1.0f);
    height_ = std::max(box.bottom - box.top, 1.0f);
    view_ = std::make_unique<ScrollView>(width_, height_);
    view_->setMatrix(field->getMatrix());
    // Set after the matrix, so that the box's corner decides the position: a field at x 30 whose
    // box starts at -10 puts the area at 20.
    view_->setPositionRounded(field->getX() + box.left, field->getY() + box.top);
    view_->setScrollX(false);
    view_->setScrollY(true);
    view_->setScrollerByteOption(0);
    view_->setScrollerIntOption(kAreaAlignment);
    view_->extraMargin = 0.0f;
    const int index = holder->getChildIndex(field);
    std::unique_ptr<DisplayObject> removed = holder->removeChildInstance(field);
    if (removed == nullptr) {
        field->removeFromParent();
    }
    // The holder gets a raw pointer and view_ stays the owner, which is why the destructor takes
    // the view out of its parent.
    holder->addChildAt(view_.get(), index);
    owner_ = owner;
    layer.setInteractive(true);
    return true;
}

void GroupEventEntryList::setEntries(const std::vector<const Entry*>& entries) {
    if (view_ == nullptr) {
        return;
    }
    view_->clearContent();
    while (!rows_.empty()) {
        rows_.pop_back(); // the last first
    }
    // With no entries, or a null first one, the style of the previous call stays.
    if (!entries.empty() && entries.front() != nullptr) {
        style_ = entries.front()->wantsWideRows() ? kWideStyle : kNarrowStyle;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == nullptr || !makeRow_) {
            continue;
        }
        // The index is the entry's place in the list, not the row's: with a null at 1, the entry
        // at 2 becomes row 1 but is still built with 2.
        if (std::unique_ptr<ScalableWidget> row = makeRow_(*entries[i], static_cast<int>(i), style_)) {
            rows_.push_back(std::move(row));
        }
    }
    layout(0.0f);
}

void GroupEventEntryList::layout(float dt) {
    if (view_ == nullptr) {
        return;
    }
    view_->clearContent();
    float top = 0.0f;
    for (const std::unique_ptr<ScalableWidget>& row : rows_) {
        view_->addContent(row.get());
        row->update(dt);
        // Centred across, its top where the rows above end (its box measured without its translation).
        const QuadRect box = row->getBoundsIn(nullptr);
        const float height = box.bottom - box.top;
        // In an area 200 wide, two rows with boxes of -50..50 by -20..20 both go to x 100, the
        // first at y 20 and the second at y 60.
        row->setPosition(width_ * 0.5f - (box.left + box.right) * 0.5f, top + height * 0.5f - (box.top + box.bottom) * 0.5f);
        top += height;
    }
    view_->updateContentSize();
    view_->setClipRect(QuadRect{0.0f, 0.0f, width_, height_});
}

} // namespace ql
