// The home screen's menu for a member of the held room.
#include "screens/home/HomeLayoutScreen.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"

namespace ql {

// The visibility of the leader panels follows the player's own leadership, not that of
// memberPlayer, whose menu is opened. Without a running home, a room or an own member in it, the
// method returns false and leaves the panels as they were.
bool HomeLayoutScreen::openOwnMemberMenu(const LongId& memberPlayer, DisplayObject& anchor, float x, float y) {
    const HomeMode* home = runningHomeMode();
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    const TeamRoom::Member* own = home != nullptr ? findOwnRoomMember(room, home->playerId()) : nullptr;
    if (own == nullptr) {
        return false;
    }
    if (GameButton* panel = panelSet_->getPanel(kLeaderMenuPanel)) {
        panel->setVisible(own->isLeader);
    }
    if (GameButton* panel = panelSet_->getPanel(kLeaderRoomMenuPanel)) {
        // A leader in a room of kind 1 and mode 6 gets the first panel but not this one.
        panel->setVisible(own->isLeader && room->kind == 1 && room->modeId() != 6);
    }
    return panelSet_->showForEntry(memberPlayer, anchor, true, true, x, y);
}

} // namespace ql
