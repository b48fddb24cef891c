/*
 * Runs a download popup as a set of modes, together with a map submission popup and two plain text
 * popups on the same parts. Each event stores its numbers first, then sets the mode and calls
 * applyMode, which reads those members to fill the texts, the progress bar and the buttons. Three
 * process-wide flags record what happened, so the result can still be read after the popup is
 * gone. They keep their values until resetFlags clears them.
 */
#include "ui/ModePopup.h"

#include <algorithm>

#include "core/Log.h"
#include "ui/MovieClip.h"
#include "ui/Button.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/UiEvents.h"

namespace ql {

namespace {

// Shared by every ModePopup and not cleared when one is made or destroyed; a new run starts clean
// after resetFlags.
bool modePopupFinished = false;
bool modePopupValueShown = false;
bool modePopupDownloadFailed = false;

// A function-local static is built at its first use, so a hook can be installed at any point of
// start-up.
std::function<void()>& modePopupPauseHook() {
    static std::function<void()> hook;
    return hook;
}

String modePopupExport(const char* exportName) {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(exportName);
}

} // namespace

// Without a clip the constructor stops early and the button pointers stay null, which is why later
// code tests them before use. The progress bar starts hidden and first shows in the progress mode.
ModePopup::ModePopup() : Popup(kDefaultKind, modePopupExport(mode_popup::kExport)) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    getClip()->setChildVisible(mode_popup::kProgressClip, false);
    for (int i = 0; i < 2; ++i) {
        if (getClip()->getChildByName(mode_popup::kButtons[i]) != nullptr) {
            // The ids are 1 and 2 while the array slots are 0 and 1.
            buttons_[i] = addButtonWithId(mode_popup::kButtons[i], i + 1);
        }
    }
    setSize(360.0f, 200.0f);
}

ModePopup::~ModePopup() = default;

void ModePopup::setPauseHook(std::function<void()> hook) {
    modePopupPauseHook() = std::move(hook);
}

bool ModePopup::downloadFailedFlag() {
    return modePopupDownloadFailed;
}

namespace {
// Looked up afresh at each call; null when the popup has no clip or the clip has no bar, which the
// callers must handle.
MovieClip* modePopupProgress(const ModePopup& popup) {
    return popup.getClip() != nullptr ? popup.getClip()->findMovieClip(mode_popup::kProgressClip) : nullptr;
}
} // namespace

// -1 stands for a missing bar, as 0 is a valid frame.
int ModePopup::progressFrame() const {
    const MovieClip* bar = modePopupProgress(*this);
    return bar != nullptr ? bar->getCurrentFrame() : -1;
}

bool ModePopup::progressShown() const {
    const MovieClip* bar = modePopupProgress(*this);
    return bar != nullptr && bar->isVisible();
}

void ModePopup::setButtonsEnabled(bool enabled) {
    for (Button* button : buttons_) {
        if (button != nullptr) {
            button->setEnabled(enabled);
        }
    }
}

void ModePopup::onDownloadProgress(int files, int64_t doneBytes, int64_t totalBytes) {
    files_ = files;
    doneBytes_ = doneBytes;
    totalBytes_ = totalBytes;
    mode_ = mode_popup::kProgressMode;
    // The three counts must be stored by now, because applyMode reads the members and takes no
    // numbers itself.
    applyMode(mode_);
}

// The popup stays open to show the error; the flag tells code that holds no popup about the
// failure.
void ModePopup::onDownloadError(int code) {
    errorCode_ = code;
    mode_ = mode_popup::kErrorMode;
    applyMode(mode_);
    modePopupDownloadFailed = true;
}

void ModePopup::onDownloadFinished() {
    finish();
}

bool ModePopup::finishedFlag() {
    return modePopupFinished;
}

bool ModePopup::valueShownFlag() {
    return modePopupValueShown;
}

void ModePopup::resetFlags() {
    modePopupFinished = false;
    modePopupValueShown = false;
    modePopupDownloadFailed = false;
}

TextField* ModePopup::messageField() const {
    return findPopupField(*this, "message");
}

// Draws a mode but does not store it: the callers set mode_ themselves. What a mode does not touch
// stays as the previous one left it, such as the bar, which the finished mode does not hide.
void ModePopup::applyMode(int mode) {
    const String title = popupPartsText("popup.mode.title", "Download");
    MovieClip* bar = modePopupProgress(*this);
    switch (mode) {
    case mode_popup::kNoticeMode:
        setPopupTexts(*this, title, popupPartsText("popup.mode.notice", "More game data is needed."));
        break;
    case mode_popup::kValueMode:
        setPopupTexts(*this, title,
                      popupPartsText("popup.mode.size", "Download %1 KB?")
                          .replace(String("%1"), String::format("%d", value_ / 1024)));
        break;
    case mode_popup::kProgressMode: {
        const String count = popupPartsText("popup.mode.files", "%1 file(s)").replace(String("%1"), String::format("%d", files_));
        const String sizes = popupPartsText("popup.mode.progress", "%1 of %2 KB")
                                 .replace(String("%1"), String::format("%lld", static_cast<long long>(doneBytes_ / 1024)))
                                 .replace(String("%2"), String::format("%lld", static_cast<long long>(totalBytes_ / 1024)));
        setPopupTexts(*this, title, count + String("\n") + sizes);
        // A total below 1 counts as no progress, which also avoids dividing by zero.
        const double share = totalBytes_ < 1 ? 0.0 : static_cast<double>(doneBytes_) / static_cast<double>(totalBytes_);
        if (bar != nullptr) {
            const int last = std::max(bar->getFrameCount() - 1, 0);
            // Adding 0.5 before the cast rounds to the nearest frame. With 101 frames `last` is
            // 100, so a share of 0.256 gives 26.1 and frame 26. The clamp keeps the bar on its
            // last frame when more bytes arrive than were announced.
            bar->gotoAndStop(static_cast<int>(std::clamp(share, 0.0, 1.0) * last + 0.5));
            bar->setVisible(true);
        }
        // Neither button can be pressed while data arrives; the error mode turns them on again.
        setButtonsEnabled(false);
        break;
    }
    case mode_popup::kWaitingMode:
        setPopupTexts(*this, title, popupPartsText("popup.mode.waiting", "Waiting for the server."));
        // Calling an empty std::function throws, so the hook is tested first. It runs at every
        // entry into this mode.
        if (modePopupPauseHook()) {
            modePopupPauseHook()();
        }
        break;
    case mode_popup::kErrorMode: {
        String message;
        // Codes above kLastNamedError share one sentence with the number appended. The others look
        // up a text of their own, such as "popup.mode.error.3" for code 3, and the key doubles as
        // the fallback, so a code without a text shows its key.
        if (errorCode_ > mode_popup::kLastNamedError) {
            message = popupPartsText("popup.mode.error", "The download failed:") + String(" ") + String::format("%d", errorCode_);
        } else {
            const String key = String::format("popup.mode.error.%d", errorCode_);
            message = popupPartsText(key.c_str(), key.c_str());
        }
        setPopupTexts(*this, title, message);
        if (bar != nullptr) {
            bar->setVisible(false);
        }
        const char* labelKeys[2] = {"popup.mode.retry", "popup.mode.cancel"};
        const char* labels[2] = {"Retry", "Cancel"};
        for (int i = 0; i < 2; ++i) {
            if (buttons_[i] != nullptr) {
                setPopupButtonLabel(buttons_[i], "label", popupPartsText(labelKeys[i], labels[i]));
            }
        }
        setButtonsEnabled(true);
        break;
    }
    case mode_popup::kFinishedMode:
        setPopupTexts(*this, title, popupPartsText("popup.mode.finished", "All set."));
        break;
    default:
        break; // another mode changes nothing
    }
}

// The final text is set before the popup starts to close, and the flag is raised last, so code
// that sees it set here finds close already called.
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
    // Stored before applyMode, which turns it into the size shown in the question.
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

// `sent` chooses the message and nothing else; whether a press may send is asked of the submission
// at that moment. The popup keeps the callbacks, so whatever they refer to must stay valid as long
// as a press can come.
MapEditPopup::MapEditPopup(MapEditSubmission submission, bool sent)
    : Popup(map_edit_popup::kKind, modePopupExport(map_edit_popup::kExport)), submission_(std::move(submission)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    main_ = addButtonWithId(map_edit_popup::kMainButton, 0);
    later_ = addButtonWithId("cancel_btn", 0);
    setPopupTexts(*this, popupPartsText("popup.map_edit.title", "Your arena"),
                  sent ? popupPartsText("popup.map_edit.sent", "Your arena is waiting for review.")
                       : popupPartsText("popup.map_edit.send", "Send the arena for review?"));
    if (TextField* label = findButtonField(main_, "ok_label")) {
        label->setText(popupPartsText("popup.map_edit.ok", "Send"));
    }
    if (TextField* label = findButtonField(later_, "cancel_label")) {
        label->setText(popupPartsText("popup.map_edit.cancel", "Later"));
    }
    // Its two buttons are the only way out.
    if (MovieClip* content = this->content() != nullptr ? this->content()->getClip() : nullptr) {
        content->setChildVisibleByString(String("close_btn"), false);
    }
    // The last frame is the count less one; a clip that reports no frames gets 0 instead of -1.
    clip->playRangeOnce(0, clip->getFrameCount() > 0 ? clip->getFrameCount() - 1 : 0);
    setSize(360.0f, 200.0f);
}

MapEditPopup::~MapEditPopup() = default;

void MapEditPopup::onButtonPressed(Button& button) {
    if (!isOpenOrIdle()) {
        return; // a closing popup acts once
    }
    // Any button other than the main one closes the popup without sending.
    if (&button != main_) {
        close();
        return;
    }
    // Cleared first, so that after a refused press the flag does not still report an earlier one.
    sentByPress_ = false;
    // The callbacks are optional, but a missing hasMap refuses the press while a missing isSent
    // counts as not yet sent.
    if (!submission_.hasMap || !submission_.hasMap() || (submission_.isSent && submission_.isSent())) {
        return; // no map of the current mode, or already sent: the press changes nothing
    }
    // The state is entered before the message goes out, and the map is marked as sent after it.
    // The mark is what makes isSent refuse a second press, since the popup does not close itself
    // here.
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

// When the clip could not be made, the title and message are dropped and no size is set.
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

// Uses the same export and size as StaticPopup, but the caller chooses the kind.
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
