#include "app/NumberEntryPopup.h"

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "home/Command.h"
#include "home/HomeCommands.h"
#include "net/ClientEvent.h"
#include "ui/Button.h"

namespace ql {

namespace {

HomeMode* runningHomeMode() {
    ModeManager* modes = getModeManager();
    return modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
}

} // namespace

NumberEntryPopup::NumberEntryPopup(Mode mode, HomeMode* home)
    : Popup(kKind), mode_(mode), confirm_(std::make_unique<GameButton>()) {
    confirm_->setName(String("btn_confirm"));
    sendEvent = [](std::unique_ptr<ClientEvent>& event) { return ClientEvent::send(event); };
    addCommand = [home](std::unique_ptr<Command> command) {
        HomeMode* target = home != nullptr ? home : runningHomeMode();
        return target != nullptr && target->addCommand(std::move(command));
    };
    validateEntry();
}

NumberEntryPopup::~NumberEntryPopup() = default;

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
    if (mode_ != Mode::kKeypad || digit < 0 || digit > 9 || keypadNumber_ > 9) {
        return;
    }
    keypadNumber_ = keypadNumber_ * 10 + digit;
}

void NumberEntryPopup::pressDelete() {
    if (mode_ == Mode::kKeypad) {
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
    confirm_->setLocked(!valid, valid ? String() : *localize(String(key)));
    if (!submitPending_) {
        return;
    }
    submitPending_ = false;
    report("submit");
    auto command = std::make_unique<SetProgressFlag25Command>();
    command->setInt(0, number());
    addCommand(std::move(command));
    ++submissions_;
}

void NumberEntryPopup::submit() {
    confirmPressed_ = false;
    validateEntry();
    if (!confirm_->isLocked()) {
        submitPending_ = true;
    }
}

void NumberEntryPopup::update(float dt) {
    Popup::update(dt);
    time_ += dt;
    const int32_t value = number();
    if (value < kMinNumber) {
        shownText_ = String("--");
    } else {
        shownText_ = String::format(value <= 10 ? "%d" : "%02d", value);
    }
    if (!shownReported_) {
        shownReported_ = true;
        report("shown");
    }
    if (confirmPressed_) {
        submit();
    }
    validateEntry();
}

void registerNumberEntryPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(NumberEntryPopup::kKind)) {
        registry.registerKind(NumberEntryPopup::kKind, String("number_entry"), [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<NumberEntryPopup>(NumberEntryPopup::Mode::kKeypad, nullptr);
        });
    }
}

} // namespace ql
