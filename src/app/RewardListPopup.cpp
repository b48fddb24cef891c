/*
 * Moves a reward list that waits in the message manager into the open reward list popup and counts
 * its ids. handPendingRewards makes the move, which leaves the manager's pointer null, so each
 * list is delivered once and belongs to the popup afterwards.
 */
#include "app/RewardListPopup.h"

#include "net/FieldTable.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

RewardListPopup::RewardListPopup() : Popup(kKind) {}

// Defined here because the header only declares FieldRecord, and unique_ptr needs the whole type
// to delete it.
RewardListPopup::~RewardListPopup() = default;

void RewardListPopup::takeRewardList(std::unique_ptr<FieldRecord> list) { list_ = std::move(list); }

int RewardListPopup::rewardCount() const {
    if (list_ == nullptr || list_->indexOf("record") < 0) {
        return 0;
    }
    const FieldValue& record = list_->at("record");
    if (record.records.empty()) {
        return 0;
    }
    // Only the first record is counted: 3 ids in listA and 2 in listB give 5.
    const FieldRecord& ids = record.records.front();
    return static_cast<int>(ids.at("listA").records.size() + ids.at("listB").records.size());
}

bool handPendingRewards(MessageManager& messages, PopupManager* popups) {
    if (messages.pendingRewards == nullptr || popups == nullptr) {
        return false;
    }
    auto* popup = dynamic_cast<RewardListPopup*>(popups->findPopupByType(RewardListPopup::kKind));
    // Without an open popup the list is not touched, so it is still there for the next call.
    if (popup == nullptr) {
        return false;
    }
    popup->takeRewardList(std::move(messages.pendingRewards));
    return true;
}

void registerRewardListPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(RewardListPopup::kKind)) {
        registry.registerKind<RewardListPopup>(RewardListPopup::kKind, String("reward_list"),
                              [](int) -> std::unique_ptr<Popup> { return std::make_unique<RewardListPopup>(); });
    }
}

} // namespace ql
