/*
 * Wires the popup's text field to the tag submit and keeps count of the submits and the last
 * answer. Events come in through onInputEvent, either from the field's submit callback or from a
 * direct call. When the clip has no usable field the popup still works, on the text that typeText
 * stored.
 */
#include "app/PlayerTagEntryPopup.h"

#include "files/TextPaths.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr const char kTagEntryPlaceholder[] = "#PLAYERTAG";

} // namespace

// The comma expression registers the popup parts before the base class is built with the export
// name; the constructor body would be too late for that.
PlayerTagEntryPopup::PlayerTagEntryPopup() : Popup(kKind, (registerPopupParts(), String(popup_parts::kEntryExport))) {
    MovieClip* clip = getClip();
    DisplayObject* object = clip != nullptr ? clip->getChildByName("entry_text") : nullptr;
    // The type test guards the static_cast below. Returning here leaves input_ null, which the
    // other methods check for.
    if (object == nullptr || !object->isTextField()) {
        return;
    }
    input_ = std::make_unique<PanelInputField>(static_cast<TextField*>(object));
    input_->setMaxTextLength(PlayerTagCodec::kMaxTagLength);
    input_->setUpperCase(true);
    input_->setPlaceholder(String(kTagEntryPlaceholder));
    input_->setOnSubmit([this](PanelInputField&) { onInputEvent(kSubmitEvent); });
}

// Defined here because the header only declares PanelInputField, and unique_ptr needs the full
// type to delete it.
PlayerTagEntryPopup::~PlayerTagEntryPopup() = default;

void PlayerTagEntryPopup::typeText(const String& text) {
    typed_ = text;
    if (input_ != nullptr) {
        input_->setText(text);
    }
}

void PlayerTagEntryPopup::onInputEvent(int kind) {
    if (kind == kEditingStartsEvent) {
        if (input_ != nullptr) {
            // The flag is set even without an input, and later editing starts leave the
            // placeholder as it is.
            if (!placeholderCleared_) {
                input_->setPlaceholder(String());
            }
            input_->setActive(true);
        }
        placeholderCleared_ = true;
        return;
    }
    if (kind != kSubmitEvent) {
        return;
    }
    ++submits_;
    // Without an input the stored text goes out as typed, since the upper-casing is a setting of
    // the field.
    last_ = submitPlayerTag(input_ != nullptr ? input_->text() : typed_);
    // A text taken as a tag (invalid, sent or not) ends the editing; the popup stays up. The reset code and
    // an empty text leave the input as it is.
    const bool decoded = last_ == PlayerTagSubmit::kInvalid || last_ == PlayerTagSubmit::kSent ||
                         last_ == PlayerTagSubmit::kNotSent;
    if (decoded && input_ != nullptr) {
        input_->setActive(false);
    }
}

} // namespace ql
