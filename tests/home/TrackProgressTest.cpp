#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/TrackProgress.h"

namespace ql {
namespace {

// Free (10) and premium (9) ladders of track 2 with thresholds 100, 200, 300 at levels 0..2.
class TrackProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic_.init(std::move(context), &state_, 0);
        std::vector<TierRow> tiers;
        for (int32_t kind : {10, 9}) {
            for (int32_t level = 0; level < 3; ++level) {
                TierRow tier;
                tier.kind = kind;
                tier.trackId = 2;
                tier.threshold = 100 * (level + 1);
                tier.level = level;
                tiers.push_back(tier);
            }
        }
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
        auto track = std::make_unique<ProgressItem>();
        track->number = 2;
        logic_.getProgress()->addTrack(std::move(track));
    }
    ProgressItem& track() { return *logic_.getProgress()->findTrack(2); }

    PlayerState state_;
    HomeLogic logic_;
};

TEST_F(TrackProgressTest, FillNamesTheReachedAndNextTiers) {
    struct Case {
        int32_t points;
        bool wantNext;
        int32_t reached;  // level, -1 none
        int32_t next;     // level, -1 none
        int32_t claimable;
    };
    for (const Case c : {Case{50, true, -1, 0, 0}, Case{150, true, 0, 1, 1}, Case{150, false, 0, -1, 0},
                         Case{300, true, 2, -1, 3}, Case{999, false, 2, -1, 0}}) {
        SCOPED_TRACE(c.points);
        TrackProgressInfo info{10, 2, c.points, c.wantNext};
        info.fill(logic_);
        EXPECT_EQ(info.reachedTier != nullptr ? info.reachedTier->level : -1, c.reached);
        EXPECT_EQ(info.nextTier != nullptr ? info.nextTier->level : -1, c.next);
        EXPECT_EQ(info.claimableCount, c.claimable);
        EXPECT_EQ(info.hasClaimable, c.claimable > 0);
    }
    logic_.markTierClaimed(10, 2, 2);
    TrackProgressInfo claimedFirst{10, 2, 150, true};
    claimedFirst.fill(logic_);
    EXPECT_EQ(claimedFirst.claimableCount, 0);
    EXPECT_EQ(claimedFirst.nextTier->level, 1) << "something still lies ahead";
}

TEST_F(TrackProgressTest, TheButtonStateOfTheNewestTrack) {
    EXPECT_TRUE(homeHighlightApplies(3));
    EXPECT_FALSE(homeHighlightApplies(4));
    EXPECT_TRUE(homeHighlightApplies(-1)) << "negative states count as large";

    track().value = 150;
    ProgressTrackButtonState plain = ProgressTrackButtonState::compute(logic_, 0, 0);
    EXPECT_EQ(plain.shown, 150);
    EXPECT_EQ(plain.level, 0);
    ASSERT_NE(plain.nextTier, nullptr);
    EXPECT_TRUE(plain.claimable);
    EXPECT_FALSE(plain.highlighted);
    EXPECT_EQ(plain.count, 0) << "counted only while highlighted";
    EXPECT_EQ(plain.displayKey, 10 * 10000 + 1 * 10);

    ProgressTrackButtonState lit = ProgressTrackButtonState::compute(logic_, 0, 5);
    EXPECT_TRUE(lit.highlighted);
    EXPECT_EQ(lit.count, 1);
    EXPECT_EQ(lit.displayKey, 10 * 10000 + 1 * 10 + 1);

    ProgressTrackButtonState flying = ProgressTrackButtonState::compute(logic_, 400, 0);
    EXPECT_EQ(flying.shown, 0) << "pending points above the track's points show 0";
    EXPECT_FALSE(flying.claimable);

    logic_.getHomeContext()->getModel()->configValues.push_back({39, 50});
    track().value = 420;
    logic_.markTierClaimed(10, 2, 2);
    logic_.markTierClaimed(10, 2, 3);
    logic_.markTierClaimed(10, 2, 4);
    ProgressTrackButtonState past = ProgressTrackButtonState::compute(logic_, 0, 0);
    EXPECT_EQ(past.nextTier, nullptr);
    EXPECT_EQ(past.extra, 2) << "(420 - 300) / 50";
    EXPECT_TRUE(past.claimable);
    EXPECT_EQ(past.barValue, 20);
    EXPECT_EQ(past.barMaximum, 50);
}

} // namespace
} // namespace ql
