#pragma once

#include <memory>

#include "ui/Button.h"
#include "ui/Popup.h"

// Buttons that a home popup adds by id (the popup's onActionButton hears them), and pressing one by id as
// a touch would.

namespace ql {

// Adds a plain button reporting `id` to the popup's onActionButton.
inline Button* addIdButton(Popup& popup, int id) {
    return popup.addAction(std::make_unique<Button>(), id, nullptr);
}

// The popup's button registered with the id; null when none.
inline Button* findPopupButton(const Popup& popup, int id) {
    for (const auto& action : popup.buttonActions()) {
        if (action->id == id && action->button != nullptr) {
            return action->button;
        }
    }
    return nullptr;
}

// Presses the button with the id; false without one.
inline bool pressPopupButton(Popup& popup, int id) {
    Button* button = findPopupButton(popup, id);
    if (button == nullptr) {
        return false;
    }
    popup.onButtonPressed(*button);
    return true;
}

} // namespace ql
