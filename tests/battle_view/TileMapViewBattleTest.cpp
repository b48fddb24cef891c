/*
 * Steps the per-frame battle update of TileMapView with chosen ticks, pulse strengths and frame
 * times, then reads back the view's public state. The colour test follows one update from the
 * eased multipliers through the byte colour to the transform the layer draws with. The sparkle and
 * phase tests instead call the update many times on one view, since their counters build up
 * between calls. The two static helpers are checked without a view.
 */
#include <gtest/gtest.h>

#include "battle_view/view/TileMapView.h"

namespace ql::test {
namespace {

// A constant makes the redrawn sparkle period predictable: 1234 % 300 + 200 = 234.
int tileTestRandom() { return 1234; }

TEST(TileMapViewBattleTest, LayerColourEasesTowardItsState) {
    const struct {
        const char* what;
        bool playing, darkened;
        float start, dt;
        float after; // the red multiplier after one step
        float easeFrames;
    } cases[] = {
        {"playing: 1/40 of the way", true, false, 140.0f, 1.0f / 60.0f, 140.0f + (255.0f - 140.0f) / 40.0f, 40.0f},
        {"darkened wins over playing", true, true, 255.0f, 1.0f / 60.0f, 255.0f - 200.0f / 6.0f, 6.0f},
        {"otherwise dim", false, false, 255.0f, 1.0f / 60.0f, 255.0f - 115.0f / 10.0f, 10.0f},
        {"a step too short to move", true, false, 140.0f, 0.0002f, 140.0f, 40.0f},
        {"a negative frame time holds", true, false, 140.0f, -1.0f, 140.0f, 40.0f},
        {"near the target it snaps", true, false, 254.995f, 0.001f, 255.0f, 40.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TileMapView view;
        view.layerMultiply = {c.start, c.start, c.start};
        view.updateBattleTiles(c.playing, c.darkened, 0, 0.0f, c.dt, &tileTestRandom);
        // The tolerance has to stay below 0.005, or the snap case would also pass with its start
        // value 254.995 left unchanged.
        EXPECT_NEAR(view.layerMultiply[0], c.after, 1e-3f);
        EXPECT_FLOAT_EQ(view.easeFrames, c.easeFrames);
        // The byte drops the fraction: the first case eases to 142.875 and draws with 142.
        EXPECT_EQ(view.layerColour[3], static_cast<uint8_t>(c.after));
        // The layer draws with it: the tiles and cell visuals under the view take the same transform.
        const ColorTransform& drawn = view.getColorTransform();
        EXPECT_EQ(drawn.multiplyRed, view.layerColour[3]);
        EXPECT_EQ(drawn.multiplyBlue, view.layerColour[5]);
        EXPECT_EQ(drawn.addRed, view.layerColour[0]);
    }
}

TEST(TileMapViewBattleTest, ATallScreenIsMeasuredInPointsBetweenItsInsets) {
    struct Case {
        const char* what;
        float height, top, bottom, scale;
        bool tall;
    } cases[] = {
        {"800 points", 800.0f, 0.0f, 0.0f, 1.0f, true},
        {"exactly 700 is not tall", 700.0f, 0.0f, 0.0f, 1.0f, false},
        {"1400 pixels at twice the density: 700 points", 1400.0f, 0.0f, 0.0f, 2.0f, false},
        {"the insets take their share", 800.0f, 60.0f, 50.0f, 1.0f, false},
        {"a zero scale counts as a tenth", 100.0f, 0.0f, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        // The insets come off before the comparison: 800 - 60 - 50 leaves 690, which is not above
        // 700. With a zero scale, 100 / 0.1 gives 1000 points.
        EXPECT_EQ(TileMapView::isTallScreen(c.height, c.top, c.bottom, c.scale), c.tall) << c.what;
    }
}

TEST(TileMapViewBattleTest, PulseSparklesAndTimers) {
    TileMapView view;
    view.layerAdd = {10.7f, 0.0f, 0.0f};
    view.updateBattleTiles(true, false, 0, 1.0f, 0.0f, &tileTestRandom);
    EXPECT_EQ(view.layerColour[0], 10 + 33); // trunc(10.7) + trunc(0.1 x 255 x 1.3)
    // A pulse this strong would add about 3315, so the sum has to be capped before it is stored in
    // a byte.
    view.updateBattleTiles(true, false, 0, 100.0f, 0.0f, &tileTestRandom);
    EXPECT_EQ(view.layerColour[0], 255);

    TileMapView sparkles;
    sparkles.highlightTimer = 0.5f;
    for (int i = 0; i < 199; ++i) {
        sparkles.updateBattleTiles(true, false, 0, 0.0f, 0.01f, &tileTestRandom);
    }
    EXPECT_EQ(sparkles.sparkleCounter, 199);
    // The 200th update completes the first period: the counter restarts and a new period is drawn.
    sparkles.updateBattleTiles(true, false, 0, 0.0f, 0.01f, &tileTestRandom);
    EXPECT_EQ(sparkles.sparkleCounter, 0);
    EXPECT_EQ(sparkles.sparklePeriod, 1234 % 300 + 200);
    EXPECT_FLOAT_EQ(sparkles.highlightTimer, 0.0f);
}

TEST(TileMapViewBattleTest, CyclingPhaseFollowsTheSixSecondCycle) {
    const struct {
        int32_t tick, phase;
    } cases[] = {{0, 2}, {59, 2}, {60, 0}, {99, 0}, {100, 1}, {119, 1}, {120, 2}, {220, 1}, {-5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(TileMapView::cyclePhaseAt(c.tick), c.phase);
    }
    TileMapView view;
    for (int32_t t = 0; t < 240; ++t) {
        view.updateBattleTiles(true, false, t, 0.0f, 0.05f, &tileTestRandom);
    }
    // Two cycles of 120 ticks change phase at ticks 0, 60, 100, 120, 180 and 220, so the very
    // first update counts as a change.
    EXPECT_EQ(view.cyclePhaseChanges, 6); // 2, 0, 1, 2, 0, 1
}

} // namespace
} // namespace ql::test
