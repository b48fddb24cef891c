#pragma once

// One step of the home popup walk (--home-popups): the sphere around the eight corners of a 2 x 4 x 6 box
// placed at the origin, without a lower bound and with a squared-radius bound of 25. Prints the centre and
// both radii, stamped `seconds`.
void runHomeTourPointBounds(double seconds);
