#pragma once

// One step of the home popup walk: a price field with its coin beside it in a small clip; the coin and the
// text are centred together where the text was (twice: no drift), and a missing icon leaves the text.
// Prints the places, stamped `seconds`.
void runHomeTourPriceIcon(double seconds);
