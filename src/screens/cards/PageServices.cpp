/*
 * Supplies one shared, replaceable set of service functions whose defaults look up the message
 * manager and the running home at each call, so the set keeps no pointer to either.
 */
#include "screens/cards/PageServices.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

PageServices defaults() {
    PageServices services;
    services.send = [](MessagePtr message) {
        MessageManager* messages = MessageManager::global();
        // Without a manager the message is destroyed when this call ends, and the answer is false.
        return messages != nullptr && messages->sendMessage(std::move(message));
    };
    services.requestDataBlock = [](int32_t id, bool force) {
        MessageManager* messages = MessageManager::global();
        return messages != nullptr && messages->requestById(id, force);
    };
    services.linkedContext = []() -> const HomeSettings* {
        const HomeMode* home = runningHomeMode();
        const HomeContext* context = home != nullptr ? home->logic().getHomeContext() : nullptr;
        return context != nullptr ? context->getLinkedContext() : nullptr;
    };
    return services;
}

} // namespace

PageServices& PageServices::instance() {
    static PageServices services = defaults();
    return services;
}

// Assigns into the same object, so references obtained from instance() earlier stay valid and see
// the defaults.
void PageServices::reset() { instance() = defaults(); }

} // namespace ql
