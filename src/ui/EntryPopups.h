#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/String.h"
#include "ui/InputField.h"
#include "ui/Popup.h"
#include "ui/SmallPanels.h"

// Popups that let the player type one thing, with an OK (or send) button enabled only while the typed
// text is acceptable.

namespace ql {

class Font;
class TextField;

// The text trimmed of leading and trailing spaces and control bytes is not empty and the font shows all
// of it. An empty name is acceptable only where the home allows empty names (`emptyAllowed`); an empty
// text never is.
bool isNameDisplayable(const String& text, const Font* font, bool emptyAllowed);
bool isTextDisplayable(const String& text, const Font* font);

// What the entry popups read from the player's home and hand to the server. The display layer does not
// hold either: the game installs them (none installed: empty names are refused and no code is sent).
struct EntryPopupServices {
    std::function<bool()> emptyNamesAllowed;          // the home's setting that lets a name be empty
    std::function<bool(const String& code)> sendCode; // the code-redemption request
    std::function<bool(const String& name)> sendName; // the text-entry request (the name typed)
    std::function<String()> playerName;               // the name the home holds for the player now
    // The name entry's account button: opens the account service's window and reports the press; false
    // when no window opened (no account service, or one not in use or not ready).
    std::function<bool()> openAccountWindow;
};
// Installs the services; returns the ones they replace.
EntryPopupServices setEntryPopupServices(EntryPopupServices services);
// The installed code-redemption request; false when none is installed or it was not sent.
bool sendRedeemCode(const String& code);

namespace entry_popups {
inline constexpr int kNameEntryKind = Popup::kDefaultKind; // the name entry keeps the base kind
inline constexpr int kCodeRedeemKind = engine_popup_kinds::kCodeRedeem; // 46 is the list wait panel's
inline constexpr int kMaxNameLength = 15;
inline constexpr float kNameWaitSeconds = 5.0f; // how long a sent name waits for its answer
inline constexpr float kWaitingAlpha = 0.5f;    // the popup's parts while a sent name waits
inline constexpr const char kNamePromptKey[] = "popup.name_entry.prompt";
inline constexpr const char kCodeLabelKey[] = "popup.code_redeem.label";
// The UI events of the name entry: opened for a player without a name, closed once the home holds the new name.
inline constexpr const char kNameEntryOpenedEvent[] = "name_entry_first";
inline constexpr const char kNameEntryDoneEvent[] = "name_entry_done";
// The name entry's third button (when its clip has one): the account service's window, on this view.
inline constexpr const char kAccountButton[] = "account_btn";
inline constexpr const char kAccountView[] = "account";
inline constexpr const char kAccountEvent[] = "name_entry_account";
} // namespace entry_popups

// The name entry: an entry field, an edit button that clears a pending prompt and brings the keyboard
// up, a preview line, and OK (enabled while the name is acceptable and nothing is under way) which
// submits: the name goes to `accept` after closing, or, without `accept`, to the server through the
// installed services while the popup waits (its parts faded, its close button hidden) for the answer or
// a timeout. The return key submits at the next frame. Ending the editing with an empty entry shows the
// prompt again and marks the name pending. The entry stops taking characters once its text is as wide as
// the field. With the installed player name: a player without a name gets the keyboard up at the
// first frame (and a UI event tells it); once the home holds a name other than the one the popup opened
// with (the server took the name), a UI event tells it and the popup closes. A clip with an account
// button gets a third button that opens the account service's window through the installed services.
class NameEntryPopup : public Popup {
public:
    NameEntryPopup(const String& currentName, std::function<void(const String&)> accept);
    ~NameEntryPopup() override;

    void validate();
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    void onTextEntryEnded(TextInput* entry) override;
    void markForRefresh() override { submitPending_ = true; }
    // It opens without the pop, closes at once, goes back only while its back button shows, and is left
    // only through its buttons (an outside tap neither closes it nor darkens what lies below).
    bool animatesOpen() const override { return false; }
    bool animatesClose() const override { return false; }
    bool canGoBack() const override { return backButton() != nullptr && backButton()->isVisible(); }
    bool closesOnOutsideTap() const override { return false; }
    void submit();
    // The popup's parts but the entry faded while waiting, its close button hidden.
    void setChildrenWaiting(bool waiting);
    bool isWaiting() const { return busy_; }
    const String& enteredText() const { return entered_; }
    // The widest text the entry takes (the field's width by default).
    void setMaxWidth(float width) { maxWidth_ = width; }
    // Cuts the entry's length to what it holds once the text reached the width, else 15.
    void updateMaxLength();
    bool isTextValid(const String& text) const;
    void setBusy(bool busy) { busy_ = busy; validate(); }
    // Empty names are acceptable: fixed here, instead of the home's setting the installed services read.
    void setEmptyNamesAllowed(bool allowed) { emptyAllowed_ = allowed; validate(); }
    bool emptyNamesAllowed() const;

    PanelInputField* input() const { return input_.get(); }
    Button* editButton() const { return edit_; }
    Button* okButton() const { return ok_; }
    Button* accountButton() const { return account_; }
    // Presses of the account button that opened the account window.
    int accountWindowsOpened() const { return accountWindowsOpened_; }
    bool isNamePending() const { return namePending_; }
    // The text last copied into the preview line.
    const String& lastShown() const { return lastShown_; }
    // The entry shows the localized hint instead of a name (from the start without a name, and again after
    // an edit that left it empty); a submit then sends the empty name, never the hint.
    bool isHintShown() const { return hintShown_; }
    const EntryHelpPart* helpPart() const { return help_.get(); }

private:
    std::unique_ptr<PanelInputField> input_;
    std::function<void(const String&)> accept_;
    Button* edit_ = nullptr;
    Button* ok_ = nullptr;
    Button* account_ = nullptr;
    int accountWindowsOpened_ = 0;
    TextField* preview_ = nullptr;
    String entered_;
    float maxWidth_ = 0.0f;
    float waitTimer_ = -1.0f;
    bool namePending_ = false;
    bool hintShown_ = false;
    void showNameHint();
    bool submitPending_ = false;
    bool busy_ = false;
    [[maybe_unused]] bool revalidate_ = false; // a spare flag of the popup: false, nothing reads it
    String lastShown_;
    std::optional<bool> emptyAllowed_;
    std::unique_ptr<EntryHelpPart> help_;
    String nameAtOpen_;
    bool firstFrameDone_ = false;
};

// The code entry: a grouped code field taking `codeLength` characters without the blocked texts; the
// send button is enabled while the code is complete and hands it to `send` (none given: the installed
// services' request) once per popup. A label button above the field names what the code is for.
class CodeRedeemPopup : public Popup {
public:
    CodeRedeemPopup(const String& initialCode, int codeLength, std::function<void(const String&)> send);
    ~CodeRedeemPopup() override;

    static constexpr const char* kBlockedTexts[3] = {"-", " ", "\n"};
    // The constants' row (table 3) that holds the length of a code to redeem.
    static constexpr const char kCodeLengthRow[] = "CodeLength";
    // That row's value when table 3 holds it (and it is positive), else kRedeemCodeLength.
    static int configuredCodeLength();

    bool isReadyToSend() const;
    // Sends once when ready (the send button does this).
    void submit();
    bool isSent() const { return sent_; }
    void update(float dt) override;
    GroupedCodeInputField* input() const { return input_.get(); }
    Button* sendButton() const { return send_button_; }
    GameButton* labelButton() const { return label_button_; }
    void onButtonPressed(Button& button) override;

private:
    std::unique_ptr<GroupedCodeInputField> input_;
    std::function<void(const String&)> send_;
    Button* send_button_ = nullptr;
    GameButton* label_button_ = nullptr;
    int codeLength_ = 0;
    bool sent_ = false;
};

} // namespace ql
