/*
 * Builds the social screens' requests from the message catalogue and hands them to the global
 * message manager. The batch function walks a fixed list of types, fills the fields that type
 * needs from the given player or from constants, and counts the messages the manager accepts. The
 * toggle function sends one message from the state of the held room. Both stop before building
 * anything when no manager exists.
 */
#include "app/ScreenRequests.h"

#include "app/HomeUiContext.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

int sendScreenRequests(const LongId& player) {
    MessageManager* messages = MessageManager::global();
    if (messages == nullptr) {
        return 0;
    }
    static constexpr int32_t kScreenRequestTypes[] = {14353, 14357, 14359, 14362, 14363,
                                                      14367, 14369, 14373, 14882};
    int sent = 0;
    for (const int32_t type : kScreenRequestTypes) {
        auto message = makeCatalogueMessage(type);
        // A type the catalogue can't make is skipped and not counted, so the answer can be below
        // nine without the loop stopping.
        if (message == nullptr) {
            continue;
        }
        FieldRecord& fields = message->fields();
        switch (type) {
        case 14357: // the screen's selection: the one player, and its number
            fields.at("players").present = true;
            fields.append("players").setId("id", player);
            // The number matches the single player appended above; a longer selection would need
            // both changed together.
            fields.setNumber("value", 1);
            break;
        case 14359:
            fields.setText("text", String("hello"));
            break;
        case 14362: // a home entry's two ints, then 0
            fields.setNumber("value1", player.high);
            fields.setNumber("value2", player.low);
            break;
        case 14363: // no selected row: no int list either
            break;
        case 14367:
        case 14882:
            fields.setId("playerId", player);
            // Shared by two types: 14367 carries the player alone, 14882 adds the flag.
            if (type == 14882) {
                fields.setNumber("flag1", 1);
            }
            break;
        case 14369:
            fields.setId("playerId", player);
            fields.setNumber("value1", 2);
            fields.setNumber("value2", 3);
            break;
        case 14373:
            fields.setNumber("value", 4);
            fields.setNumber("flag", 1);
            break;
        default:
            break;
        }
        // release() gives the message up to the MessagePtr, so neither it nor its fields may be
        // touched afterwards.
        if (messages->sendMessage(MessagePtr(message.release()))) {
            ++sent;
        }
    }
    return sent;
}

bool sendMessage14374(const HomeUiContext& room) {
    MessageManager* messages = MessageManager::global();
    if (messages == nullptr || room.teamRoom == nullptr) {
        return false;
    }
    auto message = makeCatalogueMessage(14374);
    if (message == nullptr) {
        return false;
    }
    // Sends the wanted new state, not the present one: a flag that is set goes out as 0, a clear
    // one as 1.
    message->fields().setNumber("flag", room.roomFlagD() ? 0 : 1);
    return messages->sendMessage(MessagePtr(message.release()));
}

} // namespace ql
