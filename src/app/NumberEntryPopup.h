#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The popup where the player enters a number of one or two digits (the player's age), on the popup's own
// keypad or in a text entry, as its mode says. A number from 1 to 99 unlocks the confirm button; a
// confirmed number is reported to the server and handed to the home mode as a command, and the popup
// closes.
//
// The popup stays open while the home still needs the number (no number recorded yet) or while the home's
// configuration value 15 asks for it again; otherwise it reports and closes itself. Its first update
// reports the popup as shown and leaves a coded breadcrumb, unless the game is about to restart.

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
    static constexpr const char kAccountEventName[] = "age_gate_account";
    static constexpr const char kKindName[] = "number_entry";
    // The home's configuration value that asks for the number again, and the one that holds it.
    static constexpr int32_t kAskAgainConfig = 15;
    static constexpr int32_t kNumberConfig = 25;
    static constexpr int kShownBreadcrumb = 8;
    // Button ids (onActionButton); digits are kDigit0 + digit.
    enum ButtonId : int { kConfirm = 1, kWhy = 2, kHelp = 3, kAccount = 4, kDelete = 5, kDigit0 = 10 };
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
    // submission is sent, handed on as the home command, and the popup closes.
    void validateEntry();
    // Takes the pressed confirm: validates, and when the confirm button is open marks the submission.
    void submit();
    // Each frame: the popup's update, the number's text, the "shown" report once, then either the pending
    // confirm and the validation, or (the number no longer needed) the "closed" report and the close.
    void update(float dt) override;
    // The popup's buttons: confirm, the two help buttons (counted by the game instance and reported), the
    // account button (opens the account service's window), delete and the digits.
    void onActionButton(Button* button, int id) override;

    int32_t number() const;
    bool isNumberValid() const { return number() >= kMinNumber && number() <= kMaxNumber; }
    const String& shownText() const { return shownText_; }
    // The "enter a number" hint shows while no number is entered.
    bool isHintShown() const { return hintShown_; }
    GameButton& confirmButton() const { return *confirm_; }
    // The popup's button with the id (null when it has none, e.g. digits in text entry mode).
    Button* buttonFor(int id) const;
    int32_t submissions() const { return submissions_; }
    Mode mode() const { return mode_; }
    float openTime() const { return time_; }

    // Where events, the command and the breadcrumb go, and the test that the number is still needed (by
    // default: the message manager, the home mode, the application breadcrumb and "the home has recorded
    // no number yet", which holds without a home).
    std::function<bool(std::unique_ptr<ClientEvent>&)> sendEvent;
    std::function<bool(std::unique_ptr<Command>)> addCommand;
    std::function<void(int code)> addBreadcrumb;
    std::function<bool()> completionTest;

private:
    void report(const char* action);
    HomeMode* home() const;
    int32_t homeConfig(int32_t id) const;

    Mode mode_;
    HomeMode* home_;
    int32_t keypadNumber_ = 0;
    String entryText_;
    String shownText_;
    GameButton* confirm_ = nullptr; // owned by the popup
    std::vector<std::pair<int, Button*>> idButtons_;
    bool confirmPressed_ = false;
    bool submitPending_ = false;
    bool shownReported_ = false;
    bool hintShown_ = true;
    float time_ = 0.0f;
    int32_t submissions_ = 0;
};

// Registers the popup kind (keypad mode, the running home mode's commands).
void registerNumberEntryPopupKind();

} // namespace ql
