// The home library's events on their way to the home screen: the bridges the home mode installs on the
// player state and the context pass each event to the logic's current listener, which is the home screen
// holder while it is entered and the silent default otherwise.
#include "app/HomeEventBridges.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

TEST(HomeEventBridgesTest, TheNewHomeEventsRefreshTheHomeScreen) {
    GameInstance game;
    game.start(nullptr);
    HomeMode home(nullptr);
    HomeContext context;
    context.setListener(std::make_unique<ContextBridge>(*home.logicListenerSlot()));
    PlayerState state;
    state.setListener(std::make_unique<PlayerStateBridge>(*home.logicListenerSlot()));
    GameData row(nullptr);
    GameData choice(nullptr);
    RewardEntryList rewards;
    rewards.add(new RewardEntry(1, 50, nullptr, 0));
    RewardEntryList noRewards;

    // Before the screen is entered the logic's default listener swallows the events.
    context.setSlotAssignment(&row, &choice, 1);
    HomeScreenHolder holder(home);
    holder.enter();
    ASSERT_EQ(&home.getListener(), static_cast<LogicListener*>(&holder));
    EXPECT_EQ(holder.modelChanges, 0);

    struct Case {
        const char* what;
        std::function<void()> send;
        int32_t rows;   // row panels refreshed so far
        int32_t flying; // reward lists flown so far
        int32_t changes;
    };
    const Case cases[] = {
        {"slot assignment stored by the context", [&] { context.setSlotAssignment(&row, &choice, 2); }, 1, 0, 0},
        {"unlocked item replaced", [&] { context.getEventSink()->onUnlockedItemReplaced(&row); }, 2, 0, 0},
        {"level bought", [&] { state.getListener().onLevelChanged(&row, 3, 4, 100, 900, &choice); }, 3, 0, 0},
        {"item unlocked", [&] { state.getListener().onItemUnlocked(&row); }, 4, 0, 0},
        {"item unlocked without a row", [&] { state.getListener().onItemUnlocked(nullptr); }, 4, 0, 0},
        {"limited stock", [&] { state.getListener().onLimitedStockChanged(5); }, 4, 0, 1},
        {"track completed", [&] { state.getListener().onTrackCompletionRewards(2, rewards); }, 4, 1, 1},
        {"track completed with nothing", [&] { state.getListener().onTrackCompletionRewards(3, noRewards); }, 4, 1, 1},
        // The events bridged before still arrive.
        {"progress", [&] { state.getListener().onProgressChanged(540); }, 4, 1, 2},
        {"record", [&] { context.getEventSink()->onContextRecordChanged(7, 1, 0, 0); }, 4, 1, 3},
        // A claimed entry's reward, a pass, premium bought and taken back.
        {"reward handed on", [&] { context.getEventSink()->onRewardHandedOn(rewards); }, 4, 2, 3},
        {"empty reward list", [&] { context.getEventSink()->onRewardHandedOn(noRewards); }, 4, 2, 3},
        {"pass granted", [&] { context.getEventSink()->onTrackPassGranted(4); }, 4, 2, 4},
        {"premium bought", [&] { state.getListener().onPremiumAdded(20, 4, 0); }, 4, 2, 5},
        {"premium taken back", [&] { state.getListener().onPremiumDeducted(101); }, 4, 2, 6},
    };
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(holder.rowRefreshes, c.rows) << c.what;
        EXPECT_EQ(holder.flyingRewards, c.flying) << c.what;
        EXPECT_EQ(holder.modelChanges, c.changes) << c.what;
    }
    ASSERT_EQ(context.rowLinks.size(), 2u); // one link per slot of the item
    EXPECT_EQ(context.rowLinks[1].value, 2);

    holder.leave();
    context.setSlotAssignment(&row, &choice, 3);
    state.getListener().onItemUnlocked(&row);
    EXPECT_EQ(holder.rowRefreshes, 4);
    EXPECT_EQ(holder.modelChanges, 6);
    setHomeEntered(false);
}

// The deliveries' notifications reach the entered home screen: the player's listener's through the
// bridge, the progress record's change and text lines through the record's subscription.
TEST(HomeEventBridgesTest, DeliveryNotificationsReachTheHomeScreen) {
    GameInstance game;
    game.start(nullptr);
    HomeMode home(nullptr);
    PlayerState state;
    state.setListener(std::make_unique<PlayerStateBridge>(*home.logicListenerSlot()));
    HomeProgressRecord record;
    subscribeProgressRecord(record, *home.logicListenerSlot());
    subscribeProgressRecord(record, *home.logicListenerSlot()); // once only, however often asked
    EXPECT_EQ(record.listenerCount(), 1u);
    GameData character(nullptr);
    HomeScreenHolder holder(home);
    holder.enter();

    state.getListener().onScoreAdded(&character, 40, 120);
    state.getListener().onRowAnnounced(&character);
    state.getListener().onCachedRowCountChanged(nullptr, 1);
    state.getListener().onScoreTiersClaimed(5);
    record.notify(ProgressChange::kChanged);
    record.notifyText(String("home: no score tier at 7"));
    record.notify(ProgressChange::kMissionsChanged); // not a screen change of its own

    const HomeScreenHolder::DeliveryNotices& seen = holder.deliveryNotices;
    EXPECT_EQ(seen.scores, 1);
    EXPECT_EQ(seen.scoreCharacter, &character);
    EXPECT_EQ(seen.scoreOldValue, 40);
    EXPECT_EQ(seen.scoreOldTotal, 120);
    EXPECT_EQ(seen.rowsAnnounced, 1);
    EXPECT_EQ(seen.cachedCounts, 1);
    EXPECT_EQ(seen.tierClaims, 1);
    EXPECT_EQ(seen.tierProgress, 5);
    EXPECT_EQ(seen.texts, 1);
    EXPECT_STREQ(seen.lastText.c_str(), "home: no score tier at 7");
    EXPECT_EQ(holder.rowRefreshes, 1) << "the scored character's panel";
    EXPECT_EQ(holder.modelChanges, 1) << "the record's change (a panel refresh is no model change)";
    record.notifyRowChanged(&character); // an item of the character granted
    EXPECT_EQ(holder.rowRefreshes, 2) << "the granted character's panel";
    holder.leave();
    setHomeEntered(false);
}

// What the server replaces (the offers, the counter record, the name) makes the entered home screen rebuild
// from the model; the changes of the player's own commands do not (their screens follow them already).
TEST(HomeEventBridgesTest, ServerReplacementsRebuildTheHomeScreen) {
    GameInstance game;
    game.start(nullptr);
    HomeMode home(nullptr);
    HomeProgressRecord record;
    subscribeProgressRecord(record, *home.logicListenerSlot());
    HomeScreenHolder holder(home);
    holder.enter();
    record.notify(ProgressChange::kOffersReplaced);
    record.notify(ProgressChange::kRecordReplaced);
    record.notify(ProgressChange::kNameSet, 1);
    record.notifyCommand(509, 4000);
    record.notify(ProgressChange::kSlots);
    record.notify(ProgressChange::kMissionsMarked);
    EXPECT_EQ(holder.modelChanges, 3);
    holder.leave();
    setHomeEntered(false);
}

} // namespace
} // namespace ql
