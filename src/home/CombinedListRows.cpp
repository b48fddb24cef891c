#include "home/CombinedListRows.h"

#include "home/HomeContext.h"

namespace ql {

bool CombinedListRow::usesValue14Clip() const { return step_ != nullptr && step_->value == 14; }

std::vector<CombinedListRow> buildCombinedListRows(const RewardLadder& ladder) {
    std::vector<CombinedListRow> rows;
    if (ladder.head != nullptr) {
        for (const auto& tier : ladder.head->tiers) {
            if (tier != nullptr) {
                rows.emplace_back(tier.get(), nullptr);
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
            const RewardLadderTier* paired =
                second != nullptr && i < second->tiers.size() ? second->tiers[i].get() : nullptr;
            rows.emplace_back(first->tiers[i].get(), paired);
        }
    }
    return rows;
}

} // namespace ql
