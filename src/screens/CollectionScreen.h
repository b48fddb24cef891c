#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/ScreenCallables.h"

// The collection screen: the choices one subject (a character row) can take, as a grid of cells in a
// scroll view, one tab per kind of choice. Tabs 0 and 1 list the rows of data table 28 (the subject's
// order entries; tab 1 is the entry tab), tab 2 the rows of table 52, tab 3 those of table 76; each list
// starts with the empty choice (no row). A cell is a game button over a clip of the screen's clip file
// with the row's own clip (tabs 0 to 2) or its name (tab 3); pressing it queues the home's row-choice
// command (568) for the subject with the tab's slot code (0 or 1, 5, 10) and closes the screen.
//
// Rows are left out as the home logic says (HomeLogic::getRowAvailability and the row's own unlock state
// and conditions); the cells are sorted in the order of their table (Order for table 28, the variant
// order for table 52, the row index for table 76) and laid out in whole columns and rows of the view,
// centred across the scrolling direction.

namespace ql {

class GameData;
class HomeMode;
class ModelViewportDisplay;
class MovieClip;
class ScrollView;
class TextField;

// The subject's choice of the screen's tab, shown in the screen's view part: the subject's 3-D model in its
// appearance (a model viewport over the part's model placeholder) and the chosen row's own clip (tabs with
// row clips) inside the stored selection clip, which takes the place of the part's item slot.
class SelectedItemView {
public:
    static constexpr const char kPartName[] = "selected_view";
    static constexpr const char kItemSlot[] = "item_slot";
    static constexpr const char kSelectionExport[] = "selected_item";
    static constexpr const char kRowSlot[] = "row_slot"; // inside the selection clip

    // `part` is the screen's view part (null: a view that shows nothing).
    explicit SelectedItemView(MovieClip* part);
    ~SelectedItemView();
    SelectedItemView(const SelectedItemView&) = delete;
    SelectedItemView& operator=(const SelectedItemView&) = delete;

    // Rebuilds the view: the subject's model (a character row's appearance; none for another row), and the
    // choice's clip (none: the empty selection clip; a row without a clip of its own: its name's field).
    void refresh(const GameData* subject, const GameData* choice);
    // The slot child of the part is replaced by the stored selection clip at scale 1, playing from its first
    // frame (the one before is deleted). Null (reported) without the part, the slot or the export.
    MovieClip* attachLoadedClip(const char* slot);

    ModelViewportDisplay* modelView() const { return model_.get(); }
    MovieClip* selectionClip() const { return selection_; }
    // The chosen row's clip while one is shown.
    MovieClip* rowClip() const { return rowClip_; }

private:
    MovieClip* part_ = nullptr;
    std::unique_ptr<ModelViewportDisplay> model_;
    MovieClip* selection_ = nullptr; // in the part
    MovieClip* rowClip_ = nullptr;   // in the selection clip
    String slotName_;
};

// A cell of the grid: the row it offers (null: the empty choice).
class CollectionCell : public GameButton {
public:
    explicit CollectionCell(const GameData* row) : row_(row) {}
    const GameData* row() const { return row_; }

private:
    const GameData* row_;
};

class CollectionScreen : public Popup {
public:
    static constexpr const char kClipFile[] = "builtin/collection_screen.qc";
    static constexpr const char kScreenExport[] = "collection_screen";
    // The cell of each kind of tab: a row clip in one slot, a row clip in two slots, a name.
    static constexpr const char* kCellExports[3] = {"collection_cell_row", "collection_cell_pair",
                                                    "collection_cell_name"};
    static constexpr int kTabCount = 4;
    static constexpr const char* kTabNames[kTabCount] = {"tab_0", "tab_1", "tab_2", "tab_3"};
    static constexpr const char* kTabKeys[kTabCount] = {"TID_COLLECTION_TAB_MAIN", "TID_COLLECTION_TAB_ENTRY",
                                                        "TID_COLLECTION_TAB_STYLE", "TID_COLLECTION_TAB_TITLE"};
    static constexpr const char kNoneKey[] = "TID_COLLECTION_NONE";
    static constexpr const char kRefusedKey[] = "TID_COLLECTION_REFUSED"; // a red notice
    static constexpr const char kSelectedLabel[] = "selected";
    static constexpr const char kUnselectedLabel[] = "unselected";
    static constexpr const char kMarkerName[] = "marker";       // hidden in tabs and cells
    static constexpr const char kListPart[] = "list";           // holds the empty-list notice
    static constexpr const char kEmptyListName[] = "empty_list";
    static constexpr const char kScrollReference[] = "scroll_ref";
    static constexpr const char kSelectedField[] = "selected";  // the subject's current choice of the tab
    static constexpr const char kCellLabel[] = "idle";          // where the row cells stop
    static constexpr const char kSlotName[] = "slot";
    static constexpr const char* kPairSlotNames[2] = {"slot_left", "slot_right"};
    static constexpr const char kRowClipLabel[] = "shown";     // where the two copies of a style stop
    static constexpr const char kNameField[] = "name";
    static constexpr const char kUnknownTabFormat[] = "collection screen: no tab %d";
    // The mode values of the tabs (the row-choice command's slot code): tab 0 and 1 by the entry flag.
    static constexpr int kStyleMode = 5;
    static constexpr int kTitleMode = 10;

    // `subject` is the row the choices are for; `home` the home mode the commands go to (null: the
    // running one when a command is made). The view scrolls vertically unless `horizontal`.
    CollectionScreen(const GameData* subject, HomeMode* home, float viewWidth, float viewHeight,
                     bool horizontal = false);
    ~CollectionScreen() override;
    void update(float dt) override;

    // Refreshes the home screen, shows the tab (its button lit, the others not), rebuilds the grid, shows
    // the subject's current choice of the tab and scrolls to the reference's height.
    void selectTab(int tab);
    // Rebuilds the cells of the current tab (see the header comment); an unknown tab is reported and
    // gets no cells.
    void fillGrid();

    // The cell callables of the tabs: each queues the row-choice command for the subject and the cell's
    // row (none: the subject's choice of the slot is removed) and closes the screen. Only the first choice
    // counts; a home that refuses the command shows a red notice. Closing fires the callable set with
    // setOnChosen, once.
    void selectEntryModeA(const GameData* row);
    void selectEntryModeB(const GameData* row);
    void selectEntryModeC(const GameData* row);

    void setOnChosen(std::function<void()> onChosen) { chosen_.pending = std::move(onChosen); }
    bool choiceMade() const { return choiceMade_; }

    int currentTab() const { return currentTab_; }
    bool entryFlag() const { return entryFlag_; }
    int modeValue() const { return modeValue_; }
    const GameData* subject() const { return subject_; }
    int cellCount() const { return static_cast<int>(cells_.size()); }
    // Cell i (null for the empty entry tab 3 keeps when it has nothing to offer).
    CollectionCell* cell(int i) const;
    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }
    ScrollView* view() const { return view_.get(); }
    GameButton* tabButton(int tab) const;
    MovieClip* screenClip() const { return clip_.get(); }
    bool isEmptyListShown() const;
    // The text of the subject's current choice of the tab.
    String selectedText() const;
    // Commands this screen queued since its tab was last selected.
    int pendingCount() const { return pendingCount_; }
    // The view of the subject's current choice (null when the screen's clip lacks its part).
    SelectedItemView* selectedItemView() const { return selectedView_.get(); }

private:
    void destroyCells();
    std::unique_ptr<CollectionCell> makeCell(int tab, const GameData* row);
    void addCellForTab(int tab, const GameData* row);
    void sortCells();
    void layoutCells();
    void refreshSelectedItem();
    void queueChoice(const GameData* row, int mode);
    HomeMode* homeMode() const;

    const GameData* subject_;
    HomeMode* home_;
    std::vector<std::unique_ptr<GameButton>> tabButtons_; // shown in the screen's clip
    int currentTab_ = 0;
    bool entryFlag_ = false;
    int modeValue_ = 0;
    int pendingCount_ = 0;
    std::vector<std::unique_ptr<CollectionCell>> cells_;
    std::unique_ptr<MovieClip> clip_;
    std::unique_ptr<ScrollView> view_;
    WidgetHolder<ScrollView> viewHolder_; // the view scrolls on with the screen's frames
    bool horizontal_ = false;
    const DisplayObject* scrollReference_ = nullptr;
    float cellWidth_ = -1.0f;
    float cellHeight_ = -1.0f;
    bool choiceMade_ = false;
    PendingCallback chosen_; // its own operation counts the commands queued
    std::unique_ptr<SelectedItemView> selectedView_;
};

// Registers the built-in clip file of the collection screen (again: the same file).
void registerCollectionScreenParts();

} // namespace ql
