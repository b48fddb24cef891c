/*
 * Shows the rewards of one tier as buttons and slot views, and turns a press into a choice command
 * for the home. The constructor builds parallel lists of entries, views and refresh counters, in
 * which index i means the same reward. The press handler asks the logic first, queues the command
 * only on a result of 0, and closes the popup once the home has taken the command.
 */
#include "app/CombinedEntryPopup.h"

#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "app/PopupButtons.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"

namespace ql {

CombinedEntryPopup::CombinedEntryPopup(int32_t listIndex, std::vector<Reward> rewards)
    : HomeActionPopup(kKind), listIndex_(listIndex), rewards_(std::move(rewards)) {
    if (rewards_.size() > static_cast<size_t>(kMaxRewards)) {
        rewards_.resize(static_cast<size_t>(kMaxRewards));
    }
    for (size_t i = 0; i < rewards_.size(); ++i) {
        addIdButton(*this, kFirstRewardButton + static_cast<int>(i));
    }
    // The entries first: the views point into them.
    entries_.reserve(rewards_.size());
    for (const Reward& reward : rewards_) {
        entries_.emplace_back(reward.type, reward.amount, reward.row, 0);
    }
    views_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        views_.emplace_back(&entries_[i], 0);
        views_.back().placeInSlot(static_cast<int32_t>(i), kSlotSize);
    }
    refreshes_.assign(views_.size(), 0);
}

void CombinedEntryPopup::refreshList(int32_t index) {
    for (size_t i = 0; i < refreshes_.size(); ++i) {
        // A negative index counts for every view; 2 touches only the third, and one past the end
        // touches none.
        if (index < 0 || static_cast<size_t>(index) == i) {
            ++refreshes_[i];
        }
    }
}

std::vector<const RewardViewRecord*> CombinedEntryPopup::rewardViews() const {
    std::vector<const RewardViewRecord*> views;
    views.reserve(views_.size());
    for (const RewardViewRecord& view : views_) {
        views.push_back(&view);
    }
    return views;
}

void CombinedEntryPopup::refreshRewardView(const RewardViewRecord& view) {
    for (size_t i = 0; i < views_.size(); ++i) {
        // Matched by address, not by content. The vector keeps its size after construction, so the
        // pointers given out by rewardViews still match.
        if (&views_[i] == &view) {
            ++refreshes_[i];
        }
    }
}

void CombinedEntryPopup::onActionButton(Button*, int id) {
    // Id 103 is reward 3; an id below 100 gives a negative index, which the range check drops.
    const int index = id - kFirstRewardButton;
    HomeMode* home = resolveHome(home_);
    if (index < 0 || index >= static_cast<int>(rewards_.size()) || home == nullptr) {
        return;
    }
    const bool converted = !rewards_[static_cast<size_t>(index)].useful;
    // Stored on each checked press, so an allowed choice resets an earlier refusal to 0.
    lastRefusal_ = home->logic().checkCombinedChoice(listIndex_, index, converted);
    if (lastRefusal_ != 0) {
        return;
    }
    auto command = std::make_unique<SelectCombinedEntryCommand>();
    command->setInt(0, listIndex_);
    command->setInt(1, index);
    command->setBool(2, converted);
    if (home->addCommand(std::move(command))) {
        close();
    }
}

} // namespace ql
