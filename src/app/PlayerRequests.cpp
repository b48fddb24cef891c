/*
 * Carries requests about another player from the offer to the server. The two offer functions
 * build their message up front and put it in a confirmation popup, which either sends it on
 * confirm or deletes it when it goes. PlayerRequestState is a single shared object with two
 * independent jobs: it limits how often the state request goes out, and it keeps one pending
 * player with two values until a confirmation popup sends them. sendOpenedPlayer skips the popup
 * and sends at once.
 */
#include "app/PlayerRequests.h"

#include <utility>

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "net/CatalogueMessage.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

HomeMode* homeOr(HomeMode* home) {
    if (home != nullptr) {
        return home;
    }
    ModeManager* modes = getModeManager();
    // The cast gives null when the current mode is not a HomeMode, so callers have to handle a
    // null home.
    return modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
}

// May return null when no message could be made. The offers still pass that on, and the popup's
// confirm then sends nothing and returns false.
std::unique_ptr<CatalogueMessage, MessageDeleter> playerMessage(int32_t type, const LongId& playerId) {
    auto message = makeCatalogueMessage(type);
    if (message != nullptr) {
        message->fields().setId("playerId", playerId);
    }
    return message;
}

PlayerConfirmPopup* show(std::unique_ptr<PlayerConfirmPopup> popup) {
    PopupManager* popups = getPopupManager();
    // The raw pointer is taken before ownership moves into showPopup, and is returned only if the
    // popup was accepted. After a refusal it would point at a deleted object.
    PlayerConfirmPopup* shown = popup.get();
    // One confirmation of each dialog type at a time; the generic dialog's other dialogs do not stand in its
    // way (their shared kind alone would refuse it).
    if (popups == nullptr || findPlayerConfirmPopup(popup->dialogType()) != nullptr ||
        !popups->showPopup(std::move(popup), true, true)) {
        return nullptr; // a refused popup is deleted, and its message with it
    }
    return shown;
}

} // namespace

PlayerConfirmPopup::PlayerConfirmPopup(int dialogType, std::unique_ptr<CatalogueMessage, MessageDeleter> message,
                                       const String& name)
    : Popup(player_requests::kConfirmKind), message_(std::move(message)), name_(name), dialogType_(dialogType) {}

PlayerConfirmPopup* findPlayerConfirmPopup(int dialogType) {
    const PopupManager* popups = PopupManager::findInstance();
    // Kind 3 is the generic dialog's: its other dialogs, and the confirmations of other types, are skipped.
    for (int i = 0; popups != nullptr && i < popups->getPopupCount(); ++i) {
        Popup* popup = popups->getPopupAt(i);
        if (popup == nullptr || popup->getPopupKind() != player_requests::kConfirmKind || popup->isFinished() ||
            popup->isClosing()) {
            continue;
        }
        // The kind alone does not prove the type, since other dialogs share it. The interface
        // query gives null for those, and they are passed over.
        auto* confirm = queryPopupInterface<PlayerConfirmPopup>(popup);
        if (confirm != nullptr && confirm->dialogType() == dialogType) {
            return confirm;
        }
    }
    return nullptr;
}

PlayerConfirmPopup::~PlayerConfirmPopup() = default; // an unsent message is cleared and deleted

bool PlayerConfirmPopup::confirm() {
    // A second press while the popup is closing ends here, so one popup cannot send twice.
    if (isClosing() || isClosed()) {
        return false;
    }
    bool sent = false;
    const int kind = dialogType_;
    if (kind == player_requests::kFirstConfirmDialogType || kind == player_requests::kSecondConfirmDialogType) {
        sent = message_ != nullptr && sendToServer(std::move(message_));
        // Whatever the result, the popup no longer holds a message afterwards; a failed send is
        // not kept for another try.
        message_.reset();
    } else if (kind == player_requests::kFirstPendingDialogType || kind == player_requests::kSecondPendingDialogType) {
        sent = PlayerRequestState::instance().sendPendingPlayer();
    }
    close();
    return sent;
}

PlayerRequestState& PlayerRequestState::instance() {
    static PlayerRequestState state;
    return state;
}

bool PlayerRequestState::request(const LongId* playerId) {
    if (pending_ != 0) {
        return false;
    }
    // The reason and the player are stored before the send, so they describe the latest attempt
    // even if it fails. The pending mark is set only after a successful send, so a failed one can
    // be repeated at once. A call refused above leaves the earlier request's values untouched.
    reason_ = playerId != nullptr ? kReasonWithPlayer : kReasonWithoutPlayer;
    requested_ = playerId != nullptr ? std::make_unique<LongId>(*playerId) : nullptr;
    if (!sendCatalogueMessage(player_requests::kStateRequestType)) {
        return false;
    }
    pending_ = 1;
    coolDown_ = kCoolDownSeconds;
    return true;
}

void PlayerRequestState::tick(float dt) {
    if (pending_ == 0) {
        return;
    }
    // With frames of 0.4 seconds the cool-down goes from 1.0 to 0.6, 0.2 and then below zero, so
    // the third tick lets the next request out.
    coolDown_ -= dt;
    if (!(coolDown_ > 0.0f)) { // (a frame time that is no number ends it too)
        pending_ = 0;
        coolDown_ = 0.0f;
    }
}

void PlayerRequestState::setPendingPlayer(const LongId& playerId, int64_t first, int64_t second) {
    // Replaces any earlier pending player; there is one slot, not a queue.
    pendingPlayer_ = std::make_unique<LongId>(playerId);
    pendingValues_[0] = first;
    pendingValues_[1] = second;
}

bool PlayerRequestState::sendPendingPlayer() {
    if (pendingPlayer_ == nullptr) {
        return false;
    }
    const bool sent = sendCatalogueMessage(player_requests::kPendingPlayerType, [&](FieldRecord& fields) {
        fields.setId("playerId", *pendingPlayer_);
        fields.setNumber("firstValue", pendingValues_[0]);
        fields.setNumber("secondValue", pendingValues_[1]);
    });
    // Cleared after the send, because the lambda above reads the id and the values from these
    // members. They go even if the send failed, so a second confirmation returns false until
    // setPendingPlayer is called again.
    pendingPlayer_.reset();
    pendingValues_[0] = pendingValues_[1] = 0;
    return sent;
}

void PlayerRequestState::reset() {
    pending_ = 0;
    coolDown_ = 0.0f;
    reason_ = 0;
    requested_.reset();
    pendingPlayer_.reset();
    pendingValues_[0] = pendingValues_[1] = 0;
}

PlayerConfirmPopup* offerFirstPlayerConfirm(const LongId& playerId, const String& name, HomeMode* home) {
    home = homeOr(home);
    // The message needs neither of these; they are tested so that nothing is offered without a
    // home and its player.
    if (home == nullptr || home->player() == nullptr) {
        return nullptr;
    }
    return show(std::make_unique<PlayerConfirmPopup>(player_requests::kFirstConfirmDialogType,
                                                     playerMessage(player_requests::kFirstConfirmType, playerId), name));
}

PlayerConfirmPopup* offerSecondPlayerConfirm(const LongId& playerId, const String& name, HomeMode* home) {
    home = homeOr(home);
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    // Without a home context the value cannot be read and the confirmation is offered anyway. The
    // fallback of 0 has the same effect, as only 3 refuses.
    if (context != nullptr &&
        context->getConfigValue(player_requests::kConfirmConfigId, 0) == player_requests::kNoSecondConfirmValue) {
        if (PopupManager* popups = getPopupManager()) {
            popups->showFloatingText(*getLocalizedText(player_requests::kSecondConfirmRefusedKey));
        }
        // Null here means the offer was refused, but show also returns null when the popup could
        // not open, so the caller cannot tell the two apart.
        return nullptr;
    }
    return show(std::make_unique<PlayerConfirmPopup>(player_requests::kSecondConfirmDialogType,
                                                     playerMessage(player_requests::kSecondConfirmType, playerId), name));
}

bool sendOpenedPlayer(const LongId& playerId) {
    return sendToServer(playerMessage(player_requests::kOpenedPlayerType, playerId));
}

} // namespace ql
