/*
 * Looks through the slot block for a non-null mission with c below e; no block gives false.
 */
#include "home/HomeSettings.h"

namespace ql {

bool HomeSettings::hasUnfinishedMission() const {
    if (slotBlock == nullptr) {
        return false;
    }
    for (const auto& mission : slotBlock->playerSlots) {
        if (mission != nullptr && mission->c < mission->e) {
            return true;
        }
    }
    return false;
}

} // namespace ql
