#pragma once

#include <cstdint>

#include "core/LongId.h"
#include "ui/Popup.h"

// The popup over another player (a ranking row, a friend, a group member): its first button sends the
// player action 10501, its second the action 10506, its third asks the server about the player (14352),
// and then it closes. The player actions also run from the popup action kinds 75 to 79
// (runPlayerPopupAction). Main thread only.

namespace ql {

namespace player_popup {
inline constexpr int32_t kFirstActionType = 10501;
inline constexpr int32_t kSourceActionType = 10502;
inline constexpr int32_t kSecondActionType = 10506;
inline constexpr int32_t kPlayerRequestType = 14352;
} // namespace player_popup

// Sends one player action (10501, 10502, 10506, or the request 14352) on the player; source and value only
// go into a 10502.
// False without a message manager, for another type, or when the connection refused it.
bool sendPlayerAction(int32_t type, const LongId& playerId, int32_t source = 0, int32_t value = 0);

// The popup action kinds on a player: 75 to 77 send 10506, 78 a 10502 with source 0, 79 a 10501. False
// for any other kind or when nothing went out.
bool runPlayerPopupAction(int kind, const LongId& playerId);

// The player message a screen sends on a player it shows: each of those screens has its own source (1, 2
// or 4; the popup action of kind 78 is source 0). False for another source or when nothing went out.
bool sendScreenPlayerMessage(int32_t source, const LongId& playerId, int32_t value = 0);

class PlayerPopup final : public Popup {
public:
    static constexpr int kKind = 190;

    // The player's stream entries are the ones the group lists keep from now on.
    explicit PlayerPopup(const LongId& playerId);

    // Button 0: 10501; button 1: 10506; button 2: 14352; each closes the popup. Another index does nothing.
    // True when a message went out.
    bool onDialogButton(int index);

    // The confirm button: sends the player the popup was opened for (12101) and closes the popup. True when
    // the message went out.
    bool confirmPlayer();

    // Runs the popup action kind (75 to 79, runPlayerPopupAction) on the popup's player and closes the
    // popup; another kind does nothing and leaves it open. True when a message went out.
    bool runAction(int kind);

    const LongId& playerId() const { return playerId_; }
    int32_t actionsSent() const { return actionsSent_; }
    // The player's stream entries changed: the popup takes the holder's revision as the one it shows.
    void refresh() override;
    int32_t shownEntriesRevision() const { return shownEntriesRevision_; }

private:
    LongId playerId_;
    int32_t actionsSent_ = 0;
    int32_t shownEntriesRevision_ = 0;
};

} // namespace ql
