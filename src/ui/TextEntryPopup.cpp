/*
 * Shows a single-field text popup whose outside effects go through hooks. The send button hands a
 * non-empty text to the send hook and deactivates the input, but leaves the popup open; update
 * then polls the waitedFor hook at intervals and closes the popup once it answers true. The input
 * exists only when the clip has its entry field, and the button handler does nothing without it.
 */
#include "ui/TextEntryPopup.h"

#include "core/Log.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String textEntryPopupExport() {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(text_entry_popup::kExport);
}

std::function<TextEntryHooks()>& hooksMaker() {
    static std::function<TextEntryHooks()> maker;
    return maker;
}

} // namespace

void TextEntryPopup::setHooksMaker(std::function<TextEntryHooks()> maker) { hooksMaker() = std::move(maker); }

// The maker runs on each call, so the hooks are made afresh; without a maker they are all default.
TextEntryHooks TextEntryPopup::installedHooks() { return hooksMaker() ? hooksMaker()() : TextEntryHooks{}; }

TextEntryPopup::TextEntryPopup(const String& title, const String& sendLabel, TextEntryHooks hooks)
    : Popup(kDefaultKind, textEntryPopupExport()), hooks_(std::move(hooks)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, title, String());
    send_ = addButtonWithId("ok_btn", text_entry_popup::kSendId);
    setPopupButtonLabel(send_, "ok_label", sendLabel);
    edit_ = addButtonWithId("edit_btn", text_entry_popup::kEditId);
    TextField* field = clip->findTextField("entry_text");
    if (field == nullptr) {
        reportError(String("the text-entry popup has no entry field"));
        return;
    }
    input_ = std::make_unique<PanelInputField>(field);
    // A limit of zero or less counts as unset and gives the default.
    input_->setMaxTextLength(hooks_.maxLength > 0 ? hooks_.maxLength : text_entry_popup::kDefaultMaxLength);
    input_->setPlaceholder(popupPartsText("popup.text_entry.placeholder", "Type here"));
    input_->setText(String());
    input_->setActive(true);
    for (const char* unused : {"preview", "hint"}) {
        if (TextField* part = clip->findTextField(unused)) {
            part->setText(String());
        }
    }
    setSize(360.0f, 200.0f);
}

TextEntryPopup::~TextEntryPopup() {
    if (input_ != nullptr) {
        // Ends the editing before the input is destroyed.
        input_->setActive(false);
    }
}

void TextEntryPopup::update(float dt) {
    Popup::update(dt);
    checkTimer_ -= dt;
    if (checkTimer_ < 0.0f) {
        // Restarted from the full interval, not added to, so one long frame causes a single check
        // and no burst of them.
        checkTimer_ = text_entry_popup::kCheckSeconds;
        // The closing tests keep the done text and close() from running again while the popup is
        // on its way out.
        if (hooks_.waitedFor && hooks_.waitedFor() && !isClosing() && !isClosed()) {
            if (hooks_.showFloatingText) {
                hooks_.showFloatingText(popupPartsText(text_entry_popup::kDoneKey, text_entry_popup::kDoneText));
            }
            close();
        }
    }
}

void TextEntryPopup::onActionButton(Button*, int id) {
    if (input_ == nullptr || !isOpenOrIdle()) {
        return;
    }
    if (id == text_entry_popup::kEditId) {
        input_->setActive(true);
        return;
    }
    if (id != text_entry_popup::kSendId) {
        return;
    }
    const String text = input_->text();
    if (text.isEmpty()) {
        if (hooks_.showFloatingText) {
            hooks_.showFloatingText(popupPartsText(text_entry_popup::kEmptyKey, text_entry_popup::kEmptyText));
        }
        return; // the popup stays
    }
    if (hooks_.send) {
        hooks_.send(text);
    }
    // Counts the send even when no send hook is set. The edit button can activate the input again,
    // so more than one send is possible while the popup waits.
    ++sent_;
    input_->setActive(false);
}

} // namespace ql
