#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/GroupState.h"
#include "core/LongId.h"
#include "core/String.h"
#include "home/PayloadRecords.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"

// The server messages behind the group banner's subjects, sent through their bytes: the player's group
// member record (22161) and the group mates' teams (24364, 24365).

namespace ql::test {

// Encodes a message filled by `fill`, decodes its bytes into a fresh one and hands that to the group state.
inline int deliverGroupMessage(GroupState& state, int32_t type, const std::function<void(FieldRecord&)>& fill) {
    auto built = makeCatalogueMessage(type);
    fill(built->fields());
    built->encode();
    auto received = makeCatalogueMessage(type);
    received->setBody(built->stream().getData(), built->stream().getLength());
    if (!received->decode()) {
        return -1;
    }
    MessagePtr message(received.release());
    return state.handleMessage(message);
}

struct BannerMemberFields {
    LongId player;
    bool looking = false;
    int32_t count = 0;
    int32_t value = 0;
    LongId group; // the group it looks for (zero: the record has no group part)
};

// 22161 with a member record whose details part is the member's (nothing given: no record at all).
inline int sendMemberRecord(GroupState& state, const BannerMemberFields* member) {
    return deliverGroupMessage(state, group_requests::kTallyStatusType, [member](FieldRecord& f) {
        if (member == nullptr) {
            return;
        }
        FieldRecord& status = f.record("status");
        FieldRecord& details = status.record("player");
        details.setId("playerId", member->player);
        details.setNumber("flag", member->looking ? 1 : 0);
        details.setNumber("value5", member->count);
        details.setNumber("value6", member->value);
        if (!member->group.isZero()) {
            status.record("group").setId("groupId", member->group);
        }
    });
}

// The own group's member list (24301) naming the member, then the member record (22161) that has the
// banner advertise it.
inline void advertiseGroupMember(GroupState& state, const LongId& group, const LongId& id, const char* name) {
    deliverGroupMessage(state, group_requests::kGroupDetailsType, [&](FieldRecord& f) {
        f.setNumber("ownGroup", 1);
        FieldRecord& profile = f.record("profile");
        profile.at("members").present = true;
        FieldRecord& member = profile.append("members");
        member.setId("memberId", id);
        namedRowRefs(member.record("displayRecord"))->name = String(name);
    });
    const BannerMemberFields fields{id, false, 0, 0, group};
    sendMemberRecord(state, &fields);
}

struct BannerTeamFields {
    LongId id;
    LongId leader;
    int32_t kind = 0;
    int32_t places = 3;
    int32_t state = 1; // 1: open to join
    int32_t slot = 3;
    bool open = true;
    std::vector<std::pair<LongId, String>> members;
};

// 24364 with the teams (after emptying the kept ones when `reset`).
inline int sendTeams(GroupState& state, const std::vector<BannerTeamFields>& teams, bool reset = false) {
    return deliverGroupMessage(state, group_requests::kMemberStatusesType, [&](FieldRecord& f) {
        f.setNumber("reset", reset ? 1 : 0);
        f.at("statuses").present = true;
        for (const BannerTeamFields& fields : teams) {
            GroupMemberStatus* team = groupMemberStatus(f.append("statuses"));
            team->id = fields.id;
            team->idA = fields.leader;
            team->a = fields.kind;
            team->b = fields.places;
            team->c = fields.state;
            team->d = fields.slot;
            team->lastFlag = fields.open;
            for (const auto& [id, name] : fields.members) {
                auto member = std::make_unique<MemberIdentity>();
                member->id = std::make_unique<LongId>(id);
                member->identity = std::make_unique<NamedRowRefs>();
                member->identity->name = name;
                team->members.push_back(std::move(member));
            }
        }
    });
}

// 24365: the team of the id goes.
inline int removeTeam(GroupState& state, const LongId& id) {
    return deliverGroupMessage(state, group_requests::kMemberStatusRemovedType,
                               [&id](FieldRecord& f) { f.setId("playerId", id); });
}

// No member record and no teams: the banner has nothing to advertise.
inline void clearBannerSubjects(GroupState& state) {
    sendMemberRecord(state, nullptr);
    sendTeams(state, {}, true);
}

} // namespace ql::test
