/*
 * Sends messages about one player, started by the popup's buttons, by numbered action kinds or by
 * another screen. The actions pass through sendPlayerAction, which accepts four message types,
 * while the confirm button uses sendOpenedPlayer. The popup's handlers share one pattern: send for
 * the stored player, count the message if it went out, close, and report whether it was sent.
 */
#include "app/PlayerPopup.h"

#include "app/GroupEntryLists.h"
#include "app/PlayerRequests.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

bool sendPlayerAction(int32_t type, const LongId& playerId, int32_t source, int32_t value) {
    using namespace player_popup;
    if (type != kFirstActionType && type != kSourceActionType && type != kSecondActionType &&
        type != kPlayerRequestType) {
        return false;
    }
    return sendCatalogueMessage(type, [&](FieldRecord& fields) {
        fields.setId("playerId", playerId);
        // A source or value passed along with another type is silently left out of the message.
        if (type == kSourceActionType) {
            fields.setNumber("source", source);
            fields.setNumber("value", value);
        }
    });
}

bool runPlayerPopupAction(int kind, const LongId& playerId) {
    using namespace player_popup;
    switch (kind) {
    case 75:
    case 76:
    case 77:
        return sendPlayerAction(kSecondActionType, playerId);
    case 78:
        return sendPlayerAction(kSourceActionType, playerId, 0);
    case 79:
        return sendPlayerAction(kFirstActionType, playerId);
    default:
        return false;
    }
}

bool sendScreenPlayerMessage(int32_t source, const LongId& playerId, int32_t value) {
    if (source != 1 && source != 2 && source != 4) {
        return false;
    }
    return sendPlayerAction(player_popup::kSourceActionType, playerId, source, value);
}

PlayerPopup::PlayerPopup(const LongId& playerId) : Popup(kKind), playerId_(playerId) {
    setKindValue(kSocialKind);
    // The entries are switched to this player before the revision is read, so the stored number
    // belongs to this player's entries.
    GroupEntryLists::instance().playerEntries().show(playerId);
    shownEntriesRevision_ = GroupEntryLists::instance().playerEntries().revision();
}

void PlayerPopup::refresh() {
    shownEntriesRevision_ = GroupEntryLists::instance().playerEntries().revision();
}

bool PlayerPopup::onDialogButton(int index) {
    static constexpr int32_t kButtonTypes[] = {player_popup::kFirstActionType, player_popup::kSecondActionType,
                                               player_popup::kPlayerRequestType};
    if (index < 0 || index >= 3) {
        return false;
    }
    const bool sent = sendPlayerAction(kButtonTypes[index], playerId_);
    if (sent) {
        ++actionsSent_;
    }
    // The popup closes even when the send failed, so a false result cannot be retried from the
    // same popup.
    close();
    return sent;
}

bool PlayerPopup::confirmPlayer() {
    const bool sent = sendOpenedPlayer(playerId_);
    if (sent) {
        ++actionsSent_;
    }
    close();
    return sent;
}

bool PlayerPopup::runAction(int kind) {
    // Checked before the call because runPlayerPopupAction also returns false for a failed send.
    // Without this test an unknown kind would close the popup: 80 leaves it open, while a 78 that
    // fails to send closes it.
    if (kind < 75 || kind > 79) {
        return false;
    }
    const bool sent = runPlayerPopupAction(kind, playerId_);
    if (sent) {
        ++actionsSent_;
    }
    close();
    return sent;
}

} // namespace ql
