#pragma once

#include <cstdint>

// The small views of one data row that home screens put in their lists, refreshed when the player or the
// home changes: one with a check button that follows the player's state flag of the row, one with a switch
// between the row's variants and a companion child shown beside the switch. Main thread only.

namespace ql {

class CheckButton;
class DisplayObject;
class GameData;
class HomeContext;
class PlayerState;

struct RowCheckView {
    const GameData* row = nullptr;    // not owned
    CheckButton* check = nullptr;     // not owned
};

struct RowVariantView {
    const GameData* row = nullptr;           // a character row (table 16); not owned
    DisplayObject* switchWidget = nullptr;   // not owned
    DisplayObject* companion = nullptr;      // not owned
};

// The check follows PlayerState::hasStateFlag of the row (`player` null: the current player; none: off).
// Nothing without a check button.
void refreshRowCheck(RowCheckView& view, const PlayerState* player = nullptr);

// The number of table-23 entries of a character row.
int countRowVariants(const GameData* row);
// Shows the switch only when the row has more than one variant; a direction of 1 (forward) or 0 (backward)
// stops the switch's clip at its last or first frame, any other leaves it. Nothing without a switch.
void updateVariantSwitch(DisplayObject* switchWidget, const GameData* row, int direction);
// updateVariantSwitch on the view, then its companion child is visible only when the linked context's
// configuration value 22 (default 0; no context: 0) is not 1 and the switch is visible.
void refreshVariantSwitch(RowVariantView& view, int direction, const HomeContext* linked);

} // namespace ql
