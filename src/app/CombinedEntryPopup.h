#pragma once

#include <cstdint>
#include <vector>

#include "app/HomeActionPopup.h"

// One tier of the combined reward ladder: its rewards (type and amount, one button each). Pressing a
// reward's button chooses it (the ladder's choice command; a reward of no use now is taken converted) when
// the logic allows the choice; the popup then closes. A refused choice leaves the popup open and is kept as the last
// refusal code.

namespace ql {

class HomeMode;

class CombinedEntryPopup final : public HomeActionPopup {
public:
    static constexpr int kKind = 162;
    // The button of reward i has the id kFirstRewardButton + i.
    static constexpr int kFirstRewardButton = 100;
    static constexpr int kMaxRewards = 32;

    // useful: the reward is of use to the player now; one that is not is taken as its conversion (the
    // choice's flag), the only choice the logic allows for it.
    struct Reward {
        int32_t type = 0;
        int32_t amount = 0;
        bool useful = true;
    };

    CombinedEntryPopup(int32_t listIndex, std::vector<Reward> rewards);
    int32_t listIndex() const { return listIndex_; }
    const std::vector<Reward>& rewards() const { return rewards_; }
    int lastRefusal() const { return lastRefusal_; }
    void onActionButton(Button* button, int id) override;

private:
    int32_t listIndex_;
    std::vector<Reward> rewards_;
    int lastRefusal_ = 0;
};

} // namespace ql
