#pragma once

#include <string>

// Part of `client --frames N [--dt S]`: loads the effect library of the content folder and plays each
// effect headless for the same frames; prints one summary line. Returns the exit status.
int runEffectLibrary(const std::string& contentDir, int frames, double dt);
