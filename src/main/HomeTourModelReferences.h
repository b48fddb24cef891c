#pragma once

// One step of the home popup walk (--home-popups): the 3-D view factory given model references of the
// sample prop, as a file and as another kind. Prints one line, stamped `seconds`.
void runHomeTourModelReferences(double seconds);
