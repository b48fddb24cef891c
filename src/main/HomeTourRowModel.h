#pragma once

// One step of the home popup walk (--home-popups): a row's model card, its model view made from the
// sample items (the placed bow and the archer's own appearance) and drawn once in the middle of the screen.
// Prints what was made, stamped `seconds`.
void runHomeTourRowModel(double seconds);
