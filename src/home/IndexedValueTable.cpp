/*
 * Loads the tier rows of table 39 into one vector, groups pointers to them by (kind, id) and
 * answers lookups by walking a track in table order. The constructor does the grouping once and
 * also derives the maximum level and the map from unlock key to level; the queries after it only
 * read. Point queries go through levelFor, whose result is then used as an index into the track,
 * so a tier's level has to equal its position there. Reward queries mostly walk track (6, 0) and
 * return a fallback when nothing matches.
 */
#include "home/IndexedValueTable.h"

#include <algorithm>
#include <climits>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/Table39Data.h"

namespace ql {

namespace {

constexpr int32_t kLevelKind = 7;
constexpr int32_t kUnlockKind = 6;

bool isCharacterReward(const TierRow& tier, const GameData* row) {
    // Matches by row address, so row has to be the same object the reward entry points to, not an
    // equal copy.
    return tier.reward != nullptr && (tier.reward->type == 3 || tier.reward->type == 30) && tier.reward->row == row;
}

} // namespace

int32_t TierRow::rewardType() const {
    // INT32_MIN marks a tier without a reward. Callers that compare with a real type therefore
    // also know that reward is not null when the comparison holds, and dereference it without a
    // further check.
    return reward != nullptr ? reward->type : INT32_MIN;
}

TierRow TierRow::fromRow(const Table39Data& row) {
    TierRow tier;
    tier.row = &row;
    tier.kind = row.int1;
    tier.trackId = row.getInt2();
    // Added in 64 bits and clamped, so a start and length that exceed int32 together end at the
    // limit instead of wrapping to a negative threshold that low points would reach.
    const int64_t sum = int64_t{row.int3} + row.int4;
    tier.threshold = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    tier.level = row.int7;
    tier.unlockKey = row.getInt6();
    tier.reward = row.rewards != nullptr ? row.rewards->at(0) : nullptr;
    return tier;
}

// Tracks hold pointers into rows_, so rows_ must not grow or be reordered after this loop. The
// tracks themselves are owned through unique_ptr, which keeps the addresses stored in byKey_ valid
// while tracks_ grows.
IndexedValueTable::IndexedValueTable(std::vector<TierRow> rows) : rows_(std::move(rows)) {
    for (const TierRow& tier : rows_) {
        TierTrack*& track = byKey_[key(tier.kind, tier.trackId)];
        if (track == nullptr) {
            tracks_.push_back(std::make_unique<TierTrack>());
            track = tracks_.back().get();
            track->kind = tier.kind;
            track->id = tier.trackId;
        }
        track->tiers.push_back(&tier);
    }
    if (const TierRow* last = lastRow(kLevelKind, 0); last != nullptr) {
        // Tier levels count from 0 and the level given out counts from 1: a last tier of level 9
        // makes the maximum 10. Last means last in table order, not the highest level.
        maxLevel_ = plus(last->level, 1);
        maxLevelPoints_ = last->threshold;
    }
    if (const TierTrack* levels = findTrack(kLevelKind, 0); levels != nullptr) {
        for (const TierRow* tier : levels->tiers) {
            if (tier->unlockKey > 0) {
                // Stored with the same shift by one as maxLevel_. When several tiers carry the
                // same key, the later one in the table replaces the earlier.
                unlockLevels_[tier->unlockKey] = plus(tier->level, 1);
            }
        }
    }
}

std::unique_ptr<IndexedValueTable> IndexedValueTable::fromDataTables() {
    std::vector<TierRow> rows;
    if (DataTable* table = DataTables::getTable(39); table != nullptr) {
        rows.reserve(static_cast<size_t>(table->rowCount()));
        for (int i = 0; i < table->rowCount(); ++i) {
            // A row that cannot be read as Table39Data is left out, which moves the later tiers of
            // its track down one index.
            if (const auto* row = DataTables::getRowAs<Table39Data>(39, i); row != nullptr) {
                rows.push_back(TierRow::fromRow(*row));
            }
        }
    }
    return std::make_unique<IndexedValueTable>(std::move(rows));
}

const TierTrack* IndexedValueTable::findTrack(int32_t kind, int32_t id) const {
    const auto it = byKey_.find(key(kind, id));
    return it != byKey_.end() ? it->second : nullptr;
}

const TierRow* IndexedValueTable::lastRow(int32_t kind, int32_t id) const {
    const TierTrack* track = findTrack(kind, id);
    return track != nullptr && !track->tiers.empty() ? track->tiers.back() : nullptr;
}

const TierRow* IndexedValueTable::getValue(int32_t kind, int32_t id, int32_t index) const {
    const TierTrack* track = findTrack(kind, id);
    if (track == nullptr || index < 0 || static_cast<size_t>(index) >= track->tiers.size()) {
        return nullptr;
    }
    return track->tiers[static_cast<size_t>(index)];
}

int32_t IndexedValueTable::levelFor(int32_t kind, int32_t id, int32_t points) const {
    const TierTrack* track = findTrack(kind, id);
    if (track == nullptr) {
        return -1;
    }
    int32_t level = -1;
    // The walk does not stop at the first threshold above points, so the last match in table order
    // wins even if thresholds are not ascending. With thresholds 0, 100, 250 and levels 0, 1, 2,
    // 120 points give level 1.
    for (const TierRow* tier : track->tiers) {
        if (tier->threshold <= points) {
            level = tier->level;
        }
    }
    return level;
}

bool IndexedValueTable::isAtLastTier(int32_t kind, int32_t id, int32_t points) const {
    const TierTrack* track = findTrack(kind, id);
    const int64_t last = track != nullptr ? static_cast<int64_t>(track->tiers.size()) - 1 : -1;
    // For a missing track both sides are -1 and the answer is true. With three tiers the result
    // turns true once levelFor gives 2.
    return levelFor(kind, id, points) >= last;
}

const TierRow* IndexedValueTable::nextTierAfter(int32_t kind, int32_t id, int32_t points, int32_t minimum) const {
    // The level reached plus one serves as the index of the next tier. With thresholds 0, 100, 250
    // and 120 points that is index 2. Points below the first threshold give -1 + 1, the first
    // tier; past the last tier the result is null.
    return getValue(kind, id, plus(levelFor(kind, id, std::max(points, minimum)), 1));
}

int32_t IndexedValueTable::unlockLevel(int32_t unlockKey, int32_t fallback) const {
    const auto it = unlockLevels_.find(unlockKey);
    return it != unlockLevels_.end() ? it->second : fallback;
}

int32_t IndexedValueTable::itemUnlockLevel(int32_t itemKind) const {
    // Other item kinds ask for key -1, which is never stored because only keys above 0 are, so
    // they get level 0.
    const int32_t unlockKey = itemKind == 5 ? 1 : itemKind == 4 ? 2 : -1;
    return unlockLevel(unlockKey, 0);
}

int32_t IndexedValueTable::gearUnlockLevel(int32_t gearSlot) const {
    return unlockLevel(slotKeyForMode(gearSlot), 9999);
}

int32_t IndexedValueTable::firstThresholdWithRewardType(int32_t type) const {
    if (const TierTrack* track = findTrack(kUnlockKind, 0); track != nullptr) {
        for (const TierRow* tier : track->tiers) {
            if (tier->rewardType() == type) {
                return tier->threshold;
            }
        }
    }
    return 0;
}

int32_t IndexedValueTable::amountStepValue(int32_t amount) const {
    const TierTrack* track = findTrack(kUnlockKind, 0);
    if (track == nullptr) {
        return 0;
    }
    const int64_t target = std::clamp(amount, 0, 5);
    int64_t sum = 0;
    for (const TierRow* tier : track->tiers) {
        if (tier->rewardType() != 37) {
            continue;
        }
        sum = std::clamp<int64_t>(sum + tier->reward->value, INT32_MIN, INT32_MAX);
        // The sum has to hit the target exactly. With amounts 1, 2, 2 an amount of 3 returns the
        // second tier's threshold; with 2, 2 the sum goes 2, 4 and the walk ends by returning 4, a
        // sum and not a threshold.
        if (sum == target) {
            return tier->threshold;
        }
    }
    return static_cast<int32_t>(sum);
}

int32_t IndexedValueTable::unlockThresholdForRow(const GameData* row) const {
    if (const TierTrack* track = findTrack(kUnlockKind, 0); track != nullptr) {
        for (const TierRow* tier : track->tiers) {
            if (isCharacterReward(*tier, row)) {
                return tier->threshold;
            }
        }
    }
    return 0;
}

int32_t IndexedValueTable::featureUnlockThreshold(int32_t feature) const {
    const int32_t wanted = feature == 6 ? 4 : feature;
    if (const TierTrack* track = findTrack(kUnlockKind, 0); track != nullptr) {
        for (const TierRow* tier : track->tiers) {
            if (tier->rewardType() == 13 && tier->reward->value == wanted) {
                return tier->threshold;
            }
        }
    }
    return 0;
}

bool IndexedValueTable::hasLockedFeature(int32_t feature, int32_t level) const {
    int32_t mapped = feature;
    // Several features share one reward value, so the feature is translated before the walk. This
    // mapping is wider than the one in featureUnlockThreshold, which only turns 6 into 4. Feature
    // 33 is matched by its own value or by 7.
    switch (feature) {
    case 15: mapped = 14; break;
    case 18: case 6: case 20: mapped = 4; break;
    case 5: mapped = 2; break;
    default: break;
    }
    const TierTrack* track = findTrack(kUnlockKind, 0);
    if (track == nullptr) {
        return false;
    }
    for (const TierRow* tier : track->tiers) {
        if (tier->rewardType() == 13 && tier->level > level &&
            (tier->reward->value == mapped || (feature == 33 && tier->reward->value == 7))) {
            return true;
        }
    }
    return false;
}

bool IndexedValueTable::hasRewardBetween(int32_t kind, int32_t id, int32_t type, int32_t low, int32_t high) const {
    if (const TierTrack* track = findTrack(kind, id); track != nullptr) {
        for (const TierRow* tier : track->tiers) {
            // The range is open at low and closed at high: 3 to 5 covers levels 4 and 5, so
            // adjoining ranges do not report the same tier twice.
            if (tier->rewardType() == type && tier->level > low && tier->level <= high) {
                return true;
            }
        }
    }
    return false;
}

bool IndexedValueTable::isFeatureBlocked(int32_t level) const {
    const TierTrack* track = findTrack(kUnlockKind, 0);
    if (track == nullptr) {
        return false;
    }
    // This pass must finish before the next one: a type-44 tier already reached lifts the block,
    // whatever type-18 tiers are still ahead.
    for (const TierRow* tier : track->tiers) {
        if (tier->rewardType() == 44 && level >= tier->level) {
            return false;
        }
    }
    for (const TierRow* tier : track->tiers) {
        if (tier->rewardType() == 18 && tier->level > level) {
            return true;
        }
    }
    return false;
}

int32_t IndexedValueTable::ladderThresholdForRow(const GameData* row, int32_t id) const {
    // Walks all rows rather than one track because kinds 9 and 10 are separate tracks; whichever
    // match comes first in the table wins. Here -1 means not found, leaving 0 usable as a real
    // threshold.
    for (const TierRow& tier : rows_) {
        if ((tier.kind == 9 || tier.kind == 10) && tier.trackId == id && isCharacterReward(tier, row)) {
            return tier.threshold;
        }
    }
    return -1;
}

std::vector<const GameData*> IndexedValueTable::collectCharacterRewards(int32_t points) const {
    std::vector<const GameData*> out;
    if (const TierTrack* track = findTrack(kUnlockKind, 0); track != nullptr) {
        for (const TierRow* tier : track->tiers) {
            // Each tier is tested on its own threshold, and a row rewarded by two reached tiers
            // appears twice.
            if (tier->threshold <= points && tier->reward != nullptr &&
                (tier->reward->type == 3 || tier->reward->type == 30)) {
                out.push_back(tier->reward->row);
            }
        }
    }
    return out;
}

int IndexedValueTable::showInPanel(int32_t kind, int32_t id, std::vector<IndexedValueLine>& panel,
                                    int maxLines) const {
    const TierTrack* track = findTrack(kind, id);
    int added = 0;
    // A missing track or a maxLines of 0 or less ends the loop at once. Lines already in panel
    // stay and do not count toward the limit.
    for (size_t i = 0; track != nullptr && i < track->tiers.size() && added < maxLines; ++i) {
        panel.push_back({track->tiers[i]->level, track->tiers[i]->threshold});
        ++added;
    }
    return added;
}

} // namespace ql
