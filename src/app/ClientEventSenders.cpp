/*
 * Builds named client events as key and text pairs and passes them to ClientEvent::send, whose
 * answer goes back to the caller. Store results share one builder that fills in the store and the
 * result, while panel, button and popup reports set their own keys. The cancel and failure paths
 * first bring an open purchase popup up to date, so the screen changes even when the event does
 * not go out. Making an event is split from sending it where callers may want the event itself.
 */
#include "app/ClientEventSenders.h"

#include <memory>

#include "core/LocalizedText.h"
#include "net/ClientEvent.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/UiEvents.h"

namespace ql {

namespace {

constexpr int32_t kPurchasePopupKind = 32;

// Looks the popup up afresh on each call and keeps no pointer to it; without a popup manager or an
// open popup of this kind it does nothing.
void refreshShopPopup() {
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* popup = popups->findPopupByType(kPurchasePopupKind)) {
            popup->setPopupItemsState(String(), false);
            popup->refresh();
        }
    }
}

std::unique_ptr<ClientEvent> shopEvent(const char* store, const char* result) {
    auto event = std::make_unique<ClientEvent>(String(kShopEventName));
    event->setParam(String("store"), String(store));
    event->setParam(String("result"), String(result));
    return event;
}

String lowerCase(const String& text) {
    String lower;
    lower.copyConvertedCase(text, 0);
    return lower;
}

} // namespace

std::unique_ptr<ClientEvent> makeClientEvent(const String& name, const String& category, const String& detail,
                                             const String& value) {
    auto event = std::make_unique<ClientEvent>(name);
    event->setParam(String(kEventCategoryKey), category);
    event->setParam(String(kEventDetailKey), detail);
    event->setParam(String(kEventValueKey), value);
    return event;
}

bool sendClientEvent(const String& name, const String& category, const String& detail, const String& value) {
    auto event = makeClientEvent(name, category, detail, value);
    // A unique_ptr cannot be copied, so send binds to this variable by reference; the event is not
    // used again after the call.
    return ClientEvent::send(event);
}

bool sendCancelEvent() {
    refreshShopPopup();
    auto event = shopEvent("account_service", "cancel");
    event->setParam(String("platform"), String("linux"));
    return ClientEvent::send(event);
}

bool sendFailureEvent(int32_t code) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        // Both ends of the range count: 901204 looks up TID_PURCHASE_ERROR_901204, while 901206
        // falls back to TID_PURCHASE_FAILED.
        const String text = code >= 901203 && code <= 901205 ? localized(String::format("TID_PURCHASE_ERROR_%d", code))
                                                             : localized(String("TID_PURCHASE_FAILED"));
        popups->showFloatingText(text);
    }
    refreshShopPopup();
    auto event = shopEvent("account_service", "failure");
    event->setParam(String("platform"), String("linux"));
    // The code goes out as text with a leading E, so 901204 becomes E901204, whichever floating
    // text was shown.
    event->setParam(String("code"), String::format("E%d", code));
    return ClientEvent::send(event);
}

bool sendStoreStatusEvent(const String& status, int32_t productCount) {
    auto event = shopEvent("store", "status");
    event->setParam(String("status"), status);
    event->setParam(String("products"), String::format("%d", productCount));
    return ClientEvent::send(event);
}

bool sendFileEvent(int32_t value, const String* text, int32_t index, std::span<const String> names,
                   std::span<const String> categories) {
    // The negative test must come before the casts, since -1 as size_t is a huge number. The
    // columns may differ in length: with three names and two categories, index 2 is refused.
    if (index < 0 || static_cast<size_t>(index) >= names.size() || static_cast<size_t>(index) >= categories.size()) {
        return false;
    }
    auto event = std::make_unique<ClientEvent>(String(kShopEventName));
    event->setParam(String("store"), String("offer_panel"));
    event->setParam(String("item"), lowerCase(names[static_cast<size_t>(index)]));
    event->setParam(String("category"), categories[static_cast<size_t>(index)]);
    event->setParam(String("platform"), String("linux"));
    event->setInt(String("value"), value);
    // A null text leaves the key out of the event, whereas an empty one is still set.
    if (text != nullptr) {
        event->setParam(String("text"), *text);
    }
    return ClientEvent::send(event);
}

std::unique_ptr<ClientEvent> makeHomeButtonEvent(const Button* button, bool reporting, bool alternative) {
    if (button == nullptr || !reporting) {
        return nullptr;
    }
    String value = button->getName();
    // Only one branch can apply, and a name that matches none is reported unchanged: btn_shop
    // becomes shop_offer in the alternative state but stays btn_shop otherwise. The battle button
    // ignores that state.
    if (alternative && value == String(kHomeShopButton)) {
        value = String("shop_offer");
    } else if (alternative && value == String(kHomeMailButton)) {
        value = String("mail_unread");
    } else if (value == String(kHomeBattleButton)) {
        value = String("battle");
    }
    if (value.isEmpty()) {
        return nullptr;
    }
    auto event = std::make_unique<ClientEvent>(String(kHomeButtonEventName));
    event->setParam(String("button"), value);
    return event;
}

bool sendHomeButtonEvent(const Button* button, bool reporting, bool alternative) {
    auto event = makeHomeButtonEvent(button, reporting, alternative);
    // The null test short-circuits, so send is not called when no event was made.
    return event != nullptr && ClientEvent::send(event);
}

bool sendGenericEvent() {
    auto event = std::make_unique<ClientEvent>(String(kShopEventName));
    event->setParam(String("store"), String("display_list"));
    event->setParam(String("item"), lowerCase(String()));
    event->setParam(String("platform"), String("linux"));
    return ClientEvent::send(event);
}

bool sendPopupUiEvent(const String& value) {
    auto event = std::make_unique<ClientEvent>(String(kUiEventName));
    event->setParam(String("source"), String("popup"));
    event->setInt(String("shown"), 1);
    event->setParam(String("value"), value);
    return ClientEvent::send(event);
}

void installUiEventSender() {
    // A plain function is registered, with no captured object that would have to outlive the
    // registration.
    setUiEventSender(sendPopupUiEvent);
}

} // namespace ql
