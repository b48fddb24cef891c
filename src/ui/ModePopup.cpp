#include "ui/ModePopup.h"

#include "core/Log.h"
#include "ui/Button.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/UiEvents.h"

namespace ql {

namespace {

bool modePopupFinished = false;
bool modePopupValueShown = false;

String modePopupExport(const char* exportName) {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(exportName);
}

} // namespace

ModePopup::ModePopup() : Popup(kDefaultKind, modePopupExport(mode_popup::kExport)) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setSize(360.0f, 200.0f);
}

ModePopup::~ModePopup() = default;

bool ModePopup::finishedFlag() {
    return modePopupFinished;
}

bool ModePopup::valueShownFlag() {
    return modePopupValueShown;
}

void ModePopup::resetFlags() {
    modePopupFinished = false;
    modePopupValueShown = false;
}

TextField* ModePopup::messageField() const {
    return findPopupField(*this, "message");
}

void ModePopup::applyMode(int mode) {
    switch (mode) {
    case mode_popup::kFinishedMode:
        setPopupTexts(*this, popupPartsText("popup.mode.finished.title", "Done"),
                          popupPartsText("popup.mode.finished", "All set."));
        break;
    case mode_popup::kWaitingMode:
        setPopupTexts(*this, popupPartsText("popup.mode.waiting.title", "Please wait"),
                          popupPartsText("popup.mode.waiting", "Waiting for the server."));
        break;
    case mode_popup::kValueMode:
        setPopupTexts(*this, popupPartsText("popup.mode.value.title", "Result"),
                          popupPartsText("popup.mode.value", "You got %1.")
                              .replace(String("%1"), String::format("%d", value_)));
        break;
    default:
        reportError(String::format("the mode popup has no mode %d", mode));
        break;
    }
}

void ModePopup::finish() {
    mode_ = mode_popup::kFinishedMode;
    applyMode(mode_);
    close();
    modePopupFinished = true;
}

void ModePopup::wait() {
    mode_ = mode_popup::kWaitingMode;
    applyMode(mode_);
}

void ModePopup::showValue(int value) {
    mode_ = mode_popup::kValueMode;
    value_ = value;
    applyMode(mode_);
    modePopupValueShown = true;
}

void ModePopup::update(float) {
    modePopupFinished = true;
    if (isOpenOrIdle()) {
        close();
    }
}

MapEditPopup::MapEditPopup(MapEditSubmission submission)
    : Popup(map_edit_popup::kKind, modePopupExport(map_edit_popup::kExport)), submission_(std::move(submission)) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    main_ = addButtonWithId(map_edit_popup::kMainButton, 0);
    addButtonWithId("cancel_btn", 0);
    setPopupTexts(*this, popupPartsText("popup.map_edit.title", "Your arena"),
                      popupPartsText("popup.map_edit.send", "Send the arena for review?"));
    setSize(360.0f, 200.0f);
}

MapEditPopup::~MapEditPopup() = default;

void MapEditPopup::onButtonPressed(Button& button) {
    if (!isOpenOrIdle()) {
        return; // a closing popup acts once
    }
    if (&button != main_) {
        close();
        return;
    }
    sentByPress_ = false;
    if (!submission_.hasMap || !submission_.hasMap() || (submission_.isSent && submission_.isSent())) {
        return; // no map of the current mode, or already sent: the press changes nothing
    }
    if (submission_.enterState) {
        submission_.enterState(map_edit_popup::kSendingState);
    }
    if (submission_.send) {
        submission_.send(map_edit_popup::kSendMessageType);
    }
    if (submission_.markSent) {
        submission_.markSent();
    }
    sentByPress_ = true;
}

StaticPopup::StaticPopup(const String& title, const String& message)
    : Popup(static_popup::kKind, modePopupExport(static_popup::kExport)) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, title, message);
    setSize(360.0f, 200.0f);
}

StaticPopup::~StaticPopup() = default;

IdlePopup::IdlePopup(int kind, const String& title, const String& message)
    : Popup(kind, modePopupExport(static_popup::kExport)) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, title, message);
    setSize(360.0f, 200.0f);
}

IdlePopup::~IdlePopup() = default;

} // namespace ql
