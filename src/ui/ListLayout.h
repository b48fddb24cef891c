#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ScrollView.h"

// Lists of cards, rows and icons over a scroll view made from a placeholder text field of a screen's clip.
//
// A ListLayout replaces the placeholder (kPlaceholder, else kAltPlaceholder) by a scroll view of the
// field's box, optionally stretched to the usable screen, and holds the objects its owner shows in it
// (not owned), plus up to two titled sections below the main items. The owner refills it (removeAll,
// addItem per item, a layout pass) whenever its data change.
//
// Placement: the items' origins are their centres. A row pass of `count` columns puts column c of a row at
// half the view width + (c - count / 2 + 0.5) cell widths; a partly filled last row starts in the first
// column (it is not centred) and counts as a full row.
//
// The scroll-area functions below make the other scroll views screens cut out of placeholders (a vertical
// area, a horizontal area down to the screen's bottom, a horizontal strip beside its kept placeholder).
// Screens are designed for 1024 x 576 units; the extra width and height are what the usable screen has
// beyond that.

namespace ql {

class MovieClip;
class TextField;

namespace list_layout {
inline constexpr const char kPlaceholder[] = "list_area";
inline constexpr const char kAltPlaceholder[] = "list_area_alt";
inline constexpr const char kBackground[] = "list_bg";
inline constexpr const char kPartsFile[] = "builtin/list_parts.qc";
inline constexpr const char kHeaderExport[] = "list_section_header";
inline constexpr const char kHeaderTitle[] = "title";
inline constexpr float kDesignWidth = 1024.0f;
inline constexpr float kDesignHeight = 576.0f;
// Alignment flags of a list's scroller (ScrollView::setScrollerIntOption): pinned to the top-left corner.
inline constexpr int kListAlignment = 12;
} // namespace list_layout

// The usable screen (the main stage without its safe-area insets; the design size without a stage) and
// what it has beyond the design size.
float usableScreenWidth();
float usableScreenHeight();
float extraScreenWidth();
float extraScreenHeight();

class ListLayout {
public:
    static constexpr int kVertical = 1;
    static constexpr int kHorizontal = 2;
    static constexpr int kBothAxes = 3;
    // Fit codes: vertical 2 reaches the usable screen's bottom, 3 grows by the extra height; horizontal 2
    // widens by the extra width, half on each side. Other codes keep the placeholder's box.
    static constexpr int kFitToBottom = 2;
    static constexpr int kFitExtraHeight = 3;
    static constexpr int kFitExtraWidth = 2;

    // A list in the place of `parent`'s placeholder; the list background (kBackground) grows with a
    // vertical fit. With a non-empty headerSwitch the first section gets a header titled with the localised
    // firstHeaderKey, and the second one with secondHeaderKey when that is non-empty too. An orientation
    // other than 1, 2 or 3 is reported and leaves both axes scrolling. Null (reported) without a
    // placeholder.
    static std::unique_ptr<ListLayout> create(MovieClip& parent, int orientation, int verticalFit, int horizontalFit,
                                              const String& headerSwitch = String(),
                                              const String& firstHeaderKey = String(),
                                              const String& secondHeaderKey = String());
    // A list over a view its owner made (placed already); scrolling follows the orientation.
    ListLayout(std::unique_ptr<ScrollView> view, int orientation);
    virtual ~ListLayout();
    ListLayout(const ListLayout&) = delete;
    ListLayout& operator=(const ListLayout&) = delete;

    ScrollView& view() const { return *view_; }
    int orientation() const { return orientation_; }
    const std::vector<DisplayObject*>& items() const { return items_; }
    const std::vector<DisplayObject*>& firstSectionItems() const { return firstSection_; }
    const std::vector<DisplayObject*>& secondSectionItems() const { return secondSection_; }
    MovieClip* firstHeader() const { return firstHeader_.get(); }
    MovieClip* secondHeader() const { return secondHeader_.get(); }

    // Items are placed by the next layout pass (null is ignored).
    void addItem(DisplayObject* item);
    // The first occurrence leaves the list (it stays in the view until the next pass); absent: nothing.
    void removeItem(DisplayObject* item);
    // Empties the view's content and the three lists; nothing is deleted. The view measures its content
    // again (a rectangle that extendClip fixed is dropped).
    void removeAll();
    void addFirstSectionItem(DisplayObject* item);
    void addSecondSectionItem(DisplayObject* item);
    // Adds every main item to the view's content where it stands.
    void addAllToContent();
    // Empties the view's content, then adds the main items again in their order (where they stand).
    void readdItems();

    // The main pass: clears the content and places the main items in rows of `count` (vertical lists) or
    // columns of `count` (the others), each cell the spacing when its fixed switch is set, else the item's
    // size plus the spacing, from (startX, startY); positions are whole units. The sections follow from
    // the list's end along its growing axis (the row below the last one; for a horizontal list the x after
    // the last column). Returns where the last section (or the list) ends.
    float layoutItems(int count, bool fixedWidth, bool fixedHeight, float startY, float spacing, float startX = 0.0f);
    // A titled section at y: the header centred across with its top at y, then its items in rows of
    // `count` as the vertical main pass (always measured). Returns the y below it; y itself for a missing
    // header or an empty section.
    float layoutSection(MovieClip* header, const std::vector<DisplayObject*>& sectionItems, int count, float y,
                        float spacing);
    // One row from the view's centre: item i at (half the view width + i x its width, half the height).
    // The items join the content unmeasured: the scrolled area stays that of the cleared content until
    // extendClip (which follows every row) measures the items.
    void layoutRow();
    // The content measured, then `margin` of empty room after the last item along the scrolling axes.
    void extendClip(float margin);
    // The view's centre moves to `offset` along the main axis (both-axes lists stay) over `duration` (0:
    // within the frame).
    void scrollToOffset(float offset, float duration);
    // The view shows the content point (x, y) at its top-left corner.
    void scrollToPosition(float x, float y, float duration);
    // Shows the view and runs its frame.
    void update(float dt);

private:
    void placeAxes();
    void place(DisplayObject& item, float x, float y);

    std::unique_ptr<ScrollView> view_;
    std::vector<DisplayObject*> items_;
    std::vector<DisplayObject*> firstSection_;
    std::vector<DisplayObject*> secondSection_;
    std::unique_ptr<MovieClip> firstHeader_;
    std::unique_ptr<MovieClip> secondHeader_;
    int orientation_ = kVertical;
};

// ---- scrolling a list to a child or a saved place (0 durations move within the frame) ----

// The view's centre moves across to the child's origin (in the content's space); y stays.
void scrollToChildX(ScrollView& view, const DisplayObject& child, float duration);
// The same for a selected child; nothing for null.
void scrollToSelectedChild(ScrollView& view, const DisplayObject* selected, float duration);
// Back to the first item in half a second.
void scrollBackToStart(ScrollView& view);
// The scroller's vertical position.
float getListScrollPosition(const ListLayout& list);
// A detail view shown over a list is put aside: the list's position saved, the view taken from its
// parent, hidden and kept with the parked ones; the reference is cleared. Nothing when there is none.
void parkDetailView(const ListLayout& list, DisplayObject*& detail, std::vector<DisplayObject*>& parked,
                    float& savedPosition);
// The child's top (its bounds in its parent) lands one header height below the view's top, at once.
void scrollChildBelowHeader(ListLayout& list, DisplayObject& child, const DisplayObject& header);

// ---- scroll areas from placeholders ----

// The placeholder text field's box in its parent's space (null clip or missing field: false).
bool placeholderBox(MovieClip& clip, const char* name, TextField*& field, QuadRect& box);

// What holds a vertical area: the clip with the placeholder, and the slot the view goes in.
struct ScrollAreaOwner {
    MovieClip* clip = nullptr;
    std::unique_ptr<ScrollView> view;
};
// A vertically scrolling area in the placeholder's place (the field deleted), clipping its children,
// pinned top-left; stored in the owner (null, reported, without the placeholder).
ScrollView* createVerticalScrollArea(ScrollAreaOwner& owner, const char* placeholder);
// A horizontally scrolling area in the placeholder's place, widened by the extra width and reaching down
// to the usable screen's bottom; it does not clip. The clip shows it; the caller owns it.
std::unique_ptr<ScrollView> createHorizontalScrollAreaToBottom(MovieClip& clip, const char* placeholder);
// A horizontal strip over the kept placeholder (appended as the clip's last child), widened by the extra
// width and grown by the extra height; no clipping, centred across and pinned to the top.
std::unique_ptr<ScrollView> createHorizontalStrip(MovieClip& clip, const char* placeholder);
// The object grows by the extra height (null: nothing).
void stretchToExtraHeight(DisplayObject* object);

} // namespace ql
