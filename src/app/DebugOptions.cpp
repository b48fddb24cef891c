#include "app/DebugOptions.h"

#include <memory>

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

bool sendPurchaseEvent(const char* result, int32_t code, bool withCode) {
    auto event = std::make_unique<ClientEvent>(String("purchase"));
    event->setParam(String("store"), String("account_service"));
    event->setParam(String("result"), String(result));
    event->setParam(String("platform"), String("linux"));
    if (withCode) {
        event->setParam(String("code"), String::format("E%d", code));
    }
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
}

int32_t DebugOptions::handleNoticeList(int32_t entryCount, bool confirm) {
    if (confirm) {
        ++purchasesCompleted; // the pending purchase finishes as successful
    }
    return entryCount < 0 ? 0 : entryCount; // nothing is queued: every entry goes
}

void DebugOptions::onPurchaseSucceeded() {
    refreshPurchasePopup();
    if (sendPurchaseEvent("success", 0, false)) {
        ++notificationsSent;
    }
}

void DebugOptions::onPurchaseFailed(int32_t code) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        const String text = code >= 901203 && code <= 901205 ? *localize(String::format("TID_PURCHASE_ERROR_%d", code))
                                                             : *localize(String("TID_PURCHASE_FAILED"));
        popups->showFloatingText(text);
    }
    refreshPurchasePopup();
    if (sendPurchaseEvent("failure", code, true)) {
        ++notificationsSent;
    }
}

} // namespace ql
