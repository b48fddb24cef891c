/*
 * Counts the ids in a reward list and moves a waiting list out of the message manager into the
 * open popup of kind 28.
 */
#include "app/PendingRewardList.h"

#include "net/FieldTable.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

int rewardListCount(const FieldRecord* list) {
    if (list == nullptr || list->indexOf("record") < 0) {
        return 0;
    }
    const FieldValue& record = list->at("record");
    if (record.records.empty()) {
        return 0;
    }
    // Only the first record counts: 2 entries in listA and 3 in listB give 5.
    const FieldRecord& ids = record.records.front();
    return static_cast<int>(ids.at("listA").records.size() + ids.at("listB").records.size());
}

bool handPendingRewards(MessageManager& messages, PopupManager* popups) {
    if (messages.pendingRewards == nullptr || popups == nullptr) {
        return false;
    }
    Popup* open = popups->findPopupByType(kBattleResultPopupKind);
    if (open == nullptr) {
        return false;
    }
    auto* taker = dynamic_cast<RewardListTaker*>(open);
    if (taker == nullptr) {
        return false; // asked again every frame: not reported
    }
    // The move leaves pendingRewards null, so the next call stops at the first test.
    taker->takeRewardList(std::move(messages.pendingRewards));
    return true;
}

} // namespace ql
