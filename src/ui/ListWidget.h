#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"

// A widget listing rows (display objects with a sort value and a name) one under another, with pages made
// on demand by a page controller. It owns its rows, its pages, a header and a footer; the selected row is
// an index, -1 when none.

namespace ql {

// Makes the pages of a paged list: page 0 from the controller's data; page 1 has no object of its own.
class PageController {
public:
    using Maker = std::function<std::unique_ptr<DisplayObject>(int data)>;
    PageController(Maker maker, int data) : maker_(std::move(maker)), data_(data) {}
    std::unique_ptr<DisplayObject> makeFirstPage() const { return maker_ ? maker_(data_) : nullptr; }

private:
    Maker maker_;
    int data_;
};

// What a page that does not exist is reported to besides the error log (none by default).
void setPageErrorHook(std::function<void(int page)> hook);
// Page 0 made by the controller; page 1: null; any other page: an error naming it (and the hook), null.
std::unique_ptr<DisplayObject> createPage(const PageController& controller, int page);

class GameData;

struct ListRow {
    std::unique_ptr<DisplayObject> object;
    int value = 0;
    String name;
    // The data row the item shows (null when it shows none).
    const GameData* dataRow = nullptr;
};

class ListWidget : public ScalableWidget {
public:
    static constexpr float kRowHeight = 28.0f;

    ListWidget() = default;
    ~ListWidget() override;

    // Appends a row under the others (shown as the widget's child).
    DisplayObject* addRow(std::unique_ptr<DisplayObject> object, int value, const String& name);
    // The same for an item showing a data row.
    DisplayObject* addRow(std::unique_ptr<DisplayObject> object, int value, const String& name, const GameData* dataRow);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const ListRow& row(int index) const { return rows_[static_cast<size_t>(index)]; }
    // Puts the rows back one under another in their list order.
    void layoutRows();
    // The rows in a new order (the objects move with them); used by sortListItems.
    std::vector<ListRow>& rows() { return rows_; }

    // The page shown: made through the controller (the previous page is kept in the page list, hidden).
    // False when the page has no object.
    bool showPage(const PageController& controller, int page);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    DisplayObject* currentPage() const { return pages_.empty() || !pageShown_ ? nullptr : pages_.back().get(); }

    void setHeader(std::unique_ptr<DisplayObject> header);
    void setFooter(std::unique_ptr<DisplayObject> footer);
    int selectedIndex() const { return selected_; }
    // -1 or a row index; false (nothing changes) for another value.
    bool select(int index);

    // How many rows the list shows from row `first` on: the stored count while the list has no rows, else
    // max(stored count, rows - first + 4) kept within 3 .. 5.
    static int32_t visibleRowCount(int32_t storedCount, int32_t rows, int32_t first);
    int32_t visibleRowCount(int32_t first) const { return visibleRowCount(shownRowCount_, rowCount(), first); }
    void setShownRowCount(int32_t count) { shownRowCount_ = count; }
    int32_t shownRowCount() const { return shownRowCount_; }

private:
    int32_t shownRowCount_ = 0;
    std::vector<ListRow> rows_;
    std::vector<std::unique_ptr<DisplayObject>> pages_;
    std::unique_ptr<DisplayObject> header_;
    std::unique_ptr<DisplayObject> footer_;
    int selected_ = -1;
    bool pageShown_ = false;
};

// The list's rows sorted by order 0 (value, highest first; equal values by name) or 1 (name, then value),
// stable, and laid out again in that order. False for another order (the rows stay).
bool sortListItems(ListWidget& list, int order);

} // namespace ql
