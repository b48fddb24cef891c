#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/HomeActionPopup.h"
#include "home/CombinedListRows.h"

// The combined reward ladder at a glance: where the player stands (the current index and how many tiers
// are done) and how many tiers there are, one row per tier (the ladder's head, then its first step paired
// with its second). Its button opens the current tier's entry popup.

namespace ql {

class HomeMode;
class MovieClip;
struct RewardLadder;

class CombinedChoicePopup final : public HomeActionPopup {
public:
    static constexpr int kKind = 132;
    enum ButtonId : int { kOpenCurrentButton = 1 };

    CombinedChoicePopup(int32_t currentIndex, int32_t doneCount, int32_t tierCount);
    int32_t currentIndex() const { return currentIndex_; }
    int32_t doneCount() const { return doneCount_; }
    int32_t tierCount() const { return tierCount_; }
    void onActionButton(Button* button, int id) override;

    // The rows of the ladder (buildCombinedListRows, the marker allowed): each gets its clip from the row
    // clip file (the value-14 export or the plain one), its choice view in the clip's choice holder, its
    // left offset and, on the row the marker rule picks, the marker clip. The popup owns the clips.
    // Without the clip file loaded the rows are built without clips.
    static constexpr const char kRowClipFile[] = "ui/main.qc";
    static constexpr const char kRowExport[] = "reward_choices";
    static constexpr const char kRowValue14Export[] = "reward_choices_special";
    static constexpr const char kMarkerExport[] = "level_entry";
    // The clip's child that holds the choice view (the clip itself when it has none).
    static constexpr const char kChoiceHolderName[] = "choices";
    void buildRows(const RewardLadder& ladder);
    const std::vector<CombinedListRow>& rows() const { return rows_; }

private:
    int32_t currentIndex_;
    int32_t doneCount_;
    int32_t tierCount_;
    // Declared before the rows: the rows go first (their choice views leave the clips), then the clips.
    std::vector<std::unique_ptr<MovieClip>> rowClips_;
    std::vector<CombinedListRow> rows_;
};

} // namespace ql
