/*
 * Stacks rows downwards in two ways. ScrollList owns its rows, gives the view plain pointers to
 * them and sets the scrolled area itself after each append. rebuildPriorityRows works on rows the
 * caller keeps, filling and placing them again in priority order on each call.
 */
#include "ui/ScrollList.h"

#include <algorithm>

#include "ui/ClipWidget.h"
#include "ui/ScrollView.h"

namespace ql {

ScrollList::ScrollList(ScrollView& view, float width) : view_(view), width_(width) {}

ScrollList::~ScrollList() {
    // The view holds plain pointers, so the rows must leave it before rows_ frees them.
    for (const std::unique_ptr<DisplayObject>& row : rows_) {
        view_.removeContent(row.get());
    }
}

DisplayObject* ScrollList::appendCentredRow(std::unique_ptr<DisplayObject> row) {
    return appendCentredRow(std::move(row), String());
}

bool ScrollList::scrollToItem(const String& key, float duration) {
    for (size_t i = 0; i < keys_.size(); ++i) {
        // Rows without a key are passed over, so an empty key finds nothing. With duplicate keys
        // the earliest row wins.
        if (!keys_[i].isEmpty() && keys_[i] == key) {
            view_.scrollTo(0.0f, tops_[i], duration);
            return true;
        }
    }
    return false;
}

DisplayObject* ScrollList::appendCentredRow(std::unique_ptr<DisplayObject> row, const String& key) {
    if (row == nullptr) {
        return nullptr;
    }
    // keys_, tops_ and rows_ share one index per row; a null row has to return before the first
    // push to keep them in step.
    keys_.push_back(key);
    tops_.push_back(y_);
    const QuadRect box = row->getBounds();
    const float rowWidth = box.right - box.left, rowHeight = box.bottom - box.top;
    // The row's own origin may not be its left edge: move the box, not the origin.
    row->setPosition((width_ - rowWidth) * 0.5f - (box.left - row->getX()), y_ - (box.top - row->getY()));
    view_.addContent(row.get());
    // Rows 60 and 50 high get tops 0 and 55 and leave y_ at 100. Adding the overlap back gives
    // 105, the bottom edge of the last row.
    y_ += rowHeight - kRowOverlap;
    view_.updateContentSize(width_, std::max(y_ + kRowOverlap, 0.0f));
    rows_.push_back(std::move(row));
    return rows_.back().get();
}

float rebuildPriorityRows(ClipWidget& owner, std::vector<PriorityItem> items, std::vector<std::unique_ptr<DisplayObject>>& rows,
                          float startY, const std::function<std::unique_ptr<DisplayObject>()>& makeRow) {
    std::stable_sort(items.begin(), items.end(),
                     [](const PriorityItem& a, const PriorityItem& b) { return a.priority > b.priority; });
    const MovieClip* clip = owner.getClip();
    float halfWidth = 0.0f;
    if (clip != nullptr) {
        const QuadRect box = const_cast<MovieClip*>(clip)->getBounds();
        halfWidth = (box.right - box.left) * 0.5f;
    }
    float y = startY;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i >= rows.size()) {
            std::unique_ptr<DisplayObject> made = makeRow ? makeRow() : nullptr;
            // Without a new row the remaining items are dropped, and the y reached so far is
            // returned.
            if (made == nullptr) {
                break;
            }
            rows.push_back(std::move(made));
        }
        DisplayObject& row = *rows[i];
        // Filled before it is measured, because the content may change the row's height and with
        // it the place of the next row.
        if (items[i].bind) {
            items[i].bind(row);
        }
        if (row.getParent() == nullptr) {
            owner.addChildToClip(&row);
        }
        row.setPosition(halfWidth, y);
        const QuadRect box = row.getBounds();
        y += box.bottom - box.top;
    }
    return y;
}

} // namespace ql
