/*
 * Checks how reward tiers on a progress track become reached, claimed, pending or still open, and
 * how the progress record is reset and read. The first fixture joins a hand-made tier table, a
 * settings record, a model and a player state under one logic; its tests change points, model
 * values and claim bits, then compare the answers and what the recording listeners heard. A tier
 * is marked by a bit, its level plus 2. The second fixture loads the sample tables, because its
 * tests need real rows with owners and ids.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "home/HomeCommands.h"
#include "data/rows/Table39Data.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

// Keeps what the player state reports, so that a test can compare whole calls, arguments and order
// included, after the fact. A completion is stored as number, count, free bit, premium bit.
struct TrackEvents final : PlayerStateListener {
    std::vector<std::vector<int32_t>> completed;
    std::vector<int32_t> resets;
    std::vector<std::pair<int32_t, int32_t>> counters;
    void onTrackReset(int32_t number) override { resets.push_back(number); }
    void onTrackCompleted(int32_t number, int32_t count, int32_t freeBit, int32_t premiumBit) override {
        completed.push_back({number, count, freeBit, premiumBit});
    }
    void onProgressCounterChanged(int32_t value, int32_t amount) override { counters.emplace_back(value, amount); }
};

// A logic over a context with settings and a model, and a tier table of free (10) and premium (9)
// ladders for track 3: thresholds 100, 200, 300 at levels 0..2.
class HomeProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto events = std::make_unique<TrackEvents>();
        events_ = events.get();
        state_.setListener(std::move(events));
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic_.init(std::move(context), &state_, 0);
        std::vector<TierRow> tiers;
        for (int32_t kind : {10, 9}) {
            for (int32_t level = 0; level < 3; ++level) {
                TierRow tier;
                tier.kind = kind;
                tier.trackId = 3;
                tier.threshold = 100 * (level + 1);
                tier.level = level;
                tiers.push_back(tier);
            }
        }
        TierRow points;
        points.kind = 5;
        points.threshold = 50;
        tiers.push_back(points);
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    }
    HomeSettings& progress() { return *logic_.getProgress(); }
    // Appends a track to the progress record, with the points in value and the premium state in
    // done. The returned reference is to the item behind the stored pointer, so adding further
    // tracks does not move it; clearing entries ends it.
    ProgressItem& addTrack(int32_t number, int32_t points, bool premium) {
        auto track = std::make_unique<ProgressItem>();
        track->number = number;
        track->value = points;
        track->done = premium;
        progress().addTrack(std::move(track));
        return *progress().entries.back();
    }
    // Appends without looking for an earlier entry of the same id. Lookups take the first match,
    // so a test that changes a value has to remove the old entry as well.
    void setModelValue(int32_t id, int32_t value) { logic_.getHomeContext()->getModel()->configValues.push_back({id, value}); }

    // Declared before logic_, which is given its address in init: members are destroyed in reverse
    // order, so the logic goes first.
    PlayerState state_;
    HomeLogic logic_;
    TrackEvents* events_ = nullptr;
};

// A completed count above the claimable tiers past the last does not hide a reached tier still open.
TEST_F(HomeProgressTest, AnOpenTierIsUnclaimedWhateverTheCompletedCount) {
    ProgressItem& track = addTrack(3, 150, false); // tier 0 reached, its bit clear
    track.level = 2;                               // completed twice, nothing claimable past the last
    // No step is configured, so 0 tiers lie past the last threshold, and 0 minus the 2 completions
    // is -2.
    EXPECT_EQ(logic_.countClaimableTiers(10, 3, 0), -2);
    // One open tier plus -2 gives -1. Testing this count for being above 0 would miss the open
    // tier, so hasUnclaimed cannot rest on it.
    EXPECT_EQ(track.countUnclaimed(logic_), -1);
    EXPECT_TRUE(track.hasUnclaimed(logic_));
    track.markFreeClaimed(2);
    EXPECT_FALSE(track.hasUnclaimed(logic_));
    track.value = 0;
    track.secondClaimed.reset();
    EXPECT_FALSE(track.hasUnclaimed(logic_)) << "no points: nothing to claim";
}

TEST_F(HomeProgressTest, CompletingATrackClaimsEveryReachedTier) {
    ProgressItem& track = addTrack(3, 250, true);
    EXPECT_EQ(track.countUnclaimed(logic_), 4); // tiers 0 and 1 on both ladders
    // Marks the reached tiers in both claimed sets, creating secondClaimed on demand. That set
    // serves the free ladder, firstClaimed the premium one.
    track.complete(logic_);
    EXPECT_TRUE(track.secondFlag);
    ASSERT_NE(track.secondClaimed, nullptr);
    EXPECT_EQ(track.secondClaimed->count(), 2); // bits 2 and 3
    EXPECT_TRUE(track.secondClaimed->test(3));
    EXPECT_FALSE(track.secondClaimed->test(4));
    EXPECT_EQ(track.firstClaimed->count(), 2);
    EXPECT_EQ(track.countUnclaimed(logic_), 0);
    EXPECT_FALSE(track.hasUnclaimed(logic_));
    ASSERT_EQ(events_->completed.size(), 1u);
    // Track 3, count 0, then the highest bit marked on each ladder: level 1 plus 2 is 3.
    EXPECT_EQ(events_->completed[0], (std::vector<int32_t>{3, 0, 3, 3}));

    track.reset(logic_);
    EXPECT_EQ(track.value, 0);
    EXPECT_EQ(track.secondClaimed->count(), 0);
    EXPECT_EQ(events_->resets, std::vector<int32_t>{3});

    ProgressItem& below = addTrack(4, 50, false); // no tier of track 4 reached: nothing marked
    below.complete(logic_);
    EXPECT_EQ(below.secondClaimed, nullptr);
    // With no tier reached the free bit is 1, one below the bit of tier 0, and a track that is not
    // premium reports 0 for the premium bit.
    EXPECT_EQ(events_->completed.back(), (std::vector<int32_t>{4, 0, 1, 0}));
}

TEST_F(HomeProgressTest, ClaimableTiersPastTheLastThreshold) {
    // Model value 39 is the number of points per further tier once the last threshold is passed.
    setModelValue(39, 500);
    ProgressItem& track = addTrack(3, 1200, false);
    // Last threshold 300: (1 + 1200 - 300) / 500 = 1, (1 + 1499 - 300) / 500 = 2.
    EXPECT_EQ(logic_.countClaimableTiersOf(10, 3, 1), 1);
    track.value = 1499;
    EXPECT_EQ(logic_.countClaimableTiersOf(10, 3, 1), 2);
    track.level = 2;
    // The form without Of takes off the tiers already completed: 2 earned minus level 2 leaves 0.
    EXPECT_EQ(logic_.countClaimableTiers(10, 3, 1), 0);
    EXPECT_EQ(logic_.countClaimableTiersOf(10, 8, 1), 0); // no such track
    // The new entry goes behind {39, 500}; erasing the front one makes the 0 the value found.
    setModelValue(39, 0);
    logic_.getHomeContext()->getModel()->configValues.erase(logic_.getHomeContext()->getModel()->configValues.begin());
    EXPECT_EQ(logic_.countClaimableTiersOf(10, 3, 1), 0); // a step of 0 gives 0
    logic_.getHomeContext()->getModel()->configValues.clear();
    setModelValue(39, -1);
    // The points are still 1499, so (1 + 1499 - 300) / -1 = -1200: a negative step is not turned
    // into 0 the way a step of 0 is.
    EXPECT_EQ(logic_.countClaimableTiersOf(10, 3, 1), -1200) << "-1 negates";
}

TEST_F(HomeProgressTest, TierClaimsByKind) {
    ProgressItem& track = addTrack(3, 150, false);
    EXPECT_EQ(logic_.getClaimableTierRow(10, 3, 0)->threshold, 100);
    EXPECT_EQ(logic_.getClaimableTierRow(10, 3, 1), nullptr); // not reached
    EXPECT_EQ(logic_.getClaimableTierRow(10, 3, -1), nullptr);
    // The last argument of markTierClaimed is the bit, while isTierClaimed and getClaimableTierRow
    // take the level: bit 2 here is level 0 there.
    logic_.markTierClaimed(10, 3, 2);
    EXPECT_TRUE(logic_.isTierClaimed(10, 3, 0));
    EXPECT_EQ(logic_.getClaimableTierRow(10, 3, 0), nullptr);
    // Kinds 10 and 9 keep separate sets, so claiming the free tier leaves the premium tier of the
    // same level open.
    EXPECT_FALSE(logic_.isTierClaimed(9, 3, 0));
    logic_.markTierClaimed(9, 3, 2);
    EXPECT_TRUE(logic_.isTierClaimed(9, 3, 0));
    EXPECT_EQ(track.firstClaimed->count(), 1);
    // Kind 6 belongs to no track and keeps a single highest bit instead of a set: 4 makes the
    // levels up to 2 claimed and level 3 not.
    logic_.markTierClaimed(6, 0, 4);
    EXPECT_TRUE(logic_.isTierClaimed(6, 0, 2));
    EXPECT_FALSE(logic_.isTierClaimed(6, 0, 3));
    logic_.markTierClaimed(10, 99, 2); // no such track: nothing
    // The points come from the argument, not from the track: 300 reaches three tiers, tier 0 is
    // claimed, 2 are left.
    EXPECT_EQ(logic_.countUnclaimedReached(10, 3, 300), 2);
    EXPECT_FALSE(logic_.isTierClaimed(10, 3, 200)); // past the set
}

TEST_F(HomeProgressTest, ProgressCounterAndLevelFromPoints) {
    logic_.addToProgressCounter(5);
    logic_.addToProgressCounter(-9);
    EXPECT_EQ(progress().headValues[HomeSettings::kCounterA], 0);
    // The value is held at 0 or above, but the listener still gets the amount asked for: 5 - 9 is
    // reported as value 0 with amount -9.
    EXPECT_EQ(events_->counters, (std::vector<std::pair<int32_t, int32_t>>{{5, 5}, {0, -9}}));
    // The screens that follow the progress record hear of each change too.
    EXPECT_EQ(logic_.getProgressRecord().count(ProgressChange::kChanged), 2);
    // The level starts at 1 and rises when kPoints reaches the threshold of the kind-5 row; 50
    // points meet 50 exactly.
    EXPECT_EQ(logic_.getLevelFromPoints(), 1);
    progress().headValues[HomeSettings::kPoints] = 50;
    EXPECT_EQ(logic_.getLevelFromPoints(), 2);
}

TEST_F(HomeProgressTest, TracksPairsNoticesAndSlots) {
    addTrack(3, 0, false);
    addTrack(7, 0, true);
    addTrack(5, 0, false);
    // Newest means the largest number, not the last one added: 7 sits between 3 and 5 in the list.
    // The premium answer is taken from that same track.
    EXPECT_EQ(progress().getNewestTrackNumber(), 7);
    EXPECT_TRUE(progress().isNewestTrackPremium());
    progress().addPair(4, 1);
    progress().addPair(9, 2);
    EXPECT_EQ(progress().maxPairKey(), 9);
    EXPECT_EQ(progress().findPair(4)->second, 1);
    EXPECT_EQ(progress().findPair(5), nullptr);

    progress().lateValues[0] = 1;
    // The cases build on one another, so their order matters. The state starts at 1 and moves up
    // within 1 to 2: 3, 0 and -1 are refused, 2 is taken, and the later 1 does not lower it.
    for (const auto& [value, expected] : {std::pair{3, 1}, {0, 1}, {-1, 1}, {2, 2}, {1, 2}}) {
        progress().raiseNoticeState(0, value);
        EXPECT_EQ(progress().getNoticeState(0), expected) << value;
    }

    // A non-null pointer is enough as a row here, because it is stored and compared by identity;
    // nothing may read through it.
    const GameData* row = reinterpret_cast<const GameData*>(uintptr_t{0x40});
    ASSERT_TRUE(progress().setRowAt(3, row));
    EXPECT_EQ(progress().rows, (std::vector<const GameData*>{nullptr, nullptr, nullptr, row}));
    EXPECT_FALSE(progress().setRowAt(HomeSettings::kMaxRows, row));

    // A slot is a kind, the row it holds and an amount that tells the slots apart here. It is free
    // while its row is null, so event 14, served by kind 2, skips the first slot and finds the
    // second.
    progress().rowValues = {{2, row, 0}, {2, nullptr, 1}, {3, nullptr, 2}};
    EXPECT_EQ(progress().findFreeSlotForEvent(14)->amount, 1);
    EXPECT_EQ(progress().findFreeSlotForEvent(17)->amount, 2);
    EXPECT_FALSE(progress().hasFreeSlotForEvent(12));
}

TEST_F(HomeProgressTest, OlderTrackWithUnclaimedTiers) {
    EXPECT_EQ(progress().findOlderTrackWithUnclaimed(logic_), -1);
    addTrack(2, 0, false);
    addTrack(3, 150, false); // tier 0 of track 3 reached, unclaimed
    // Track 9 is the newest and so makes track 3 an older one. The tier table has rows for track 3
    // alone, so the 500 points reach nothing.
    addTrack(9, 500, false);
    EXPECT_EQ(progress().findOlderTrackWithUnclaimed(logic_), 3);
    logic_.markTierClaimed(10, 3, 2);
    EXPECT_EQ(progress().findOlderTrackWithUnclaimed(logic_), -1);
}

TEST_F(HomeProgressTest, EveryOlderTrackWithUnclaimedTiers) {
    std::vector<int32_t> older;
    progress().collectOlderTracks(logic_, older);
    EXPECT_TRUE(older.empty());
    addTrack(3, 150, false);
    addTrack(9, 500, false); // the newest
    addTrack(2, 0, false);   // nothing reached
    addTrack(3, 250, false); // a second entry of track 3, listed again
    addTrack(9, 150, false); // a second track holding the largest number
    progress().collectOlderTracks(logic_, older);
    EXPECT_EQ(older, (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(progress().findOlderTrackWithUnclaimed(logic_), 3);

    // Track 3 as the newest: left out, unclaimed tiers or not.
    progress().entries.clear();
    addTrack(2, 0, false);
    addTrack(3, 150, false);
    // The list is passed in to be filled; emptying it keeps the two 3s of the earlier call out of
    // the next check.
    older.clear();
    progress().collectOlderTracks(logic_, older);
    EXPECT_TRUE(older.empty());
}

// Separates the two ways a claim is announced: onTierRewardClaimed for a reward the server has to
// confirm, onTierKept for one that is kept without it.
struct ClaimEvents final : HomeContextListener {
    std::vector<int32_t> bits;
    std::vector<int32_t> keptBits;
    std::vector<const RewardEntry*> keptRewards;
    void onTierRewardClaimed(int32_t, int32_t, const RewardEntry*, const GameData*, int32_t bit) override {
        bits.push_back(bit);
    }
    void onTierKept(int32_t, int32_t, const RewardEntry* reward, const GameData*, int32_t bit) override {
        keptBits.push_back(bit);
        keptRewards.push_back(reward);
    }
};

TEST_F(HomeProgressTest, TierClaimsAreCheckedThenPending) {
    ProgressItem& track = addTrack(3, 250, false);
    auto events = std::make_unique<ClaimEvents>();
    ClaimEvents* seen = events.get();
    logic_.getHomeContext()->setListener(std::move(events));

    // Return codes used here: 0 may be claimed, 1 no context or a claim already pending, 2 claimed
    // or not reached, 3 a premium tier on a free track.
    EXPECT_EQ(logic_.checkTierClaim(9, nullptr, 3, 0), 3) << "a premium tier of a free track";
    logic_.markTierClaimed(9, 3, 2);
    EXPECT_EQ(logic_.checkTierClaim(9, nullptr, 3, 0), 2) << "claimed comes first";
    EXPECT_EQ(logic_.checkTierClaim(10, nullptr, 3, 2), 2) << "not reached";
    EXPECT_EQ(logic_.checkTierClaim(10, nullptr, 4, 0), 2) << "no such track: nothing reached";
    EXPECT_EQ(logic_.checkTierClaim(10, nullptr, 3, 1), 0);
    // A successful claim sends one event, with bit 1 + 2 = 3, and leaves the tier unclaimed; the
    // pending claim is what blocks a second one.
    EXPECT_EQ(logic_.claimTier(10, nullptr, 3, 1), 0);
    EXPECT_EQ(seen->bits, std::vector<int32_t>{3});
    EXPECT_FALSE(logic_.isTierClaimed(10, 3, 1)) << "the server confirms rewards of this kind";
    EXPECT_EQ(logic_.checkTierClaim(10, nullptr, 3, 1), 1) << "its claim is pending";
    EXPECT_EQ(logic_.claimTier(10, nullptr, 3, 1), 1);
    EXPECT_EQ(seen->bits.size(), 1u);
    // The premium ladder opens with done. Level 1 is asked for because level 0 of kind 9 was
    // marked above.
    track.done = true;
    EXPECT_EQ(logic_.checkTierClaim(9, nullptr, 3, 1), 0);

    HomeLogic bare;
    EXPECT_EQ(bare.checkTierClaim(10, nullptr, 3, 0), 1);
}

TEST_F(HomeProgressTest, ImmediateRewardsMarkTheTierAtOnce) {
    RewardEntry immediate(18, 1, nullptr, 0);
    std::vector<TierRow> tiers(2);
    for (int32_t level = 0; level < 2; ++level) {
        tiers[static_cast<size_t>(level)].kind = 6;
        tiers[static_cast<size_t>(level)].threshold = 10 * level;
        tiers[static_cast<size_t>(level)].level = level;
        tiers[static_cast<size_t>(level)].reward = &immediate;
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    // Kind 6 is measured against kBestScoreTotal; 10 reaches the threshold of level 1, which is 10
    // * 1.
    progress().headValues[HomeSettings::kBestScoreTotal] = 10;
    EXPECT_EQ(logic_.claimTier(6, nullptr, 0, 1), 0);
    EXPECT_TRUE(logic_.isTierClaimed(6, 0, 1));
    // The claim stores its bit, 1 + 2 = 3, as the progress of kind 6. That also covers bit 2 of
    // tier 0, which had no claim of its own.
    EXPECT_EQ(progress().headValues[HomeSettings::kKind6Progress], 3);
    EXPECT_EQ(logic_.checkTierClaim(6, nullptr, 0, 0), 2) << "tier 0 counts as claimed below the progress";
}

TEST_F(HomeProgressTest, AKeptTierTellsTheContextItsRewardAndAGrantedOneDoesNot) {
    RewardEntry kept(29, 1, nullptr, 0);
    RewardEntry granted(5, 40, nullptr, 0);
    std::vector<TierRow> tiers(2);
    for (int32_t level = 0; level < 2; ++level) {
        tiers[static_cast<size_t>(level)].kind = 6;
        tiers[static_cast<size_t>(level)].threshold = 10 * level;
        tiers[static_cast<size_t>(level)].level = level;
    }
    // Two different entries let the check below tell that the reported pointer is the reward of
    // the claimed tier 1, not that of tier 0.
    tiers[0].reward = &granted;
    tiers[1].reward = &kept;
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    progress().headValues[HomeSettings::kBestScoreTotal] = 10;
    auto events = std::make_unique<ClaimEvents>();
    ClaimEvents* seen = events.get();
    logic_.getHomeContext()->setListener(std::move(events));

    EXPECT_EQ(logic_.claimTier(6, nullptr, 0, 1), 0);
    EXPECT_EQ(seen->keptBits, std::vector<int32_t>{3});
    EXPECT_EQ(seen->keptRewards, std::vector<const RewardEntry*>{&kept});
    EXPECT_TRUE(seen->bits.empty()) << "a kept reward is not the server's to grant";
}

// Tests that need real rows. The tables are loaded once, before the first test of the suite, and
// shared from then on.
class HomeProgressRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    static const GameData* item(int i) { return DataTables::getRow(23, i); }
};

TEST_F(HomeProgressRowsTest, CollectedRowsKeepOneChosenRowPerOwner) {
    HomeSettings progress;
    const GameData* archerBase = item(0);
    const GameData* knightBase = item(1);
    const GameData* archerVolley = item(2);
    ASSERT_NE(archerVolley, nullptr);
    ASSERT_EQ(progressOwnerOf(archerBase), progressOwnerOf(archerVolley));
    auto& chosen = progress.rowLists[HomeSettings::kChosenRows];

    progress.addCollectedRow(archerBase);
    progress.addCollectedRow(archerVolley); // the owner has one: collected, not chosen
    progress.addCollectedRow(knightBase);
    progress.addCollectedRow(knightBase); // already in
    EXPECT_EQ(progress.rowLists[HomeSettings::kCollectedRows].size(), 3u);
    EXPECT_EQ(chosen, (std::vector<const GameData*>{archerBase, knightBase}));
    // Filled beforehand to show that collectedRowsOf replaces what the list holds.
    std::vector<const GameData*> archers{knightBase};
    progress.collectedRowsOf(progressOwnerOf(archerBase), archers);
    EXPECT_EQ(archers, (std::vector<const GameData*>{archerBase, archerVolley}));

    progress.removeCollectedRow(archerBase); // the other archer row becomes chosen in its place
    EXPECT_EQ(chosen, (std::vector<const GameData*>{archerVolley, knightBase}));
    progress.removeCollectedRow(knightBase); // the owner's last: no longer chosen
    EXPECT_EQ(chosen, (std::vector<const GameData*>{archerVolley}));
    progress.removeCollectedRow(knightBase); // not collected: nothing
    EXPECT_EQ(progress.rowLists[HomeSettings::kCollectedRows], (std::vector<const GameData*>{archerVolley}));

    // Slot rows hold one row per owner, and a replacement takes over the old position, so
    // archerVolley ends up in front of knightBase.
    progress.setSlotRow(archerBase);
    progress.setSlotRow(knightBase);
    progress.setSlotRow(archerVolley); // replaces the archer's slot
    EXPECT_EQ(progress.rowLists[HomeSettings::kSlotRows], (std::vector<const GameData*>{archerVolley, knightBase}));
}

// Reading the progress over one that already holds data: the indexed rows are replaced, not appended to,
// so that the row array never outgrows its one-byte count.
TEST_F(HomeProgressRowsTest, DecodingReplacesTheIndexedRows) {
    const GameData* first = DataTables::getRow(16, 0);
    const GameData* second = DataTables::getRow(16, 1);
    ASSERT_NE(second, nullptr);
    HomeSettings sent;
    sent.setRowAt(0, first);
    sent.setRowAt(1, second);
    ByteStream stream(256);
    sent.encode(stream);
    stream.rewindForReading();
    HomeSettings held;
    held.setRowAt(2, second); // {null, null, second}
    held.decode(stream);
    ASSERT_FALSE(stream.hasFailed());
    // Two rows were sent over three held: appending would give five, and overwriting in place
    // would leave the third behind.
    EXPECT_EQ(held.rows, (std::vector<const GameData*>{first, second}));
}

// The home context resets the progress record before it reads it: the five leading head values -1, the
// mid flag set, everything else, the values kept beside the wire among them, cleared. A record reset so
// and then read holds what was sent and nothing it held before (the row lists are appended to).
TEST_F(HomeProgressRowsTest, TheResetBeforeReadingClearsWhatTheRecordHeld) {
    const GameData* first = DataTables::getRow(16, 0);
    const GameData* second = DataTables::getRow(16, 1);
    ASSERT_NE(second, nullptr);
    HomeSettings progress;
    progress.headValues = {1, 2, 3, 4, 5, 6, 7, 8};
    progress.headRowA = first;
    progress.intList = {9};
    progress.rowLists[HomeSettings::kOwnedItems] = {first};
    progress.midValues.fill(3);
    progress.rangeRecord = std::make_unique<SettingsRange>();
    progress.secondFlag = true;
    progress.lateValues.fill(4);
    progress.setRowAt(1, second);
    progress.textA = std::make_unique<String>("a");
    progress.addConfigValue(15, 1);
    progress.addTrack(std::make_unique<ProgressItem>());
    progress.addPair(1, 2);
    progress.counterBlock = std::make_unique<CounterBlock>();
    progress.stamp = 11;
    progress.lastRow = second;
    progress.grantedRowName = String("row");
    progress.firstCounter = 2;
    progress.secondCounter = 3;
    progress.markHeld(first);
    progress.newVariants = {second};
    progress.completed = true;
    progress.contextValue = 12;

    progress.resetForDecode();

    EXPECT_EQ(progress.headValues, (std::array<int32_t, 8>{-1, -1, -1, -1, -1, 0, 0, 0}));
    // The flag was not set above, so its true value comes from the reset.
    EXPECT_TRUE(progress.midFlag);
    EXPECT_EQ(progress.headRowA, nullptr);
    EXPECT_TRUE(progress.intList.empty());
    for (const auto& list : progress.rowLists) {
        EXPECT_TRUE(list.empty());
    }
    EXPECT_EQ(progress.midValues, (std::array<int32_t, 8>{}));
    EXPECT_EQ(progress.rangeRecord, nullptr);
    EXPECT_FALSE(progress.secondFlag);
    EXPECT_EQ(progress.lateValues, (std::array<int32_t, 9>{}));
    EXPECT_TRUE(progress.rows.empty());
    EXPECT_EQ(progress.textA, nullptr);
    EXPECT_TRUE(progress.configValues.empty());
    EXPECT_TRUE(progress.entries.empty());
    EXPECT_TRUE(progress.pairs.empty());
    EXPECT_EQ(progress.counterBlock, nullptr);
    EXPECT_EQ(progress.stamp, 0);
    EXPECT_EQ(progress.lastRow, nullptr);
    EXPECT_TRUE(progress.grantedRowName.isEmpty());
    EXPECT_EQ(progress.firstCounter, 0);
    EXPECT_EQ(progress.secondCounter, 0);
    EXPECT_FALSE(progress.isHeld(first));
    EXPECT_TRUE(progress.newVariants.empty());
    EXPECT_FALSE(progress.completed);
    EXPECT_EQ(progress.contextValue, 0);

    HomeSettings sent;
    sent.rowLists[HomeSettings::kOwnedItems] = {second};
    ByteStream stream(256);
    sent.encode(stream);
    stream.rewindForReading();
    // Row lists are appended to when reading, so without the reset the list would end as {first,
    // second}.
    progress.rowLists[HomeSettings::kOwnedItems] = {first};
    progress.resetForDecode();
    progress.decode(stream);
    ASSERT_FALSE(stream.hasFailed());
    EXPECT_EQ(progress.rowLists[HomeSettings::kOwnedItems], std::vector<const GameData*>{second});
    EXPECT_EQ(progress.headValues, sent.headValues);
    EXPECT_FALSE(progress.midFlag);
}

TEST_F(HomeProgressRowsTest, TheLogicIndexesTheLoadedTierRows) {
    PlayerState state; // outlives the logic
    HomeLogic logic;
    logic.init(std::make_unique<HomeContext>(), &state, 0);
    DataTable* table = DataTables::getTable(39);
    ASSERT_NE(table, nullptr);
    const IndexedValueTable& tiers = logic.getTierTable();
    ASSERT_EQ(tiers.rows().size(), static_cast<size_t>(table->rowCount()));
    const auto* first = DataTables::getRowAs<Table39Data>(39, 0);
    const TierRow& tier = tiers.rows()[0];
    EXPECT_EQ(tier.row, first);
    EXPECT_EQ(tier.kind, first->int1);
    EXPECT_EQ(tier.trackId, first->getInt2());
    EXPECT_EQ(tier.threshold, first->int3 + first->int4);
    EXPECT_EQ(tier.level, first->int7);
    EXPECT_EQ(tier.reward, first->rewards->at(0));
    // findTrack gives pointers into rows(), not copies, which is why addresses are compared; the
    // tier rows must stay where they are once grouped.
    EXPECT_EQ(tiers.findTrack(tier.kind, tier.trackId)->tiers.front(), &tier);
}

} // namespace
} // namespace ql
