#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk: the record row of the first character row (the player's count,
// score and level of it) in display modes 2 and 1, then its stat block. Prints what showed, stamped
// `seconds`.
void runHomeTourRecordRow(const ql::HomeMode& home, double seconds);
