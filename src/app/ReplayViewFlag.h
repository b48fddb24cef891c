#pragma once

// The process-wide replay flag: set while the battle the server starts next is a replay the player asked
// to watch. The battle start then takes it as a live watch (view mode 1) whatever view mode it names.
// Main thread only.

namespace ql {

bool isReplayViewFlagSet();
void setReplayViewFlag(bool set);

} // namespace ql
