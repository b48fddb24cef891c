#pragma once

// `client --frames N [--dt S]`: the game's frame loop run headless on the null render device.
// Returns the exit status.
int runFrames(int frames, double dt);
