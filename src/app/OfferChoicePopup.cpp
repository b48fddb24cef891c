/*
 * press() hands an id to the shared popup helper, and onActionButton() closes the popup for
 * kDoneButton and ignores other ids.
 */
#include "app/OfferChoicePopup.h"

#include "app/PopupButtons.h"

namespace ql {

OfferChoicePopup::OfferChoicePopup(int32_t page, int32_t mode) : Popup(kKind), page_(page), mode_(mode) {
    addIdButton(*this, kDoneButton);
}

bool OfferChoicePopup::press(int id) {
    return pressPopupButton(*this, id);
}

void OfferChoicePopup::onActionButton(Button*, int id) {
    if (id == kDoneButton) {
        close();
    }
}

} // namespace ql
