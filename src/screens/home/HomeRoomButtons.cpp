// The room buttons around the character places and the room parts of the side places, refreshed with the
// team.
#include "screens/home/HomeRoomButtons.h"

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "core/LocalizedText.h"
#include "app/HomeUiContext.h"
#include "home/EntryQueries.h"
#include "home/HomeModel.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/MemberView.h"
#include "ui/Button.h"
#include "ui/KeptText.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Configuration value 30 of the home: the team modes are closed to the player.
constexpr int32_t kTeamClosedConfigId = 30;

// Does nothing for a null clip or a name the clip has no child for, so callers can pass unchecked
// lookups and layouts that lack some of the parts.
void showChild(MovieClip* clip, const char* name, bool shown) {
    if (DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr) {
        child->setVisible(shown);
    }
}

} // namespace

// The two directions are not mirror images: off hides all seven parts, while on brings back only
// the first three. A part from the second list that was hidden here stays hidden until other code
// shows it.
void setRoomPartsVisible(MovieClip* clip, bool on) {
    if (clip == nullptr) {
        return;
    }
    for (const char* name : kRoomPartShown) {
        showChild(clip, name, on);
    }
    if (!on) {
        for (const char* name : kRoomPartHiddenToo) {
            showChild(clip, name, false);
        }
    }
}

// Works only on its inputs and touches no screen state. Buttons 1 and 3 can stand only in the
// branch that clears blocked, buttons 2 and 4 only in the one that can set extra, so the two pairs
// never show together. All four also need stageOpen.
RoomButtonStates decideRoomButtons(const RoomButtonInputs& in) {
    RoomButtonStates out;
    bool a = false;
    // Tested first, so a pending request or the room view hides all four buttons whatever the
    // places hold.
    if (in.busy || in.roomView) {
        out.blocked = true;
    } else if (!in.leftView && !in.inviteShown[0]) {
        // The first side place has neither a character nor an invite: button 1 follows the stage,
        // and button 3 does too unless teamBlock is set.
        a = in.stageOpen;
        out.blocked = false;
    } else if (in.rightView) {
        out.blocked = true;
    } else {
        out.blocked = true;
        // The first side place is taken and the second has no character. With stageOpen set,
        // teamBlock clear and inviteShown[1] false, extra is true and buttons 2 and 4 show; with
        // inviteShown[1] true none does.
        out.extra = !in.inviteShown[1];
    }
    out.button1 = a;
    out.button2 = out.extra && in.stageOpen;
    out.button3 = !in.teamBlock && !out.blocked && in.stageOpen;
    out.button4 = out.extra && !in.teamBlock && in.stageOpen;
    return out;
}

// Gathers the inputs, lets decideRoomButtons choose, then applies the result to the buttons, side
// places, links and labels. Without a character area it returns before changing anything, so the
// buttons keep their last state.
void HomeLayoutScreen::refreshRoomDependentButtons() {
    if (characters_ == nullptr) {
        return;
    }
    const HomeCharacterArea& area = *characters_;
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const HomeMode* home = runningHomeMode();
    RoomButtonInputs in;
    in.stageOpen = isHomeStageOpen();
    in.roomView = roomView_ != nullptr;
    in.busy = rooms != nullptr && rooms->createRequestPending;
    in.leftView = area.view(1) != nullptr;
    in.rightView = area.view(2) != nullptr;
    for (int i = 0; i < 4; ++i) {
        in.inviteShown[i] = area.inviteShown(i);
    }
    const ProfileEntry* entry = selectedEntry();
    // The configuration and the stage count before the entry, so they block even when no entry is
    // selected. With neither blocking and no entry, teamBlock stays false.
    if (homeConfigValue(home != nullptr ? &home->logic() : nullptr, kTeamClosedConfigId) == 1 || stage() <= 1) {
        in.teamBlock = true;
    } else if (entry != nullptr) {
        const int32_t kind = entry->getKind();
        in.teamBlock = kind == 16 || kind == 17 || kind == 18 || isTeamMode(kind);
    }
    const RoomButtonStates states = decideRoomButtons(in);

    // The group entries keep the group-mode room button in the first button's place.
    const int32_t entryId = entry != nullptr ? entry->getId() : -1;
    // This compares the entry's id, while teamBlock above looks at its kind. The -1 used without
    // an entry matches neither id.
    const bool groupEntry = entryId == 16 || entryId == 17;
    const HomeRole roles[3] = {kHomeRoomButton, kHomeRoomButton2, kHomeRoomButton3};
    // Kept before the group entry is taken into account, so it can be true while the first button
    // itself is hidden.
    roomButton1Allowed_ = states.button1;
    const bool shown[3] = {states.button1 && !groupEntry, states.button2, states.button3};
    for (int i = 0; i < 3; ++i) {
        if (Button* button = findRoleButton(roles[i])) {
            button->setVisible(shown[i]);
        }
    }
    if (Button* fourth = findRoleButton(kHomeRoomButton4)) {
        // The layout's y is read once, before the first move. Reading it on each refresh would add
        // the drop again: from 200 the button would go to 275, then 350, instead of staying at
        // 275.
        if (!roomButton4BaseTaken_) {
            roomButton4BaseTaken_ = true;
            roomButton4BaseY_ = fourth->getY();
        }
        fourth->setVisible(states.button4);
        if (states.button4) {
            fourth->setY(roomButton4BaseY_ + (in.inviteShown[3] ? kRoomButton4Drop : 0.0f));
        }
    }

    setRoomPartsVisible(area.place(1), in.leftView && !in.roomView);
    setRoomPartsVisible(area.place(2), in.rightView && !in.roomView);
    MovieClip* links = findPartChild(kRoomLinksPart);
    for (const char* name : kRoomLinks) {
        // The links need both side characters; one alone shows its own place's parts but no link.
        showChild(links, name, in.leftView && in.rightView && !in.roomView);
    }

    // The second button of the list stands for a team outside the room view; the side-menu and developer
    // buttons as every frame has them.
    if (buttonList_.size() > 1 && buttonList_[1] != nullptr) {
        buttonList_[1]->setVisible(!in.roomView && teamSize() > 1);
    }
    if (messageButton_ != nullptr) {
        messageButton_->setVisible(canShowSideMenu());
    }
    applyDeveloperButton();
    refreshSideMenuLabels(in.roomView);
    // The group room button is dimmed with others in the room or the room view, else until a group
    // reward waits.
    if (Button* groupRoom = findRoleButton(kHomeGroupModeRoomButton)) {
        const HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
        const bool others = rooms != nullptr && rooms->memberCount() > 1;
        // Without a holder there is no pending group to ask about, so the button stays dimmed.
        groupRoom->setDimmed(others || in.roomView || holder == nullptr || !holder->pendingGroup, true);
    }
    memberButtonsFree_ = !in.roomView && soloPanel_ == nullptr;
    refreshMemberInfoButtons();
}

void HomeLayoutScreen::refreshSideMenuLabels(bool roomView) {
    if (Button* side = sideMenuButton_) {
        MovieClip* clip = side->getOwnerClip();
        if (TextField* label = clip != nullptr ? clip->findTextField(GameButton::kLabelName) : nullptr) {
            // A negative size means the layout's values are not recorded yet. Later calls put size
            // and y back before setting the text, so each text is fitted from the same start and
            // not from what the previous one left.
            if (sideMenuLabelSize_ < 0) {
                sideMenuLabelSize_ = label->getFontSize();
                sideMenuLabelY_ = label->getY();
            } else {
                label->setFontSize(sideMenuLabelSize_);
                label->setY(sideMenuLabelY_);
            }
            label->setTextFitted(localizedTextOr(roomView ? kSideMenuRoomKey : kSideMenuHomeKey,
                                                 roomView ? "Room" : "Menu"));
        }
    }
    // The wrapper is made once, on the first call that finds the label; until then each call tries
    // again and the text is left alone.
    if (messageLabel_ == nullptr && messageButton_ != nullptr) {
        MovieClip* clip = messageButton_->getOwnerClip();
        if (TextField* label = clip != nullptr ? clip->findTextField(GameButton::kLabelName) : nullptr) {
            messageLabel_ = std::make_unique<KeptText>(*label);
        }
    }
    if (messageLabel_ != nullptr) {
        messageLabel_->setText(localizedTextOr(kSideMenuMessagesKey, "Messages"));
    }
}

// Button i goes with view i of the character area. Without an area each view counts as missing, so
// the buttons that exist stop reacting.
void HomeLayoutScreen::refreshMemberInfoButtons() {
    for (int i = 0; i < 3; ++i) {
        const MemberView* view = characters_ != nullptr ? characters_->view(i) : nullptr;
        if (Button* button = memberInfoButtons_[static_cast<size_t>(i)]) {
            // A view shows its member's info only where its place has the info panel.
            button->setInteractive(view != nullptr && view->infoPanel() != nullptr);
        }
    }
}

} // namespace ql
