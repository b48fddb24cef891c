#pragma once

#include <cstdint>

// The game's clock: the milliseconds the game has run, as its frame loop advances them (the running game's
// accumulated frame time, an offline run's frames). What draws with time (a material that scrolls its
// texture) reads it here rather than the wall clock, so a paused game stands still and a run of N frames
// draws the same pictures every time.

namespace ql {

int64_t gameClockMilliseconds();
// Set by the frame loop; a negative value counts as 0.
void setGameClockMilliseconds(int64_t milliseconds);

} // namespace ql
