/*
 * Builds two popups from the shared popup parts and fills in their texts. Both register the parts
 * while the base class argument is evaluated, then look up buttons and fields by name and stop
 * early when no clip was made. ConfirmPopup takes its look and texts from a table row chosen by
 * type and reports the pressed button through a callback. TitledPopup localises the keys it is
 * given and hands its action to its single button.
 */
#include "ui/ConfirmPopup.h"

#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/UiEvents.h"

namespace ql {

namespace {

// What each type shows: its frame, the two button labels and the description (keys, with the texts used
// when a key has none).
struct ConfirmTypeTexts {
    const char* frame;
    const char* okKey;
    const char* okText;
    const char* cancelKey;
    const char* cancelText;
    const char* descriptionKey;
    const char* descriptionText;
};

// Indexed by type minus kFirstType, so the rows must stay in type order: type 5 reads row 4,
// "type_5".
constexpr ConfirmTypeTexts kConfirmTypes[confirm_popup::kLastType] = {
    {"type_1", "popup.confirm.yes", "Yes", "popup.confirm.no", "No", "popup.confirm.leave", "Leave the battle?"},
    {"type_2", "popup.confirm.buy", "Buy", "popup.confirm.cancel", "Cancel", "popup.confirm.purchase", "Buy this item?"},
    {"type_3", "popup.confirm.yes", "Yes", "popup.confirm.no", "No", "popup.confirm.remove", "Remove this entry?"},
    {"type_4", "popup.confirm.retry", "Retry", "popup.confirm.quit", "Quit", "popup.confirm.connection", "The connection was lost."},
    {"type_5", "popup.confirm.accept", "Accept", "popup.confirm.decline", "Decline", "popup.confirm.terms",
     "Read the terms before you go on."},
    {"type_6", "popup.confirm.ok", "OK", "popup.confirm.back", "Back", "popup.confirm.reset", "Reset the settings?"},
};

String confirmPopupExport() {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(confirm_popup::kExport);
}

String titledPopupExport() {
    registerPopupParts();
    return String(titled_popup::kExport);
}

// The localised text of a key given at run time; the key itself when it has none.
String titledPopupText(const String& key) {
    return popupPartsText(key.c_str(), key.c_str());
}

} // namespace

ConfirmPopup::ConfirmPopup(int type, std::function<void(bool)> answer)
    : Popup(confirm_popup::kKind, confirmPopupExport()), answer_(std::move(answer)) {
    if (getClip() == nullptr) {
        // Without a clip the buttons and the field stay null and type_ stays 0.
        return;
    }
    centrePopupOfParts(*this);
    ok_ = addButtonWithId("ok_btn", confirm_popup::kOkId);
    cancel_ = addButtonWithId("cancel_btn", confirm_popup::kCancelId);
    text_ = findPopupField(*this, "message");
    setSize(360.0f, 200.0f);
    // Comes after the lookups, because setType writes through ok_, cancel_ and text_.
    setType(type);
}

ConfirmPopup::~ConfirmPopup() = default;

void ConfirmPopup::setType(int type) {
    // The range check guards the table index. An unknown type keeps the previous type_, so type()
    // still names the row whose texts are shown.
    if (type >= confirm_popup::kFirstType && type <= confirm_popup::kLastType) {
        const ConfirmTypeTexts& texts = kConfirmTypes[type - confirm_popup::kFirstType];
        if (MovieClip* clip = getClip()) {
            clip->gotoAndStopAtLabel(texts.frame);
        }
        setPopupButtonLabel(ok_, "ok_label", popupPartsText(texts.okKey, texts.okText));
        setPopupButtonLabel(cancel_, "cancel_label", popupPartsText(texts.cancelKey, texts.cancelText));
        if (text_ != nullptr) {
            text_->setText(popupPartsText(texts.descriptionKey, texts.descriptionText));
        }
        type_ = type;
    } else {
        reportError(String::format("the confirm popup has no type %d", type));
    }
    if (text_ != nullptr) {
        // Compares the argument and not type_, so an unknown type such as 9 gives the centred
        // alignment.
        text_->setAlignCode(type == confirm_popup::kParagraphType ? confirm_popup::kParagraphAlign
                                                                  : confirm_popup::kCentredAlign);
    }
}

void ConfirmPopup::onActionButton(Button*, int id) {
    // Other ids are ignored. The state check must precede close(), which ends the state it tests
    // for.
    if ((id != confirm_popup::kOkId && id != confirm_popup::kCancelId) || !isOpenOrIdle()) {
        return; // a closing popup answers once
    }
    close();
    if (answer_) {
        // The callback is the last step, and no member is touched after it returns.
        answer_(id == confirm_popup::kOkId);
    }
}

TitledPopup::TitledPopup(const String& titleKey, const String& bodyKey, const String& buttonKey,
                         std::function<void()> action)
    : Popup(titled_popup::kKind, titledPopupExport()) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    if (TextField* title = findPopupField(*this, "title")) {
        title->setText(titledPopupText(titleKey));
    }
    // The action is moved into the button's callback, so this class keeps no copy of it.
    button_ = addButtonWithCallback(titled_popup::kButtonName, std::move(action), nullptr, true);
    setPopupButtonLabel(button_, "ok_label", titledPopupText(buttonKey));
    setBodyText(titledPopupText(bodyKey));
    // The child is found by name only, so its kind is checked before the cast. A missing mark, or
    // one that is not a movie clip, is skipped.
    if (DisplayObject* mark = getClip()->getChildByName(titled_popup::kMarkName); mark != nullptr && mark->isMovieClip()) {
        static_cast<MovieClip*>(mark)->gotoAndStopAtLabel(titled_popup::kMarkLabel);
    }
    setSize(360.0f, 200.0f);
}

TitledPopup::~TitledPopup() = default;

void TitledPopup::onBackButton(Button& button) {
    if (button_ != nullptr) {
        onButtonPressed(*button_); // as a press of its one button: it closes, then its action runs
    } else {
        Popup::onBackButton(button);
    }
}

TextField* TitledPopup::bodyField() const {
    // Looked up on each call and not cached, so the result can be null and callers must check it.
    return findPopupField(*this, "message");
}

bool TitledPopup::setBodyText(const String& text) {
    TextField* body = bodyField();
    if (body == nullptr) {
        return false;
    }
    body->setText(text);
    body->restoreFontSize();
    return true;
}

} // namespace ql
