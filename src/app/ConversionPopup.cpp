/*
 * Keeps copies of both rewards and adds one button; that button's id closes the popup, and other
 * ids do nothing.
 */
#include "app/ConversionPopup.h"

#include "app/PopupButtons.h"

namespace ql {

ConversionPopup::ConversionPopup(const Shown& offered, const Shown& converted)
    : Popup(kKind), offered_(offered), converted_(converted) {
    addIdButton(*this, kOkButton);
}

bool ConversionPopup::press(int id) {
    return pressPopupButton(*this, id);
}

void ConversionPopup::onActionButton(Button*, int id) {
    if (id == kOkButton) {
        close();
    }
}

} // namespace ql
