#pragma once

#include <cstdint>

#include "app/FrontScreenMode.h"

// The notice screen (kind 10): the terms the player must accept before playing. The game starts here
// when the terms' version (the build's, or a newer one the client is given) is above the version the
// player accepted on this device (a keychain entry). Its confirm button shows as inactive while the
// terms are not accepted and then only shows a hint as a timed notice; once accepted it sends the
// analytics event of the acceptance, stores the accepted version and requests the next front mode (the
// account prompt when the account service asks for it, else the loading mode). The details button opens
// the details panel once. Main thread only.

namespace ql {

namespace notice_screen {
inline constexpr const char kConfirmName[] = "confirm_button";
inline constexpr const char kDetailsName[] = "details_button"; // a child of the root clip
inline constexpr const char kToggleName[] = "accept_toggle";
// The fixed panel the details button opens over the screen (an export of the start-up clip file).
inline constexpr const char kDetailsExport[] = "terms_details_panel";
inline constexpr const char kExport[] = "agreement_screen";
inline constexpr const char kPanelName[] = "agreement_panel";
inline constexpr const char kMissingChildMessage[] = "the terms panel has no hidden child";
inline constexpr const char kConfirmLabelKey[] = "TID_TERMS_CONFIRM";
inline constexpr const char kTitleKey[] = "TID_TERMS_TITLE";
// The row of table 9's data file whose BoolValue the screen reads before the tables load.
inline constexpr const char kSettingRow[] = "AgreementSetting";
inline constexpr const char kAcceptedKey[] = "notice.acceptedVersion"; // keychain entry: the version accepted
// The analytics event of the acceptance: its name and two parameters.
inline constexpr const char kEventName[] = "terms";
inline constexpr const char kEventAction[] = "accepted";
inline constexpr const char kEventScreen[] = "notice";
} // namespace notice_screen

// The version of the terms this client shows (0: none, the notice never shows).
void setRequiredNoticeVersion(int32_t version);
int32_t requiredNoticeVersion();
// The version the player accepted on this device (0 when none, or the stored text is no number).
int32_t acceptedNoticeVersion();
// Whether the notice screen must come before the game: the required version is above the accepted one.
bool noticeAcceptanceNeeded();

class NoticeMode final : public FrontScreenMode {
public:
    // next: the mode the confirm requests.
    explicit NoticeMode(ModeKind next = ModeKind::kLoading);

    String getName() const override { return String("notice"); }
    const String& listenerText() const override;
    Button* confirmButton() const { return confirm_; }
    Button* detailsButton() const { return details_; }
    bool detailsShown() const { return subPanel_ != nullptr; }
    // The details panel once shown (null before).
    Sprite* detailsPanel() const { return subPanel_.get(); }
    // Whether the confirm went through (the event sent when a server connection exists, the version stored).
    bool confirmed() const { return confirmed_; }
    bool eventSent() const { return eventSent_; }
    // The BoolValue of the setting row in table 9's data file (false without the row or the file).
    bool settingFlag() const { return settingFlag_; }

protected:
    void beforeScreen() override;
    void buildButtons() override;
    void buildAfterLinkText() override;
    void onScreenButton(Button* button) override;
    void updateScreen(float dt) override;

private:
    ModeKind next_;
    Button* confirm_ = nullptr;
    Button* details_ = nullptr;
    bool confirmed_ = false;
    bool eventSent_ = false;
    bool settingFlag_ = false;
};

} // namespace ql
