#pragma once

// One step of the home popup walk (--home-popups): a ground quad of a small scene projected through its
// camera straight into a batch renderer as one strip, and a mesh strip behind the eye that draws nothing.
// Prints what the batch received, stamped `seconds`.
void runHomeTourProjectedPolygons(double seconds);
