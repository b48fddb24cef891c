#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui/Panel.h"

// A screen that shows the rows of data table 1 (the languages) as a grid of buttons, three to a row, in a
// vertical scroll view as wide as the usable screen. The current row's button is marked and takes no
// touches; pressing another passes its row on. When table 9's settings ask for it, the grid scrolls to the
// current row when it is built.

namespace ql {

class GameButton;
class GameData;
class ScrollView;

class SelectionGridScreen : public Panel {
public:
    static constexpr int kColumns = 3;
    // The room above the first row of buttons (and below the last).
    static constexpr float kListTopOffset = 12.0f;
    // Table 9's settings: scroll to the current row when the grid is built, and over how many milliseconds.
    static constexpr const char* kScrollToCurrentSetting = "SelectionGridScrollToCurrent";
    static constexpr const char* kScrollMillisecondsSetting = "SelectionGridScrollMilliseconds";
    using Picked = std::function<void(const GameData& row)>;

    explicit SelectionGridScreen(Picked picked = nullptr);
    ~SelectionGridScreen() override;

    // Builds the grid (the constructor runs it once).
    void buildSelectionGrid();
    float getListTopOffset() const { return listTopOffset_; }

    ScrollView* gridView() const { return grid_.get(); }
    const std::vector<std::unique_ptr<GameButton>>& rowButtons() const { return buttons_; }
    const std::vector<const GameData*>& rows() const { return rows_; }
    GameButton* currentButton() const { return current_; }

    void onButtonPressed(Button& button) override;

    // The grid's row order: by the rows' order value (Int1), then as the table lists them.
    static void sortRows(std::vector<const GameData*>& rows);
    // The centre of the index-th button: rows of three around the view's centre, the first row half a cell
    // below the top offset; a partly filled last row starts in the left column.
    static std::pair<float, float> cellCentre(int index, float cellWidth, float cellHeight, float viewWidth,
                                              float topOffset);
    // Whether a row gets a button: its Enabled column set and its hidden flag (Flag1) clear.
    static bool isShown(const GameData& row);

private:
    std::unique_ptr<ScrollView> grid_;
    std::vector<std::unique_ptr<GameButton>> buttons_;
    std::vector<const GameData*> rows_; // the row of each button, in the same order
    float listTopOffset_ = kListTopOffset;
    GameButton* current_ = nullptr;
    Picked picked_;
};

} // namespace ql
