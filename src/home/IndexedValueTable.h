#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The home logic's index over the tier rows (data table 39): every row is a tier of a track named by
// (kind, id), and the index groups the tiers by track in table order so that the home can ask which tier
// a number of points reaches, what a tier rewards, at which level a feature unlocks and what the highest
// level is. Built when the home data arrives; read-only afterwards. Main thread only.
//
// Column roles of a tier row: Int1 the track kind, Int2 the track id, Int3 + Int4 the threshold in points
// (start and length), Int7 the level (the tier's index in its track), Int6 the unlock key (0 or less:
// none), and the first entry of the row's reward list.
//
// Tracks used: (7, 0) points to level with the unlock keys, (6, 0) the tiers carrying unlock rewards,
// (1, 0), (5, 0) and (8, 0) further level tracks, and kinds 9 and 10 with one id per progress track
// (premium and free ladders). A table without track (7, 0) gives a maximum level and points of 0; walks
// over a missing (6, 0) find nothing.

namespace ql {

// The unlock key of a gear slot (its mode value): 4 for slot 1, 3 for any other.
constexpr int32_t slotKeyForMode(int32_t value) { return value == 1 ? 4 : 3; }


class GameData;
class Table39Data;
struct RewardEntry;

// One line of a tier list as a panel shows it: the tier's level number and its threshold.
struct IndexedValueLine {
    int32_t level = 0;
    int32_t value = 0;
};

// One tier as the index reads it.
struct TierRow {
    const GameData* row = nullptr;
    int32_t kind = 0;
    int32_t trackId = 0;
    int32_t threshold = 0;
    int32_t level = 0;
    int32_t unlockKey = 0;
    const RewardEntry* reward = nullptr; // the row's first reward; null when it has none

    int32_t rewardType() const;
    static TierRow fromRow(const Table39Data& row);
};

struct TierTrack {
    int32_t kind = 0;
    int32_t id = 0;
    std::vector<const TierRow*> tiers; // table order
};

class IndexedValueTable {
public:
    // An index without tiers.
    IndexedValueTable() = default;
    // Indexes the given tiers in their order.
    explicit IndexedValueTable(std::vector<TierRow> rows);
    IndexedValueTable(const IndexedValueTable&) = delete;
    IndexedValueTable& operator=(const IndexedValueTable&) = delete;

    // The index over the rows of table 39 as loaded (empty when the table is missing).
    static std::unique_ptr<IndexedValueTable> fromDataTables();

    const std::vector<TierRow>& rows() const { return rows_; }
    const std::vector<std::unique_ptr<TierTrack>>& tracks() const { return tracks_; }

    const TierTrack* findTrack(int32_t kind, int32_t id) const;
    // Last tier of the track; null without the track or tiers.
    const TierRow* lastRow(int32_t kind, int32_t id) const;
    // Tier `index` of the track; null outside 0..count-1 or without the track.
    const TierRow* getValue(int32_t kind, int32_t id, int32_t index) const;
    // Level of the last tier (in table order) whose threshold is at most points; -1 when none is reached or
    // the track is absent or empty.
    int32_t levelFor(int32_t kind, int32_t id, int32_t points) const;
    bool isAtLastTier(int32_t kind, int32_t id, int32_t points) const;
    const TierRow* nextTierAfter(int32_t kind, int32_t id, int32_t points, int32_t minimum) const;
    // The first tier of the track (table order) whose threshold is exactly threshold; null when none.
    const TierRow* tierWithThreshold(int32_t kind, int32_t id, int32_t threshold) const;
    int32_t maxLevel() const { return maxLevel_; }
    int32_t maxLevelPoints() const { return maxLevelPoints_; }
    int32_t levelOfTrack1(int32_t points) const { return plus(levelFor(1, 0, points), 2); }
    int32_t levelOfTrack5(int32_t points) const { return plus(levelFor(5, 0, points), 2); }
    int32_t levelOfTrack8(int32_t points) const { return plus(levelFor(8, 0, points), 101); }
    int32_t levelPlusTwo(int32_t kind, int32_t id, int32_t points) const { return plus(levelFor(kind, id, points), 2); }
    // Unlock key 1 for item kind 5, 2 for kind 4; the mapped level, 0 when absent.
    int32_t itemUnlockLevel(int32_t itemKind) const;
    // Unlock key 4 for gear slot 1, else 3; the mapped level, 9999 when absent.
    int32_t gearUnlockLevel(int32_t gearSlot) const;
    // Over track (6, 0): the threshold of the first tier whose reward has the type; 0 when none.
    int32_t firstThresholdWithRewardType(int32_t type) const;
    // Over track (6, 0), the amounts of the type-37 tier rewards summed in order: the threshold of the tier
    // at which the sum reaches min(max(amount, 0), 5); the sum when it never does (0 without the track).
    int32_t amountStepValue(int32_t amount) const;
    // Over track (6, 0): the first tier rewarding the row as a character (types 3 and 30); 0 when none.
    int32_t unlockThresholdForRow(const GameData* row) const;
    // Over track (6, 0): the first tier of reward type 13 with the feature as sub-value (6 read as 4).
    int32_t featureUnlockThreshold(int32_t feature) const;
    bool hasLockedFeature(int32_t feature, int32_t level) const;
    // The track has a tier with that reward type whose level is above low and at most high.
    bool hasRewardBetween(int32_t kind, int32_t id, int32_t type, int32_t low, int32_t high) const;
    bool isFeatureBlocked(int32_t level) const;
    // Over every tier: the first of kind 9 or 10 with track id `id` rewarding the row as a character; its
    // threshold, -1 when none.
    int32_t ladderThresholdForRow(const GameData* row, int32_t id) const;
    // Appends the level number and threshold of every tier of the track (table order), at most maxLines;
    // the number of lines appended (0 without the track).
    int showInPanel(int32_t kind, int32_t id, std::vector<IndexedValueLine>& panel, int maxLines = 256) const;
    // The rows carried by the first rewards (types 3 and 30) of the track-(6, 0) tiers reached by points.
    std::vector<const GameData*> collectCharacterRewards(int32_t points) const;

private:
    static int32_t plus(int32_t a, int32_t b) { return a == INT32_MIN ? a : a + b; }
    static uint64_t key(int32_t kind, int32_t id) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(kind)) << 32) | static_cast<uint32_t>(id);
    }
    int32_t unlockLevel(int32_t key, int32_t fallback) const;

    std::vector<TierRow> rows_;
    std::vector<std::unique_ptr<TierTrack>> tracks_;
    std::unordered_map<uint64_t, TierTrack*> byKey_;
    int32_t maxLevel_ = 0;
    int32_t maxLevelPoints_ = 0;
    std::unordered_map<int32_t, int32_t> unlockLevels_;
};

} // namespace ql
