/*
 * Works out what a draft card and a member's buttons show, and what a press on them does, from the
 * state of the team room. draftCardState is a ladder of tests in which the first match returns, so
 * their order is part of the result. pressDraftCard takes such a state code as cardState and
 * branches on it. Press results are values for the caller to apply, while picks, suggestions and
 * swap withdrawals go straight to the room.
 */
#include "home/TeamDraftModel.h"

#include <algorithm>

#include "data/GameData.h"
#include "home/TeamRoomState.h"

namespace ql {

namespace {

bool lockedOnEitherSide(const TeamRoomState& room, const GameData* character) {
    for (int32_t side = 0; side < TeamRoomState::kSides; ++side) {
        for (int32_t seat = 0; seat < TeamRoomState::kSeats; ++seat) {
            if (room.getLockedPick(side, seat) == character) {
                return true;
            }
        }
    }
    return false;
}

bool holdsId(const TeamRoomMember& member, int32_t id) {
    return member.findCharacter(id) != nullptr;
}

// The id of a teammate who suggested the character to the player; 0 when none did.
int64_t suggesterOf(const TeamRoomState& room, const GameData* character) {
    // Suggestions name the receiver by packed id, so the own id is packed before comparing.
    // character must not be null here; draftCardState tests that before calling.
    const int64_t own = TeamRoomState::packId(room.getOwnId());
    for (const TeamRoomState::Suggestion& suggestion : room.getSuggestions()) {
        if (suggestion.to == own && suggestion.characterId == character->getGlobalId()) {
            return suggestion.from;
        }
    }
    return 0;
}

// Unlocked choices count too, the player's own included, so a character someone has merely chosen
// cannot be suggested.
bool takenByAnyone(const TeamRoomState& room, const GameData* character) {
    if (lockedOnEitherSide(room, character)) {
        return true;
    }
    const auto& members = room.getMembers();
    return std::any_of(members.begin(), members.end(),
                       [character](const TeamRoomMember& member) { return member.character == character; });
}

} // namespace

DraftCardState draftCardState(const TeamRoomState& room, const GameData* character, bool released, bool owned,
                              bool pickView) {
    DraftCardState state;
    const TeamRoomMember* own = room.ownMember();
    const bool ownLocked = own != nullptr && own->locked;
    state.enabled = room.canPick();
    state.highlighted = ownLocked;
    // These cards return with the code DraftCardState starts with; only enabled and highlighted
    // are filled in.
    if (character == nullptr || !released) {
        return state;
    }
    const int phase = room.getPhase();
    const int32_t side = room.ownSide();
    if (lockedOnEitherSide(room, character)) {
        state.code = DraftCardState::kLocked;
        return state;
    }
    if (phase <= TeamRoomState::kFreePicking && own != nullptr &&
        room.getTentativePick(own->side, own->seat) == character) {
        state.code = DraftCardState::kOwnTentative;
        return state;
    }
    if (own != nullptr && own->character == character) {
        state.code = own->locked ? DraftCardState::kOwnLocked
                     : room.isOwnTurn() ? DraftCardState::kOwnChoiceOnTurn
                                        : DraftCardState::kChosen;
        return state;
    }
    const int64_t suggester = suggesterOf(room, character);
    int lockedBy = -1;
    for (const TeamRoomMember& member : room.getMembers()) {
        if (member.character != character || &member == own) {
            continue;
        }
        // An unlocked choice matters only on the player's own side, and not when a teammate
        // suggested this character: the card then goes on to the later tests.
        if (!member.locked && member.side == side && suggester == 0) {
            state.code = DraftCardState::kChosen;
            return state;
        }
        // A lock on the player's side gives 7 and replaces an 8 found earlier, while an 8 never
        // replaces a 7, so the order of the members does not matter.
        if (member.locked && (lockedBy < 0 || member.side == side)) {
            lockedBy = member.side == side ? 7 : 8;
        }
    }
    if (lockedBy > 0) {
        state.code = lockedBy;
        return state;
    }
    if (phase <= TeamRoomState::kFreePicking && !pickView) {
        state.code = DraftCardState::kBannable;
        return state;
    }
    // While a teammate is selected for a suggestion, that teammate's characters count and not the
    // player's, so this branch returns before owned is tested. It sets enabled even when canPick()
    // gave false.
    if (const int64_t target = room.getSuggestionTarget(); target != 0) {
        const TeamRoomMember* teammate = room.findMemberByPackedId(target);
        if (teammate == nullptr) {
            state.keep = true;
            return state;
        }
        if (holdsId(*teammate, character->getGlobalId())) {
            state.code = DraftCardState::kTeammateOwns;
            state.enabled = true;
            state.highlighted = false;
        }
        return state;
    }
    if (!owned) {
        return state;
    }
    // Once the player's own pick is locked, a suggestion no longer shows and the card falls
    // through to kAvailable.
    if (suggester != 0 && !ownLocked) {
        state.code = DraftCardState::kSuggested;
        state.highlighted = false;
        return state;
    }
    state.code = DraftCardState::kAvailable;
    return state;
}

DraftCardPress pressDraftCard(TeamRoomState& room, const GameData* character, int cardState, bool pickView) {
    DraftCardPress press;
    if (character == nullptr || !room.hasRoom()) {
        return press;
    }
    if (room.getPhase() == TeamRoomState::kFreePicking) {
        if (!pickView) {
            if (cardState == DraftCardState::kLocked) {
                press.text = DraftCardPress::kAlreadyBanned;
            } else {
                // Two presses are needed here: the first sends 1 and makes the card kOwnTentative,
                // the second finds that state, sends 0 and makes it kLocked.
                const bool confirming = cardState == DraftCardState::kOwnTentative;
                if (!room.sendPick(character, confirming ? 0 : 1)) {
                    return press; // refused: the room state showed why
                }
                press.newState = confirming ? DraftCardState::kLocked : DraftCardState::kOwnTentative;
            }
            press.refreshOtherCards = true;
            return press;
        }
        if (room.canPickCharacter(character)) {
            if (cardState == DraftCardState::kOwnChoiceOnTurn) {
                press.text = DraftCardPress::kAlreadyChosen;
            } else {
                press.preview = true;
                press.togglePickView = true;
            }
        }
        press.refreshOtherCards = true;
        return press;
    }
    if (const int64_t target = room.getSuggestionTarget(); target != 0) {
        const TeamRoomMember* teammate = room.findMemberByPackedId(target);
        if (teammate != nullptr && !takenByAnyone(room, character) && holdsId(*teammate, character->getGlobalId())) {
            room.suggestCharacter(target, character);
            // The target is cleared before the notice goes out, so the notice has to use the local
            // copy of the id.
            room.setSuggestionTarget(0);
            room.tellSuggestionSent(target, character);
            press.text = DraftCardPress::kSuggestionSent;
        }
        press.refreshOtherCards = true;
        return press;
    }
    // The character's own test runs on every press and tells its reason; a refused card is not chosen.
    if (room.canPickCharacter(character)) {
        // On the player's turn the first press previews and gives kOwnChoiceOnTurn; a press on a
        // card in that state sets confirm. Off turn a press only previews, with newState -1. No
        // pick is sent from this branch.
        if (room.isOwnTurn() && cardState == DraftCardState::kOwnChoiceOnTurn) {
            press.confirm = true;
            press.newState = DraftCardState::kOwnLocked;
        } else {
            press.preview = true;
            press.newState = room.isOwnTurn() ? DraftCardState::kOwnChoiceOnTurn : -1;
        }
    }
    press.refreshOtherCards = true;
    return press;
}

DraftHaptic draftCountdownHaptic(int32_t seconds, bool canChooseNow) {
    if (!canChooseNow || seconds < 0) {
        return DraftHaptic::kNone;
    }
    // 3 is tested first, since the rule below would give it a plain kLight. Counting down from 9:
    // 9 none, 8 light, 7 none, 6 to 4 light, 3 with replay, 2 to 0 light.
    if (seconds == 3) {
        return DraftHaptic::kLightWithReplay;
    }
    return seconds <= 5 || seconds % 2 == 0 ? DraftHaptic::kLight : DraftHaptic::kNone;
}

// 2 is a request the player sent, 1 one received, 0 neither. Outgoing requests are searched first,
// so 2 wins when both exist.
int memberSwapState(const TeamRoomState& room, int64_t memberId) {
    const auto& outgoing = room.getOutgoingRequests();
    if (std::find(outgoing.begin(), outgoing.end(), memberId) != outgoing.end()) {
        return 2;
    }
    const auto& incoming = room.getIncomingRequests();
    return std::find(incoming.begin(), incoming.end(), memberId) != incoming.end() ? 1 : 0;
}

bool memberOffersSwap(const TeamRoomState& room, int64_t memberId, int32_t roomMode, bool localOwnsMemberCharacter) {
    const TeamRoomMember* member = room.findMemberByPackedId(memberId);
    const TeamRoomMember* own = room.ownMember();
    if (room.getPhase() != TeamRoomState::kClosed || member == nullptr || member == own) {
        return false;
    }
    // Modes 30 to 32 skip the ownership tests. Otherwise the member must own the player's
    // character and the player the member's; the caller supplies the second half.
    if (roomMode >= 30 && roomMode <= 32) {
        return true;
    }
    return own != nullptr && own->character != nullptr && holdsId(*member, own->character->getGlobalId()) &&
           localOwnsMemberCharacter;
}

MemberSelectButtons memberSelectButtons(const TeamRoomState& room, int64_t memberId) {
    MemberSelectButtons buttons;
    const TeamRoomMember* member = room.findMemberByPackedId(memberId);
    if (member == nullptr || member == room.ownMember()) {
        return buttons;
    }
    // applies stays true for a locked member although neither button shows. Neither shows either
    // while a different member is the target.
    buttons.applies = true;
    if (member->locked) {
        return buttons;
    }
    const int64_t selected = room.getSuggestionTarget();
    if (selected != 0) {
        buttons.deselectShown = selected == memberId;
    } else {
        buttons.selectShown = true;
    }
    return buttons;
}

// Only the withdrawal acts on the room; the other results tell the caller which popup to open.
MemberSwapPress pressMemberSwap(TeamRoomState& room, int64_t memberId) {
    switch (memberSwapState(room, memberId)) {
    case 2:
        room.withdrawSwapRequest(memberId);
        return MemberSwapPress::kWithdrawn;
    case 1:
        return MemberSwapPress::kOpenAnswerPopup;
    default:
        return MemberSwapPress::kOpenRequestPopup;
    }
}

// Deselecting clears the target whichever member memberId names.
void pressMemberSelect(TeamRoomState& room, int64_t memberId, bool select) {
    // Only a member of the room can be chosen (an empty seat's placeholder is none).
    room.setSuggestionTarget(select && room.findMemberByPackedId(memberId) != nullptr ? memberId : 0);
}

} // namespace ql
