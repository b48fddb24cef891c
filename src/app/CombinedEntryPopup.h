#pragma once

#include <cstdint>
#include <vector>

#include "app/HomeActionPopup.h"
#include "app/ModelPopupLinks.h"
#include "app/ProgressTrackViews.h"
#include "data/RewardEntry.h"

// One tier of the combined reward ladder: its rewards (type and amount, one button each). Pressing a
// reward's button chooses it (the ladder's choice command; a reward of no use now is taken converted) when
// the logic allows the choice; the popup then closes. A refused choice leaves the popup open and is kept as the last
// refusal code. Each reward is shown by a reward view in its slot; linked to the home's model, the popup
// refreshes a view when the panel of the row it shows is refreshed, and every view when the list changes.

namespace ql {

class HomeMode;

class CombinedEntryPopup final : public HomeActionPopup, public IModelListView, public IRewardViewList {
public:
    static constexpr int kKind = 162;
    // The button of reward i has the id kFirstRewardButton + i.
    static constexpr int kFirstRewardButton = 100;
    static constexpr int kMaxRewards = 32;
    static constexpr float kSlotSize = 96.0f;

    // useful: the reward is of use to the player now; one that is not is taken as its conversion (the
    // choice's flag), the only choice the logic allows for it.
    struct Reward {
        int32_t type = 0;
        int32_t amount = 0;
        bool useful = true;
        GameData* row = nullptr; // the reward's data row (not owned), when it has one
    };

    CombinedEntryPopup(int32_t listIndex, std::vector<Reward> rewards);
    int32_t listIndex() const { return listIndex_; }
    const std::vector<Reward>& rewards() const { return rewards_; }
    int lastRefusal() const { return lastRefusal_; }
    void onActionButton(Button* button, int id) override;

    // The reward views (view i shows reward i in slot i) and how often each was refreshed.
    const std::vector<RewardViewRecord>& views() const { return views_; }
    int viewRefreshes(size_t i) const { return i < refreshes_.size() ? refreshes_[i] : 0; }
    ModelPopupLink& modelLink() { return link_; }
    void refreshList(int32_t index) override;
    void rebuildItems() override { refreshList(-1); }
    std::vector<const RewardViewRecord*> rewardViews() const override;
    void refreshRewardView(const RewardViewRecord& view) override;

private:
    int32_t listIndex_;
    std::vector<Reward> rewards_;
    int lastRefusal_ = 0;
    std::vector<RewardEntry> entries_; // what the views show
    std::vector<RewardViewRecord> views_;
    std::vector<int> refreshes_;
    ModelPopupLink link_;
};

} // namespace ql
