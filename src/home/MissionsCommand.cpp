/*
 * Replaces the progress's slot block with the one carried by a server command. The new block is
 * swapped in between two notifications, the first telling whether a mission has t2 set, and the t2
 * marks are cleared last. Without progress it returns 1 and leaves the record in the command.
 */
#include <algorithm>

#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/ServerMissionsCommand.h"

namespace ql {

int ServerMissionsCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* progress = logic.getProgress();
    if (progress == nullptr) {
        return 1;
    }
    std::unique_ptr<SettingsSlotBlock> missions = takeRecord<SettingsSlotBlock>(kMissions);
    // Worked out before the swap below, which leaves missions null.
    const bool anyMarked =
        missions != nullptr && std::any_of(missions->rewardSlots.begin(), missions->rewardSlots.end(),
                                           [](const auto& mission) { return mission != nullptr && mission->t2; });
    HomeProgressRecord& record = logic.getProgressRecord();
    record.notify(ProgressChange::kMissionsMarked, anyMarked ? 1 : 0);
    // A command without a record removes the current block.
    progress->slotBlock = std::move(missions);
    record.notify(ProgressChange::kMissionsChanged);
    if (progress->slotBlock != nullptr) {
        for (const auto& mission : progress->slotBlock->rewardSlots) {
            if (mission != nullptr) {
                mission->t2 = false;
            }
        }
    }
    return 0;
}

} // namespace ql
