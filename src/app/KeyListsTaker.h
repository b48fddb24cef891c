#pragma once

#include "net/Message.h"
#include "ui/Popup.h"

// A popup that takes the server's keyed number lists (22173: entries of {key, list1, list2}) while it is
// open. The tally list controller hands each such message to the open popup of kind 114 when that popup
// answers the interface query for kPopupInterface with itself as an IKeyListsTaker. Main thread only.

namespace ql {

class IKeyListsTaker {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"key_lists_taker"};
    virtual ~IKeyListsTaker() = default;
    // The message (never null) is the taker's from now on.
    virtual void takeKeyLists(MessagePtr message) = 0;
};

} // namespace ql
