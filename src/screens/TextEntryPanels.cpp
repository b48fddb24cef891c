/*
 * Runs three panels that take typed text: two send it to a player, and one compares it with an
 * expected word before handing a value to its answer callback. The two message panels share the
 * helpers at the top, which prepare the entry field and build the outgoing message, and each sends
 * through a replaceable process-wide function. The first panel and the word panel re-evaluate
 * their entry every frame in update and enable their submit or confirm button from the result; the
 * player panel reacts to buttons and touches alone. Constructors may stop early or leave pointers
 * null when the clip lacks a part, so later methods check the pointers they use.
 */
#include "screens/TextEntryPanels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/TextUtilities.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PanelScreens.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The parts are registered first because this runs before the base constructor gets the export
// name.
String textPanelExport() {
    registerPopupParts();
    return String(popup_parts::kEntryExport);
}

// The entry on the clip's entry field (null, reported, when the clip has none).
std::unique_ptr<PanelInputField> textPanelEntry(Popup& panel, int maxLength) {
    // A panel without a clip ends quietly here; only a clip that lacks the field is reported.
    if (panel.getClip() == nullptr) {
        return nullptr;
    }
    centrePopupOfParts(panel);
    TextField* field = findPopupField(panel, "entry_text");
    if (field == nullptr) {
        reportError("a text-entry panel without its entry field");
        return nullptr;
    }
    auto input = std::make_unique<PanelInputField>(field);
    input->setMaxTextLength(maxLength);
    input->blockEmoji();
    input->addStoredCharacters();
    return input;
}

void textPanelSetField(const Popup& panel, const char* name, const String& text) {
    if (TextField* field = findPopupField(panel, name)) {
        field->setText(text);
    }
}

// A text message about a player (of the given message type): the player's id and the text.
bool sendPlayerText(int32_t type, const LongId& id, const String& text) {
    MessageManager* messages = MessageManager::global();
    auto message = messages != nullptr ? makeCatalogueMessage(type) : nullptr;
    // Covers both a missing manager and a type for which no message could be made, so messages is
    // not null below.
    if (message == nullptr) {
        return false;
    }
    message->fields().setId("playerId", id);
    message->fields().setText("text", text);
    // release() gives up the local ownership, and the MessagePtr takes it over for the send.
    return messages->sendMessage(MessagePtr(message.release()));
}

} // namespace

EntryNamePopup::Services EntryNamePopup::defaultServices() {
    return {[] {
                // Without a home model, or with the value unset, no closing is requested and the
                // panel stays open.
                const HomeModel* model = currentHomeModel();
                return model != nullptr && model->getIntValue(kCloseHomeValue, 0) != 0;
            },
            [](const LongId& id, const String& text) { return sendPlayerText(kTextMessageType, id, text); }};
}

EntryNamePopup::Services& EntryNamePopup::services() {
    // Filled with the defaults on the first call and shared from then on. Assigning through the
    // returned reference changes what every panel uses from its next call, also one already open.
    static Services installed = defaultServices();
    return installed;
}

EntryNamePopup::EntryNamePopup() : Popup(kKind, textPanelExport()) {
    input_ = textPanelEntry(*this, kMaxLength);
    // Without an entry no buttons are made; submit_ stays null and the later methods skip their
    // work on it.
    if (input_ == nullptr) {
        return;
    }
    // The keyboard's submit only sets a flag. The next update carries it out, so the panel does
    // not close from inside the input's own callback.
    input_->setOnSubmit([this](PanelInputField&) { submitPending_ = true; });
    // The hint is written into the entry itself, so by content it looks like typed text.
    // hintShown_ tells the two apart and keeps the submit button disabled until the hint is
    // cleared.
    input_->setText(popupPartsText("text_panel.hint", "Write a message"));
    textPanelSetField(*this, "title", popupPartsText("text_panel.title", "Message"));
    textPanelSetField(*this, "preview", String());
    textPanelSetField(*this, "hint", String());
    field_ = addButtonWithId("edit_btn", 0);
    submit_ = addButtonWithCallback("ok_btn", [this] { onTextEntrySubmit(nullptr); });
    setPopupButtonLabel(submit_, "ok_label", popupPartsText("text_panel.send", "Send"));
    if (submit_ != nullptr) {
        submit_->setEnabled(false);
    }
}

EntryNamePopup::~EntryNamePopup() = default;

bool EntryNamePopup::isTextValid(const String& text) {
    bool printable = false;
    for (const char c : text.view()) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and be refused as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
        printable = printable || byte != ' ';
    }
    // An empty text or one of spaces alone fails because printable stays false; " a" passes, and a
    // line break (0x0A) has already failed above.
    return printable && text.length() <= kMaxLength;
}

void EntryNamePopup::onButtonPressed(Button& button) {
    if (&button == field_ && field_ != nullptr) {
        if (isClosing() || isClosed() || input_ == nullptr) {
            return;
        }
        // Only the first tap empties the entry; later taps reopen the keyboard over the text typed
        // so far.
        if (hintShown_) {
            hintShown_ = false;
            input_->setText(String());
        }
        input_->setActive(true);
        return;
    }
    Popup::onButtonPressed(button);
}

// Both submit paths end here, and the argument is not used. The button's enabled state stands for
// the text check, so a keyboard submit cannot get round it.
void EntryNamePopup::onTextEntrySubmit(PanelInputField*) {
    // Cleared before the checks, so that a refused submit is dropped and not tried again every
    // frame.
    submitPending_ = false;
    if (submit_ == nullptr || !submit_->isEnabled() || input_ == nullptr || isClosing() || isClosed()) {
        return;
    }
    input_->setActive(false);
    sent_ = input_->text();
    const Services& s = services();
    if (s.sendText) {
        s.sendText(playerId_, sent_);
    }
    close();
}

void EntryNamePopup::update(float dt) {
    Popup::update(dt);
    if (isClosing() || isClosed()) {
        return;
    }
    // Handled before the button is refreshed, so it is judged by the enabled state the previous
    // update left. It may close the panel, hence the second check.
    if (submitPending_) {
        onTextEntrySubmit(nullptr);
        if (isClosing() || isClosed()) {
            return;
        }
    }
    if (input_ != nullptr) {
        // The entry is synchronised first, so the check below works on the current text.
        input_->syncEditing();
    }
    if (submit_ != nullptr) {
        submit_->setEnabled(!hintShown_ && input_ != nullptr && isTextValid(input_->text()));
    }
    // A negative dt counts as 0. The timer restarts from 0 and drops the excess: two frames of 0.6
    // s reach 1.2 and trigger one check, and a single 5 s frame triggers one as well.
    secondTimer_ += std::max(dt, 0.0f);
    if (secondTimer_ >= 1.0f) {
        secondTimer_ = 0.0f;
        const Services& s = services();
        if (s.closeRequested && s.closeRequested()) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showFloatingText(popupPartsText("text_panel.closed", "Messages are closed for now."));
            }
            close();
        }
    }
}

PlayerTextPanel::Sender PlayerTextPanel::defaultSender() {
    // Inside this class kTextMessageType is the panel's own 14317, not the 12106 of
    // EntryNamePopup.
    return [](const LongId& id, const String& text) { return sendPlayerText(kTextMessageType, id, text); };
}

PlayerTextPanel::Sender& PlayerTextPanel::sender() {
    // One sender for all panels of this class; assigning to the returned reference replaces it for
    // later sends.
    static Sender installed = defaultSender();
    return installed;
}

PlayerTextPanel::PlayerTextPanel(const LongId& target, const String& displayName)
    : Popup(kKind, textPanelExport()), target_(target) {
    input_ = textPanelEntry(*this, kMaxLength);
    textPanelSetField(*this, "title", popupPartsText("player_text.title", "Message"));
    // The name passes through the code point filter before it is shown in the preview field.
    textPanelSetField(*this, "preview", stripBlockedCodePointSequence(displayName));
    textPanelSetField(*this, "hint", String());
    if (input_ != nullptr) {
        input_->setText(popupPartsText("player_text.placeholder", "Write a message"));
    }
    field_ = addButtonWithId("edit_btn", 0);
    send_ = addButtonWithId("ok_btn", 1);
    setPopupButtonLabel(send_, "ok_label", popupPartsText("player_text.send", "Send"));
}

PlayerTextPanel::~PlayerTextPanel() = default;

void PlayerTextPanel::onButtonPressed(Button& button) {
    if (isClosing() || isClosed()) {
        return;
    }
    // A button the clip lacks leaves its pointer null, which matches no pressed button, since the
    // address of a reference is not null.
    if (&button == field_) {
        if (input_ != nullptr) {
            input_->setActive(true);
            if (firstEdit_) {
                input_->setText(String());
            }
        }
        // Cleared on the first tap, so text typed between two taps survives the second.
        firstEdit_ = false;
        return;
    }
    if (&button == send_) {
        const String text = input_ != nullptr ? input_->text() : String();
        if (input_ != nullptr) {
            input_->setActive(false);
        }
        // An empty function is skipped. The panel closes whether or not something was sent.
        if (const Sender& send = sender()) {
            send(target_, text);
        }
        close();
        return;
    }
    Popup::onButtonPressed(button); // the close button
}

bool PlayerTextPanel::onTouchEnd(const TouchEvent& event) {
    Popup::onTouchEnd(event);
    // The keyboard goes away on any touch that ends here, and the touch is reported as handled
    // whatever the base class returned.
    if (input_ != nullptr) {
        input_->setActive(false);
    }
    return true;
}

String& timedEntryRecord() {
    // Lives as long as the process and is shared by all word panels, so each confirmation
    // overwrites the text of the one before.
    static String record;
    return record;
}

namespace {
// Each panel copies these settings when it is built, so a change affects panels opened later, not
// one already open.
int gConfirmWordLength = 0;
int gConfirmWordMinutes = 10;
} // namespace

// Anything below 1 becomes 0, which stands for "use the length of the word".
void ConfirmWordPanel::setConfiguredLength(int characters) { gConfirmWordLength = characters > 0 ? characters : 0; }
int ConfirmWordPanel::configuredLength() { return gConfirmWordLength; }
void ConfirmWordPanel::setTimeLimitMinutes(int minutes) { gConfirmWordMinutes = std::max(minutes, 0); }
int ConfirmWordPanel::timeLimitMinutes() { return gConfirmWordMinutes; }

ConfirmWordPanel::ConfirmWordPanel(int value, const String& subjectKey, const String& detail, Answer answer)
    : Popup(kKind), minutes_(timeLimitMinutes()), answer_(std::move(answer)) {
    using namespace panel_screens;
    loadPanelScreenPart(*this, kConfirmWordExport);
    word_ = localized(String(kWordKey));
    // The detail goes in last, so placeholder-like text inside it is left alone.
    const String message = localized(String(kMessageKey))
                               .replace(String(kWordPlaceholder), word_)
                               .replace(String(kSubjectPlaceholder), *localize(subjectKey))
                               .replace(String(kDetailPlaceholder), detail);
    value_ = value;
    MovieClip* clip = getClip();
    // The word, value and time limit are already stored by now; without a clip, the entry and the
    // buttons remain null.
    if (clip == nullptr) {
        return;
    }
    showPanelScreenText(clip->findTextField(kMessageField), message);
    cancel_ = createGameButton(kCancelName, 1);
    keep_ = createGameButton(kKeepName, 1);
    if (cancel_ != nullptr) {
        cancel_->setLabel(localized(String(kCancelKey)));
    }
    if (keep_ != nullptr) {
        keep_->setLabel(localized(String(kKeepKey)));
    }
    edit_ = createGameButton(kEditName, 1);
    TextField* wordField = clip->findTextField(kWordField);
    showPanelScreenText(wordField, word_);
    if (wordField != nullptr) {
        // With a configured length of 0 a six-character word allows six characters; a configured
        // 20 allows 20 whatever the word.
        entryLength_ = configuredLength() != 0 ? configuredLength() : word_.getCharacterCount();
        entry_ = std::make_unique<LimitedInputField>(wordField, entryLength_);
        entry_->setPlaceholder(word_);
        entry_->showTextOrPlaceholder(); // the word shows until the player types
    }
    confirm_ = createGameButton(kConfirmName, 1);
    if (GameButton* close = createGameButton(kCloseName, 0)) {
        close->setSound(Panel::popupButtonSound());
        closeButton_ = close;
    }
    // Puts the confirm button and the time-left text in their proper state before the first frame.
    // A dt of 0 adds no elapsed time.
    update(0.0f);
}

ConfirmWordPanel::~ConfirmWordPanel() {
    if (entry_ != nullptr) {
        entry_->setActive(false);
    }
    // The answer is dropped without being called; it runs only from the confirm button.
    answer_ = nullptr;
}

void ConfirmWordPanel::hideKeyboard() {
    if (entry_ != nullptr) {
        entry_->setActive(false);
        entry_->showTextOrPlaceholder(); // an empty entry shows the word again
    }
}

bool ConfirmWordPanel::isWordTyped() const {
    // An empty word never counts as typed. Otherwise an empty entry would equal it and enable the
    // confirm button.
    return entry_ != nullptr && !word_.isEmpty() && entry_->text().equalsIgnoreCase(word_);
}

String ConfirmWordPanel::messageText() const {
    const TextField* field = getClip() != nullptr ? getClip()->findTextField(panel_screens::kMessageField) : nullptr;
    return field != nullptr ? field->getText() : String();
}

int64_t ConfirmWordPanel::millisecondsLeft() const {
    // Widened before multiplying, since 60000 times more than 35791 minutes would overflow a
    // 32-bit int. With 10 minutes the limit is 600000; after 12.5 s, 587500 are left.
    const int64_t limit = static_cast<int64_t>(minutes_) * 60000;
    return std::max<int64_t>(limit - static_cast<int64_t>(std::llround(elapsed_ * 1000.0)), 0);
}

String ConfirmWordPanel::timeLeftText() const {
    const TextField* field = getClip() != nullptr ? getClip()->findTextField(panel_screens::kTimeLeftField) : nullptr;
    return field != nullptr ? field->getText() : String();
}

void ConfirmWordPanel::update(float dt) {
    Popup::update(dt);
    // A negative dt counts as 0, so the time left never grows.
    elapsed_ += std::max(dt, 0.0f);
    const bool typed = isWordTyped();
    if (confirm_ != nullptr) {
        confirm_->setEnabled(typed);
        confirm_->setInteractive(typed);
    }
    if (MovieClip* clip = getClip()) {
        // Whole seconds, rounded down: 587500 ms shows 587 s, and the last 999 ms show as 0.
        const int seconds = static_cast<int>(millisecondsLeft() / 1000);
        showPanelScreenText(clip->findTextField(panel_screens::kTimeLeftField),
                            localized(String(panel_screens::kTimeLeftKey))
                                .replace(String(panel_screens::kTimePlaceholder), formatTimeSpan(seconds)));
    }
}

void ConfirmWordPanel::onButtonPressed(Button& button) {
    if (isClosing() || isClosed()) {
        return;
    }
    if (confirm_ != nullptr && &button == confirm_) {
        // Checked again at the press, because the button's state dates from the last update and
        // the entry may have changed since.
        if (!isWordTyped()) {
            return; // the word is not typed yet
        }
        if (entry_ != nullptr) {
            entry_->setActive(false);
            // Recorded before the answer runs, so the callback can already read the new text from
            // the record.
            timedEntryRecord() = entry_->text();
        }
        if (answer_) {
            answer_(value_);
        }
        close();
        return;
    }
    if (edit_ != nullptr && &button == edit_) {
        if (entry_ != nullptr) {
            entry_->setActive(true);
        }
        return;
    }
    if (keep_ != nullptr && &button == keep_) {
        // Ends the typing only: the panel stays open and keeps the text, or shows the word again
        // if the entry is empty.
        hideKeyboard();
        return;
    }
    // Leaves without calling the answer or touching the record.
    if (&button == cancel_ || &button == closeButton_) {
        hideKeyboard();
        close();
        return;
    }
    Popup::onButtonPressed(button);
}

bool ConfirmWordPanel::onTouchEnd(const TouchEvent& event) {
    // The placeholder is restored only when the entry was being shown; the touch then goes to the
    // base class, whose result is returned.
    if (entry_ != nullptr && entry_->isShown()) {
        hideKeyboard();
    }
    return Popup::onTouchEnd(event);
}

} // namespace ql
