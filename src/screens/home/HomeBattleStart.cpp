// The home screen's battle start for the random pick: the popup of kind 143 with the first character and
// the extra row, unless a matchmaking, room-found or random-pick popup is open already.
#include "screens/home/HomeLayoutScreen.h"

#include "app/BattleStart.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/RandomPickPopup.h"
#include "ui/PopupManager.h"

namespace ql {

void HomeLayoutScreen::startBattle(const BattleStartRequest& request) {
    HomeScreen::startBattle(request);
    if (request.startMode != kRandomPickStartMode) {
        return;
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        for (int kind : kBattleStartBlockingPopups) {
            if (popups->findPopupByType(kind) != nullptr) {
                return;
            }
        }
    }
    const GameData* first = request.firstCharacter;
    if (first == nullptr && characters_ != nullptr && !characters_->selectedCharacters().empty()) {
        first = characters_->selectedCharacters().front();
    }
    const GameData* extra = request.otherCharacters.empty() ? nullptr : request.otherCharacters.front();
    if (RandomPickPopup::open(first, extra) == nullptr) {
        return;
    }
    if (HomeMode* home = runningHomeMode()) {
        home->setWaiting(true);
    }
}

} // namespace ql
