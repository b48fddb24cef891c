// The home data of the home-presses scenario: the cost target (a character) has reached its price (a row may be checked
// against it) and the player's first owned row has a grade (its grade flag may be switched).
#include "PeerServer.h"

#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"

namespace ql {

void shapePeerHomePresses(Message24101& home) {
    HomeContext* context = home.body().getContext();
    HomeSelections* list = context != nullptr ? context->selections.get() : nullptr;
    if (SelectionChoice* target = list != nullptr ? list->target() : nullptr) {
        if (target->row == nullptr) {
            target->row = DataTables::getRow(16, 0);
        }
        target->value5 = target->getAdjustedPrice(*list);
    }
    PlayerState* player = home.body().getPlayerState();
    if (player == nullptr) {
        return;
    }
    for (const PlayerStateEntry& entry : player->getList(0)) {
        if (entry.row != nullptr && entry.value > 0) {
            player->setListValue(7, entry.row, kPeerGradeValue, 0);
            break;
        }
    }
}

} // namespace ql
