#pragma once

#include "app/PopupButtons.h"
#include "ui/Popup.h"

// A popup whose buttons act on a home: the one it was given, else the running one. Tests and the popup
// walk press its buttons by id as a touch would.

namespace ql {

class HomeMode;

class HomeActionPopup : public Popup {
public:
    using Popup::Popup;

    // Presses the button with the id as a touch would; false without it.
    bool press(int id) { return pressPopupButton(*this, id); }
    // The home the buttons act on (null: the running one).
    void setHome(HomeMode* home) { home_ = home; }
    HomeMode* home() const { return home_; }

protected:
    HomeMode* home_ = nullptr;
};

} // namespace ql
