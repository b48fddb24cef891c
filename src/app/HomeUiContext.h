#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/TeamRoom.h"
#include "core/LongId.h"
#include "core/String.h"
#include "files/TextPaths.h"
#include "net/MessageManager.h"

// The home's room state: the room the player is in (the last record the server sent), the room's message
// log, who has been announced as joining, the activity the player last reported, the invitations and
// join requests waiting to be shown, and the outgoing team requests queued until a room exists. One
// instance per game, made on first use and deleted with the game instance. The server's room messages
// reach it through the session's dispatcher; the game instance updates it once per frame. Without the
// popup manager, the home mode or the player's state the handlers keep the state and skip the views.
// Main thread only.

namespace ql {

class FieldRecord;
class HomeMode;
class HomeScreenHolder;
class PlayerState;

// The home room's invitation (35) and join-request (36) questions in the popup kind registry, made by the
// context from what arrived (part of registerAppPopupKinds).
void registerHomeRoomPopupKinds();

// One stream entry the server added to the held room's log (24131), kept with the log's other messages.
// Its entry id is the first id of the entry's base.
class RoomLogEntry final : public Message {
public:
    static constexpr int32_t kType = 24131;
    explicit RoomLogEntry(FieldRecord entry);
    ~RoomLogEntry() override;
    int32_t serviceId() const override { return 11; }
    int32_t messageType() const override { return kType; }
    FieldRecord& entry() { return *entry_; }
    const LongId& entryId() const;

private:
    std::unique_ptr<FieldRecord> entry_;
};

class HomeUiContext {
public:
    static HomeUiContext& getInstance();
    // The instance when it exists (never creates it).
    static HomeUiContext* findInstance();
    // Runs the destructor; the next getInstance makes a fresh one.
    static void deleteInstance();

    HomeUiContext();
    ~HomeUiContext();
    HomeUiContext(const HomeUiContext&) = delete;
    HomeUiContext& operator=(const HomeUiContext&) = delete;

    // ---- server messages ----
    // 24124: the room (its record's join requests and profiles are taken).
    void onTeamRoomMessage(std::unique_ptr<TeamRoom> room);
    // 24125: the room ended (reason 0 is a plain leave).
    void onTeamRoomLeft(int32_t reason);
    // 24129: a notice about a team request (code 0 is ignored).
    void onTeamNotice(int32_t value, int32_t code);
    // 24130: the server started the room's battle search.
    void onTeamSearchStarted(int32_t modeCode, int32_t eventValue);
    // 24589: an invitation into somebody else's room (action 1) or its withdrawal (action 0).
    void onInvitationMessage(int32_t action, TeamInvitation invitation);
    // 24319: an entry of the held room's message log was withdrawn: every entry of that id moves to
    // removedRoomMessages (in their order) and the home's panel B marks it. Nothing for another room.
    void onRoomEntryRemoved(const LongId& roomId, const LongId& entryId);
    // 24131: entries of the held room's stream, when its halves are the held room's id: each entry is
    // taken out of the message and appended to roomMessages (as a RoomLogEntry), and, with the home's
    // screen holder, added to the home's panel B list. False (the message unchanged) for another room or
    // none.
    bool onEntriesMessage(FieldRecord& fields);
    // Applies one decoded message of the seven above; false for any other type. The room (24124) and the
    // notice about a team request (24129) answer the home's code and tag requests: both end the request
    // in flight (homeRequestCounter back to 0).
    bool handleMessage(Message& message);
    // The home's code or tag request (14371, 14358) in flight while above 0: its senders set it to 1 and
    // send nothing while it is above 0.
    int32_t homeRequestCounter = 0;
    // The delivery list shown now (ids of its entries; null while none is shown) and the id of its current
    // item (-1: none).
    std::unique_ptr<std::vector<int32_t>> deliveryList;
    int32_t currentDeliveryItem = -1;

    // ---- per frame ----
    void update(float dt);
    // The context's one-second countdown: at most one join notice a second. Run by the home's per-frame
    // step while its room view is up and by the battle result while its rewards stand.
    void updateJoinNotices(float dt);
    void processInvitations();
    void showJoinRequestPopup();

    // ---- invite actions ----
    // Queues an invitation for once a room exists (a contact goes out as 14365, a group mate as 14370);
    // false when the player is already a member, already invited or the join target.
    bool invitePlayer(const LongId& player, bool isContact);
    // Asks to join the player's team (14881); the join target is held until a notice settles it.
    bool requestJoin(const LongId& player, const LongId& team, const String& name);
    // The party panel's leave button: 14880 (no body) while a room is held, then the join target asked
    // for (its id and name) is forgotten; the room itself goes when the server's 24125 says so. False
    // without a room or when nothing could be sent.
    bool leaveParty();
    bool inviteExternalContact(const LongId& contact);
    bool requestLinkShare();
    // A room action asked for by the player: the room action state decides. A free state (and a player
    // alone, with `allowAlone`) sets the pending-request flags as an invitation does; a full room and a
    // request under way are refused with a floating text; any other state is refused silently. True
    // when the flags were set.
    bool requestRoomAction(bool allowAlone = false);
    // Asks the server for a room for the entry (14350 with its id and kind; -1 and -1: the server picks).
    bool requestRoomCreation(int32_t entryId, int32_t entryKind);
    // A room asked for with a player in it, once the room action was allowed (the pending-request flag):
    // the link share is dropped, 14350 goes out with (a, b, c, 0) and the player, the flag clears and both
    // queues of waiting invitees empty. False when no request was pending.
    bool openRoomWith(int32_t a, int32_t b, int32_t c, const LongId& player);
    // The player this player asked to join last (the sent request the home's invite slot 0 shows, with
    // invitedText); null when none.
    const LongId* invitedPlayerId() const { return invitedPlayer.get(); }
    void setInvitedPlayer(const LongId& player, const String& text);
    // Forgets the sent request: the id goes, the kept text empties and, in the home with its screen, the
    // screen's selected entry and characters are refreshed.
    void clearInvitedPlayer();
    // A room request of the catalogue type with its fields set by `fill`, handed over as the context's own
    // requests are (listed in sentTypes); false when nothing could be sent.
    bool sendRoomRequest(int32_t type, const std::function<void(FieldRecord&)>& fill = nullptr);
    // The held room's member of the local player; null without a room, a home mode or a player state.
    const TeamRoom::Member* ownRoomMember() const;

    // ---- small operations ----
    void rebaselineAnnouncedMembers();
    void clearJoinTarget();
    void resetRoomBoundState();
    // The first member of the held room not announced yet; null when none.
    const TeamRoom::Member* findUnannouncedMember() const;
    // The tag of the held room's id (none without a room, or for an id without a tag).
    std::optional<String> teamRoomTag() const;
    // The tag of an id with the context's codec.
    std::optional<String> tagForId(const LongId& id) const;
    // The held room's fourth flag (its record's fourth boolean); false without a room.
    bool roomFlagD() const { return teamRoom != nullptr && teamRoom->openFlag; }

    // The held room's kind and mode as the home screen tells them apart (false without a room).
    bool roomIsKind1Mode6() const { return roomIs(1, 6, true); }
    bool roomIsKind1Mode9() const { return roomIs(1, 9, true); }
    bool roomIsKind0Mode9() const { return roomIs(0, 9, true); }
    bool roomIsKind0NotMode9() const { return roomIs(0, 9, false); }
    bool roomIsKind1NotMode6Or9() const {
        return teamRoom != nullptr && teamRoom->kind == 1 && teamRoom->modeId() != 6 && teamRoom->modeId() != 9;
    }
    // The held room's member count (1 without a room) and pending-entry count (0 without one).
    int32_t memberCount() const { return teamRoom != nullptr ? static_cast<int32_t>(teamRoom->members.size()) : 1; }
    int32_t pendingCount() const { return teamRoom != nullptr ? static_cast<int32_t>(teamRoom->invites.size()) : 0; }
    // More than one player in or invited, or a kind-1 room.
    bool isRoomShared() const {
        return memberCount() + pendingCount() > 1 || (teamRoom != nullptr && teamRoom->kind == 1);
    }
    // The room code shown for the held room (its link's tag); empty without a room.
    String roomCodeText() const;
    // Whether the held room's player is in a room of his own: false while no battle state is given;
    // true with fewer than two members; else a mode-24 room with exactly one member with an id.
    bool isSoloRoom(bool battleStatePresent) const;

    // ---- fields ----
    std::unique_ptr<TeamRoom> teamRoom;
    std::unique_ptr<std::vector<MessagePtr>> roomMessages;
    std::unique_ptr<std::vector<MessagePtr>> removedRoomMessages;
    std::unique_ptr<PlayerTagCodec> linkBuilder;
    std::deque<LongId> pendingInvitees;
    std::deque<uint8_t> pendingInviteeKinds; // nonzero: a contact (14365), zero: a group mate (14370)
    bool linkSharePending = false;
    std::deque<LongId> pendingExternalInvitees;
    bool createRequestPending = false;
    std::unique_ptr<LongId> lastRoomId;
    // The code of the room the player invited into (shown on the home screen; empty without one).
    String roomCode;
    std::unique_ptr<LongId> invitedPlayer;
    String invitedText;
    int32_t lastActivityState = -1;
    std::vector<LongId> announcedMembers;
    std::deque<TeamInvitation> invitations;
    float noticeTimer = 0.0f;
    bool roomReplyReceived = true;
    // Seconds until an invitation card may ask to join again (0 or below: it may); update counts it down.
    float joinCooldown = 0.0f;
    // The player's entry flag: while set, a reward message's item opens its popup (nothing sets it yet).
    bool playerEntryFlag = false;
    bool hasPlayerEntryFlag() const { return playerEntryFlag; }
    String joinTargetName;
    std::unique_ptr<LongId> joinTarget;
    bool forceActivityReport = false;
    int32_t lastStoredValue = -1;

    // What went out or was shown (for the status line and the tests): the reports handed to the message
    // manager, and the types of every message handed over (the first kMaxSentTypes).
    int32_t activityReportsSent = 0; // 14361
    int32_t activityClassesSent = 0; // 14366
    static constexpr size_t kMaxSentTypes = 256;
    std::vector<int32_t> sentTypes;
    String lastSentFields; // the fields of the last message handed over, as text
    int32_t joinNoticesShown = 0;
    // Following the leader: the slots just moved on, each left alone for a while afterwards (the command
    // runs at the home logic's next tick; until then the event still looks unfollowed).
    static constexpr float kFollowWaitSeconds = 1.0f;
    struct FollowWait {
        int32_t slot;
        float seconds;
    };
    std::vector<FollowWait> followWaits;
    int32_t leaderChoicesFollowed = 0;
    int32_t roomsReceived = 0;
    std::vector<String> sharedLinks; // the room links shared or sent in invitations

    // Popup kinds this state opens or reads.
    static constexpr int kInvitationPopupKind = 35;
    static constexpr int kJoinRequestPopupKind = 36;
    // Keychain entries of the room's stored state (formatted with the slot 2).
    static constexpr const char* kRoomEntryFormats[2] = {"team_room_draft_%d", "team_room_chat_%d"};
    // The activity class of 14366 for an activity state: 1 and 4 are their own, any other is 3.
    static int32_t activityClass(int32_t state) { return state == 1 || state == 4 ? state : 3; }

private:
    bool roomIs(int32_t kind, int32_t mode, bool equal) const {
        return teamRoom != nullptr && teamRoom->kind == kind && (teamRoom->modeId() == mode) == equal;
    }
    void sendQueuedRequests();
    void reportActivity();
    void followLeaderChoice(float dt);
    void follow(int32_t slotId, bool check, int32_t value);
};

// The player's activity state: what the top popup, the current mode and the home's panel show (-1 when
// nothing applies). Reported while in a room.
int32_t getActivityState();
// The keychain entry name of a per-environment setting: the prefix followed by the name of the loading
// slot's environment (the prefix alone when there is no client session).
String environmentSettingName(const char* prefix);
// The stored client value: a decimal number in the keychain entry of the loading slot's environment, read
// once a run; 2 when there is no entry or no loading state.
int32_t readSlotChoice();
// Forgets the value read (a new run, or a test).
void resetSlotChoice();
// Follows the leader's event choice: the home model's event of that kind is moved on (command 503) when
// it is open, available and (with check) of the value; true when the command was added.
bool followRoomEventChoice(int32_t slotId, bool check, int32_t value);
// Mode kinds of the event slots a room may be made for.
bool isTeamEventKind(int32_t kind);
// Whether a team popup may open over what is on screen now.
bool canShowTeamPopupNow();

} // namespace ql
