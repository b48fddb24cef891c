/*
 * Turns a submit into a popup action; the flag is raised first, so the popup's hook already sees
 * it.
 */
#include "ui/PopupInputField.h"

#include "ui/Popup.h"

namespace ql {

PopupInputField::PopupInputField(TextField* field, Popup* popup, int tag)
    : InputField(field), popup_(popup), tag_(tag) {}

void PopupInputField::onSubmit() {
    submitted_ = true;
    if (popup_ != nullptr) {
        popup_->onActionButton(nullptr, tag_);
    }
}

} // namespace ql
