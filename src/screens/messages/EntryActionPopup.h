#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The entry action popup (kind 96): the home's limited event (the home model's kind-20 event) offered to
// buy a unit of. It shows the event's title with the unit size (value 10039), the units left, the event's
// table-49 row's contents and a status by value 28; its action button (id 1) shows the next unit's price
// and is locked while no unit is left. Pressed, it runs the purchase check: enough is there, the purchase
// command (540) goes to the home; gems short, the resource popup opens; any other refusal shows its text.
// The popup closes after each press. Main thread only.

namespace ql {

class GameButton;
class HomeMode;
class HomeModel;
class HomeModelItem;

namespace entry_action_popup {
inline constexpr int kKind = 96;
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "entry_action_popup";
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kTitleKey[] = "TID_ENTRY_ACTION_TITLE";
inline constexpr const char kCountToken[] = "<COUNT>";
inline constexpr const char kLevelField[] = "level_text";
inline constexpr const char kCountField[] = "count_text";
inline constexpr const char kCountKey[] = "TID_ENTRY_ACTION_COUNT";
inline constexpr const char kTimeField[] = "time_text";
inline constexpr const char kItemsField[] = "items_text";
inline constexpr const char kStatusChild[] = "status";
inline constexpr const char kStatusOn[] = "on";
inline constexpr const char kStatusOff[] = "off";
inline constexpr const char kInfoButton[] = "info_btn";
inline constexpr const char kInfoKey[] = "TID_ENTRY_ACTION_INFO";
inline constexpr const char kActionButton[] = "action_btn";
inline constexpr const char kLockedKey[] = "TID_ENTRY_ACTION_LOCKED";
inline constexpr const char kRefusalKeyFormat[] = "TID_ENTRY_ACTION_REFUSED_%d";
// A refusal text holding this word has it replaced by the localized text of kResultKey.
inline constexpr const char kResultWord[] = "<RESULT>";
inline constexpr const char kResultKey[] = "TID_ENTRY_ACTION_RESULT";
inline constexpr int kActionId = 1;
inline constexpr int kInfoId = 0;
// The home model values read: the unit size and the status value (3: the second status).
inline constexpr int32_t kUnitValue = 10039;
inline constexpr int32_t kStatusValue = 28;
inline constexpr int32_t kStatusOnValue = 3;
// The purchase check's codes (HomeLogic::checkLimitedEventPurchase).
inline constexpr int kAllowed = 0;
inline constexpr int kNoModel = 1;
inline constexpr int kNotEnough = 2;
} // namespace entry_action_popup

class EntryActionPopup final : public Popup {
public:
    QL_POPUP_CLASS(EntryActionPopup, Popup, "entry_action")

    // Over the home (null: the running one).
    explicit EntryActionPopup(HomeMode* home = nullptr);
    ~EntryActionPopup() override;

    void update(float dt) override;
    void onActionButton(Button* button, int id) override;
    // The first dialog button: the id-button handler with no button and id 0, which does nothing.
    void onFirstDialogButton() { onActionButton(nullptr, entry_action_popup::kInfoId); }
    bool closesOnOutsideTap() const override { return true; }
    // Over the home it leaves the counter badges and the first side badge, and hides the group area.
    bool homeShowsBadges() const override { return true; }
    bool homeShowsSideBadge(int orderIndex) const override { return orderIndex == 1; }
    bool homeShowsGroupArea() const override { return false; }

    GameButton* actionButton() const { return action_; }
    GameButton* infoButton() const { return info_; }
    // The rows' texts listed in the clip.
    const std::vector<std::unique_ptr<String>>& items() const { return items_; }
    // The purchase check of the home's limited event: 0 allowed, else the refusal's code.
    static int check(const HomeMode* home);

private:
    HomeMode* home() const;
    const HomeModel* model() const;
    const HomeModelItem* event() const;

    HomeMode* home_ = nullptr;
    GameButton* action_ = nullptr;
    GameButton* info_ = nullptr;
    std::vector<std::unique_ptr<String>> items_;
};

} // namespace ql
