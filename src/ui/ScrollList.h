#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// Rows of a list screen: stacked down a scroll view, each centred across the list and overlapping the
// one above by kRowOverlap units (their frames share an edge); and rows ordered by priority, reused from
// one rebuild to the next.

namespace ql {

class ClipWidget;
class ScrollView;

class ScrollList {
public:
    static constexpr float kRowOverlap = 5.0f;

    // A list as wide as `width` in `view` (which must outlive the list).
    ScrollList(ScrollView& view, float width);
    ~ScrollList();
    ScrollList(const ScrollList&) = delete;
    ScrollList& operator=(const ScrollList&) = delete;

    // Owned from now on; placed at x = (list width - row width) / 2 (from the row's own left edge) and at
    // the running y, which then advances by the row's height less the overlap. The scrolled area follows.
    DisplayObject* appendCentredRow(std::unique_ptr<DisplayObject> row);
    // The same, the row found again by `key` (scrollToItem).
    DisplayObject* appendCentredRow(std::unique_ptr<DisplayObject> row, const String& key);
    // Scrolls the view so that the first row whose key is `key` is at the top (as far as the scrolled area
    // lets it), over `duration` seconds (0: at once). False, and no scrolling, when no row has that key.
    bool scrollToItem(const String& key, float duration = 0.0f);
    // The top of the row at `index` in the scrolled area.
    float rowTop(int index) const { return tops_[static_cast<size_t>(index)]; }
    float runningY() const { return y_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    DisplayObject* rowAt(int index) const { return rows_[static_cast<size_t>(index)].get(); }

private:
    ScrollView& view_;
    std::vector<std::unique_ptr<DisplayObject>> rows_;
    std::vector<String> keys_;  // per row (empty: no key)
    std::vector<float> tops_;   // per row
    float width_ = 0.0f;
    float y_ = 0.0f;
};

// An item of a priority list: its priority and how it fills a row.
struct PriorityItem {
    int priority = 0;
    std::function<void(DisplayObject& row)> bind;
};

// Sorts the items by priority, highest first (ties keep their order); each fills the row at its index in
// `rows` (made with `makeRow` and appended when missing), which is added to the owner's clip at x = half the
// clip's width and the running y; returns the y below the last row. Rows beyond the items are left as
// they are. The items are consumed.
float rebuildPriorityRows(ClipWidget& owner, std::vector<PriorityItem> items, std::vector<std::unique_ptr<DisplayObject>>& rows,
                          float startY, const std::function<std::unique_ptr<DisplayObject>()>& makeRow);

} // namespace ql
