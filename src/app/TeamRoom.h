#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// The home room: the small group of players a player gathers on the home screen before a battle search.
// The server owns the room and sends it whole (24124); the client keeps the last record it received
// (HomeUiContext) and reads it here. Built from the catalogue's decoded record, so every count and text
// has already been checked against the message's bytes. Not the ban-and-pick room of a team battle
// (home/TeamRoomState.h). Main thread only.

namespace ql {

class FieldRecord;
class GameData;
class PlayerInfo;

// An invitation the room has sent out: the invited player first, then the inviting member. The room view
// shows it as a pending entry: its name, its state (valueA) and the team it waits for (valueB).
struct TeamRoomInvite {
    LongId invitedId;
    LongId inviterId;
    String name;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t state() const { return valueA; }
    int32_t team() const { return valueB; }
};

// The settings a room was made with: its mode, a row, the settings code (fields split at '|', the
// modifier field 'M' with its ids after ':'), a variant value 0 to 7. The 24124 record carries none; the
// settings popup's confirmation gives them to the held room.
struct RoomSettings {
    LongId id; // the settings' identity (12110 names it)
    int32_t modeId = -1;
    const GameData* row = nullptr;
    String code;
    int32_t variant = 0;
    // A copy of the code; empty when the settings have none.
    String getCode() const { return code; }
    // Back to settings of nothing: no id, mode -1, no row, no code, variant 0.
    void clear() { *this = RoomSettings(); }
};

// The modifier ids of a settings code: null when the code has fewer than 6 fields, its header value
// (field 2) is 32 or less, no field from the header value + 3 on starts with 'M', or that field's first
// part is not the marker; else the ids above 0 of its further parts, in order.
std::unique_ptr<std::vector<int32_t>> parseModifierIds(const String& code);

// A player asking to join, addressed to one member of the room.
struct TeamJoinRequest {
    LongId requesterId;
    LongId addressedId;
    std::unique_ptr<PlayerInfo> requester;
    TeamJoinRequest();
    ~TeamJoinRequest();
    TeamJoinRequest(TeamJoinRequest&&) noexcept;
    TeamJoinRequest& operator=(TeamJoinRequest&&) noexcept;
};

// An invitation into somebody else's room (24589): the room and the inviting player.
struct TeamInvitation {
    LongId roomId;
    std::unique_ptr<PlayerInfo> inviter;
    TeamInvitation();
    ~TeamInvitation();
    TeamInvitation(TeamInvitation&&) noexcept;
    TeamInvitation& operator=(TeamInvitation&&) noexcept;
    // The inviter's display name; "Player" when the record has none.
    const String& getName() const;
    // The record's kind (its second value): kind 5 is a single player's invitation.
    int32_t getKind() const;
    static constexpr int32_t kSinglePlayerKind = 5;
};

class TeamRoom {
public:
    struct Member {
        bool isLeader = false; // the record's first flag
        bool isReady = false;  // its second flag: the member is ready, the home's buttons are locked
        LongId id;
        String name;               // the display record's name
        const GameData* badgeRow = nullptr; // the display record's row A: the badge beside the name
        int32_t activityState = 0; // the activity state the member last reported (its status: 1, 10)
        std::vector<int32_t> values; // the further numbers the room view shows
        int32_t team = 0;
        const GameData* characterRow = nullptr;
        const GameData* skinRow = nullptr;
        std::array<const GameData*, 2> itemRows{};   // table-23 rows (params 4 and 5)
        std::array<const GameData*, 2> sideEntries{};
        int32_t status() const { return activityState; }
    };

    int32_t kind = 0; // 1: the view stays on the home screen
    int32_t maxMembers = 0;
    LongId id;
    bool joinFlagA = false;
    bool joinFlagB = false;
    // The server's event choice and the room view's local one (same meaning).
    int32_t serverEventValue = 0;
    int32_t serverSlotId = 0;
    int32_t localEventValue = -1;
    int32_t localSlotId = -1;
    const GameData* modeRow = nullptr; // a row of the modes table
    bool hasSecondModeRef = false;
    std::vector<Member> members;
    std::vector<TeamRoomInvite> invites;
    std::vector<TeamJoinRequest> joinRequests;
    std::vector<int32_t> values;
    bool openFlag = false; // the trailing flag the own team entry of the social list copies
    bool chatOn = true;    // the room's chat flag: the room chat shows chat texts only while it is set
    // What the room view shows: the second item card's visibility, the side cards allowed, the closed
    // slot indices, the special presentation (30, 31, 32; 0 ordinary), the mode value without a row, the
    // explicit modifier ids (none: the settings code's), the settings (none from the wire).
    bool secondItemVisible = true;
    bool showSideCards = true;
    std::vector<int32_t> closedSlots;
    int32_t specialType = 0;
    int32_t modeValue = 0;
    std::unique_ptr<std::vector<int32_t>> modifierIds;
    std::unique_ptr<RoomSettings> settings;
    // The room's entry: the one chosen now (id, kind, mode id and row) and the room's own, which
    // restoreEntryChoice brings back.
    int32_t chosenEntryId = -1;
    int32_t chosenEntryKind = -1;
    int32_t chosenModeId = -1;
    const GameData* entryRow = nullptr;
    int32_t ownEntryId = -1;
    int32_t ownEntryKind = -1;
    int32_t ownModeId = -1;
    const GameData* ownEntryRow = nullptr;
    // The row replaces the settings copy (a null row is ignored).
    void setEntryRow(const GameData* row) {
        if (row == nullptr) {
            return;
        }
        settings.reset();
        entryRow = row;
    }
    void restoreEntryChoice() {
        chosenEntryId = ownEntryId;
        chosenEntryKind = ownEntryKind;
        chosenModeId = ownModeId;
        entryRow = ownEntryRow;
    }

    // The room of a decoded 24124 record (its "party" record); the join requests' profiles are taken out of
    // it. The local choice starts at the server's.
    static std::unique_ptr<TeamRoom> fromRecord(FieldRecord& record);

    // The first member with the leader flag; null when none has it.
    const Member* findLeader() const;
    const Member* findMember(const LongId& player) const;
    const TeamRoomInvite* findInvite(const LongId& player) const;
    // The first join request addressed to the member; null when none.
    const TeamJoinRequest* findJoinRequest(const LongId& addressed) const;
    // The mode kind of the mode row (its kind column); -1 without a row.
    int32_t getModeKind() const;
    bool hasModeReference() const { return modeRow != nullptr || hasSecondModeRef; }
    // Exactly one room has a mode reference, or both have one and exactly one derives the kind.
    static bool differsInModeKind(const TeamRoom& a, const TeamRoom& b, int32_t modeKind);
    // ---- the room view's queries ----
    // The settings' mode id when there are settings; else the mode row's kind when there is a row; else
    // the mode value.
    int32_t modeId() const;
    // The n-th member (0-based, in list order) of the team; null when none.
    const Member* findMemberInTeam(int32_t team, int32_t n) const;
    // The pending entry at position n of the team: the (n - members of the team)-th invite of that team;
    // null when none (and when n is below the team's member count).
    const TeamRoomInvite* findPendingEntryInTeam(int32_t team, int32_t n) const;
    // The first pending entry (invite) of the invited player; null when none.
    const TeamRoomInvite* findPendingEntry(const LongId& invited) const;
    // The first member of status 1 with the leader flag; null when none.
    const Member* findActiveLeader() const;
    // findActiveLeader; else the last member of status 1; else null.
    const Member* findStatus1Member() const;
    bool isMode24() const { return kind == 1 && modeId() == 24; }
    bool isMemberReady(const LongId& player) const {
        const Member* member = findMember(player);
        return member != nullptr && member->isReady;
    }
    bool hasMember(const LongId& player) const { return findMember(player) != nullptr; }
    bool isSlotClosed(int32_t slot) const;
    // Whether replacing a by b enters or leaves the mode: neither with a row nor settings, false; exactly
    // one with either, true; else whether exactly one of the two mode ids is the mode.
    static bool differsInMode(const TeamRoom& a, const TeamRoom& b, int32_t mode);
    // The modifier ids to show: the explicit list; else those of the settings code; else none (null).
    std::unique_ptr<std::vector<int32_t>> shownModifierIds() const;

    // The local event choice set back to the server's.
    void revertLocalChoice();
    // Busy for invitations: more than one member, any invite, or kind 1.
    bool isBusy() const { return members.size() > 1 || !invites.empty() || kind == 1; }
    bool isFull() const { return maxMembers > 0 && static_cast<int32_t>(members.size()) >= maxMembers; }
    // The same players in the same order (members by id, invites by invited id).
    static bool sameMembers(const TeamRoom& a, const TeamRoom& b);
    static bool sameInvites(const TeamRoom& a, const TeamRoom& b);
};

// The invitation of a decoded 24589 "invitation" record (its profile taken out of it).
TeamInvitation teamInvitationFromRecord(FieldRecord& record);

// Whether the room holds a pending entry of the invited player (false without a room).
bool roomHasPendingEntry(const TeamRoom* room, const LongId& invited);

} // namespace ql
