#pragma once

#include <memory>

#include "ui/Popup.h"

// The reward list popup (kind 28): it takes the reward list the server sent (message 24777) once it is
// open; until then the list waits in the message manager (MessageManager::pendingRewards).

namespace ql {

class FieldRecord;
class MessageManager;
class PopupManager;

class RewardListPopup final : public Popup {
public:
    static constexpr int kKind = 28;
    static constexpr int32_t kRewardListType = 24777;

    RewardListPopup();
    ~RewardListPopup() override;
    // Takes the list (the popup owns it from now on; a previous one is dropped).
    void takeRewardList(std::unique_ptr<FieldRecord> list);
    const FieldRecord* rewardList() const { return list_.get(); }
    // The ids the list carries (both of its id lists).
    int rewardCount() const;

private:
    std::unique_ptr<FieldRecord> list_;
};

// Per frame: a waiting reward list goes to the open reward list popup. True when it was handed over.
bool handPendingRewards(MessageManager& messages, PopupManager* popups);
void registerRewardListPopupKind();

} // namespace ql
