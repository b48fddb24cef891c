/*
 * Turns a decoded room record into a TeamRoom and answers the lookups made on it. fromRecord reads
 * fields by name, narrows numbers to 32 bits, resolves row ids through DataTables and moves the
 * request profiles out, so a record yields those only once. The find methods walk the member,
 * invite and request vectors in list order and return pointers into them, which stay good only
 * while the room lives and those vectors do not change. Where several sources can name the mode or
 * the modifier ids, modeId and shownModifierIds decide which one wins.
 */
#include "app/TeamRoom.h"

#include "data/CachedColumn.h"

#include <algorithm>

#include "core/Array.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"

namespace ql {

namespace {

// Saturates instead of wrapping: 5000000000 becomes 2147483647, where a plain cast would give the
// unrelated value 705032704.
int32_t roomInt(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The mutable overload exists so that a profile can be moved out of the record; the const one
// below serves plain reading.
FieldRecord* roomFirstRecord(FieldValue& value) {
    return value.records.empty() ? nullptr : &value.records.front();
}

const FieldRecord* roomFirstRecord(const FieldValue& value) {
    return value.records.empty() ? nullptr : &value.records.front();
}

// The profile is taken out of the message's record (the message is the room's to take).
std::unique_ptr<PlayerInfo> takeRoomProfile(FieldRecord& holder) {
    PlayerInfo* info = playerProfile(holder);
    return info != nullptr ? std::make_unique<PlayerInfo>(std::move(*info)) : nullptr;
}

// The order fixes the index in Member::values: m1 lands at 0, m13 at 12.
constexpr const char* kRoomMemberNumbers[] = {"m1", "m2", "m3", "m4", "m5", "m6", "m7",
                                          "m8", "m9", "m10", "m11", "m12", "m13"};

// The range is checked before the cast, so 4294967297 gives null instead of wrapping to row id 1.
const GameData* roomRow(int64_t globalId) {
    return globalId > 0 && globalId <= INT32_MAX ? DataTables::findRowByGlobalId(static_cast<int32_t>(globalId))
                                                 : nullptr;
}

// The settings code's separators and the modifier field's marker.
constexpr const char kCodeFieldSeparator[] = "|";
constexpr const char kCodePartSeparator[] = ":";
constexpr const char kModifierMarker[] = "M";

} // namespace

// With field 2 at 33 the scan starts at index 36; a field "M:5:0:7" there splits into M, 5, 0, 7
// and yields 5 and 7.
std::unique_ptr<std::vector<int32_t>> parseModifierIds(const String& code) {
    const StringArray fields = splitString(code, String(kCodeFieldSeparator), false);
    if (fields.count() < 6) {
        return nullptr;
    }
    const int header = fields[2].toInt();
    if (header <= 32) {
        return nullptr;
    }
    // The header value only says where the scan starts; one past the fields finds nothing.
    for (int64_t i = static_cast<int64_t>(header) + 3; i < fields.count(); ++i) {
        const String& field = fields[static_cast<int>(i)];
        // The empty test comes first; the first letter then spares other fields the second split.
        if (field.isEmpty() || field.c_str()[0] != 'M') {
            continue;
        }
        const StringArray parts = splitString(field, String(kCodePartSeparator), false);
        // The first field starting with M settles the result. A bare "M" or "Mx:3" ends the search
        // with null, even if a well-formed field follows.
        if (parts.count() <= 1 || !(parts[0] == String(kModifierMarker))) {
            return nullptr;
        }
        auto ids = std::make_unique<std::vector<int32_t>>();
        for (int p = 1; p < parts.count(); ++p) {
            if (const int id = parts[p].toInt(); id > 0) {
                ids->push_back(id);
            }
        }
        // Can be an empty list rather than null, as for "M:0", so callers must tell the two apart.
        return ids;
    }
    return nullptr;
}

// Settings win even while their modeId is still the default -1; the row and modeValue are not
// consulted then.
int32_t TeamRoom::modeId() const {
    if (settings != nullptr) {
        return settings->modeId;
    }
    return modeRow != nullptr ? getModeKind() : modeValue;
}

// n counts down only on members of the team, because the team test comes first. With teams 0, 1, 0
// and n = 1, team 0 gives the third member.
const TeamRoom::Member* TeamRoom::findMemberInTeam(int32_t team, int32_t n) const {
    for (const Member& member : members) {
        if (member.team == team && n-- == 0) {
            return &member;
        }
    }
    return nullptr;
}

// Positions of a team run through its members first, then its invites. With two members, n = 1
// gives null, n = 2 the first invite and n = 3 the second.
const TeamRoomInvite* TeamRoom::findPendingEntryInTeam(int32_t team, int32_t n) const {
    int32_t inTeam = 0;
    for (const Member& member : members) {
        inTeam += member.team == team ? 1 : 0;
    }
    if (n < inTeam) {
        return nullptr;
    }
    int32_t position = n - inTeam;
    for (const TeamRoomInvite& invite : invites) {
        if (invite.team() == team && position-- == 0) {
            return &invite;
        }
    }
    return nullptr;
}

// Stricter than findLeader: a leader whose status is 10 is passed over.
const TeamRoom::Member* TeamRoom::findActiveLeader() const {
    for (const Member& member : members) {
        if (member.status() == 1 && member.isLeader) {
            return &member;
        }
    }
    return nullptr;
}

const TeamRoom::Member* TeamRoom::findStatus1Member() const {
    if (const Member* leader = findActiveLeader()) {
        return leader;
    }
    // Walks from the back, so the member latest in the list wins; &*it turns the reverse iterator
    // into a plain pointer.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->status() == 1) {
            return &*it;
        }
    }
    return nullptr;
}

bool TeamRoom::isSlotClosed(int32_t slot) const {
    return std::find(closedSlots.begin(), closedSlots.end(), slot) != closedSlots.end();
}

// Settings count as a mode here, while hasSecondModeRef does not, unlike in differsInModeKind. For
// mode 24, ids 24 and 3 differ, but 3 and 5 do not.
bool TeamRoom::differsInMode(const TeamRoom& a, const TeamRoom& b, int32_t mode) {
    const bool aHas = a.modeRow != nullptr || a.settings != nullptr;
    const bool bHas = b.modeRow != nullptr || b.settings != nullptr;
    if (aHas != bHas) {
        return true;
    }
    return aHas && (a.modeId() == mode) != (b.modeId() == mode);
}

// Either way the caller owns a fresh list and can change it without touching the room. An explicit
// list that is empty still wins over the settings code.
std::unique_ptr<std::vector<int32_t>> TeamRoom::shownModifierIds() const {
    if (modifierIds != nullptr) {
        return std::make_unique<std::vector<int32_t>>(*modifierIds);
    }
    return settings != nullptr ? parseModifierIds(settings->getCode()) : nullptr;
}

// These are defined here because destroying a unique_ptr needs the complete PlayerInfo, which the
// header only declares.
TeamJoinRequest::TeamJoinRequest() = default;
TeamJoinRequest::~TeamJoinRequest() = default;
TeamJoinRequest::TeamJoinRequest(TeamJoinRequest&&) noexcept = default;
TeamJoinRequest& TeamJoinRequest::operator=(TeamJoinRequest&&) noexcept = default;
TeamInvitation::TeamInvitation() = default;
TeamInvitation::~TeamInvitation() = default;
TeamInvitation::TeamInvitation(TeamInvitation&&) noexcept = default;
TeamInvitation& TeamInvitation::operator=(TeamInvitation&&) noexcept = default;

// Returns a reference: the fallback is static, but the inviter's own text lasts only as long as
// the invitation holds that profile.
const String& TeamInvitation::getName() const {
    static const String kDefault("Player");
    if (inviter != nullptr && inviter->texts[0] != nullptr && !inviter->texts[0]->isEmpty()) {
        return *inviter->texts[0];
    }
    return kDefault;
}

int32_t TeamInvitation::getKind() const { return inviter != nullptr ? inviter->values[1] : -1; }

std::unique_ptr<TeamRoom> TeamRoom::fromRecord(FieldRecord& record) {
    auto room = std::make_unique<TeamRoom>();
    room->kind = roomInt(record.number("kind"));
    room->maxMembers = roomInt(record.number("valueA"));
    room->id = record.at("partyId").id;
    room->joinFlagA = record.number("flagB") != 0;
    room->joinFlagB = record.number("flagC") != 0;
    room->serverEventValue = roomInt(record.number("valueC"));
    room->serverSlotId = roomInt(record.number("valueD"));
    // Only 0 means no row here; unlike in roomRow, a negative or clamped id is still looked up.
    room->modeRow = record.number("row") != 0 ? DataTables::findRowByGlobalId(roomInt(record.number("row"))) : nullptr;
    room->hasSecondModeRef = record.at("leader").present;
    for (const FieldRecord& item : record.at("members").records) {
        Member member;
        // The field names mislead: "ready" carries the leader flag and "flag" the ready state.
        member.isLeader = item.number("ready") != 0;
        member.isReady = item.number("flag") != 0;
        member.id = item.at("playerId").id;
        if (const FieldRecord* names = roomFirstRecord(item.at("names"))) {
            if (const NamedRowRefs* refs = namedRowRefs(*names)) {
                member.name = refs->name;
                member.badgeRow = refs->rowA != 0 ? DataTables::findRowByGlobalId(refs->rowA) : nullptr;
            }
        }
        // m1 and m2 are read again by the loop below, so values[0] repeats activityState and
        // values[1] repeats team.
        member.activityState = roomInt(item.number("m1"));
        member.team = roomInt(item.number("m2"));
        member.characterRow = roomRow(item.number("rowA"));
        member.skinRow = roomRow(item.number("rowB"));
        member.itemRows = {roomRow(item.number("rowC")), roomRow(item.number("rowD"))};
        member.sideEntries = {roomRow(item.number("rowE")), roomRow(item.number("rowF"))};
        for (const char* field : kRoomMemberNumbers) {
            member.values.push_back(roomInt(item.number(field)));
        }
        room->members.push_back(std::move(member));
    }
    for (const FieldRecord& item : record.at("invitations").records) {
        TeamRoomInvite invite;
        // For invitations "fromId" is the invited player and "toId" the inviter; for the requests
        // below, "fromId" is the one asking.
        invite.invitedId = item.at("fromId").id;
        invite.inviterId = item.at("toId").id;
        invite.name = item.at("text").text;
        invite.valueA = roomInt(item.number("a"));
        invite.valueB = roomInt(item.number("b"));
        room->invites.push_back(std::move(invite));
    }
    // Iterates by mutable reference because the profile is moved out; a request without one keeps
    // a null requester.
    for (FieldRecord& item : record.at("requests").records) {
        TeamJoinRequest request;
        request.requesterId = item.at("fromId").id;
        request.addressedId = item.at("toId").id;
        if (FieldRecord* profile = roomFirstRecord(item.at("profile"))) {
            request.requester = takeRoomProfile(*profile);
        }
        room->joinRequests.push_back(std::move(request));
    }
    room->values = record.at("values").ints;
    room->openFlag = record.number("flagD") != 0;
    room->secondItemVisible = record.number("flagE") != 0;
    room->showSideCards = record.number("flagF") != 0;
    room->closedSlots = room->values;
    room->specialType = roomInt(record.number("valueE"));
    room->modeValue = roomInt(record.number("valueB"));
    // A list that is present but empty is kept, and it stops shownModifierIds from falling back to
    // the settings code.
    if (const FieldValue& extra = record.at("extraValues"); extra.present) {
        room->modifierIds = std::make_unique<std::vector<int32_t>>(extra.ints);
    }
    // Must follow the reads of valueC and valueD, or the local choice would copy the defaults of
    // 0.
    room->revertLocalChoice();
    return room;
}

const TeamRoom::Member* TeamRoom::findLeader() const {
    for (const Member& member : members) {
        if (member.isLeader) {
            return &member;
        }
    }
    return nullptr;
}

const TeamRoom::Member* TeamRoom::findMember(const LongId& player) const {
    for (const Member& member : members) {
        if (member.id == player) {
            return &member;
        }
    }
    return nullptr;
}

const TeamRoomInvite* TeamRoom::findInvite(const LongId& player) const {
    for (const TeamRoomInvite& invite : invites) {
        if (invite.invitedId == player) {
            return &invite;
        }
    }
    return nullptr;
}

const TeamJoinRequest* TeamRoom::findJoinRequest(const LongId& addressed) const {
    for (const TeamJoinRequest& request : joinRequests) {
        if (request.addressedId == addressed) {
            return &request;
        }
    }
    return nullptr;
}

// The column object is built on the first call and shared by all rooms afterwards.
int32_t TeamRoom::getModeKind() const {
    static const CachedIntColumn kTeamRoomModeKindColumn("Int1");
    return modeRow != nullptr ? kTeamRoomModeKindColumn.readCachedColumnInt(modeRow) : -1;
}

// A room with only the second reference counts as having a mode, but its kind is -1. Against a
// room of kind 24 it differs for modeKind 24 and not for 3.
bool TeamRoom::differsInModeKind(const TeamRoom& a, const TeamRoom& b, int32_t modeKind) {
    if (a.hasModeReference() != b.hasModeReference()) {
        return true;
    }
    if (!a.hasModeReference()) {
        return false;
    }
    return (a.getModeKind() == modeKind) != (b.getModeKind() == modeKind);
}

void TeamRoom::revertLocalChoice() {
    localEventValue = serverEventValue;
    localSlotId = serverSlotId;
}

// Passing both end iterators makes lists of different length unequal without reading past the
// shorter one. A changed name, team or ready flag goes unnoticed.
bool TeamRoom::sameMembers(const TeamRoom& a, const TeamRoom& b) {
    return std::equal(a.members.begin(), a.members.end(), b.members.begin(), b.members.end(),
                      [](const Member& x, const Member& y) { return x.id == y.id; });
}

bool TeamRoom::sameInvites(const TeamRoom& a, const TeamRoom& b) {
    return std::equal(a.invites.begin(), a.invites.end(), b.invites.begin(), b.invites.end(),
                      [](const TeamRoomInvite& x, const TeamRoomInvite& y) { return x.invitedId == y.invitedId; });
}

TeamInvitation teamInvitationFromRecord(FieldRecord& record) {
    TeamInvitation invitation;
    // The record's "inviterId" field is what fills the room id.
    invitation.roomId = record.at("inviterId").id;
    if (FieldRecord* profile = roomFirstRecord(record.at("profile"))) {
        invitation.inviter = takeRoomProfile(*profile);
    }
    return invitation;
}

const TeamRoomInvite* TeamRoom::findPendingEntry(const LongId& invited) const {
    for (const TeamRoomInvite& invite : invites) {
        if (invite.invitedId == invited) {
            return &invite;
        }
    }
    return nullptr;
}

bool roomHasPendingEntry(const TeamRoom* room, const LongId& invited) {
    return room != nullptr && room->findPendingEntry(invited) != nullptr;
}

} // namespace ql
