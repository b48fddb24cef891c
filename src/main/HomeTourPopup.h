#pragma once

#include <memory>

#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

// Opens a popup of the popup parts for one step of the home popup walk: the parts registered, the popup
// shown (centred) on the running popup manager. Null when there is no manager, the popup is not shown or
// it has no clip.
template <typename P>
P* openHomeTourPopup(std::unique_ptr<P> made) {
    ql::PopupManager* popups = ql::getPopupManager();
    if (popups == nullptr || made == nullptr) {
        return nullptr;
    }
    ql::registerPopupParts();
    P* popup = made.get();
    if (!popups->showPopup(std::move(made), true) || popup->getClip() == nullptr) {
        return nullptr;
    }
    return popup;
}

// The open popup of a kind on the running popup manager as a T (null when none is open or it is another
// class).
template <typename T>
T* findHomeTourPopup(int kind) {
    ql::PopupManager* popups = ql::PopupManager::findInstance();
    return popups != nullptr ? dynamic_cast<T*>(popups->findPopupByType(kind)) : nullptr;
}
