#include "app/DebugOptions.h"

#include <memory>

#include "app/ClientEventSenders.h"
#include "app/LoadingState.h"
#include "app/PlayerStatusCache.h"
#include "app/PurchaseManager.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "port/keychain/Keychain.h"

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

// The open purchase popup takes back the state of its items (no item named, none waiting).
void refreshPurchasePopup() {
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* popup = popups->findPopupByType(DebugOptions::kPurchasePopupKind)) {
            popup->setPopupItemsState(String(), false);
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

DebugOptions::DebugOptions() {
    reset();
    if (findPlayerStatusCache() == nullptr) {
        playerStatusCache();
    }
}

DebugOptions* getDebugOptions() { return holder().get(); }

DebugOptions& createDebugOptions() {
    if (holder() == nullptr) {
        holder() = std::make_unique<DebugOptions>();
        if (holder()->enabled()) {
            holder()->load(); // the developer account texts of the last run
        }
    }
    return *holder();
}

void destroyDebugOptions() { holder().reset(); }

void DebugOptions::reset() {
    if (!enabled_) {
        return; // the options keep nothing to clear outside a developer build
    }
    requestValue = 0;
    logInResults_.clear();
    platformAccountText = String();
    storedAccountText = String();
    confirmedAccountText = String();
}

void DebugOptions::addLogInResult(const String& text) {
    if (!enabled_) {
        return;
    }
    if (logInResults_.size() >= kMaxLogInResults) {
        logInResults_.erase(logInResults_.begin());
    }
    logInResults_.push_back(text);
}

std::vector<String> DebugOptions::takeLogInResults() {
    std::vector<String> taken;
    taken.swap(logInResults_);
    return taken;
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

void DebugOptions::update(float dt) {
    processNoticeQueue();
    if (accountRequestWait > 0.0f) {
        accountRequestWait = dt < accountRequestWait ? accountRequestWait - dt : 0.0f;
    }
    if (sendAccountRequestFlag) {
        sendAccountRequest();
    }
}

bool DebugOptions::sendAccountRequest() {
    const bool sent = sendCatalogueMessage(kAccountRequestType, [&](FieldRecord& fields) {
        fields.setText("text1", storedAccountText);
        fields.setText("text2", platformAccountText);
        fields.setNumber("value", 0);
    });
    if (!sent) {
        return false;
    }
    sendAccountRequestFlag = false;
    accountRequestWait = kAccountRequestWaitSeconds;
    return true;
}

void DebugOptions::takePlatformAccount(const String& text, LoadingState& loading, bool serviceAccountCurrent) {
    platformAccountText = text;
    if (!enabled_ || serviceAccountCurrent) {
        return;
    }
    if (!storedAccountText.isEmpty() && storedAccountText != text) {
        debugLog("developer options: the stored account text differs from the log-in's");
    }
    const int slot = loading.slotIndex();
    const CredentialSlot credential = loading.getCredential(slot);
    constexpr bool kNoticesQueued = false; // no developer notice is ever queued in this build
    if (!kNoticesQueued) {
        if (credential.valid) {
            loading.storeCredential(slot, credential.token, credential.idHigh, credential.idLow);
        }
    } else if (!loading.isStoredAccountCurrent()) {
        loading.clearCredential(slot);
    }
    save();
}

bool DebugOptions::save() const {
    IKeychain& keychain = getKeychain();
    const bool confirmed = keychain.write(kSavedConfirmedKey, std::string(confirmedAccountText.view()));
    const bool platform = keychain.write(kSavedPlatformKey, std::string(platformAccountText.view()));
    return confirmed && platform;
}

void DebugOptions::load() {
    IKeychain& keychain = getKeychain();
    std::string value;
    confirmedAccountText = keychain.read(kSavedConfirmedKey, value) ? String(value.c_str()) : String();
    platformAccountText = keychain.read(kSavedPlatformKey, value) ? String(value.c_str()) : String();
}

} // namespace ql
