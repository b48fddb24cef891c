#pragma once

// One step of the home popup walk: the screen's shape as the game instance laid its stage out (its rect and
// whether it is taller than 3:4), and a row of taps told apart by a double-tap detector (two quick taps, a
// late one, one too far away, a drag). Prints what came of each, stamped `seconds`.
void runHomeTourScreenTaps(double seconds);
