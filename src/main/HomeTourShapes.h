#pragma once

// One step of the home popup walk (--home-popups): a route drawn as a path shape on the stage (two lines,
// strokes that keep their pixel width at the stage's scale) with its caption placed right of it. Prints
// what the stage drew, stamped `seconds`.
void runHomeTourShapes(double seconds);
