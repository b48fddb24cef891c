#pragma once

#include <string>

// `client --frames N [--dt S] [--device null|gl|metal]`: the game's frame loop run headless on the null
// render device, on the OpenGL ES device without a window (its last frame is read back and summarised), or
// on the Metal device (the recording stand-in on Linux) driven by a Metal view's display-link ticks.
// The game's start loads the particle-effect library of contentDir (none when it is empty). Returns the exit
// status.
int runFrames(int frames, double dt, bool openGl = false, bool metal = false, const std::string& contentDir = {});
