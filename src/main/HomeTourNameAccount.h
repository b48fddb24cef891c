#pragma once

// One step of the home popup walk (--home-popups): the name entry with the player's name, its account
// button pressed twice through the client's installed services (the account service's window and a
// client event), then closed; and an animated item's count badge splitting counts into stacks. Prints
// what each showed, stamped `seconds`.
void runHomeTourNameAccount(double seconds);
