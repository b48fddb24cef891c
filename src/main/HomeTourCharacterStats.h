#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk (--home-popups): the character popup of the archer (else the first
// character row) with its card tooltips pressed open and shut, then the stats popup its stats button
// opens, and the same stats in the upgrade preview. Prints what showed, stamped `seconds`.
void runHomeTourCharacterStats(ql::HomeMode& home, double seconds);
