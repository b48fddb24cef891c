/*
 * Builds what the group banner can show from decoded server records: one function reads a single
 * member record, the other two scan the mates' teams. Both scans share one test for an open team,
 * so the event and the free-places answer agree on which teams count. Nothing is kept between
 * calls; the caller owns each returned object, while the rows inside an event are plain pointers
 * it does not own.
 */
#include "app/GroupBannerSubjects.h"

#include <climits>

#include "app/GroupMemberRow.h"
#include "app/GroupRecords.h"
#include "data/DataTables.h"
#include "home/PayloadRecords.h"
#include "home/ProfileRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"

namespace ql::group_banner {

namespace {

// The team state value of a team open to join.
constexpr int32_t kOpenTeam = 1;
// The table whose rows are the event entries.
constexpr int kEntryTable = 48;

// The result points into the record, so it lasts only as long as that record is neither changed
// nor destroyed.
const FieldRecord* part(const FieldRecord& record, const char* name) {
    const FieldValue& value = record.at(name);
    return value.present && !value.records.empty() ? &value.records.front() : nullptr;
}

// A number outside the 32-bit range becomes 0 instead of being cut: 4294967297 gives 0, not 1.
int32_t int32Of(const FieldRecord& record, const char* name) {
    const int64_t value = record.number(name);
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

const GroupMemberStatus* openTeam(FieldRecord& holder) {
    const GroupMemberStatus* team = groupMemberStatus(holder);
    return team != nullptr && team->c == kOpenTeam ? team : nullptr;
}

} // namespace

std::unique_ptr<GroupBannerMember> memberOf(const FieldRecord* memberRecord, const GroupMemberList* members,
                                            const LongId& currentGroup) {
    const FieldRecord* details = memberRecord != nullptr ? part(*memberRecord, "player") : nullptr;
    if (details == nullptr) {
        return nullptr;
    }
    auto member = std::make_unique<GroupBannerMember>();
    member->playerId = details->at("playerId").id;
    member->looking = details->number("flag") != 0;
    member->count = int32Of(*details, "value5");
    member->value = int32Of(*details, "value6");
    const FieldRecord* group = part(*memberRecord, "group");
    // The zero test comes first because a player without a group would otherwise match a record
    // whose group id is zero too.
    member->second = group != nullptr && !currentGroup.isZero() && group->at("groupId").id == currentGroup;
    if (members != nullptr) {
        // The first entry with the id decides. With no match the name stays empty and the member
        // stays visible.
        for (const GroupMember& listed : *members) {
            if (listed.id() != member->playerId) {
                continue;
            }
            if (const NamedRowRefs* names = listed.displayRecord()) {
                member->name = names->name;
            }
            member->visible = !listed.unavailable();
            break;
        }
    }
    return member;
}

std::unique_ptr<GroupBannerEvent> eventOf(std::vector<FieldRecord>& teams) {
    for (FieldRecord& holder : teams) {
        const GroupMemberStatus* team = openTeam(holder);
        if (team == nullptr) {
            continue;
        }
        auto event = std::make_unique<GroupBannerEvent>();
        event->hostId = team->idA;
        event->kind = team->a;
        event->capacity = team->b;
        event->secondValue = team->b;
        event->entryId = team->d;
        event->visible = team->lastFlag ? 1 : 0;
        event->secondRow = team->row;
        // A negative entry slot means no entry, so the table is not asked.
        event->entryRow = team->d >= 0 ? DataTables::getRow(kEntryTable, team->d) : nullptr;
        event->memberNames.reserve(team->members.size());
        for (const auto& member : team->members) {
            // A member without an identity still adds an empty name. The member count is the size
            // of this list, so skipping one of 4 would make a full team look like 3 of 4.
            const bool named = member != nullptr && member->identity != nullptr;
            event->memberNames.push_back(named ? member->identity->name : String());
            event->entriesPass = event->entriesPass || (member != nullptr && member->id != nullptr &&
                                                        isOwnPlayerId(*member->id));
        }
        // Set after the loop, because the count comes from the names just added.
        event->teamSize = event->memberCount();
        return event;
    }
    return nullptr;
}

bool hasFreePlaces(std::vector<FieldRecord>& teams) {
    for (FieldRecord& holder : teams) {
        const GroupMemberStatus* team = openTeam(holder);
        // Compared as signed 64-bit numbers, so a negative number of places is not taken for a
        // huge unsigned one. A team with 4 of 4 is passed over and the scan goes on; 3 of 4 ends
        // it.
        if (team != nullptr && static_cast<int64_t>(team->members.size()) < team->b) {
            return true;
        }
    }
    return false;
}

} // namespace ql::group_banner
