/*
 * Shows owned rows, pages, a header and a footer as children of one widget. The widget's members
 * own each object while the display tree refers to it by raw pointer, so an object is taken off
 * its parent before it is deleted. Adding a row, changing the header or footer and sorting all end
 * in layoutRows, which derives every position from the list order. Pages stay outside that layout:
 * showPage appends each new one and tracks whether the last is on view.
 */
#include "ui/ListWidget.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "core/SmallMath.h"

namespace ql {

namespace {
// A function-local static is built on first use, so a hook can be set even while other statics are
// still being initialised.
std::function<void(int)>& pageErrorHook() {
    static std::function<void(int)> hook;
    return hook;
}
} // namespace

void setPageErrorHook(std::function<void(int page)> hook) { pageErrorHook() = std::move(hook); }

std::unique_ptr<DisplayObject> createPage(const PageController& controller, int page) {
    if (page == 0) {
        return controller.makeFirstPage();
    }
    // Having no object is normal for this page, so it returns before the error report below.
    if (page == 1) {
        return nullptr;
    }
    reportError(String::format("no page %d in a paged list", page));
    // An empty std::function throws when called, hence the test.
    if (pageErrorHook()) {
        pageErrorHook()(page);
    }
    return nullptr;
}

ListWidget::~ListWidget() {
    // Rows, pages, then header and footer; the widget's own parts go last.
    for (ListRow& row : rows_) {
        if (row.object != nullptr) {
            row.object->removeFromParent();
        }
    }
    rows_.clear();
    for (auto& page : pages_) {
        page->removeFromParent();
    }
    pages_.clear();
    for (auto* owned : {&header_, &footer_}) {
        if (*owned != nullptr) {
            (*owned)->removeFromParent();
            owned->reset();
        }
    }
}

DisplayObject* ListWidget::addRow(std::unique_ptr<DisplayObject> object, int value, const String& name) {
    return addRow(std::move(object), value, name, nullptr);
}

DisplayObject* ListWidget::addRow(std::unique_ptr<DisplayObject> object, int value, const String& name,
                                  const GameData* dataRow) {
    // Refusing null here lets layoutRows use each row's object unchecked.
    if (object == nullptr) {
        return nullptr;
    }
    DisplayObject* shown = object.get();
    addChild(shown);
    rows_.push_back({std::move(object), value, name, dataRow});
    layoutRows();
    return shown;
}

// With a header and three rows of height 28, the rows land at 28, 56 and 84 and the footer at 112;
// without the header everything moves up by 28.
void ListWidget::layoutRows() {
    const float top = header_ != nullptr ? kRowHeight : 0.0f;
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].object->setPosition(0.0f, top + kRowHeight * static_cast<float>(i));
    }
    if (footer_ != nullptr) {
        footer_->setPosition(0.0f, top + kRowHeight * static_cast<float>(rows_.size()));
    }
}

bool ListWidget::showPage(const PageController& controller, int page) {
    std::unique_ptr<DisplayObject> made = createPage(controller, page);
    // The previous page is hidden even when no new one was made, so after a false return
    // currentPage() is null. Asking for the same page number again makes another object.
    if (pageShown_ && !pages_.empty()) {
        pages_.back()->setVisible(false);
    }
    pageShown_ = false;
    if (made == nullptr) {
        return false;
    }
    addChild(made.get());
    pages_.push_back(std::move(made));
    pageShown_ = true;
    return true;
}

void ListWidget::setHeader(std::unique_ptr<DisplayObject> header) {
    // The old header must leave the tree first, because the assignment below deletes it. Passing
    // null just removes it, and the rows move up.
    if (header_ != nullptr) {
        header_->removeFromParent();
    }
    header_ = std::move(header);
    if (header_ != nullptr) {
        header_->setPosition(0.0f, 0.0f);
        addChild(header_.get());
    }
    layoutRows();
}

void ListWidget::setFooter(std::unique_ptr<DisplayObject> footer) {
    if (footer_ != nullptr) {
        footer_->removeFromParent();
    }
    footer_ = std::move(footer);
    if (footer_ != nullptr) {
        addChild(footer_.get());
    }
    layoutRows();
}

bool ListWidget::select(int index) {
    if (index < -1 || index >= rowCount()) {
        return false;
    }
    selected_ = index;
    return true;
}

bool sortListItems(ListWidget& list, int order) {
    if (order != 0 && order != 1) {
        return false;
    }
    std::vector<ListRow>& rows = list.rows();
    const int selected = list.selectedIndex();
    // Sorting changes indices but not the addresses of the objects, so the selected row is
    // remembered by its object.
    const DisplayObject* selectedObject = selected >= 0 ? rows[static_cast<size_t>(selected)].object.get() : nullptr;
    // Names compare byte by byte, so upper-case ASCII letters come before lower-case ones.
    auto byName = [](const ListRow& a, const ListRow& b) { return std::strcmp(a.name.c_str(), b.name.c_str()); };
    // Rows (5, b), (7, a), (5, a) become 7a, 5a, 5b here; the other order gives 5a, 7a, 5b, with
    // equal names going lowest value first.
    if (order == 0) {
        std::stable_sort(rows.begin(), rows.end(), [&](const ListRow& a, const ListRow& b) {
            return a.value != b.value ? a.value > b.value : byName(a, b) < 0;
        });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [&](const ListRow& a, const ListRow& b) {
            const int names = byName(a, b);
            return names != 0 ? names < 0 : a.value < b.value;
        });
    }
    // The selection follows its row.
    for (int i = 0; i < static_cast<int>(rows.size()) && selectedObject != nullptr; ++i) {
        if (rows[static_cast<size_t>(i)].object.get() == selectedObject) {
            list.select(i);
        }
    }
    list.layoutRows();
    return true;
}

int32_t ListWidget::visibleRowCount(int32_t storedCount, int32_t rows, int32_t first) {
    if (rows <= 0) {
        return storedCount;
    }
    // Widening before the subtraction keeps extreme values of `first` from overflowing. With a
    // stored count of 0 and 10 rows, first 8 gives 6, cut to 5; first 10 gives 4; first 12 gives
    // 2, raised to 3.
    const int64_t wanted = std::max<int64_t>(storedCount, int64_t{rows} - first + 4);
    return static_cast<int32_t>(clamp64(wanted, 3, 5));
}

} // namespace ql
