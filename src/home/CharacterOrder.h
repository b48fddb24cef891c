#pragma once

#include <cstdint>
#include <vector>

// The orders of character lists (rows of table 16): the base comparisons by item class and order column,
// and the seven sort modes the player chooses from, on rows (reading the player's state) and on cards
// (reading the values a card was built with). Main thread only.
//
// A character's item class and order come from its base entry (findBaseTable23Row): the class is the
// entry's rarity (Keyword1), or 6 when the entry names a release track (Int3 not 0); the order column is
// Int2. A character without a base entry has class -1 and order 0.

namespace ql {

class GameData;
class IndexedValueTable;
class PlayerState;

class Table23Data;

int32_t getItemClass(const GameData* character);
// The character of a base entry (kind 0) whose character is not hidden; null otherwise.
const GameData* visibleBaseCharacter(const Table23Data& entry);
// Appends, in table order, the characters of the visible base entries of table 23 (visibleBaseCharacter)
// whose entry the player holds (a count above 0), or with wantMissing the ones it lacks (a count below 1).
// Without a player state every character counts as lacking.
void collectBaseRows(std::vector<const GameData*>& out, const PlayerState* state, bool wantMissing);
int32_t getOrderColumn(const GameData* character);
// The character's value for a track number: -1 without base entry; its item class (the rarity) when the
// entry names no release track; else max(class, release track - number + 4) clamped to 3..5.
int32_t characterTrackValue(const GameData* character, int32_t trackNumber);
inline bool isRowClass6(const GameData* character) { return getItemClass(character) == 6; }
inline bool isClass4Or5(int32_t value) { return value == 4 || value == 5; }
// Some row of the list has the item class.
bool hasRowOfClass(const std::vector<const GameData*>& rows, int32_t itemClass);

// Each answers whether a comes before b.
bool compareByOrderColumn(const GameData* a, const GameData* b);
bool compareByRarity(const GameData* a, const GameData* b);
bool compareByRarityDescending(const GameData* a, const GameData* b);
bool compareByValueDescending(const GameData* a, const GameData* b, int32_t valueA, int32_t valueB);

// Points the character still needs for its next tier of track (1, 0): the next tier's threshold less the
// score, or the score itself past the last tier.
int32_t pointsToNextTier(const PlayerState& state, const IndexedValueTable& tiers, const GameData* character);

enum class CharacterSortMode : int {
    kClass = 0,          // item class ascending, then order column
    kScoreDown = 1,      // score descending, then rarity
    kScoreUp = 2,        // score ascending, then rarity
    kNextTier = 3,       // points to the next tier ascending, then rarity
    kLevelDown = 4,      // level descending, then list-4 value descending, then rarity
    kClassDown = 5,      // item class descending, then order column
    kNewest = 6,         // GlobalId descending
};

// Sorts character rows by the mode, reading scores and levels from the state.
void sortRowsByMode(std::vector<const GameData*>& rows, CharacterSortMode mode, const PlayerState& state,
                    const IndexedValueTable& tiers);

// A character as a card list shows it: the values it was built with.
struct CharacterCard {
    const GameData* character = nullptr;
    int32_t score = 0;
    int32_t level = 0;
    int32_t pointsToNext = 0;
    int32_t newCount = 0; // above 0: shown as new
};

CharacterCard makeCharacterCard(const PlayerState& state, const IndexedValueTable& tiers, const GameData* character,
                                int32_t newCount);

// Sorts cards by the mode (mode 4 compares the cards' characters in the row form); with newFirst the new
// cards come first, by new count descending.
void sortCardsByMode(std::vector<CharacterCard>& cards, CharacterSortMode mode, bool newFirst, const PlayerState& state);

} // namespace ql
