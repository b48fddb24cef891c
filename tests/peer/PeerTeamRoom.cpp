// The team room the team-room scenario plays for the client.
#include "PeerServer.h"

#include "data/DataTables.h"
#include "data/GameData.h"
#include "net/CatalogueMessage.h"

namespace ql {

namespace {

// Gives 0 for a row the table does not have; fillMember turns that into level 0, so the teammate
// then shows no choice.
int32_t characterId(int rowIndex) {
    const GameData* row = DataTables::getRow(16, rowIndex);
    return row != nullptr ? row->getGlobalId() : 0;
}

void fillMember(FieldRecord& member, const LongId& id, int32_t side, int32_t seat, int32_t character) {
    member.setId("id", id);
    member.setNumber("side", side);
    member.setNumber("seat", seat);
    member.setNumber("character", character);
    member.setNumber("level", character != 0 ? 1 : 0);
}

} // namespace

// The room comes first, so that the teammate's choice at the end refers to a member already
// listed. A message that cannot be made is left out, so the list may hold fewer than three.
std::vector<MessagePtr> makePeerTeamRoomOpening() {
    std::vector<MessagePtr> out;
    if (auto room = makeCatalogueMessage(kPeerTeamRoomType)) {
        FieldRecord& record = room->fields().record("room");
        record.setNumber("kind", kPeerTeamRoomKind);
        record.at("members").present = true;
        // Side and seat together place a member: the first two share side 0, the opponent has seat
        // 0 of side 1.
        fillMember(record.append("members"), kPeerOwnPlayerId, 0, 0, 0);
        fillMember(record.append("members"), kPeerTeammateId, 0, 1, 0);
        fillMember(record.append("members"), kPeerOpponentId, 1, 0, 0);
        out.push_back(MessagePtr(room.release()));
    }
    if (auto picking = makeCatalogueMessage(22151)) {
        picking->fields().setNumber("duration", kPeerPickingSeconds);
        out.push_back(MessagePtr(picking.release()));
    }
    // The teammate looks at the first character of the table.
    if (auto choice = makeCatalogueMessage(22157)) {
        // Side 0 and seat 1 repeat the teammate's place in the room message; only character and
        // level change.
        fillMember(choice->fields().record("member"), kPeerTeammateId, 0, 1, characterId(0));
        out.push_back(MessagePtr(choice.release()));
    }
    return out;
}

// Echoes character and pickKind back without a check against the table. Returns null when the
// message cannot be made.
MessagePtr makePeerPickAnswer(int32_t character, int32_t pickKind) {
    auto answer = makeCatalogueMessage(22152);
    if (answer == nullptr) {
        return nullptr;
    }
    answer->fields().setId("player", kPeerOwnPlayerId);
    answer->fields().setNumber("result", 0);
    answer->fields().setNumber("character", character);
    answer->fields().setNumber("closesRequest", 1);
    answer->fields().setNumber("pickKind", pickKind);
    return MessagePtr(answer.release());
}

MessagePtr makePeerRoomClosing() {
    auto notice = makeCatalogueMessage(kPeerNoticeType);
    if (notice == nullptr) {
        return nullptr;
    }
    notice->fields().setNumber("value", kPeerNoticeCode);
    notice->fields().at("texts").present = true;
    notice->fields().append("texts").setText("text", String("Rival"));
    return MessagePtr(notice.release());
}

} // namespace ql
