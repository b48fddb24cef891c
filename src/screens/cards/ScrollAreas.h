#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ScrollView.h"

// The scroll areas of the card and list screens and the operations that keep them measured.
//
// A screen's list goes into a ScrollView that takes the place of a placeholder of the screen's clip: the
// view gets the placeholder's box (its left and top added to the placeholder's position), scrolls
// vertically, clips its children and is pinned to the top-left corner. After every rebuild the screen
// fits the view's content rectangle to what the content measures, plus the margin of its kind (the
// fit family below).
//
// Screens are laid out for a height of 576 units and grow by what the usable screen has beyond that
// (usableLayoutHeight). ScrollPage is a page that owns such an area over a clip its owner makes for a
// record. The table-8 card grid is built here as well. Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class MovieClip;
class Table08Data;

namespace scroll_areas {
inline constexpr float kDesignHeight = 576.0f;
// Alignment flags of the scroller: a plain area is pinned top-left (4 | 8); a page keeps the top and
// centres across (1 | 4).
inline constexpr int kAreaAlignment = 12;
inline constexpr int kPageAlignment = 5;
inline constexpr const char kNoParentLine[] = "scroll area: the placeholder has no clip parent";
// The page clip's placeholder, the child stretched with a tall layout and the footer moved below it.
inline constexpr const char kPagePlaceholder[] = "page_area";
inline constexpr const char kPageStretched[] = "page_bg";
inline constexpr const char kPageFooter[] = "page_footer";
// Margins of the fit family.
inline constexpr float kBottomMargin = 30.0f;
inline constexpr float kRebuildMargin = 100.0f;
inline constexpr float kStackTop = 20.0f;
inline constexpr float kStackOverlap = 20.0f;
inline constexpr float kStackRightMargin = 40.0f;
// The table-8 grid: the area field that gives its width, the gap between cards.
inline constexpr const char kGridArea[] = "grid_area";
inline constexpr float kGridGap = 10.0f;
} // namespace scroll_areas

// The usable screen height in whole units (the screen less its insets over the content scale, a scale of
// 0 taken as 0.1), and what a screen laid out for 576 grows by.
int usableLayoutHeight();
int layoutHeightGrowth();

// The two scroll views a list screen keeps: the first for its main list, the second for a named
// placeholder's area.
struct ScrollSlots {
    std::unique_ptr<ScrollView> first;
    std::unique_ptr<ScrollView> second;
};

// A scroll view in place of `placeholder`, inserted into its clip parent at the placeholder's index; the
// placeholder stays hidden and untouchable behind it. Kept in the first slot. Null (a debug line) when
// the placeholder's parent is not a clip.
ScrollView* makeScrollFromPlaceholder(ScrollSlots& owner, DisplayObject& placeholder);
// The same over the text field named `name` in `clip`, taller by layoutHeightGrowth() and with the extra
// option on; the placeholder is deleted (the view takes its matrix, colour and index). First slot.
ScrollView* makeTallScrollFromPlaceholder(ScrollSlots& owner, MovieClip& clip, const char* name);
// As makeTallScrollFromPlaceholder with the page's alignment (kPageAlignment) and without the extra option.
ScrollView* makeTallPageScrollFromPlaceholder(ScrollSlots& owner, MovieClip& clip, const char* name);
// As makeScrollFromPlaceholder over the text field named `name` in `clip`; kept in the second slot.
ScrollView* makeScrollFromNamedPlaceholder(ScrollSlots& owner, MovieClip& clip, const char* name);

// ---- fitting the content rectangle: measured again, then adjusted and fixed ----

// Left at 0 and right at the owner's width.
void fitContentToWidth(ScrollView& view, float ownerWidth);
// As measured.
void fitContent(ScrollView& view);
// 30 more at the bottom.
void fitContentWithBottomMargin(ScrollView& view);
// The owner's rows rebuilt first (the callable deletes and makes them again), then 100 more at the bottom.
void rebuildAndFit(ScrollView& view, const std::function<void()>& rebuildRows);
// A row the stack places: its object, the offset of its origin below its top, and its height.
struct StackedRow {
    DisplayObject* object = nullptr;
    float offset = 0.0f;
    float height = 0.0f;
};
// The rows stacked from y 20 (each at (listWidth / 2, y + offset), the next 20 less than a row's height
// below), then 40 more on the right.
void stackRowsAndFit(ScrollView& view, const std::vector<StackedRow>& rows, float listWidth);

// ---- a page that owns its scroll area ----

// What supplies a page: the clip made for a record, whether the layout grows with the screen, and the
// page's rows over its view.
class ScrollPageOwner {
public:
    virtual ~ScrollPageOwner() = default;
    virtual std::unique_ptr<MovieClip> createPageClip(const GameData* record) = 0;
    virtual bool usesTallLayout() const = 0;
    virtual void buildPageRows(const GameData* record, ScrollView& view,
                               std::vector<std::unique_ptr<DisplayObject>>& rows) = 0;
};

class ScrollPage {
public:
    // The owner's clip for the record with a scroll view over its placeholder (kPagePlaceholder: kept,
    // the view inserted at its index, taller by the growth, alignment kPageAlignment). With a tall layout
    // kPageStretched grows and kPageFooter moves down by the growth. Then the view is shown, the owner
    // builds the rows and every text field of the view is laid out again. Without the placeholder the page
    // has its clip and no view (reported).
    ScrollPage(ScrollPageOwner& owner, const GameData* record);
    virtual ~ScrollPage();
    ScrollPage(const ScrollPage&) = delete;
    ScrollPage& operator=(const ScrollPage&) = delete;

    ScrollPageOwner* owner() const { return owner_; }
    MovieClip* pageClip() const { return pageClip_.get(); }
    ScrollView* scrollView() const { return view_.get(); }
    const std::vector<std::unique_ptr<DisplayObject>>& rows() const { return rows_; }
    DisplayObject* footer() const { return footer_; }

private:
    ScrollPageOwner* owner_ = nullptr;
    std::unique_ptr<MovieClip> pageClip_;
    std::unique_ptr<ScrollView> view_;
    std::vector<std::unique_ptr<DisplayObject>> rows_;
    DisplayObject* footer_ = nullptr;
};

// ---- the table-8 card grid ----

// What the grid is built for: the owner's view and clip (with the kGridArea field), the list width, its
// cards (owned) and how it makes and orders them.
struct Table8GridOwner {
    ScrollView* view = nullptr;
    MovieClip* clip = nullptr;
    float listWidth = 0.0f;
    std::vector<std::unique_ptr<DisplayObject>> cards;
    std::function<std::unique_ptr<DisplayObject>(const Table08Data& row)> createCard;
    std::function<bool(const DisplayObject& a, const DisplayObject& b)> compare;
};

// The cards made again, one per row of data table 8, sorted with the owner's comparison and laid out in
// columns as many as fit the area (each card the first card's size plus 10); too narrow an area puts
// them all in one row. The content rectangle ends 10 below the cards.
void buildTable8CardGrid(Table8GridOwner& owner);

// ---- owned pointer lists ----

// Removes the first element whose two ints (`ints` gives them) are (a, b); false when none matches.
template <class T, class Ints>
bool removeFirstWithInts(std::vector<std::unique_ptr<T>>& list, int a, int b, Ints ints) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it != nullptr) {
            const auto [first, second] = ints(**it);
            if (first == a && second == b) {
                list.erase(it);
                return true;
            }
        }
    }
    return false;
}

} // namespace ql
