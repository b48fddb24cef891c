#pragma once

#include <cstdint>
#include <vector>

// The rows of the combined reward list's screen: one per tier of the ladder's head, then one per tier of
// its first step, each paired with the tier at the same index of the second step (when there is one).
// The rows refer to the ladder's tiers without owning them: rebuild them when the ladder is replaced.

namespace ql {

struct RewardLadder;
struct RewardLadderTier;

class CombinedListRow {
public:
    CombinedListRow(const RewardLadderTier* step, const RewardLadderTier* pairedStep)
        : step_(step), pairedStep_(pairedStep) {}
    virtual ~CombinedListRow() = default;

    const RewardLadderTier* getStep() const { return step_; }
    // Null for the rows of the head.
    const RewardLadderTier* getPairedStep() const { return pairedStep_; }
    // Tiers whose value is 14 are shown with their own clip export.
    bool usesValue14Clip() const;

private:
    const RewardLadderTier* step_;
    const RewardLadderTier* pairedStep_;
};

std::vector<CombinedListRow> buildCombinedListRows(const RewardLadder& ladder);

} // namespace ql
