// What the home does after the player claimed a track reward: the track popups follow the claim, or close
// for the entry list; some rewards open the indexed popup, the group offer or one of the row popups.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GamePopupsTest.h"
#include "ReadyHome.h"
#include "app/HomeEventPopups.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "data/RewardEntry.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/HomeLogic.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

using test::GamePopupsTest;
using test::ReadyHome;

// A popup of a kind the test opens or registers: it counts its refreshes.
class KindPopup final : public Popup {
public:
    using Popup::Popup;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// A list clip with one item, at index 4.
std::shared_ptr<ClipFile> listFile() {
    // Three nested levels: text field 10 sits in clip 20 as "amount", and clip 20 sits in clip 30
    // as "item_4". Each placement's 0 is the position in that clip's child list, not an id. The
    // item's name carries the index, so a lookup for 4 succeeds and one for 5 finds nothing.
    ClipFileWriter w;
    w.addTextField(10, String(), {-20, -10, 20, 10});
    std::vector<ClipFileFrame> itemFrames(1);
    itemFrames[0].placements = {{0}};
    w.addTimelineFrames(20, {{10, "amount"}}, itemFrames);
    std::vector<ClipFileFrame> listFrames(1);
    listFrames[0].placements = {{0}};
    w.addTimelineFrames(30, {{20, "item_4"}}, listFrames);
    w.addExport("list", 30);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("list.qc"));
}

class HomeTrackRewardsTest : public GamePopupsTest {
protected:
    // The kind registry and the UI context are singletons, so whatever a test put there is removed
    // here or the next test would start with it. The names must match those in registerFollowUps;
    // tests that never registered them pass through here too.
    void TearDown() override {
        for (const char* name : {"group_offer", "test_row_133", "test_row_134"}) {
            PopupKindRegistry::instance().unregisterName(String(name));
        }
        HomeUiContext::deleteInstance();
        GamePopupsTest::TearDown();
    }
    // The popup's ownership goes to showOwned; the returned pointer is for looking at it and must
    // not be deleted by the test.
    KindPopup* show(int kind) { return showOwned(std::make_unique<KindPopup>(kind)); }
    // A popup that has begun to close counts as gone, so the tests need not run the manager's
    // updates before asking.
    static bool gone(const Panel* panel) { return panel->isClosing() || panel->isClosed(); }
    // The room belongs to the UI context singleton and lasts until deleteInstance, so a test that
    // loops over cases has to drop it between them.
    static void enterRoom(int32_t kind) {
        auto room = std::make_unique<TeamRoom>();
        room->kind = kind;
        HomeUiContext::getInstance().teamRoom = std::move(room);
    }
    // The popups the claims may open, registered for this test only.
    static void registerFollowUps() {
        // Registering gives the manager a way to build these popups when a claim asks for them by
        // kind. KindPopup stands in for each, since the tests look only at which kind opened.
        auto& registry = PopupKindRegistry::instance();
        registry.registerKind<KindPopup>(HomeScreenHolder::kGroupOfferPopupKind, String("group_offer"),
                                         [](int kind) { return std::make_unique<KindPopup>(kind); });
        registry.registerKind<KindPopup>(HomeScreenHolder::kRowCountPopupKinds[0], String("test_row_133"),
                                         [](int kind) { return std::make_unique<KindPopup>(kind); });
        registry.registerKind<KindPopup>(HomeScreenHolder::kRowCountPopupKinds[1], String("test_row_134"),
                                         [](int kind) { return std::make_unique<KindPopup>(kind); });
    }
    // Claims through the home context's listener, as the home logic tells a kept tier (bit = index + 2).
    static void claim(ReadyHome& home, const RewardEntry& reward, int32_t kind, int32_t tier) {
        // The listener receives the bit, not the index: tier 1 is sent as 3 and ends up as index 1
        // in the popup.
        home.mode->context()->getListener()->onTierKept(kind, 1, &reward, nullptr, tier + 2);
    }
    std::shared_ptr<ClipFile> file; // the popups' clips read it until the manager goes (TearDown)
};

TEST_F(HomeTrackRewardsTest, TheTrackPopupsFollowAClaimAndARewardOfType16FliesFromItsItem) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->homeScreen, nullptr);
    KindPopup* trackList = show(HomeScreenHolder::kTrackListPopupKind);
    file = listFile();
    ASSERT_NE(file, nullptr);
    auto owned = std::make_unique<IndexedPopup>(0);
    owned->setClip(file->instantiateExport("list"));
    DisplayObject* itemAt4 = owned->getChildByName("item_4");
    ASSERT_NE(itemAt4, nullptr);
    IndexedPopup* indexed = showOwned(std::move(owned));
    ASSERT_NE(trackList, nullptr);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->itemAt(4), itemAt4);
    EXPECT_EQ(indexed->itemAt(5), indexed) << "no item there: the popup itself";

    // Opening the home and the popups already causes refreshes, so the checks below compare with
    // counts taken just before the claim.
    const int previews = holder->homeScreen->previewRefreshes;
    const int listRefreshes = trackList->refreshes; // (it was refreshed when the indexed popup came on top)
    const RewardEntry gems(16, 30, nullptr, 0);
    // Bit 6 means index 6 - 2 = 4, the one item the list clip has. The reward's amount, 30,
    // becomes the pending count of a single flying item, not 30 separate items.
    home.mode->context()->getListener()->onTierRewardClaimed(10, 1, &gems, nullptr, 6);
    EXPECT_EQ(holder->trackRewardsSeen, 1);
    EXPECT_EQ(trackList->refreshes, listRefreshes + 1);
    EXPECT_EQ(indexed->mode(), 0);
    EXPECT_EQ(indexed->ladderKind(), 10);
    EXPECT_EQ(indexed->index(), 4);
    ASSERT_EQ(popups->flyingItemCount(), 1);
    EXPECT_EQ(popups->flyingItemAt(0)->getKind(), IndexedPopup::kRewardFlyingKind);
    EXPECT_EQ(popups->flyingItemAt(0)->pendingCount(), 30);
    EXPECT_EQ(holder->homeScreen->previewRefreshes, previews + 1);

    // Another reward refreshes the popups and flies nothing.
    const RewardEntry coins(5, 7, nullptr, 0);
    // Bit 2 is index 0, so the open popup moves from 4 to 0. The flying count stays 1 because the
    // item from the first claim is still in the air.
    home.mode->context()->getListener()->onTierRewardClaimed(9, 1, &coins, nullptr, 2);
    EXPECT_EQ(trackList->refreshes, listRefreshes + 2);
    EXPECT_EQ(indexed->index(), 0);
    EXPECT_EQ(popups->flyingItemCount(), 1);
    EXPECT_FALSE(gone(trackList));
}

TEST_F(HomeTrackRewardsTest, AnEntryRewardClosesTheTrackPopupsForTheEntryListUnlessTheRoomStaysOnTheHome) {
    // No room and a room of kind 0 behave alike: both popups close and the entry list opens. Only
    // the kind-1 room keeps them open.
    const struct {
        bool room;
        int32_t roomKind;
        bool closes;
    } cases[] = {{false, 0, true}, {true, 0, true}, {true, 1, false}};
    for (const auto& c : cases) {
        ReadyHome home(nullptr);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->homeScreen, nullptr);
        if (c.room) {
            enterRoom(c.roomKind);
        }
        KindPopup* trackList = show(HomeScreenHolder::kTrackListPopupKind);
        IndexedPopup* indexed = showOwned(std::make_unique<IndexedPopup>(2));
        ASSERT_NE(indexed, nullptr);
        // The amount 6 is what the home screen must report below as its last pulse kind, which
        // shows that the claimed reward itself reached the entry list.
        const RewardEntry entryKind(13, 6, nullptr, 0);
        // Read after the indexed popup is shown, since putting it on top refreshes the track list
        // as well.
        const int listRefreshes = trackList->refreshes;
        claim(home, entryKind, 10, 1);
        EXPECT_EQ(gone(trackList), c.closes) << c.roomKind;
        EXPECT_EQ(gone(indexed), c.closes) << c.roomKind;
        EXPECT_EQ(holder->homeScreen->rewardEntryLists, c.closes ? 1 : 0) << c.roomKind;
        if (c.closes) {
            EXPECT_EQ(holder->homeScreen->lastRewardPulseKind, 6);
        } else {
            EXPECT_EQ(trackList->refreshes, listRefreshes + 1) << "the kind-1 room keeps the popups and refreshes them";
            EXPECT_EQ(indexed->index(), 1);
        }
        // The manager outlives each case's home, so the popups are closed and one update is run to
        // let the closing proceed before the next case. Deleting the UI context drops the room;
        // otherwise the kind-1 room of the last case would still be there for the check after the
        // loop and could hide its result.
        popups->closeAll();
        popups->update(1.0f);
        HomeUiContext::deleteInstance();
    }

    // Without a track popup open the entry list does not open.
    ReadyHome home(nullptr);
    const RewardEntry entryKind(13, 6, nullptr, 0);
    // The same claim as in the loop, with no room and no popup shown, so the missing track popup
    // is the only reason left for the count to stay 0.
    claim(home, entryKind, 10, 1);
    EXPECT_EQ(home.mode->controller()->homeScreen->rewardEntryLists, 0);
}

TEST_F(HomeTrackRewardsTest, RewardsThatLeadOnCloseTheTrackListAndOpenTheirPopup) {
    // This has to come before the claims, because the popups are opened by kind from inside the
    // claim.
    registerFollowUps();
    const struct {
        int32_t type;
        int32_t trackAmount; // the amount of the tier table's type-37 reward (0: none carries one)
        int opened;
        bool pendingGroup;
    } cases[] = {
        {44, 0, IndexedPopup::kKind, false},
        {18, 0, IndexedPopup::kKind, false},
        {29, 0, HomeScreenHolder::kGroupOfferPopupKind, true},
        // The player's cached count is 0: equal to the amount only while no tier carries the reward.
        {37, 0, HomeScreenHolder::kRowCountPopupKinds[0], false},
        {37, 3, HomeScreenHolder::kRowCountPopupKinds[1], false},
    };
    for (const auto& c : cases) {
        ReadyHome home([](HomeSettings& settings, HomeModel&) {
            // The highest number is in the middle on purpose: the expected 8 could not come from
            // taking the first entry (3) or the last (5).
            for (int32_t number : {3, 8, 5}) {
                auto entry = std::make_unique<ProgressItem>();
                entry->number = number;
                settings.entries.push_back(std::move(entry));
            }
        });
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        // The type-37 cases depend on this 0: against an amount of 0 it matches and opens the
        // first row popup, against 3 it differs and opens the second.
        ASSERT_EQ(home.mode->player()->getCachedRowCount(), 0);
        const RewardEntry trackReward(37, c.trackAmount, nullptr, 0);
        std::vector<TierRow> tiers(2);
        // The reward sits on the second tier, so it is found only if the search goes past the
        // first. With amount 0 no tier gets one.
        tiers[1].reward = c.trackAmount > 0 ? &trackReward : nullptr;
        // The mode gives out its logic as const, so the cast is needed to swap in this case's
        // table. It must happen before the claim, which reads the tiers.
        const_cast<HomeLogic&>(home.mode->logic()).setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
        KindPopup* trackList = show(HomeScreenHolder::kTrackListPopupKind);
        const RewardEntry reward(c.type, 1, nullptr, 0);
        // Tier 0 is sent as bit 2. The indexed popup must nevertheless open at 8, so its index
        // here comes from the entries and not from the claimed tier.
        claim(home, reward, 9, 0);
        EXPECT_TRUE(gone(trackList)) << c.type;
        Popup* opened = popups->findPopupByType(c.opened);
        ASSERT_NE(opened, nullptr) << c.type;
        // The lookup could also return a popup that is on its way out, so finding one is not
        // enough.
        EXPECT_FALSE(gone(opened)) << c.type;
        if (c.opened == IndexedPopup::kKind) {
            const IndexedPopup* indexed = findIndexedPopup();
            ASSERT_NE(indexed, nullptr);
            EXPECT_EQ(indexed->index(), 8) << "the context's newest entry number";
            EXPECT_EQ(indexed->mode(), 1);
        }
        // Only the type-29 reward may leave the group marked as pending; the other cases check
        // that the flag stays off.
        EXPECT_EQ(holder->pendingGroup, c.pendingGroup) << c.type;
        popups->closeAll();
        popups->update(1.0f);
    }
}

} // namespace
} // namespace ql
