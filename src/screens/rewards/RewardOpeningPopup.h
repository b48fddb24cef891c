#pragma once

#include <cstdint>
#include <vector>

#include "app/RewardGroupPopups.h"
#include "home/RewardGroup.h"
#include "ui/Popup.h"

// The reward opening popup (kind 12): presents the reward groups a granting command published, one group
// after another. It keeps its own copies of the groups, with the groups that hold a kind-22 step moved
// last, the summed (amount, row) pairs of the kind-6 steps, and a state that only rises (1 for a group of
// another style, 3 for the plain and card styles); a group of cards alone puts it in card mode with its
// cards ordered by their rows' order value. Main thread only.

namespace ql {

class GameData;

class RewardOpeningPopup final : public Popup, public IRewardOpeningPopup {
public:
    static constexpr int kKind = kRewardOpeningPopupKind;
    static constexpr PopupInterfaceTag kPopupInterface{"reward_opening_popup"};
    using PopupTagOwner = RewardOpeningPopup;
    void* popupInterface(const PopupInterfaceTag& tag) override;

    enum State : int { kIdle = 0, kOpening = 1, kPresenting = 3 };

    RewardOpeningPopup();
    ~RewardOpeningPopup() override;

    void setPresetValues(int32_t first, int32_t second) override;
    // Keeps copies of the groups (the previous ones go), moves the kind-22 groups last, sums the kind-6
    // steps and raises the state by the current group's style.
    void setGroups(const RewardGroupList& groups) override;
    // The groups holding a kind-22 step go to the end in their order, each with its kind-22 steps behind
    // its other steps (both parts keep their order); the other groups keep theirs.
    static void moveKind22Last(RewardGroupList& groups);

    struct AmountRow {
        int32_t amount = 0;
        const GameData* row = nullptr;
    };
    const RewardGroupList& groups() const { return groups_; }
    const std::vector<AmountRow>& amountRows() const { return amountRows_; }
    int state() const { return state_; }
    int stateChanges() const { return stateChanges_; }
    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int index) { groupIndex_ = index; }
    bool cardMode() const { return cardMode_; }
    int32_t cardCount() const { return cardCount_; }
    int32_t presetFirst() const { return presetValues_[0]; }
    int32_t presetSecond() const { return presetValues_[1]; }

private:
    // The state rose: what the popup shows follows it.
    void onStateChanged();

    RewardGroupList groups_;
    std::vector<AmountRow> amountRows_;
    int state_ = kIdle;
    int stateChanges_ = 0;
    int groupIndex_ = 0;
    bool cardMode_ = false;
    int32_t cardCount_ = 0;
    int32_t presetValues_[2] = {0, -1};
};

} // namespace ql
