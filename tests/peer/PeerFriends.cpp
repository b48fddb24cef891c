// The friend lists the local peer sends.
#include "PeerServer.h"

#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {

namespace {

// The low half of the id also sets the third value: low 20 gives id (7, 20) and 120. An empty
// gameCenterId leaves the first text unset.
void fillPlayer(PlayerInfo& info, int32_t low, int32_t status, const std::string& gameCenterId) {
    info.id = std::make_unique<LongId>(7, low);
    if (!gameCenterId.empty()) {
        info.texts[0] = std::make_unique<String>(gameCenterId.c_str());
    }
    info.values[1] = status;
    info.values[2] = 100 + low;
}

} // namespace

// Kind 0 ignores gameCenterIds and builds its rows from the fixed tables; other kinds add a row
// for each given id. Lows start at 20 for kind 0 and at 40 otherwise, and the friend request uses
// 30, so the ids stay apart while kind 0 has at most ten rows.
MessagePtr makePeerFriendList(int32_t kind, const std::vector<std::string>& gameCenterIds) {
    auto message = makeCatalogueMessage(kPeerFriendListType);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("listKind", kind);
    fields.setNumber("flagA", 1);
    // Set before the rows are added, so an empty gameCenterIds still sends a list that is present.
    fields.at("players").present = true;
    if (kind == 0) {
        // The status table sets the row count; the name and first-value tables are read at the
        // same index and must be at least as long.
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPeerFriendStatuses)); ++i) {
            if (PlayerInfo* info = playerProfile(fields.append("players"))) {
                fillPlayer(*info, 20 + i, kPeerFriendStatuses[i], std::string());
                // Named (the merged player list takes only named players), each with its first value.
                info->rowRefs = std::make_unique<NamedRowRefs>();
                info->rowRefs->name = String(kPeerFriendNames[i]);
                info->values[0] = kPeerFriendFirstValues[i];
            }
        }
    } else {
        // Moves on only when a row is filled, so two ids become lows 40 and 41.
        int32_t low = 40;
        for (const std::string& id : gameCenterIds) {
            if (PlayerInfo* info = playerProfile(fields.append("players"))) {
                if (kind == 6) {
                    // The account service's friends: the qlid is the record's sixth text.
                    fillPlayer(*info, low++, 3, std::string());
                    info->texts[5] = std::make_unique<String>(id.c_str());
                    info->rowRefs = std::make_unique<NamedRowRefs>();
                    info->rowRefs->name = String(("Peer " + id).c_str());
                } else {
                    // Here the id goes into the first text through fillPlayer, and the row gets no
                    // name.
                    fillPlayer(*info, low++, 3, id);
                }
            }
        }
    }
    return MessagePtr(message.release());
}

// Builds a single request, from a player with status 0 who is in neither friend list.
MessagePtr makePeerFriendRequests() {
    auto message = makeCatalogueMessage(kPeerFriendRequestsType);
    if (message == nullptr) {
        return nullptr;
    }
    message->fields().at("items").present = true;
    FieldRecord& item = message->fields().append("items");
    item.setNumber("value", 1);
    if (PlayerInfo* info = playerProfile(item.record("profile"))) {
        fillPlayer(*info, 30, 0, std::string());
    }
    return MessagePtr(message.release());
}

MessagePtr makePeerFriendUpdate() {
    auto message = makeCatalogueMessage(kPeerFriendUpdateType);
    if (message == nullptr) {
        return nullptr;
    }
    message->fields().setNumber("silent", 0); // not silent: the client reports the change (10504)
    if (PlayerInfo* info = playerProfile(message->fields().record("info"))) {
        // Low 20 repeats the id of the first kind 0 row in makePeerFriendList, so the two must
        // change together.
        fillPlayer(*info, 20, 4, std::string()); // the first friend goes from 3 to 4
    }
    return MessagePtr(message.release());
}

} // namespace ql
