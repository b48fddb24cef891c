// The group scenario's messages: the player's group and its members, the group results around the group
// event popup, a player profile, and the player leaving the group.
#include "PeerServer.h"

#include "net/CatalogueMessage.h"

namespace ql {

namespace {

MessagePtr groupData(int32_t statusValue, bool inGroup) {
    auto message = makeCatalogueMessage(24399);
    message->fields().setNumber("value", statusValue);
    if (inGroup) {
        FieldRecord& entry = message->fields().record("ownGroup").record("entry");
        entry.setId("id", LongId(8, kPeerGroupLow));
        entry.setText("name", String("Peer Group 1"));
        entry.setNumber("value2", 2);
    }
    return MessagePtr(message.release());
}

MessagePtr groupResult(int32_t code) {
    auto message = makeCatalogueMessage(24333);
    message->fields().setNumber("code", code);
    message->fields().setNumber("value", 60);
    return MessagePtr(message.release());
}

} // namespace

std::vector<PeerTimedMessage> makePeerGroupScript() {
    std::vector<PeerTimedMessage> script;
    script.push_back({500, groupData(7, true)});
    auto details = makeCatalogueMessage(24301);
    details->fields().setNumber("ownGroup", 1);
    FieldRecord& profile = details->fields().record("profile");
    profile.record("entry").setId("id", LongId(8, kPeerGroupLow));
    profile.at("members").present = true;
    for (int32_t low : {1, 2}) {
        FieldRecord& member = profile.append("members");
        member.setId("memberId", LongId(3, low));
        member.setNumber("roleIndex", low);
    }
    script.push_back({300, MessagePtr(details.release())});
    script.push_back({300, groupData(8, true)});
    script.push_back({300, groupResult(114)});
    script.push_back({300, groupResult(113)});
    auto profileMessage = makeCatalogueMessage(24113);
    profileMessage->fields().record("details").setId("id", LongId(3, 2));
    profileMessage->fields().record("details").setText("text", String("Peer Mate"));
    profileMessage->fields().record("details").setNumber("valueA", 1);
    script.push_back({300, MessagePtr(profileMessage.release())});
    script.push_back({300, groupData(9, false)});
    return script;
}

} // namespace ql
