#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The lists the home screens build from the data tables and the player model: characters named in a
// text cell, the unlockable variants of table 52 by group, linked row, kind and table-53 row, the
// variants of table 23 a character owns for a slot, and the profile entry a count falls into.
//
// Column roles of a table-52 row here: linked row = Character, kind = Keyword2, group = Int1, hidden =
// Flag4, default flag = Flag1 (set on a kind's default variant). A table-23 row's slot is its Param.
// Every collection appends in table order; rows of the wrong table are never added. Main thread only.

namespace ql {

class GameData;
class HomeModel;
class PlayerState;
class ProfileEntry;

// Names in a name-list cell are separated by this character (blanks around a name are dropped).
inline constexpr char kNameListSeparator = ';';
// A name list longer than this many names is cut there (reported).
inline constexpr int kMaxNameListNames = 256;

// The rows of table 16 named in the text column `column` of row, in text order; an unknown name is
// reported (naming row) and skipped. Nothing for a null row or a missing column.
std::vector<const GameData*> rowsFromNameList(const GameData* row, const String& column);
// The same over a name-list text (requester is named when a name is unknown).
std::vector<const GameData*> rowsFromNameText(const String& names, const GameData* requester);

// Appends every table-52 row that lists the table-53 row.
void unlockRowsOfGroup(std::vector<const GameData*>& list, const GameData* row53);
// Appends every table-52 row whose linked row is row, that is not hidden, and whose group is not 4 or is
// one of the held groups.
void unlockRowsForLinkedRow(std::vector<const GameData*>& list, const GameData* row,
                            const std::vector<int32_t>& heldGroups);
// Appends every table-52 row without a linked row that is not hidden, whose default flag is clear or whose
// kind is 5 or 6, and whose group is -1 or one of the held groups.
void unlockRowsUnlinked(std::vector<const GameData*>& list, const std::vector<int32_t>& heldGroups);
// Appends every table-52 row with linked row row (null: none) and kind kind that is not hidden.
void unlockRowsByKind(std::vector<const GameData*>& list, const GameData* row, int32_t kind);
// The first table-52 row with that kind and linked row (null: none); null when there is none.
const GameData* findUnlockRow(int32_t kind, const GameData* row);

// The position of variant (a table-23 row) among the table-23 rows with the same character and slot.
// Unless all, only the rows the player holds are counted, and the variant itself must be held. A
// variant that is not found (null, another table, or not held) is reported and gives 0.
int32_t variantIndex(const PlayerState& player, const GameData* variant, bool all);
// The n-th (from 0) table-23 row of the character and slot that the player holds; null when there are
// fewer (or n is negative).
const GameData* nthVariant(const PlayerState& player, int32_t slot, const GameData* character, int32_t n);

// The profile entries 20 to 29 split a count into ranges: taking the first entry of each id in id order,
// each covers the next `width` counts from 0 on. The entry whose range holds the count of entry 20; null
// without entry 20, or when the count is negative or past the last range.
ProfileEntry* profileEntryForCount(const HomeModel& model);
// Element i of entry 20's values; 0 without the entry or beyond its values.
int32_t profileValueAt(const HomeModel& model, int i);

} // namespace ql
