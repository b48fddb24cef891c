#pragma once

// One step of the home popup walk (--home-popups): a map clip whose only instance is a turned square hot
// spot. Laid out as decoration it takes no touch; once its shapes are made touchable, a touch takes the clip where it lies
// on the spot, and outside the spot's outline but inside its box only while the spot tests by its box.
// Touch ids above 15 are used, each keeping a bit of its own. Prints what the touches found, stamped
// `seconds`.
void runHomeTourClipHotspots(double seconds);
