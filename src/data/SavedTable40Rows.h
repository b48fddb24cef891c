#pragma once

#include "core/Array.h"
#include "core/String.h"

// The table-40 rows a view shows: first the rows the player saved (a list of ids in the keychain), then
// the remaining eligible rows of the table in ascending order of their sort value (Int1).
//
// Main thread.

namespace ql {

class GameData;

// The keychain entry that holds the saved ids (decimal ids joined by kSavedTable40Separator).
const String& savedTable40RowsKey();
inline constexpr char kSavedTable40Separator = ',';
// At most this many saved ids are read; the rest of the entry is ignored.
inline constexpr int kMaxSavedTable40Ids = 256;

// Appends rows to result until it holds wanted rows or no more rows qualify. A saved id that is a row
// index of table 40 names that row (taken only when its kind is 3); any other id is taken as a GlobalId
// and its row is taken as it is. Then the candidates fill up, skipping rows already held.
void selectSavedTable40Rows(Array<GameData*>& result, int wanted);
// Appends every row of table 40 whose Flag1 is clear, whose kind is 3 and whose sort value is not 0,
// ascending by sort value; equal values keep table order.
void collectTable40Candidates(Array<GameData*>& list);
// Stores the ids as the saved list (false when the store refused it).
bool saveTable40RowIds(const Array<int32_t>& ids);

} // namespace ql
