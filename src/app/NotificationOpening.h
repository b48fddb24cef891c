#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What a notification that opened the game leaves for the home. The platform shell keeps the
// notifications; it installs a source here that hands one over, and the home takes it when it is entered.
// The home passes it on to the reward presenter (when one is installed) at its next update. Main thread.

namespace ql {

struct OpenedNotification {
    std::vector<uint8_t> payload;
    int32_t kind = 0;
};

using OpenedNotificationSource = std::function<std::unique_ptr<OpenedNotification>()>;
// Installed by the shell (an empty function removes it).
void setOpenedNotificationSource(OpenedNotificationSource source);
// The notification the source hands over, or null (no source, or nothing held).
std::unique_ptr<OpenedNotification> takeOpenedNotification();

using RewardPresenter = std::function<void(const OpenedNotification&)>;
// The presenter of rewards a notification carries (an empty function removes it).
void setRewardPresenter(RewardPresenter presenter);
// Hands the notification to the presenter; false when none is installed.
bool presentNotificationReward(const OpenedNotification& notification);

} // namespace ql
