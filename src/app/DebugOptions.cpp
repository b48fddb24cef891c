#include "app/DebugOptions.h"

#include <memory>

#include "app/ClientEventSenders.h"
#include "app/PurchaseManager.h"

#include "core/LocalizedText.h"
#include "net/ClientEvent.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

std::unique_ptr<DebugOptions>& holder() {
    static std::unique_ptr<DebugOptions> options;
    return options;
}

void refreshPurchasePopup() {
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* popup = popups->findPopupByType(DebugOptions::kPurchasePopupKind)) {
            popup->refresh();
        }
    }
}

bool sendSuccessEvent() {
    auto event = std::make_unique<ClientEvent>(String(kShopEventName));
    event->setParam(String("store"), String("account_service"));
    event->setParam(String("result"), String("success"));
    event->setParam(String("platform"), String("linux"));
    return ClientEvent::send(event);
}

} // namespace

namespace {
bool gDeveloperBuild = DebugOptions::kDeveloperSwitch;
} // namespace

void DebugOptions::setDeveloperBuild(bool enabled) { gDeveloperBuild = enabled; }

bool DebugOptions::developerBuild() { return gDeveloperBuild; }

DebugOptions* getDebugOptions() { return holder().get(); }

DebugOptions& createDebugOptions() {
    if (holder() == nullptr) {
        holder() = std::make_unique<DebugOptions>();
    }
    return *holder();
}

void destroyDebugOptions() { holder().reset(); }

void DebugOptions::reset() {
    requestValue = 0;
    platformAccountText = String();
    storedAccountText = String();
    confirmedAccountText = String();
}

int32_t DebugOptions::handleNoticeList(int32_t entryCount, bool confirm) {
    if (confirm) {
        ++purchasesCompleted; // the pending purchase finishes as successful
        if (PurchaseManager* purchases = getPurchaseManager()) {
            purchases->finishCurrentTransaction(true);
        }
    }
    return entryCount < 0 ? 0 : entryCount; // nothing is queued: every entry goes
}

void DebugOptions::onPurchaseSucceeded() {
    refreshPurchasePopup();
    if (sendSuccessEvent()) {
        ++notificationsSent;
    }
}

void DebugOptions::onPurchaseFailed(int32_t code) {
    if (sendFailureEvent(code)) {
        ++notificationsSent;
    }
}

} // namespace ql
