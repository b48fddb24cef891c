#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"

namespace ql {

class GameData;

// One seat of the team room: the member's id, side (0 or 1) and seat (0 to 2), the character picked
// (a row of table 16, none when nothing is selected), whether it is locked, and the ids of the characters
// that may be suggested to the member.
struct TeamRoomMember {
    LongId playerId;
    int32_t side = 0;
    int32_t seat = 0;
    const GameData* character = nullptr;
    bool locked = false;
    std::vector<int32_t> suggestible;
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
};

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
    enum Notice : int { kPickRefused = 1, kNotPickingNow = 2, kWaitForPick = 3, kCharacterTaken = 4,
                        kLockedByOther = 5, kSwapRefused = 6 };
    static constexpr int kSides = 2;
    static constexpr int kSeats = 3;

    TeamRoomState() = default;

    static bool isSeatValid(int32_t side, int32_t seat) { return side >= 0 && side < kSides && seat >= 0 && seat < kSeats; }
    static int64_t packId(const LongId& id) {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(id.high)) << 32) |
                                    static_cast<uint32_t>(id.low));
    }

    void setOwnId(const LongId& id) { ownId_ = id; }
    void setSender(TeamRoomSender* sender) { sender_ = sender; }
    void setListener(TeamRoomListener* listener) { listener_ = listener; }

    // ---- the room and its members ----
    // A new room's members (replacing the room); the picking fields stay.
    void setRoom(std::vector<TeamRoomMember> members);
    bool hasRoom() const { return hasRoom_; }
    // Puts the record in place of the member with the same side and seat; a record of an invalid seat is
    // dropped (false).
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
    void onPickingClosed(int32_t duration, int64_t now);
    void onMarks(const std::vector<LongId>& marked);
    void onOwnRequestEnded(int64_t id, bool refused);
    void onIncomingRequest(int64_t id);
    void onIncomingRequestWithdrawn(int64_t id);
    void onSuggestion(int64_t from, int64_t to, int32_t characterId);
    // The server closed the room: members, picks, requests and suggestions are dropped and the phase
    // returns to kNoRoom; the listener hears onRoomClosed.
    void onRoomClosed();

    // ---- the player's operations ----
    // Sends a pick (pickKind 0 locks, 1 is tentative); false (with a notice) outside free picking or while
    // a locking pick waits for its answer.
    bool sendPick(const GameData* character, int pickKind);
    void requestSwap(int64_t id);
    void answerSwapRequest(bool accept, int64_t id);
    void withdrawSwapRequest(int64_t id);
    void suggestCharacter(int64_t id, const GameData* character);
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
    // Duration minus whole elapsed seconds, at least 0; -1 without a duration.
    int32_t remainingSeconds() const;
    const std::vector<int64_t>& getOutgoingRequests() const { return outgoingSwapRequests_; }
    const std::vector<int64_t>& getIncomingRequests() const { return incomingSwapRequests_; }
    struct Suggestion {
        int64_t from;
        int64_t to;
        int32_t characterId;
    };
    const std::vector<Suggestion>& getSuggestions() const { return suggestions_; }

private:
    TeamRoomMember* findMutable(const LongId& id);
    void checkOwnPick();
    void notice(int kind, int code);
    void requestListsChanged();
    void countMessage();
    static void removeAll(std::vector<int64_t>& list, int64_t id);

    LongId ownId_;
    TeamRoomSender* sender_ = nullptr;
    TeamRoomListener* listener_ = nullptr;
    bool hasRoom_ = false;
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

} // namespace ql
