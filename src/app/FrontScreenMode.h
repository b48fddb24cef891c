#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/LoadingMode.h"
#include "app/Mode.h"
#include "core/String.h"
#include "ui/Button.h"
#include "ui/LinkTextField.h"

// The screens that can stand before the loading mode besides the account prompt: the developer title
// screen (kind 8) and the notice screen (kind 10). Both show a text with four links (each opens the web
// address stored under its key in the game's texts), an accept toggle, their own buttons and timed
// notices, on a plain panel centred on the stage under a cover that stays opaque for 0.6 s of frame time
// and fades out in 0.6 s. The toggle flips `accepted`; what the other buttons do is the screen's own.
// Main thread only.

namespace ql {

class Sprite;

namespace front_screen {
inline constexpr const char kToggleName[] = "accept_toggle";
inline constexpr const char kAcceptedCaption[] = "[x] I accept the terms";
inline constexpr const char kNotAcceptedCaption[] = "[ ] I accept the terms";
// The link text: four parts (link ids 1..4 in the placeholders' order), each opening the address stored
// under its key (nothing when the texts lack the key or its address is not https).
inline constexpr const char kLinkInfo[] = "Read the %1, %2, %3 and %4.";
inline constexpr const char* const kLinkPlaceholders[4] = {"%1", "%2", "%3", "%4"};
inline constexpr uint32_t kLinkColour = 0xFF2A6FDBu;
inline constexpr const char* const kLinkCaptions[4] = {"Terms of Service", "Privacy Policy", "Community Rules",
                                                       "Parental Guide"};
inline constexpr const char* const kLinkKeys[4] = {"TID_URL_TERMS", "TID_URL_PRIVACY", "TID_URL_RULES",
                                                   "TID_URL_PARENTS"};
inline constexpr const char kHintText[] = "Please accept the terms first.";
inline constexpr float kDesignHeight = 576.0f;
} // namespace front_screen

// A run of the link text that opens an address.
struct LinkRange {
    int32_t begin = 0; // characters [begin, end) of the text
    int32_t end = 0;
    const char* urlKey = nullptr;
};

class FrontScreenMode : public ScreenMode, public IButtonListener {
public:
    ~FrontScreenMode() override;

    void enter() override;
    void leave() override;
    bool isReady() const override { return true; }
    void loadStep(float /*dt*/) override {}
    float getLoadProgress() const override { return 1.0f; }
    void update(float time, float dt) override;
    void onTouch1(int) override {}
    void onTouch2(int) override {}
    void onTouch3(int) override {}
    void onTouchCancelled(int) override {}

    // The pressed button: the toggle flips `accepted`; the screen's own buttons go to onScreenButton.
    void onButton(Button* button);
    void onButtonPressed(Button& button) override { onButton(&button); }

    // Opens the link whose range holds the character (the text was tapped there); false when none or the
    // address is missing or refused.
    bool openLinkAt(int32_t character);
    // Opens link i (0..3; what a tap on the link field's part i + 1 does); false when the address is
    // missing or refused.
    bool openLink(int i);
    // The address of link i, read from the game's texts (empty when the key has none).
    static String linkAddress(int i);

    bool accepted = false;
    // The text as shown (without the colour markup) and the characters of its four links.
    const String& linkText() const { return linkText_; }
    const std::array<LinkRange, 4>& linkRanges() const { return links_; }
    // The field that shows the link text on the panel (null outside enter and leave).
    LinkTextField* linkField() const { return linkField_.get(); }
    Button* acceptToggle() const { return toggle_; }
    // The buttons of the screen (the toggle first), in the order they were made.
    const std::vector<std::unique_ptr<Button>>& buttons() const { return buttons_; }
    Button* buttonNamed(const char* name) const;
    const TimedNoticeList& notices() const { return notices_; }
    Sprite* screen() const { return screen_.get(); }
    Sprite* panel() const { return panel_.get(); }
    Sprite* cover() const { return cover_.get(); }
    float coverFade() const { return coverFade_; }
    // Links opened so far (for the status line).
    int32_t linksOpened = 0;

protected:
    // Makes the screen's own buttons (addButton) after the toggle and the link text.
    virtual void buildButtons() = 0;
    virtual void onScreenButton(Button* button) = 0;
    // After the cover's fade, each frame.
    virtual void updateScreen(float /*dt*/) {}
    Button* addButton(const char* name, const String& caption);
    // A timed notice (after the ones already waiting).
    void showNotice(const String& text);

    std::unique_ptr<Sprite> subPanel_; // an optional panel over the screen

private:
    void buildLinkText();

    std::unique_ptr<Sprite> screen_;
    std::unique_ptr<Sprite> panel_;
    std::unique_ptr<Sprite> cover_;
    std::vector<std::unique_ptr<Button>> buttons_;
    std::unique_ptr<LinkTextField> linkField_;
    Button* toggle_ = nullptr;
    float coverFade_ = 0.0f;
    float nextButtonY_ = 0.0f;
    String linkText_;
    std::array<LinkRange, 4> links_{};
    TimedNoticeList notices_;
};

} // namespace ql
