#pragma once

// One step of the home popup walk (--home-popups): an item card's visual row of table 52 (the item's own
// row, else the kind's default) shown on a card of the home's clip file, and the visual rows of the item's
// own lookup and of the kind's default. Prints one line, stamped `seconds`.
void runHomeTourCardVisual(double seconds);
