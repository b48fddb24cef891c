#pragma once

#include <memory>
#include <vector>

#include "core/String.h"

// The per-frame work of the list views that open a panel set beside one of their items, the visible-range
// update of a selection list, and whether a list is being dragged.

namespace ql {

class ScalableWidget;
class DisplayObject;
class HomePanelSet;
class MovieClip;
class ScrollView;

// Whether the list's scroll view is being dragged; false without one.
bool isListDragging(const ScrollView* scroll);

// What the per-frame list tick asks of the list view that runs it.
class PanelSetListHost {
public:
    virtual ~PanelSetListHost() = default;
    // Every item's per-frame operation.
    virtual void updateListItems(float dt) = 0;
    // Whether the target item shows its highlight (the panel set's pointer then marks it).
    virtual bool isItemHighlighted(const DisplayObject& item) const = 0;
    // The list is being dragged (told to the list's listener).
    virtual void onListDragging() = 0;
};

// The remembered y of a list view whose panel set is closed.
inline constexpr float kNoListTargetY = -1e10f;
// The tick timer is re-armed by this much each time it runs out.
inline constexpr float kListTickPeriod = 0.5f;

// One frame of a list view hosting a panel set: the scroll view and the items are updated; while the set
// is open its pointer follows the target's highlight, and a missing target or one whose y moved by 1 or
// more closes the set (target forgotten, targetY = kNoListTargetY); then the set's transition runs; a
// dragged scroll view is told to the host; timer -= dt, and when it is 0 or less it gains kListTickPeriod
// and the answer is true (the countdown twin refreshes then).
bool updateListWithPanelSet(PanelSetListHost& host, ScrollView* scroll, HomePanelSet& panelSet,
                            DisplayObject*& target, float& targetY, float& timer, float dt);

// The countdown twin's refresh: with the feature off the clip stops at frame 1; otherwise at frame 0 and
// its text field `fieldName` shows the localized template `templateKey` with `placeholder` replaced by
// the time left (whole seconds, formatted as a time span).
void refreshListCountdown(MovieClip* clip, bool featureOn, const char* fieldName, const char* templateKey,
                          const char* placeholder, double secondsLeft);

// The one who hears of a selection list's chosen items (the social panel).
class SelectionListListener {
public:
    virtual ~SelectionListListener() = default;
    virtual void onListItemChosen(ScalableWidget& item) = 0;
};

// One of the social panel's two lists of quick choices: a vertical scroll view made in the place of a
// text placeholder, and the item widgets it shows (owned).
class SelectionList {
public:
    // The scroll view replaces the clip's text field `placeholderName`: the placeholder grows in height by
    // heightOffset and moves up by half of it, the view takes its box's size, scrolls vertically only and
    // stands at its position plus the box's top-left corner; the placeholder is deleted. Without the
    // placeholder the list has no scroll view.
    SelectionList(SelectionListListener* listener, int listKind, MovieClip* clip, const char* placeholderName, float heightOffset);
    ~SelectionList();
    SelectionList(const SelectionList&) = delete;
    SelectionList& operator=(const SelectionList&) = delete;

    // The item joins the scroll view's content (and the list owns it).
    ScalableWidget* addItem(std::unique_ptr<ScalableWidget> item);
    // The container (the scroll view) is updated; while it is visible every item is updated and shown
    // exactly when offset - margin <= item y <= offset + view height + margin.
    void update(float dt);
    bool isDragging() const { return isListDragging(scroll_.get()); }

    ScrollView* scroll() const { return scroll_.get(); }
    int listKind() const { return listKind_; }
    int filter() const { return filter_; }
    void setFilter(int filter) { filter_ = filter; }
    float margin() const { return margin_; }
    void setMargin(float margin) { margin_ = margin; }
    SelectionListListener* listener() const { return listener_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    ScalableWidget* item(int index) const { return items_[static_cast<size_t>(index)].get(); }

private:
    SelectionListListener* listener_ = nullptr; // not owned
    std::unique_ptr<ScrollView> scroll_;
    std::vector<std::unique_ptr<ScalableWidget>> items_;
    int listKind_ = 0;
    int filter_ = -1;
    float margin_ = 0.0f;
};

} // namespace ql
