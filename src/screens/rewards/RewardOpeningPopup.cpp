/*
 * Copies granted reward groups and prepares them for presentation. setGroups first moves the
 * kind-22 groups last, then sums the kind-6 steps and finally reads the group at groupIndex_ to
 * choose state and card mode. The index counts in the rearranged list, so the reordering has to
 * come first. A rise in state refreshes the popup through onStateChanged.
 */
#include "screens/rewards/RewardOpeningPopup.h"

#include <algorithm>
#include <utility>

#include "data/rows/Table52Data.h"
#include "home/HomeWire.h"

namespace ql {

namespace {

constexpr int32_t kLastKind = 22;
constexpr int32_t kSummedKind = 6;

bool isKind22(const std::unique_ptr<RewardStep>& step) {
    return step->kind == kLastKind;
}

} // namespace

RewardOpeningPopup::RewardOpeningPopup() : Popup(kKind) {}

RewardOpeningPopup::~RewardOpeningPopup() = default;

// Tags are told apart by address. The cast matters because a void pointer carries no type, and the
// interface part can lie at another address than the whole object.
void* RewardOpeningPopup::popupInterface(const PopupInterfaceTag& tag) {
    if (&tag == &kPopupInterface) {
        return this;
    }
    if (&tag == &IRewardOpeningPopup::kPopupInterface) {
        return static_cast<IRewardOpeningPopup*>(this);
    }
    return Popup::popupInterface(tag);
}

void RewardOpeningPopup::setPresetValues(int32_t first, int32_t second) {
    presetValues_[0] = first;
    presetValues_[1] = second;
}

// Groups A (with kind 22), B and C (with kind 22) become B, A, C. Only the groups from firstLast
// on need their steps partitioned.
void RewardOpeningPopup::moveKind22Last(RewardGroupList& groups) {
    auto firstLast = std::stable_partition(groups.begin(), groups.end(),
                                           [](const auto& group) { return !group->containsKind(kLastKind); });
    for (auto it = firstLast; it != groups.end(); ++it) {
        std::stable_partition((*it)->steps.begin(), (*it)->steps.end(),
                              [](const auto& step) { return !isKind22(step); });
    }
}

void RewardOpeningPopup::setGroups(const RewardGroupList& groups) {
    groups_ = copyRewardGroupList(groups);
    moveKind22Last(groups_);
    for (const auto& group : groups_) {
        for (const auto& step : group->steps) {
            if (step->kind != kSummedKind) {
                continue;
            }
            bool found = false;
            for (AmountRow& entry : amountRows_) {
                if (entry.row == step->row) {
                    // Steps for the same row share one entry, so amounts 5 and 7 become 12.
                    entry.amount = home_wire::addSaturating(entry.amount, step->amount);
                    found = true;
                }
            }
            if (!found) {
                amountRows_.push_back({step->amount, step->row});
            }
        }
    }
    if (groupIndex_ < 0 || groupIndex_ >= static_cast<int>(groups_.size())) {
        return; // no group to present
    }
    RewardGroup& current = *groups_[static_cast<size_t>(groupIndex_)];
    int newState = kOpening;
    if (current.style == RewardGroup::kPlainStyle) {
        newState = kPresenting;
    } else if (current.style == RewardGroup::kCardStyle) {
        newState = kPresenting;
        if (current.isCardsOnly()) {
            cardMode_ = true;
            cardCount_ = static_cast<int32_t>(current.steps.size());
            // Neighbours swap only when both name card rows and the later one's order value is lower.
            RewardStepList& steps = current.steps;
            // Insertion sort in ascending order: values 5, 3, 4 end as 3, 4, 5. Equal values keep
            // their order, and no card moves past a step without a card row.
            for (size_t i = 1; i < steps.size(); ++i) {
                for (size_t j = i; j > 0; --j) {
                    const RewardStep& before = *steps[j - 1];
                    const RewardStep& after = *steps[j];
                    if (before.cardRow == nullptr || after.cardRow == nullptr ||
                        Table52Data::getKeyword3Code(after.cardRow) >= Table52Data::getKeyword3Code(before.cardRow)) {
                        break;
                    }
                    std::swap(steps[j - 1], steps[j]);
                }
            }
        }
    }
    // Once the state is 3, a group that would give 1 changes nothing here and triggers no refresh.
    if (state_ < newState) {
        state_ = newState;
        onStateChanged();
    }
}

void RewardOpeningPopup::onStateChanged() {
    ++stateChanges_;
    refresh();
}

} // namespace ql
