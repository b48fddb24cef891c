#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The one-text dialogs whose text goes to the server: the text dialog, whose mode decides what a typed
// text does, and the popup that holds a text for the server and sends it from its first button.
// Main thread only.

namespace ql {

class Button;
class SubmitInputField;

namespace text_dialogs {
inline constexpr int32_t kConfirmedTextType = 10212; // the text-entry request (its confirmed flag set)
inline constexpr int32_t kOnceTextType = 14600;      // the text of a dialog that sends once
inline constexpr int32_t kStoredTextType = 17683;    // a popup's stored text
inline constexpr int kOkId = 1;
inline constexpr int kEditId = 2;
// The prompt a dialog shows through its listener for a text of one character or none.
inline constexpr const char kShortTextKey[] = "TID_TEXT_DIALOG_SHORT";
inline constexpr const char kShortTextEnglish[] = "Type at least two characters.";
} // namespace text_dialogs

// Told what the text dialog does not send.
class TextDialogListener {
public:
    virtual ~TextDialogListener() = default;
    // A text handed on (the listener mode, whatever its length).
    virtual void onDialogText(const String& text) = 0;
    // A localized prompt instead of a send (a text too short in the sending modes).
    virtual void onDialogPrompt(const String& prompt) = 0;
};

// The text dialog: an entry, an OK button (id 1) that submits the entry's text and an edit button (id 2)
// that brings the keyboard up again. A text of more than one character goes out in the confirm mode as
// the confirmed text-entry request (10212, `confirmed` true, every time), in the once mode as 14600 only
// once per dialog, and in the listener mode to the listener. A shorter text goes to the listener in the
// listener mode; the sending modes show the prompt through the listener instead.
class TextDialog final : public Popup {
public:
    static constexpr int kConfirmMode = 0;
    static constexpr int kOnceMode = 1;
    static constexpr int kListenerMode = 2;

    // `listener` may be null (then what would reach it is dropped); it must outlive the dialog.
    TextDialog(int mode, const String& title, TextDialogListener* listener);
    ~TextDialog() override;

    // The text as the OK button submits it; true when a message went out.
    bool submit(const String& text);
    void onActionButton(Button* button, int id) override;

    int mode() const { return mode_; }
    bool hasSent() const { return sent_; }
    int messagesSent() const { return messagesSent_; }
    // The entry: the keyboard's return key submits its text as the OK button does.
    SubmitInputField* entry() const { return input_.get(); }
    Button* okButton() const { return ok_; }

private:
    int mode_ = kConfirmMode;
    TextDialogListener* listener_ = nullptr;
    std::unique_ptr<SubmitInputField> input_;
    Button* ok_ = nullptr;
    bool sent_ = false; // the once mode's flag
    int messagesSent_ = 0;
};

// A popup holding a text for the server: its first button (the OK button, id 1) sends the text (17683)
// and closes the popup; the other button closes it with nothing sent.
class StoredTextPopup final : public Popup {
public:
    static constexpr int kKind = engine_popup_kinds::kStoredText;
    StoredTextPopup(const String& title, const String& text);

    void onActionButton(Button* button, int id) override;
    // What the first button does: sends the stored text; true when it went out.
    bool sendStoredText();
    const String& storedText() const { return text_; }
    bool hasSent() const { return sent_; }

private:
    String text_;
    bool sent_ = false;
};

} // namespace ql
