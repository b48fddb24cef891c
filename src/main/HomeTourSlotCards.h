#pragma once

// One step of the home popup walk (--home-popups): a panel of numbered slots gets its item cards, one with
// the slot's source entry and one without per slot, the second slot current; then the panel closes and
// takes its cards with it. Prints what it made, stamped `seconds`.
void runHomeTourSlotCards(double seconds);
