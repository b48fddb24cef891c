/*
 * Builds the grid from the constructor and afterwards reacts to presses. The build stretches the
 * loaded clip, opens a scroll view over its background, collects and sorts the table rows, drops
 * those that isShown rejects and places the rest through cellCentre. buttons_ and rows_ grow
 * together, so an index into one names the same entry in the other, which the press handler relies
 * on to report a row. The scroll view is handed raw pointers to buttons this screen owns, and that
 * fixes the order of the teardown.
 */
#include "screens/cards/SelectionGridScreen.h"

#include <algorithm>
#include <cmath>

#include "data/DataTables.h"
#include "data/SelectedGameData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table03Data.h"
#include "screens/cards/CardPageClips.h"
#include "ui/Button.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr int kTable = 1;

std::unique_ptr<MovieClip> makeRowClip() {
    return instantiatePanelPart(String(selection_grid::kClipFile), String(selection_grid::kRowExport));
}

const Table03Data* setting(const char* name) {
    DataTable09* settings = DataTable09::getRegistered();
    return settings != nullptr ? settings->findSetting(String(name), false) : nullptr;
}

} // namespace

// The build reads the clip through getClip(), so loadClip has to run before it. Without a clip the
// build returns early and the screen stays without a grid.
SelectionGridScreen::SelectionGridScreen(Picked picked)
    : picked_(std::move(picked)) {
    registerCardPageClips();
    loadClip(String(selection_grid::kClipFile), String(selection_grid::kExport));
    buildSelectionGrid();
}

// The view lets go of the buttons before they are deleted, because it was given bare pointers to
// them. grid_ is null when the build stopped early.
SelectionGridScreen::~SelectionGridScreen() {
    if (grid_ != nullptr) {
        grid_->clearContent();
        removeChild(grid_.get());
    }
    buttons_.clear();
}

// The table id is checked first because the cast below it is unchecked.
bool SelectionGridScreen::isShown(const GameData& row) {
    if (row.getTableId() != kTable) {
        return false;
    }
    const auto& language = static_cast<const Table01Data&>(row);
    return language.enabled && !language.flag1;
}

// The casts are unchecked, so the list may hold only non-null rows of table 1; the build filters
// for that before sorting. Stability keeps rows with equal order values in table order.
void SelectionGridScreen::sortRows(std::vector<const GameData*>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const GameData* a, const GameData* b) {
        return static_cast<const Table01Data*>(a)->int1 < static_cast<const Table01Data*>(b)->int1;
    });
}

std::pair<float, float> SelectionGridScreen::cellCentre(int index, float cellWidth, float cellHeight, float viewWidth,
                                                        float topOffset) {
    const int column = index % kColumns;
    const float rowOffset = static_cast<float>(index / kColumns) * cellHeight;
    // The column term comes to column - 1, so columns 0, 1 and 2 lie one cell left of the centre,
    // on it and one cell right. With 200 x 80 cells, a view 700 wide and an offset of 12, index 5
    // is column 2 of row 1: x = 350 + 200 = 550, y = 12 + 40 + 80 = 132.
    return {viewWidth * 0.5f + cellWidth * (static_cast<float>(column) - 1.5f + 0.5f),
            topOffset + cellHeight * 0.5f + rowOffset};
}

void SelectionGridScreen::buildSelectionGrid() {
    MovieClip* clip = getClip();
    if (clip == nullptr || grid_ != nullptr) {
        return;
    }
    TextField* background = clip->findTextField(selection_grid::kBackground);
    stretchToExtraHeight(background);
    stretchToExtraHeight(clip->findMovieClip(selection_grid::kFrame));

    QuadRect box = background != nullptr ? background->getBoundsIn(clip) : QuadRect{0, 0, 0, 0};
    // Half the missing width goes to each side: a box from 100 to 500 on a usable width of 600
    // becomes 0 to 600. A box wider than the screen gives a negative value and shrinks.
    const float widen = (usableScreenWidth() - (box.right - box.left)) * 0.5f;
    box.left -= widen;
    box.right += widen;
    grid_ = std::make_unique<ScrollView>(std::max(box.right - box.left, 1.0f), std::max(box.bottom - box.top, 1.0f));
    grid_->setPosition(box.left, 0.0f);
    grid_->setScrollerByteOption(0);
    grid_->setScrollX(false);
    grid_->setScrollY(true);
    grid_->setScrollerIntOption(4);
    addChild(grid_.get());

    const GameData* currentRow = getSelectedGameData();
    std::vector<const GameData*> sorted;
    const DataTable* table = DataTables::getTable(kTable);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        if (const GameData* row = DataTables::getRow(kTable, i); row != nullptr && row->getTableId() == kTable) {
            sorted.push_back(row);
        }
    }
    sortRows(sorted);

    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    // One throwaway clip is measured so that all cells share the same size.
    if (std::unique_ptr<MovieClip> probe = makeRowClip()) {
        cellWidth = probe->getWidth();
        cellHeight = probe->getHeight();
    }

    const float viewWidth = grid_->getClipRect().right - grid_->getClipRect().left;
    for (const GameData* row : sorted) {
        if (!isShown(*row)) {
            continue;
        }
        std::unique_ptr<MovieClip> face = makeRowClip();
        if (face == nullptr) {
            break;
        }
        if (TextField* title = face->findTextField(selection_grid::kRowTitle)) {
            title->setText(static_cast<const Table01Data*>(row)->text1);
        }
        MovieClip* shown = face.get();
        auto button = std::make_unique<GameButton>();
        button->setup(std::move(face));
        button->setListener(this);
        // The current row is recognised by pointer, not by content. If it is hidden or absent,
        // current_ stays null, no button is marked and the grid does not scroll.
        if (row == currentRow) {
            button->setInteractive(false);
            shown->gotoAndStop(0);
            current_ = button.get();
        } else {
            shown->gotoAndStop(1);
            if (DisplayObject* marker = shown->getChildByName(selection_grid::kCurrentMarker)) {
                marker->setVisible(false);
            }
        }
        // The index counts the buttons made so far, not the table rows, so hidden rows leave no
        // gaps.
        const auto [x, y] = cellCentre(static_cast<int>(buttons_.size()), cellWidth, cellHeight, viewWidth, listTopOffset_);
        button->setPosition(x, y);
        grid_->addContent(button.get());
        buttons_.push_back(std::move(button));
        rows_.push_back(row);
    }

    grid_->setContentRect(nullptr);
    QuadRect content = grid_->getContentRect();
    content.bottom += listTopOffset_;
    grid_->setContentRect(&content);

    const Table03Data* scrolls = setting(kScrollToCurrentSetting);
    if (current_ != nullptr && scrolls != nullptr && scrolls->boolValue) {
        const Table03Data* duration = setting(kScrollMillisecondsSetting);
        // Dividing by a float keeps fractions of a second: 250 becomes 0.25. A missing duration
        // setting gives 0.
        const float seconds = duration != nullptr ? static_cast<float>(duration->intValue) / 1000.0f : 0.0f;
        grid_->scrollCentreTo(0.0f, current_->getY(), 1.0f, seconds);
    }
}

void SelectionGridScreen::onButtonPressed(Button& button) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].get() == &button) {
            // A press on the current button ends here without a callback; a button that is not in
            // the grid goes on to Panel.
            if (&button != current_ && picked_) {
                picked_(*rows_[i]);
            }
            return;
        }
    }
    Panel::onButtonPressed(button);
}

} // namespace ql
