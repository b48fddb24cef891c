#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/Popup.h"

// Text-entry panels. The text panel is on the shared name-entry clip ("entry_text" the entry, "edit_btn"
// the button over it, "ok_btn" the submit button, "hint" a line under the title, the content's close
// button).
//
// The text panel (kind 80): a text to another player. The entry shows a hint until the player taps the
// field button, which clears the hint (and the entry while the hint was shown) and opens the keyboard.
// The submit button is enabled only while the text passes the panel's check and the hint is gone; a submit
// hides the keyboard, keeps the text and sends the text to the stored player (12106). Once per second,
// while the home value 111 is set, the panel shows its closing notice as a floating text and closes.
//
// The player text panel (kind 13): a short text to another player, on the same clip. The entry holds a
// placeholder until the first tap on the field button, which clears it and opens the keyboard (later taps
// only open the keyboard). The send button sends whatever the entry holds, also an empty text, to the
// player (14317) and closes the panel; the close button closes it without sending. A touch that ends on the
// panel hides the keyboard.
//
// The type-the-word confirmation (kind 7, on the panel screens' clip, ui/PanelScreens.h): the player types
// the expected word (the localised text of a fixed key) into the entry over the word field; the message
// names the word, the subject and the detail. The panel has a time limit: every frame its confirm button is
// enabled and interactive exactly while the entry holds the word (ignoring case), and the time-left field
// shows what is left. The button over the word field opens the keyboard, the keep button closes it, the
// confirm button closes it, keeps the entered text in the game's record of it, hands the panel's value to
// the answer and closes the panel; cancel and the close cross close the panel. A touch that ends on the
// panel hides the keyboard. The entry takes at most the configured length (0: the word's characters).

namespace ql {

class GameButton;
class LimitedInputField;
class PanelInputField;

class EntryNamePopup final : public Popup {
public:
    static constexpr int kKind = 80;
    static constexpr int kMaxLength = 128;
    static constexpr int kCloseHomeValue = 111;
    static constexpr int32_t kTextMessageType = 12106;

    // What the panel reads and sends; the defaults read the running home model and send through the
    // message manager.
    struct Services {
        std::function<bool()> closeRequested;                          // the home value 111
        std::function<bool(const LongId&, const String&)> sendText;    // 12106
    };
    static Services& services();
    static Services defaultServices();

    EntryNamePopup();
    ~EntryNamePopup() override;
    void setPlayerId(const LongId& id) { playerId_ = id; }
    bool takePlayer(const LongId& id, const String&) override {
        playerId_ = id;
        return true;
    }
    const LongId& playerId() const { return playerId_; }

    bool animatesOpen() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    bool keepsHomeElementsVisible() const override { return false; }
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    // The submit: with null (the button's own), or from the keyboard.
    void onTextEntrySubmit(PanelInputField* entry);
    // The panel's check of a text: something besides spaces, no control characters, at most kMaxLength bytes.
    static bool isTextValid(const String& text);

    bool isHintShown() const { return hintShown_; }
    const String& sentText() const { return sent_; }
    PanelInputField* input() const { return input_.get(); }
    Button* fieldButton() const { return field_; }
    Button* submitButton() const { return submit_; }

private:
    std::unique_ptr<PanelInputField> input_;
    Button* field_ = nullptr;
    Button* submit_ = nullptr;
    LongId playerId_;
    bool hintShown_ = true;
    bool submitPending_ = false;
    float secondTimer_ = 0.0f;
    String sent_;
};

class PlayerTextPanel final : public Popup {
public:
    static constexpr int kKind = 13;
    static constexpr int kMaxLength = 128;
    static constexpr int32_t kTextMessageType = 14317;
    // How the panel sends (the default sends through the message manager).
    using Sender = std::function<bool(const LongId&, const String&)>;
    static Sender& sender();
    static Sender defaultSender();

    PlayerTextPanel(const LongId& target, const String& displayName);
    ~PlayerTextPanel() override;

    void onButtonPressed(Button& button) override;
    bool onTouchEnd(const TouchEvent& event) override;
    bool keepsHomeElementsVisible() const override { return false; }

    const LongId& target() const { return target_; }
    bool isFirstEdit() const { return firstEdit_; }
    PanelInputField* input() const { return input_.get(); }
    Button* fieldButton() const { return field_; }
    Button* sendButton() const { return send_; }

private:
    std::unique_ptr<PanelInputField> input_;
    Button* field_ = nullptr;
    Button* send_ = nullptr;
    LongId target_;
    bool firstEdit_ = true;
};

class ConfirmWordPanel final : public Popup {
public:
    static constexpr int kKind = 7;
    using Answer = std::function<void(int value)>;
    ConfirmWordPanel(int value, const String& subjectKey, const String& detail, Answer answer = nullptr);
    ~ConfirmWordPanel() override;
    // The process-wide entry length (0, the default: the expected word's character count).
    static void setConfiguredLength(int characters);
    static int configuredLength();
    // The process-wide time limit in minutes (the game's setting; 10 by default, negative counts as 0).
    static void setTimeLimitMinutes(int minutes);
    static int timeLimitMinutes();
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    bool onTouchEnd(const TouchEvent& event) override;
    const String& expectedWord() const { return word_; }
    int value() const { return value_; }
    bool isWordTyped() const;
    String messageText() const;
    // The milliseconds left: the limit x 60,000 minus the time since opening, at least 0.
    int64_t millisecondsLeft() const;
    String timeLeftText() const;
    LimitedInputField* entry() const { return entry_.get(); }
    int entryLength() const { return entryLength_; }
    GameButton* confirmButton() const { return confirm_; }
    GameButton* cancelButton() const { return cancel_; }
    GameButton* keepButton() const { return keep_; }
    GameButton* editButton() const { return edit_; }

private:
    void hideKeyboard();

    GameButton* confirm_ = nullptr;
    GameButton* cancel_ = nullptr;
    GameButton* keep_ = nullptr;
    GameButton* edit_ = nullptr;
    std::unique_ptr<LimitedInputField> entry_;
    String word_;
    int value_ = 0;
    int entryLength_ = 0;
    int minutes_ = 0;
    double elapsed_ = 0.0;
    Answer answer_;
};

// The game's record of the text last kept by a type-the-word confirmation (empty before).
String& timedEntryRecord();

} // namespace ql
