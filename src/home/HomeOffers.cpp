// The offers of the player's progress (the reward bundles the server currently makes) as the offer
// commands and the offer-state questions see them, and the progress's excluded-row set.

#include <algorithm>

#include "home/HomeSettings.h"
#include "home/RewardLists.h"

namespace ql {

namespace {

// The offers the screens test for their state: every offer that is not hidden.
bool isTested(const RewardBundle& offer) {
    return !offer.isHidden();
}

// Gives the smallest state among the matching offers, or 2 when nothing matches. The min questions
// below all go through here, so 2 from them can also mean that there is no such offer.
template <typename Match>
int32_t minStateOf(const std::vector<std::unique_ptr<RewardBundle>>& offers, Match match) {
    int32_t smallest = 2;
    bool any = false;
    for (const auto& offer : offers) {
        if (match(*offer)) {
            // The first match replaces the starting 2 instead of being compared with it. States 3
            // and 4 therefore give 3, where a plain minimum from 2 would give 2.
            smallest = any ? std::min(smallest, offer->state()) : offer->state();
            any = true;
        }
    }
    return smallest;
}

template <typename Match>
void raiseStatesOf(std::vector<std::unique_ptr<RewardBundle>>& offers, int32_t value, Match match) {
    for (const auto& offer : offers) {
        if (match(*offer)) {
            offer->raiseState(value);
        }
    }
}

// Moves one offer per call from state 0 to 1. Matching offers past state 0 are skipped rather than
// ending the search, so with states 1, 0, 0 the second offer changes and the third waits for the
// next call.
template <typename Match>
void markFirstSeen(std::vector<std::unique_ptr<RewardBundle>>& offers, Match match) {
    for (const auto& offer : offers) {
        if (match(*offer) && offer->state() == 0) {
            offer->setState(1);
            return;
        }
    }
}

} // namespace

RewardBundle* HomeSettings::firstMainOffer() const {
    for (const auto& offer : bundles) {
        if (offer->isMainOffer()) {
            return offer.get();
        }
    }
    return nullptr;
}

// An offer leaves this answer as soon as its state is no longer 0, even while it is still
// unclaimed. The pointer stays owned by bundles.
RewardBundle* HomeSettings::firstFeaturedOffer() const {
    for (const auto& offer : bundles) {
        if (offer->isFeatured() && !offer->isClaimed() && offer->state() == 0) {
            return offer.get();
        }
    }
    return nullptr;
}

// The group flag splits the offers in two: true looks at type 5 alone, false at the other types.
// Main offers count in neither half, and states 0 and 1 both pass as open.
bool HomeSettings::hasOpenOffer(bool group, const HomeContext* context) const {
    return std::any_of(bundles.begin(), bundles.end(), [group, context](const auto& offer) {
        return (offer->offerType() == 5) == group && !offer->isHidden() && !offer->isMainOffer() &&
               offer->state() <= 1 && isOfferAvailableIn(*offer, context);
    });
}

int32_t HomeSettings::minMainOfferState() const {
    return minStateOf(bundles, [](const RewardBundle& offer) { return offer.isMainOffer(); });
}

int32_t HomeSettings::minOfferStateOfType(int32_t offerType) const {
    return minStateOf(bundles, [offerType](const RewardBundle& offer) { return offer.offerType() == offerType; });
}

int32_t HomeSettings::minTestedOfferState() const {
    return minStateOf(bundles, isTested);
}

void HomeSettings::raiseMainOfferStates(int32_t value) {
    raiseStatesOf(bundles, value, [](const RewardBundle& offer) { return offer.isMainOffer(); });
}

void HomeSettings::raiseOfferStatesOfType(int32_t offerType, int32_t value) {
    raiseStatesOf(bundles, value, [offerType](const RewardBundle& offer) { return offer.offerType() == offerType; });
}

void HomeSettings::raiseTestedOfferStates(int32_t value) {
    raiseStatesOf(bundles, value, isTested);
}

void HomeSettings::markFirstMainOfferSeen() {
    markFirstSeen(bundles, [](const RewardBundle& offer) { return offer.isMainOffer(); });
}

void HomeSettings::markFirstOfferOfTypeSeen(int32_t offerType) {
    markFirstSeen(bundles, [offerType](const RewardBundle& offer) { return offer.offerType() == offerType; });
}

void HomeSettings::markFirstTestedOfferSeen() {
    markFirstSeen(bundles, isTested);
}

// A row is excluded when it is held or when one of the row pair lists is for it. Rows are compared
// by address, so the caller has to pass the table's own row object.
bool HomeSettings::isExcludedRow(const GameData* row) const {
    if (row == nullptr) {
        return false;
    }
    if (isHeld(row)) {
        return true;
    }
    if (rowPairLists == nullptr) {
        return false;
    }
    return std::any_of(rowPairLists->begin(), rowPairLists->end(),
                       [row](const auto& list) { return list != nullptr && list->row == row; });
}

bool HomeSettings::isHeld(const GameData* row) const {
    return row != nullptr && std::find(heldRows.begin(), heldRows.end(), row) != heldRows.end();
}

// Returns true just when the row was added. Null and repeated rows are refused, which keeps
// heldRows free of duplicates.
bool HomeSettings::markHeld(const GameData* row) {
    if (row == nullptr || isHeld(row)) {
        return false;
    }
    heldRows.push_back(row);
    return true;
}

} // namespace ql

namespace ql {

// Missions with t2 set count only while the newest track is premium; the others count in either
// case.
int32_t HomeSettings::countMissionsWithValue(int32_t value) const {
    if (slotBlock == nullptr) {
        return 0;
    }
    const bool premium = isNewestTrackPremium();
    int32_t n = 0;
    for (const auto& mission : slotBlock->rewardSlots) {
        if (mission != nullptr && mission->a == value && (premium || !mission->t2)) {
            ++n;
        }
    }
    return n;
}

// The result tells whether at least one mission was newly flagged, so a second call in a row
// returns false.
bool HomeSettings::markMissionsSeen() {
    bool changed = false;
    if (slotBlock == nullptr) {
        return false;
    }
    for (const auto& mission : slotBlock->rewardSlots) {
        if (mission != nullptr && !mission->t1) {
            mission->t1 = true;
            changed = true;
        }
    }
    return changed;
}

// Only offers with f7 set are considered, and the first one in list order that grants the row
// wins.
RewardBundle* HomeSettings::findOfferForRow(const GameData* row) const {
    if (row == nullptr) {
        return nullptr;
    }
    for (const auto& offer : bundles) {
        if (offer != nullptr && offer->f7 && offer->grantsRow(row)) {
            return offer.get();
        }
    }
    return nullptr;
}

} // namespace ql
