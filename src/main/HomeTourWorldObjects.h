#pragma once

// One step of the home popup walk (--home-popups): battle objects entering and leaving an arena's world view
// through its one card bookkeeping (a wall that casts a static shadow, with its banner joining the wall's
// card; a crate of kind 13 drawn without a card; a fading tent shown through a node card), then leaving it
// again. Prints what the world recorded, stamped `seconds`.
void runHomeTourWorldObjects(double seconds);
