#pragma once

#include <memory>

#include "app/FrontScreenMode.h"

// The developer title screen (kind 8): the game starts here instead of the loading mode in developer
// builds (DebugOptions enabled: the build setting QL_DEVELOPER_BUILD, or the client's --developer). Its
// panel offers three log-in buttons, one per server environment (the first three credential slots of the
// loading state; the second stays hidden, the other two are centred), an accept toggle, the link text, a
// help button taken from the root clip and an icon button under it. While the terms are not accepted a
// log-in shows a hint as a timed notice and the plain link text on the message stack. A log-in selects the
// slot, reloads the credentials, leaves the loading mode its first notice, marks the game started and
// requests the loading mode. The screen reads its own copy of table 9's settings. Main thread only.

namespace ql {

class FirstStartPopup;
class LoadingState;
class SettingsPopup;

namespace title_screen {
inline constexpr const char kLoadingNoticeFormat[] = "Developer log-in: %s environment";
inline constexpr const char kExport[] = "dev_start_screen";
inline constexpr const char kPanelName[] = "dev_start_panel";
inline constexpr const char kButtonExport[] = "dev_start_button";
inline constexpr const char kMissingChildMessage[] = "the developer start panel has no hidden child";
inline constexpr const char kTitleKey[] = "TID_DEV_START_TITLE";
// The log-in buttons (slots 0, 1 and 2) and their label keys.
inline constexpr const char* const kLoginNames[3] = {"first_button", "second_button", "third_button"};
inline constexpr const char* const kLoginKeys[3] = {"TID_DEV_START_FIRST", "TID_DEV_START_SECOND",
                                                    "TID_DEV_START_THIRD"};
inline constexpr const char kToggleName[] = "accept_toggle";
inline constexpr const char kHelpName[] = "help_button";
inline constexpr const char kIconExport[] = "dev_start_icon";
inline constexpr float kIconScale = 0.75f;
inline constexpr float kIconGap = 25.0f;
// The cover's export in the start-up clip file, and the look of a log-in button before the terms are
// accepted.
inline constexpr const char kCoverExport[] = "screen_cover";
inline constexpr float kInactiveAlpha = 0.5f;
} // namespace title_screen

class TitleMode final : public FrontScreenMode {
public:
    explicit TitleMode(LoadingState* loading);
    ~TitleMode() override;

    String getName() const override { return String("title"); }
    const String& listenerText() const override;
    // The log-in button of the slot (null outside 0..2 or before enter).
    Button* loginButton(int slot) const;
    // The slot chosen by the last log-in (-1 before one).
    int chosenSlot() const { return chosenSlot_; }
    // Records the developer first start and works out the start flag (resetting the developer options when
    // a fresh start asks for it), then builds the screen.
    void enter() override;
    // The start flag of the last enter: false only for a fresh start with cache marker C present.
    bool startFlag() const { return startFlag_; }
    GameButton* helpButton() const { return help_; }
    GameButton* iconButton() const { return icon_.get(); }
    // The screen's own copy of table 9's settings (null when the data set has no table 9 file).
    DataTable09* privateSettings() const { return settings_.get(); }
    // The first developer start's popup (on the stage, centred) or, on later starts, the settings popup
    // that the help button shows; one of them after enter, each null otherwise.
    FirstStartPopup* firstStartPopup() const { return firstStart_.get(); }
    SettingsPopup* settingsPopup() const { return settingsPopup_.get(); }
    // The cover over the whole screen, faded as the account prompt's (null before enter and after leave).
    Sprite* cover() const { return cover_.get(); }
    float coverFade() const { return coverFade_; }
    void leave() override;

protected:
    void beforeLanguageFonts() override;
    void buildButtons() override;
    void buildAfterLinkText() override;
    void placeOnStage(float w, float h) override;
    void onScreenButton(Button* button) override;
    void updateScreen(float dt) override;

private:
    void placeIconButton();
    void placeCover(float w, float h);
    void showSettingsPopup(Button* button);

    LoadingState* loading_;
    Button* loginButtons_[3] = {};
    GameButton* help_ = nullptr;
    std::unique_ptr<GameButton> icon_;
    std::unique_ptr<DataTable09> settings_;
    std::unique_ptr<FirstStartPopup> firstStart_;
    std::unique_ptr<SettingsPopup> settingsPopup_;
    std::unique_ptr<Sprite> cover_;
    float coverFade_ = 0.0f;
    bool markerMissing_ = false;
    int chosenSlot_ = -1;
    bool startFlag_ = true;
};

} // namespace ql
