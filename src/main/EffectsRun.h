#pragma once

#include <string>

// Part of `client --offline --frames N [--dt S] [--device gl]`: loads the effect library of the content
// folder, plays each effect for the same frames and draws the last frame of every effect side by side into
// an offscreen target through the batch renderer (read back on the OpenGL ES device; recorded and skipped
// on the null device); prints one summary line. Returns the exit status.
int runEffectLibrary(const std::string& contentDir, int frames, double dt, bool openGl = false);
