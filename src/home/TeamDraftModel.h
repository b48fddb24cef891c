#pragma once

#include <cstdint>

// The draft screen of the team room as the room state decides it: the state of each character card,
// what a press on a card does, the countdown's haptic ticks, and the buttons of a member's card (swap,
// select, deselect). The screens (popups, cards and member panels) apply the answers; everything here
// reads the TeamRoomState and calls only its operations. Main thread only.
//
// Phases as the room state counts them: 0 no room activity, 1 free picking (the first, banning stage:
// a tentative pick marks a ban, a locking pick confirms it), 2 picking by turns, 3 picking closed.

namespace ql {

class GameData;
class TeamRoomState;

// The state of a character card and how it takes touches.
struct DraftCardState {
    enum Code : int {
        kUnusable = 0,       // not released for the player, or not owned
        kAvailable = 1,
        kOwnTentative = 2,   // the player's tentative pick (the ban being chosen)
        kLocked = 3,         // a locked pick of either side (banned)
        kOwnChoiceOnTurn = 4,
        kOwnLocked = 5,
        kChosen = 6,         // the player's unlocked choice outside his turn, or a teammate's
        kLockedByTeammate = 7,
        kLockedByOpponent = 8,
        kBannable = 9,       // phases 0 and 1 with the pick view off
        kSuggested = 11,     // suggested to the player by a teammate
        kTeammateOwns = 12   // suggestion mode: the selected teammate owns it
    };
    int code = kUnusable;
    bool enabled = false;     // the fields are shown and the card can be chosen now
    bool highlighted = false; // the player's own member is locked in
    bool keep = false;        // the selected teammate left the room: the card keeps its current state
};

// The card state of a character. released: the player may use the character (its collection state is
// released); owned: the player holds its base entry; pickView: the pick view is on (then the first stage
// shows picks rather than bans).
DraftCardState draftCardState(const TeamRoomState& room, const GameData* character, bool released, bool owned,
                              bool pickView);

// What a press on a character card did or asks the screen to do.
struct DraftCardPress {
    enum Text : int { kNoText = 0, kAlreadyBanned = 1, kAlreadyChosen = 2, kSuggestionSent = 3 };
    Text text = kNoText;
    int newState = -1;          // the card's state after the press; -1 unchanged
    bool preview = false;       // the screen previews the pick (the selection message, tentative)
    bool confirm = false;       // the screen confirms the previewed pick (the selection message)
    bool togglePickView = false;
    bool refreshOtherCards = false;
};
// First stage, pick view off: a banned card shows its text; the player's tentative ban is confirmed (a
// locking pick) and any other card becomes his tentative ban. First stage, pick view on: a card the player
// already chose shows its text, any other is previewed and the pick view turns off. Later, with a teammate
// selected for a suggestion: a character neither locked nor chosen that the teammate owns is suggested to
// him and the selection ends. Otherwise, when the character passes the room's pick test
// (TeamRoomState::canPickCharacter, which tells the reason of a refusal): on his turn a previewed card is
// confirmed and any other previewed; outside it the card is previewed (the room previews only while
// picking goes on).
DraftCardPress pressDraftCard(TeamRoomState& room, const GameData* character, int cardState, bool pickView);

// The haptic of a countdown second while the player can choose: none, light, or light with the countdown
// clip replaying its last frames (at 3). Light at 5 and below and at every even number.
enum class DraftHaptic : int { kNone = 0, kLight = 1, kLightWithReplay = 2 };
DraftHaptic draftCountdownHaptic(int32_t seconds, bool canChooseNow);

// ---- a member's card ----

// 2 an outgoing swap request to the member, 1 an incoming one from it, 0 none.
int memberSwapState(const TeamRoomState& room, int64_t memberId);

// Whether the member's card offers the swap button: in the closed phase, never on the player's own card,
// for room modes 30 to 32, or when the member can take the player's character (its owned characters hold
// it) and the player holds the member's character (localOwnsMemberCharacter).
bool memberOffersSwap(const TeamRoomState& room, int64_t memberId, int32_t roomMode, bool localOwnsMemberCharacter);

// The selection buttons of a member's card. applies is false for the player's own card and for a member
// not in the room (the buttons keep their state); a locked-in member shows neither; with a teammate selected
// only that teammate's card shows the deselect button; otherwise the select button shows.
struct MemberSelectButtons {
    bool applies = false;
    bool selectShown = false;
    bool deselectShown = false;
};
MemberSelectButtons memberSelectButtons(const TeamRoomState& room, int64_t memberId);

// A press on the member card's swap button: an outgoing request is withdrawn at once; otherwise the
// screen opens the answer popup (an incoming request) or the request popup.
enum class MemberSwapPress : int { kWithdrawn = 0, kOpenAnswerPopup = 1, kOpenRequestPopup = 2 };
MemberSwapPress pressMemberSwap(TeamRoomState& room, int64_t memberId);
// The select (true) or deselect (false) button: the suggestion target becomes the member (one of the
// room; anyone else selects none), or none.
void pressMemberSelect(TeamRoomState& room, int64_t memberId, bool select);

} // namespace ql
