#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/String.h"

// The shop's client events (name "purchase"): what became of a store purchase, and what the shop's panels
// report. Each is sent through ClientEvent::send (dropped with a debug line without a connection); the
// answers say whether it went out. Main thread only.

namespace ql {

class Button;
class ClientEvent;

inline constexpr const char kShopEventName[] = "purchase";

// The purchase was cancelled in the store: the open purchase popup's items are refreshed, then the event.
bool sendCancelEvent();
// The purchase failed with the store's code: a floating text (the code's own text for 901203 to 901205,
// a general one otherwise) and the popup refresh when the popup manager exists, then the event with the
// code.
bool sendFailureEvent(int32_t code);
// The shop opened: the store's state ("ready", "busy", "payments_disabled") and how many products it
// offers.
bool sendStoreStatusEvent(const String& status, int32_t productCount);
// A shop panel showed an entry: the entry's name (lower case) and category from the panel's two text
// columns at index (an index outside either column sends nothing), the caller's value and, when given, its
// text.
bool sendFileEvent(int32_t value, const String* text, int32_t index, std::span<const String> names,
                   std::span<const String> categories);
// A home screen button was pressed: event kHomeButtonEventName with "button" = the button's name, where
// the shop and mail buttons in their alternative state (a sale, unread mail) and the battle button report
// fixed texts. Nothing for a null button, with reporting off, or for an empty value.
inline constexpr const char kHomeButtonEventName[] = "home_button";
inline constexpr const char kHomeShopButton[] = "btn_shop";
inline constexpr const char kHomeMailButton[] = "btn_mail";
inline constexpr const char kHomeBattleButton[] = "btn_battle_start";
std::unique_ptr<ClientEvent> makeHomeButtonEvent(const Button* button, bool reporting, bool alternative);
bool sendHomeButtonEvent(const Button* button, bool reporting, bool alternative = false);
// The analytics event of the web pages and panels: the name, then three texts under "category",
// "detail" and "value", in that order. sendClientEvent makes it and sends it through ClientEvent::send.
inline constexpr const char kEventCategoryKey[] = "category";
inline constexpr const char kEventDetailKey[] = "detail";
inline constexpr const char kEventValueKey[] = "value";
std::unique_ptr<ClientEvent> makeClientEvent(const String& name, const String& category, const String& detail,
                                             const String& value);
bool sendClientEvent(const String& name, const String& category, const String& detail, const String& value);
// The display list's event: an entry without a name.
bool sendGenericEvent();

// The UI event a popup sends when it opens (name kUiEventName: "source" "popup", "shown" 1 and "value"
// the popup's own text); installUiEventSender makes sendUiEvent (ui/UiEvents.h) send it.
inline constexpr const char kUiEventName[] = "ui";
bool sendPopupUiEvent(const String& value);
void installUiEventSender();

} // namespace ql
