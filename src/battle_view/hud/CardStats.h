#pragma once

#include <cstdint>

#include "core/String.h"

// The stat values of a character's cards (table-23 entries looked up by owner and index: 1 the character,
// 2 its main attack, 3 its super) and the texts the stats popup and the card tooltips show for them.
//
// A card carries, per stat type, a base value and a growth per level: type 2 Amount2 / Step2, type 3
// Amount3 / Step3, type 4 Amount4 without growth, any other type Amount / Step1. The value at the player's
// level L of the character is base + (L - 1) x growth. Arithmetic is done in 64 bits and held to the
// int32 range, so sample rows with large growths cannot overflow.
//
// Main thread only, like the rows.

namespace ql {

class GameData;
class PlayerState;
class Table23Data;

// The first enabled entry of table 23, in row order, owned by `owner` (a character that is not hidden) whose
// index (Param) is `index`; null when none.
const Table23Data* findTable23Row(const GameData* owner, int32_t index);

// The growth of count - 1 upgrade steps: (count - 1) x the scaled value (Table23Data::getScaledValue: the
// value / 20, 0 for the value indexes up to 1 of a flagged card) at `valueIndex` of the card (owner, level);
// 0 without the card. Held to the int32 range.
int32_t upgradeStepValue(const GameData* owner, int32_t level, int32_t valueIndex, int32_t count);

// The card's value of `type` at `level` steps of growth (see the .cpp for the kind rules).
int32_t cardStatBase(int32_t level, const Table23Data& card, int32_t type);
// The card's growth of `type` per level (0 for type 4).
int32_t cardStatGrowth(const Table23Data& card, int32_t type);
// (extraLevels + L - 1) x growth of the card (character, index), L the level of `levelCharacter` (or of
// `character` when null) in `player` (level 1 without a player); 0 without the card.
int32_t cardStatGrowthValue(const PlayerState* player, const GameData* character, int32_t index, int32_t type,
                            int32_t extraLevels, const GameData* levelCharacter);
// The card's value at the player's level: cardStatBase (0, ...) + cardStatGrowthValue (..., 0, none).
int32_t cardStatValue(const PlayerState* player, const GameData* character, int32_t index, int32_t type);
// (level - 1) x growth of the card (a level below 1 counts as 1).
int32_t cardStatGrowthAtLevel(int32_t level, const GameData* character, int32_t index, int32_t type);
// The growth at the home player's level: cardStatGrowthAtLevel with the running home mode's level
// (HomeLogic::getLevelFromPoints); outside the home the level is 1 and the growth 0.
int32_t cardStatAtHomeLevel(const GameData* character, int32_t index, int32_t type);

// Installs cardStatBase as the table-23 entry value function (computeEntryValue); the battle view does so
// when its first mode is made.
void installCardStatValues();

// ---- texts ----
// (formatTicks and formatStatValue are the data library's, data/StatText.h.)
// The value in the percent template.
String formatPercentValue(int32_t value);
// The row's text key followed by the description suffix; empty for an empty text key.
String rowDescriptionKey(const String& textKey);

// One stat row of a card tooltip: whether it is shown, its value text and its label.
struct CardStatRow {
    bool visible = false;
    String value;
    String label;
    bool showValue = false;  // the first sub-element (the plain value)
    bool showGrowth = false; // the second sub-element (the next-level growth)
};
// The tooltip row of `stat` of `card` at `level` (at least 1): hidden when the base is 0; in upgrade
// preview the growth is shown beside the value unless the card flags the stat. `levelGrowth`, when given,
// is the growth the value adds instead of (level - 1) x the card's growth (the home's level, for a card
// opened without the player's state).
CardStatRow cardTooltipRow(const Table23Data* card, int32_t stat, int32_t level, bool upgradePreview,
                           const int32_t* levelGrowth = nullptr);

} // namespace ql
