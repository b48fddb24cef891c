#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ProgressTrackViews.h"
#include "data/RewardEntry.h"
#include "ui/Popup.h"

// The popup that tells the player the level reached, with the rewards that came with it (an owned copy of
// the home's pending reward record, one reward view each) and the next level. A tap outside it closes it;
// its buttons do nothing. Main thread only.

namespace ql {

class ActionSequence;
class HomeSettings;
class ScalableWidget;

class LevelUpPopup final : public Popup {
public:
    static constexpr int kKind = 169;
    static constexpr float kRewardSlotSize = 96.0f;

    // rewards: copied whole (null: none).
    LevelUpPopup(int32_t level, const RewardEntryList* rewards, int32_t nextLevel);
    ~LevelUpPopup() override;

    void update(float dt) override;
    void onOutsideTap() override { close(); }
    void onButtonPressed(Button&) override {}

    int32_t level() const { return level_; }
    int32_t nextLevel() const { return nextLevel_; }
    const RewardEntryList& rewards() const { return rewards_; }
    const std::vector<RewardViewRecord>& rewardViews() const { return views_; }
    float runningTime() const { return runningTime_; }
    // An action sequence the popup steps each frame and drops once it completes.
    void setAction(std::unique_ptr<ActionSequence> action);
    bool hasAction() const { return action_ != nullptr; }
    // Child views the popup owns: each frame's update reaches every one, after the action, with the frame
    // time; they go with the popup, after the reward copy and before the action.
    void addChildView(std::unique_ptr<ScalableWidget> view);
    const std::vector<std::unique_ptr<ScalableWidget>>& childViews() const { return childViews_; }

private:
    int32_t level_;
    RewardEntryList rewards_;
    int32_t nextLevel_;
    std::unique_ptr<ActionSequence> action_;
    std::vector<RewardViewRecord> views_;
    std::vector<std::unique_ptr<ScalableWidget>> childViews_;
    float runningTime_ = 0.0f;
};

// When the running home's configuration value 30 (the level reached) is above 0: shows a LevelUpPopup for
// it with the pending reward record and value 31 (the next level), centred, then clears the record and
// value 30 so that it shows once. False when nothing was shown.
bool openLevelUpPopup();
// The same for the given linked context (null: nothing shown); the home's enter passes its own.
bool openLevelUpPopup(HomeSettings* settings);

} // namespace ql
