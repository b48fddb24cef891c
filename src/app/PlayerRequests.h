#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"
#include "net/Message.h"
#include "ui/Popup.h"

// What the player asks about another player from the player menu: two requests confirmed in a popup that
// owns the message until the player confirms (12105 in the confirmation of dialog type 113, 12104 in that
// of 114), the player request state's ask (12102, one at a time) and its confirmed pending player (12125
// from the confirmation of dialog type 111 or 112). The confirmations are dialogs of the generic dialog's
// kind (3), told apart by their dialog type. Main thread only.

namespace ql {

class CatalogueMessage;
class HomeMode;

namespace player_requests {
inline constexpr int32_t kOpenedPlayerType = 12101;  // a popup's confirm button, on the popup's player
inline constexpr int32_t kStateRequestType = 12102;  // the player request state's ask (no body)
inline constexpr int32_t kSecondConfirmType = 12104; // confirmed in dialog type 114
inline constexpr int32_t kFirstConfirmType = 12105;  // confirmed in dialog type 113
inline constexpr int32_t kPendingPlayerType = 12125; // the pending player, confirmed in dialog type 111 or 112
// The kind every confirmation answers: the generic dialog's.
inline constexpr int kConfirmKind = 3;
inline constexpr int kFirstPendingDialogType = 111;
inline constexpr int kSecondPendingDialogType = 112;
inline constexpr int kFirstConfirmDialogType = 113;
inline constexpr int kSecondConfirmDialogType = 114;
// The home configuration value that, at 3, replaces confirmation 114 by a floating text, and that text's key.
inline constexpr int32_t kConfirmConfigId = 15;
inline constexpr int32_t kNoSecondConfirmValue = 3;
inline constexpr const char kSecondConfirmRefusedKey[] = "TID_PLAYER_ACTION_UNAVAILABLE";
} // namespace player_requests

// A confirmation popup over a player's name, of kind 3 in one of the dialog types 111 to 114. Types 113 and
// 114 own their message: the confirmation sends it and forgets it; a popup that goes without a
// confirmation clears and deletes it. Types 111 and 112 have the player request state send its pending
// player.
class PlayerConfirmPopup final : public Popup {
public:
    // The confirmation itself, as the code that finds one of dialog types 111 to 114 asks for it.
    static constexpr PopupInterfaceTag kPopupInterface{"player_confirm"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    PlayerConfirmPopup(int dialogType, std::unique_ptr<CatalogueMessage, MessageDeleter> message, const String& name);
    ~PlayerConfirmPopup() override;

    int dialogType() const { return dialogType_; }

    // Sends (once) what the popup confirms and closes it; true when a message went out.
    bool confirm();
    bool holdsMessage() const { return message_ != nullptr; }
    const String& playerName() const { return name_; }

private:
    std::unique_ptr<CatalogueMessage, MessageDeleter> message_;
    String name_;
    int dialogType_ = 0;
};

// The lowest open confirmation of the dialog type, closing ones skipped (null when none).
PlayerConfirmPopup* findPlayerConfirmPopup(int dialogType);

// The player request state behind the player menu. An ask waits for its answer (the whole list, 22102)
// or until its cool-down of one second has run out, whichever comes first; then the next may go out.
class PlayerRequestState {
public:
    static constexpr int kReasonWithPlayer = 1;
    static constexpr int kReasonWithoutPlayer = 2;
    static constexpr float kCoolDownSeconds = 1.0f;

    static PlayerRequestState& instance();

    // 12102, unless an earlier ask is still pending: the state keeps the reason (1 with a player, 2 without)
    // and a copy of the id (the message carries neither). False when nothing went out.
    bool request(const LongId* playerId);
    // The answer came: the next request may go out.
    void onAnswered() {
        pending_ = 0;
        coolDown_ = 0.0f;
    }
    // The frame's time (seconds): a pending ask whose cool-down runs out no longer holds the next one.
    void tick(float dt);
    int pendingMarker() const { return pending_; }
    int reason() const { return reason_; }
    const LongId* requestedPlayer() const { return requested_.get(); }

    // A player waiting for confirmation with its two values; the confirmation of popup 111 or 112 sends it
    // (12125) and frees it.
    void setPendingPlayer(const LongId& playerId, int64_t first, int64_t second);
    bool hasPendingPlayer() const { return pendingPlayer_ != nullptr; }
    bool sendPendingPlayer();

    // Back to the start (a new session).
    void reset();

private:
    int pending_ = 0;
    float coolDown_ = 0.0f;
    int reason_ = 0;
    std::unique_ptr<LongId> requested_;
    std::unique_ptr<LongId> pendingPlayer_;
    int64_t pendingValues_[2] = {0, 0};
};

// The player menu's confirmed requests on a list entry's player: popup 113 holding 12105 when the home
// model allows it (a running home with its player), popup 114 holding 12104 unless the home configuration
// value 15 is 3 (then a floating text). The popup opened, or null. `home` null: the running one.
PlayerConfirmPopup* offerFirstPlayerConfirm(const LongId& playerId, const String& name, HomeMode* home = nullptr);
PlayerConfirmPopup* offerSecondPlayerConfirm(const LongId& playerId, const String& name, HomeMode* home = nullptr);
// A popup's confirm button on the player it was opened for (12101); false when nothing went out.
bool sendOpenedPlayer(const LongId& playerId);

} // namespace ql
