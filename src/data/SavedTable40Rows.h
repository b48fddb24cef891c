#pragma once

#include "core/Array.h"
#include "core/String.h"

// The table-40 rows a view shows: first the rows the player saved (a list of ids in the keychain), then
// the remaining eligible rows of the table in ascending order of their sort value (Int1).
//
// Main thread.

namespace ql {

class GameData;

// The environment whose saved ids are read and written: the account manager sets the name of its current
// environment (one of its five environment names); empty: no environment, so nothing is read or saved.
void setSavedIdEnvironment(const String& name);
const String& savedIdEnvironment();
// The keychain entry that holds the saved ids of the current environment (decimal ids joined by
// kSavedTable40Separator): kSavedTable40Prefix followed by the environment's name.
inline constexpr const char kSavedTable40Prefix[] = "saved_table40_rows_";
String savedTable40RowsKey();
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
// The saved ids of the current environment's entry, in order (at most kMaxSavedTable40Ids; a piece that is
// not a decimal int32 is skipped); nothing without an environment or an entry.
void loadSavedIdList(Array<int32_t>& ids);
// Stores the ids as the current environment's saved list (false without an environment or when the store
// refused it).
bool saveTable40RowIds(const Array<int32_t>& ids);
// The first row of table 40 whose kind is `kind` (the quick message of that kind); null when none.
const GameData* firstTable40RowOfKind(int32_t kind);

} // namespace ql
