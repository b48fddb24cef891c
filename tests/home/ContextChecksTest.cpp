/*
 * Pins the small integer answers with which HomeLogic and HomeContext report whether something is
 * unlocked, affordable, held or on offer. The first two tests call static functions with plain
 * numbers. The others use a fixture that gives a HomeLogic a filled context, a player and a tier
 * table, then change the balance, levels or lists between calls. A HomeLogic without init serves
 * as the case with no player or context. Tests that need table rows load the sample data first,
 * because the rows come from it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

TEST(ContextChecks, VariantStatusFromItsParts) {
    // The two entries differ only in the middle number: 2 gives status 2, and 0 gives status 3.
    const RowIntPair counted{nullptr, 2, 0};
    const RowIntPair spent{nullptr, 0, 0};
    struct Case {
        const char* name;
        bool selectable, firstFlag;
        const RowIntPair* entry;
        bool hasBase;
        int32_t track, newest;
        int64_t t, limit;
        int32_t status;
    };
    // For a flagged variant the entry alone decides. Otherwise the distance from newest does: with
    // newest 5, track 6 gives 3, track 7 gives 1 while t is below limit (10 < 20) and 0 once they
    // are equal, and track 9 gives 0. In the last row INT32_MAX - (-1) does not fit 32 bits, so
    // the distance must not wrap.
    const Case cases[] = {
        {"not selectable", false, false, nullptr, true, 0, 0, 0, 0, 0},
        {"flagged without an entry", true, true, nullptr, true, 9, 0, 0, 0, 0},
        {"flagged, entry spent", true, true, &spent, true, 0, 0, 0, 0, 3},
        {"flagged, entry counted", true, true, &counted, true, 0, 0, 0, 0, 2},
        {"no base entry", true, false, nullptr, false, 0, 0, 0, 0, 3},
        {"no release track", true, false, nullptr, true, 0, 5, 0, 0, 3},
        {"the one after next, in time", true, false, nullptr, true, 7, 5, 10, 20, 1},
        {"the one after next, too late", true, false, nullptr, true, 7, 5, 20, 20, 0},
        {"further ahead", true, false, nullptr, true, 9, 5, 0, 20, 0},
        {"next", true, false, nullptr, true, 6, 5, 0, 20, 3},
        {"released long ago", true, false, nullptr, true, 2, 5, 0, 20, 3},
        {"no track yet at all", true, false, nullptr, true, INT32_MAX, -1, 0, 20, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HomeLogic::variantStatus(c.selectable, c.firstFlag, c.entry, c.hasBase, c.track, c.newest, c.t, c.limit),
                  c.status)
            << c.name;
    }
}

TEST(ContextChecks, RarityStaysWithinZeroToFive) {
    struct Case {
        int32_t itemClass, track, newest, rarity;
    };
    // The result is the larger of the class and track - newest + 4, held within 0 to 5. In the
    // fourth row 4 - 5 + 4 = 3 beats class 1. Track 0 skips the formula: the row with class -3
    // would otherwise give 0 - 0 + 4 = 4. In the last two rows the difference does not fit 32
    // bits.
    const Case cases[] = {
        {2, 0, 5, 2},           // no release track: the class
        {2, 6, 5, 5},           // next track: 6 - 5 + 4
        {2, 3, 5, 2},           // released: the class wins
        {1, 4, 5, 3},
        {4, 100, 0, 5},         // far ahead: capped
        {-3, 0, 0, 0},          // a negative class: raised to 0
        {7, 0, 0, 5},           // a class above 5: capped
        {0, INT32_MIN, INT32_MAX, 0},
        {0, INT32_MAX, INT32_MIN, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HomeLogic::rarityFor(c.itemClass, c.track, c.newest), c.rarity)
            << c.itemClass << " " << c.track << " " << c.newest;
    }
}

class ContextChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        auto settings = std::make_unique<HomeSettings>();
        for (int32_t number : {1, 2}) {
            auto entry = std::make_unique<ProgressItem>();
            entry->number = number;
            entry->value = number == 1 ? 150 : 40;
            entry->done = number == 1;
            settings->addTrack(std::move(entry));
        }
        context->setSettings(std::move(settings));
        auto model = std::make_unique<HomeModel>();
        // The amounts are spaced so that balances of 0, 200, 400 and 600 each pass one more of
        // them: 100 under key 38, 300 under 40 and 500 under 41.
        model->configValues = {{41, 500}, {40, 300}, {38, 100}, {10006, 50}};
        context->setModel(std::move(model));
        // The context is moved away here, so settings and model have to be in it before; later on,
        // tests reach it through getHomeContext.
        logic_.init(std::move(context), &player_, 0);

        // Level track (7, 0): 0, 100, 200, 300 points; ladder (10, 2): 0, 50, 120; ladder (10, 1): 0, 100.
        std::vector<TierRow> tiers;
        auto add = [&](int32_t kind, int32_t id, int32_t threshold, int32_t level) {
            TierRow tier;
            tier.kind = kind;
            tier.trackId = id;
            tier.threshold = threshold;
            tier.level = level;
            tiers.push_back(tier);
        };
        for (int32_t level = 0; level < 4; ++level) {
            add(7, 0, 100 * level, level);
        }
        add(10, 2, 0, 0);
        add(10, 2, 50, 1);
        add(10, 2, 120, 2);
        add(10, 1, 0, 0);
        add(10, 1, 100, 1);
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    }
    // Declared before logic_, which was given its address, so the player is destroyed after the
    // logic that uses it.
    PlayerState player_;
    HomeLogic logic_;
};

TEST_F(ContextChecksTest, ReachingALevelWithinSomePoints) {
    struct Case {
        int32_t a, b, c, d, result;
    };
    // c is the level sought and d the points already held; a to b is a range of steps with both
    // ends counted. From 150 points, 0 to 49 adds 50 and reaches 200, the threshold of level 2,
    // while 0 to 48 stops at 199.
    const Case cases[] = {
        {0, 0, 1, 100, 1},               // already there
        {5, 4, 3, 0, 3},                 // an empty range
        {0, 49, 2, 150, 2},              // 50 more points reach 200
        {0, 48, 2, 150, 3},              // 49 do not
        {0, 5, 9, 0, 3},                 // no such level
        {INT32_MIN, INT32_MAX, 3, 0, 2}, // billions of steps are not walked one by one
        {0, INT32_MAX, 9, INT32_MAX - 1, 3}, // no overflow past the top
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logic_.reachCheck(c.a, c.b, c.c, c.d), c.result) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
}

TEST_F(ContextChecksTest, EntryChecksAgainstTheLadderAndTheBalance) {
    struct Case {
        int32_t balance;
        int32_t number;
        int32_t status, flagged, flaggedOff, gap;
    };
    // Entry 1 (done, 150 points, no tier after 100), entry 2 (the newest, 40 points, next tier at 50).
    const Case cases[] = {
        {0, 1, 3, 4, 4, -1},
        {0, 2, 2, 2, 2, 10},
        {200, 2, 2, 2, 0, 10},
        {400, 2, 2, 0, 0, 10},
        {600, 2, 0, 0, 0, 10},
        {600, 3, 1, 4, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "balance " << c.balance << ", entry " << c.number);
        player_.setPremiumBalance(c.balance);
        EXPECT_EQ(logic_.entryStatus(c.number), c.status);
        EXPECT_EQ(logic_.entryStatusFlagged(c.number, true), c.flagged);
        EXPECT_EQ(logic_.entryStatusFlagged(c.number, false), c.flaggedOff);
        EXPECT_EQ(logic_.entryGap(c.number), c.gap);
    }
    // The limit is the 50 set under key 10006, and a balance equal to it is enough.
    player_.setPremiumBalance(49);
    EXPECT_EQ(logic_.balanceBelow10006(), 2);
    player_.setPremiumBalance(50);
    EXPECT_EQ(logic_.balanceBelow10006(), 0);
    EXPECT_EQ(logic_.stateStatus(2), 0);
    EXPECT_EQ(logic_.stateStatus(3), 1);

    // Without a context the flagged check answers 1, not the 4 given for an unknown entry, so
    // callers can tell the two apart. reachCheck has no tiers to look in and answers 3, as for a
    // level that does not exist.
    HomeLogic bare;
    EXPECT_EQ(bare.entryStatus(2), 1);
    EXPECT_EQ(bare.entryStatusFlagged(2, true), 1);
    EXPECT_EQ(bare.balanceBelow10006(), 1);
    EXPECT_EQ(bare.stateStatus(0), 1);
    EXPECT_EQ(bare.reachCheck(0, 10, 1, 0), 3);
}

TEST_F(ContextChecksTest, PresenceTracksAndHeldRows) {
    HomeLogic bare;
    struct Case {
        const HomeLogic* logic;
        int32_t track;
        int missing;
        int hasStateAndContext;
        bool lacksPlayer;
    };
    // For the two integer checks 0 is the good answer and 1 the bad one. SetUp adds tracks 1 and 2
    // only, so 3 is missing.
    const Case cases[] = {
        {&logic_, 1, 0, 0, false},
        {&logic_, 2, 0, 0, false},
        {&logic_, 3, 1, 0, false},
        {&bare, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        EXPECT_EQ(c.logic->checkTrackMissing(c.track), c.missing);
        EXPECT_EQ(c.logic->checkHasStateAndContext(), c.hasStateAndContext);
        EXPECT_EQ(c.logic->lacksPlayer(), c.lacksPlayer);
    }
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const GameData* row = home_fixture::row(23, 0);
    EXPECT_EQ(logic_.checkRowAccess(row, 0), 0) << "mode 0 asks nothing";
    EXPECT_EQ(logic_.checkRowAccess(row, 1), 2);
    EXPECT_EQ(logic_.checkRowAccess(row, 3), 0);
    // Mode 2 is asked only after the row has the value 1 in list 0. The bare logic refuses even
    // mode 0, so the lack of a player is found before the mode matters.
    player_.setListValue(0, row, 1, 0);
    EXPECT_EQ(logic_.checkRowAccess(row, 2), 0);
    EXPECT_EQ(bare.checkRowAccess(row, 0), 1);
}

TEST_F(ContextChecksTest, AnItemUnlocksAtItsParamsLevel) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const Table23Data* item = nullptr;
    // Takes the first row that has param 4 and a referenced row. The loop ends at a match or at
    // the first null row, which marks the end of the table; the ASSERT below catches a table with
    // no match.
    for (int i = 0; item == nullptr && DataTables::getRowAs<Table23Data>(23, i) != nullptr; ++i) {
        const Table23Data* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry->getParam() == 4 && entry->getReferencedRow().get() != nullptr) {
            item = entry;
        }
    }
    ASSERT_NE(item, nullptr);
    // Unlock key 2 (items of param 4) on tier 3 of track (7, 0): player level 4.
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 5; ++level) {
        TierRow tier;
        tier.kind = 7;
        tier.threshold = 100 * level;
        tier.level = level;
        // One tier alone carries the key, so the unlock level can come from nowhere else. Tier
        // levels start at 0 and player levels at 1, which is why tier 3 means level 4.
        tier.unlockKey = level == 3 ? 2 : 0;
        tiers.push_back(tier);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    ASSERT_EQ(logic_.itemUnlockLevel(item), 4);
    const GameData* hero = item->getReferencedRow().get();
    struct Case {
        int32_t level;
        bool reached, exactly;
    };
    for (const Case& c : {Case{1, false, false}, Case{3, false, false}, Case{4, true, true}, Case{5, true, false}}) {
        // The level is set on the row the item references, since that is the level compared. Level
        // 3 equals the tier's own number and must still be too low; 5 is past the unlock level, so
        // reached holds but exactly does not.
        player_.setLevel(hero, c.level);
        EXPECT_EQ(logic_.isUnlockLevelReached(item), c.reached) << c.level;
        EXPECT_EQ(logic_.isAtUnlockLevel(item), c.exactly) << c.level;
    }
    EXPECT_FALSE(logic_.isUnlockLevelReached(hero)) << "not an item";
    EXPECT_EQ(logic_.itemUnlockLevel(nullptr), 0);
}

TEST_F(ContextChecksTest, AnItemIsSelectableWhenHeldAvailableAndNotChosenYet) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const Table23Data* item = nullptr;
    for (int i = 0; item == nullptr && DataTables::getRowAs<Table23Data>(23, i) != nullptr; ++i) {
        const Table23Data* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry->getParam() == 4 && entry->getReferencedRow().get() != nullptr) {
            item = entry;
        }
    }
    ASSERT_NE(item, nullptr);
    HomeModel& model = *logic_.getHomeContext()->getModel();
    struct Case {
        const char* what;
        bool owned, chosen, unavailable;
        int code;
    };
    const Case cases[] = {
        {"not held", false, false, false, 1},
        {"held", true, false, false, 0},
        {"held and already the chosen one", true, true, false, 2},
        {"held, but gated and not yet listed by the model", true, false, true, 3},
    };
    for (const Case& c : cases) {
        // The player and the model are shared by all the cases, so each one has to start by
        // undoing what the case before it marked or selected.
        player_.setListValue(6, item, 0, 0); // neither held nor chosen
        model.configValues = {{41, 500}, {item->getGlobalId(), 1}}; // the row choice's mark plays no part
        // This has to be a named variable: it must live until the check at the end of the loop
        // body, and a temporary would be gone by then.
        const home_fixture::ScopedBoolCell gated(item, "Flag3", c.unavailable);
        if (c.owned) {
            player_.markItemOwned(item);
        }
        if (c.chosen) {
            player_.selectItem(item);
        }
        EXPECT_EQ(logic_.checkItemSelectable(item), c.code) << c.what;
    }
    // Null gets the same code as an item that is not available.
    EXPECT_EQ(logic_.checkItemSelectable(nullptr), 3);
}

TEST_F(ContextChecksTest, AnOfferAppliesToTheRowsItGrants) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    HomeSettings* progress = logic_.getHomeContext()->getLinkedContext();
    // Three offers: granting row 4 without applying to rows, applying to rows and granting row 4 as a
    // character (type 3), applying to rows and granting row 5.
    struct Offer {
        bool rowMatching;
        int type;
        int rowIndex;
    };
    for (const Offer& o : {Offer{false, 3, 4}, Offer{true, 3, 4}, Offer{true, 30, 5}}) {
        auto bundle = std::make_unique<RewardBundle>();
        bundle->f7 = o.rowMatching;
        bundle->rewards.add(home_fixture::reward(o.type, 1, o.rowIndex).release());
        progress->bundles.push_back(std::move(bundle));
    }
    // The first offer grants row 4 as well, so a search by rewards alone would return bundles[0].
    // Comparing addresses shows which of the two offers was found.
    EXPECT_EQ(logic_.getHomeContext()->findOfferForRow(home_fixture::row(23, 4)), progress->bundles[1].get());
    EXPECT_EQ(logic_.getHomeContext()->findOfferForRow(home_fixture::row(23, 5)), progress->bundles[2].get());
    EXPECT_EQ(logic_.getHomeContext()->findOfferForRow(home_fixture::row(23, 6)), nullptr);
    EXPECT_EQ(logic_.getHomeContext()->findOfferForRow(nullptr), nullptr);
    EXPECT_EQ(HomeContext().findOfferForRow(home_fixture::row(23, 4)), nullptr) << "no progress";

    BitSet claimed;
    // The bits include both ends of the cleared range, 0 and 127, and others at the edges of
    // 32-bit groups. Afterwards the set has to equal one that never held a bit, not just count 0.
    for (int bit : {0, 31, 64, 127}) {
        claimed.set(bit, true);
    }
    claimed.clearFirst128();
    EXPECT_EQ(claimed.count(), 0);
    EXPECT_TRUE(claimed == BitSet());
}

} // namespace
} // namespace ql
