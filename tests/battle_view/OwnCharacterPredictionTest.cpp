#include <gtest/gtest.h>

#include <cmath>

#include "battle_view/state/OwnCharacterObject.h"

#include "battle/PathFinder.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"

namespace ql::test {
namespace {

OwnCharacterObject standingAt(int32_t x, int32_t y, int32_t speed) {
    OwnCharacterObject own;
    own.placeOwnCharacter(x, y);
    own.serverX = x;
    own.serverY = y;
    own.speed = speed;
    own.predictionStep(0, 0, 0.016f); // the first frame takes the character's position
    return own;
}

TEST(OwnCharacterPredictionTest, MoveTimingFromPathLengthAndSpeed) {
    const struct {
        int32_t speed;
        int32_t flow;
        int32_t ticks;
    } cases[] = {{500, 0, 40}, {0, 0, 1}, {500, 1, 26}, {500, -1, 53}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " flow " << c.flow);
        OwnCharacterObject own = standingAt(1000, 1000, c.speed);
        own.startPredictedMove(2000, 1000, true, 9, c.flow);
        EXPECT_EQ(own.pathLength, 1000);
        EXPECT_EQ(own.moveStartTick, 10);
        EXPECT_EQ(own.moveEndTick, 10 + c.ticks);
    }
    EXPECT_FLOAT_EQ(OwnCharacterObject::flowFactor(1, 0, 0, 100, 0), 1.5f);
    EXPECT_FLOAT_EQ(OwnCharacterObject::flowFactor(1, 100, 0, 0, 0), 0.75f);
    EXPECT_FLOAT_EQ(OwnCharacterObject::flowFactor(0, 0, 0, 100, 0), 1.0f);
    EXPECT_FLOAT_EQ(OwnCharacterObject::flowFactor(-1, 5, 5, 5, 5), 1.0f);
}

TEST(OwnCharacterPredictionTest, PredictionWalksAheadButStaysNearTheServer) {
    OwnCharacterObject own = standingAt(1000, 1000, 1000); // 50 units a tick
    own.startPredictedMove(3000, 1000, true, 0);
    float last = own.smoothedX;
    for (int32_t tick = 1; tick <= 30; ++tick) {
        own.predictionStep(tick, 500, 0.05f); // the server never moves
        EXPECT_LE(std::abs(own.predictedX - own.serverX), OwnCharacterObject::kMaxOffset);
        // The shown point moves at least 9 % of the way plus up to a unit.
        const float before = last;
        last = own.smoothedX;
        if (own.predictedX > before) {
            EXPECT_GE(last - before, (static_cast<float>(own.predictedX) - before) * 0.089f);
        }
    }
    EXPECT_EQ(own.predictedX, 1300);
    EXPECT_EQ(own.moveState, 0); // pinned at the limit: the point no longer moves
    EXPECT_EQ(own.facing, 0);    // it faced along +x while walking

    // The server follows: the walk ends at the target.
    for (int32_t tick = 31; tick <= 45; ++tick) {
        own.serverX = 3000;
        own.predictionStep(tick, 0, 0.05f);
    }
    EXPECT_EQ(own.predictedX, 3000);
}

TEST(OwnCharacterPredictionTest, AfterTheWalkTheServerWinsOnlyAfterItsLagLimit) {
    OwnCharacterObject own = standingAt(500, 500, 1000);
    own.startPredictedMove(600, 500, true, 0); // 2 ticks
    for (int32_t tick = 1; tick <= 3; ++tick) {
        own.predictionStep(tick, 0, 0.05f);
    }
    own.serverX = 520;
    float elapsed = 0.0f;
    for (int32_t tick = 4; elapsed < 0.5f; ++tick) {
        own.predictionStep(tick, 0, 0.1f);
        elapsed += 0.1f;
        EXPECT_EQ(own.predictedX, 600);
    }
    own.predictionStep(20, 0, 0.15f);
    EXPECT_EQ(own.predictedX, 520);
}

TEST(OwnCharacterPredictionTest, BlendToServerArrivesInSixtyFrames) {
    OwnCharacterObject own = standingAt(0, 0, 100);
    own.startPredictedMove(20000, 0, true, 0);
    own.serverX = 200;
    own.blendToServer = true;
    for (int frame = 0; frame < 60; ++frame) {
        own.predictionStep(1 + frame / 10, 0, 0.016f);
    }
    EXPECT_EQ(own.predictedX, 200);
    EXPECT_EQ(own.blendFrames, 0);
}

TEST(OwnCharacterPredictionTest, AtTheBattlesEndTheShownPointEasesTowardsThePredictionOnceItIsPlaced) {
    struct Case {
        const char* name;
        float smoothedX, smoothedY;
        int32_t predictedX, predictedY;
        bool placed;
        int32_t shownX, shownY;
    };
    // 0.91 of the shown point plus 0.089999974 (1 - 0.91 in single precision) of the prediction: from 0
    // towards 1000 it reaches 89.999974, shown as 89.
    const Case cases[] = {
        {"eases 9 % of the way", 0.0f, 1000.0f, 1000, 1000, true, 89, 1000},
        {"already there", 300.0f, 300.0f, 300, 300, true, 300, 300},
        {"nothing shown or predicted yet: not placed", -1.0f, -1.0f, -1, -1, false, 7, 8},
    };
    for (const Case& c : cases) {
        OwnCharacterObject own;
        own.placeOwnCharacter(7, 8);
        own.smoothedX = c.smoothedX;
        own.smoothedY = c.smoothedY;
        own.predictedX = c.predictedX;
        own.predictedY = c.predictedY;
        own.moveState = 2;
        own.battleOverEase();
        EXPECT_EQ(own.x, c.shownX) << c.name;
        EXPECT_EQ(own.y, c.shownY) << c.name;
        EXPECT_EQ(own.moveState, 0) << c.name;
        EXPECT_EQ(own.smoothedX >= 0.0f, c.placed) << c.name;
    }
}

TEST(OwnCharacterPredictionTest, IntPointLengthIsGuarded) {
    EXPECT_EQ(pointLength(IntPoint{46341, 0}), 46340);
    EXPECT_EQ(pointLength(IntPoint{3, 4}), 5);
    EXPECT_EQ(squaredDistanceTo(IntPoint{0, 0}, 50000, 0), 2147483647);
    IntPoint p{30, 40};
    setPointLength(p, 10);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 8);
    IntPoint zero;
    setPointLength(zero, 10);
    EXPECT_EQ(zero.x, 0);
}

TEST(OwnCharacterPredictionTest, TheDistanceToASegmentMeasuresToItsNearestPoint) {
    struct Case {
        IntPoint a, b, p;
        int32_t squared;
    };
    const Case cases[] = {
        {{0, 0}, {100, 0}, {50, 30}, 900},     // above the middle
        {{0, 0}, {100, 0}, {-30, 40}, 2500},   // before a
        {{0, 0}, {100, 0}, {130, 40}, 2500},   // beyond b
        {{5, 5}, {5, 5}, {8, 9}, 25},          // a = b
        {{0, 0}, {0, 0}, {60000, 0}, INT32_MAX}, // guarded against overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(squaredDistanceToSegment(c.a, c.b, c.p), c.squared) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(distanceToSegment({0, 0}, {100, 0}, {50, 30}), 30);
}

// A 5 x 5 tile arena (15 x 15 sub-tiles of 100 units) with a wall across the middle column, open at the
// bottom row.
struct WalledArena {
    WalledArena() {
        TileKind ground;
        kinds.add(ground);
        TileKind wall;
        wall.symbol = '#';
        wall.blocksMovement = wall.blocksLines = true;
        kinds.add(wall);
        EXPECT_TRUE(map.load(kinds, "..#..\n..#..\n..#..\n..#..\n.....\n", {}, 0));
        finder = std::make_unique<PathFinder>(&map);
    }
    TileKindSet kinds;
    TileMap map;
    std::unique_ptr<PathFinder> finder;
};

TEST(OwnCharacterPredictionTest, AMoveAcrossAWallGoesAroundItOnThePathGrid) {
    WalledArena arena;
    OwnCharacterObject own = standingAt(150, 150, 500);
    own.setPathGrid(arena.finder.get(), &arena.map);
    own.startPredictedMove(1350, 150, true, 0);
    ASSERT_GT(own.pathX.size(), 2u); // waypoints around the wall
    EXPECT_EQ(own.pathX.front(), 1350);
    EXPECT_EQ(own.pathY.front(), 150);
    EXPECT_EQ(own.pathX.back(), 150);
    EXPECT_GT(own.pathLength, 1200 * 2); // down, across below the wall and up again
    EXPECT_EQ(own.moveEndTick, 1 + own.pathLength * 20 / 500);
    // Every point walked stays out of the wall.
    for (int32_t tick = own.moveStartTick; tick <= own.moveEndTick; ++tick) {
        IntPoint at, previous;
        own.positionAtTick(tick, at, previous, true);
        EXPECT_TRUE(arena.map.isSubTileFree(0, at.x / 100, at.y / 100, false, false)) << "tick " << tick;
    }
    // A dash goes straight, to a target clamped into the arena.
    OwnCharacterObject dash = standingAt(150, 150, 500);
    dash.setPathGrid(arena.finder.get(), &arena.map);
    dash.isDashing = true;
    dash.startPredictedMove(-400, 99999, true, 0);
    EXPECT_EQ(dash.pathX, (std::vector<int32_t>{1, 150}));
    EXPECT_EQ(dash.pathY, (std::vector<int32_t>{arena.map.heightUnits() - 2, 150}));
}

TEST(OwnCharacterPredictionTest, ATargetNextToAWallKeepsToItsCellCentreOnThatSide) {
    WalledArena arena;
    OwnCharacterObject own = standingAt(150, 1350, 500);
    own.setPathGrid(arena.finder.get(), &arena.map);
    // Sub-tile (5, 1) touches the wall's sub-tiles (6, 0..2) on its right and upper right: x is kept at
    // or left of its centre 550, y at or below 150.
    own.startPredictedMove(590, 120, true, 0);
    EXPECT_EQ(own.pathX.front(), 550);
    EXPECT_EQ(own.pathY.front(), 150);
    EXPECT_EQ(own.targetCell.x, 5);
    EXPECT_EQ(own.startCell.y, 13);
    // In the open lower left nothing moves the target.
    own.startPredictedMove(220, 1320, true, 0);
    EXPECT_EQ(own.pathX.front(), 220);
    EXPECT_EQ(own.pathY.front(), 1320);
}

TEST(OwnCharacterPredictionTest, AnAimTurnsTheFacingOnlyWhileAReadyAttackHoldsItAndForAMoment) {
    struct Case {
        bool ready;
        bool keepsFacing;
        bool facingTurns;
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        OwnCharacterObject own = standingAt(1000, 1000, 500);
        own.facing = 0;
        own.hasReadyAttack = c.ready;
        own.readyAttackKeepsFacing = c.keepsFacing;
        own.setAim(true, 0, 1000);
        EXPECT_NEAR(own.aimHoldTimer, OwnCharacterObject::kAimHoldSeconds, 1e-6);
        EXPECT_EQ(own.facing != 0, c.facingTurns) << c.ready << c.keepsFacing;
        EXPECT_EQ(own.aimFacing, own.facing != 0 ? own.facing : own.aimFacing);
    }
    // The attack's override ends once its 0.3 s have run out.
    OwnCharacterObject own = standingAt(1000, 1000, 500);
    own.setAimOverride(nullptr, 1200, 1000);
    own.predictionStep(1, 0, 0.2f);
    EXPECT_TRUE(own.aimOverride);
    EXPECT_EQ(own.moveState, 2);
    own.predictionStep(2, 0, 0.2f);
    EXPECT_FALSE(own.aimOverride);
}

TEST(OwnCharacterPredictionTest, AStunPausesTheMoveWhichGoesOnLaterByThePausesLength) {
    OwnCharacterObject own = standingAt(1000, 1000, 500);
    own.startPredictedMove(2000, 1000, true, 0); // ticks 1 to 41
    ASSERT_EQ(own.moveEndTick, 41);
    for (int32_t tick = 1; tick <= 10; ++tick) {
        own.predictionStep(tick, 0, 0.05f);
    }
    const int32_t predictedBefore = own.predictedX;
    own.stunTicks = 5;
    for (int32_t tick = 11; tick <= 15; ++tick) {
        own.predictionStep(tick, 0, 0.05f);
        EXPECT_EQ(own.predictedX, predictedBefore) << "tick " << tick; // stands while stunned
    }
    EXPECT_TRUE(own.pauseRecorded);
    EXPECT_EQ(own.pauseTick, 11);
    own.stunTicks = 0;
    own.predictionStep(16, 0, 0.05f);
    EXPECT_FALSE(own.pauseRecorded);
    EXPECT_EQ(own.moveEndTick, 41 + 5); // the pause's five ticks later
    EXPECT_GT(own.predictedX, predictedBefore - 1);
}

} // namespace
} // namespace ql::test
