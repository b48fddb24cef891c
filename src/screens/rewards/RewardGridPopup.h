#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/RewardGroupPopups.h"
#include "home/RewardGroup.h"
#include "ui/Popup.h"

// The reward grid popup (kind 87): a titled, vertically scrolled grid of reward views, one per step of the
// reward groups it is filled with, whose height follows the screen's: every unit the usable height has
// above the 576-unit design height makes the background and the list taller and moves the subtitle down.
// Numbered by the index it is made with (index + 1 in its title and subtitle), or under a fixed title. Its
// close button closes it; every other button (an item view's own) is ignored. Main thread only.

namespace ql {

class DisplayObject;
class ScrollView;

namespace reward_grid {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "reward_grid_popup";
// The cell whose size spaces the grid (made to be measured, then deleted).
inline constexpr const char kCellExport[] = "reward_grid_cell";
inline constexpr const char kBackground[] = "bg";
inline constexpr const char kSubtitle[] = "subtitle";
inline constexpr const char kListArea[] = "list_area";
inline constexpr const char kFixedTitleKey[] = "TID_REWARD_GRID_TITLE";
inline constexpr const char kFixedSubtitleKey[] = "TID_REWARD_GRID_SUBTITLE";
inline constexpr const char kNumberedTitleKey[] = "TID_REWARD_GRID_NUMBERED_TITLE";
inline constexpr const char kNumberedSubtitleKey[] = "TID_REWARD_GRID_NUMBERED_SUBTITLE";
inline constexpr const char kNumberPlaceholder[] = "<N>";
inline constexpr int kMaxColumns = 5;
inline constexpr float kCellGap = 10.0f;
// The layout code of the reward views in the grid.
inline constexpr int32_t kItemLayout = 0;
} // namespace reward_grid

class RewardGridPopup final : public Popup, public IRewardGridPopup {
public:
    static constexpr int kKind = kRewardGridPopupKind;
    static constexpr PopupInterfaceTag kPopupInterface{"reward_grid_popup"};
    using PopupTagOwner = RewardGridPopup;
    void* popupInterface(const PopupInterfaceTag& tag) override;

    RewardGridPopup(int32_t index, bool fixedTitle);
    ~RewardGridPopup() override;

    // The first group's steps in the grid's order (sortRewardSteps), then every step of every group as a
    // reward view in rows of at most kMaxColumns cells centred across the list, the list's content size
    // measured again and the texts laid out. The views of an earlier fill stay.
    void fillGrid(const RewardGroupList& groups) override;
    // The list area's scrolling.
    void update(float dt) override;
    // The close button closes the popup; every other button is ignored.
    void onButtonPressed(Button& button) override;

    ScrollView* listArea() const { return listArea_; }
    const std::vector<std::unique_ptr<DisplayObject>>& itemViews() const { return items_; }
    // What the usable height has above the design height (negative on a shorter screen).
    float extraHeight() const { return extraHeight_; }

private:
    ScrollView* listArea_ = nullptr; // the popup clip's, in the placeholder's place
    std::vector<std::unique_ptr<DisplayObject>> items_;
    float extraHeight_ = 0.0f;
    float listWidth_ = 0.0f;
};

} // namespace ql
