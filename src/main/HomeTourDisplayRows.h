#pragma once

// One step of the home popup walk (--home-popups): a row of badges centred and squeezed below 520 units,
// a badge flashing white and a row of them pulsing together, the mode labels of two character entries,
// the row-index references and diagnostic texts of those entries, and the texture test under the other
// extensions. Prints one line, stamped `seconds`.
void runHomeTourDisplayRows(double seconds);
