// The home screen's group panel: what the screen shows of the player's group, shown anew when the group
// data changes instead of at the member views' next badge tick.
#include "screens/home/HomeLayoutScreen.h"

#include "screens/home/HomeCharacterArea.h"
#include "screens/home/MemberView.h"

namespace ql {

void HomeLayoutScreen::refreshGroupPanel() {
    HomeScreen::refreshGroupPanel();
    if (characters_ == nullptr) {
        return;
    }
    for (int position = 0; position < 3; ++position) {
        if (MemberView* member = characters_->view(position)) {
            member->refreshGroupBadge();
        }
    }
}

} // namespace ql
