#pragma once

#include <memory>

// The reward list the server sends (message 24777) goes to the battle result popup (kind 28, the battle
// view's BattleResultPopup and the screens' CompositePanel made on it) once it is open; until then the list waits in the message manager
// (MessageManager::pendingRewards).

namespace ql {

class FieldRecord;
class MessageManager;
class PopupManager;

inline constexpr int kBattleResultPopupKind = 28;
inline constexpr int kRewardListMessageType = 24777;

// What the battle result popup offers the hand-over: it owns the list from then on (a previous one is
// dropped).
class RewardListTaker {
public:
    virtual ~RewardListTaker() = default;
    virtual void takeRewardList(std::unique_ptr<FieldRecord> list) = 0;
};

// The ids a reward list carries (both of its id lists); 0 for none.
int rewardListCount(const FieldRecord* list);

// Per frame: a waiting reward list goes to the open battle result popup. True when it was handed over; a
// popup of kind 28 that takes no list (another class) leaves it waiting.
bool handPendingRewards(MessageManager& messages, PopupManager* popups);

} // namespace ql
