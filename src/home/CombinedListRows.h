#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The rows of the combined reward list's screen: one per tier of the ladder's head, then one per tier of
// its first step, each paired with the tier at the same index of the second step (when there is one).
// The rows refer to the ladder's tiers without owning them: rebuild them when the ladder is replaced.
// The screen gives each row its clip (which it keeps owning), its marker clip, the choice view and the
// parts the row owns from then on. Main thread only.

namespace ql {

class MovieClip;
struct RewardLadder;
struct RewardLadderTier;

class CombinedListRow {
public:
    // Anything the row owns for its screen: deleted through this base.
    class Part {
    public:
        virtual ~Part() = default;
    };

    // groupIndex: which of the ladder's first two steps is its current one (0 or 1, -1 for neither);
    // markerAllowed: the screen shows the marker where the marker rule holds.
    CombinedListRow(const RewardLadderTier* step, const RewardLadderTier* pairedStep, int32_t groupIndex = -1,
                    bool markerAllowed = false);
    // Deletes the elements of listA, listB and listC (in that order, each from first to last, null
    // elements skipped), then the choice view, then the part; the clips are the screen's.
    virtual ~CombinedListRow();
    CombinedListRow(CombinedListRow&& other) noexcept;
    CombinedListRow& operator=(CombinedListRow&&) = delete;
    CombinedListRow(const CombinedListRow&) = delete;
    CombinedListRow& operator=(const CombinedListRow&) = delete;

    const RewardLadderTier* getStep() const { return step_; }
    // Null for the rows of the head.
    const RewardLadderTier* getPairedStep() const { return pairedStep_; }
    // Tiers whose value is 14 are shown with their own clip export.
    bool usesValue14Clip() const;
    int32_t getGroupIndex() const { return groupIndex_; }
    bool isMarkerAllowed() const { return markerAllowed_; }
    // The marker belongs on the row whose step value is currentIndex + 1 once doneCount has reached
    // currentIndex, when the screen allows it.
    bool wantsMarker(const RewardLadder& ladder) const;

    MovieClip* clip = nullptr;   // not owned
    MovieClip* marker = nullptr; // not owned, may be null
    // The left edge of the clip's bounds, negated, measured when the row is built.
    float leftOffset = 0.0f;
    std::unique_ptr<Part> choiceView;
    std::unique_ptr<Part> part;
    std::vector<std::unique_ptr<Part>> listA;
    std::vector<std::unique_ptr<Part>> listB;
    std::vector<std::unique_ptr<Part>> listC;

private:
    const RewardLadderTier* step_;
    const RewardLadderTier* pairedStep_;
    int32_t groupIndex_;
    bool markerAllowed_;
};

// Which of the ladder's first two steps has the current step value (extraE): 0 or 1, -1 for neither.
int32_t combinedListGroupIndex(const RewardLadder& ladder);
// The rows of the ladder, each told the group index; markerAllowed is passed to every row.
std::vector<CombinedListRow> buildCombinedListRows(const RewardLadder& ladder, bool markerAllowed = false);

} // namespace ql
