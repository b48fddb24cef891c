#pragma once

#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/InputField.h"
#include "ui/Popup.h"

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

namespace entry_popups {
inline constexpr int kNameEntryKind = Popup::kDefaultKind; // the name entry keeps the base kind
inline constexpr int kCodeRedeemKind = 46;
inline constexpr int kMaxNameLength = 15;
inline constexpr const char kNamePromptKey[] = "popup.name_entry.prompt";
} // namespace entry_popups

// The name entry: an entry field, an edit button that clears a pending prompt and brings the keyboard
// up, a preview line, and OK (enabled while the name is acceptable and nothing is under way) which hands
// the name to `accept` after closing. Ending the editing with an empty entry shows the prompt again and
// marks the name pending. The entry stops taking characters once its text is as wide as the field.
class NameEntryPopup : public Popup {
public:
    NameEntryPopup(const String& currentName, std::function<void(const String&)> accept);
    ~NameEntryPopup() override;

    void validate();
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    void onTextEntryEnded(TextInput* entry) override;
    // The widest text the entry takes (the field's width by default).
    void setMaxWidth(float width) { maxWidth_ = width; }
    // Cuts the entry's length to what it holds once the text reached the width, else 15.
    void updateMaxLength();
    bool isTextValid(const String& text) const;
    void setBusy(bool busy) { busy_ = busy; validate(); }
    // Empty names are acceptable (the home model's setting).
    void setEmptyNamesAllowed(bool allowed) { emptyAllowed_ = allowed; validate(); }

    PanelInputField* input() const { return input_.get(); }
    Button* editButton() const { return edit_; }
    Button* okButton() const { return ok_; }
    bool isNamePending() const { return namePending_; }

private:
    std::unique_ptr<PanelInputField> input_;
    std::function<void(const String&)> accept_;
    Button* edit_ = nullptr;
    Button* ok_ = nullptr;
    TextField* preview_ = nullptr;
    float maxWidth_ = 0.0f;
    bool namePending_ = false;
    bool busy_ = false;
    bool emptyAllowed_ = false;
};

// The code entry: a grouped code field taking `codeLength` characters without the blocked texts; the
// send button is enabled while the code is complete and hands it to `send` once per popup.
class CodeRedeemPopup : public Popup {
public:
    CodeRedeemPopup(const String& initialCode, int codeLength, std::function<void(const String&)> send);
    ~CodeRedeemPopup() override;

    static constexpr const char* kBlockedTexts[3] = {"-", " ", "\n"};

    bool isReadyToSend() const;
    // Sends once when ready (the send button does this).
    void submit();
    bool isSent() const { return sent_; }
    void update(float dt) override;
    GroupedCodeInputField* input() const { return input_.get(); }
    Button* sendButton() const { return send_button_; }
    void onButtonPressed(Button& button) override;

private:
    std::unique_ptr<GroupedCodeInputField> input_;
    std::function<void(const String&)> send_;
    Button* send_button_ = nullptr;
    int codeLength_ = 0;
    bool sent_ = false;
};

} // namespace ql
