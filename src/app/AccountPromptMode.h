#pragma once

#include <memory>

#include "app/Mode.h"
#include "core/String.h"
#include "ui/Button.h"

// The account prompt (kind 9): stands before the loading mode when the account service wants the player
// to log in first. Its screen has two buttons: one opens the account service's window, the other goes on
// to loading without an account. A full-screen cover stays opaque for 0.6 s of frame time, then fades out
// in 0.6 s. Like the other start-up screens it loads the start-up files on enter and takes its texts from
// the CSV text files in its language (the stored choice when offered, else the device's). The screen is
// the start-up clip file's export, its buttons made on the named children of its panel, when the file has
// it, else a plain panel with the two buttons (so the prompt works without its artwork). Main thread only.

namespace ql {

class LoadingState;
class Panel;
class Sprite;

namespace account_prompt {
inline constexpr const char kExport[] = "account_prompt";
inline constexpr const char kCoverExport[] = "screen_cover";
inline constexpr const char kPanelChild[] = "panel";
inline constexpr const char kLoginChild[] = "login_button";
inline constexpr const char kSkipChild[] = "skip_button";
inline constexpr const char kLabelField[] = "label"; // the buttons' label field
inline constexpr const char kLoginCaptionKey[] = "TID_ACCOUNT_PROMPT_LOGIN";
inline constexpr const char kSkipCaptionKey[] = "TID_ACCOUNT_PROMPT_SKIP";
inline constexpr const char kLoginCaption[] = "Log in";
inline constexpr const char kSkipCaption[] = "Play without an account";
// The panel's design height; it sits at 0.4 of the height left over.
inline constexpr float kDesignHeight = 576.0f;
} // namespace account_prompt

class AccountPromptMode final : public ScreenMode, public IButtonListener {
public:
    // loading: the loading state whose older credential the skip imports (may be null).
    explicit AccountPromptMode(LoadingState* loading) : loading_(loading) {}
    ~AccountPromptMode() override;

    void enter() override;
    void leave() override;
    bool isReady() const override { return true; }
    void loadStep(float /*dt*/) override {}
    float getLoadProgress() const override { return 1.0f; }
    String getName() const override { return String("account prompt"); }
    void update(float time, float dt) override;
    void onTouch1(int) override {}
    void onTouch2(int) override {}
    void onTouch3(int) override {}
    void onTouchCancelled(int) override {}

    // The pressed button: login opens the account window, skip goes on to loading; others are ignored.
    void onButton(Button* button);
    void onButtonPressed(Button& button) override { onButton(&button); }
    const String& listenerText() const override;

    Button* loginButton() const { return loginButton_; }
    Button* skipButton() const { return skipButton_; }
    const String& loginButtonCaption() const { return loginCaption_; }
    const String& skipButtonCaption() const { return skipCaption_; }
    Sprite* screen() const { return screen_.get(); }
    Sprite* cover() const { return cover_.get(); }
    float coverFade() const { return coverFade_; }
    const String& language() const { return language_; }
    const String& languageFile() const { return languageFile_; }
    // Whether the screen came from the start-up clip file's export (else the plain panel).
    bool fromClipFile() const { return fromClipFile_; }
    // The panel wrapped from the export's panel child (null on the plain screen).
    Panel* clipPanel() const { return panelWidget_; }
    // The chosen entry: none (-1) on enter.
    int selection() const { return selection_; }

private:
    void continueWithoutAccount();

    LoadingState* loading_;
    std::unique_ptr<Sprite> screen_;
    std::unique_ptr<Sprite> panel_;
    Button* loginButton_ = nullptr;
    Button* skipButton_ = nullptr;
    std::unique_ptr<Button> ownLogin_; // the plain panel's buttons (the clip's belong to the clip)
    std::unique_ptr<Button> ownSkip_;
    std::unique_ptr<Sprite> cover_;
    float coverFade_ = 0.0f;
    String language_;
    String languageFile_;
    String loginCaption_;
    String skipCaption_;
    bool fromClipFile_ = false;
    Panel* panelWidget_ = nullptr; // owned by the root clip
    int selection_ = -1;
};

// The prompt's language: the stored choice when the start-up language file enables it, else the device's
// language when enabled there, else the text table's current language (English before it exists).
String promptLanguage();

} // namespace ql
