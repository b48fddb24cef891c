#pragma once

// The process-wide local-battle flag: set while a battle simulated on the device is being started or runs
// (the local battle's start sets it, its battle mode's end clears it). A join by code of the home's list
// watch clears it before its request goes out: the battle the server answers with is not a local one.
// Main thread only.

namespace ql {

bool isLocalBattleFlagSet();
void setLocalBattleFlag(bool set);

} // namespace ql
