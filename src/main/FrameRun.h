#pragma once

// `client --frames N [--dt S] [--device null|gl]`: the game's frame loop run headless on the null render
// device, or on the OpenGL ES device without a window (its last frame is read back and summarised).
// Returns the exit status.
int runFrames(int frames, double dt, bool openGl = false);
