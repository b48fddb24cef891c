// What the home does after the player claimed a reward of a track: the track popups follow it, and some
// rewards lead on to the entry list, the indexed popup, the group offer or the row popups.

#include "app/GroupState.h"
#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/RewardEntry.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// Reward types the home follows up.
constexpr int32_t kEntryListReward = 13;
constexpr int32_t kIndexedRewardA = 44;
constexpr int32_t kIndexedRewardB = 18;
constexpr int32_t kGroupReward = 29;
constexpr int32_t kRowCountReward = 37;
// The room kind whose view stays on the home screen: its entry list does not open over the track.
constexpr int32_t kStayingRoomKind = 1;
// The name the group offer registers its shared kind under.
constexpr const char kGroupOfferName[] = "group_offer";
constexpr const char kGroupPendingKey[] = "home.group.pending";

// The amount of the first track reward of type 37 in the tier table (0 when none carries one).
int32_t firstRowCountAmount(const HomeLogic& logic) {
    for (const TierRow& tier : logic.getTierTable().rows()) {
        if (tier.reward != nullptr && tier.reward->type == kRowCountReward) {
            return tier.reward->value;
        }
    }
    return 0;
}

// A null popup gives false without showPopup being called, so callers can pass a create result
// straight in and use the answer to log a kind that could not be opened.
bool showRegistered(PopupManager& popups, std::unique_ptr<Popup> popup) {
    return popup != nullptr && popups.showPopup(std::move(popup), true, false, true);
}

} // namespace

// Never answers null: a missing child gives the popup itself. flyingTarget compares the result
// with this to tell the two cases apart, so both have to change together.
DisplayObject* IndexedPopup::itemAt(int32_t index) {
    const String name = String(kItemPrefix) + String::format("%d", index);
    DisplayObject* item = getChildByName(name.c_str());
    return item != nullptr ? item : this;
}

DisplayObject* IndexedPopup::flyingTarget() {
    if (DisplayObject* target = getChildByName(kTargetName)) {
        return target;
    }
    DisplayObject* item = itemAt(index_);
    return item != this ? item : nullptr;
}

// The item takes off before refreshFor, so itemAt looks the child up as the popup stood when the
// claim came in. The claimed index is used here, while flyingTarget works from index_.
void IndexedPopup::onRewardClaimed(int32_t a, const RewardEntry* reward, int32_t index) {
    if (reward != nullptr && reward->type == kFlyingRewardType) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->addFlyingItem(itemAt(index), kRewardFlyingKind, reward->value);
        }
    }
    refreshFor(0, a, index);
}

// Works in two parts: first the open track popups either give way to the entry list or are
// refreshed, then the reward type decides which further popup opens. Without a popup manager only
// the counter moves.
void HomeScreenHolder::onTrackRewardClaimed(int32_t a, const RewardEntry* reward, int32_t index) {
    ++trackRewardsSeen;
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    // Type 0 stands for a null reward and matches no case below; reward->value is read only where
    // type 13 has shown that reward is not null.
    const int32_t type = reward != nullptr ? reward->type : 0;
    Popup* trackList = popups->findPopupByType(kTrackListPopupKind);
    IndexedPopup* indexed = findIndexedPopup();
    if (trackList != nullptr || indexed != nullptr) {
        const HomeUiContext* rooms = HomeUiContext::findInstance();
        const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
        // Both kinds are closed before the entry list opens, and trackList and indexed must not be
        // used after that. A missing room counts as one that does not stay, so the list opens then
        // too.
        if (type == kEntryListReward && (room == nullptr || room->kind != kStayingRoomKind)) {
            popups->closePopupOfKind(kTrackListPopupKind);
            popups->closePopupOfKind(IndexedPopup::kKind);
            refreshHomeScreen(1);
            if (homeScreen != nullptr) {
                homeScreen->openEntryListForReward(reward->value);
            }
        } else {
            if (trackList != nullptr) {
                trackList->refresh();
            }
            if (indexed != nullptr) {
                indexed->onRewardClaimed(a, reward, index);
            }
        }
    }
    if (homeScreen != nullptr) {
        homeScreen->refreshProgressPreview();
    }
    switch (type) {
    case kIndexedRewardA:
    case kIndexedRewardB: {
        popups->closePopupOfKind(kTrackListPopupKind);
        const HomeContext* context = home_.context();
        const int32_t newest = context != nullptr ? context->getMaxEntryNumber() : 0;
        showRegistered(*popups, createIndexedPopup(newest, 1));
        break;
    }
    case kGroupReward:
        popups->closePopupOfKind(kTrackListPopupKind);
        // Set ahead of the choice below, so the group is noted as pending whether only the text
        // appears, the offer opens or no popup could be made.
        pendingGroup = true;
        if (const GroupState* group = GroupState::findInstance(); group != nullptr && group->tallyStatus() != nullptr) {
            popups->showFloatingTextCentred(localizedTextOr(kGroupPendingKey, "Your group reward is waiting"));
        } else if (!showRegistered(*popups, PopupKindRegistry::instance().createByName(String(kGroupOfferName)))) {
            debugLog("track reward: no group offer popup to open");
        }
        break;
    case kRowCountReward: {
        popups->closePopupOfKind(kTrackListPopupKind);
        const PlayerState* player = home_.player();
        // With a cached row count of 3 and a first amount of 3 the popup is
        // kRowCountPopupKinds[0]; with 4 and 3 it is [1]. Without a player it is [1] too, and
        // without a type 37 tier the amount compared is 0.
        const bool same = player != nullptr && player->getCachedRowCount() == firstRowCountAmount(home_.logic());
        const int kind = kRowCountPopupKinds[same ? 0 : 1];
        if (!showRegistered(*popups, PopupKindRegistry::instance().create(kind))) {
            debugLog(String::format("track reward: no popup of kind %d to open", kind));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace ql
