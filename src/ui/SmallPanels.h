#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/ActionSequence.h"
#include "core/String.h"
#include "ui/InputField.h"
#include "ui/Popup.h"

// Small panels that screens open for one job each: a panel that shows a player's name, a full-screen
// guide that walks through steps, a popup with a short name entry that pages through a list, and a
// full-screen entry for a text value of the player's model. Their parts are exports of the popups' clip
// file (addSmallPanelParts). Main thread only.
namespace ql {

class ClipFileWriter;
class TextField;

namespace small_panels {
inline constexpr int kNamePanelKind = 88;
inline constexpr int kGuidePanelKind = 6;
// The map-name popup's kind (its class is the map editor's; app code opens it by kind).
inline constexpr int kMapNamePopupKind = 82;
inline constexpr int kEntryPanelKind = 54;
inline constexpr const char kNamePanelExport[] = "name_panel";
inline constexpr const char kGuidePanelExport[] = "guide_panel";
inline constexpr const char kEntryPanelExport[] = "entry_panel";
// The name panel: the name clip and its field; a name is shown when it has 1 to 40 characters, holds
// none of the markup openers and the field's font shows it, else the replacement text.
inline constexpr const char kNameClip[] = "name_part";
inline constexpr const char kNameField[] = "name_text";
inline constexpr int kNameMaxCharacters = 40;
inline constexpr const char* kNameMarkers[3] = {"<c", "<icon", "<br"};
inline constexpr const char kNameTitleKey[] = "TID_NAME_PANEL_TITLE";
inline constexpr const char kNameHiddenKey[] = "TID_NAME_HIDDEN";
// The guide panel: its title and value texts, the step children ("step_0", "step_1", ...).
inline constexpr const char kGuideTitleKey[] = "TID_GUIDE_TITLE";
inline constexpr const char kGuideValueKey[] = "TID_GUIDE_STEP";
inline constexpr const char kGuideStepFormat[] = "step_%d";
inline constexpr float kGuideStepSeconds = 3.0f; // how long a step shows before it reports completion
inline constexpr const char kGuidePopField[] = "header_count";
// The map-name popup's entry: 15 UTF-16 units at most while the text fits its box; the home model's
// value 110 at 1 clears the entry and hides it with the create button.
inline constexpr int kMapNameMaxLength = 15;
inline constexpr int32_t kHomeEntryLockValue = 110;
// The full-screen entry: at most 20 characters; sends message 18686 with the text.
inline constexpr int kEntryPanelMaxLength = 20;
inline constexpr const char kEntryPanelTitleKey[] = "TID_ENTRY_PANEL_TITLE";
inline constexpr const char kEntryPanelPlaceholderKey[] = "TID_ENTRY_PANEL_PLACEHOLDER";
inline constexpr const char kEntryPanelOkKey[] = "TID_ENTRY_PANEL_OK";
inline constexpr const char kMissingValidator[] = "entry validator: none installed, the text is refused";
// The entry popups' help part (EntryHelpPart).
inline constexpr const char kHelpPartExport[] = "entry_help_part";
inline constexpr const char kHelpSlot[] = "entry_help";
inline constexpr const char kHelpButton[] = "entry_help_btn";
inline constexpr const char kHelpText[] = "entry_help_text";
inline constexpr const char kHelpLabelKey[] = "TID_CODE_HELP";
inline constexpr const char kHelpTextKey[] = "TID_ENTRY_HELP_TEXT";
} // namespace small_panels

// Adds the exports of these panels to the popups' clip file being written.
void addSmallPanelParts(ClipFileWriter& writer);
// The localised text of a key (the key itself when there is none).
String smallPanelKey(const char* key);
// Sets up a popup made of these parts: centred across the usable width, every field given a font.
void smallPanelSetUp(Popup& popup);
// The close, back and home buttons go to close, onBackButton and onHomeButton; false for other buttons.
bool routeSmallPanelHeaderButton(Popup& panel, Button& button);

// What the panels read from the player's home and hand to the server; the game installs them (none
// installed: no model text, value 110 reads 0, nothing is sent).
struct SmallPanelServices {
    std::function<String()> modelText;                 // the player model's text value (kind 54)
    std::function<int32_t(int32_t id)> homeIntValue;   // the home model's int values
    std::function<bool(const String& text)> sendEntry; // message 18686 with the text
    std::function<bool()> helpShown;                   // the entry popups show their help part
    std::function<void()> openHelp;                    // their help button's press
};
SmallPanelServices setSmallPanelServices(SmallPanelServices services);
// The home model's int value of the id through the installed services (0 without them).
int32_t smallPanelHomeValue(int32_t id);
// Whether the entry popups show their help part (the installed hook; shown when none is installed).
bool entryHelpShown();
// The entry popups' help button pressed: runs the installed help hook (nothing without one).
void openEntryHelp();

// The entry popups' help part: its own clip (the popups' parts file) put into the popup clip's
// `entry_help` slot (the popup clip owns it), a game button on its button child (the popup listens;
// labelled) and a text; the part and its button show only while entryHelpShown(). It stands centred
// across the usable screen below the popup's content. The popup hands presses to handlesPress, which
// runs the installed help hook for the part's button.
class EntryHelpPart {
public:
    static constexpr float kBelowCentre = 130.0f;
    explicit EntryHelpPart(ScalableWidget& popup);
    GameButton* button() const { return button_; }
    MovieClip* clip() const { return clip_; }
    // True when the press was this part's button (the help hook ran when installed).
    bool handlesPress(const Button& button) const;

private:
    MovieClip* clip_ = nullptr;
    GameButton* button_ = nullptr;
};

// An entry's test of its text: the text trimmed (leading bytes 1 to 32, trailing bytes below 33); an
// empty text is refused, a non-empty one goes to the check. Without a check the text is refused and a
// line is logged.
struct EntryValidator {
    std::function<bool(const String& trimmed)> check;
    bool isValid(const String& text) const;
    static String trimmed(const String& text);
};
// The field's font shows every character of the text (a field without any font takes every text: it
// draws none; no field takes none). The check most entries use is this over their entry field.
bool fieldFontShows(TextField* field, const String& text);
std::function<bool(const String&)> fontShowsText(TextField* field);

// Kind 88: shows a player's name in its name clip. Its close, back and home buttons close it, go back
// and go home; the home screen's elements hide behind it.
class NamePanel : public Popup {
public:
    QL_POPUP_CLASS(NamePanel, Popup, "name_panel")
    NamePanel();
    void onButtonPressed(Button& button) override;
    bool keepsHomeElementsVisible() const override { return false; }
    // The name when it is showable (see kNameMarkers), else the replacement text; nothing without the
    // name clip or its field.
    void showName(const String& text);
    TextField* nameField() const;
};

// The steps of a guide panel: the children of the panel's clip named by kGuideStepFormat, shown one at
// a time. A step completes after kGuideStepSeconds or when a value it is given asks it to (a value
// above 0 advances, a refresh shows the step again from its start). Values it is given are kept.
class GuideStepController {
public:
    explicit GuideStepController(MovieClip* clip);
    void start();
    void update(float dt);
    void refresh(int requests);
    // The value forwarded by the panel's own operations.
    void takeValue(int slot, int value);
    bool currentStepDone() const { return current_ >= 0 && (elapsed_ >= kStepSeconds || advance_); }
    void endCurrentStep();
    int currentStep() const { return current_; }
    int stepCount() const { return static_cast<int>(steps_.size()); }
    int refreshes() const { return refreshes_; }
    const std::vector<int>& values() const { return values_; }
    static constexpr float kStepSeconds = small_panels::kGuideStepSeconds;

private:
    void show(int index);
    void showCurrent();
    std::vector<DisplayObject*> steps_;
    std::vector<int> values_;
    int current_ = -1;
    int refreshes_ = 0;
    float elapsed_ = 0.0f;
    bool advance_ = false;
};

// Kind 6: a full-screen guide with a header (its back button shown) and a step controller. Its back
// button closes it; the home bar stays up beside it with the home element of kind 6; it takes items of
// every kind; a touch that begins on it refreshes the home screen (and itself) first.
class GuidePanel : public Popup {
public:
    GuidePanel();
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    void onBackButton(Button& button) override;
    bool keepsHomeBarVisible() const override { return true; }
    bool homeShowsSideBadge(int kind) const override { return kind == 6 || Panel::allowsHomeElement(kind); }
    bool acceptsItemKind(int) const override { return true; }
    bool onTouchBegin(const TouchEvent& event) override;
    void markForRefresh() override { ++refreshRequests_; }
    // The three operations the guide's screens call: each hands its value to the step controller.
    void setGuideValue(int value) { steps_.takeValue(0, value); }
    void setGuideTarget(int value) { steps_.takeValue(1, value); }
    void setGuideMode(int value) { steps_.takeValue(2, value); }
    // Counts its calls (the first also refreshes the panel) and pops the header's count field: scale 0.5
    // to 1.2 over 0.4 s, then to 1.0 over 0.2 s.
    void popHeaderCount();
    int headerCountCalls() const { return popCalls_; }
    GuideStepController& steps() { return steps_; }

private:
    GuideStepController steps_;
    ActionSequence pop_;
    int refreshRequests_ = 0;
    int popCalls_ = 0;
};

// Kind 54: a full-screen entry for the player model's text value (20 characters), its header shown
// with its back button hidden, a touch area over the entry, clear, refresh and OK buttons. Every frame
// it brings the keyboard up once, closes itself once the model's value is non-empty and differs from the
// one it opened with, runs a pending submit and refreshes OK. A submit (after the return key, at the next
// frame) with OK enabled hides the keyboard, keeps the text and sends message 18686 with it; when the
// value it opened with is non-empty and equals the text, it closes at once.
class EntryPanel : public Popup {
public:
    EntryPanel();
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    void onBackButton(Button& button) override;
    bool keepsHomeElementsVisible() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    void markForRefresh() override { submitPending_ = true; }
    void fillEmptyInput() override;
    // The server's answer to a sent text (28686): its text (else the value) in the result line; the
    // panel takes a text again.
    void onServerValue(int64_t value, const String& text) override;
    void refreshSubmit();
    void submit();
    void setClearLocked(bool locked) { clearLocked_ = locked; }
    PanelInputField* input() const { return input_.get(); }
    GameButton* okButton() const { return ok_; }
    GameButton* clearButton() const { return clear_; }
    GameButton* refreshButton() const { return refresh_; }
    GameButton* touchArea() const { return touch_; }
    const String& remembered() const { return remembered_; }
    const String& keptText() const { return kept_; }
    bool isPlaceholderShown() const { return placeholderShown_; }
    bool isBusy() const { return busy_; }
    TextField* resultField() const;

private:
    std::unique_ptr<PanelInputField> input_;
    EntryValidator validator_;
    GameButton* ok_ = nullptr;
    GameButton* clear_ = nullptr;
    GameButton* refresh_ = nullptr;
    GameButton* touch_ = nullptr;
    String remembered_;
    String kept_;
    bool keyboardOpened_ = false;
    bool submitPending_ = false;
    bool placeholderShown_ = false;
    bool clearLocked_ = false;
    bool busy_ = false;
};

} // namespace ql
