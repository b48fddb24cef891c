#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "core/TextUtilities.h"

namespace ql {

class GameData;
class HomeLogic;

// One of a member's two equipment selections: the chosen row and its value (1 when the character's
// selection group offers the row).
struct TeamRoomSelection {
    const GameData* row = nullptr;
    int32_t value = 0;
    bool operator==(const TeamRoomSelection&) const = default;
};

// One character a room member owns, as the server describes it: the character's GlobalId, its level, the
// member's item totals of params 4 and 5 for it and the value of its entry in the member's home list.
struct TeamMemberCharacter {
    int32_t characterId = 0;
    int32_t level = 0;
    int32_t kind4Total = 0;
    int32_t kind5Total = 0;
    int32_t entryValue = 0;
};

// One seat of the team room: the member's id, side (0 or 1) and seat (0 to 2), the character picked
// (a row of table 16, none when nothing is selected) with its level, its two equipped items (the
// player's table-23 rows of params 4 and 5) and its two selections, whether it is locked, and the
// characters the member owns (the ones that may be suggested to it, with their stats). A member is a plain
// value: copying one gives a record that shares nothing with its source.
struct TeamRoomMember {
    LongId playerId;
    bool hasProfile = false;
    String name; // the profile's display name (as sent; the screens strip it before showing it)
    int32_t modeValue = 0;
    int32_t side = 0;
    int32_t seat = 0;
    const GameData* character = nullptr;
    int32_t level = 0;
    const GameData* extraRow = nullptr; // carried unchanged
    const GameData* variantA = nullptr; // equipped item of param 4
    const GameData* variantB = nullptr; // equipped item of param 5
    std::array<TeamRoomSelection, 2> selections{};
    bool locked = false;
    std::vector<TeamMemberCharacter> characters;

    // The owned character of that GlobalId; null when the member does not own it.
    const TeamMemberCharacter* findCharacter(int32_t characterId) const {
        for (const TeamMemberCharacter& owned : characters) {
            if (owned.characterId == characterId) {
                return &owned;
            }
        }
        return nullptr;
    }

    // Replaces the profile (an empty name still counts as a profile).
    void setProfile(const String& profileName) {
        hasProfile = true;
        name = profileName;
    }
    // No character, no items, both selections empty.
    void clearChoice() {
        character = nullptr;
        variantA = variantB = nullptr;
        selections = {};
    }
};

// The room record of message 22150 besides its members: the server's key (both 0 for a room built on the
// device), the arena row the room popup shows, the room kind (sent back with every selection; kinds 16 and
// 17 word some texts differently) and a further value carried unchanged.
struct TeamRoomInfo {
    int64_t keyFirst = 0;
    int64_t keySecond = 0;
    const GameData* mapRow = nullptr;
    int32_t kind = 0;
    int32_t value = 0;
};

// What the player's character and equipment message carries (the loadout sent before the battle).
struct TeamRoomLoadout {
    const GameData* character = nullptr;
    const GameData* itemRow4 = nullptr;
    const GameData* itemRow5 = nullptr;
    TeamRoomSelection gear0;
    TeamRoomSelection gear1;
};

// What the network layer sends for the room (pick, swap requests and answers, suggestions). The state
// calls it; the messages themselves are built there.
class TeamRoomSender {
public:
    virtual ~TeamRoomSender() = default;
    virtual void sendPick(const GameData* character, int pickKind) = 0;
    virtual void sendSwapRequest(int64_t playerId) = 0;
    virtual void sendSwapWithdrawal(int64_t playerId) = 0;
    virtual void sendSwapAnswer(bool accept, int64_t playerId) = 0;
    virtual void sendSuggestion(int64_t playerId, int32_t characterId) = 0;
    // The selection message: the room kind, the character, tentative (a preview) or final.
    virtual void sendSelection(int32_t /*roomKind*/, const GameData* /*character*/, bool /*tentative*/) {}
    virtual void sendLoadout(const TeamRoomLoadout& /*loadout*/) {}
};

// Notices the screens show (floating texts by code) and list changes they refresh on.
class TeamRoomListener {
public:
    virtual ~TeamRoomListener() = default;
    // A refusal or result code to show; kind tells which family (see TeamRoomState::Notice).
    virtual void onNotice(int /*notice*/, int /*code*/) {}
    virtual void onRequestListsChanged() {}
    virtual void onCardsChanged() {}
    virtual void onSuggestionTargetChanged(int64_t /*playerId*/) {}
    // The popups of the room, told rather than opened (the screens own them): a room arrived while none
    // was held (the room-found popup gives way to the draft popup); a handled notification changed what
    // the draft popup shows (it refreshes); a teammate suggested a character to the player (a floating
    // text with the sender and the character, and the suggestion sound); the room closed (every room
    // popup closes and the text shows).
    virtual void onRoomArrived() {}
    virtual void onDraftChanged(int32_t /*messageCount*/) {}
    virtual void onSuggestionReceived(int64_t /*fromPlayerId*/, int32_t /*characterId*/) {}
    virtual void onRoomClosed() {}
    // A teammate withdrew the swap request he had sent to the player.
    virtual void onSwapRequestWithdrawn(int64_t /*playerId*/) {}
    // The player's suggestion of a character went to a teammate (told by the draft card press once the
    // suggestion is sent and the teammate deselected).
    virtual void onSuggestionSent(int64_t /*targetPlayerId*/, const GameData* /*character*/) {}
};

// The process-wide listener told that a team room ended (the server closed it), with the arena row the room
// was held for (none when the room had none). Not owned; null (the default) tells no one.
class RoomEndListener {
public:
    virtual ~RoomEndListener() = default;
    virtual void onRoomEnded(const GameData* mapRow) = 0;
};
void setRoomEndListener(RoomEndListener* listener);
RoomEndListener* roomEndListener();

// The client's record of the team room before a team battle: two sides of three seats, the picking phase
// and its turn, the locked and tentative picks per seat, the swap requests and the suggestions.
//
// The network layer feeds it with the room's notifications, already decoded (the on... operations), and
// the screens call its pick and swap operations and its queries. Every side and seat that arrives from the
// server is checked (side 0..1, seat 0..2): a notification naming another seat changes no seat. Player ids in
// the request lists are LongId values packed as high * 2^32 + low. Main thread only.
class TeamRoomState {
public:
    enum Phase : int { kNoRoom = 0, kFreePicking = 1, kTurns = 2, kClosed = 3 };
    // The refusals and results the screens show as floating texts (teamRoomNoticeText words them):
    // kPickRefused carries the pick answer's code, kOwnChangeResult the code of the server's answer to the
    // player's selection; the others carry 0.
    enum Notice : int { kPickRefused = 1, kNotPickingNow = 2, kWaitForPick = 3, kCharacterTaken = 4,
                        kLockedByOther = 5, kSwapRefused = 6, kOwnChangeResult = 7, kNotReleased = 8,
                        kNotOwned = 9, kLockedIn = 10, kNotYourTurn = 11 };
    static constexpr int kSides = 2;
    static constexpr int kSeats = 3;

    struct Suggestion {
        int64_t from;
        int64_t to;
        int32_t characterId;
        bool operator==(const Suggestion&) const = default;
    };

    TeamRoomState() = default;

    static bool isSeatValid(int32_t side, int32_t seat) { return side >= 0 && side < kSides && seat >= 0 && seat < kSeats; }
    static int64_t packId(const LongId& id) {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(id.high)) << 32) |
                                    static_cast<uint32_t>(id.low));
    }

    void setOwnId(const LongId& id) { ownId_ = id; }
    void setSender(TeamRoomSender* sender) { sender_ = sender; }
    void setListener(TeamRoomListener* listener) { listener_ = listener; }
    // The home logic that says which characters the player may use and owns, and fills a member's
    // equipment for a character; without one every character counts as usable and owned and a selection
    // changes only the character.
    void setHomeLogic(const HomeLogic* logic) { logic_ = logic; }
    const HomeLogic* getHomeLogic() const { return logic_; }

    // ---- the room and its members ----
    // A new room's members (replacing the room); the picking fields stay.
    void setRoom(std::vector<TeamRoomMember> members, const TeamRoomInfo& info = {});
    // The room message: counted like every notification, then setRoom.
    void onRoom(std::vector<TeamRoomMember> members, const TeamRoomInfo& info) {
        countMessage();
        setRoom(std::move(members), info);
    }
    // The room message without a room record: counted, the room and its members go and the pending
    // request is released; the phase, the picks and the lists stay.
    void onRoomRecordMissing();
    bool hasRoom() const { return hasRoom_; }
    const TeamRoomInfo& getRoomInfo() const { return info_; }
    // Puts the record in place of the member with the same side and seat; a record of an invalid seat or of
    // a seat the room has no member at is dropped (false): the room's seats are fixed by setRoom.
    bool putMember(const TeamRoomMember& member);
    const TeamRoomMember* findMember(const LongId& id) const;
    // The member whose packed id is id; null when none.
    const TeamRoomMember* findMemberByPackedId(int64_t id) const;
    const std::vector<TeamRoomMember>& getMembers() const { return members_; }
    const LongId& getOwnId() const { return ownId_; }
    const TeamRoomMember* ownMember() const { return findMember(ownId_); }
    int32_t ownSide() const;

    // ---- notifications ----
    void onSeatsSwapped(const TeamRoomMember& first, const TeamRoomMember& second);
    void onFreePicking(int32_t markedSide, int32_t markedSeat, int32_t duration, int64_t now);
    void onPickResult(const LongId& member, int32_t result, const GameData* character, int pickKind, bool closesRequest);
    // The locked pick of every member, by member id; members the list leaves out have none.
    void onLockedPicks(const std::vector<std::pair<LongId, const GameData*>>& picks);
    void onTurn(const TeamRoomMember& member, int32_t markedSide, int32_t markedSeat, int32_t duration, int64_t now);
    void onMemberChanged(const TeamRoomMember& member);
    // A member's unconfirmed choice changed. A record for the player's own seat is taken only when it
    // has the character the player holds (the player's newer preview stands otherwise); a record of
    // another seat replaces that member and the own choice is checked against it.
    void onMemberChoiceChanged(const TeamRoomMember& member);
    // A room notification whose content was unusable (a record missing): only counted.
    void onUnusableMessage() { countMessage(); }
    void onPickingClosed(int32_t duration, int64_t now);
    void onMarks(const std::vector<LongId>& marked);
    void onOwnRequestEnded(int64_t id, bool refused);
    void onIncomingRequest(int64_t id);
    void onIncomingRequestWithdrawn(int64_t id);
    void onSuggestion(int64_t from, int64_t to, int32_t characterId);
    // The server closed the room: members, picks, requests and suggestions are dropped and the phase
    // returns to kNoRoom; the listener hears onRoomClosed, then the room-end listener gets the room's
    // arena row.
    void onRoomClosed();
    // The server's answer to the player's own selection: when the own member still has expectedCharacter,
    // it takes character (often none) unlocked; the result code is then told (kOwnChangeResult).
    void onOwnChangeResult(int32_t result, const GameData* expectedCharacter, const GameData* character,
                           bool closesRequest);
    // The member's character was taken away: every member with the id keeps no character, unlocked.
    void onPickCleared(const LongId& id);

    // ---- the player's operations ----
    // Sends a pick (pickKind 0 locks, 1 is tentative); false (with a notice) outside free picking or while
    // a locking pick waits for its answer.
    bool sendPick(const GameData* character, int pickKind);
    void requestSwap(int64_t id);
    void answerSwapRequest(bool accept, int64_t id);
    void withdrawSwapRequest(int64_t id);
    void suggestCharacter(int64_t id, const GameData* character);
    // Tells the listener that a suggestion went to a teammate (the draft popup's card press).
    void tellSuggestionSent(int64_t id, const GameData* character);
    // Previews a character for the player's own member (a tentative selection): only in phases 1 and 2
    // with an own member; refused (kLockedIn) once the member is locked. The own member takes the character
    // with its equipment, unlocked.
    void selectCharacter(const GameData* character);
    // The final selection on the player's turn: the own member takes the character locked and a request
    // waits for its answer. False (with kLockedIn or kNotYourTurn) otherwise, silently without an own member.
    bool confirmPick(const GameData* character);
    // Whether the player may choose the character now; the first failing check is told: not released,
    // locked by anyone, banned (a locked pick of either side), not owned.
    bool canPickCharacter(const GameData* character);
    // The loadout of the own member, with the given item in place of the member's item of its param (4
    // or 5). Nothing without an own member.
    void sendLoadout(const GameData* item);
    // The loadout of the own member; its selection `slot` (0 the first, 1 the second) becomes (value, row)
    // unless useMember.
    void sendLoadoutSlots(bool useMember, int32_t value, const GameData* row, int32_t slot = 0);
    // Drops the suggestions of characters a locked member has, then those addressed to a locked member
    // with a character.
    void purgeSuggestions();
    void clearSuggestions() { suggestions_.clear(); }
    // The teammate for whom the player chooses a suggestion (0: none); the listener hears it.
    void setSuggestionTarget(int64_t id);
    int64_t getSuggestionTarget() const { return suggestionTarget_; }
    // Counts the notifications handed to the state (every on... operation).
    int32_t getMessageCount() const { return messageCount_; }
    // Advances the phase clock.
    void update(int64_t nowMilliseconds);

    // ---- queries ----
    int getPhase() const { return phase_; }
    int32_t getTurnSide() const { return turnSide_; }
    int32_t getTurnSeat() const { return turnSeat_; }
    int32_t getTurnCounter() const { return turnCounter_; }
    bool isPickPending() const { return pickPending_; }
    const GameData* getLockedPick(int32_t side, int32_t seat) const;
    const GameData* getTentativePick(int32_t side, int32_t seat) const;
    bool isOpponentMarked(int32_t seat) const { return seat >= 0 && seat < kSeats && opponentMarks_[seat] != 0; }
    // A locked member of the side (-1: any side) has the character.
    bool isLockedOnSide(const GameData* character, int32_t side) const;
    bool isOwnTurn() const;
    // A member of the player's side (the player included) has the character selected without locking it.
    bool isHoveredByTeammate(const GameData* character) const;
    // A locked member has the character with this global id.
    bool isLockedByAnyone(int32_t characterId) const;
    // The member at the turn seat; null when none.
    const TeamRoomMember* turnMember() const;
    bool canPick() const { return phase_ == kFreePicking || isOwnTurn(); }
    // The seat announced with the phase (-1, -1 when none) and its member.
    int32_t getMarkedSide() const { return markedSide_; }
    int32_t getMarkedSeat() const { return markedSeat_; }
    const TeamRoomMember* markedMember() const;
    // The own member's seat: -1 with a room but no own member, 0 without a room.
    int32_t ownSeat() const;
    // The own member leads its side (seat 0); before the turns (phases 0 and 1) too.
    bool isOwnLeader() const;
    bool isOwnLeaderBeforeTurns() const { return phase_ <= kFreePicking && isOwnLeader(); }
    // The own seat's tentative pick; null without a room or own member.
    const GameData* ownTentativePick() const;
    // A locked pick of either side (the first stage's bans).
    bool isLockedPick(const GameData* character) const;
    bool isLockedByOpponent(const GameData* character) const { return isLockedOnSide(character, 1 - ownSide()); }
    bool isLockedByTeammate(const GameData* character) const { return isLockedOnSide(character, ownSide()); }
    // The own member has the character, unlocked (isOwnChoice) or locked (isOwnLockedChoice).
    bool isOwnChoice(const GameData* character) const;
    bool isOwnLockedChoice(const GameData* character) const;
    bool hasOutgoingRequest(int64_t id) const;
    bool hasIncomingRequest(int64_t id) const;
    // The sender of the first suggestion of the character (to anyone, or to the target); 0 when none.
    int64_t suggesterOf(int32_t characterId) const;
    int64_t findSuggestion(int64_t target, int32_t characterId) const;
    // Every suggestion addressed to the target, oldest first.
    std::vector<Suggestion> suggestionsFor(int64_t target) const;
    // The member chosen as suggestion target; null when none or not in the room.
    const TeamRoomMember* suggestionTargetMember() const;
    // Duration minus whole elapsed seconds, at least 0; -1 without a duration.
    int32_t remainingSeconds() const;
    const std::vector<int64_t>& getOutgoingRequests() const { return outgoingSwapRequests_; }
    const std::vector<int64_t>& getIncomingRequests() const { return incomingSwapRequests_; }
    const std::vector<Suggestion>& getSuggestions() const { return suggestions_; }

private:
    TeamRoomMember* findMutable(const LongId& id);
    void checkOwnPick();
    bool canUse(const GameData* character) const;
    // The own member with the character (and its equipment when it changes), unlocked or locked.
    void takeCharacter(const GameData* character, bool locked);
    void notice(int kind, int code);
    void requestListsChanged();
    void countMessage();
    static void removeAll(std::vector<int64_t>& list, int64_t id);

    LongId ownId_;
    TeamRoomSender* sender_ = nullptr;
    TeamRoomListener* listener_ = nullptr;
    const HomeLogic* logic_ = nullptr;
    bool hasRoom_ = false;
    TeamRoomInfo info_;
    std::vector<TeamRoomMember> members_;
    int phase_ = kNoRoom;
    int32_t turnSide_ = -1, turnSeat_ = -1;
    int32_t markedSide_ = -1, markedSeat_ = -1;
    int32_t turnCounter_ = -1;
    std::array<std::array<const GameData*, kSeats>, kSides> lockedPicks_{};
    std::array<std::array<const GameData*, kSeats>, kSides> tentativePicks_{};
    std::array<uint8_t, kSeats> opponentMarks_{};
    int32_t duration_ = -1;
    double elapsed_ = 0.0;
    int64_t phaseStart_ = 0;
    bool pickPending_ = false;
    std::vector<int64_t> outgoingSwapRequests_;
    std::vector<int64_t> incomingSwapRequests_;
    std::vector<Suggestion> suggestions_;
    int64_t suggestionTarget_ = 0;
    int32_t messageCount_ = 0;
};

// The process's team room, made on first use; destroyTeamRoom drops it (the next use starts afresh).
TeamRoomState& getTeamRoom();
void destroyTeamRoom();
bool hasTeamRoom();

// A member's name as the screens show it: the profile name stripped as above, or "Player N" (N the seat
// plus 1) when it is empty.
String memberDisplayName(const TeamRoomMember& member);

// The floating text of a notice (English; kinds 16 and 17 of the room word the not-released text for
// their own mode).
String teamRoomNoticeText(int notice, int code, int32_t roomKind);

} // namespace ql
