#pragma once

#include <functional>

#include "core/String.h"

// UI client events: a popup that opens tells the server which one it was. The display layer does not
// talk to the network itself; the application installs the sender (none installed: nothing is sent).

namespace ql {

using UiEventSender = std::function<bool(const String& value)>;
void setUiEventSender(UiEventSender sender);
// Sends a UI event carrying `value`; true when the installed sender sent it.
bool sendUiEvent(const String& value);

} // namespace ql
