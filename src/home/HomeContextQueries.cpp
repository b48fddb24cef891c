/*
 * Answers questions about characters, tier tracks and home entries by combining table rows with
 * the home settings, the home model and the player state, and changes none of them. Character
 * queries resolve a table 16 row to its base entry in table 23 and compare that entry's track with
 * the newest track number; getRowTimeState gathers the inputs and variantStatus turns them into a
 * status from 0 to 3. Missing settings count as newest track -1 and time base 0. The entry and
 * balance checks return small codes, where 0 means that no check stopped them.
 */
#include <algorithm>
#include <vector>

#include "core/BattleRandom.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/CharacterOrder.h"

#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {

namespace {

constexpr int64_t kSecondsPerDay = 86'400;

// The table id test is what makes the static_cast valid. Null and rows of other tables both give
// null, so callers need one check.
const CharacterData* asCharacter(const GameData* row) {
    return row != nullptr && row->getTableId() == 16 ? static_cast<const CharacterData*>(row) : nullptr;
}

// The release track of the character's base entry (0: none), and whether it has a base entry.
int32_t releaseTrackOf(const GameData* row, bool* hasBase = nullptr) {
    const auto* character = asCharacter(row);
    const Table23Data* base = character != nullptr ? findBaseTable23Row(character) : nullptr;
    if (hasBase != nullptr) {
        *hasBase = base != nullptr;
    }
    return base != nullptr ? base->getInt3() : 0;
}

} // namespace

// The tests run in order of precedence: an unselectable character is 0 whatever else holds, a
// flagged one is judged by its model entry alone, the others by track. With newest = 3, tracks up
// to 4 give 3, track 5 gives 1 while t is below limit and 0 afterwards, and track 6 or higher
// gives 0.
int32_t HomeLogic::variantStatus(bool selectable, bool firstFlag, const RowIntPair* entry, bool hasBase,
                                 int32_t releaseTrack, int32_t newest, int64_t t, int64_t limit) {
    if (!selectable) {
        return 0;
    }
    if (firstFlag) {
        if (entry == nullptr) {
            return 0;
        }
        return entry->offset <= 0 ? 3 : 2;
    }
    if (!hasBase || releaseTrack == 0) {
        return 3;
    }
    // Widened to 64 bits so that newest + 2 and the track minus 1 cannot overflow.
    const int64_t o = releaseTrack;
    if (o == int64_t{newest} + 2) {
        return t < limit ? 1 : 0;
    }
    return int64_t{newest} < o - 1 ? 0 : 3;
}

int32_t HomeLogic::getRowTimeState(const GameData* row) const {
    const auto* character = asCharacter(row);
    if (character == nullptr) {
        return 0;
    }
    bool hasBase = false;
    // For a flagged character the track lookup is skipped and hasBase stays false; variantStatus
    // returns before it reads either of them.
    const int32_t releaseTrack = character->getFlag1() ? 0 : releaseTrackOf(row, &hasBase);
    const HomeSettings* progress = getProgress();
    const int32_t newest = progress != nullptr ? progress->getNewestTrackNumber() : -1;
    const int64_t timeBase = progress != nullptr ? progress->getTimeBase() : 0;
    return variantStatus(character->isSelectable(), character->getFlag1(),
                         character->getFlag1() ? findModelRowEntry(row) : nullptr, hasBase, releaseTrack, newest,
                         timeBase, int64_t{getConfig(68)} * kSecondsPerDay);
}

// Also true for the track that isCycleEnd picks out: with newest = 3, track 4 is false while 5 and
// 6 are true.
bool HomeLogic::isWithinCycle(const GameData* row) const {
    const int64_t o = releaseTrackOf(row);
    const HomeSettings* progress = getProgress();
    const int64_t newest = progress != nullptr ? progress->getNewestTrackNumber() : -1;
    return o != 0 && newest < o - 1;
}

bool HomeLogic::isCycleEnd(const GameData* row) const {
    const int64_t o = releaseTrackOf(row);
    const HomeSettings* progress = getProgress();
    const int64_t newest = progress != nullptr ? progress->getNewestTrackNumber() : -1;
    return o != 0 && o == newest + 2;
}

// Uses the same limit as getRowTimeState but ignores the selectable and first flags, so it can be
// true where the status is not 1.
bool HomeLogic::isCycleEndSoon(const GameData* row) const {
    const HomeSettings* progress = getProgress();
    const int64_t timeBase = progress != nullptr ? progress->getTimeBase() : 0;
    return isCycleEnd(row) && timeBase < int64_t{getConfig(68)} * kSecondsPerDay;
}

bool HomeLogic::isStatus1Or2(const GameData* row) const {
    const int32_t status = getRowTimeState(row);
    return status == 1 || status == 2;
}

bool HomeLogic::isFlaggedAndCounted(const GameData* row) const {
    const auto* character = asCharacter(row);
    const RowIntPair* entry = character != nullptr && character->getFlag1() ? findModelRowEntry(row) : nullptr;
    return entry != nullptr && entry->offset > 0;
}

// The class is a floor that a recent track can raise. With class 2 and newest 3, track 1 stays at
// 2, track 3 gives 4, and track 5 would give 6 but is clamped to 5.
int32_t HomeLogic::rarityFor(int32_t itemClass, int32_t releaseTrack, int32_t newest) {
    int64_t rarity = itemClass;
    if (releaseTrack != 0) {
        rarity = std::max<int64_t>(rarity, int64_t{releaseTrack} - newest + 4);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(rarity, 0, 5));
}

int32_t HomeLogic::rowRarity(const GameData* row) const {
    const auto* character = asCharacter(row);
    const Table23Data* base = character != nullptr ? findBaseTable23Row(character) : nullptr;
    if (base == nullptr) {
        return 0;
    }
    const HomeSettings* progress = getProgress();
    return rarityFor(base->getKeyword1Index(), base->getInt3(), progress != nullptr ? progress->getNewestTrackNumber() : -1);
}

int32_t HomeLogic::levelOfSecondValue(const GameData* row) const {
    return tierTable_->levelOfTrack1(playerState_ != nullptr ? playerState_->getListValue(2, row) : 0);
}

bool HomeLogic::hasGroup6RewardOfType(int32_t value, int32_t type) const {
    const TierTrack* track = tierTable_->findTrack(6, 0);
    if (track == nullptr) {
        return false;
    }
    return std::any_of(track->tiers.begin(), track->tiers.end(),
                       [&](const TierRow* tier) { return tier->rewardType() == type && tier->level > value; });
}

int32_t HomeLogic::group6LevelCap() const { return tierTable_->firstThresholdWithRewardType(44); }

// Gives 1 when d already reaches level c, 2 when b - a + 1 more points can reach it, and 3 when
// they cannot. The first test comes before the range check, so a level already reached gives 1
// even when b is below a.
int32_t HomeLogic::reachCheck(int32_t a, int32_t b, int32_t c, int32_t d) const {
    if (tierTable_->levelFor(7, 0, d) >= c) {
        return 1;
    }
    if (b < a) {
        return 3;
    }
    // Raising d one point at a time changes the level only where d meets a tier's threshold, so only the
    // thresholds inside (d, d + steps] need looking at (the steps may number billions).
    const int64_t steps = int64_t{b} - a + 1;
    // With a = 3, b = 5 and d = 10 there are three steps, so last is 13 and only thresholds 11 to
    // 13 are tried.
    const int64_t last = std::min<int64_t>(int64_t{d} + steps, INT32_MAX);
    const TierTrack* track = tierTable_->findTrack(7, 0);
    if (track == nullptr) {
        return 3;
    }
    for (const TierRow* tier : track->tiers) {
        if (tier->threshold > d && tier->threshold <= last && tierTable_->levelFor(7, 0, tier->threshold) >= c) {
            return 2;
        }
    }
    return 3;
}

// Gives 1 when the model, player state or entry is missing, 3 when no tier follows the entry's
// value, 2 when the balance is below config 41. The tier test comes first, so a low balance is not
// reported for an entry without a next tier.
int32_t HomeLogic::entryStatus(int32_t number) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const HomeSettings* progress = getProgress();
    const ProgressItem* entry = progress != nullptr ? progress->findEntry(number) : nullptr;
    if (model == nullptr || playerState_ == nullptr || entry == nullptr) {
        return 1;
    }
    if (tierTable_->nextTierAfter(10, number, entry->value, 0) == nullptr) {
        return 3;
    }
    return playerState_->getBalance() < getConfig(41) ? 2 : 0;
}

// Unlike in entryStatus, an absent entry gives 4 instead of 1, as does any number other than
// getMaxEntryNumber. A done entry gives 3 before tiers or balance are looked at, and 5 (no next
// tier) can come up only with flag set.
int32_t HomeLogic::entryStatusFlagged(int32_t number, bool flag) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const HomeSettings* progress = getProgress();
    if (model == nullptr || progress == nullptr) {
        return 1;
    }
    const ProgressItem* entry = progress->findEntry(number);
    if (entry == nullptr || number != progress->getMaxEntryNumber()) {
        return 4;
    }
    if (entry->done) {
        return 3;
    }
    if (flag && tierTable_->nextTierAfter(10, number, entry->value, 0) == nullptr) {
        return 5;
    }
    const int32_t balance = playerState_ != nullptr ? playerState_->getBalance() : 0;
    return balance < getConfig(flag ? 40 : 38) ? 2 : 0;
}

// -1 means no entry or no next tier. A threshold of 50 and a value of 35 give 15.
int32_t HomeLogic::entryGap(int32_t number) const {
    const HomeSettings* progress = getProgress();
    const ProgressItem* entry = progress != nullptr ? progress->findEntry(number) : nullptr;
    const TierRow* next = entry != nullptr ? tierTable_->nextTierAfter(10, number, entry->value, 0) : nullptr;
    if (next == nullptr) {
        return -1;
    }
    const int64_t gap = int64_t{next->threshold} - entry->value;
    return static_cast<int32_t>(std::clamp<int64_t>(gap, INT32_MIN, INT32_MAX));
}

// A missing player state counts as balance 0 here, not as code 1.
int32_t HomeLogic::balanceBelow10006() const {
    if (context_ == nullptr || context_->getModel() == nullptr) {
        return 1;
    }
    const int32_t balance = playerState_ != nullptr ? playerState_->getBalance() : 0;
    return balance < getConfig(10006) ? 2 : 0;
}

int32_t HomeLogic::stateStatus(int32_t a) const {
    if (context_ == nullptr || context_->getModel() == nullptr || playerState_ == nullptr || a > 2) {
        return 1;
    }
    return 0;
}

int32_t HomeLogic::currentLevel(const GameData* row) const {
    return playerState_ != nullptr ? playerState_->getLevel(row) : 0;
}

// Levels count from 1, so level 1 reads levelLadder[0]; level 0 and levels past the ladder give 0.
int32_t HomeLogic::valueForLevel(const GameData* row) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr) {
        return 0;
    }
    const int32_t level = currentLevel(row);
    return level >= 1 && level - 1 < static_cast<int32_t>(model->levelLadder.size()) ? model->levelLadder[level - 1] : 0;
}

// progress is the newest track number to judge by, taken from the caller and not from the home
// settings. Candidates are gathered in table order, which decides what a given draw lands on. With
// no candidate the method returns null before drawing and leaves random alone.
const GameData* HomeLogic::pickRandomCharacter(int32_t& random, bool uniform,
                                               const std::vector<const GameData*>& excluded, int32_t progress) const {
    struct Candidate {
        const GameData* row;
        int32_t weight;
    };
    std::vector<Candidate> candidates;
    int64_t total = 0;
    const DataTable* table = DataTables::getTable(16);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const CharacterData* character = asCharacter(DataTables::getRow(16, i));
        if (character == nullptr || !character->isSelectable() || character->getFlag1() ||
            std::find(excluded.begin(), excluded.end(), character) != excluded.end()) {
            continue;
        }
        const Table23Data* base = findBaseTable23Row(character);
        const int32_t track = base != nullptr ? base->getInt3() : 0;
        if (track != 0 && int64_t{progress} < int64_t{track} - 1) {
            continue;
        }
        const int32_t rarity = rarityFor(base != nullptr ? base->getKeyword1Index() : 0, track, progress);
        // rarityFor stays within 0 to 5, so weights run from 6 down to 1 and the total is positive
        // whenever there is a candidate.
        const int32_t weight = uniform ? 1 : 6 - rarity;
        candidates.push_back({character, weight});
        total += weight;
    }
    if (candidates.empty()) {
        return nullptr;
    }
    int32_t pick = BattleRandom::next(random, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
    // Weights 4, 1 and 6 split the draws 0 to 10 into 0-3, 4 and 5-10: a draw of 5 becomes 1, then
    // 0, and lands on the third candidate.
    for (const Candidate& c : candidates) {
        if (pick < c.weight) {
            return c.row;
        }
        pick -= c.weight;
    }
    return candidates.back().row;
}

// Appends to out without clearing it. Only characters with status 3 pass, and those in the
// player's derived list are left out; without a player state that last filter is off.
void HomeLogic::charactersOfRarity(int32_t rarity, std::vector<const GameData*>& out) const {
    const DataTable* table = DataTables::getTable(23);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        const GameData* character = entry != nullptr && entry->getKind() == 0 ? entry->getReferencedRow().get() : nullptr;
        if (character != nullptr && getItemClass(character) == rarity && getRowTimeState(character) == 3 &&
            (playerState_ == nullptr || !playerState_->isInDerivedList(character))) {
            out.push_back(character);
        }
    }
}

} // namespace ql
