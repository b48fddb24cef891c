// The player's progress held in the home settings record (tracks, collected rows, notices, event slots)
// and the home logic's tier questions over the tier table.

#include <algorithm>
#include <climits>

#include "core/Log.h"
#include "core/String.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table39Data.h"
#include "data/rows/Table44Data.h"
#include "data/rows/CharacterData.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/WellKnownRows.h"

namespace ql {

namespace {

// The kinds pair crosswise with the claim sets of a track: kind 10 uses secondClaimed and kind 9
// uses firstClaimed. Kind 6 has no set; its progress is a single number in headValues.
constexpr int32_t kFreeKind = 10;
constexpr int32_t kPremiumKind = 9;
constexpr int32_t kScoreKind = 6;

bool contains(const std::vector<const GameData*>& list, const GameData* row) {
    return std::find(list.begin(), list.end(), row) != list.end();
}

// Sets bits 2 .. b + 2 of the set, creating it when absent; nothing for a negative b.
void markReached(std::unique_ptr<BitSet>& set, int32_t b) {
    // A negative level means no tier has been reached, so no set is created for it.
    if (b < 0) {
        return;
    }
    if (set == nullptr) {
        set = std::make_unique<BitSet>();
    }
    // Tier t lives at bit t + 2, the offset used throughout this code. For b = 3 the loop sets
    // bits 2 to 5, and the kBits limit keeps a large level inside the set.
    for (int32_t bit = 2; bit <= b + 2 && bit < BitSet::kBits; ++bit) {
        set->set(bit, true);
    }
}

// Tiers 0..b whose bit is clear (every one of them without a set).
int32_t countClear(const BitSet* set, int32_t b) {
    // With b = 3 and bits 2 and 4 set, tiers 1 and 3 are clear and the result is 2. A negative b
    // never enters the loop and gives 0.
    int32_t n = 0;
    for (int32_t t = 0; t <= b; ++t) {
        if (set == nullptr || !set->test(t + 2)) {
            ++n;
        }
    }
    return n;
}

} // namespace

// Maps a row to the row that progress is grouped by: a table 23 row to the row it references, a
// table 29 row to its partner's character, and other rows to themselves. The result can be null
// when a link on the way is not set. The slot, chosen and collected lists below all compare owners
// through this.
const GameData* progressOwnerOf(const GameData* row) {
    if (row == nullptr) {
        return nullptr;
    }
    if (row->getTableId() == 23) {
        return static_cast<const Table23Data*>(row)->getReferencedRow().get();
    }
    if (row->getTableId() == 29) {
        const Table44Data* partner = static_cast<const Table29Data*>(row)->getPartner().get();
        return partner != nullptr ? static_cast<const GameData*>(partner->character.get()) : nullptr;
    }
    return row;
}

// The default is the first item in table 29's row order whose owner matches, so reordering that
// table changes which item is the default.
const GameData* defaultItemOf(const GameData* owner) {
    const DataTable* items = DataTables::getTable(29);
    if (owner == nullptr || items == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < items->rowCount(); ++i) {
        const GameData* item = items->rowAt(i);
        if (item != nullptr && item->getTableId() == 29 && progressOwnerOf(item) == owner) {
            return item;
        }
    }
    return nullptr;
}

// Looks up the owner's default and compares addresses. This walks table 29 on each call, which
// matters when it is asked for many items.
bool isOwnersDefaultItem(const GameData* item) {
    if (item == nullptr || item->getTableId() != 29) {
        return false;
    }
    const GameData* owner = progressOwnerOf(item);
    return owner != nullptr && defaultItemOf(owner) == item;
}

// ---- ProgressItem as a track ----

bool ProgressItem::markFreeClaimed(int bit) {
    if (secondClaimed == nullptr) {
        secondClaimed = std::make_unique<BitSet>();
    }
    return secondClaimed->set(bit);
}

bool ProgressItem::markPremiumClaimed(int bit) {
    if (firstClaimed == nullptr) {
        firstClaimed = std::make_unique<BitSet>();
    }
    return firstClaimed->set(bit);
}

// Starts the track over in place: points, claim bits and level go back to zero, while done and
// secondFlag keep their values. The claim sets stay allocated and have their first 128 bits
// cleared. The listener is told last, when the record is already reset.
void ProgressItem::reset(HomeLogic& logic) {
    value = 0;
    for (BitSet* set : {firstClaimed.get(), secondClaimed.get()}) {
        if (set != nullptr) {
            set->clearFirst128();
        }
    }
    level = 0;
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onTrackReset(number);
    }
}

// Closes a track by treating every reached tier as claimed. The rewards are listed first, then the
// bits and the level are updated, and the listener finally gets the new totals. A track without
// points is left untouched, secondFlag included.
void ProgressItem::complete(HomeLogic& logic) {
    if (value == 0) {
        return;
    }
    PlayerState* player = logic.getPlayerState();
    if (player != nullptr) {
        // What the completion gives, listed before the tiers are marked claimed.
        RewardEntryList rewards;
        logic.collectDefaultTrackRewards(number, rewards);
        player->getListener().onTrackCompletionRewards(number, rewards);
    }
    secondFlag = true;
    const IndexedValueTable& tiers = logic.getTierTable();
    const int32_t b = tiers.levelFor(kFreeKind, number, value);
    markReached(secondClaimed, b);
    // Starting at -2 makes the reported premium value e + 2 equal to 0 when the premium ladder
    // does not apply.
    int32_t e = -2;
    if (done) {
        e = tiers.levelFor(kPremiumKind, number, value);
        markReached(firstClaimed, e);
    }
    // countClaimableTiers has already subtracted the old level, so adding it back leaves the full
    // count past the last tier. With last threshold 1000, step 100, value 1250 and level 1, the
    // call gives 251 / 100 - 1 = 1 and level becomes 2. The extra point is the same one
    // collectTrackRewards uses for its fillers, so the two amounts agree.
    level = home_wire::addSaturating(level, logic.countClaimableTiers(kFreeKind, number, 1));
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onTrackCompleted(number, level, b + 2, done ? e + 2 : 0);
    }
}

// Adds three parts: clear tiers of the free ladder, clear tiers of the premium ladder if done is
// set, and the repeat steps past the last free tier that level does not cover yet.
int32_t ProgressItem::countUnclaimed(const HomeLogic& logic) const {
    if (value == 0) {
        return 0;
    }
    const IndexedValueTable& tiers = logic.getTierTable();
    int32_t n = countClear(secondClaimed.get(), tiers.levelFor(kFreeKind, number, value));
    if (done) {
        n = home_wire::addSaturating(n, countClear(firstClaimed.get(), tiers.levelFor(kPremiumKind, number, value)));
    }
    return home_wire::addSaturating(n, logic.countClaimableTiers(kFreeKind, number, 0));
}

// Tests the parts one at a time instead of asking for a sum above zero. The last part can be
// negative, and in a sum it could cancel out a tier that is still unclaimed.
bool ProgressItem::hasUnclaimed(const HomeLogic& logic) const {
    if (value == 0) {
        return false;
    }
    const IndexedValueTable& tiers = logic.getTierTable();
    if (countClear(secondClaimed.get(), tiers.levelFor(kFreeKind, number, value)) > 0) {
        return true;
    }
    if (done && countClear(firstClaimed.get(), tiers.levelFor(kPremiumKind, number, value)) > 0) {
        return true;
    }
    return logic.countClaimableTiers(kFreeKind, number, 0) > 0;
}

// ---- HomeSettings: the progress ----

bool HomeSettings::isNewestTrackPremium() const {
    const int32_t newest = getMaxEntryNumber();
    // The empty check comes first so that the number returned for an empty list is not looked up
    // as a track.
    const ProgressItem* track = entries.empty() ? nullptr : findEntry(newest);
    return track != nullptr && track->done;
}

// Takes the first match in the order of entries, which need not be the lowest track number; -1
// means there is none.
int32_t HomeSettings::findOlderTrackWithUnclaimed(const HomeLogic& logic) const {
    std::vector<int32_t> older;
    collectOlderTracks(logic, older);
    return older.empty() ? -1 : older.front();
}

void HomeSettings::collectOlderTracks(const HomeLogic& logic, std::vector<int32_t>& out) const {
    const int32_t newest = getMaxEntryNumber();
    for (const auto& track : entries) {
        if (track->number != newest && track->hasUnclaimed(logic)) {
            out.push_back(track->number);
        }
    }
}

const SettingsPair* HomeSettings::findPair(int32_t key) const {
    for (const SettingsPair& pair : pairs) {
        if (pair.first == key) {
            return &pair;
        }
    }
    return nullptr;
}

// Returns -1 for an empty list, and also when no key is above -1.
int32_t HomeSettings::maxPairKey() const {
    int32_t best = -1;
    for (const SettingsPair& pair : pairs) {
        best = std::max(best, pair.first);
    }
    return best;
}

// Event kinds 14 and 15 share slots of value 2, and kind 17 uses slots of value 3; other kinds
// have no slot. A slot is free while its row is null. The result points into rowValues, so the
// caller fills the slot by writing through it.
SettingsRowValue* HomeSettings::findFreeSlotForEvent(int32_t eventKind) {
    const int32_t slotKind = (eventKind == 14 || eventKind == 15) ? 2 : eventKind == 17 ? 3 : -1;
    if (slotKind < 0) {
        return nullptr;
    }
    for (SettingsRowValue& slot : rowValues) {
        if (slot.value == slotKind && slot.row == nullptr) {
            return &slot;
        }
    }
    return nullptr;
}

bool HomeSettings::setRowAt(int n, const GameData* row) {
    if (n < 0 || n >= kMaxRows) {
        reportError(String::format("home: row slot %d is outside the row array", n));
        return false;
    }
    // The array grows only as far as needed, with null in the gap: writing index 4 into two rows
    // makes the size 5 and leaves indexes 2 and 3 null.
    if (rows.size() <= static_cast<size_t>(n)) {
        rows.resize(static_cast<size_t>(n) + 1, nullptr);
    }
    rows[static_cast<size_t>(n)] = row;
    return true;
}

// An owner's default item counts as owned without being in the owned list, so the list alone does
// not answer this question.
bool HomeSettings::ownsItem(const GameData* row) const {
    return row != nullptr && (isOwnersDefaultItem(row) || contains(rowLists[kOwnedItems], row));
}

// Keeps at most one added row per owner: a row with the same owner is overwritten where it stands,
// which preserves the order of the list, and a new owner goes to the end.
void HomeSettings::setSlotRow(const GameData* row) {
    const GameData* owner = progressOwnerOf(row);
    for (const GameData*& slot : rowLists[kSlotRows]) {
        if (progressOwnerOf(slot) == owner) {
            slot = row;
            return;
        }
    }
    rowLists[kSlotRows].push_back(row);
}

namespace {

// The same one-per-owner rule as for the slot rows, applied to the chosen list. Looping by
// reference to the pointer is what lets the assignment change the list itself.
void choose(std::vector<const GameData*>& chosen, const GameData* row) {
    const GameData* owner = progressOwnerOf(row);
    for (const GameData*& entry : chosen) {
        if (progressOwnerOf(entry) == owner) {
            entry = row;
            return;
        }
    }
    chosen.push_back(row);
}

} // namespace

void HomeSettings::setChosenRow(const GameData* row) {
    choose(rowLists[kChosenRows], row);
}

const GameData* HomeSettings::chosenRowOf(const GameData* owner) const {
    for (const GameData* entry : rowLists[kChosenRows]) {
        if (progressOwnerOf(entry) == owner) {
            return entry;
        }
    }
    return nullptr;
}

// The first row collected for an owner also becomes that owner's chosen row. Later rows are only
// collected and do not displace the choice.
void HomeSettings::addCollectedRow(const GameData* row) {
    auto& collected = rowLists[kCollectedRows];
    if (contains(collected, row)) {
        return;
    }
    const GameData* owner = progressOwnerOf(row);
    // This has to be worked out before the push below; afterwards the new row would match itself
    // and no first row would ever be chosen.
    const bool ownerHasOne = std::any_of(collected.begin(), collected.end(),
                                         [&](const GameData* r) { return progressOwnerOf(r) == owner; });
    collected.push_back(row);
    if (!ownerHasOne) {
        choose(rowLists[kChosenRows], row);
    }
}

// Removes the row and repairs the choice if it pointed there. The first remaining collected row of
// the same owner takes over, and without one the owner's chosen entry is dropped.
void HomeSettings::removeCollectedRow(const GameData* row) {
    auto& collected = rowLists[kCollectedRows];
    const auto it = std::find(collected.begin(), collected.end(), row);
    if (it == collected.end()) {
        return;
    }
    // Erasing before the search for a successor ensures that the removed row cannot be picked
    // again.
    collected.erase(it);
    auto& chosen = rowLists[kChosenRows];
    const auto at = std::find(chosen.begin(), chosen.end(), row);
    if (at == chosen.end()) {
        return;
    }
    const GameData* owner = progressOwnerOf(row);
    for (const GameData* other : collected) {
        if (progressOwnerOf(other) == owner) {
            *at = other;
            return;
        }
    }
    chosen.erase(at);
}

// The output list is cleared first, so earlier contents are lost even when nothing matches.
void HomeSettings::collectedRowsOf(const GameData* owner, std::vector<const GameData*>& out) const {
    out.clear();
    for (const GameData* row : rowLists[kCollectedRows]) {
        if (progressOwnerOf(row) == owner) {
            out.push_back(row);
        }
    }
}

void HomeSettings::raiseNoticeState(int which, int32_t value) {
    if (which < 0 || which >= 3) {
        return;
    }
    int32_t& state = lateValues[static_cast<size_t>(which)];
    // States only move up and stay within 0 to 2. The unsigned cast turns a negative value into a
    // huge one, so a single comparison rejects both ends of the range.
    if (value > state && static_cast<uint32_t>(value) < 3u) {
        state = value;
    }
}

// ---- HomeLogic: tiers and tracks ----

void HomeLogic::setTierTable(std::unique_ptr<IndexedValueTable> table) {
    // Null is replaced by an empty table because the tier methods use tierTable_ without checking
    // it.
    tierTable_ = table != nullptr ? std::move(table) : std::make_unique<IndexedValueTable>();
}

HomeSettings* HomeLogic::getProgress() const {
    return context_ != nullptr ? context_->getLinkedContext() : nullptr;
}

// Without a context or model every setting reads as 0. The tier code relies on that: a step of 0
// gives no repeat tiers and a budget of 0 gives no affordable tiers.
int32_t HomeLogic::getConfig(int32_t id) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    return model != nullptr ? model->getValueOrDefault(id) : 0;
}

int32_t HomeLogic::getLevelFromPoints() const {
    const HomeSettings* progress = getProgress();
    return tierTable_->levelOfTrack5(progress != nullptr ? progress->headValues[HomeSettings::kPoints] : -1);
}

// Answers false for anything it cannot find: no progress, another kind, an unknown track, or a
// tier outside the set.
bool HomeLogic::isTierClaimed(int32_t kind, int32_t track, int32_t tier) const {
    const HomeSettings* progress = getProgress();
    if (progress == nullptr) {
        return false;
    }
    if (kind == kScoreKind) {
        // Kind 6 stores one high-water mark in the same +2 numbering as the bits. A stored 5 means
        // tiers up to 3 are claimed. The subtraction is done in 64 bits so that it cannot
        // overflow.
        return int64_t{progress->headValues[HomeSettings::kKind6Progress]} - 2 >= tier;
    }
    if (kind != kFreeKind && kind != kPremiumKind) {
        return false;
    }
    const ProgressItem* item = progress->findTrack(track);
    if (item == nullptr) {
        return false;
    }
    const BitSet* set = kind == kFreeKind ? item->secondClaimed.get() : item->firstClaimed.get();
    // The range check keeps tier + 2 between 0 and kBits - 1 before the bit is read.
    return set != nullptr && tier >= -2 && tier < BitSet::kBits - 2 && set->test(tier + 2);
}

// Counts the whole steps gained past the track's last tier, without regard to those already taken.
// With last threshold 1000, step 100 and 1250 points the answer is 2. Setting 39 supplies the
// step, and a zero step returns early because it could not be divided by.
int32_t HomeLogic::countClaimableTiersOf(int32_t kind, int32_t track, int32_t extra) const {
    const HomeSettings* progress = getProgress();
    const ProgressItem* item = progress != nullptr ? progress->findTrack(track) : nullptr;
    const TierRow* last = tierTable_->lastRow(kind, track);
    const int32_t step = getConfig(39);
    if (item == nullptr || last == nullptr || step == 0) {
        return 0;
    }
    // A negative step (-1) negates the count.
    const int64_t over = std::max<int64_t>(0, int64_t{extra} + item->value - last->threshold);
    return static_cast<int32_t>(std::clamp<int64_t>(over / step, INT32_MIN, INT32_MAX));
}

// Subtracts the item's level, the steps already accounted for. The result can be negative, so
// callers must not take it as a plain count; those that need a yes or no compare it with zero.
int32_t HomeLogic::countClaimableTiers(int32_t kind, int32_t track, int32_t extra) const {
    const HomeSettings* progress = getProgress();
    const ProgressItem* item = progress != nullptr ? progress->findTrack(track) : nullptr;
    const int64_t n = int64_t{countClaimableTiersOf(kind, track, extra)} - (item != nullptr ? item->level : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

// Works from the points passed in, not from the track's own value, so it can answer for a point
// total the player does not have yet.
int32_t HomeLogic::countUnclaimedReached(int32_t kind, int32_t track, int32_t points) const {
    const TierTrack* tiers = tierTable_->findTrack(kind, track);
    if (tiers == nullptr) {
        return 0;
    }
    int32_t n = 0;
    for (const TierRow* tier : tiers->tiers) {
        if (tier->threshold <= points && !isTierClaimed(kind, track, tier->level)) {
            ++n;
        }
    }
    return n;
}

// Returns the tier's row only when it is both reached and unclaimed. Kind 6 is measured by the
// best score total and the two track kinds by the track's value. Any other kind, or missing
// progress, is measured with -1 points.
const TierRow* HomeLogic::getClaimableTierRow(int32_t kind, int32_t track, int32_t tier) const {
    if (tier < 0) {
        return nullptr;
    }
    const HomeSettings* progress = getProgress();
    int32_t points = -1;
    if (kind == kScoreKind && progress != nullptr) {
        points = progress->headValues[HomeSettings::kBestScoreTotal];
    } else if ((kind == kFreeKind || kind == kPremiumKind) && progress != nullptr) {
        const ProgressItem* item = progress->findTrack(track);
        points = item != nullptr ? item->value : -1;
    }
    if (tierTable_->levelFor(kind, track, points) < tier || isTierClaimed(kind, track, tier)) {
        return nullptr;
    }
    return tierTable_->getValue(kind, track, tier);
}

int32_t HomeLogic::sumTierRewardOfType(int32_t kind, int32_t track, int32_t points, int32_t type) const {
    const TierTrack* tiers = tierTable_->findTrack(kind, track);
    int32_t sum = 0;
    if (tiers != nullptr) {
        for (const TierRow* tier : tiers->tiers) {
            if (tier->threshold <= points && tier->rewardType() == type) {
                sum = home_wire::addSaturating(sum, tier->reward->value);
            }
        }
    }
    return sum;
}

// Walks the free ladder upwards from the track's points, spending the budget from setting 42 one
// tier at a time, and counts the tiers taken.
int32_t HomeLogic::countAffordableTiers(int32_t track) const {
    int64_t budget = getConfig(42);
    const HomeSettings* progress = getProgress();
    const ProgressItem* item = progress != nullptr ? progress->findTrack(track) : nullptr;
    if (budget <= 0 || item == nullptr) {
        return 0;
    }
    int32_t start = item->value;
    int32_t count = 0;
    // Each tier taken moves start to its threshold, so the walk ends after at most the track's tier count.
    while (budget >= 1) {
        const TierRow* next = tierTable_->nextTierAfter(kFreeKind, track, start, start);
        if (next == nullptr || next->threshold <= start) {
            break;
        }
        // A table 39 row brings its own cost in int4; otherwise the cost is the distance in points
        // from the current position.
        const int32_t cost = next->row != nullptr && next->row->getTableId() == 39
                                 ? static_cast<const Table39Data*>(next->row)->int4
                                 : next->threshold - start;
        // The budget is tested before the cost is taken off, so a tier it covers only in part
        // still counts. With 100 and two tiers costing 60 each, it goes 100, 40, -20 and the count
        // is 2.
        budget -= cost;
        ++count;
        start = next->threshold;
    }
    return count;
}

void HomeLogic::addToProgressCounter(int32_t amount) {
    HomeSettings* progress = getProgress();
    if (progress == nullptr) {
        return;
    }
    int32_t& counter = progress->headValues[HomeSettings::kCounterA];
    // The counter stops at zero and cannot wrap on overflow. The listener below receives the
    // requested amount, which differs from the real change when a limit applied: 3 with -5 reports
    // 0 and -5.
    counter = std::max(0, home_wire::addSaturating(counter, amount));
    if (playerState_ != nullptr) {
        playerState_->getListener().onProgressCounterChanged(counter, amount);
    }
    progressRecord_.notify(ProgressChange::kChanged);
}

// Takes a bit, which is the tier's level plus 2, and not the level itself. For kind 6 the value
// overwrites the mark instead of setting one bit, so isTierClaimed then reports every lower tier
// as claimed too.
void HomeLogic::markTierClaimed(int32_t kind, int32_t track, int32_t bit) {
    HomeSettings* progress = getProgress();
    if (progress == nullptr) {
        return;
    }
    if (kind == kScoreKind) {
        progress->headValues[HomeSettings::kKind6Progress] = bit;
        return;
    }
    ProgressItem* item = progress->findTrack(track);
    if (item == nullptr) {
        return;
    }
    if (kind == kFreeKind) {
        item->markFreeClaimed(bit);
    } else if (kind == kPremiumKind) {
        item->markPremiumClaimed(bit);
    }
}

namespace {

// The reward a claimed tier gives: the first entry of its row's reward list that is of use to the player
// now; the tier's first reward when none is (or for a tier without a row).
const RewardEntry* usefulTierReward(const TierRow& tier, const HomeLogic& logic) {
    const auto* row = tier.row != nullptr && tier.row->getTableId() == 39 ? static_cast<const Table39Data*>(tier.row) : nullptr;
    for (int i = 0; row != nullptr && row->rewards != nullptr && i < row->rewards->count(); ++i) {
        if (const RewardEntry* entry = row->rewards->at(i); entry != nullptr && rewardEvaluateFor(*entry, logic)) {
            return entry;
        }
    }
    return tier.reward;
}

// An absent entry gets a type that matches none of the cases, so the switches below fall to their
// default branch.
int32_t typeOf(const RewardEntry* entry) {
    return entry != nullptr ? entry->type : INT32_MIN;
}

} // namespace

// Checks a claim without changing anything; 0 allows it. 1 means a missing object, a key in use or
// an unsuitable row, 2 a tier not reached or already claimed, 3 a premium tier without premium,
// and 4 and 5 refusals that depend on the reward type. An unreached premium tier gives 2, since
// that test comes before the premium one.
int HomeLogic::checkTierClaim(int32_t kind, const GameData* row, int32_t track, int32_t tier) const {
    if (playerState_ == nullptr || context_ == nullptr) {
        return 1;
    }
    // Packs kind and tier into one number: kind 10 and tier 3 give 10243. Kinds stay apart only
    // while tiers are below 1024, and claimTier has to build its key the same way.
    const int64_t key = int64_t{tier} + int64_t{kind} * 1024;
    if (key < INT32_MIN || key > INT32_MAX || !context_->isClaimKeyFree(static_cast<int32_t>(key))) {
        return 1;
    }
    const TierRow* claimable = getClaimableTierRow(kind, track, tier);
    if (claimable == nullptr) {
        return 2;
    }
    if (kind == kScoreKind) {
        if (context_->findClaimedTriple(kScoreKind, track, tier)) {
            return 2;
        }
    } else {
        const HomeSettings* progress = getProgress();
        const ProgressItem* item = progress != nullptr ? progress->findTrack(track) : nullptr;
        if (item == nullptr) {
            return 1;
        }
        if (kind == kPremiumKind) {
            if (item->firstClaimed != nullptr && item->firstClaimed->test(tier + 2)) {
                return 2;
            }
            if (!item->done) {
                return 3;
            }
        } else if (kind == kFreeKind && item->secondClaimed != nullptr && item->secondClaimed->test(tier + 2)) {
            return 2;
        }
    }
    // The type is that of the reward the player would really get, picked by the same helper as in
    // claimTier, so the check and the claim look at the same entry.
    switch (typeOf(usefulTierReward(*claimable, *this))) {
    case 12:
        return row != nullptr && playerState_->isInDerivedList(row) ? 0 : 1;
    case 39: {
        const GameData* rowB = wellKnownRow(WellKnownRow::kB);
        return rowB != nullptr && playerState_->hasEnoughFor(rowB) ? 4 : 0;
    }
    case 41: {
        const GameData* rowA = wellKnownRow(WellKnownRow::kA);
        if (rowA == nullptr || !playerState_->hasEnoughFor(rowA)) {
            return 0;
        }
        // Reached only when the player has enough for the kA row. One listed row still below the
        // maximum level points is then sufficient to refuse with 5.
        for (const GameData* owned : playerState_->collectDerivedList(0)) {
            if (playerState_->getValue4(owned) < tierTable_->maxLevelPoints()) {
                return 5;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Claims in two ways by reward type. The listed types mark the tier claimed here and report it as
// kept; all others pass the reward to the listener and record the claim as a triple in the
// context. Refused claims return the check's code before any state changes.
int HomeLogic::claimTier(int32_t kind, const GameData* row, int32_t track, int32_t tier, void* target) {
    if (const int code = checkTierClaim(kind, row, track, tier); code != 0) {
        return code;
    }
    // The key is taken before any listener runs, and it must match the one tested in
    // checkTierClaim.
    context_->addClaimKey(tier + kind * 1024);
    const TierRow* claimed = getClaimableTierRow(kind, track, tier);
    const int32_t bit = claimed->level + 2;
    const RewardEntry* reward = usefulTierReward(*claimed, *this);
    switch (typeOf(reward)) {
    case 13: case 18: case 29: case 37: case 44:
        if (typeOf(reward) == 37) {
            // The tier's own first reward gives the amount (capped at 5 held).
            const int32_t amount = typeOf(claimed->reward) == 37 ? claimed->reward->value : 0;
            playerState_->setCachedRowCount(
                std::min<int32_t>(5, home_wire::addSaturating(playerState_->getCachedRowCount(), amount)), 0);
        }
        if (typeOf(reward) == 29) {
            playerState_->getListener().onSpecialClaimed(29);
        }
        markTierClaimed(kind, track, bit);
        playerState_->getListener().onTierClaimed(kind, bit, track);
        context_->getListener()->onTierKept(kind, track, reward, row, bit);
        progressRecord_.notifyTierKept(kind, reward, claimed->level);
        break;
    default: {
        // A reward the player can no longer use is granted as its conversion.
        std::unique_ptr<RewardEntry> converted;
        // The converted entry is declared outside this block because granted may point to it until
        // the calls below are done.
        if (reward != nullptr && rewardIsConvertible(*reward, *this)) {
            converted = convertDoubling(*reward);
        }
        const RewardEntry* granted = converted != nullptr ? converted.get() : reward;
        context_->getListener()->onTierRewardClaimed(kind, track, granted, row, bit);
        // Types 38 and 39 go out through their own notification with amount and target; target is
        // used nowhere else here.
        if (typeOf(granted) == 38 || typeOf(granted) == 39) {
            progressRecord_.notifyClaimCounter(typeOf(granted), granted->value, target);
        } else {
            progressRecord_.notify(ProgressChange::kChanged);
        }
        context_->replaceTriple(kind, track, claimed->level);
        break;
    }
    }
    return 0;
}

} // namespace ql

namespace ql {

// Lists what the track would give now: one entry at most for each reached, unclaimed tier, then
// one copy of extra per repeat step. It reads the claim bits, so it has to run before they are
// set. Entries are appended and out is not cleared.
void HomeLogic::collectTrackRewards(int32_t track, const IndexedValueTable& tiers, const RewardEntry& extra,
                                    RewardEntryList& out) const {
    const HomeSettings* progress = getProgress();
    const ProgressItem* item = progress != nullptr ? progress->findTrack(track) : nullptr;
    if (item == nullptr) {
        return;
    }
    for (const TierRow& tier : tiers.rows()) {
        const bool ladder = tier.kind == kFreeKind || (tier.kind == kPremiumKind && item->isPremium());
        if (tier.trackId != track || !ladder || tier.threshold > item->getPoints() ||
            isTierClaimed(tier.kind, track, tier.level)) {
            continue;
        }
        const auto* row = tier.row != nullptr && tier.row->getTableId() == 39 ? static_cast<const Table39Data*>(tier.row)
                                                                               : nullptr;
        const RewardEntryList* bundle = row != nullptr ? row->rewards.get() : nullptr;
        const RewardEntry* first = bundle != nullptr ? bundle->at(0) : nullptr;
        if (first == nullptr) {
            continue;
        }
        // Type 12 is replaced without asking whether it is useful. Tracks above 13 give type 41
        // with the same value, while earlier ones give type 1 with twice the value, so 50 becomes
        // 100.
        if (first->type == 12) {
            out.add(track > 13 ? new RewardEntry(41, first->value, nullptr, 0)
                               : new RewardEntry(1, home_wire::addSaturating(first->value, first->value), nullptr, 0));
            continue;
        }
        // The list built so far is passed along with the bundle, which is why the tiers are
        // handled in order and each pick is added at once. When nothing is useful, the first entry
        // is still listed for four types on tracks up to 14; otherwise the tier adds nothing.
        if (const RewardEntry* useful = firstUsefulAgainst(*bundle, *this, &out); useful != nullptr) {
            out.add(new RewardEntry(*useful));
        } else if (track <= 14 && (first->type == 6 || first->type == 10 || first->type == 14 || first->type == 40)) {
            // A copy: the tier row keeps its own entry.
            out.add(new RewardEntry(*first));
        }
    }
    // The count grows with the points past the last tier; a list longer than any screen shows is cut.
    constexpr int32_t kMaxFillers = 1000;
    const int32_t fillers = countClaimableTiers(kFreeKind, track, 1);
    // A zero or negative count skips the loop, so no fillers are added.
    for (int32_t i = 0; i < fillers && i < kMaxFillers; ++i) {
        out.add(new RewardEntry(extra));
    }
}

// Supplies the logic's own tier table and the track's filler entry. The filler is only copied into
// the list, so it can be freed on return.
void HomeLogic::collectDefaultTrackRewards(int32_t track, RewardEntryList& out) const {
    const std::unique_ptr<RewardEntry> filler = createTrackFiller(track);
    collectTrackRewards(track, *tierTable_, *filler, out);
}

} // namespace ql
