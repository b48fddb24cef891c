/*
 * Holds one process-wide flag, false at start, behind a getter and setter.
 */
#include "app/LocalBattleFlag.h"

namespace ql {

namespace {
bool gLocalBattle = false;
} // namespace

bool isLocalBattleFlagSet() { return gLocalBattle; }

void setLocalBattleFlag(bool set) { gLocalBattle = set; }

} // namespace ql
