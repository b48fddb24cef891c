// The group the group scenario plays for the client: the player's group data (24399) with a group, its
// member list (24301 of the own group), a group mate's team (24364), two entries of the group's stream
// (24311), the same group again, group results (24333) that close and open the group event popup, a
// ranking list (24403) of kind 3, a player profile (24113), the event popup once more, and the group data
// without a group (the player left). Every message is built through the
// catalogue.
#include "PeerServer.h"

#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {

namespace {

MessagePtr makeGroupData(bool withGroup, int32_t value) {
    auto message = makeCatalogueMessage(24399);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("value", value);
    if (withGroup) {
        FieldRecord& entry = fields.record("ownGroup").record("entry");
        entry.setId("id", kPeerGroupId);
        entry.setText("name", String(kPeerGroupName));
        entry.setNumber("value1", static_cast<int64_t>(std::size(kPeerGroupMembers)));
    }
    return MessagePtr(message.release());
}

MessagePtr makeOwnGroupDetails() {
    auto message = makeCatalogueMessage(24301);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("ownGroup", 1);
    FieldRecord& profile = fields.record("profile");
    FieldRecord& entry = profile.record("entry");
    entry.setId("id", kPeerGroupId);
    entry.setText("name", String(kPeerGroupName));
    profile.at("members").present = true;
    int32_t score = 30;
    for (const LongId& id : kPeerGroupMembers) {
        FieldRecord& member = profile.append("members");
        member.setId("memberId", id);
        member.setNumber("score", score);
        score -= 10;
    }
    return MessagePtr(message.release());
}

// A group mate's team (24364), which stays when the player leaves the group.
MessagePtr makeMateTeam() {
    auto message = makeCatalogueMessage(24364);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& fields = message->fields();
    fields.at("statuses").present = true;
    if (GroupMemberStatus* team = groupMemberStatus(fields.append("statuses"))) {
        team->id = kPeerTeammateId;
        team->c = 1;
    }
    return MessagePtr(message.release());
}

// Two entries of the group's stream (24311), which go when the player leaves the group.
MessagePtr makeStreamEntries() {
    auto message = makeCatalogueMessage(24311);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& fields = message->fields();
    fields.at("entries").present = true;
    for (int32_t low = 1; low <= kPeerGroupStreamEntries; ++low) {
        fields.append("entries", 3).record("base").setId("firstId", LongId(kPeerGroupId.high, low));
    }
    return MessagePtr(message.release());
}

MessagePtr makeGroupResult(int32_t code) {
    auto message = makeCatalogueMessage(24333);
    if (message == nullptr) {
        return nullptr;
    }
    message->fields().setNumber("code", code);
    message->fields().setNumber("value", kPeerGroupResultSeconds);
    return MessagePtr(message.release());
}

MessagePtr makePlayerProfile() {
    auto message = makeCatalogueMessage(24113);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& details = message->fields().record("details");
    details.setId("id", kPeerTeammateId);
    details.setText("text", String("Mate"));
    return MessagePtr(message.release());
}

} // namespace

std::vector<PeerTimedMessage> makePeerGroupScript() {
    // The gaps leave a client driven by touch time to close the home's entry popups first, and to open a
    // paged popup before the ranking list comes.
    std::vector<PeerTimedMessage> script;
    script.push_back({1500, makeGroupData(true, 5)});
    script.push_back({400, makeOwnGroupDetails()});
    script.push_back({300, makeMateTeam()});
    script.push_back({300, makeStreamEntries()});
    script.push_back({600, makeGroupData(true, 6)});
    script.push_back({600, makeGroupResult(kPeerGroupClosesEvent)});
    script.push_back({2500, makeGroupResult(kPeerGroupOpensEvent)});
    script.push_back({800, makeGroupResult(kPeerGroupOpensEvent)});
    script.push_back({800, makeGroupResult(kPeerGroupClosesEvent)});
    script.push_back({4000, makePeerRankingList(kPeerGroupRankingKind)});
    script.push_back({600, makePlayerProfile()});
    // Left open for the player to close by its button.
    script.push_back({600, makeGroupResult(kPeerGroupOpensEvent)});
    script.push_back({kPeerGroupLeaveAfterMs, makeGroupData(false, 0)});
    return script;
}

} // namespace ql
