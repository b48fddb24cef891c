#pragma once

#include <cstdint>
#include <vector>

// Character and choice-row lists of the home screens that stand beside the logic's own queries
// (home/HomeLogic.h): the buyable characters in their shop order and the choice rows (table 52) of an
// owner. Table-52 column roles of a choice row: the owner row is its character (Character, table 16: the
// player owns it, a reward of the character grants it), the class its category (Keyword2), the exclusion
// flag Flag4 and the server gate Flag5.

namespace ql {

class GameData;
class HomeLogic;
class PlayerState;

// The player holds the character's base entry (a table-23 row, findBaseTable23Row); false without one.
bool holdsBaseOf(const PlayerState& state, const GameData* character);

// The class of a choice row (its Keyword2 code); -1 for null or a row of another table.
int32_t choiceRowClass(const GameData* row);
// The owner row of a choice row (its character); null for none, null or a row of another table.
const GameData* choiceRowOwner(const GameData* row);

// The item classes of the fixed class table (2 to 5).
bool isListedClass(int32_t value);
// At least two of the rows have class 0 and at least one class 1 (table-52 rows).
bool hasMixedChoices(const std::vector<const GameData*>& rows);
// Appends the table-52 rows whose owner row is owner and that are not excluded, in table order.
void collectOwnerChoiceRows(std::vector<const GameData*>& out, const GameData* owner);
// Empties out, then appends every shown collectable character the player lacks, of item class 6 and not
// too early, sorted stably by the required owned count of its base row less 10,000 for the next release.
void collectBuyableCharacters(const HomeLogic& logic, std::vector<const GameData*>& out);
// The characters a reward of the rarity may show, in table order: HomeLogic::charactersOfRarity less those
// whose base entry is excluded from rewards.
void collectAvailableRowsOfRarity(const HomeLogic& logic, int32_t rarity, std::vector<const GameData*>& out);

} // namespace ql
