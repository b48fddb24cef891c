#pragma once

#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The text-entry popup: a title, an entry of at most the home's length (255 when the home gives none),
// a send button (id 1) and an edit button (id 2) that opens the keyboard again. Sending an empty text
// shows a floating notice and keeps the popup; any other text goes out once through the sender and the
// keyboard goes down. Once a second, the popup asks whether what it waits for has happened; when it has,
// it shows a floating notice and closes.

namespace ql {

class Button;
class PanelInputField;

namespace text_entry_popup {
inline constexpr const char kExport[] = "entry_popup";
inline constexpr int kSendId = 1;
inline constexpr int kEditId = 2;
inline constexpr int kDefaultMaxLength = 255;
inline constexpr float kCheckSeconds = 1.0f;
inline constexpr const char kEmptyKey[] = "popup.text_entry.empty";
inline constexpr const char kEmptyText[] = "Write something first.";
inline constexpr const char kDoneKey[] = "popup.text_entry.done";
inline constexpr const char kDoneText[] = "Sent.";
} // namespace text_entry_popup

struct TextEntryHooks {
    // The home's maximum length (0 or less: the default).
    int maxLength = 0;
    // Sends the entered text; called once per accepted press.
    std::function<void(const String&)> send;
    // Shows a floating text at the middle of the screen.
    std::function<void(const String&)> showFloatingText;
    // What the popup waits for (checked once a second).
    std::function<bool()> waitedFor;
};

class TextEntryPopup : public Popup {
public:
    QL_POPUP_CLASS(TextEntryPopup, Popup, "text_entry")
    // What a popup made by its kind gets: the running home's hooks, made as the popup opens (installed by
    // the home as it is entered, emptied as it leaves; none: empty hooks).
    static void setHooksMaker(std::function<TextEntryHooks()> maker);
    static TextEntryHooks installedHooks();

    TextEntryPopup(const String& title, const String& sendLabel, TextEntryHooks hooks);
    ~TextEntryPopup() override;

    void update(float dt) override;
    void onActionButton(Button* button, int id) override;

    PanelInputField* entry() const { return input_.get(); }
    Button* sendButton() const { return send_; }
    Button* editButton() const { return edit_; }
    int sentCount() const { return sent_; }

private:
    TextEntryHooks hooks_;
    std::unique_ptr<PanelInputField> input_;
    Button* send_ = nullptr;
    Button* edit_ = nullptr;
    float checkTimer_ = text_entry_popup::kCheckSeconds;
    int sent_ = 0;
};

} // namespace ql
