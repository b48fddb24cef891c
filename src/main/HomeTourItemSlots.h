#pragma once

// One step of the home popup walk (--home-popups): an item panel's numbered placeholders filled with
// buttons for the featured rows, twice (the second fill replaces the buttons of the first), and the rows of
// a reward list made by its two list sources. Prints what they made, stamped `seconds`.
void runHomeTourItemSlots(double seconds);
