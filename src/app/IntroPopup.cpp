/*
 * Adds one continue button and passes the popup to closeAndOpenKind153 when its id arrives; other
 * ids do nothing.
 */
#include "app/IntroPopup.h"

#include "app/HomePopupActions.h"
#include "app/PopupButtons.h"

namespace ql {

IntroPopup::IntroPopup() : Popup(kKind) {
    addIdButton(*this, kContinueButton);
}

bool IntroPopup::press(int id) {
    return pressPopupButton(*this, id);
}

void IntroPopup::onActionButton(Button*, int id) {
    if (id == kContinueButton) {
        closeAndOpenKind153(*this);
    }
}

} // namespace ql
