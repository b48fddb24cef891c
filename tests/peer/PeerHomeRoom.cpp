// The home room the home-room scenario plays for the client.
#include "PeerServer.h"

#include <cstdlib>
#include <string>

#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {

namespace {

// Builds the messages of a home room and puts them in order: the room with two members, the same
// room with a third, then three messages that carry numbers alone. Both room messages hold this
// id, so the second describes the room already sent. The two builders look up a message by type
// number and give null when the catalogue has none.
const LongId kPeerHomeRoomId{77, 1};

// QL_PEER_ROOM_KIND=1: the room is of kind 1 (its view lays out member slots), with place 4 closed and the
// modifiers 1 and 2.
bool kindOneRoom() {
    // The variable is read at each call. An unset one gives null, which must be tested before a
    // std::string is built from it; a text other than exactly "1", such as "01", means kind 0.
    const char* kind = std::getenv("QL_PEER_ROOM_KIND");
    return kind != nullptr && std::string(kind) == "1";
}

MessagePtr makeRoom(bool withThird) {
    auto message = makeCatalogueMessage(24124);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& room = message->fields().record("party");
    room.setNumber("kind", kindOneRoom() ? 1 : 0);
    if (kindOneRoom()) {
        room.at("values").present = true;
        room.at("values").ints = {4};
        room.at("extraValues").present = true;
        room.at("extraValues").ints = {1, 2};
    }
    room.setNumber("valueA", 3);
    room.setId("partyId", kPeerHomeRoomId);
    room.setNumber("valueC", 11);
    room.setNumber("valueD", 2);
    // The room's mode: the showdown row of table 48 (kind 6), when the peer has the tables.
    if (const GameData* mode = DataTables::getRow(48, 2)) {
        room.setNumber("row", mode->getGlobalId());
    }
    // Marking the list present is separate from filling it; the loop below appends two or three
    // records.
    room.at("members").present = true;
    struct Member {
        LongId id;
        bool leader;
        int32_t state;
        const char* name;
    };
    const Member members[] = {{kPeerOwnPlayerId, true, 0, "Sample Player"},
                              {kPeerTeammateId, false, 3, "Mate"},
                              {kPeerOpponentId, false, 3, "Rival"}};
    for (const Member& m : members) {
        // Leaving the loop here works because this member is the last in the array; one added
        // after it would be dropped as well.
        if (!withThird && m.id == kPeerOpponentId) {
            break;
        }
        FieldRecord& member = room.append("members");
        member.setNumber("ready", m.leader ? 1 : 0);
        member.setId("playerId", m.id);
        member.setNumber("m1", m.state);
        if (NamedRowRefs* names = namedRowRefs(member.record("names"))) {
            names->name = String(m.name);
        }
    }
    // Both lists are sent as present but empty.
    room.at("invitations").present = true;
    room.at("requests").present = true;
    return MessagePtr(message.release());
}

MessagePtr makeNumbers(int32_t type, std::initializer_list<std::pair<const char*, int64_t>> values) {
    auto message = makeCatalogueMessage(type);
    if (message == nullptr) {
        return nullptr;
    }
    // The names must be field names of the message type asked for, as they are passed on
    // unchanged.
    for (const auto& [name, value] : values) {
        message->fields().setNumber(name, value);
    }
    return MessagePtr(message.release());
}

} // namespace

std::vector<PeerTimedMessage> makePeerHomeRoomScript() {
    std::vector<PeerTimedMessage> script;
    script.push_back({1500, makeRoom(false)});
    script.push_back({300, makeRoom(true)});
    script.push_back({300, makeNumbers(24129, {{"subject", 4}, {"result", kPeerRoomNoticeCode}})});
    script.push_back({300, makeNumbers(24130, {{"a", 0}, {"b", kPeerRoomSearchMode}, {"c", 11}})});
    script.push_back({300, makeNumbers(24125, {{"reason", 0}})});
    return script;
}

} // namespace ql
