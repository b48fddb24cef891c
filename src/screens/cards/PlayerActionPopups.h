#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/PagedPopup.h"
#include "ui/Popup.h"

// Small handlers around a player and a value.
//
// The player action popup: its profile button opens the player's profile page (in the popup page mode)
// on a new paged popup, its first message button sends 10501 and its second 10506 about the player; the
// popup stays open. Its close button closes it; other buttons do nothing.
//
// The value pick page (page id 6): each of its buttons carries a value; a press hands the value to the
// page's callback and the page leaves.
//
// The two-button widget: resetting its buttons puts every button back to normal and enables both.
// Main thread only.

namespace ql {

class GameButton;

namespace player_action_popup {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "player_action_popup";
inline constexpr const char kProfileButton[] = "profile_btn";
inline constexpr const char kFirstMessageButton[] = "first_message_btn";
inline constexpr const char kSecondMessageButton[] = "second_message_btn";
inline constexpr const char kProfileKey[] = "TID_PLAYER_ACTION_PROFILE";
inline constexpr const char kFirstMessageKey[] = "TID_PLAYER_ACTION_FIRST";
inline constexpr const char kSecondMessageKey[] = "TID_PLAYER_ACTION_SECOND";
inline constexpr int32_t kFirstMessageType = 10501;
inline constexpr int32_t kSecondMessageType = 10506;
} // namespace player_action_popup

class PlayerActionPopup final : public Popup {
public:
    QL_POPUP_CLASS(PlayerActionPopup, Popup, "player_action")

    explicit PlayerActionPopup(const LongId& target);
    ~PlayerActionPopup() override;

    void onButtonPressed(Button& button) override;

    const LongId& target() const { return target_; }
    GameButton* profileButton() const { return profile_; }
    GameButton* firstMessageButton() const { return firstMessage_; }
    GameButton* secondMessageButton() const { return secondMessage_; }

private:
    void sendAbout(int32_t type) const;

    LongId target_;
    GameButton* profile_ = nullptr;
    GameButton* firstMessage_ = nullptr;
    GameButton* secondMessage_ = nullptr;
};

namespace value_pick_page {
inline constexpr int kPageId = 6;
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "value_pick_page";
// The buttons' children: value_btn_0, value_btn_1, ...
inline constexpr const char kButtonPattern[] = "value_btn_%d";
} // namespace value_pick_page

class ValuePickPage final : public TabPage {
public:
    using Callback = std::function<void(int32_t value)>;
    // One button per value, on the clip's value children in order (a missing child ends them).
    ValuePickPage(std::vector<int32_t> values, Callback callback);
    ~ValuePickPage() override;

    void onButtonPressed(Button& button) override;
    // The value buttons in order and the value each carries.
    const std::vector<std::pair<GameButton*, int32_t>>& valueButtons() const { return buttons_; }

private:
    Callback callback_;
    std::vector<std::pair<GameButton*, int32_t>> buttons_;
};

namespace dialog_buttons {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "dialog_buttons";
inline constexpr const char kFirstButton[] = "first_btn";
inline constexpr const char kSecondButton[] = "second_btn";
} // namespace dialog_buttons

class DialogButtonsWidget final : public ScalableWidget {
public:
    DialogButtonsWidget();
    ~DialogButtonsWidget() override;

    // Every button back to normal, then both buttons enabled.
    void resetDialogButtons();
    GameButton* firstButton() const { return first_; }
    GameButton* secondButton() const { return second_; }

private:
    GameButton* first_ = nullptr;
    GameButton* second_ = nullptr;
};

} // namespace ql
