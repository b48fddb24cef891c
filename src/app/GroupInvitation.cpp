#include "app/GroupInvitation.h"

#include <memory>

#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/ServerFloatingTexts.h"
#include "core/LocalizedText.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {

namespace {

// The player's standing for groups is the home's progress stage (2 once past the first stage).
int32_t groupInvitationStanding(const HomeMode* home) {
    const HomeScreenHolder* holder = home != nullptr && home->player() != nullptr ? home->controller() : nullptr;
    return holder != nullptr ? holder->progressStage() : 0;
}

void groupInvitationText(const char* key) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(localized(String(key)), PopupManager::kWhite, 0.0f);
    }
}

} // namespace

bool isGroupActionOpen(const GroupState& group, const HomeMode* home) {
    return group.isInGroup() || groupInvitationStanding(home) >= 2;
}

InvitationAnswer handleGroupInvitation(const LongId& inviter, const String& text) {
    const HomeMode* home = runningHomeMode();
    if (groupInvitationStanding(home) < 2) {
        groupInvitationText(kInviteStandingText);
        return InvitationAnswer::kRefused;
    }
    GroupState& group = GroupState::getInstance();
    if (group.isInGroup()) {
        if (group.getGroupId() == inviter) {
            groupInvitationText(kInviteSameText);
            return InvitationAnswer::kSameGroup;
        }
        PopupManager* popups = PopupManager::findInstance();
        if (popups != nullptr) {
            // The question keeps its own copies of the id and the text.
            const String question = localizedOrEnglish("TID_GROUP_JOIN_SWITCH", "Leave your group and join <NAME>?")
                                        .replace(String("<NAME>"), text);
            popups->showPopup(std::make_unique<QuestionPopup>(text, question,
                                                              [inviter, text] {
                                                                  GroupState::getInstance().sendGroupJoin(inviter, text);
                                                              }),
                              true, false, true);
        }
        return InvitationAnswer::kAsked;
    }
    if (isGroupActionOpen(group, home)) {
        group.sendGroupJoin(inviter, text);
        return InvitationAnswer::kSent;
    }
    groupInvitationText(kInviteClosedText);
    return InvitationAnswer::kClosed;
}

} // namespace ql
