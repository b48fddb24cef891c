/*
 * Carries data between network messages and a TeamRoomState, in both directions. Inbound,
 * handleTeamRoomMessage accepts the room's types, applyTeamRoomMessage decodes the fields into
 * members, rows and ids and calls the matching room method, and describe then words a log line
 * from the updated room. Outbound, each TeamRoomMessageSender method fills a catalogue message and
 * passes it to send, which counts those the MessageManager accepts. A locally built room
 * notification can also be handed to the manager for delivery. The log callback is shared by the
 * whole process and may be unset.
 */
#include "app/TeamRoomBridge.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "app/SoundManager.h"
#include "core/String.h"
#include "core/Time.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeLogic.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

// Declared ahead because handleTeamRoomMessage calls it before its definition.
static int applyTeamRoomMessage(TeamRoomState& room, int32_t type, const FieldRecord& f, int64_t now);

namespace {

constexpr int32_t kRoomType = 22150;
// The sound row that plays when a teammate suggests a character to the player.
constexpr const char kSuggestionSound[] = "click";

// An id of 0 stands for no row and gives null without a lookup; rowId does the reverse when a
// message is filled.
const GameData* rowOf(const FieldRecord& record, const char* name) {
    const int64_t id = record.number(name);
    return id != 0 ? DataTables::findRowByGlobalId(static_cast<int32_t>(id)) : nullptr;
}

// Values beyond 32 bits stick at the nearest limit, so a huge duration stays huge instead of
// wrapping negative.
int32_t intOf(const FieldRecord& record, const char* name) {
    const int64_t value = record.number(name);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// The upper 32 bits become the first part and the lower 32 the second: 0x0000000500000007 gives
// LongId(5, 7). The shift is done unsigned so that a set top bit is not smeared across the upper
// half.
LongId unpackId(int64_t packed) {
    return LongId(static_cast<int32_t>(static_cast<uint64_t>(packed) >> 32), static_cast<int32_t>(packed & 0xffffffff));
}

// The packed id of an optional id field; 0 when absent.
int64_t optionalId(const FieldRecord& record, const char* name) {
    const FieldValue& value = record.at(name);
    return value.present ? TeamRoomState::packId(value.id) : 0;
}

// The member of an optional record field, or none.
bool memberOf(const FieldRecord& record, const char* name, TeamRoomMember& out) {
    // On false, out is left as it was, so callers must not use it then.
    const FieldValue& value = record.at(name);
    if (!value.present || value.records.empty()) {
        return false;
    }
    out = teamRoomMemberFromRecord(value.records.front());
    return true;
}

int32_t rowId(const GameData* row) { return row != nullptr ? row->getGlobalId() : 0; }

// The static inside the function is built on first use, so the log can be set or used even during
// start-up of other globals. Returning a reference lets setTeamRoomLog replace it.
std::function<void(const String&)>& roomLog() {
    static std::function<void(const String&)> log;
    return log;
}

// Without a log installed the line is dropped.
void tell(const String& line) {
    if (roomLog()) {
        roomLog()(line);
    }
}

String nameOf(const GameData* row) { return row != nullptr ? row->getNameString() : String("none"); }

String idText(const LongId& id) { return formatLongId(id); }

// The line that tells what a handled notification did to the room.
String describe(const TeamRoomState& room, int32_t type, const FieldRecord& f) {
    // Runs after the message was applied, so what is read from room is the new state, while f
    // still holds what the message said.
    switch (type) {
    case kRoomType:
        // Also covers the notification whose record was missing, provided the room is then left
        // without one.
        if (!room.hasRoom()) {
            return String("room notification without a room record");
        }
        return String::format("room: %zu members, kind %d, own seat %d/%d", room.getMembers().size(),
                              room.getRoomInfo().kind, room.ownSide(), room.ownSeat());
    case 22151:
        return String::format("free picking for %d s", intOf(f, "duration"));
    case 22152: {
        const LongId player = f.at("player").id;
        // A nonzero result is a refusal and its value is logged as the code; the character is
        // named only for a result of 0.
        if (intOf(f, "result") != 0) {
            return String::format("pick of %s refused (code %d)", idText(player).c_str(), intOf(f, "result"));
        }
        return String::format("pick of %s: %s %s", idText(player).c_str(), nameOf(rowOf(f, "character")).c_str(),
                              intOf(f, "pickKind") == 1 ? "chosen" : "locked");
    }
    case 22156:
    case 22157: {
        const FieldValue& value = f.at("member");
        if (!value.present || value.records.empty()) {
            return String::format("member notification %d without a member", type);
        }
        const TeamRoomMember member = teamRoomMemberFromRecord(value.records.front());
        // The room's own entry is preferred, so the line shows what the room now holds. The
        // message's character is used only when the room does not know the player.
        const TeamRoomMember* held = room.findMember(member.playerId);
        return String::format("member %s (side %d seat %d) %s %s", idText(member.playerId).c_str(), member.side,
                              member.seat, type == 22157 ? "chose" : "now has",
                              nameOf(held != nullptr ? held->character : member.character).c_str());
    }
    case 22158:
        return String("picking closed");
    // Room types without a line of their own, such as 22153 or 29381, end up here with the phase
    // they left behind.
    default:
        return String::format("notification %d (phase %d)", type, room.getPhase());
    }
}

// Takes ownership. Both null tests come before release(), so without a manager the message is
// still freed on return, and a null message from a failed creation is simply dropped. The counter
// rises only when sendMessage reports success.
void send(std::unique_ptr<CatalogueMessage, MessageDeleter> message, int& sent) {
    MessageManager* manager = MessageManager::global();
    if (manager != nullptr && message != nullptr && manager->sendMessage(MessagePtr(message.release()))) {
        ++sent;
    }
}

} // namespace

// Shared by the full room list and the single-member notifications, so both fill a member in the
// same way.
TeamRoomMember teamRoomMemberFromRecord(const FieldRecord& record) {
    TeamRoomMember member;
    member.playerId = record.at("id").id;
    // Without an info record the profile is never set; with one that has no named refs it is set
    // with an empty name.
    if (record.at("info").present && !record.at("info").records.empty()) {
        const NamedRowRefs* info = namedRowRefs(record.at("info").records.front());
        member.setProfile(info != nullptr ? info->name : String());
    }
    member.modeValue = intOf(record, "modeValue");
    member.side = intOf(record, "side");
    member.seat = intOf(record, "seat");
    member.character = rowOf(record, "character");
    member.level = intOf(record, "level");
    member.extraRow = rowOf(record, "extraRow");
    member.variantA = rowOf(record, "itemRow4");
    member.variantB = rowOf(record, "itemRow5");
    member.locked = record.number("locked") != 0;
    // Each selection keeps its row and value together; a missing row becomes null but does not
    // clear the value.
    member.selections[0] = {rowOf(record, "gear0Row"), intOf(record, "gear0Value")};
    member.selections[1] = {rowOf(record, "gear1Row"), intOf(record, "gear1Value")};
    for (const FieldRecord& entry : record.at("characters").records) {
        // The braces fill the entry by position, so this order must match the field order of the
        // struct.
        member.characters.push_back({intOf(entry, "characterId"), intOf(entry, "level"), intOf(entry, "kind4Total"),
                                     intOf(entry, "kind5Total"), intOf(entry, "entryValue")});
    }
    return member;
}

// Replaces the previous log; passing an empty function turns logging off.
void setTeamRoomLog(std::function<void(const String&)> log) { roomLog() = std::move(log); }

void tellTeamRoomLog(const String& line) { tell(line); }

// Goes through table 16 in table order and returns the first row that passes all tests, or null
// when none does. Without a HomeLogic the release test is skipped, so unreleased characters can be
// returned then.
const GameData* firstPickableCharacter(const TeamRoomState& room) {
    Array<GameData*> characters;
    DataTables::addAllRowsOfTable(characters, 16);
    const HomeLogic* logic = room.getHomeLogic();
    for (int i = 0; i < characters.count(); ++i) {
        const GameData* character = characters[i];
        if ((logic == nullptr || logic->isRowReleased(character)) && !room.isLockedOnSide(character, -1) &&
            !room.isHoveredByTeammate(character)) {
            return character;
        }
    }
    return nullptr;
}

// Returns 0 without touching the room when the message is not one of its types, so a caller can
// tell whether it was handled.
int handleTeamRoomMessage(TeamRoomState& room, const Message& message, int64_t now) {
    const int32_t type = message.messageType();
    // Only the room's types, each a catalogue message, are read as one.
    static constexpr int32_t kRoomTypes[] = {kRoomType, 21001, 22151, 22152, 22153, 22154, 22155, 22156, 22157,
                                             22158, 22164, 22614, 23157, 24915, 28163, 28164, 29381};
    // Both tests must come before the static_cast below: it checks nothing at run time, and
    // reading another message class as a CatalogueMessage would be undefined behaviour.
    if (std::find(std::begin(kRoomTypes), std::end(kRoomTypes), type) == std::end(kRoomTypes) ||
        findCatalogueShape(type) == nullptr) {
        return 0;
    }
    const FieldRecord& f = static_cast<const CatalogueMessage&>(message).fields();
    const int handled = applyTeamRoomMessage(room, type, f, now);
    // The log is tested here as well as in tell, which saves decoding and formatting the line when
    // nobody listens.
    if (handled != 0 && roomLog()) {
        tell(describe(room, type, f));
    }
    return handled;
}

// Returns 1 for each type it has a case for, even when the payload lacks its member or room,
// because the room is told of that too. A type added to kRoomTypes needs a case here, or it falls
// to the default and counts as unhandled.
static int applyTeamRoomMessage(TeamRoomState& room, int32_t type, const FieldRecord& f, int64_t now) {
    // Declared before the switch because several cases share them; a case may read them only after
    // memberOf returned true.
    TeamRoomMember first;
    TeamRoomMember second;
    switch (type) {
    case kRoomType: {
        const FieldValue& value = f.at("room");
        if (!value.present || value.records.empty()) {
            room.onRoomRecordMissing();
            return 1;
        }
        const FieldRecord& record = value.records.front();
        TeamRoomInfo info;
        // The key is an optional nested record; without it both halves are 0.
        info.keyFirst = record.at("key").records.empty() ? 0 : record.at("key").records.front().number("first");
        info.keySecond = record.at("key").records.empty() ? 0 : record.at("key").records.front().number("second");
        info.mapRow = rowOf(record, "mode");
        info.kind = intOf(record, "kind");
        info.value = intOf(record, "value");
        std::vector<TeamRoomMember> members;
        for (const FieldRecord& member : record.at("members").records) {
            members.push_back(teamRoomMemberFromRecord(member));
        }
        // The list is complete before this single call, so the room never sees a half-read member
        // list.
        room.onRoom(std::move(members), info);
        return 1;
    }
    case 21001:
        // Both members must be readable before the room hears of the swap; if either is missing,
        // no seat change is passed on.
        if (memberOf(f, "first", first) && memberOf(f, "second", second)) {
            room.onSeatsSwapped(first, second);
        } else {
            room.onUnusableMessage();
        }
        return 1;
    case 22151:
        room.onFreePicking(intOf(f, "markedSide"), intOf(f, "markedSeat"), intOf(f, "duration"), now);
        return 1;
    case 22152:
        room.onPickResult(f.at("player").id, intOf(f, "result"), rowOf(f, "character"), intOf(f, "pickKind"),
                          f.number("closesRequest") != 0);
        return 1;
    case 22153: {
        std::vector<std::pair<LongId, const GameData*>> picks;
        for (const FieldRecord& pick : f.at("picks").records) {
            // Here the player arrives as one packed number, unlike in 22152 where it is an id
            // field, so it has to be split first.
            picks.emplace_back(unpackId(pick.number("player")), rowOf(pick, "character"));
        }
        room.onLockedPicks(picks);
        return 1;
    }
    case 22154:
        if (memberOf(f, "member", first)) {
            room.onTurn(first, intOf(f, "markedSide"), intOf(f, "markedSeat"), intOf(f, "duration"), now);
        } else {
            room.onUnusableMessage();
        }
        return 1;
    case 22155:
        room.onOwnChangeResult(intOf(f, "result"), rowOf(f, "expectedCharacter"), rowOf(f, "character"),
                               f.number("closesRequest") != 0);
        return 1;
    case 22156:
    case 22157:
        // The two types carry the same payload and differ only in which room method receives the
        // member.
        if (!memberOf(f, "member", first)) {
            room.onUnusableMessage();
        } else if (type == 22156) {
            room.onMemberChanged(first);
        } else {
            room.onMemberChoiceChanged(first);
        }
        return 1;
    case 22158:
        room.onPickingClosed(intOf(f, "duration"), now);
        return 1;
    case 22164: {
        std::vector<LongId> marked;
        for (const FieldRecord& mark : f.at("marks").records) {
            marked.push_back(unpackId(mark.number("player")));
        }
        room.onMarks(marked);
        return 1;
    }
    case 22614:
        // 22614 and 28163 both end the player's own request; only the last argument tells them
        // apart, false here and true for 28163.
        room.onOwnRequestEnded(optionalId(f, "target"), false);
        return 1;
    case 23157:
        room.onPickCleared(f.at("player").id);
        return 1;
    case 24915:
        room.onIncomingRequestWithdrawn(optionalId(f, "requester"));
        return 1;
    case 28163:
        room.onOwnRequestEnded(optionalId(f, "target"), true);
        return 1;
    case 28164:
        // Unlike the optional ids above, these two are read without a presence test. The character
        // stays a plain number and is resolved to a row only when the text is shown.
        room.onSuggestion(TeamRoomState::packId(f.at("from").id), TeamRoomState::packId(f.at("to").id),
                          intOf(f, "characterId"));
        return 1;
    case 29381:
        room.onIncomingRequest(optionalId(f, "requester"));
        return 1;
    default:
        return 0;
    }
}

std::unique_ptr<CatalogueMessage, MessageDeleter> makeLocalTeamRoomMessage(const LongId& playerId, int32_t roomMode,
                                                                         const GameData* mapRow) {
    auto message = makeCatalogueMessage(kRoomType);
    if (message == nullptr) {
        return message;
    }
    FieldRecord& room = message->fields().record("room");
    room.setNumber("mode", rowId(mapRow));
    room.setNumber("kind", roomMode);
    for (int32_t side = 0; side < TeamRoomState::kSides; ++side) {
        for (int32_t seat = 0; seat < TeamRoomState::kSeats; ++seat) {
            FieldRecord& member = room.append("members");
            member.setId("id", side == 0 && seat == 0 ? playerId : LongId(1000 + side, seat));
            member.setNumber("side", side);
            member.setNumber("seat", seat);
        }
    }
    return message;
}

// The message is built before the manager is tested; on false it is freed here and nothing is
// delivered.
bool deliverLocalTeamRoom(const LongId& playerId, int32_t roomMode, const GameData* mapRow) {
    MessageManager* manager = MessageManager::global();
    auto message = makeLocalTeamRoomMessage(playerId, roomMode, mapRow);
    if (manager == nullptr || message == nullptr) {
        return false;
    }
    // release() gives up ownership, so message must not be used after this call.
    manager->deliverLocalRoom(MessagePtr(message.release()));
    return true;
}

// A null character is sent as 0. If the message cannot be created, null still goes to send, which
// drops it uncounted; the other senders follow the same pattern.
void TeamRoomMessageSender::sendPick(const GameData* character, int pickKind) {
    auto message = makeCatalogueMessage(12152);
    if (message != nullptr) {
        message->fields().setNumber("character", rowId(character));
        message->fields().setNumber("pickKind", pickKind);
    }
    send(std::move(message), sent_);
}

// The target is given as a packed id and split back into the two-part id the field takes.
void TeamRoomMessageSender::sendSwapRequest(int64_t playerId) {
    auto message = makeCatalogueMessage(16912);
    if (message != nullptr) {
        message->fields().setId("target", unpackId(playerId));
    }
    send(std::move(message), sent_);
}

// Same payload as sendSwapRequest; only the message type makes it a withdrawal.
void TeamRoomMessageSender::sendSwapWithdrawal(int64_t playerId) {
    auto message = makeCatalogueMessage(18532);
    if (message != nullptr) {
        message->fields().setId("target", unpackId(playerId));
    }
    send(std::move(message), sent_);
}

void TeamRoomMessageSender::sendSwapAnswer(bool accept, int64_t playerId) {
    auto message = makeCatalogueMessage(16991);
    if (message != nullptr) {
        message->fields().setNumber("accept", accept ? 1 : 0);
        // The field is "requester", not "target", since an answer names the player who asked.
        message->fields().setId("requester", unpackId(playerId));
    }
    send(std::move(message), sent_);
}

// The character travels as the given number, not as a row, so no table lookup happens here.
void TeamRoomMessageSender::sendSuggestion(int64_t playerId, int32_t characterId) {
    auto message = makeCatalogueMessage(16417);
    if (message != nullptr) {
        message->fields().setId("target", unpackId(playerId));
        message->fields().setNumber("characterId", characterId);
    }
    send(std::move(message), sent_);
}

void TeamRoomMessageSender::sendSelection(int32_t roomKind, const GameData* character, bool tentative) {
    auto message = makeCatalogueMessage(12155);
    if (message != nullptr) {
        message->fields().setNumber("roomKind", roomKind);
        message->fields().setNumber("character", rowId(character));
        // The flag is written as 1 or 0 because the field holds a number.
        message->fields().setNumber("tentative", tentative ? 1 : 0);
    }
    send(std::move(message), sent_);
}

// The item rows travel under the names "skinA" and "skinB", and gear0 and gear1 as selections 0
// and 1. Empty choices go out as 0, so the message describes the whole loadout rather than just
// what changed.
void TeamRoomMessageSender::sendLoadout(const TeamRoomLoadout& loadout) {
    auto message = makeCatalogueMessage(12157);
    if (message != nullptr) {
        FieldRecord& f = message->fields();
        f.setNumber("reserved", 0);
        f.setNumber("character", rowId(loadout.character));
        f.setNumber("skinA", rowId(loadout.itemRow4));
        f.setNumber("skinB", rowId(loadout.itemRow5));
        f.setNumber("selection0Value", loadout.gear0.value);
        f.setNumber("selection0Row", rowId(loadout.gear0.row));
        f.setNumber("selection1Value", loadout.gear1.value);
        f.setNumber("selection1Row", rowId(loadout.gear1.row));
    }
    send(std::move(message), sent_);
}

// The text depends on the kind the room has at this moment, so it is read here rather than stored.
// Without a popup manager the notice is lost.
void TeamRoomTextListener::onNotice(int notice, int code) {
    if (PopupManager* popups = getPopupManager()) {
        popups->showFloatingText(teamRoomNoticeText(notice, code, room_.getRoomInfo().kind));
    }
}

// A sender no longer in the room, or an id that is no row of table 16, leaves its part of the text
// empty; the text is shown all the same.
void TeamRoomTextListener::onSuggestionReceived(int64_t fromPlayerId, int32_t characterId) {
    const TeamRoomMember* sender = room_.findMemberByPackedId(fromPlayerId);
    const String name = sender != nullptr ? stripBlockedCodePointSequence(sender->name) : String();
    const GameData* character = DataTables::getRowByGlobalIdOfTable(characterId, 16);
    const String characterName = character != nullptr ? character->getNameString() : String();
    if (PopupManager* popups = getPopupManager()) {
        popups->showFloatingText(String::format("%s suggests %s", name.c_str(), characterName.c_str()));
    }
    // Outside the popup test, so the sound is requested even when no text could be shown.
    SoundManager::instance().playNamedSound(String(kSuggestionSound));
}

// Closing is only logged; the player gets no floating text from here.
void TeamRoomTextListener::onRoomClosed() { tell(String("room closed")); }

// Counts from tick 0, so it suits differences between two readings and is not a calendar time.
int64_t teamRoomNowMilliseconds() { return static_cast<int64_t>(elapsedMilliseconds(0, getTimeTicks())); }

} // namespace ql
