/*
 * Adds a done button to the popup and closes the popup when that button's action arrives; other
 * ids do nothing.
 */
#include "app/FollowUpPopup.h"

#include "app/PopupButtons.h"

namespace ql {

FollowUpPopup::FollowUpPopup(int32_t page, int32_t mode) : Popup(kKind), page_(page), mode_(mode) {
    addIdButton(*this, kDoneButton);
}

bool FollowUpPopup::press(int id) {
    return pressPopupButton(*this, id);
}

void FollowUpPopup::onActionButton(Button*, int id) {
    if (id == kDoneButton) {
        close();
    }
}

} // namespace ql
