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

// The currencies of the purchase screens. The premium currency's row is row D (its balance is the
// player's premium balance, not a list count); the track currency is row B (its balance is the list-0
// count); the upgrade currency is row E and the upgrade points row G, the amounts the starter grant
// gives of them (1000 and 100) naming them.
inline const GameData* getPremiumCurrencyRow() { return wellKnownRow(WellKnownRow::kD); }
inline const GameData* getTrackCurrencyRow() { return wellKnownRow(WellKnownRow::kB); }
inline const GameData* getUpgradeCurrencyRow() { return wellKnownRow(WellKnownRow::kE); }
inline const GameData* getUpgradePointsRow() { return wellKnownRow(WellKnownRow::kG); }
// The further resources the purchase screens show and the starter grant gives (77, 500 and 15 of them):
// rows C, H and K.
inline const GameData* getStarterResourceRowD() { return wellKnownRow(WellKnownRow::kC); }
inline const GameData* getStarterResourceRowE() { return wellKnownRow(WellKnownRow::kH); }
inline const GameData* getStarterResourceRowF() { return wellKnownRow(WellKnownRow::kK); }

} // namespace ql
