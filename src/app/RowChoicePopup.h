#pragma once

#include "ui/Popup.h"

// Asks the player to confirm a choice of rows: the row chosen and, optionally, a second row that goes with
// it. Its confirm button runs confirmRowChoice.

namespace ql {

class HomeMode;

class GameData;

class RowChoicePopup final : public Popup {
public:
    static constexpr int kKind = 164;
    enum ButtonId : int { kConfirmButton = 1 };

    RowChoicePopup(const GameData* first, const GameData* second);
    const GameData* firstRow() const { return first_; }
    const GameData* secondRow() const { return second_; }
    bool press(int id);
    void onActionButton(Button* button, int id) override;
    // The home the buttons act on (null: the running one).
    void setHome(HomeMode* home) { home_ = home; }
    HomeMode* home() const { return home_; }

private:
    HomeMode* home_ = nullptr;
    const GameData* first_;
    const GameData* second_;
};

} // namespace ql
