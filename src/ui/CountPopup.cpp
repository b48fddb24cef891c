#include "ui/CountPopup.h"

#include "ui/Button.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String countPopupExport() {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(count_popup::kExport);
}

} // namespace

String CountPopup::bodyText(const String& pattern, int first, int second) {
    return pattern.replace(String("%1"), String::format(count_popup::kNumberFormat, first))
        .replace(String("%2"), String::format(count_popup::kNumberFormat, second));
}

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
    close();
    if (!record_.showOnly && queue_) {
        queue_(record_.targetValue, count_popup::kCommandLogValue);
        ++queued_;
    }
}

namespace {

String commandPopupExport() {
    registerPopupParts();
    return String(popup_parts::kQuestionExport);
}

} // namespace

CommandPopup::CommandPopup(const String& title, const String& message, int targetValue, bool showOnly,
                           std::function<void(int, int)> queue)
    : Popup(kDefaultKind, commandPopupExport()), targetValue_(targetValue), showOnly_(showOnly), queue_(std::move(queue)) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    for (const char* unused : {"ok_btn", "cancel_btn", "info_btn"}) {
        if (DisplayObject* part = getClip()->getChildByName(unused)) {
            part->setVisible(false); // only the close button answers
        }
    }
    if (TextField* field = findPopupField(*this, "title")) {
        field->setText(title);
    }
    if (TextField* field = findPopupField(*this, "message")) {
        field->setText(message);
    }
    setSize(360.0f, 200.0f);
}

CommandPopup::~CommandPopup() = default;

void CommandPopup::onCloseButton(Button&) {
    if (showOnly_ || !queue_ || !isOpenOrIdle()) {
        return; // a closing popup queues nothing more
    }
    queue_(targetValue_, command_popup::kCommandLogValue);
    ++queued_;
}

} // namespace ql
