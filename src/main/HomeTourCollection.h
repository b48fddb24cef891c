#pragma once

// One step of the home popup walk (--home-popups): the collection screen over the running home for the
// first of the player's characters. Each tab is pressed as a player would and its cells counted; then the
// first row cell of the main tab is pressed, which queues the home's row-choice command and closes the
// screen. Then the home's gated list popup (type 9) is asked for and closed again. Prints what the screen
// showed and queued and whether the list opened, stamped `seconds`.
void runHomeTourCollection(double seconds);
