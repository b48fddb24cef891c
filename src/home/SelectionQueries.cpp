// Questions over the selections' entries, the tier tracks' claimed tiers and the reward bundles.

#include <vector>

#include "data/RewardEntry.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"

namespace ql {

// Takes the leading block of choicesB: the walk stops at the first null entry or change of value6,
// and entries without a row are passed over. With value6 of 1, 1, 2, 1 only the first two are
// candidates. The pointers added to out remain owned by choicesB.
int HomeSelections::collectFirstTierEntries(std::vector<SelectionChoice*>& out) const {
    if (choicesB == nullptr || choicesB->empty() || choicesB->front() == nullptr) {
        return 0;
    }
    const int32_t group = choicesB->front()->value6;
    int added = 0;
    for (const auto& entry : *choicesB) {
        if (entry == nullptr || entry->value6 != group) {
            break;
        }
        if (entry->row != nullptr) {
            out.push_back(entry.get());
            ++added;
        }
    }
    return added;
}

void HomeSelections::appendOtherTierEntries(std::vector<SelectionChoice*>& out) const {
    if (choicesA == nullptr) {
        return;
    }
    // Starts at 1 to leave out the first choice. A null entry is appended as null, so the caller
    // has to allow for it.
    for (size_t i = 1; i < choicesA->size(); ++i) {
        out.push_back((*choicesA)[i].get());
    }
}

int HomeSelections::trackRowCount() const {
    return rowsB != nullptr ? static_cast<int>(rowsB->size()) : 0;
}

// a matters only for types 3 and 30, where characterTrackValue takes it; types 2 and 31 compare
// extra with b directly.
bool rewardEntryMatches(const RewardEntry& entry, int32_t a, int32_t b) {
    const bool indexed = (entry.type == 2 || entry.type == 31) && entry.extra == b;
    const bool ofClass = (entry.type == 3 || entry.type == 30) && entry.row != nullptr && characterTrackValue(entry.row, a) == b;
    return indexed || ofClass;
}

int32_t rewardListSumEvaluated(const RewardEntryList& list, int32_t a, int32_t b) {
    int32_t count = 0;
    for (int i = 0; i < list.count(); ++i) {
        const RewardEntry* entry = list.at(i);
        // Counts matching entries; no field of theirs is added up.
        count += entry != nullptr && rewardEntryMatches(*entry, a, b) ? 1 : 0;
    }
    return count;
}

int32_t RewardBundle::countMatching(int32_t a, int32_t b) const {
    return rewardListSumEvaluated(rewards, a, b);
}

// isTierClaimed takes the tier's index, but the result is the tier's level. -1 stands both for an
// unknown track and for one whose tiers are all claimed.
int32_t HomeLogic::firstUnclaimedLevel(int32_t kind, int32_t id) const {
    const TierTrack* track = tierTable_->findTrack(kind, id);
    if (track == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < track->tiers.size(); ++i) {
        if (!isTierClaimed(kind, id, static_cast<int32_t>(i))) {
            return track->tiers[i]->level;
        }
    }
    return -1;
}

bool HomeLogic::isLevelCapped(const GameData* character) const {
    return playerState_ != nullptr && character != nullptr &&
           playerState_->getLevel(character) >= tierTable_->itemUnlockLevel(4);
}

bool listHasItem(const RewardEntryList& list, const GameData* item) {
    // Without this test, a type 4 entry whose row resolves to null would match a null item.
    if (item == nullptr) {
        return false;
    }
    for (int i = 0; i < list.count(); ++i) {
        const RewardEntry* entry = list.at(i);
        if (entry != nullptr && entry->type == 4 && rewardItemRow(*entry) == item) {
            return true;
        }
    }
    return false;
}

} // namespace ql
