#pragma once

// One step of the home popup walk (--home-popups): an item list over the sample prop model, items removed
// by index and by address, then the list destroyed, with the model's holders counted at each step. Prints
// one line, stamped `seconds`.
void runHomeTourItemList(double seconds);
