/*
 * Turns a reward ladder into the rows of a combined list: the head's tiers come first, then the
 * first step's tiers, each paired with the second step's tier at the same index. Rows own their
 * parts and lists but only borrow the tiers, so the ladder must outlive any use of them. One group
 * index, worked out before the rows are built, is shared by them all.
 */
#include "home/CombinedListRows.h"

#include <utility>

#include "home/HomeContext.h"

namespace ql {

namespace {

void deleteElements(std::vector<std::unique_ptr<CombinedListRow::Part>>& list) {
    // Destroys the elements front to back, so clear finds only null pointers.
    for (auto& element : list) {
        element.reset(); // a null element is skipped by reset itself
    }
    list.clear();
}

} // namespace

CombinedListRow::CombinedListRow(const RewardLadderTier* step, const RewardLadderTier* pairedStep, int32_t groupIndex,
                                 bool markerAllowed)
    : step_(step), pairedStep_(pairedStep), groupIndex_(groupIndex), markerAllowed_(markerAllowed) {}

// Runs when the vector of rows grows. The raw clip and marker pointers are nulled in the source,
// leaving a single row that refers to them.
CombinedListRow::CombinedListRow(CombinedListRow&& other) noexcept
    : clip(std::exchange(other.clip, nullptr)), marker(std::exchange(other.marker, nullptr)),
      leftOffset(other.leftOffset), choiceView(std::move(other.choiceView)), part(std::move(other.part)),
      listA(std::move(other.listA)), listB(std::move(other.listB)), listC(std::move(other.listC)),
      step_(other.step_), pairedStep_(other.pairedStep_), groupIndex_(other.groupIndex_),
      markerAllowed_(other.markerAllowed_) {}

// Fixes the teardown order: the three lists, then choiceView, then part. The clip and marker are
// only forgotten, not deleted.
CombinedListRow::~CombinedListRow() {
    deleteElements(listA);
    deleteElements(listB);
    deleteElements(listC);
    choiceView.reset();
    part.reset();
    step_ = nullptr;
    pairedStep_ = nullptr;
    clip = nullptr;
    marker = nullptr;
    leftOffset = 0.0f;
    groupIndex_ = -1;
    // The lists' storage goes with the members, listC first.
}

bool CombinedListRow::usesValue14Clip() const { return step_ != nullptr && step_->value == 14; }

// With extraA 4 and extraD 6, the row whose value is 5 gets the marker; with extraD 3 none does.
// The 64-bit sum keeps the + 1 from overflowing.
bool CombinedListRow::wantsMarker(const RewardLadder& ladder) const {
    return markerAllowed_ && step_ != nullptr && ladder.extraD >= ladder.extraA &&
           int64_t{step_->value} == int64_t{ladder.extraA} + 1;
}

// Looks at the first two steps only, so the result is 0, 1 or -1 for no match; if both match, 0
// wins.
int32_t combinedListGroupIndex(const RewardLadder& ladder) {
    for (size_t i = 0; i < 2 && i < ladder.steps.size(); ++i) {
        if (ladder.steps[i] != nullptr && ladder.steps[i]->value == ladder.extraE) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::vector<CombinedListRow> buildCombinedListRows(const RewardLadder& ladder, bool markerAllowed) {
    std::vector<CombinedListRow> rows;
    const int32_t groupIndex = combinedListGroupIndex(ladder);
    if (ladder.head != nullptr) {
        for (const auto& tier : ladder.head->tiers) {
            if (tier != nullptr) {
                rows.emplace_back(tier.get(), nullptr, groupIndex, markerAllowed);
            }
        }
    }
    const RewardLadderStep* first = !ladder.steps.empty() ? ladder.steps[0].get() : nullptr;
    const RewardLadderStep* second = ladder.steps.size() > 1 ? ladder.steps[1].get() : nullptr;
    if (first != nullptr) {
        for (size_t i = 0; i < first->tiers.size(); ++i) {
            if (first->tiers[i] == nullptr) {
                continue;
            }
            // Pairs by position in the tier list, so a skipped null tier does not shift later
            // pairs. With three first tiers and two second ones, the third row has no partner.
            const RewardLadderTier* paired =
                second != nullptr && i < second->tiers.size() ? second->tiers[i].get() : nullptr;
            rows.emplace_back(first->tiers[i].get(), paired, groupIndex, markerAllowed);
        }
    }
    return rows;
}

} // namespace ql
