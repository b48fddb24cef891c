#pragma once

// One step of the home popup walk (--home-popups): the home screen holder's event lists fired over the
// running home as its logic and screens fire them. A popup of a broadcast kind hears the value, the
// notices and the pair; the event popup opens; the status text floats; two gains while a count runs are
// summed and a gain after the reset flies at once; group invitations from the player's own group and from
// another one are answered with a text and a question (nothing is sent). Prints what it saw, stamped `seconds`, and closes what
// it opened.
void runHomeTourHolderEvents(double seconds);
