#pragma once

#include <cstdint>

// The data rows that the home logic names by letter: the currencies and counters that purchases, grants
// and home entries add to or take from. They are cached rows of the data tables, resolved by name after
// every load: A is cached row 1 (the common currency, PlayerState::getRowACount), B cached row 65
// (PlayerState::getRowBCount), C to K cached rows 66 to 74. Null before a load or when the data set lacks
// the row.

namespace ql {

class GameData;

enum class WellKnownRow : int { kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK };

const GameData* wellKnownRow(WellKnownRow which);

// The common currency (row A).
inline const GameData* getCommonCurrencyRow() { return wellKnownRow(WellKnownRow::kA); }
// The rows that offers of offerType 3 (row C) and 5 (row E) are paid with.
inline const GameData* getWellKnownRowC() { return wellKnownRow(WellKnownRow::kC); }
inline const GameData* getWellKnownRowE() { return wellKnownRow(WellKnownRow::kE); }

// The row that conversions of the pool and of row B pay into (row D).
inline const GameData* trackedResourceRow() { return wellKnownRow(WellKnownRow::kD); }

} // namespace ql
