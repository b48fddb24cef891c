#include <gtest/gtest.h>

#include "MeadowTileSetTest.h"

#include <memory>

#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/rows/Table27Data.h"

namespace ql::test {
namespace {

// A row of water (a sparkling, cycling kind of the sample tables) across a 12 x 3 map, between ground.
class TileMapViewSparkleTest : public MeadowTileSetTest {
protected:
    TileMapViewSparkleTest() : MeadowTileSetTest("............\nwwwwwwwwwwww\n............\n") {}
    void SetUp() override {
        MeadowTileSetTest::SetUp();
        view.battleGameMode = 1;
        view.buildForBattle(&map_, meadow_, false);
        view.sparkleSound = [this] { ++sounds; };
        state.currentSet = std::make_unique<ObjectSet>();
        sight.state = &state;
        sight.wholeMap = true;
    }
    // The columns of row 1 whose cell highlight is the strong pulse.
    std::vector<int32_t> pulsingColumns() const {
        std::vector<int32_t> columns;
        for (int32_t column = 0; column < 12; ++column) {
            const CellStore::CellHighlight* h = view.layers().cellHighlight(column, 1);
            if (h != nullptr && h->mode == 3) {
                columns.push_back(column);
            }
        }
        return columns;
    }

    TileMapView view;
    ClientBattleState state;
    TileMapView::OverlaySight sight;
    int sounds = 0;
};

TEST_F(TileMapViewSparkleTest, TheSampleWaterKindSparklesAndCycles) {
    const TileCell* cell = map_.getCell(3, 1);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->tile, nullptr);
    const auto* row = static_cast<const Table27Data*>(cell->tile->row);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->getSparkle());
    EXPECT_TRUE(row->getCycling());
    const auto* ground = static_cast<const Table27Data*>(map_.getCell(3, 0)->tile->row);
    EXPECT_TRUE(ground == nullptr || !ground->getSparkle());
}

TEST_F(TileMapViewSparkleTest, AWaveFlashesTheTileWhoseIndexMeetsThePeriodAndSoundsAtMostEveryTwoSeconds) {
    // Period 200; on row 1 of a 12 x 3 map the index is (12 - column) x 3 + counter + 10, or mirrored
    // 5 + column x 3 + counter.
    const struct {
        bool mirrored;
        int32_t counter;
        int32_t column;
    } waves[] = {{false, 166, 4}, {false, 169, 5}, {true, 183, 4}, {true, 162, 11}};
    for (const auto& w : waves) {
        SCOPED_TRACE(testing::Message() << "counter " << w.counter << (w.mirrored ? " mirrored" : ""));
        TileMapView fresh;
        fresh.battleGameMode = 1;
        fresh.buildForBattle(&map_, meadow_, false);
        fresh.sparklePeriod = 200;
        fresh.sparkleCounter = w.counter;
        sight.mirrored = w.mirrored;
        fresh.refreshOverlayTiles(sight, 0.016f);
        EXPECT_EQ(fresh.tileSparkles, 1);
        const CellStore::CellHighlight* h = fresh.layers().cellHighlight(w.column, 1);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->mode, 3);
        EXPECT_FLOAT_EQ(h->duration, TileMapView::kStrongHighlightTime);
    }
    // The sound: the first flash plays it, the next within 2 s does not, one after the timer has run out does.
    sight.mirrored = false;
    view.sparklePeriod = 200;
    view.sparkleCounter = 166;
    view.refreshOverlayTiles(sight, 0.016f);
    view.sparkleCounter = 169;
    view.refreshOverlayTiles(sight, 0.016f);
    EXPECT_EQ(pulsingColumns(), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(sounds, 1);
    view.updateBattleTiles(true, false, 0, 0.0f, 2.0f, nullptr); // counts the timer down (and the counter up)
    view.sparklePeriod = 200;
    view.sparkleCounter = 172;
    view.refreshOverlayTiles(sight, 0.016f);
    EXPECT_EQ(view.tileSparkles, 3);
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(view.sparkleSounds, 2);
}

TEST_F(TileMapViewSparkleTest, NoWavesInGameModeZeroOrWhenNoIndexMeetsThePeriod) {
    view.sparklePeriod = 200;
    view.sparkleCounter = 0; // indices 13 to 46: none a multiple of 200
    view.refreshOverlayTiles(sight, 0.016f);
    EXPECT_EQ(view.tileSparkles, 0);
    TileMapView plain;
    plain.battleGameMode = 0;
    plain.buildForBattle(&map_, meadow_, false);
    plain.sparklePeriod = 200;
    plain.sparkleCounter = 166;
    plain.refreshOverlayTiles(sight, 0.016f);
    EXPECT_EQ(plain.tileSparkles, 0);
    EXPECT_EQ(sounds, 0);
}

TEST_F(TileMapViewSparkleTest, APhaseChangeRestartsTheCyclingTilesOnThePhasesFrameRange) {
    ASSERT_NE(view.layers().cellVisual(0, 1), nullptr) << "the water cells have visuals";
    // Ticks 0 (phase 2), 60 (phase 0), 100 (phase 1): per 6 s, 3 s rest, 2 s back, 1 s loop.
    const struct {
        int32_t tick;
        int32_t phase;
        float first, last;
        bool once;
    } phases[] = {{0, 2, 10.0f, 12.0f, true}, {60, 0, 12.0f, 20.0f, true}, {100, 1, 0.0f, 10.0f, false}};
    int32_t restarts = 0;
    for (const auto& p : phases) {
        SCOPED_TRACE(testing::Message() << "tick " << p.tick);
        view.updateBattleTiles(true, false, p.tick, 0.0f, 0.016f, nullptr);
        ASSERT_EQ(view.cyclePhase, p.phase);
        view.refreshOverlayTiles(sight, 0.016f);
        restarts += 12;
        EXPECT_EQ(view.cyclingRestarts, restarts);
        const TileMapVisual* v = view.layers().cellVisual(7, 1);
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v->loopStart, p.first);
        EXPECT_FLOAT_EQ(v->loopEnd, p.last);
        EXPECT_FLOAT_EQ(v->time, p.first);
        EXPECT_EQ(v->playsOnce, p.once);
        EXPECT_TRUE(v->playing);
        // The same phase next frame restarts nothing.
        view.updateBattleTiles(true, false, p.tick + 1, 0.0f, 0.016f, nullptr);
        view.refreshOverlayTiles(sight, 0.016f);
        EXPECT_EQ(view.cyclingRestarts, restarts);
    }
}

} // namespace
} // namespace ql::test
