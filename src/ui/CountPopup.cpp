/*
 * Builds popups that hand a home command, as a target value and a log value, to a queue function
 * when they are answered or closed. CountPopup does this by itself from its one button, while the
 * command popups share queueCommand and differ in the event that calls it and the log value they
 * pass. Every path tests isOpenOrIdle before queueing, which is what stops a closing popup from
 * sending again. Command popups made without a queue take the one installed by the running home.
 */
#include "ui/CountPopup.h"

#include "ui/Button.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Runs while the base class arguments are evaluated, so the registration is done before the Popup
// constructor starts.
String countPopupExport() {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(count_popup::kExport);
}

} // namespace

// The tokens are replaced one after the other; the first number's text holds no percent sign, so
// the second pass cannot match inside it. "%1 of %2" with 12 and 30 becomes "12 of 30".
String CountPopup::bodyText(const String& pattern, int first, int second) {
    return pattern.replace(String("%1"), String::format(count_popup::kNumberFormat, first))
        .replace(String("%2"), String::format(count_popup::kNumberFormat, second));
}

// Without a clip the constructor stops early: button_ stays null and no text is set.
CountPopup::CountPopup(const CountRecord& record, std::function<void(int, int)> queue)
    : Popup(count_popup::kKind, countPopupExport()), record_(record), queue_(std::move(queue)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    if (DisplayObject* mark = clip->findDescendantByName(String(count_popup::kHiddenPart))) {
        mark->setVisible(false);
    }
    button_ = addButtonWithId("ok_btn", count_popup::kButtonId);
    setPopupButtonLabel(button_, "ok_label",
                        record_.showOnly ? popupPartsText(count_popup::kOkLabelKey, "OK")
                                         : popupPartsText(count_popup::kTakeLabelKey, "Take"));
    if (TextField* title = findPopupField(*this, "title")) {
        title->setText(popupPartsText(count_popup::kTitleKey, ""));
    }
    setSize(360.0f, 200.0f);
    if (TextField* body = bodyField()) {
        body->setText(bodyText(popupPartsText(count_popup::kBodyKey, count_popup::kDefaultBody), record_.first,
                               record_.second));
        body->restoreFontSize(); // back at its authored size
    }
}

CountPopup::~CountPopup() = default;

TextField* CountPopup::bodyField() const {
    return findPopupField(*this, "message");
}

void CountPopup::onActionButton(Button*, int id) {
    if (id != count_popup::kButtonId || !isOpenOrIdle()) {
        return; // a closing popup queues nothing more
    }
    // The open check has already passed, so closing first does not block the command below, and a
    // repeated press is turned away by that check.
    close();
    if (!record_.showOnly && queue_) {
        queue_(record_.targetValue, count_popup::kCommandLogValue);
        ++queued_;
    }
}

namespace command_popup {
namespace {
// One set of hooks for the whole program, created empty on first use.
HomeHooks& homeHooks() {
    static HomeHooks hooks;
    return hooks;
}
} // namespace
void setInstalledHomeHooks(HomeHooks hooks) { homeHooks() = std::move(hooks); }
const HomeHooks& installedHomeHooks() { return homeHooks(); }
} // namespace command_popup

namespace {

String commandPopupExport() {
    registerPopupParts();
    return String(popup_parts::kQuestionExport);
}

} // namespace

CommandPopup::CommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                           std::function<void(int, int)> queue)
    : CommandPopup(title, message, targetValue, showOnly, std::move(queue), command_popup::kCommandLogValue, false) {}

// A null queue is replaced by a copy of the installed home's queue, so nothing is queued only when
// that one is empty too. As the copy is made here, hooks installed or emptied later do not affect
// a popup that already exists.
CommandPopup::CommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                           std::function<void(int, int)> queue, int logValue, bool buttons)
    : Popup(kDefaultKind, commandPopupExport()), targetValue_(targetValue), showOnly_(showOnly),
      queue_(queue ? std::move(queue) : command_popup::installedHomeHooks().queue), logValue_(logValue) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    hideUnusedQuestionButtons(*this, buttons); // only the close button (and, with buttons, ok and cancel) answers
    setPopupTexts(*this, title, message);
    setSize(360.0f, 200.0f);
}

CommandPopup::~CommandPopup() = default;

// Clears showOnly_ as well, because queueCommand sends nothing while it is set.
void CommandPopup::setTarget(int targetValue) {
    targetValue_ = targetValue;
    showOnly_ = false;
}

// Only queues and does not call close itself; it has to run while the popup still counts as open,
// or queueCommand refuses.
void CommandPopup::onCloseButton(Button&) {
    queueCommand();
}

// Sets no flag of its own against a second call: sending once depends on the popup being closed
// afterwards, which makes the open check fail.
void CommandPopup::queueCommand() {
    if (showOnly_ || !queue_ || !isOpenOrIdle()) {
        return; // a closing popup queues nothing more
    }
    queue_(targetValue_, logValue_);
    ++queued_;
}

ConfirmCommandPopup::ConfirmCommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                                         std::function<void(int, int)> queue, std::function<void()> refreshHome)
    : CommandPopup(title, message, targetValue, showOnly, std::move(queue), command_popup::kConfirmLogValue, true),
      refreshHome_(refreshHome ? std::move(refreshHome) : command_popup::installedHomeHooks().refreshHome) {
    if (getClip() == nullptr) {
        return;
    }
    ok_ = addButtonWithId("ok_btn", 1);
    // The handler ignores the button id, so cancel sends the command just as ok does.
    addButtonWithId("cancel_btn", 2);
}

ConfirmCommandPopup::~ConfirmCommandPopup() = default;

void ConfirmCommandPopup::onActionButton(Button*, int) {
    if (!isOpenOrIdle()) {
        return; // a closing popup acts once
    }
    // Must come before close, since queueCommand refuses once the popup is closing. The refresh
    // comes last and also runs when the popup is only shown.
    queueCommand();
    close();
    if (refreshHome_) {
        refreshHome_();
    }
}

CloseCommandPopup::CloseCommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                                     std::function<void(int, int)> queue)
    : CommandPopup(title, message, targetValue, showOnly, std::move(queue), command_popup::kCloseLogValue, false) {}

CloseCommandPopup::~CloseCommandPopup() = default;

// Queues before the base class closes, while the open check still passes. This class leaves
// onCloseButton empty, so the close button does not add a second command to the one sent here.
void CloseCommandPopup::close() {
    queueCommand(); // once: a closing popup queues nothing more
    CommandPopup::close();
}

} // namespace ql
