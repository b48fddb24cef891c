#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/InputField.h"
#include "ui/Popup.h"
#include "ui/SmallPanels.h"

// Entry popups for ids and codes: the text of an id edited in a name entry, and a code typed on a keypad
// of ten digits (or shown, to be passed on). Main thread only.
namespace ql {

class ClipFileWriter;
class TextField;

namespace code_entry {
inline constexpr int kCodeEntryKind = 73;
inline constexpr int kKeypadMode = 0;
inline constexpr int kDisplayMode = 1;
inline constexpr const char kKeypadExport[] = "code_keypad_popup";
inline constexpr const char kDisplayExport[] = "code_display_popup";
inline constexpr const char kDigitNameFormat[] = "digit_%d";
inline constexpr const char kDigitLabelFormat[] = "%d";
inline constexpr int kMaxCodeDigits = 12;
// The instruction text's two link markers, in whichever order the text has them.
inline constexpr const char kFirstLinkMarker[] = "<LINK_HELP>";
inline constexpr const char kSecondLinkMarker[] = "<LINK_TERMS>";
inline constexpr const char* kInstructionFields[3] = {"instruction_0", "instruction_1", "instruction_2"};
inline constexpr const char* kInlineLinkNames[2] = {"link_help", "link_terms"};
inline constexpr const char* kSeparateLinkNames[2] = {"link_help_btn", "link_terms_btn"};
inline constexpr const char kWholeInstructionField[] = "instruction_text";
inline constexpr const char* kCodeParts[3] = {"code_0", "code_1", "code_2"};
inline constexpr int kCodeGroups = 3;
inline constexpr float kCodePartSpacing = 60.0f;
inline constexpr const char kKeypadTitleKey[] = "TID_CODE_ENTRY_TITLE";
inline constexpr const char kDisplayTitleKey[] = "TID_CODE_SHOW_TITLE";
inline constexpr const char kDisplayTextKey[] = "TID_CODE_SHOW_TEXT";
inline constexpr const char kInstructionKey[] = "TID_CODE_INSTRUCTION";
inline constexpr const char kHelpLinkKey[] = "TID_CODE_LINK_HELP";
inline constexpr const char kTermsLinkKey[] = "TID_CODE_LINK_TERMS";
inline constexpr const char kConfirmKey[] = "TID_CODE_CONFIRM";
inline constexpr const char kLockedKey[] = "TID_CODE_LOCKED";
inline constexpr const char kDeleteKey[] = "TID_CODE_DELETE";
inline constexpr const char kIdEntryTitleKey[] = "TID_ID_ENTRY_TITLE";
inline constexpr const char kIdEntryHintKey[] = "TID_ID_ENTRY_HINT";
inline constexpr const char kIdEntryCloseKey[] = "TID_ID_ENTRY_CLOSE";
inline constexpr int kIdEntryMaxLength = 15;
} // namespace code_entry

// Adds the exports of these popups to the popups' clip file being written.
void addCodeEntryParts(ClipFileWriter& writer);

// Splits `text` at its two markers: the three segments and, per link slot, which marker comes first (0:
// the first marker, 1: the second). False (nothing set) when either marker is missing.
bool splitAtLinkMarkers(const String& text, std::array<String, 3>& segments, std::array<int, 2>& order);

// The text of an id, edited in the name entry's parts: OK (enabled while the text is showable and not
// waiting) hands the id and the trimmed text to `send` at the next frame after the return key or at
// once when pressed; the popup then waits for the answer (its close button hidden) and closes.
class IdEntryPopup : public Popup {
public:
    IdEntryPopup(const LongId& id, const String& initialText, std::function<void(const LongId&, const String&)> send);
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    void markForRefresh() override { submitPending_ = true; }
    void fillEmptyInput() override;
    bool closesOnOutsideTap() const override { return false; }
    void refreshConfirm();
    void submit();
    const LongId& id() const { return id_; }
    PanelInputField* input() const { return input_.get(); }
    GameButton* confirmButton() const { return confirm_; }
    bool isPlaceholderShown() const { return placeholderShown_; }
    bool isWaiting() const { return waiting_; }
    const String& enteredText() const { return entered_; }
    float boxWidth() const { return boxWidth_; }
    const EntryHelpPart* helpPart() const { return help_.get(); }

private:
    GameButton* confirm_ = nullptr;
    std::unique_ptr<PanelInputField> input_;
    TextField* field_ = nullptr;
    float boxWidth_ = 0.0f;
    std::array<float, 4> colour_{1, 1, 1, 1};
    bool submitPending_ = false;
    bool placeholderShown_ = true;
    bool waiting_ = false;
    String entered_;
    float waitTimer_ = -1.0f;
    LongId id_;
    std::function<void(const LongId&, const String&)> send_;
    std::unique_ptr<EntryHelpPart> help_;
};

// Three parts showing a code in groups (the code cut into `groups` segments of equal length, the last
// taking the rest), the parts `spacing` apart and the row centred.
class CodeGroupsDisplay {
public:
    CodeGroupsDisplay(MovieClip* clip, int groups, float spacing);
    void setText(const String& code);
    const String& text() const { return text_; }
    int partCount() const { return static_cast<int>(parts_.size()); }
    TextField* part(int index) const { return parts_[static_cast<size_t>(index)]; }

private:
    std::vector<TextField*> parts_;
    String text_;
    int groups_ = 3;
    float spacing_ = 60.0f;
};

// Kind 73: in keypad mode ten digit buttons, a delete button and a confirm button that hands the typed
// code to `confirm` (enabled while a digit is typed); in display mode a code to pass on and a locked
// confirm button. Both show the instruction with its two links inline (or as two separate buttons
// when the text lacks a marker). It opens and closes without animation, a tap beside it neither closes it
// nor dims what lies below, and the home screen's elements hide behind it.
class CodeEntryPopup : public Popup {
public:
    CodeEntryPopup(int mode, std::function<void(const String&)> confirm,
                   std::function<void(int link)> openLink = nullptr);
    void onButtonPressed(Button& button) override;
    bool animatesOpen() const override { return false; }
    bool animatesClose() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    bool keepsHomeElementsVisible() const override { return false; }
    bool canGoBack() const override;
    void setCodeText(const String& code);
    int mode() const { return mode_; }
    const String& typedCode() const { return typed_; }
    GameButton* digitButton(int digit) const;
    GameButton* deleteButton() const { return delete_; }
    GameButton* confirmButton() const { return confirm_; }
    GameButton* linkButton(int slot) const { return links_[static_cast<size_t>(slot)]; }
    int linkOfSlot(int slot) const { return linkOf_[static_cast<size_t>(slot)]; }
    bool linksInline() const { return inline_; }
    CodeGroupsDisplay* codeDisplay() const { return display_.get(); }
    const EntryHelpPart* helpPart() const { return help_.get(); }

private:
    void layOutInstruction();
    void refreshTyped();
    void hideUnusedParts();
    int mode_ = code_entry::kKeypadMode;
    std::array<GameButton*, 10> digits_{};
    GameButton* delete_ = nullptr;
    GameButton* confirm_ = nullptr;
    std::array<GameButton*, 2> links_{};
    std::array<int, 2> linkOf_{0, 1}; // which link (0 help, 1 terms) each slot's button opens
    std::unique_ptr<CodeGroupsDisplay> display_;
    std::vector<DisplayObject*> hidden_; // parts of the clip this mode does not use
    std::function<void(const String&)> onConfirm_;
    std::function<void(int)> onLink_;
    String typed_;
    bool inline_ = false;
    std::unique_ptr<EntryHelpPart> help_;
};

} // namespace ql
