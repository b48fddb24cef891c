/*
 * Runs two popups that take typed text: one for a player name, one for a code of fixed length.
 * Both reach the rest of the program through one shared set of service functions, each of which
 * may be empty and is tested before it is called. A name goes either to the opener's accept
 * function, which ends the popup, or to sendName, after which the popup waits until playerName
 * reports a change or the wait runs out. A code is sent once. Where the clip or its entry field is
 * absent the constructors stop early, so later methods test input_ for null.
 */
#include "ui/EntryPopups.h"

#include <algorithm>
#include <utility>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/Table03Data.h"
#include "text/Font.h"
#include "ui/PopupKinds.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/UiEvents.h"

namespace ql {

namespace {

bool displayable(const String& text, const Font* font, bool emptyAllowed) {
    // Blank text is settled before the font is looked at, so it can pass with a null font.
    // Trimming serves this test alone; the font is asked about the text as typed, spaces included.
    if (text.trim().isEmpty()) {
        return emptyAllowed;
    }
    return font != nullptr && font->canDisplay(text);
}

TextField* fieldOf(MovieClip* clip, const char* name) {
    DisplayObject* object = clip != nullptr ? clip->getChildByName(name) : nullptr;
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

EntryPopupServices& entryPopupServices() {
    static EntryPopupServices installed;
    return installed;
}

// The parts are registered before the popup's clip is made from them.
String exportOf(const char* name) {
    // Called from the constructors' initialiser lists, the one place that runs before the Popup
    // base receives the export name.
    registerPopupParts();
    return String(name);
}

} // namespace

EntryPopupServices setEntryPopupServices(EntryPopupServices services) {
    // Hands back the services that were installed before, so the caller can put them back later.
    return std::exchange(entryPopupServices(), std::move(services));
}

bool sendRedeemCode(const String& code) {
    const EntryPopupServices& services = entryPopupServices();
    return services.sendCode && services.sendCode(code);
}

bool isNameDisplayable(const String& text, const Font* font, bool emptyAllowed) {
    return displayable(text, font, emptyAllowed);
}

bool isTextDisplayable(const String& text, const Font* font) {
    return displayable(text, font, false);
}

NameEntryPopup::NameEntryPopup(const String& currentName, std::function<void(const String&)> accept)
    : Popup(entry_popups::kNameEntryKind, exportOf(popup_parts::kNameEntryExport)), accept_(std::move(accept)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    setUpPopupFields(*clip);
    TextField* field = fieldOf(clip, "entry_text");
    preview_ = fieldOf(clip, "preview");
    if (field == nullptr) {
        reportError("the name entry has no entry field");
        return;
    }
    // The field's width at opening is the limit that updateMaxLength holds the typed name to.
    maxWidth_ = field->getBox().right - field->getBox().left;
    input_ = std::make_unique<PanelInputField>(field);
    input_->setMaxTextLength(entry_popups::kMaxNameLength);
    input_->blockEmoji();
    input_->addStoredCharacters();
    input_->setOnEditingEnded([this](PanelInputField& entry) { onTextEntryEnded(&entry); });
    input_->setOnSubmit([this](PanelInputField&) { markForRefresh(); });
    // The name the opener keeps, shown until the first edit; without one, the hint.
    if (currentName.isEmpty()) {
        showNameHint();
    } else {
        input_->setText(currentName);
        // Keeps OK disabled, unless empty names are allowed, until the edit button is pressed; the
        // name already held is therefore not offered for sending as it stands.
        namePending_ = true;
    }
    edit_ = addButtonWithId("edit_btn", 0);
    ok_ = addButtonWithCallback("ok_btn", [this] { submit(); });
    if (clip->getChildByName(entry_popups::kAccountButton) != nullptr) {
        account_ = addButtonWithCallback(entry_popups::kAccountButton, [this] {
            const EntryPopupServices& services = entryPopupServices();
            if (services.openAccountWindow && services.openAccountWindow()) {
                ++accountWindowsOpened_;
            }
        });
    }
    if (preview_ != nullptr) {
        preview_->setText(currentName);
        lastShown_ = currentName;
    }
    help_ = std::make_unique<EntryHelpPart>(*this);
    if (const EntryPopupServices& services = entryPopupServices(); services.playerName) {
        // The baseline for update, which takes any later difference from this name as the sign
        // that the naming succeeded.
        nameAtOpen_ = services.playerName();
    }
    validate();
}

NameEntryPopup::~NameEntryPopup() = default;

void NameEntryPopup::update(float dt) {
    Popup::update(dt);
    const EntryPopupServices& services = entryPopupServices();
    if (!firstFrameDone_) {
        firstFrameDone_ = true;
        if (services.playerName && nameAtOpen_.isEmpty() && input_ != nullptr) {
            input_->setActive(true); // the first naming starts typing at once
            sendUiEvent(String(entry_popups::kNameEntryOpenedEvent));
        }
    }
    // The closing tests keep the done event from being sent again on the frames between close and
    // the popup's end.
    if (!isClosing() && !isClosed() && services.playerName && !(services.playerName() == nameAtOpen_)) {
        sendUiEvent(String(entry_popups::kNameEntryDoneEvent));
        if (input_ != nullptr) {
            input_->setActive(false);
        }
        close();
        return;
    }
    if (submitPending_) {
        submit();
    }
    // A negative timer means no wait is running. With 0.01 s left and a frame of 0.016 s it falls
    // to -0.006, which frees the popup once and skips this block from then on.
    if (waitTimer_ >= 0.0f) {
        waitTimer_ -= dt;
        if (waitTimer_ < 0.0f) { // no answer came: the popup takes a name again
            busy_ = false;
            setChildrenWaiting(false);
        }
    }
    validate(); // the typed text changes between frames
}

void NameEntryPopup::submit() {
    submitPending_ = false;
    // The text may have changed since the last frame, so OK's state is brought up to date before
    // it is used as the gate below.
    validate();
    if (input_ == nullptr || ok_ == nullptr || !ok_->isEnabled()) {
        return;
    }
    input_->setActive(false);
    // While the hint stands in the entry no name was typed, so an empty one is submitted.
    entered_ = hintShown_ ? String() : input_->text();
    // With an accept function the opener decides and no answer is awaited: the popup closes first
    // and then hands over the name.
    if (accept_) {
        close();
        accept_(entered_);
        return;
    }
    busy_ = true;
    setChildrenWaiting(true);
    waitTimer_ = entry_popups::kNameWaitSeconds;
    if (const EntryPopupServices& services = entryPopupServices(); services.sendName) {
        services.sendName(entered_);
    }
    // Now that busy_ is set, this disables OK at once, so the name cannot be submitted again
    // during the wait.
    validate();
}

void NameEntryPopup::setChildrenWaiting(bool waiting) {
    MovieClip* clip = getClip();
    const DisplayObject* entry = input_ != nullptr ? input_->field() : nullptr;
    if (clip != nullptr) {
        for (int i = 0; i < clip->getNumChildren(); ++i) {
            DisplayObject* child = clip->getChildAt(i);
            // The entry field keeps its full alpha, so the name that was sent stays readable while
            // the rest is dimmed.
            if (child != nullptr && child != entry) {
                child->setAlpha(waiting ? entry_popups::kWaitingAlpha : 1.0f);
            }
        }
    }
    if (Button* close = closeButton()) {
        close->setVisible(!waiting);
    }
}

bool NameEntryPopup::isTextValid(const String& text) const {
    const Font* font = input_ != nullptr && input_->field() != nullptr ? input_->field()->getFont() : nullptr;
    // Stricter than isNameDisplayable: without a font even an allowed empty name is refused.
    if (font == nullptr) {
        debugLog("the name entry's field has no font");
        return false;
    }
    return isNameDisplayable(text, font, emptyNamesAllowed());
}

bool NameEntryPopup::emptyNamesAllowed() const {
    // A value set on this popup wins over the service; with neither, empty names are refused.
    if (emptyAllowed_.has_value()) {
        return *emptyAllowed_;
    }
    const EntryPopupServices& services = entryPopupServices();
    return services.emptyNamesAllowed && services.emptyNamesAllowed();
}

void NameEntryPopup::validate() {
    if (input_ == nullptr) {
        return;
    }
    updateMaxLength();
    bool ok = isTextValid(input_->text());
    // A pending name blocks OK only where empty names are refused, whereas a running wait blocks
    // it in every case.
    if ((namePending_ && !emptyNamesAllowed()) || busy_) {
        ok = false;
    }
    if (ok_ != nullptr) {
        ok_->setEnabled(ok);
    }
}

void NameEntryPopup::updateMaxLength() {
    TextField* field = input_ != nullptr ? input_->field() : nullptr;
    Font* font = field != nullptr ? field->getFont() : nullptr;
    const String text = input_ != nullptr ? input_->text() : String();
    // Once the text fills the field, its present length becomes the limit, so nothing can be added
    // but characters can be deleted. If 12 characters reach the width the limit is 12; after a
    // deletion makes the text narrower, the next call restores the usual maximum.
    if (font != nullptr && maxWidth_ > 0.0f && static_cast<float>(font->measureTextWidth(text)) >= maxWidth_) {
        input_->setMaxTextLength(text.getCharacterCount());
    } else if (input_ != nullptr) {
        input_->setMaxTextLength(entry_popups::kMaxNameLength);
    }
}

void NameEntryPopup::onButtonPressed(Button& button) {
    // The help part gets the first look at a press; one it handles goes no further.
    if (help_ != nullptr && help_->handlesPress(button)) {
        return;
    }
    if (&button != edit_) {
        Popup::onButtonPressed(button);
        // The press may have closed the popup, for instance through submit with an accept
        // function, and then there is nothing left to validate.
        if (!isClosing() && !isClosed()) {
            validate();
        }
        return;
    }
    if (busy_ || input_ == nullptr) {
        return;
    }
    if (preview_ != nullptr) {
        preview_->setText(String());
        lastShown_ = String();
    }
    if (!input_->isShown()) {
        // The first edit clears the opener's name or the hint and starts empty; later edits find
        // namePending_ false and keep what was typed.
        if (namePending_) {
            namePending_ = false;
            hintShown_ = false;
            input_->setText(String());
        }
        input_->setActive(true);
    }
    validate();
}

void NameEntryPopup::onTextEntryEnded(TextInput* entry) {
    // Only an entry left empty goes back to the hint; any other text stays and is just checked
    // again.
    if (entry == nullptr || input_ == nullptr || !input_->text().isEmpty()) {
        validate();
        return;
    }
    showNameHint();
    validate();
}

void NameEntryPopup::showNameHint() {
    namePending_ = true;
    hintShown_ = true;
    input_->setAutoFit(true);
    const String key(entry_popups::kNamePromptKey);
    const String* prompt = localize(key);
    // The hint is the entry's placeholder, never its text: the entry holds only what its rules let through.
    input_->setText(String());
    input_->setPlaceholder(prompt != nullptr ? String(*prompt) : String("Your name"));
}

int CodeRedeemPopup::configuredCodeLength() {
    const Table03Data* row = Table03Data::findInTable3(kCodeLengthRow);
    // A missing row, or a value of zero or less, falls back to the built-in length.
    return row != nullptr && row->intValue > 0 ? row->intValue : kRedeemCodeLength;
}

CodeRedeemPopup::CodeRedeemPopup(const String& initialCode, int codeLength, std::function<void(const String&)> send)
    : Popup(entry_popups::kCodeRedeemKind, exportOf(popup_parts::kCodeEntryExport)), send_(std::move(send)),
      codeLength_(std::clamp(codeLength, 1, 64)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    setUpPopupFields(*clip);
    TextField* field = fieldOf(clip, "entry_text");
    if (field == nullptr) {
        reportError("the code entry has no entry field");
        return;
    }
    // The label button stands on the popup's edit child: stopped at its first frame, labelled from its key.
    label_button_ = createGameButton("edit_btn", 1);
    if (label_button_ != nullptr) {
        if (MovieClip* face = label_button_->clip()) {
            face->gotoAndStop(0);
        }
        const String key(entry_popups::kCodeLabelKey);
        const String* label = localize(key);
        label_button_->setLabel(label != nullptr ? *label : String("Gift code"), true);
    }
    input_ = std::make_unique<GroupedCodeInputField>(field, [this](GroupedCodeInputField&) { submit(); });
    // One separator goes between groups of four, none after the last: 16 characters need 3 and
    // give 19, while 4 need none.
    input_->setMaxTextLength(codeLength_ + (codeLength_ - 1) / 4); // room for the group separators
    for (const char* blocked : kBlockedTexts) {
        input_->appendString(String(blocked));
    }
    send_button_ = addButtonWithId("ok_btn", 1);
    if (!initialCode.isEmpty()) {
        String code = initialCode;
        for (const char* blocked : kBlockedTexts) {
            // Blocked texts are removed before the code is cut to length, so they use up none of
            // it: at length 8, a text of 10 characters that loses 2 here is kept whole.
            code = code.replace(String(blocked), String());
        }
        if (code.getCharacterCount() > codeLength_) {
            code = code.substring(0, codeLength_);
        }
        input_->setText(code);
    }
    if (DisplayObject* hint = clip->getChildByName("hint")) {
        hint->setVisible(false);
    }
    if (send_button_ != nullptr) {
        send_button_->setEnabled(isReadyToSend());
    }
    // A complete initial code leaves the entry inactive, ready for the send button; otherwise
    // typing starts at once.
    if (!isReadyToSend()) {
        input_->setActive(true);
    }
}

CodeRedeemPopup::~CodeRedeemPopup() = default;

void CodeRedeemPopup::update(float dt) {
    Popup::update(dt);
    // After sending, the button is left as submit set it, disabled.
    if (send_button_ != nullptr && !sent_) {
        send_button_->setEnabled(isReadyToSend());
    }
}

bool CodeRedeemPopup::isReadyToSend() const {
    return !sent_ && input_ != nullptr && input_->text().getCharacterCount() == codeLength_;
}

void CodeRedeemPopup::submit() {
    // Both the send button and the entry's own submit arrive here, so the length is checked again
    // rather than relying on the button's state.
    if (sent_ || !isReadyToSend()) {
        return;
    }
    if (send_button_ != nullptr) {
        send_button_->setEnabled(false);
    }
    input_->setActive(false);
    // Set before the code is handed on, so a call that comes back here during the sending returns
    // at the first test.
    sent_ = true;
    // The function given by the opener takes precedence; the shared service is used only without
    // one.
    if (send_) {
        send_(input_->text());
    } else if (const EntryPopupServices& services = entryPopupServices(); services.sendCode) {
        services.sendCode(input_->text());
    }
}

void CodeRedeemPopup::onButtonPressed(Button& button) {
    // The send button is handled here and not passed to Popup; other buttons get the base
    // handling, after which readiness is tested again.
    if (&button == send_button_) {
        submit();
        return;
    }
    Popup::onButtonPressed(button);
    if (send_button_ != nullptr && !sent_) {
        send_button_->setEnabled(isReadyToSend());
    }
}

} // namespace ql
