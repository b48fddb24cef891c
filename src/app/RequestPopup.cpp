#include "app/RequestPopup.h"

#include "app/HomeUiContext.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

RequestPopup::RequestPopup() : Popup(kKind) {
    const HomeUiContext* context = HomeUiContext::findInstance();
    message_ = String(context != nullptr && context->teamRoom != nullptr ? "Waiting with your team" : "Finding a match");
}

void RequestPopup::update(float dt) {
    Popup::update(dt);
    requestCheck();
}

bool RequestPopup::requestCheck() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    if (requestSent || context == nullptr || context->teamRoom == nullptr) {
        return false;
    }
    const TeamRoom& room = *context->teamRoom;
    const size_t members = room.members.size();
    if (!(members > 2 || (members == 2 && room.getModeKind() == kDuoModeKind))) {
        return false;
    }
    requestSent = true;
    sendCatalogueMessage(14106);
    return true;
}

} // namespace ql
