#include "app/ReplayViewFlag.h"

namespace ql {

namespace {
bool& replayViewFlag() {
    static bool flag = false;
    return flag;
}
} // namespace

bool isReplayViewFlagSet() { return replayViewFlag(); }
void setReplayViewFlag(bool set) { replayViewFlag() = set; }

} // namespace ql
