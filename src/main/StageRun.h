#pragma once

#include <string>

// Part of `client --offline --frames N [--dt S] [--device gl]`: a screen of the 2D stage drawn through the
// game's stage renderer for N frames: a board of tiles held in a cached sprite (drawn into its texture
// once, then one quad a frame) under a popup with its shade, whose blurred backdrop shows the board soft
// behind it, and the shipped loading screen pre-rendered into a small image of its frames. Prints one
// summary line (on the OpenGL ES device with a look at the last frame's pixels). Returns the exit status.
int runStageScreen(const std::string& contentDir, int frames, double dt, bool openGl = false,
                   const std::string& findText = {});
