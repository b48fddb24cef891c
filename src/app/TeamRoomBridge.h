#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "home/TeamRoomState.h"
#include "net/Message.h"

// Between the team room state (home) and the game connection: the room's notifications, decoded by the
// message catalogue, become the state's on... calls, and the state's requests become catalogue messages
// sent through the message manager. Refusals and suggestions to the player float up as texts.
// Main thread only.

namespace ql {

class CatalogueMessage;
class FieldRecord;
class Message;

// The member a catalogue record of the room holds (side and seat were checked by the decoder).
TeamRoomMember teamRoomMemberFromRecord(const FieldRecord& record);

// Applies one message to the room: 1 when its type belongs to the team room, else 0 (the message is
// left alone). nowMilliseconds stamps a phase's start. (The server notice that ends
// the room, 22159, is the session's: it shows the notice and closes the room.)
int handleTeamRoomMessage(TeamRoomState& room, const Message& message, int64_t nowMilliseconds);

// Where the room's handled notifications are told as one line each ("room: 3 members, kind 2, own seat
// 0/0", "pick of 1111-2222: Name locked", "room closed", ...); none by default. A command-line run prints
// them.
void setTeamRoomLog(std::function<void(const String&)> log);
// One line to the room log (the room's popups tell what they show); nothing without a log.
void tellTeamRoomLog(const String& line);

// The first character (table 16) the room lets the player lock now: released for the player, locked by
// no one and not selected by a teammate; null when none.
const GameData* firstPickableCharacter(const TeamRoomState& room);

// The room modes played on the device: their room is built here instead of coming from the server.
inline bool isLocalTeamRoomMode(int32_t roomMode) { return roomMode == 14 || roomMode == 15; }
// The room message (22150) of such a mode: the player at seat 0 of side 0 and five placeholder members
// (id {1000 + side, seat}), key 0, the room mode as its kind and the map row the room shows.
std::unique_ptr<CatalogueMessage, MessageDeleter> makeLocalTeamRoomMessage(const LongId& playerId, int32_t roomMode,
                                                                         const GameData* mapRow);
// Builds that room and hands it to MessageManager::global() for its next update; false without a manager.
bool deliverLocalTeamRoom(const LongId& playerId, int32_t roomMode, const GameData* mapRow);

// The room's requests as messages through MessageManager::global().
class TeamRoomMessageSender final : public TeamRoomSender {
public:
    void sendPick(const GameData* character, int pickKind) override;
    void sendSwapRequest(int64_t playerId) override;
    void sendSwapWithdrawal(int64_t playerId) override;
    void sendSwapAnswer(bool accept, int64_t playerId) override;
    void sendSuggestion(int64_t playerId, int32_t characterId) override;
    void sendSelection(int32_t roomKind, const GameData* character, bool tentative) override;
    void sendLoadout(const TeamRoomLoadout& loadout) override;
    int sent() const { return sent_; }

private:
    int sent_ = 0;
};

// Shows the room's notices and the suggestions made to the player as floating texts.
class TeamRoomTextListener final : public TeamRoomListener {
public:
    explicit TeamRoomTextListener(const TeamRoomState& room) : room_(room) {}
    void onNotice(int notice, int code) override;
    void onSuggestionReceived(int64_t fromPlayerId, int32_t characterId) override;
    void onRoomClosed() override;

private:
    const TeamRoomState& room_;
};

// The milliseconds of the tick clock that the room's phase clock counts in.
int64_t teamRoomNowMilliseconds();

} // namespace ql
