#include "app/HomeEventBridges.h"

#include "app/LogicListener.h"
#include "data/RewardEntry.h"
#include "home/HomeCommands.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {
// A row's panel changed: the listener's event, then its list 10, which the views that follow a row hear.
void tellRowChanged(LogicListener& listener, const GameData* row) {
    listener.refreshRowPanel(row);
    if (row != nullptr) {
        listener.list10.fire(row);
    }
}
} // namespace


void PlayerStateBridge::onListChanged(int list, int /*reason*/) {
    slot_.getListener().onListUpdated(nullptr);
    slot_.getListener().list15.fire(list);
}

void PlayerStateBridge::onListValueChanged(int /*list*/, const GameData* row, int32_t newValue, int /*reason*/,
                                           int32_t /*callerInt*/, int32_t /*unapplied*/, const GameData* /*callerRow*/,
                                           int64_t /*callerValue*/) {
    slot_.getListener().onEntryValueChanged(row, newValue);
}

void PlayerStateBridge::onPremiumEarned(int32_t amount, int32_t /*a*/, int32_t /*b*/, int32_t /*source*/) {
    slot_.getListener().onRewardGranted(nullptr, amount, true);
}

void PlayerStateBridge::onProgressChanged(int reason) {
    slot_.getListener().onModelChanged(reason);
    slot_.getListener().list5.fire();
}

void PlayerStateBridge::onLevelChanged(const GameData* row, int32_t /*oldLevel*/, int32_t /*newLevel*/,
                                       int32_t /*price*/, int32_t /*currencyCount*/, const GameData* /*currency*/) {
    // The currency's new count arrives as a list value change of its own.
    tellRowChanged(slot_.getListener(), row);
}

void PlayerStateBridge::onItemUnlocked(const GameData* item) {
    tellRowChanged(slot_.getListener(), item);
    slot_.getListener().list7.fire();
}

void PlayerStateBridge::onLimitedStockChanged(int32_t step) { slot_.getListener().onModelChanged(step); }

void PlayerStateBridge::onTrackCompletionRewards(int32_t /*number*/, const RewardEntryList& rewards) {
    if (!rewards.isEmpty()) {
        slot_.getListener().addFlyingItems(&rewards); // the list lives for this call only
    }
}

void PlayerStateBridge::onScoreAdded(const GameData* character, int32_t oldValue, int32_t oldTotal) {
    slot_.getListener().onScoreAdded(character, oldValue, oldTotal);
}

void PlayerStateBridge::onRowAnnounced(const GameData* row) { slot_.getListener().onRowAnnounced(row); }

void PlayerStateBridge::onCachedRowCountChanged(const GameData* row, int32_t count) {
    slot_.getListener().onCachedRowCountChanged(row, count);
}

void PlayerStateBridge::onScoreTiersClaimed(int32_t progress) { slot_.getListener().onScoreTiersClaimed(progress); }

void PlayerStateBridge::onDeliveryNotice(int32_t kind, int32_t /*value*/) {
    slot_.getListener().onModelChanged(kind);
    slot_.getListener().list5.fire();
}

void PlayerStateBridge::onEventRecordNotice(int32_t /*recordValue*/, bool on, int32_t value) {
    onDeliveryNotice(on ? 105 : 106, value);
}

void PlayerStateBridge::onOfferFlagged(const RewardBundle& /*offer*/, const GameData* /*picked*/) {
    onDeliveryNotice(87, 0);
}

void PlayerStateBridge::onTrackValueRaised(int32_t /*number*/, int32_t amount) { onDeliveryNotice(81, amount); }

void PlayerStateBridge::onTrackReset(int32_t /*number*/) { onDeliveryNotice(171, 0); }

void PlayerStateBridge::onPremiumAdded(int32_t amount, int32_t /*a*/, int32_t /*b*/) {
    slot_.getListener().onModelChanged(amount);
}

void PlayerStateBridge::onPremiumDeducted(int32_t amount) { slot_.getListener().onModelChanged(amount); }

void subscribeProgressRecord(HomeProgressRecord& record, LogicListenerSlot& slot) {
    record.removeOwner(&slot);
    record.add(&slot, [&record, &slot](ProgressChange change, int32_t value, int32_t source) {
        switch (change) {
        case ProgressChange::kChanged:
        case ProgressChange::kValue4Changed:
        // What the server replaced: the screens rebuild from the model.
        case ProgressChange::kNameSet:
        case ProgressChange::kOffersReplaced:
        case ProgressChange::kRecordReplaced:
            slot.getListener().onModelChanged(0);
            slot.getListener().list5.fire();
            break;
        case ProgressChange::kText:
            slot.getListener().onProgressText(record.text());
            break;
        case ProgressChange::kRowChanged:
            tellRowChanged(slot.getListener(), record.row());
            break;
        case ProgressChange::kCommandApplied:
            // The server's text for the linked context: the home shows it as its notice.
            if (value == ServerProgressTextCommand::kType) {
                slot.getListener().showLinkedNotice();
            }
            // The server set configuration flag 7: the open room popup's first option was confirmed.
            if (value == ServerProgressFlag7Command::kType) {
                if (PopupManager* popups = PopupManager::findInstance()) {
                    if (Popup* room = popups->findOpenPopupType32()) {
                        room->onServerValue(7, String());
                    }
                }
            }
            break;
        case ProgressChange::kConversion:
            // The tracked resource gained: a conversion command's gain (flag set) is summed while a count
            // runs, the selections' points (source 1) are shown at once.
            slot.getListener().list32.fire(value, source == 0);
            break;
        default:
            break;
        }
    });
}

void ContextBridge::onContextRecordChanged(int32_t key, int32_t /*value*/, int32_t /*previous*/, int32_t /*second*/) {
    slot_.getListener().onModelChanged(key);
    slot_.getListener().list6.fire();
}

void ContextBridge::onSelectedValueSet(int32_t value) { slot_.getListener().onIndexChanged(value); }

void ContextBridge::onLinkedSelectedValueSet(int32_t value, bool /*hasValue*/) { slot_.getListener().onIndexChanged(value); }

void ContextBridge::onEntryAdvanced(int32_t number, int32_t distance) {
    slot_.getListener().onEntryMoved(nullptr, number, distance);
}

void ContextBridge::onEntryTakenOut(const HomeEntry& entry) { slot_.getListener().onEntryRemoved(&entry); }

void ContextBridge::onEntryClaimed(const HomeEntry& entry) {
    slot_.getListener().onEntryChanged(nullptr, &entry);
    slot_.getListener().list8.fire();
}

void ContextBridge::onRewardHandedOn(const RewardEntryList& rewards) {
    if (!rewards.isEmpty()) {
        slot_.getListener().addFlyingItems(&rewards); // the list lives for this call only
    }
}

void ContextBridge::onTrackPassGranted(int32_t number) {
    slot_.getListener().onModelChanged(number);
    slot_.getListener().list5.fire();
}

void ContextBridge::onEntryApplied(const HomeEntry& entry) { slot_.getListener().onDeliveryUnit(entry); }

void ContextBridge::onTierRewardClaimed(int32_t kind, int32_t /*track*/, const RewardEntry* reward,
                                        const GameData* /*row*/, int32_t bit) {
    slot_.getListener().onTrackRewardClaimed(kind, reward, bit - 2);
}

void ContextBridge::onTierKept(int32_t kind, int32_t /*track*/, const RewardEntry* reward, const GameData* /*row*/,
                               int32_t bit) {
    slot_.getListener().onTrackRewardClaimed(kind, reward, bit - 2);
}

void ContextBridge::onSlotAssignmentSet(const GameData* item, const GameData* /*choice*/, int32_t /*slot*/) {
    tellRowChanged(slot_.getListener(), item);
}

void ContextBridge::onUnlockedItemReplaced(const GameData* item) { tellRowChanged(slot_.getListener(), item); }

} // namespace ql
