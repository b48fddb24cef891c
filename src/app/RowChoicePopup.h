#pragma once

#include "app/HomeActionPopup.h"

// Asks the player to confirm a choice of rows: the row chosen and, optionally, a second row that goes with
// it. Its confirm button runs confirmRowChoice.

namespace ql {

class HomeMode;

class GameData;

class RowChoicePopup final : public HomeActionPopup {
public:
    static constexpr int kKind = engine_popup_kinds::kRowChoice;
    enum ButtonId : int { kConfirmButton = 1 };

    RowChoicePopup(const GameData* first, const GameData* second);
    const GameData* firstRow() const { return first_; }
    const GameData* secondRow() const { return second_; }
    void onActionButton(Button* button, int id) override;

private:
    const GameData* first_;
    const GameData* second_;
};

} // namespace ql
