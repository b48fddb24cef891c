#pragma once

#include <utility>

#include "app/GroupState.h"
#include "app/KeyListsTaker.h"
#include "net/Message.h"
#include "ui/Popup.h"

namespace ql::test {

// A popup of the kind that takes the server's keyed number lists, keeping the last message it took.
class KeyListsTakerPopup final : public Popup, public IKeyListsTaker {
public:
    KeyListsTakerPopup() : Popup(group_requests::kKeyListsPopupKind) {}
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &IKeyListsTaker::kPopupInterface ? static_cast<IKeyListsTaker*>(this) : Popup::popupInterface(tag);
    }
    void takeKeyLists(MessagePtr message) override {
        last = std::move(message);
        ++taken;
    }

    MessagePtr last;
    int taken = 0;
};

} // namespace ql::test
