/*
 * Runs a number question as a per-frame state machine: button presses only change the number or
 * set a flag, and update then refreshes the text, the hint and the lock and acts on the flag. A
 * confirmed number passes through submit and validateEntry, which sends the report and the home
 * command and closes the popup. Events, commands, breadcrumbs and the "still needed" test go
 * through replaceable function members that the constructor fills with defaults.
 */
#include "app/NumberEntryPopup.h"

#include "app/CodedBreadcrumbs.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ModeManager.h"
#include "app/QLIDManager.h"
#include "core/LocalizedText.h"
#include "home/Command.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "net/ClientEvent.h"
#include "ui/Button.h"

namespace ql {

namespace {

// Indexed by ButtonId, whose values start at 1, so entry 0 only fills the gap. The digit buttons
// get their names by format instead.
const char* const kButtonNames[] = {"", "btn_confirm", "btn_why", "btn_help", "btn_account", "btn_delete"};

} // namespace

NumberEntryPopup::NumberEntryPopup(Mode mode, HomeMode* home) : Popup(kKind), mode_(mode), home_(home) {
    auto addButton = [this](int id, const String& name, bool game) -> Button* {
        std::unique_ptr<Button> button = game ? std::make_unique<GameButton>() : std::make_unique<Button>();
        button->setName(name);
        // The popup takes ownership; the raw pointer is kept for lookup by id.
        Button* raw = addAction(std::move(button), id, nullptr);
        idButtons_.emplace_back(id, raw);
        return raw;
    };
    // The cast holds because passing true makes addButton create a GameButton.
    confirm_ = static_cast<GameButton*>(addButton(kConfirm, String(kButtonNames[kConfirm]), true));
    for (int id = kWhy; id <= kAccount; ++id) {
        addButton(id, String(kButtonNames[id]), false);
    }
    if (mode_ == Mode::kKeypad) {
        addButton(kDelete, String(kButtonNames[kDelete]), false);
        for (int digit = 0; digit <= 9; ++digit) {
            addButton(kDigit0 + digit, String::format("btn_%d", digit), false);
        }
    }
    sendEvent = [](std::unique_ptr<ClientEvent>& event) { return ClientEvent::send(event); };
    addCommand = [this](std::unique_ptr<Command> command) {
        // The constructor's parameter hides the method home(), hence this->. The home is looked up
        // at each call, not fixed here.
        HomeMode* target = this->home();
        return target != nullptr && target->addCommand(std::move(command));
    };
    addBreadcrumb = [](int code) { addAppCodedBreadcrumb(code); };
    // True means the number is still needed: no context, or a recorded value of 0.
    completionTest = [this] {
        const HomeMode* target = this->home();
        const HomeContext* context = target != nullptr ? target->context() : nullptr;
        return context == nullptr || context->getConfigValue(kNumberConfig, 0) == 0;
    };
    // The number is still 0 here, so the confirm button starts locked; nothing is sent, as no
    // submission is pending.
    validateEntry();
}

NumberEntryPopup::~NumberEntryPopup() = default;

// A home given at construction wins; otherwise the one running at the time of the call is used.
HomeMode* NumberEntryPopup::home() const { return home_ != nullptr ? home_ : runningHomeMode(); }

int32_t NumberEntryPopup::homeConfig(int32_t id) const {
    const HomeMode* target = home();
    const HomeContext* context = target != nullptr ? target->context() : nullptr;
    return context != nullptr ? context->getConfigValue(id, 0) : 0;
}

Button* NumberEntryPopup::buttonFor(int id) const {
    for (const auto& [buttonId, button] : idButtons_) {
        if (buttonId == id) {
            return button;
        }
    }
    return nullptr;
}

// In text mode "007" gives 7, while "100" gives 100, which isNumberValid then rejects.
int32_t NumberEntryPopup::number() const {
    if (mode_ == Mode::kKeypad) {
        return keypadNumber_;
    }
    // More than three digits is out of range anyway; this keeps the conversion from overflowing.
    if (entryText_.isEmpty() || !entryText_.isAllDigits() || entryText_.length() > 3) {
        return 0;
    }
    return entryText_.toInt();
}

void NumberEntryPopup::pressDigit(int digit) {
    // Refusing digits once the number is above 9 caps it at 99: 4, 2, 7 leaves 42. Leading zeros
    // vanish, so 0 then 7 gives 7.
    if (mode_ != Mode::kKeypad || digit < 0 || digit > 9 || keypadNumber_ > 9) {
        return;
    }
    keypadNumber_ = keypadNumber_ * 10 + digit;
}

void NumberEntryPopup::pressDelete() {
    if (mode_ == Mode::kKeypad) {
        // Integer division drops the last digit: 42 becomes 4, then 0.
        keypadNumber_ /= 10;
    }
}

void NumberEntryPopup::setEntryText(const String& text) {
    entryText_ = text;
}

void NumberEntryPopup::report(const char* action) {
    auto event = std::make_unique<ClientEvent>(String(kEventName));
    event->setParam(String("action"), String(action));
    event->setParam(String("input"), String(mode_ == Mode::kKeypad ? "keypad" : "text"));
    sendEvent(event);
}

void NumberEntryPopup::validateEntry() {
    const bool valid = isNumberValid();
    const char* key = mode_ == Mode::kKeypad ? "TID_AGE_ENTER_DIGITS" : "TID_AGE_TYPE_NUMBER";
    // The lock carries the localized reason for the current mode, and an empty text once the
    // number is valid.
    confirm_->setLocked(!valid, valid ? String() : localized(String(key)));
    if (!submitPending_) {
        return;
    }
    // Cleared before anything is sent, so one confirm makes one submission.
    submitPending_ = false;
    report("submit");
    auto command = std::make_unique<SetProgressFlag25Command>();
    command->setInt(0, number());
    addCommand(std::move(command));
    ++submissions_;
    // The number is handed on: the question is answered.
    close();
}

void NumberEntryPopup::submit() {
    // A press is used up even when the button turns out to be locked, so a number completed later
    // does not submit by itself.
    confirmPressed_ = false;
    validateEntry();
    if (!confirm_->isLocked()) {
        submitPending_ = true;
    }
}

void NumberEntryPopup::update(float dt) {
    Popup::update(dt);
    // The base update may have ended the popup; from then on nothing more is reported or
    // submitted.
    if (isClosing() || isClosed()) {
        return;
    }
    time_ += dt;
    const int32_t value = number();
    if (value < kMinNumber) {
        shownText_ = String("--");
    } else {
        shownText_ = String::format(value <= 10 ? "%d" : "%02d", value);
    }
    hintShown_ = value < kMinNumber;
    if (MovieClip* clip = getClip()) {
        if (DisplayObject* hint = clip->getChildByName("hint")) {
            hint->setVisible(hintShown_);
        }
    }
    if (!shownReported_) {
        const GameInstance* game = GameInstance::current();
        // While a screen is pending the report waits and is tried again on the next update;
        // without a game instance it goes out at once.
        if (game == nullptr || !game->hasPendingScreen()) {
            shownReported_ = true;
            report("shown");
            addBreadcrumb(kShownBreadcrumb);
        }
    }
    // Either reason keeps the popup open: a recorded number of 30 still leaves it up when the
    // ask-again value is 1. Without a home the default test is true, so it stays open too.
    if (completionTest() || homeConfig(kAskAgainConfig) == 1) {
        if (confirmPressed_) {
            submit();
        }
        // After submit has marked a submission, this second validation sends it and closes the
        // popup, all within the same update.
        validateEntry();
        return;
    }
    // The number was recorded meanwhile (another device, the server): nothing to ask any more.
    report("closed");
    close();
}

void NumberEntryPopup::onActionButton(Button* /*button*/, int id) {
    switch (id) {
    case kConfirm:
        pressConfirm();
        return;
    case kWhy:
    case kHelp: {
        if (GameInstance* game = GameInstance::current()) {
            // The two help pages count separately: kWhy uses counter 0 and kHelp counter 1.
            game->incrementCounter(id - kWhy);
        }
        auto event = std::make_unique<ClientEvent>(String(kEventName));
        event->setParam(String("action"), String("info"));
        event->setParam(String("page"), String(id == kWhy ? "why" : "help"));
        event->setParam(String("input"), String(mode_ == Mode::kKeypad ? "keypad" : "text"));
        sendEvent(event);
        return;
    }
    case kAccount: {
        if (QLIDManager* account = getQLIDManager()) {
            account->openWindow(String());
        }
        auto event = std::make_unique<ClientEvent>(String(kAccountEventName));
        event->setParam(String("action"), String(kEventName));
        event->setParam(String("input"), String(mode_ == Mode::kKeypad ? "keypad" : "text"));
        sendEvent(event);
        return;
    }
    case kDelete:
        pressDelete();
        return;
    default:
        // Digit ids run from 10 to 19, so id 17 enters 7; other ids are ignored.
        if (id >= kDigit0 && id <= kDigit0 + 9) {
            pressDigit(id - kDigit0);
        }
        return;
    }
}

void registerNumberEntryPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // Makes repeated calls harmless: the kind is registered once.
    if (!registry.isRegistered(NumberEntryPopup::kKind)) {
        registry.registerKind<NumberEntryPopup>(NumberEntryPopup::kKind, String(NumberEntryPopup::kKindName), [](int) -> std::unique_ptr<Popup> {
            // The null home makes the popup use whichever home mode is running when it needs one.
            return std::make_unique<NumberEntryPopup>(NumberEntryPopup::Mode::kKeypad, nullptr);
        });
    }
}

} // namespace ql
