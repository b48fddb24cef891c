#pragma once

#include "core/String.h"
#include "ui/Popup.h"

// The wait for a match that the home opens when the server starts the room's battle search: it tells
// whether the player waits alone or with a room, and once the room is complete (more than two members,
// or two in a duo mode) it asks the server once (14106) to start the battle with the room as it is.
// Main thread only.

namespace ql {

class RequestPopup final : public Popup {
public:
    static constexpr int kKind = 0; // the matchmaking wait
    static constexpr int32_t kDuoModeKind = 9;

    RequestPopup();
    void update(float dt) override;
    // Sends the request once the room is complete; true when it went out now.
    bool requestCheck();
    const String& messageText() const { return message_; }

    bool requestSent = false;

private:
    String message_;
};

} // namespace ql
