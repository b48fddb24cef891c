#pragma once

// One step of the home popup walk (--home-popups): the message a type of message shows (with and without
// a sender) and whether the community link is offered for the session's selected data row. Prints one
// line, stamped `seconds`.
void runHomeTourModelUtilities(double seconds);
