#pragma once

// One step of the home popup walk (--home-popups): the small screen parts over the running home — a row of
// badge tabs counting the home's attention marks, the requirement box for the player's level, and the
// list screen of a settings record with its tabs and rows — each driven as a player would. Prints what each
// showed, stamped `seconds`.
void runHomeTourScreenParts(double seconds);
