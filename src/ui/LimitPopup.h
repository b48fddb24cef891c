#pragma once

#include <functional>

#include "core/String.h"
#include "ui/Popup.h"

// The limit popup: a question about something the player holds a limited number of. Any button but its
// main one only closes it. The main one, while the player is below a positive limit, shows the limit
// notice; otherwise it shows the notice widget at the middle of the usable width and hands what the
// player model builds to the open list popup (kind 16). Either way the popup then closes. The home bar
// stays up under it, and a touch ending on it first takes the transient popup away.

namespace ql {

class Button;
class PopupManager;
class TextPopup;

namespace limit_popup {
inline constexpr const char kExport[] = "limit_popup";
inline constexpr const char kMainButton[] = "ok_btn";
inline constexpr int kNoticeKind = 58;        // the limit notice
inline constexpr int kNoticeWidgetKind = 59;  // the notice widget
inline constexpr int kTargetKind = 16;        // the popup that takes the player's object
inline constexpr const char kNoticeKey[] = "popup.limit.notice";
inline constexpr const char kNoticeText[] = "%1 of %2 used";
inline constexpr const char kWidgetKey[] = "popup.limit.added";
inline constexpr const char kWidgetText[] = "Added";
} // namespace limit_popup

// The home model's limit and the player's count when the main button is pressed.
struct LimitState {
    int limit = 0;
    int count = 0;
};

class LimitPopup : public Popup {
public:
    // `state` reads the limit and count at the press; `handOn` gives the player's object to the open
    // popup of kind 16 (not called when none is open). A null manager: the popup only closes.
    LimitPopup(PopupManager* manager, std::function<LimitState()> state, std::function<void(Popup&)> handOn);
    ~LimitPopup() override;

    void onButtonPressed(Button& button) override;
    bool onTouchEnd(const TouchEvent& event) override;
    bool keepsHomeBarVisible() const override { return true; }

    Button* mainButton() const { return main_; }
    // The limit notice's text for a state ("3 of 5 used").
    static String noticeText(const LimitState& state);

private:
    PopupManager* manager_ = nullptr;
    std::function<LimitState()> state_;
    std::function<void(Popup&)> handOn_;
    Button* main_ = nullptr;
};

} // namespace ql
