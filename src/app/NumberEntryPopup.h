#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The popup where the player enters a number of one or two digits (the player's age), on the popup's own
// keypad or in a text entry, as its mode says. A number from 1 to 99 unlocks the confirm button; a
// confirmed number is reported to the server and handed to the home mode as a command.

namespace ql {

class ClientEvent;
class Command;
class GameButton;
class HomeMode;

class NumberEntryPopup final : public Popup {
public:
    static constexpr int kKind = 130;
    static constexpr int32_t kMinNumber = 1;
    static constexpr int32_t kMaxNumber = 99;
    static constexpr const char kEventName[] = "age_gate";
    enum class Mode { kKeypad, kTextEntry };

    NumberEntryPopup(Mode mode, HomeMode* home);
    ~NumberEntryPopup() override;

    // Keypad presses (ignored in text entry mode): a digit is appended while the number is at most 9;
    // delete drops the last digit.
    void pressDigit(int digit);
    void pressDelete();
    // The text entry's content (text entry mode); anything but digits makes the number 0.
    void setEntryText(const String& text);
    // The confirm button was pressed; the next update submits.
    void pressConfirm() { confirmPressed_ = true; }

    // Locks the confirm button while the number is outside 1..99 (with the mode's message); a pending
    // submission is sent and handed on as the home command.
    void validateEntry();
    // Takes the pressed confirm: validates, and when the confirm button is open marks the submission.
    void submit();
    // Each frame: the popup's update, the number's text, the "shown" report once, a pending confirm.
    void update(float dt) override;

    int32_t number() const;
    bool isNumberValid() const { return number() >= kMinNumber && number() <= kMaxNumber; }
    const String& shownText() const { return shownText_; }
    GameButton& confirmButton() const { return *confirm_; }
    int32_t submissions() const { return submissions_; }

    // Where events and the command go (the message manager and the home mode by default).
    std::function<bool(std::unique_ptr<ClientEvent>&)> sendEvent;
    std::function<bool(std::unique_ptr<Command>)> addCommand;

private:
    void report(const char* action);

    Mode mode_;
    int32_t keypadNumber_ = 0;
    String entryText_;
    String shownText_;
    std::unique_ptr<GameButton> confirm_;
    bool confirmPressed_ = false;
    bool submitPending_ = false;
    bool shownReported_ = false;
    float time_ = 0.0f;
    int32_t submissions_ = 0;
};

// Registers the popup kind (keypad mode, the running home mode's commands).
void registerNumberEntryPopupKind();

} // namespace ql
