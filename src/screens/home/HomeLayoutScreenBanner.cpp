// The home screen's group banner frame: what the screen tells the banner of itself and of the held room.
#include "screens/home/HomeLayoutScreen.h"

#include "app/GroupState.h"
#include "app/HomeUiContext.h"
#include "screens/home/GroupBanner.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeLayoutNames.h"
#include "ui/Button.h"

namespace ql {

void HomeLayoutScreen::updateGroupBanner(float dt) {
    if (banner_ == nullptr) {
        return;
    }
    GroupBanner::Scene scene;
    for (HomeRole role : {kHomeEntrySelectorButton, kHomeEntryButton}) {
        const Button* button = findRoleButton(role);
        scene.entryButtonShown = scene.entryButtonShown || (button != nullptr && button->isVisible());
    }
    if (const HomeUiContext* context = HomeUiContext::findInstance()) {
        scene.roomMembers = context->memberCount();
        scene.roomPending = context->pendingCount();
    }
    if (characters_ != nullptr) {
        scene.leftPlaceEmpty = characters_->view(1) == nullptr;
        scene.rightPlaceEmpty = characters_->view(2) == nullptr;
        scene.inviteSlot0Shown = characters_->inviteShown(0);
    }
    if (GroupState* group = GroupState::findInstance()) {
        banner_->update(dt, group->bannerSubjects(), scene);
    } else {
        GroupBannerSubjects none; // no group state yet: nothing to advertise
        banner_->update(dt, none, scene);
    }
}

} // namespace ql
