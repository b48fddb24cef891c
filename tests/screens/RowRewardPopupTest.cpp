/*
 * Exercises the reward popup on a running home, from filling its list to the items that fly out of
 * it. A test shows the popup, adds rows or lets a value pick an offer, triggers the reward, then
 * reads the flying items back from the popup manager. That manager is shared state: items pile up
 * in it until removed, so counts and indexes depend on what ran earlier in the same test.
 */
#include "screens/RowRewardPopup.h"

#include <gtest/gtest.h>

#include <memory>

#include "HomePressFixture.h"
#include "LogCapture.h"
#include "app/HomeScreenActions.h"
#include "ui/Button.h"
#include "ui/FlyingItem.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {
namespace {

class RowRewardPopupTest : public HomePressFixture {};

TEST_F(RowRewardPopupTest, RowRewardFliesFromTheRowsItemsClosesAndRefreshesTheFollowingPopups) {
    auto* ladder = show<CountingPopup>(139);
    auto* battleEnd = show<CountingPopup>(70);
    auto* rewards = show<RowRewardPopup>(home->mode.get());
    // (A popup shown refreshes the one on top before it: only the reward's refreshes are counted.)
    const int ladderBefore = ladder->refreshes;
    const int battleEndBefore = battleEnd->refreshes;
    ListWidget& list = rewards->list();
    list.addRow(std::make_unique<Sprite>(), 10, String("a"), first);
    list.addRow(std::make_unique<Sprite>(), 20, String("b"), second);
    list.addRow(std::make_unique<Sprite>(), 30, String("c"));
    list.addRow(std::make_unique<Sprite>(), 40, String("d"), first);
    // Rows a and d carry this data row, so two items fly. Each takes the 25 passed in, not its
    // row's own 10 or 40.
    EXPECT_EQ(rewards->rewardRow(first->getGlobalId(), 25), 2);
    ASSERT_EQ(popups->flyingItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(popups->flyingItemAt(i)->getKind(), RowRewardPopup::kFlyingKind);
        EXPECT_EQ(popups->flyingItemAt(i)->getAmount(), 25);
    }
    EXPECT_TRUE(rewards->isClosing() || rewards->isClosed());
    // Exactly one more refresh on both popups shows that the reward reaches past the one directly
    // beneath it, and reaches each just once.
    EXPECT_EQ(ladder->refreshes, ladderBefore + 1);
    EXPECT_EQ(battleEnd->refreshes, battleEndBefore + 1);

    // The list rewards: the items showing the row with their own values; the items whose row has the id
    // with the player's count of it (none while the player holds none).
    popups->removeFlyingItems(-1);
    // The list belongs to the popup that is already closing, so these checks need it to stay
    // alive; no update runs before them.
    EXPECT_EQ(addFlyingItemsForRow(list, first), 2);
    EXPECT_EQ(popups->flyingItemAt(0)->getAmount(), 10);
    EXPECT_EQ(popups->flyingItemAt(1)->getAmount(), 40);
    EXPECT_EQ(addFlyingItemsForRowId(list, second->getGlobalId(), player), 0);
    player->setListValue(0, second, 7, 0);
    EXPECT_EQ(addFlyingItemsForRowId(list, second->getGlobalId(), player), 1);
    // Index 2 because the two items from the row call are still there and the call that returned 0
    // added none.
    EXPECT_EQ(popups->flyingItemAt(2)->getKind(), RewardNoticePopup::kFlyingKind);
    EXPECT_EQ(popups->flyingItemAt(2)->getAmount(), 7);
    // Row c was added without a data row, yet a null row does not match it.
    EXPECT_EQ(addFlyingItemsForRow(list, nullptr), 0);
    EXPECT_EQ(addFlyingItemsForRowId(list, first->getGlobalId(), nullptr), 0);
}

TEST_F(RowRewardPopupTest, TheValuePopupShowsTheOfferCoveringItAndCollectingFliesItsAmount) {
    // The sample's category-1 offers: offer_coins_50 (50) and offer_coins_500 (500).
    const struct {
        int32_t value;
        const char* offer;
        int32_t amount;
    } cases[] = {{10, "offer_coins_50", 50}, {50, "offer_coins_50", 50}, {51, "offer_coins_500", 500},
                 {500, "offer_coins_500", 500}, {9999, "offer_coins_500", 500}, {-5, "offer_coins_50", 50}};
    // The smallest offer that covers the value wins: 51 is past 50 and takes 500. Above the
    // largest, 9999 falls back to 500, and -5 gets the smallest.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Drops the previous case's item, so that the count of 1 and index 0 below belong to this
        // press.
        popups->removeFlyingItems(-1);
        auto* popup = show<RowRewardPopup>(c.value, home->mode.get());
        ASSERT_NE(popup->offerRow(), nullptr);
        EXPECT_STREQ(popup->offerRow()->getName().c_str(), c.offer);
        ASSERT_EQ(popup->list().rowCount(), 1);
        EXPECT_EQ(popup->list().row(0).value, c.amount);
        const String shown = String::format("%d", c.value);
        EXPECT_EQ(findPopupField(*popup, "title")->getText(), String::format("%s to collect", shown.c_str()));
        EXPECT_EQ(findPopupField(*popup, "message")->getText(), String::format("Your %s are waiting.", shown.c_str()));
        ASSERT_NE(popup->collectButton(), nullptr);
        EXPECT_EQ(findButtonField(popup->collectButton(), "ok_label")->getText(), String("Collect"));
        popup->onButtonPressed(*popup->collectButton());
        ASSERT_EQ(popups->flyingItemCount(), 1);
        EXPECT_EQ(popups->flyingItemAt(0)->getKind(), RowRewardPopup::kFlyingKind);
        EXPECT_EQ(popups->flyingItemAt(0)->getAmount(), c.amount);
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
        popups->closeAll();
        popups->update(1.0f);
    }
}

TEST_F(RowRewardPopupTest, WithoutACounterNothingFlies) {
    FlyingItem::setCounterFinder(nullptr);
    auto* rewards = show<RowRewardPopup>(home->mode.get());
    rewards->list().addRow(std::make_unique<Sprite>(), 10, String("a"), first);
    // Starts at -1 so that a lambda that never ran could not pass for the expected 0.
    int started = -1;
    test::errorsDuring([&] { started = rewards->rewardRow(first->getGlobalId(), 5); });
    EXPECT_EQ(started, 0);
    EXPECT_EQ(popups->flyingItemCount(), 0);
}

} // namespace
} // namespace ql
