#pragma once

#include <cstdint>

#include "core/LongId.h"

// The requests the social screens send about a player: 14353 (no fields), 14357 (a selection of players
// with a number), 14359 (a typed text), 14362 (a home entry's two ints with 0), 14363 (a selected row with
// its int list), 14367 (one player), 14369 (a row, an optional player and three numbers; value1 first on
// the wire), 14373 (the selected entry's number and whether the home lists it) and 14882 (a player with
// the screen's two flags). The screens themselves are not built yet; the client's --screen-requests run
// sends each once on a player shown in the home. Main thread only.

namespace ql {

// Sends the nine screen requests on `player`; answers how many went out (0 without a message manager).
int sendScreenRequests(const LongId& player);

class HomeUiContext;

// The room's fourth-flag toggle: 14374 carrying the negation of the held room's fourth flag. False (nothing
// sent) without a held room or a message manager.
bool sendMessage14374(const HomeUiContext& room);

} // namespace ql
