/*
 * Turns button presses into closing a panel or a page. The page's callback runs before the close,
 * so it is told of the choice while the page is still there.
 */
#include "screens/cards/ButtonForwarding.h"

#include "ui/PagedPopup.h"
#include "ui/Panel.h"

namespace ql {

void PanelCloseButtonListener::onButtonPressed(Button& button) {
    if (closeButton_ != nullptr && &button == closeButton_) {
        owner_.close();
    }
}

void PageDataButtonListener::onButtonPressed(Button& button) {
    if (callback_ != nullptr) {
        const auto* withData = dynamic_cast<const CallbackButton*>(&button);
        callback_->onButtonData(withData != nullptr ? withData->data() : nullptr);
    }
    page_.close();
}

} // namespace ql
