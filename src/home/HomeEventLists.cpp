/*
 * Keeps callbacks in one vector per list and calls them in the order they were added. A command
 * that has run enters through raiseFor, which turns its type id into one or more raise calls.
 * Callbacks may re-enter the class, so the lists share one depth counter, raising_: while it is
 * above zero, a dropped entry only has its callback emptied, and the outermost raise erases the
 * emptied entries at its end. An empty callback thus marks a dead entry, which raising and
 * counting both skip.
 */
#include "home/HomeEventLists.h"

#include <algorithm>

#include "home/Command.h"
#include "home/FieldCommand.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"

namespace ql {

namespace {

// The offer an open-offer command opened was made buyable (offer type 4) rather than claimed.
bool offerMadeBuyable(const FieldCommand& command, const HomeLogic& logic) {
    // Field 0 of the command is the index into the bundles. A missing progress, an index out of
    // range or a null bundle gives false, which listeners receive as 0, the same as a claimed
    // offer.
    const HomeSettings* progress = logic.getProgress();
    const int32_t index = command.getInt(0);
    if (progress == nullptr || index < 0 || static_cast<size_t>(index) >= progress->bundles.size() ||
        progress->bundles[static_cast<size_t>(index)] == nullptr) {
        return false;
    }
    return progress->bundles[static_cast<size_t>(index)]->offerType() == 4;
}

} // namespace

void HomeEventLists::add(List list, const void* owner, Callback callback) {
    if (list < 0 || list >= kListCount || callback == nullptr) {
        return;
    }
    // Duplicates are kept: an owner that adds the same callback twice is called twice per raise.
    lists_[static_cast<size_t>(list)].push_back({owner, std::move(callback)});
}

void HomeEventLists::removeOwner(const void* owner) {
    rewardPresentations_.removeOwner(owner);
    for (std::vector<Entry>& entries : lists_) {
        for (Entry& entry : entries) {
            if (entry.owner == owner) {
                entry.callback = nullptr; // compacted now, or once the raise in progress ends
            }
        }
        // raising_ counts raises of any list, so nothing is erased from the others either. Erasing
        // from the list being walked would shift later entries down and make the loop in raise
        // miss one.
        if (raising_ == 0) {
            std::erase_if(entries, [](const Entry& entry) { return entry.callback == nullptr; });
        }
    }
}

void HomeEventLists::raise(List list, HomeEvent event) {
    if (list < 0 || list >= kListCount) {
        return;
    }
    std::vector<Entry>& entries = lists_[static_cast<size_t>(list)];
    ++raising_;
    // By index and on a copy of the callback: a callback may add to the list or drop its owner's entries.
    for (size_t i = 0; i < entries.size(); ++i) {
        // The size is read again on each pass, so an entry added to this list by a callback is
        // called within the same raise.
        if (entries[i].callback != nullptr) {
            const Callback callback = entries[i].callback;
            callback(event);
        }
    }
    // With a raise inside a callback the depth goes 1, 2, 1, 0, and only the last step compacts.
    // It covers every list because removeOwner empties entries in all of them.
    if (--raising_ == 0) {
        for (std::vector<Entry>& each : lists_) {
            std::erase_if(each, [](const Entry& entry) { return entry.callback == nullptr; });
        }
    }
}

void HomeEventLists::raiseFor(const Command& command, const HomeLogic& logic) {
    // A command that is not a FieldCommand still raises its lists, with 0 and null in place of its
    // fields.
    const auto* fields = dynamic_cast<const FieldCommand*>(&command);
    const auto intField = [fields](int field) { return fields != nullptr ? fields->getInt(field) : 0; };
    const auto rowField = [fields](int field) { return fields != nullptr ? fields->getRow(field) : nullptr; };
    switch (command.getType()) {
    case 506:
    case 545: raise(kTeamChanged); break;
    case 525:
        raise(kTeamChanged);
        raise(kLinkedItems, {-1, nullptr});
        raise(kSlotRowChosen, {intField(1), nullptr});
        break;
    case 547:
        raise(kTeamChanged);
        raise(kLinkedItems, {-1, nullptr});
        break;
    case 203:
        raise(kCharacterState, {1, nullptr});
        raise(kTierClaimed, {intField(0), nullptr});
        break;
    case 515:
    case 531: raise(kCharacterState, {0, nullptr}); break;
    case 519:
        raise(kCharacterState, {fields != nullptr && offerMadeBuyable(*fields, logic) ? 1 : 0, nullptr});
        break;
    case kDeliveryCommandType:
        raise(kCharacterState, {0, nullptr});
        raise(kSlotItemChanged, {0, nullptr});
        raise(kSlotItemChanged, {1, nullptr});
        raise(kValueChanged);
        break;
    case 212: raise(kProgressMarked); break;
    case 204:
    case 222: raise(kModelReplaced); break;
    case 211: raise(kOffersReplaced); break;
    case 558: raise(kSlotItemChanged, {intField(2), rowField(0)}); break;
    case 226: raise(kCombinedList); break;
    case 556: raise(kProgressFlag, {556, nullptr}); break;
    case 550: raise(kCombinedEntry); break;
    case 227:
    case 561:
    case 565: raise(kCostTargets); break;
    case 528: raise(kValueChanged); break;
    case 569: raise(kCollectionReward, {intField(1), rowField(0)}); break;
    default: break;
    }
}

int HomeEventLists::count(List list) const {
    if (list < 0 || list >= kListCount) {
        return 0;
    }
    const std::vector<Entry>& entries = lists_[static_cast<size_t>(list)];
    // Counted by callback because the vector's size still includes emptied entries during a raise.
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [](const Entry& entry) { return entry.callback != nullptr; }));
}

int HomeEventLists::countOwned(const void* owner) const {
    int owned = 0;
    for (const std::vector<Entry>& entries : lists_) {
        owned += static_cast<int>(std::count_if(entries.begin(), entries.end(), [owner](const Entry& entry) {
            return entry.owner == owner && entry.callback != nullptr;
        }));
    }
    return owned;
}

} // namespace ql
