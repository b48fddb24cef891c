#include <gtest/gtest.h>

#include <cmath>

#include "battle_view/state/OwnCharacterObject.h"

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

} // namespace
} // namespace ql::test
