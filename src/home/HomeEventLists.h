#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "home/RewardGroup.h"

namespace ql {

class Command;
class GameData;
class HomeLogic;

// What a raised list carries: an int (a slot index, a case, a command type; 0 when the list carries none)
// and, for the lists of a changed row, the row.
struct HomeEvent {
    int32_t value = 0;
    const GameData* row = nullptr;
};

// The home logic's listener lists: the screens register callbacks with themselves as owner, and the
// commands raise the lists of what they changed once they have run (raiseFor, called by the command
// manager and by the delivery path). A screen removes every entry it owns when it goes. Each list is named
// after the changes that raise it. Main thread only.
class HomeEventLists {
public:
    enum List : int {
        kTeamChanged,          // 506, 525, 545, 547
        kLinkedItems,          // 525 and 547 with -1; a linked items panel opening (1) and closing (0)
        kSlotRowChosen,        // 525, with the slot index
        kCharacterState,       // 203 (1), 515 (0), 519 (1 made buyable, 0 claimed), 531 (0), deliveries (0)
        kProgressMarked,       // 212
        kModelReplaced,        // 204, 222
        kOffersReplaced,       // 211
        kSlotItemChanged,      // 558 (its character and value) and deliveries (twice: 0, then 1)
        kCombinedList,         // 226
        kProgressFlag,         // 556, with the command's type
        kCombinedEntry,        // 550
        kTierClaimed,          // 203, with the command's context value
        kCostTargets,          // 227, 561, 565
        kValueChanged,         // 528 and deliveries
        kCollectionReward,     // 569, with its row and value
        kListCount
    };
    using Callback = std::function<void(const HomeEvent&)>;

    void add(List list, const void* owner, Callback callback);
    // The list a granting command publishes its reward groups on (removeOwner drops an owner's entries there
    // too).
    RewardPresentationList& rewardPresentations() { return rewardPresentations_; }
    // Drops every entry of the owner from every list (safe from inside a callback: a list being raised
    // skips the dropped entries and compacts once done).
    void removeOwner(const void* owner);
    void raise(List list, HomeEvent event = {});
    // The lists a command that ran raises, with what each carries.
    void raiseFor(const Command& command, const HomeLogic& logic);
    // Entries of a list (those dropped while it was raised excepted).
    int count(List list) const;
    int countOwned(const void* owner) const;

private:
    struct Entry {
        const void* owner = nullptr;
        Callback callback;
    };
    std::array<std::vector<Entry>, kListCount> lists_;
    RewardPresentationList rewardPresentations_;
    int raising_ = 0;
};

} // namespace ql
