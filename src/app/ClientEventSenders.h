#pragma once

#include <cstdint>
#include <span>

#include "core/String.h"

// The shop's client events (name "purchase"): what became of a store purchase, and what the shop's panels
// report. Each is sent through ClientEvent::send (dropped with a debug line without a connection); the
// answers say whether it went out. Main thread only.

namespace ql {

inline constexpr const char kShopEventName[] = "purchase";

// The purchase was cancelled in the store: the open purchase popup's items are refreshed, then the event.
bool sendCancelEvent();
// The purchase failed with the store's code: a floating text (the code's own text for 901203 to 901205,
// a general one otherwise) and the popup refresh when the popup manager exists, then the event with the
// code.
bool sendFailureEvent(int32_t code);
// A shop panel showed an entry: the entry's name (lower case) and category from the panel's two text
// columns at index (an index outside either column sends nothing), the caller's value and, when given, its
// text.
bool sendFileEvent(int32_t value, const String* text, int32_t index, std::span<const String> names,
                   std::span<const String> categories);
// The display list's event: an entry without a name.
bool sendGenericEvent();

// The UI event a popup sends when it opens (name kUiEventName: "source" "popup", "shown" 1 and "value"
// the popup's own text); installUiEventSender makes sendUiEvent (ui/UiEvents.h) send it.
inline constexpr const char kUiEventName[] = "ui";
bool sendPopupUiEvent(const String& value);
void installUiEventSender();

} // namespace ql
