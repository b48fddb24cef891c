#pragma once

#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "screens/home/ListViewTicks.h"
#include "ui/Button.h"

// A vertical list of rows, each of which can be selected to show two action panels beside it: the group
// page of the row's entry (panel 8019) and the row's own action (panel 8023, shown only while the row's
// linked object is live). The list scrolls vertically in the place of a placeholder of its owner's clip.

namespace ql {

class DisplayObject;
class HomePanelSet;
class MovieClip;
class ScrollView;
class TextField;

// What a row action list asks of the panel that owns it.
class RowActionOwner {
public:
    virtual ~RowActionOwner() = default;
    // The clip the panels show over (may be null: the panels then have no parent).
    virtual MovieClip* rowActionClip() = 0;
    // The entry a row stands for, and whether the object it links to is live.
    virtual LongId rowEntry(const DisplayObject& row) const = 0;
    virtual bool rowLinkIsLive(const DisplayObject& row) const = 0;
    // Whether a row shows its highlight (the panels' pointer marks it then): by default a button row held
    // down.
    virtual bool rowIsHighlighted(const DisplayObject& row) const;
    // The list is being dragged.
    virtual void onRowListDragging() {}
    // The row's own action (panel 8023).
    virtual void runRowAction(DisplayObject& row) = 0;
    // The group page of an entry (panel 8019).
    virtual void openGroupPage(const LongId& entry) = 0;
};

class RowActionList final : public IButtonListener, private PanelSetListHost {
public:
    static constexpr int kGroupPanel = 8019;
    static constexpr int kRowActionPanel = 8023;
    static constexpr int kRowCapacity = 10;
    // The remembered y while no row is selected.
    static constexpr float kNoY = -1e10f;
    // The header's text and the text clip's four texts.
    static constexpr const char* kHeaderExport = "row_actions_header";
    static constexpr const char* kTextsExport = "row_actions_texts";
    static constexpr const char* kTitleField = "title";

    // The scroll list goes in the place of `placeholder` (kept, hidden and not interactive); without a
    // placeholder in a sprite a debug line is written and the list has no scroll list.
    RowActionList(RowActionOwner& owner, TextField* placeholder, float scale);
    ~RowActionList() override;
    RowActionList(const RowActionList&) = delete;
    RowActionList& operator=(const RowActionList&) = delete;

    // Remembers the row and its y, shows panel 8023 only for a live link and opens the panels beside the
    // row for its entry (the upper frame unless it would pass the usable screen's right edge); selecting
    // the row the panels are open for closes them.
    void selectRow(DisplayObject& row);
    // Per frame: the scroll list and the rows, the panels' pointer and show/hide transition; the panels
    // close when the selected row moves (a scrolled list).
    void update(float dt);
    // The scroll list shown and interactive (or not), then reset.
    void hideActions(bool visible);
    // The panels forget their entry and close, no row is selected and the remembered y is kNoY again.
    void reset();
    // Takes the row into the list's content with its centre at (x, y + h / 2) and moves y down by its
    // height h. The list keeps its rows until it ends; a null row is ignored.
    DisplayObject* appendRow(std::unique_ptr<DisplayObject> row, float x, float& y);

    // The panels report here: 8019 opens the group page of the shown entry, 8023 runs the selected row's
    // action; both then reset the list.
    void onButtonPressed(Button& button) override;
    const String& listenerText() const override { return name_; }

    ScrollView* scrollList() const { return scroll_.get(); }
    HomePanelSet& panelSet() const { return *panelSet_; }
    MovieClip* headerClip() const { return header_.get(); }
    MovieClip* textClip() const { return texts_.get(); }
    DisplayObject* selectedRow() const { return selected_; }
    float selectedY() const { return selectedY_; }
    float scale() const { return scale_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }

private:
    void updateListItems(float dt) override;
    bool isItemHighlighted(const DisplayObject& item) const override { return owner_.rowIsHighlighted(item); }
    void onListDragging() override { owner_.onRowListDragging(); }

    RowActionOwner& owner_;
    String name_{"row_actions"};
    std::unique_ptr<ScrollView> scroll_;
    std::unique_ptr<MovieClip> header_;
    std::unique_ptr<MovieClip> texts_;
    std::vector<std::unique_ptr<DisplayObject>> rows_; // shown in the scroll list's content
    std::unique_ptr<HomePanelSet> panelSet_;
    DisplayObject* selected_ = nullptr;
    float selectedY_ = kNoY;
    float scale_ = 1.0f;
    float timer_ = 0.0f;
};

} // namespace ql
