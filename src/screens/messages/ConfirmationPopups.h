#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/Popup.h"

// Two of the message-driven confirmations, each from its own export of the popup clip file.
//
// The player action panel (kind 81): the question about a player that the entry browser's panel 8016
// opens (through the popup kind registry, then takePlayer). Its confirm button sends 12101 with the
// player's id each time it is pressed (the panel stays: other code closes it); any other button closes it.
// It opens and closes without animation and keeps the touches outside it from closing it.
//
// The record list popup (kind 69, shared with the event info popup): a list of records, each shown by
// its text; its ok button (and every other id button) closes it, its close button closes it with no
// further step. Main thread only.

namespace ql {

class GameButton;

namespace player_action_panel {
inline constexpr int kKind = 81;
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "player_action_panel";
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kTitleKey[] = "TID_PLAYER_ACTION_PANEL_TITLE";
inline constexpr const char kTextField[] = "text";
inline constexpr const char kTextKey[] = "TID_PLAYER_ACTION_PANEL_TEXT";
inline constexpr const char kNameToken[] = "<NAME>";
inline constexpr const char kConfirmButton[] = "confirm_btn";
inline constexpr const char kConfirmKey[] = "TID_PLAYER_ACTION_PANEL_CONFIRM";
inline constexpr const char kCancelButton[] = "cancel_btn";
inline constexpr const char kCancelKey[] = "TID_PLAYER_ACTION_PANEL_CANCEL";
inline constexpr const char* kHidden[3] = {"extra_icon", "extra_info", "extra_badge"};
} // namespace player_action_panel

class PlayerActionPanel final : public Popup {
public:
    QL_POPUP_CLASS(PlayerActionPanel, Popup, "player_action_panel")

    PlayerActionPanel(const LongId& player, const String& playerName);
    ~PlayerActionPanel() override;

    void onButtonPressed(Button& button) override;
    void update(float dt) override { updateOpenCloseAnimation(dt); }
    bool animatesOpen() const override { return false; }
    bool animatesClose() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    // No shade blocks what lies below it.
    bool isModal() const override { return false; }
    // The player the panel asks about, and the body text naming them.
    bool takePlayer(const LongId& id, const String& name) override;

    const LongId* player() const { return player_.get(); }
    GameButton* confirmButton() const { return confirm_; }
    GameButton* cancelButton() const { return cancel_; }

private:
    void showName(const String& name);

    std::unique_ptr<LongId> player_;
    GameButton* confirm_ = nullptr;
    GameButton* cancel_ = nullptr;
};

namespace record_list_popup {
inline constexpr int kKind = 69;
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "record_list_popup";
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kTitleKey[] = "TID_RECORD_LIST_TITLE";
inline constexpr const char kListField[] = "list_text";
inline constexpr const char kOkButton[] = "ok_btn";
inline constexpr const char kOkKey[] = "TID_RECORD_LIST_OK";
inline constexpr int kOkId = 1;
} // namespace record_list_popup

// One record of the list: its text first, then a number it carries.
struct ListedRecord {
    String text;
    int32_t value = 0;
};

class RecordListPopup final : public Popup {
public:
    QL_POPUP_CLASS(RecordListPopup, Popup, "record_list")

    explicit RecordListPopup(std::vector<ListedRecord> records);
    ~RecordListPopup() override;

    void onCloseButton(Button&) override {}
    // Any id button closes the popup.
    void onActionButton(Button* button, int id) override;

    const std::vector<std::unique_ptr<ListedRecord>>& records() const { return records_; }
    GameButton* okButton() const { return ok_; }

private:
    std::vector<std::unique_ptr<ListedRecord>> records_;
    GameButton* ok_ = nullptr;
};

} // namespace ql
