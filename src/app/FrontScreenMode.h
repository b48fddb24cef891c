#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/LoadingMode.h"
#include "app/Mode.h"
#include "core/String.h"
#include "ui/Button.h"
#include "ui/LinkTextField.h"

// The screens that can stand before the loading mode besides the account prompt: the developer title
// screen (kind 8) and the notice screen (kind 10). They are shown before the data tables exist, so each
// enter loads what it needs on the spot (the start-up clip file, the text files, table 9's data file and
// the start-up language file), sets up the start-up fonts and takes its texts from the CSV text files in
// the build's default language. The screen is an export of the start-up clip file: its panel (a named
// child) holds the buttons made on named children, an accept toggle and a text with four links (each
// opens the web address stored under its key in the game's texts); a message stack shows short lines
// above the panel's centre, under the overlay, the screen's last child on the stage. The toggle flips `accepted`; what the other buttons do is the screen's own. The start-up overlay and its
// int setting are made once per process for each kind. Main thread only.

namespace ql {

class DataTable09;
class GameButton;
class MessageStack;
class MovieClip;
class Panel;
class Sprite;
class Stage;

namespace front_screen {
inline constexpr const char kToggleName[] = "accept_toggle";
inline constexpr const char kAcceptedCaption[] = "[x] I accept the terms";
inline constexpr const char kNotAcceptedCaption[] = "[ ] I accept the terms";
// The link text: four parts (link ids 1..4 in the placeholders' order), each opening the address stored
// under its key (nothing when the texts lack the key or its address is not https).
// The information text (key kLinkInfoKey) holds the placeholders; each becomes the text of its caption key.
inline constexpr const char kLinkInfoKey[] = "TID_TERMS_INFO";
inline constexpr const char* const kLinkPlaceholders[4] = {"%1", "%2", "%3", "%4"};
inline constexpr uint32_t kLinkColour = 0xFF78E3FFu;
inline constexpr const char* const kLinkCaptionKeys[4] = {"TID_TERMS_LINK_1", "TID_TERMS_LINK_2", "TID_TERMS_LINK_3",
                                                          "TID_TERMS_LINK_4"};
inline constexpr const char* const kLinkKeys[4] = {"TID_URL_TERMS", "TID_URL_PRIVACY", "TID_URL_RULES",
                                                   "TID_URL_PARENTS"};
// The message line that names the links in plain text (the developer screen's agreement reminder).
inline constexpr const char kMessageInfoKey[] = "TID_TERMS_MESSAGE";
inline constexpr const char kHintText[] = "Please accept the terms first.";
inline constexpr float kDesignHeight = 576.0f;
// The start-up clip file's parts every screen uses: three children of the root clip hidden on enter, the
// button frame of the terms screen, the overlay export with its two text fields, the panel's text field.
inline constexpr const char* const kHiddenChildren[3] = {"dev_badge", "news_badge", "version_text"};
inline constexpr const char kStartupButtonExport[] = "startup_button";
inline constexpr const char kOverlayExport[] = "startup_overlay";
inline constexpr const char kOverlayTopText[] = "top_text";
inline constexpr const char kOverlayBottomText[] = "bottom_text";
inline constexpr const char kOverlaySettingName[] = "StartupScreenSeconds";
inline constexpr int32_t kOverlaySettingDefault = 5;
inline constexpr const char kInfoFieldName[] = "info_text";
inline constexpr const char kLabelFieldName[] = "label";
inline constexpr const char kHiddenChildName[] = "beta_badge";
// The main clip file: the default button frame's file once a screen is built.
inline constexpr const char kMainClipFile[] = "ui/main.qc";
} // namespace front_screen

// What differs between the two screens: the root export and its panel child, the button frame export,
// the panel's hidden child and the error its absence reports.
struct FrontScreenNames {
    const char* rootExport;
    const char* panelName;
    const char* buttonExport;
    const char* hiddenName;
    const char* missingChildMessage;
};

// The start-up loads of a screen shown before the tables exist: the start-up clip file (getStartupClipFile),
// the default and common text files, table 9's data file and the start-up language file are loaded now
// (those the data set has), the start-up fonts set up, then the language chosen (chooseLanguage), its text
// file loaded unless it is the default one, then beforeLanguageFonts (when given), and the fonts given the
// language's font.
struct StartupScreenFiles {
    String clipFile;
    String language;
    String textFile;
};
StartupScreenFiles loadStartupScreenFiles(const std::function<String()>& chooseLanguage,
                                          const std::function<void()>& beforeLanguageFonts = nullptr);
// The screen's root clip: the export of the start-up clip file, interactive, with the language's variants,
// the build badge as the build switch says and the three fixed children hidden; null (reported) without it.
std::unique_ptr<MovieClip> prepareStartupRootClip(const String& clipFile, const char* exportName, const String& language);
// The named child clip of the root clip moved into a panel in its place (interactive); null (reported).
Panel* wrapStartupPanel(MovieClip& root, const char* name);

// The safe area in points: the stage's size less the insets (pixels over the scale, a scale of 0 counting
// as 0.1, truncated); 1024 x 576 without a stage or a viewport.
float frontSafeWidth(const Stage* stage);
float frontSafeHeight(const Stage* stage);

// The start-up overlay: the default start-up clip file loaded first (when it is not yet), then the overlay
// export of the clip file with its two text fields at the top and the bottom of the safe area (h: its
// height); null (reported) when the file lacks it.
std::unique_ptr<MovieClip> createStartupOverlay(const String& clipFile, float h);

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

    // The start-up text of the key in the screen's language (the text files, then the default file;
    // a missing key is reported and gives the key).
    String getStartupText(const char* key) const;
    // The info text with its four link parts as plain text (no colour, no styles).
    String composeInfoText() const;
    // Only `text` on the message stack (the older lines deleted); nothing without a stack.
    void showMessage(const String& text, bool warning);
    // Flips `accepted`; turned off, the plain info text shows as the only message.
    void toggleAgreement();
    // `accepted` ends false and the plain info text shows once.
    void clearAgreement();

    bool accepted = false;
    const String& startupLanguage() const { return startupLanguage_; }
    const String& startupTextFile() const { return startupTextFile_; }
    // The start-up clip file the screen was made from.
    const String& startupClipFile() const { return clipFile_; }
    const FrontScreenNames& screenNames() const { return names_; }
    MovieClip* rootClip() const { return rootClip_.get(); }
    MessageStack* messageStack() const { return messages_.get(); }
    // The overlay when this screen made it (the first of its kind in the process), and its int setting.
    MovieClip* overlay() const { return overlay_.get(); }
    int32_t overlaySetting() const { return overlaySetting_; }
    // The text as shown (without the colour markup) and the characters of its four links.
    const String& linkText() const { return linkText_; }
    const std::array<LinkRange, 4>& linkRanges() const { return links_; }
    // The field that shows the link text on the panel (null outside enter and leave).
    LinkTextField* linkField() const { return linkField_; }
    Button* acceptToggle() const { return toggle_; }
    // The buttons of the screen made on the panel's children, in the order they were made.
    const std::vector<Button*>& buttons() const { return buttons_; }
    Button* buttonNamed(const char* name) const;
    const TimedNoticeList& notices() const { return notices_; }
    Sprite* screen() const;
    Panel* panel() const { return panel_; }
    // Links opened so far (for the status line).
    int32_t linksOpened = 0;

protected:
    // names: the screen's parts; overlayMade: the process-wide flag of this kind's overlay.
    FrontScreenMode(const FrontScreenNames& names, bool& overlayMade);

    // During the start-up loads: after the language's text file, before the language's fonts.
    virtual void beforeLanguageFonts() {}
    // After the start-up loads, before the screen is built.
    virtual void beforeScreen() {}
    // Makes the screen's buttons on the panel (makePanelButton, makeToggle) with the default button frame
    // set to the start-up clip file's.
    virtual void buildButtons() = 0;
    // After the link text: the rest of the panel (hideNamedChild, adoptRootButton, setMainButtonFrame).
    virtual void buildAfterLinkText() = 0;
    // Once the screen is on the stage at its place (safe width and height given).
    virtual void placeOnStage(float /*w*/, float /*h*/) {}
    virtual void onScreenButton(Button* button) = 0;
    // After the notices, each frame.
    virtual void updateScreen(float /*dt*/) {}

    // A game button on the panel's child `name`, listened to by the screen; its label field `labelField`
    // shows the start-up text of `labelKey` shrunk to fit (no label without a key). Null (reported) without
    // such a child.
    GameButton* makePanelButton(const char* name, const char* labelKey, const char* labelField);
    // The accept toggle on the panel's child: state 1, no click sound.
    GameButton* makeToggle(const char* name);
    // The panel's text field `name` := the start-up text of `key`, laid out again; reported when missing.
    void setPanelText(const char* name, const char* key);
    // The panel's hidden child made invisible; its absence reported with the screen's message.
    void hideNamedChild();
    // A game button in place of the root clip's child `name`, listened to by the screen.
    GameButton* adoptRootButton(const char* name);
    // The default button frame: the main clip file with the screen's button export.
    void setMainButtonFrame();
    // A timed notice (after the ones already waiting).
    void showNotice(const String& text);

    std::unique_ptr<Sprite> subPanel_; // an optional panel over the screen
    std::vector<Button*> buttons_;     // owned by the panel's clip

private:
    bool prepareRootClip();
    void buildLinkText();

    const FrontScreenNames& names_;
    bool& overlayMade_;
    String clipFile_;
    String startupLanguage_;
    String startupTextFile_;
    std::unique_ptr<MovieClip> rootClip_;
    Panel* panel_ = nullptr; // owned by the root clip
    std::unique_ptr<MessageStack> messages_;
    std::unique_ptr<MovieClip> overlay_;
    int32_t overlaySetting_ = 0;
    LinkTextField* linkField_ = nullptr; // owned by the panel's clip
    Button* toggle_ = nullptr;
    String linkText_;
    std::array<LinkRange, 4> links_{};
    TimedNoticeList notices_;
};

} // namespace ql
