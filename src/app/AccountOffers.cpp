#include "app/AccountOffers.h"

#include <memory>
#include <utility>

#include "app/DebugOptions.h"
#include "app/GameCenterFriends.h"
#include "app/PendingChangeRequest.h"
#include "app/QLIDManager.h"
#include "app/StartChecks.h"
#include "app/ServerFloatingTexts.h"
#include "core/Log.h"
#include "port/keychain/KeychainCache.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedPlayerState.h"
#include "net/MessageManager.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"

namespace ql {

using namespace account_offers;

bool sendAccountSwitch(const LongId& accountId) {
    DebugOptions* options = getDebugOptions();
    const bool developerFlag = getGameCenterFriends() != nullptr && options != nullptr && !options->enabled();
    return sendCatalogueMessage(kSwitchRequestType, [&](FieldRecord& fields) {
        fields.setId("id", accountId);
        fields.setNumber("flag1", developerFlag ? 1 : 0);
        fields.setNumber("flag2", 0);
    });
}

SystemMessage systemMessageOf(int32_t type, const FieldRecord& offer) {
    SystemMessage message;
    message.type = type;
    message.firstText = (offer.indexOf("text1") >= 0) ? offer.at("text1").text : String();
    message.secondText = (offer.indexOf("text2") >= 0) ? offer.at("text2").text : String();
    message.flag = (offer.indexOf("flag") >= 0) && offer.number("flag") != 0;
    if ((offer.indexOf("accountId") >= 0) && offer.at("accountId").present) {
        message.hasTarget = true;
        message.target = offer.at("accountId").id;
    }
    if (const PlayerState* player = (offer.indexOf("player") >= 0) ? embeddedPlayerState(offer, "player") : nullptr) {
        message.hasRecord = true;
        message.name = player->getName();
        message.number = player->getRowACount();
        message.amount = player->getPremiumBalance();
    }
    return message;
}

AccountOfferPopup::AccountOfferPopup(int dialogType, FieldRecord offer, int32_t type)
    : ConnectionPopup(dialogType, systemMessageOf(type, offer), nullptr), offer_(std::move(offer)), dialogType_(dialogType) {}

AccountOfferPopup* findAccountOfferPopup(int dialogType) {
    const PopupManager* popups = getPopupManager();
    // Kind 3 is the generic dialog's: other dialog types of it (the home's notice) are skipped.
    auto* open = popups != nullptr ? popups->findOpenPopup<AccountOfferPopup>(ConnectionPopup::kKind) : nullptr;
    return open != nullptr && open->dialogType() == dialogType ? open : nullptr;
}

bool AccountOfferPopup::onDialogButton(int index) {
    if (index != 0 || dialogType_ != kSwitchDialogType) {
        close();
        return false;
    }
    // The offered account: the offer's own id, else the id its player record carries; an offer that names
    // no account asks for none.
    LongId account = offer_.indexOf("accountId") >= 0 && offer_.at("accountId").present ? offer_.at("accountId").id
                                                                                         : LongId();
    if (account.isZero()) {
        if (const PlayerState* player = embeddedPlayerState(offer_, "player")) {
            account = player->accountId;
        }
    }
    const bool sent = !account.isZero() && sendAccountSwitch(account);
    close();
    return sent;
}

String AccountOffers::rememberedText() const { return String(keychainReadString(kRepeatKeyEntry).c_str()); }

int32_t AccountOffers::rememberedCount() const {
    return readKeychainInt(kRepeatCountEntry);
}

AccountOffers& AccountOffers::instance() {
    static AccountOffers offers;
    return offers;
}

bool AccountOffers::openPopup(int dialogType, const FieldRecord& offer, int32_t type) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return false;
    }
    // The panel is made without a clip and given the system message clip here.
    auto popup = std::make_unique<AccountOfferPopup>(dialogType, offer, type);
    popup->loadClip(String(Popup::kPopupClipFile), systemMessageExport());
    popup->setAnimatesOpen(isPopupAnimationAllowed());
    if (!popups->showPopup(std::move(popup), true)) {
        return false;
    }
    ++popupsOpened_;
    return true;
}

int AccountOffers::handleMessage(MessagePtr& message) {
    const int32_t type = message->messageType();
    if (type != kSwitchOfferType && type != kRecoveredOfferType && type != kPlatformOfferType &&
        type != kFirstListedOfferType && type != kSecondListedOfferType && type != kBridgeOfferType) {
        return 0;
    }
    auto* catalogue = dynamic_cast<CatalogueMessage*>(message.get());
    if (catalogue == nullptr) {
        return 0;
    }
    const FieldRecord& offer = catalogue->fields();
    QLIDManager* bridge = getQLIDManager();
    const bool bridgeActive = bridge != nullptr && bridge->enabled;
    PopupManager* popups = getPopupManager();
    // The account-switch popup does not come over the connection popup.
    const bool popupReady = popups != nullptr && popups->findPopupByType(kConnectionPopupKind) == nullptr;
    if (type == kBridgeOfferType) {
        if (bridge != nullptr) {
            bridge->onAccountOffer(offer);
        }
        return 1;
    }
    if (type == kFirstListedOfferType || type == kSecondListedOfferType) {
        openPopup(type == kFirstListedOfferType ? kFirstListedDialogType : kSecondListedDialogType, offer, type);
        return 1;
    }
    if (type == kRecoveredOfferType) {
        // The developer account switch's request is answered, whoever then takes the offer.
        if (DebugOptions* options = getDebugOptions()) {
            options->requestValue = 0;
        }
    }
    if (type == kPlatformOfferType && getGameCenterFriends() == nullptr) {
        return 1; // the platform offer waits for nothing without the Game Center manager
    }
    // The account service's own account, or its window, is what the player looks at: it has the say.
    if (bridgeActive && (bridge->hasCurrentAccount() || bridge->isWindowOpen() || bridge->takesAccountOffer(type, offer))) {
        ++takenByBridge_;
        return 1;
    }
    const bool flag = type != kRecoveredOfferType && offer.number("flag") != 0;
    const DebugOptions* options = getDebugOptions();
    if (flag && bridgeActive) {
        // The account service's own dialog; enabled developer options keep it closed (and take nothing else).
        if (options == nullptr || !options->enabled()) {
            openPopup(kBridgeDialogType, offer, type);
        }
        return 1;
    }
    const FieldValue& secondText = offer.at("text2");
    switch (type) {
    case kSwitchOfferType:
        // The switch shows the offered account's player record; an offer without one has nothing to show.
        if (embeddedPlayerState(offer, "player") == nullptr) {
            ++noticesShown_;
            if (popups != nullptr) {
                popups->showFloatingText(localizedOrEnglish(kNoAccountKey, "No account to switch to."));
            }
        } else if (popupReady && getPendingChangeRequest() != nullptr) {
            // The switch needs the platform-account bridge that sends the account change (14262).
            openPopup(kSwitchDialogType, offer, type);
        }
        return 1;
    case kRecoveredOfferType:
        if (!secondText.present) {
            debugLog("account offer: no second text");
        } else if (popupReady) {
            openPopup(kSwitchDialogType, offer, type);
        }
        return 1;
    default: { // the platform offer
        if (options != nullptr && options->enabled()) {
            return 1;
        }
        // How often in a row the offer came without its text for the same key, kept across runs.
        const std::string key(offer.at("text1").text.c_str());
        if (!secondText.present) {
            const int32_t last = rememberedCount();
            const int32_t count = key == keychainReadString(kRepeatKeyEntry) && last >= 0 && last < INT32_MAX ? last + 1 : 1;
            keychainWriteString(kRepeatKeyEntry, key);
            keychainWriteString(kRepeatCountEntry, std::to_string(count));
        } else if (popupReady) {
            openPopup(kSwitchDialogType, offer, type);
            keychainWriteString(kRepeatKeyEntry, std::string());
        }
        return 1;
    }
    }
}

} // namespace ql
