/*
 * Holds the shared battle-start state, sorts battle mode numbers into groups, and tells the home
 * whether a start is still under way.
 */
#include "app/BattleStartState.h"

#include "app/BattleStart.h"
#include "app/HomeMode.h"
#include "core/String.h"
#include "home/HomeModel.h"
#include "net/MessageManager.h"
#include "core/LocalizedText.h"
#include "ui/PopupManager.h"

namespace ql {

BattleStartState& battleStartState() {
    static BattleStartState state;
    return state;
}

int32_t entryKindOf(const ProfileEntry* entry) { return entry != nullptr ? entry->getId() : -1; }

int32_t battleFormatCode(int32_t mode) {
    switch (mode) {
    case 6:
    case 9:
    case 14:
    case 15:
    case 28:
        return 6;
    case 8:
    case 10:
    case 18:
    case 29:
    case 30:
        return 7;
    case 13:
        return 8;
    default:
        return 1;
    }
}

// Each mode accepted here has format code 1 in battleFormatCode(). The reverse does not hold: 1, 4
// and 12 have that code too but answer false.
bool isRandomSideMode(int32_t mode) {
    switch (mode) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 7:
    case 11:
    case 16:
    case 17:
        return true;
    default:
        return mode >= 19 && mode <= 27;
    }
}

// Not a silent query: each call that answers true also shows the floating text, if there is a
// popup manager. Without one, waiting_ is ignored and only a pending local start counts.
bool HomeMode::hasPendingStart() const {
    PopupManager* popups = PopupManager::findInstance();
    // The home waits while its wait shows (a wait closed by the server's answer or the player ends it).
    bool pending = false;
    if (waiting_ && popups != nullptr) {
        for (int kind : kBattleStartBlockingPopups) {
            pending = pending || popups->findPopupByType(kind) != nullptr;
        }
    }
    const MessageManager* messages = MessageManager::global();
    pending = pending || (messages != nullptr && messages->hasPendingLocalStart());
    if (pending && popups != nullptr) {
        popups->showFloatingTextCentred(localizedTextOr("home.battle_start_pending", "A battle is starting"));
    }
    return pending;
}

} // namespace ql
