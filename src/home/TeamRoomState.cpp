/*
 * Holds the draft of one team room and keeps it in step with the messages it receives. The message
 * handlers (setRoom and the on... methods) write incoming records into the shared members, phase,
 * pick tables, swap lists and suggestions. The player's actions are tested against that state,
 * handed to sender_, and in the case of picks entered locally before an answer comes, so a later
 * result may have to undo them. Changes are reported through listener_. Both sender_ and listener_
 * may be null, and the state then still changes. The free functions at the end own the single room
 * object and word the notices.
 */
#include "home/TeamRoomState.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "data/GameData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"

namespace ql {

// The code is the result number for kPickRefused and kOwnChangeResult and 0 for the other notices
// sent here; teamRoomNoticeText turns the pair into text.
void TeamRoomState::notice(int kind, int code) {
    if (listener_ != nullptr) {
        listener_->onNotice(kind, code);
    }
}

// The on... handlers call this first, before their own checks, so a message that is then dropped
// still counts. The listener therefore runs before the handler has changed anything and reads the
// earlier state.
void TeamRoomState::countMessage() {
    // The counter stops at INT32_MAX, because overflowing a signed integer is undefined; the
    // listener is told all the same.
    if (messageCount_ < INT32_MAX) {
        ++messageCount_;
    }
    if (listener_ != nullptr) {
        listener_->onDraftChanged(messageCount_);
    }
}

void TeamRoomState::requestListsChanged() {
    if (listener_ != nullptr) {
        listener_->onRequestListsChanged();
    }
}

// Drops repeated entries as well, which matters because onIncomingRequest appends without looking
// for the id. The id is passed by value, so it stays intact while the list's elements are moved.
void TeamRoomState::removeAll(std::vector<int64_t>& list, int64_t id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

void TeamRoomState::setRoom(std::vector<TeamRoomMember> members, const TeamRoomInfo& info) {
    // Read before hasRoom_ is set below; otherwise a first arrival could not be told from a
    // renewed record.
    const bool arrived = !hasRoom_;
    members_.clear();
    hasRoom_ = true;
    info_ = info;
    // At this point info_ is already the new one but members_ is still empty, so the listener must
    // not expect to find members here.
    if (arrived && listener_ != nullptr) {
        listener_->onRoomArrived();
    }
    pickPending_ = false;
    // The room's seats are those of this message; later records only replace them.
    for (const TeamRoomMember& member : members) {
        // putMember returns false when no one holds the seat yet, and only then is the record
        // added. Records for (0,0), (0,1) and again (0,0) leave two members, the third record
        // having replaced the first.
        if (isSeatValid(member.side, member.seat) && !putMember(member)) {
            members_.push_back(member);
        }
    }
}

// Clears the room record and its members only. Phase, picks, swap requests and suggestions stay as
// they are, unlike in onRoomClosed.
void TeamRoomState::onRoomRecordMissing() {
    countMessage();
    hasRoom_ = false;
    info_ = {};
    members_.clear();
    pickPending_ = false;
}

// Members are matched by side and seat, not by player id, and never added here. The record is
// overwritten in place, so a pointer into members_ stays valid but may then show another player.
bool TeamRoomState::putMember(const TeamRoomMember& member) {
    if (!isSeatValid(member.side, member.seat)) {
        return false;
    }
    for (TeamRoomMember& held : members_) {
        if (held.side == member.side && held.seat == member.seat) {
            held = member;
            return true;
        }
    }
    return false;
}

// The pointer leads into members_ and must not be kept beyond the current call, since a new or
// closed room clears that vector.
const TeamRoomMember* TeamRoomState::findMember(const LongId& id) const {
    for (const TeamRoomMember& member : members_) {
        if (member.playerId == id) {
            return &member;
        }
    }
    return nullptr;
}

// The cast is sound because this method is not const, so the members it reaches are not const
// either.
TeamRoomMember* TeamRoomState::findMutable(const LongId& id) {
    return const_cast<TeamRoomMember*>(findMember(id));
}

// Swap requests and suggestions name players by the packed 64-bit id, while room records carry a
// LongId; this lookup joins the two.
const TeamRoomMember* TeamRoomState::findMemberByPackedId(int64_t id) const {
    for (const TeamRoomMember& member : members_) {
        if (packId(member.playerId) == id) {
            return &member;
        }
    }
    return nullptr;
}

// Gives 0 also when the player is not among the members, so the result cannot serve as a test of
// membership.
int32_t TeamRoomState::ownSide() const {
    const TeamRoomMember* own = ownMember();
    return own != nullptr ? own->side : 0;
}

// Both records already carry the new seats, and both players must be in the room before anything
// is changed.
void TeamRoomState::onSeatsSwapped(const TeamRoomMember& first, const TeamRoomMember& second) {
    countMessage();
    if (!hasRoom_ || findMember(first.playerId) == nullptr || findMember(second.playerId) == nullptr ||
        !isSeatValid(first.side, first.seat) || !isSeatValid(second.side, second.seat)) {
        return;
    }
    // With A in seat 0 and B in seat 2, the first call writes A over B in seat 2, so A is briefly
    // held twice; the second writes B into seat 0. The two calls belong together, with no lookup
    // by id between them.
    putMember(first);
    putMember(second);
    if (first.playerId == ownId_) {
        removeAll(outgoingSwapRequests_, packId(second.playerId));
        requestListsChanged();
    }
}

void TeamRoomState::onFreePicking(int32_t markedSide, int32_t markedSeat, int32_t duration, int64_t now) {
    countMessage();
    pickPending_ = false;
    // The mark is stored as a whole or not at all: a bad side or seat makes both -1, which matches
    // no member in markedMember.
    const bool valid = isSeatValid(markedSide, markedSeat);
    markedSide_ = valid ? markedSide : -1;
    markedSeat_ = valid ? markedSeat : -1;
    phase_ = kFreePicking;
    elapsed_ = 0.0;
    // update measures the elapsed time from this moment, so now must come from the same
    // millisecond clock that update is given.
    phaseStart_ = now;
    duration_ = duration;
}

// A result of 0 means the pick was accepted. pickKind 1 goes to the tentative table and any other
// kind to the locked one, as in sendPick.
void TeamRoomState::onPickResult(const LongId& id, int32_t result, const GameData* character, int pickKind,
                                 bool closesRequest) {
    countMessage();
    // confirmPick uses the same flag during the turns. The phase test keeps a late answer from the
    // first stage from ending the wait for a pick made on a turn.
    if (closesRequest && phase_ == kFreePicking) {
        pickPending_ = false;
    }
    const TeamRoomMember* member = findMember(id);
    const int32_t side = ownSide();
    if (member != nullptr && isSeatValid(side, member->seat)) {
        const int32_t seat = member->seat;
        // A refusal empties the seat in both tables, which also takes back what sendPick entered
        // ahead of the answer.
        if (result != 0) {
            lockedPicks_[side][seat] = nullptr;
            tentativePicks_[side][seat] = nullptr;
        } else {
            // One character appears at most once in a side's picks.
            auto& picks = (pickKind == 1 ? tentativePicks_ : lockedPicks_)[side];
            // After the player's own sendPick the character is already in its seat, so an accepted
            // result finds it and changes nothing.
            if (std::find(picks.begin(), picks.end(), character) == picks.end()) {
                picks[seat] = character;
            }
        }
    }
    if (listener_ != nullptr) {
        listener_->onCardsChanged();
    }
    if (result != 0) {
        notice(kPickRefused, result);
    }
}

// The list replaces the earlier picks completely: both tables are emptied first, and a seat whose
// member is not in the list stays empty. If an id occurs twice, its first entry counts.
void TeamRoomState::onLockedPicks(const std::vector<std::pair<LongId, const GameData*>>& picks) {
    countMessage();
    for (auto& side : lockedPicks_) {
        side.fill(nullptr);
    }
    for (auto& side : tentativePicks_) {
        side.fill(nullptr);
    }
    for (const TeamRoomMember& member : members_) {
        for (const auto& [id, character] : picks) {
            if (id == member.playerId) {
                // Used as indices without a check, because setRoom and putMember let only valid
                // seats into members_.
                lockedPicks_[member.side][member.seat] = character;
                break;
            }
        }
    }
    // Runs after the table is filled, which it reads, and before the cards are redrawn, so that
    // they show a choice it has cleared.
    checkOwnPick();
    if (listener_ != nullptr) {
        listener_->onCardsChanged();
    }
}

void TeamRoomState::onTurn(const TeamRoomMember& member, int32_t markedSide, int32_t markedSeat, int32_t duration,
                           int64_t now) {
    countMessage();
    // A new turn ends any wait for an answer; otherwise confirmPick would refuse the player's pick
    // as already locked in.
    pickPending_ = false;
    phase_ = kTurns;
    // onRoomClosed leaves the counter at -1, so the next turn is number 0 and the one after it
    // number 1. It stays at INT32_MAX once there.
    turnCounter_ = turnCounter_ < INT32_MAX ? turnCounter_ + 1 : turnCounter_;
    // The phase and the counter have already moved on here, even if the record is dropped; the
    // turn's seat and its countdown then keep their earlier values.
    if (!hasRoom_ || !isSeatValid(member.side, member.seat)) {
        return;
    }
    putMember(member);
    turnSide_ = member.side;
    turnSeat_ = member.seat;
    const bool valid = isSeatValid(markedSide, markedSeat);
    markedSide_ = valid ? markedSide : -1;
    markedSeat_ = valid ? markedSeat : -1;
    elapsed_ = 0.0;
    phaseStart_ = now;
    duration_ = duration;
}

void TeamRoomState::onMemberChanged(const TeamRoomMember& member) {
    countMessage();
    if (!hasRoom_ || !putMember(member)) {
        return;
    }
    // The member may just have locked in the character the player had chosen; the player's choice
    // is then cleared before the cards are redrawn.
    checkOwnPick();
    if (listener_ != nullptr) {
        listener_->onCardsChanged();
    }
    // A selected teammate stays selected while he still chooses; once locked in, nothing can be suggested.
    if (member.locked && suggestionTarget_ != 0 && suggestionTarget_ == packId(member.playerId)) {
        setSuggestionTarget(0);
    }
}

void TeamRoomState::onMemberChoiceChanged(const TeamRoomMember& member) {
    countMessage();
    if (!hasRoom_ || !isSeatValid(member.side, member.seat)) {
        return;
    }
    // For the player's own seat a record is taken only if it agrees with the choice already held.
    // If he picks A and then quickly B, the message for A arrives while B is held and is dropped,
    // so the card does not jump back.
    if (const TeamRoomMember* own = ownMember(); own != nullptr && own->side == member.side && own->seat == member.seat) {
        if (member.character == own->character) {
            putMember(member);
        }
        return;
    }
    if (putMember(member)) {
        checkOwnPick();
        if (listener_ != nullptr) {
            listener_->onCardsChanged();
        }
    }
}

void TeamRoomState::onPickingClosed(int32_t duration, int64_t now) {
    countMessage();
    phase_ = kClosed;
    elapsed_ = 0.0;
    phaseStart_ = now;
    duration_ = duration;
    // With -1 in these fields isOwnTurn is false, and turnMember and markedMember find no one.
    turnSide_ = -1;
    turnSeat_ = -1;
    markedSide_ = -1;
    markedSeat_ = -1;
}

void TeamRoomState::onMarks(const std::vector<LongId>& marked) {
    countMessage();
    if (!hasRoom_) {
        return;
    }
    const int32_t side = ownSide();
    for (const TeamRoomMember& member : members_) {
        if (member.side != side) {
            // Each opponent's mark is written as 1 or 0, so one missing from the new list loses
            // his mark. The seat alone is the index, since only the other side is recorded.
            opponentMarks_[member.seat] =
                std::find(marked.begin(), marked.end(), member.playerId) != marked.end() ? 1 : 0;
        }
    }
}

void TeamRoomState::onOwnRequestEnded(int64_t id, bool refused) {
    countMessage();
    removeAll(outgoingSwapRequests_, id);
    requestListsChanged();
    // The request leaves the list however it ended; only a refusal is told to the player.
    if (refused) {
        notice(kSwapRefused, 0);
    }
}

void TeamRoomState::onIncomingRequest(int64_t id) {
    countMessage();
    incomingSwapRequests_.push_back(id);
    requestListsChanged();
}

void TeamRoomState::onIncomingRequestWithdrawn(int64_t id) {
    countMessage();
    removeAll(incomingSwapRequests_, id);
    requestListsChanged();
    // Called after the id has left the list, so the listener already sees the request as gone.
    if (listener_ != nullptr) {
        listener_->onSwapRequestWithdrawn(id);
    }
}

void TeamRoomState::onSuggestion(int64_t from, int64_t to, int32_t characterId) {
    countMessage();
    // One suggestion is kept for each pair of sender and receiver. If 7 suggests 100 to 9 and then
    // 200, only 200 remains, now at the end of the list; a suggestion from 8 to 9 is untouched.
    suggestions_.erase(std::remove_if(suggestions_.begin(), suggestions_.end(),
                                      [&](const Suggestion& s) { return s.from == from && s.to == to; }),
                       suggestions_.end());
    suggestions_.push_back({from, to, characterId});
    if (to == packId(ownId_) && listener_ != nullptr) {
        listener_->onSuggestionReceived(from, characterId);
    }
}

void TeamRoomState::onOwnChangeResult(int32_t result, const GameData* expectedCharacter, const GameData* character,
                                      bool closesRequest) {
    countMessage();
    // Counterpart of the test in onPickResult: only during the turns does this answer end the wait
    // that confirmPick began.
    if (closesRequest && phase_ == kTurns) {
        pickPending_ = false;
    }
    TeamRoomMember* own = findMutable(ownId_);
    // If the player holds another character by now, the answer concerns a choice he has already
    // left, so neither his card nor the screen is told of it.
    if (own == nullptr || own->character != expectedCharacter) {
        return;
    }
    // Replaces the choice and unlocks it whatever the result, undoing the lock that confirmPick
    // set before the answer came.
    own->character = character;
    own->locked = false;
    if (listener_ != nullptr) {
        listener_->onCardsChanged();
    }
    notice(kOwnChangeResult, result);
}

// Resets only the character and the lock; the rest of the member's record stays.
void TeamRoomState::onPickCleared(const LongId& id) {
    countMessage();
    if (!hasRoom_) {
        return;
    }
    bool changed = false;
    for (TeamRoomMember& member : members_) {
        if (member.playerId == id) {
            member.character = nullptr;
            member.locked = false;
            changed = true;
        }
    }
    if (changed && listener_ != nullptr) {
        listener_->onCardsChanged();
    }
}

namespace {
// Not owned, and independent of any TeamRoomState. Whoever registers a listener must set it back
// to null before that object is destroyed.
RoomEndListener* gRoomEndListener = nullptr;
} // namespace

void setRoomEndListener(RoomEndListener* listener) { gRoomEndListener = listener; }

RoomEndListener* roomEndListener() { return gRoomEndListener; }

void TeamRoomState::onRoomClosed() {
    countMessage();
    hasRoom_ = false;
    // Saved before info_ is reset, because the end listener is given it as the last step.
    const GameData* mapRow = info_.mapRow;
    info_ = {};
    members_.clear();
    phase_ = kNoRoom;
    // The whole state is reset before either listener is called, so both see an empty room with no
    // phase, picks or requests.
    turnSide_ = turnSeat_ = markedSide_ = markedSeat_ = -1;
    turnCounter_ = -1;
    lockedPicks_ = {};
    tentativePicks_ = {};
    opponentMarks_ = {};
    pickPending_ = false;
    outgoingSwapRequests_.clear();
    incomingSwapRequests_.clear();
    suggestions_.clear();
    suggestionTarget_ = 0;
    if (listener_ != nullptr) {
        listener_->onRoomClosed();
    }
    if (gRoomEndListener != nullptr) {
        gRoomEndListener->onRoomEnded(mapRow);
    }
}

// Clears the player's choice when someone else has it. The listener is not told that the cards
// changed; the callers do that afterwards.
void TeamRoomState::checkOwnPick() {
    TeamRoomMember* own = findMutable(ownId_);
    if (own == nullptr || own->character == nullptr) {
        return;
    }
    // A character the player locked at the own seat is not taken by someone else.
    bool takenElsewhere = false;
    for (int32_t side = 0; side < kSides; ++side) {
        for (int32_t seat = 0; seat < kSeats; ++seat) {
            const bool ownSeat = side == own->side && seat == own->seat;
            takenElsewhere = takenElsewhere || (!ownSeat && lockedPicks_[side][seat] == own->character);
        }
    }
    bool clear = false;
    if (takenElsewhere) {
        notice(kCharacterTaken, 0);
        clear = true;
    } else {
        for (const TeamRoomMember& member : members_) {
            // own points into members_, so comparing addresses is enough to leave out the player's
            // own record.
            if (&member != own && member.locked && member.character == own->character) {
                notice(kLockedByOther, 0);
                clear = true;
            }
        }
    }
    // Cleared only after the loops, since both compare against own->character.
    if (clear) {
        own->clearChoice();
    }
}

// Without a logic object any character that is not null counts as released.
bool TeamRoomState::canUse(const GameData* character) const {
    return character != nullptr && (logic_ == nullptr || logic_->isRowReleased(character));
}

// The tests stop at the first failure, so one press gives at most one notice. Returns true once
// the pick is entered locally, which does not yet mean it was accepted.
bool TeamRoomState::sendPick(const GameData* character, int pickKind) {
    if (phase_ != kFreePicking) {
        notice(kNotPickingNow, 0);
        return false;
    }
    if (pickPending_) {
        notice(kWaitForPick, 0);
        return false;
    }
    if (!canUse(character)) {
        notice(kNotReleased, 0);
        return false;
    }
    if (sender_ != nullptr) {
        sender_->sendPick(character, pickKind);
    }
    // Only a locking pick blocks further ones until its answer; a tentative pick can be changed as
    // often as the player likes.
    if (pickKind != 1) {
        pickPending_ = true;
    }
    // Entered before the answer so that the card reacts at once; a refusal in onPickResult empties
    // the seat again.
    if (const TeamRoomMember* own = ownMember(); own != nullptr && isSeatValid(own->side, own->seat)) {
        (pickKind == 1 ? tentativePicks_ : lockedPicks_)[own->side][own->seat] = character;
    }
    return true;
}

// Leaves exactly one outgoing request in the list. The earlier ones are withdrawn while the list
// still holds them, hence before the clear.
void TeamRoomState::requestSwap(int64_t id) {
    if (sender_ != nullptr) {
        sender_->sendSwapRequest(id);
        for (int64_t earlier : outgoingSwapRequests_) {
            sender_->sendSwapWithdrawal(earlier);
        }
    }
    outgoingSwapRequests_.clear();
    outgoingSwapRequests_.push_back(id);
    requestListsChanged();
}

void TeamRoomState::answerSwapRequest(bool accept, int64_t id) {
    // An id no longer in the list, such as a request withdrawn while its popup was open, sends
    // nothing.
    if (std::find(incomingSwapRequests_.begin(), incomingSwapRequests_.end(), id) == incomingSwapRequests_.end()) {
        return;
    }
    // Removed before the loop below, which would otherwise refuse the very request being accepted.
    removeAll(incomingSwapRequests_, id);
    if (sender_ != nullptr) {
        sender_->sendSwapAnswer(accept, id);
    }
    // Accepting one swap settles all others. With incoming 5, 6, 7 and outgoing 9, accepting 6
    // sends the acceptance, refuses 5 and 7, withdraws 9 and empties both lists.
    if (accept) {
        if (sender_ != nullptr) {
            for (int64_t other : incomingSwapRequests_) {
                sender_->sendSwapAnswer(false, other);
            }
            for (int64_t own : outgoingSwapRequests_) {
                sender_->sendSwapWithdrawal(own);
            }
        }
        incomingSwapRequests_.clear();
        outgoingSwapRequests_.clear();
    }
    requestListsChanged();
}

void TeamRoomState::withdrawSwapRequest(int64_t id) {
    if (sender_ != nullptr) {
        sender_->sendSwapWithdrawal(id);
    }
    // The list changes at once; should onOwnRequestEnded follow for the same id, it finds nothing
    // left to remove.
    removeAll(outgoingSwapRequests_, id);
    requestListsChanged();
}

// Sends only the character's global id and leaves suggestions_ alone; entries are added there by
// onSuggestion.
void TeamRoomState::suggestCharacter(int64_t id, const GameData* character) {
    if (sender_ != nullptr && character != nullptr) {
        sender_->sendSuggestion(id, character->getGlobalId());
    }
}

void TeamRoomState::tellSuggestionSent(int64_t id, const GameData* character) {
    if (listener_ != nullptr) {
        listener_->onSuggestionSent(id, character);
    }
}

// An id of 0 means no target. The id is not looked up here; suggestionTargetMember gives null when
// no such member is present.
void TeamRoomState::setSuggestionTarget(int64_t id) {
    suggestionTarget_ = id;
    if (listener_ != nullptr) {
        listener_->onSuggestionTargetChanged(id);
    }
}

void TeamRoomState::takeCharacter(const GameData* character, bool locked) {
    TeamRoomMember* own = findMutable(ownId_);
    if (own == nullptr) {
        return;
    }
    // The loadout is refilled only for a different character, so confirming the one already
    // selected keeps its variants and selections.
    if (own->character != character) {
        if (logic_ != nullptr) {
            logic_->fillMemberLoadout(*own, character);
        } else {
            own->clearChoice();
            own->character = character;
        }
    }
    // Set after the refill, so the requested lock holds whatever the refill left in the record.
    own->locked = locked;
    if (listener_ != nullptr) {
        listener_->onCardsChanged();
    }
}

// Outside the two picking phases the press is dropped without a notice. Release and ownership are
// not tested here; canPickCharacter does that beforehand.
void TeamRoomState::selectCharacter(const GameData* character) {
    const TeamRoomMember* own = ownMember();
    if ((phase_ != kFreePicking && phase_ != kTurns) || own == nullptr) {
        return;
    }
    if (own->locked) {
        notice(kLockedIn, 0);
        return;
    }
    if (sender_ != nullptr) {
        // The last argument marks the choice as tentative; confirmPick sends false. No answer is
        // awaited, so the player can go on changing it.
        sender_->sendSelection(info_.kind, character, true);
    }
    takeCharacter(character, false);
}

bool TeamRoomState::confirmPick(const GameData* character) {
    const TeamRoomMember* own = ownMember();
    if (own == nullptr) {
        return false;
    }
    // The order of the tests decides the notice: outside the turn phase it is always kNotYourTurn,
    // while within it a player already locked in hears kLockedIn even when another member is on
    // turn.
    if (phase_ != kTurns) {
        notice(kNotYourTurn, 0);
        return false;
    }
    if (pickPending_ || own->locked) {
        notice(kLockedIn, 0);
        return false;
    }
    if (!isOwnTurn()) {
        notice(kNotYourTurn, 0);
        return false;
    }
    if (sender_ != nullptr) {
        sender_->sendSelection(info_.kind, character, false);
    }
    // Blocks a second confirmation until onOwnChangeResult or the next turn.
    pickPending_ = true;
    takeCharacter(character, true);
    return true;
}

bool TeamRoomState::canPickCharacter(const GameData* character) {
    if (!canUse(character)) {
        notice(kNotReleased, 0);
        return false;
    }
    // The -1 stands for both sides, so a character locked by an opponent is refused too.
    if (isLockedOnSide(character, -1)) {
        notice(kLockedByOther, 0);
        return false;
    }
    if (isLockedPick(character)) {
        notice(kCharacterTaken, 0);
        return false;
    }
    // The player holds a character through its base entry.
    const PlayerState* player = logic_ != nullptr ? logic_->getPlayerState() : nullptr;
    // Skipped when there is no logic object or player state, in which case the character passes.
    if (player != nullptr && !player->hasItem(findBaseTable23Row(character))) {
        notice(kNotOwned, 0);
        return false;
    }
    return true;
}

namespace {

// Gives -1 for a null item and for a row of another type, since the cast yields null for both.
int32_t itemParam(const GameData* item) {
    const auto* entry = dynamic_cast<const Table23Data*>(item);
    return entry != nullptr ? entry->getParam() : -1;
}

} // namespace

void TeamRoomState::sendLoadout(const GameData* item) {
    const TeamRoomMember* own = ownMember();
    if (own == nullptr || sender_ == nullptr) {
        return;
    }
    const int32_t param = itemParam(item);
    // The message carries the complete loadout: an item with param 4 replaces variantA, one with 5
    // variantB, and any other leaves both as held. The member's own record is not changed here.
    sender_->sendLoadout({own->character, param == 4 ? item : own->variantA, param == 5 ? item : own->variantB,
                          own->selections[0], own->selections[1]});
}

void TeamRoomState::sendLoadoutSlots(bool useMember, int32_t value, const GameData* row, int32_t slot) {
    const TeamRoomMember* own = ownMember();
    if (own == nullptr || sender_ == nullptr) {
        return;
    }
    // A copy, so that the change goes only into the message. With useMember set, or a slot other
    // than 0 or 1, the held selections are sent as they are.
    TeamRoomSelection selections[2] = {own->selections[0], own->selections[1]};
    if (!useMember && (slot == 0 || slot == 1)) {
        selections[slot] = {row, value};
    }
    sender_->sendLoadout({own->character, own->variantA, own->variantB, selections[0], selections[1]});
}

// Two kinds of suggestion have become pointless: those for a character that some member has
// locked, and those to a member who is locked in. One whose receiver is not found survives the
// second pass.
void TeamRoomState::purgeSuggestions() {
    if (!hasRoom_) {
        return;
    }
    std::erase_if(suggestions_, [&](const Suggestion& s) { return isLockedByAnyone(s.characterId); });
    std::erase_if(suggestions_, [&](const Suggestion& s) {
        const TeamRoomMember* target = findMemberByPackedId(s.to);
        return target != nullptr && target->locked && target->character != nullptr;
    });
}

const TeamRoomMember* TeamRoomState::markedMember() const {
    for (const TeamRoomMember& member : members_) {
        if (member.side == markedSide_ && member.seat == markedSeat_) {
            return &member;
        }
    }
    return nullptr;
}

// Without a room the answer is 0, but in a room that lacks the player it is -1.
int32_t TeamRoomState::ownSeat() const {
    if (!hasRoom_) {
        return 0;
    }
    const TeamRoomMember* own = ownMember();
    return own != nullptr ? own->seat : -1;
}

bool TeamRoomState::isOwnLeader() const {
    const TeamRoomMember* own = ownMember();
    return own != nullptr && own->seat == 0;
}

const GameData* TeamRoomState::ownTentativePick() const {
    const TeamRoomMember* own = ownMember();
    return own != nullptr ? getTentativePick(own->side, own->seat) : nullptr;
}

bool TeamRoomState::isLockedPick(const GameData* character) const {
    // Empty seats hold null, so a search for null would report a pick that does not exist.
    if (character == nullptr) {
        return false;
    }
    for (const auto& side : lockedPicks_) {
        if (std::find(side.begin(), side.end(), character) != side.end()) {
            return true;
        }
    }
    return false;
}

bool TeamRoomState::isOwnChoice(const GameData* character) const {
    const TeamRoomMember* own = ownMember();
    return own != nullptr && character != nullptr && own->character == character && !own->locked;
}

bool TeamRoomState::isOwnLockedChoice(const GameData* character) const {
    const TeamRoomMember* own = ownMember();
    return own != nullptr && character != nullptr && own->character == character && own->locked;
}

bool TeamRoomState::hasOutgoingRequest(int64_t id) const {
    return std::find(outgoingSwapRequests_.begin(), outgoingSwapRequests_.end(), id) != outgoingSwapRequests_.end();
}

bool TeamRoomState::hasIncomingRequest(int64_t id) const {
    return std::find(incomingSwapRequests_.begin(), incomingSwapRequests_.end(), id) != incomingSwapRequests_.end();
}

// Looks at suggestions to anyone and returns the sender of the earliest one held, or 0 if there is
// none; findSuggestion narrows this to one receiver.
int64_t TeamRoomState::suggesterOf(int32_t characterId) const {
    for (const Suggestion& s : suggestions_) {
        if (s.characterId == characterId) {
            return s.from;
        }
    }
    return 0;
}

int64_t TeamRoomState::findSuggestion(int64_t target, int32_t characterId) const {
    for (const Suggestion& s : suggestions_) {
        if (s.to == target && s.characterId == characterId) {
            return s.from;
        }
    }
    return 0;
}

std::vector<TeamRoomState::Suggestion> TeamRoomState::suggestionsFor(int64_t target) const {
    std::vector<Suggestion> out;
    for (const Suggestion& s : suggestions_) {
        if (s.to == target) {
            out.push_back(s);
        }
    }
    return out;
}

const TeamRoomMember* TeamRoomState::suggestionTargetMember() const {
    return suggestionTarget_ != 0 ? findMemberByPackedId(suggestionTarget_) : nullptr;
}

// The player's own unlocked choice counts as well, since the loop does not leave him out.
bool TeamRoomState::isHoveredByTeammate(const GameData* character) const {
    const int32_t side = ownSide();
    for (const TeamRoomMember& member : members_) {
        if (member.side == side && !member.locked && member.character == character && character != nullptr) {
            return true;
        }
    }
    return false;
}

// Compares global ids rather than row pointers, because suggestions carry only the id.
bool TeamRoomState::isLockedByAnyone(int32_t characterId) const {
    for (const TeamRoomMember& member : members_) {
        if (member.locked && member.character != nullptr && member.character->getGlobalId() == characterId) {
            return true;
        }
    }
    return false;
}

const TeamRoomMember* TeamRoomState::turnMember() const {
    for (const TeamRoomMember& member : members_) {
        if (member.side == turnSide_ && member.seat == turnSeat_) {
            return &member;
        }
    }
    return nullptr;
}

void TeamRoomState::update(int64_t nowMilliseconds) {
    if (!hasRoom_) {
        return;
    }
    // Milliseconds become seconds: a phase begun at 10000 and read at 12500 gives 2.5.
    elapsed_ = static_cast<double>(nowMilliseconds - phaseStart_) * 0.001;
}

const GameData* TeamRoomState::getLockedPick(int32_t side, int32_t seat) const {
    return isSeatValid(side, seat) ? lockedPicks_[side][seat] : nullptr;
}

const GameData* TeamRoomState::getTentativePick(int32_t side, int32_t seat) const {
    return isSeatValid(side, seat) ? tentativePicks_[side][seat] : nullptr;
}

bool TeamRoomState::isLockedOnSide(const GameData* character, int32_t side) const {
    for (const TeamRoomMember& member : members_) {
        if (member.locked && member.character == character && (side < 0 || member.side == side)) {
            return true;
        }
    }
    return false;
}

bool TeamRoomState::isOwnTurn() const {
    const TeamRoomMember* own = ownMember();
    return phase_ == kTurns && own != nullptr && own->side == turnSide_ && own->seat == turnSeat_;
}

// Gives -1 when no countdown is set, as distinct from 0 for one that has run out. Elapsed time is
// cut to whole seconds: of 30 seconds, 28 remain at 2.5 and 1 remains at 29.9.
int32_t TeamRoomState::remainingSeconds() const {
    if (duration_ <= 0) {
        return -1;
    }
    const int64_t whole = static_cast<int64_t>(elapsed_);
    return static_cast<int32_t>(std::max<int64_t>(0, duration_ - whole));
}

namespace {

std::unique_ptr<TeamRoomState>& teamRoomSlot() {
    // Built on the first call, so it does not depend on the order in which globals are
    // initialised.
    static std::unique_ptr<TeamRoomState> room;
    return room;
}

} // namespace

// Creates the room state on demand. A reference from here dangles after destroyTeamRoom, and the
// next call returns a new, empty state; hasTeamRoom asks without creating one.
TeamRoomState& getTeamRoom() {
    auto& room = teamRoomSlot();
    if (room == nullptr) {
        room = std::make_unique<TeamRoomState>();
    }
    return *room;
}

void destroyTeamRoom() { teamRoomSlot().reset(); }

bool hasTeamRoom() { return teamRoomSlot() != nullptr; }

String memberDisplayName(const TeamRoomMember& member) {
    if (!member.name.isEmpty()) {
        return stripBlockedCodePointSequence(member.name); // a name of the sequence alone shows the filter's mark
    }
    // Seats count from 0 but are shown from 1, so seat 2 reads "Player 3"; any other seat gets no
    // number.
    return member.seat >= 0 && member.seat <= 2 ? String::format("Player %d", member.seat + 1) : String("Player");
}

// The code matters only for kPickRefused and kOwnChangeResult, and its numbers differ between
// them: 2 is a late ban in the first and a pick out of turn in the second.
String teamRoomNoticeText(int notice, int code, int32_t roomKind) {
    // Room kinds 16 and 17 change only the texts about a character that is not released.
    const bool ownWording = roomKind == 16 || roomKind == 17;
    switch (notice) {
    case TeamRoomState::kPickRefused:
        switch (code) {
        case 1: return String::format("The ban could not be placed (%d).", code);
        case 2: return String::format("The ban came too late (%d).", code);
        case 4: return String::format(ownWording ? "This character is not open in this mode yet (%d)."
                                                 : "This character is not released yet (%d).", code);
        case 5: return String::format("The ban was not accepted (%d).", code);
        case 6: return String::format("The ban is no longer possible (%d).", code);
        case 7: return String("This character is banned.");
        case 8: return String("The request was refused.");
        default: return String::format("The ban failed (%d).", code);
        }
    case TeamRoomState::kOwnChangeResult:
        switch (code) {
        case 1: return String("The request failed.");
        case 2: return String("It is not your turn.");
        case 3: return String("Another player has already taken this character.");
        case 4: return String("This character is banned.");
        case 5: return String("The pick was not accepted.");
        case 6: return String(ownWording ? "This character is not open in this mode yet." : "This character is not released yet.");
        case 7: return String::format("The pick could not be made (%d).", code);
        case 8: return String::format("The pick came too late (%d).", code);
        case 9: return String("The request was refused.");
        default: return String::format("The pick failed (%d).", code);
        }
    case TeamRoomState::kNotPickingNow: return String("Bans are not open now.");
    case TeamRoomState::kWaitForPick: return String("Wait for the answer to your last request.");
    case TeamRoomState::kCharacterTaken: return String("This character is banned.");
    case TeamRoomState::kLockedByOther: return String("Another player has already taken this character.");
    case TeamRoomState::kSwapRefused: return String("The request failed.");
    case TeamRoomState::kNotReleased:
        return String(ownWording ? "This character is not open in this mode yet." : "This character is not released yet.");
    case TeamRoomState::kNotOwned: return String("You do not have this character.");
    case TeamRoomState::kLockedIn: return String("Your pick is already locked in.");
    case TeamRoomState::kNotYourTurn: return String("It is not your turn.");
    default: return String();
    }
}

} // namespace ql
