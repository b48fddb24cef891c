#pragma once

#include <cstdint>

#include "home/RewardGroup.h"
#include "ui/Popup.h"

// The two popups that present the reward groups a granting home command publishes, as the home screen
// holder reaches them by kind: the reward opening popup (kind 12), which presents the groups one after
// another, and the reward grid popup (kind 87), which shows every step at once. Both are the screens
// library's (screens/rewards/); the holder makes the opening popup through the popup kind registry and the
// grid through the reward view maker (app/RewardViewMaker.h). Main thread only.

namespace ql {

inline constexpr int kRewardOpeningPopupKind = 12;
inline constexpr int kRewardGridPopupKind = 87;

// The reward opening popup as the holder hands it the groups.
class IRewardOpeningPopup {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"reward_opening"};
    virtual ~IRewardOpeningPopup() = default;
    // The holder's two values (the first above 0 and the second not -1: the holder checks).
    virtual void setPresetValues(int32_t first, int32_t second) = 0;
    virtual void setGroups(const RewardGroupList& groups) = 0;
};

// The reward grid popup as the holder fills it.
class IRewardGridPopup {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"reward_grid"};
    virtual ~IRewardGridPopup() = default;
    virtual void fillGrid(const RewardGroupList& groups) = 0;
};

} // namespace ql
