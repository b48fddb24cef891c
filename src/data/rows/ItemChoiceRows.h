#pragma once

#include <cstdint>

// Questions asked alike of the item rows (table 29) and the choice rows (table 52).

namespace ql {

class GameData;

// The kind of an item or choice row: an item's kind column (Int7; 5 and 6 are new items for an owned
// character, 2 one unlocked by an account link, 7 a level item), a choice row's category (its Keyword2
// code). -1 for null, a row of another table or a row that is not of its table's row class.
int32_t getRowKindByVariant(const GameData* row);

} // namespace ql
