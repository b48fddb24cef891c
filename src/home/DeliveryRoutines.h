#pragma once

#include <cstdint>

// The routines that the server's deliveries run on the player's home: granting characters with their
// items and choices, raising a character's score and the score total, the cached resource count, the
// excluded-row set of the progress. Each does nothing without the logic's player state; counts and sums
// saturate at the int32 limits. Main thread only.

namespace ql {

class GameData;
class HomeLogic;

// Which characters an unlock pass grants and what it grants with them.
struct UnlockOptions {
    bool allIn = false;  // maximum level, every choice of table 62 and the whole excluded-row set
    bool items = false;  // items (table 23, kinds 4 and 5) become owned (with allIn)
    bool extras = false; // the character's table-29 items become owned by the progress
    int filter = 0;      // 0 every character; 1 listed classes; 2 class 6; 3 class 6 not released next
    const GameData* excluded = nullptr; // a character left out
};

// One pass over table 23: every base entry's character that passes the filter is granted (when not held,
// through a grant unit of type 1); see UnlockOptions for what comes with it. With allIn every row that
// joins the excluded-row set is announced (the player's listener's onRowAnnounced, then the progress
// record's kRowAdded) and the cached row's count is told twice; the progress record hears kChanged.
void deliverUnlockCharacters(HomeLogic& logic, const UnlockOptions& options);
// Grants one character (not already held, through a grant unit of type 1) and, with allIn, its maximum
// level, its items and its rows of tables 52 and 68 into the excluded-row set (each announced, then the
// cached row's count told); the progress record hears kChanged.
void deliverCharacter(HomeLogic& logic, const GameData* character, bool allIn);
// Adds amount to the character's score (list 1), raises its best (list 2) and the progress's score total,
// best total and valueE as the total rises. The player's listener hears onScoreAdded, the progress record
// kChanged.
void deliverCharacterScore(HomeLogic& logic, const GameData* character, int32_t amount);
// Raises the score total to a threshold of the track (6, 0) through the character's score and marks the
// tiers up to it claimed (onScoreTiersClaimed, kChanged). False (nothing changed) for a target that is no
// such threshold. Each outcome gives the progress record a text line (kText); the ones where nothing was
// claimed also go to the debug log.
bool deliverScoreTotal(HomeLogic& logic, const GameData* character, int32_t target);
// List 4 of the character grows by amount (reason 3); the progress record hears kValue4Changed. Nothing
// without a player or character.
void deliverCharacterValue4(HomeLogic& logic, const GameData* character, int32_t amount);
// The count of the cached resource row (well-known row F) becomes amount clamped to 0..5; the player's
// listener and the progress record hear of it.
void deliverCachedRowCount(HomeLogic& logic, int32_t amount);
// The character's gear choices (the choices of table 62 that apply to it) that its selection record lacks
// are added, each selected into slot k (k is 1 when slot 0 already holds a choice, else 0, and 1 after the
// first selection); the event sink hears each (onChoiceStoredAndSelected with k).
void addGearChoices(HomeLogic& logic, const GameData* character);
// Every choice of table 62 that applies to the character (its character list holds it, or it has none)
// is added to the character's record of the selection table (created when missing); with selectFirstTwo
// the first such choice goes to slot 0 and the second to slot 1, each only while its slot is empty.
void addCharacterChoices(HomeLogic& logic, const GameData* character, bool selectFirstTwo);
// Rows of table 52 (table 52) or 68 (table 68) whose group column (Int1) equals group, optionally only
// those of a character, and whose character the player holds: each row not yet in the progress's
// excluded-row set is added to it. The number added.
int addGroupRowsToExcludedSet(HomeLogic& logic, int table, int32_t group, const GameData* character);
// Grants the character's base entry as a grant unit {type 1, 1 - count, the character, reason 3} when the
// player does not hold it, so that the grant's own notifications and grade follow. A held entry is left as
// it is: a grant of 1 - count would take the extra copies away.
void grantCharacterBase(HomeLogic& logic, const GameData* character);
// Adds the row to the progress's excluded-row set unless it is in it; whether it was added.
bool addToExcludedSet(HomeLogic& logic, const GameData* row);

} // namespace ql
