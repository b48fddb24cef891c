#pragma once

// One step of the home popup walk (--home-popups): the selection popup over the running home for the
// first of the player's characters that has a choice in one of its slots; the tab of that slot is
// selected and applied, which queues the home's row-choice command. Prints what the popup showed and
// queued, stamped `seconds`.
void runHomeTourSelection(double seconds);
