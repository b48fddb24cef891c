#pragma once

#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"

// What the home library tells about its player state and its context, passed on to the home logic's
// current listener (the home screen holder while the home is entered, else the logic's default, which
// swallows the events). The home mode installs one of each when it takes the home data. Main thread only.

namespace ql {

class LogicListenerSlot;

class PlayerStateBridge final : public PlayerStateListener {
public:
    explicit PlayerStateBridge(LogicListenerSlot& slot) : slot_(slot) {}
    void onListChanged(int list, int reason) override;
    void onListValueChanged(int list, const GameData* row, int32_t newValue, int reason, int32_t callerInt,
                            int32_t unapplied, const GameData* callerRow, int64_t callerValue) override;
    void onPremiumEarned(int32_t amount, int32_t a, int32_t b, int32_t source) override;
    void onProgressChanged(int reason) override;
    // The character's panel shows its new level.
    void onLevelChanged(const GameData* row, int32_t oldLevel, int32_t newLevel, int32_t price, int32_t currencyCount,
                        const GameData* currency) override;
    // The item's panel shows it unlocked.
    void onItemUnlocked(const GameData* item) override;
    // The limited event's stock: the home screen refreshes.
    void onLimitedStockChanged(int32_t step) override;
    // The rewards of a completed track fly to the home screen (nothing for an empty list).
    void onTrackCompletionRewards(int32_t number, const RewardEntryList& rewards) override;
    // The deliveries' notifications, passed on as they are.
    void onScoreAdded(const GameData* character, int32_t oldValue, int32_t oldTotal) override;
    void onRowAnnounced(const GameData* row) override;
    void onCachedRowCountChanged(const GameData* row, int32_t count) override;
    void onScoreTiersClaimed(int32_t progress) override;
    // A delivery told without details: the home shows its model anew (as for a progress change).
    void onDeliveryNotice(int32_t kind, int32_t value) override;
    // The screens refresh as for the delivery's own notice (105 on, 106 off).
    void onEventRecordNotice(int32_t recordValue, bool on, int32_t value) override;
    // A delivery flagged an offer: the home shows its model anew, with the offers.
    void onOfferFlagged(const RewardBundle& offer, const GameData* picked) override;
    // A delivery raised a progress item: the home shows its model anew.
    void onTrackValueRaised(int32_t number, int32_t amount) override;
    // A progress track was reset: the home shows its model anew.
    void onTrackReset(int32_t number) override;
    // Premium currency bought or taken back by the server: the balances on the screen change.
    void onPremiumAdded(int32_t amount, int32_t a, int32_t b) override;
    void onPremiumDeducted(int32_t amount) override;

private:
    LogicListenerSlot& slot_;
};

// What the home logic's progress record tells (the plain change, the text lines), passed on to the same
// listener: a change is a model change (list 5 fires), a text line goes to onProgressText. Subscribed
// under the slot's address.
void subscribeProgressRecord(HomeProgressRecord& record, LogicListenerSlot& slot);

class ContextBridge final : public HomeContextListener {
public:
    explicit ContextBridge(LogicListenerSlot& slot) : slot_(slot) {}
    void onContextRecordChanged(int32_t key, int32_t value, int32_t previous, int32_t second) override;
    void onSelectedValueSet(int32_t value) override;
    // The linked context's index the server set (or cleared): the home's indexed popup follows it.
    void onLinkedSelectedValueSet(int32_t value, bool hasValue) override;
    // A tiered entry moved up by `distance`: the popups that list entries show it moved.
    void onEntryAdvanced(int32_t number, int32_t distance) override;
    void onEntryTakenOut(const HomeEntry& entry) override;
    void onEntryClaimed(const HomeEntry& entry) override;
    // The item's panel shows its new slot assignment.
    void onSlotAssignmentSet(const GameData* item, const GameData* choice, int32_t slot) override;
    // The item's panel shows the item that took the place of its namesake.
    void onUnlockedItemReplaced(const GameData* item) override;
    // A claimed entry's reward flies in; a pass made a track premium.
    void onRewardHandedOn(const RewardEntryList& rewards) override;
    void onTrackPassGranted(int32_t number) override;
    // A delivery applied: the home screen hears of its unit.
    void onEntryApplied(const HomeEntry& entry) override;
    // A track reward the player claimed (granted by the server or followed up by the screens): the home
    // hears of it with the ladder kind and the tier's index (bit - 2).
    void onTierRewardClaimed(int32_t kind, int32_t track, const RewardEntry* reward, const GameData* row,
                             int32_t bit) override;
    void onTierKept(int32_t kind, int32_t track, const RewardEntry* reward, const GameData* row, int32_t bit) override;

private:
    LogicListenerSlot& slot_;
};

} // namespace ql
