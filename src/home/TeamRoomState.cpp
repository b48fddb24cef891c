#include "home/TeamRoomState.h"

#include <algorithm>

#include "data/GameData.h"

namespace ql {

void TeamRoomState::notice(int kind, int code) {
    if (listener_ != nullptr) {
        listener_->onNotice(kind, code);
    }
}

void TeamRoomState::countMessage() {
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

void TeamRoomState::removeAll(std::vector<int64_t>& list, int64_t id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

void TeamRoomState::setRoom(std::vector<TeamRoomMember> members) {
    const bool arrived = !hasRoom_;
    members_.clear();
    hasRoom_ = true;
    if (arrived && listener_ != nullptr) {
        listener_->onRoomArrived();
    }
    pickPending_ = false;
    for (const TeamRoomMember& member : members) {
        putMember(member);
    }
}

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
    members_.push_back(member);
    return true;
}

const TeamRoomMember* TeamRoomState::findMember(const LongId& id) const {
    for (const TeamRoomMember& member : members_) {
        if (member.playerId == id) {
            return &member;
        }
    }
    return nullptr;
}

TeamRoomMember* TeamRoomState::findMutable(const LongId& id) {
    return const_cast<TeamRoomMember*>(findMember(id));
}

const TeamRoomMember* TeamRoomState::findMemberByPackedId(int64_t id) const {
    for (const TeamRoomMember& member : members_) {
        if (packId(member.playerId) == id) {
            return &member;
        }
    }
    return nullptr;
}

int32_t TeamRoomState::ownSide() const {
    const TeamRoomMember* own = ownMember();
    return own != nullptr ? own->side : 0;
}

void TeamRoomState::onSeatsSwapped(const TeamRoomMember& first, const TeamRoomMember& second) {
    countMessage();
    if (!hasRoom_ || findMember(first.playerId) == nullptr || findMember(second.playerId) == nullptr ||
        !isSeatValid(first.side, first.seat) || !isSeatValid(second.side, second.seat)) {
        return;
    }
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
    const bool valid = isSeatValid(markedSide, markedSeat);
    markedSide_ = valid ? markedSide : -1;
    markedSeat_ = valid ? markedSeat : -1;
    phase_ = kFreePicking;
    elapsed_ = 0.0;
    phaseStart_ = now;
    duration_ = duration;
}

void TeamRoomState::onPickResult(const LongId& id, int32_t result, const GameData* character, int pickKind,
                                 bool closesRequest) {
    countMessage();
    if (closesRequest && phase_ == kFreePicking) {
        pickPending_ = false;
    }
    const TeamRoomMember* member = findMember(id);
    const int32_t side = ownSide();
    if (member != nullptr && isSeatValid(side, member->seat)) {
        const int32_t seat = member->seat;
        if (result != 0) {
            lockedPicks_[side][seat] = nullptr;
            tentativePicks_[side][seat] = nullptr;
        } else if (pickKind == 1) {
            tentativePicks_[side][seat] = character;
        } else {
            lockedPicks_[side][seat] = character;
        }
    }
    if (listener_ != nullptr) {
        listener_->onCardsChanged();
    }
    if (result != 0) {
        notice(kPickRefused, result);
    }
}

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
                lockedPicks_[member.side][member.seat] = character;
                break;
            }
        }
    }
    checkOwnPick();
    if (listener_ != nullptr) {
        listener_->onCardsChanged();
    }
}

void TeamRoomState::onTurn(const TeamRoomMember& member, int32_t markedSide, int32_t markedSeat, int32_t duration,
                           int64_t now) {
    countMessage();
    pickPending_ = false;
    phase_ = kTurns;
    turnCounter_ = turnCounter_ < INT32_MAX ? turnCounter_ + 1 : turnCounter_;
    if (!hasRoom_ || !putMember(member)) {
        return;
    }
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
    if (suggestionTarget_ != 0 && suggestionTarget_ == packId(member.playerId)) {
        setSuggestionTarget(0);
    }
    checkOwnPick();
    if (listener_ != nullptr) {
        listener_->onCardsChanged();
    }
}

void TeamRoomState::onPickingClosed(int32_t duration, int64_t now) {
    countMessage();
    phase_ = kClosed;
    elapsed_ = 0.0;
    phaseStart_ = now;
    duration_ = duration;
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
            opponentMarks_[member.seat] =
                std::find(marked.begin(), marked.end(), member.playerId) != marked.end() ? 1 : 0;
        }
    }
}

void TeamRoomState::onOwnRequestEnded(int64_t id, bool refused) {
    countMessage();
    removeAll(outgoingSwapRequests_, id);
    requestListsChanged();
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
}

void TeamRoomState::onSuggestion(int64_t from, int64_t to, int32_t characterId) {
    countMessage();
    suggestions_.erase(std::remove_if(suggestions_.begin(), suggestions_.end(),
                                      [&](const Suggestion& s) { return s.from == from && s.to == to; }),
                       suggestions_.end());
    suggestions_.push_back({from, to, characterId});
    if (to == packId(ownId_) && listener_ != nullptr) {
        listener_->onSuggestionReceived(from, characterId);
    }
}

void TeamRoomState::onRoomClosed() {
    countMessage();
    hasRoom_ = false;
    members_.clear();
    phase_ = kNoRoom;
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
}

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
            if (&member != own && member.locked && member.character == own->character) {
                notice(kLockedByOther, 0);
                clear = true;
            }
        }
    }
    if (clear) {
        own->character = nullptr;
    }
}

bool TeamRoomState::sendPick(const GameData* character, int pickKind) {
    if (phase_ != kFreePicking) {
        notice(kNotPickingNow, 0);
        return false;
    }
    if (pickPending_) {
        notice(kWaitForPick, 0);
        return false;
    }
    if (sender_ != nullptr) {
        sender_->sendPick(character, pickKind);
    }
    if (pickKind != 1) {
        pickPending_ = true;
    }
    if (const TeamRoomMember* own = ownMember(); own != nullptr && isSeatValid(own->side, own->seat)) {
        (pickKind == 1 ? tentativePicks_ : lockedPicks_)[own->side][own->seat] = character;
    }
    return true;
}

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
    if (std::find(incomingSwapRequests_.begin(), incomingSwapRequests_.end(), id) == incomingSwapRequests_.end()) {
        return;
    }
    removeAll(incomingSwapRequests_, id);
    if (sender_ != nullptr) {
        sender_->sendSwapAnswer(accept, id);
    }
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
    removeAll(outgoingSwapRequests_, id);
    requestListsChanged();
}

void TeamRoomState::suggestCharacter(int64_t id, const GameData* character) {
    if (sender_ != nullptr && character != nullptr) {
        sender_->sendSuggestion(id, character->getGlobalId());
    }
}

void TeamRoomState::setSuggestionTarget(int64_t id) {
    suggestionTarget_ = id;
    if (listener_ != nullptr) {
        listener_->onSuggestionTargetChanged(id);
    }
}

bool TeamRoomState::isHoveredByTeammate(const GameData* character) const {
    const int32_t side = ownSide();
    for (const TeamRoomMember& member : members_) {
        if (member.side == side && !member.locked && member.character == character && character != nullptr) {
            return true;
        }
    }
    return false;
}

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

int32_t TeamRoomState::remainingSeconds() const {
    if (duration_ <= 0) {
        return -1;
    }
    const int64_t whole = static_cast<int64_t>(elapsed_);
    return static_cast<int32_t>(std::max<int64_t>(0, duration_ - whole));
}

} // namespace ql
