/*
 * Maps a letter to its cached row: K gives 64 + 10 = 74.
 */
#include "home/WellKnownRows.h"

#include "data/DataTables.h"

namespace ql {

const GameData* wellKnownRow(WellKnownRow which) {
    const int n = static_cast<int>(which);
    return DataTables::getCachedRow(n == 0 ? 1 : 64 + n);
}

} // namespace ql
