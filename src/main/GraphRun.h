#pragma once

#include <string>

// Part of `client --offline --frames N [--dt S] [--device gl]`: loads every graph document of the content folder's
// "graphs" directory and evaluates each one per frame with the graph time advancing by the frame step,
// drawing its image nodes on the null device (on OpenGL ES with --device gl when a driver is there); prints one
// summary line. Returns the exit status.
int runGraphAssets(const std::string& contentDir, int frames, double dt, bool openGl);
