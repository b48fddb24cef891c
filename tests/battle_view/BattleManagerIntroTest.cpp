#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/rows/Table03Data.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

using BattleManagerIntroTest = PlayerDeviceBattleTest;

TEST_F(BattleManagerIntroTest, WithoutTheCountdownNothingIsLeftOfItAndTheControlsAreOpen) {
    EXPECT_FALSE(manager->introCountdownEnabled);
    EXPECT_TRUE(manager->controlsEnabled);
    state->playbackMs = 0;
    EXPECT_FLOAT_EQ(manager->introTimeLeft(), 0.0f);
    EXPECT_FALSE(manager->isInIntroWindow());
}

TEST_F(BattleManagerIntroTest, TheIntroWindowOpensHalfASecondAfterTheCountdownAndClosesAt3Point2) {
    manager->introCountdownEnabled = true;
    manager->introLength = 3.0f;
    const struct {
        int32_t playbackMs;
        float left;
        bool window;
    } cases[] = {
        {0, 3.0f, false},     {1000, 2.0f, false},  {3200, -0.2f, false}, {3600, -0.6f, true},
        {6100, -3.1f, true},  {6300, -3.3f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playbackMs);
        state->playbackMs = c.playbackMs;
        EXPECT_NEAR(manager->introTimeLeft(), c.left, 1e-4f);
        EXPECT_EQ(manager->isInIntroWindow(), c.window);
    }
    // The countdown's length is the manager's own.
    manager->introLength = 5.0f;
    state->playbackMs = 1000;
    EXPECT_NEAR(manager->introTimeLeft(), 4.0f, 1e-4f);
}

TEST_F(BattleManagerIntroTest, LosingTheOwnCharacterPulsesOnceAndLetsGoOfTheAutoAim) {
    ASSERT_NE(untilOwnCharacter(), nullptr);
    ASSERT_TRUE(state->playing);
    manager->update(0.016f, 0.016f);
    EXPECT_TRUE(manager->lossPulseArmed);
    EXPECT_FALSE(manager->pulseActive);
    manager->autoAimTargetId = 7;
    manager->autoAimRingAlpha = 0.5f;
    const int32_t own = state->ownObjectId;
    state->ownObjectId = -1; // the character is off the map
    manager->update(0.1f, 0.1f);
    EXPECT_FALSE(manager->lossPulseArmed);
    EXPECT_TRUE(manager->pulseActive);
    EXPECT_EQ(manager->autoAimTargetId, 0);
    EXPECT_FLOAT_EQ(manager->autoAimRingAlpha, -1.0f);
    // It runs down at 1.5 a second from the frame that starts it, and a second frame without the
    // character starts nothing new.
    const float value = manager->pulseValue;
    EXPECT_NEAR(value, 4.0f - 0.15f, 1e-4f);
    manager->update(0.1f, 0.1f);
    EXPECT_NEAR(manager->pulseValue, value - 0.15f, 1e-4f);
    for (int i = 0; i < 30; ++i) {
        manager->update(0.1f, 0.1f);
    }
    EXPECT_FALSE(manager->pulseActive);
    // Back on the map, the next loss pulses again.
    state->ownObjectId = own;
    manager->update(0.016f, 0.016f);
    EXPECT_TRUE(manager->lossPulseArmed);
}

TEST_F(BattleManagerIntroTest, TheIdleTimeRunsOnlyWhileTheOwnCharacterCanBeMoved) {
    ASSERT_NE(untilOwnCharacter(), nullptr);
    manager->idleTime = 0.0f;
    manager->update(0.1f, 0.1f);
    EXPECT_NEAR(manager->idleTime, 0.1f, 1e-5f);
    manager->controlsEnabled = false;
    manager->update(0.1f, 0.1f);
    EXPECT_NEAR(manager->idleTime, 0.1f, 1e-5f);
    manager->controlsEnabled = true;
    state->ownObjectId = -1;
    manager->update(0.1f, 0.1f);
    EXPECT_NEAR(manager->idleTime, 0.1f, 1e-5f);
}

// Only play (a sent move or attack) starts the idle time over: a finger that touches, moves or lifts away
// from the controls does not.
TEST_F(BattleManagerIntroTest, TouchesAwayFromTheControlsLeaveTheIdleTime) {
    ASSERT_NE(untilOwnCharacter(), nullptr);
    TouchEvent touch;
    touch.touchId = 9;
    touch.x = 1.0f;
    touch.y = 1.0f;
    const struct {
        const char* what;
        void (*send)(BattleMode&, const TouchEvent&);
    } cases[] = {
        {"touch 1", [](BattleMode& m, const TouchEvent& t) { m.onTouch1(t.touchId); }},
        {"touch 2", [](BattleMode& m, const TouchEvent& t) { m.onTouch2(t.touchId); }},
        {"touch 3", [](BattleMode& m, const TouchEvent& t) { m.onTouch3(t.touchId); }},
        {"a move of no control's touch", [](BattleMode& m, const TouchEvent& t) { m.onTouchMovedAt(t); }},
    };
    for (const auto& c : cases) {
        manager->idleTime = 5.0f;
        c.send(mode, touch);
        EXPECT_FLOAT_EQ(manager->idleTime, 5.0f) << c.what;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST_F(PlayerDeviceBattleTest, AChangedSpeedSendsTheWalkAgainAtOnce) {
    ClientCharacterObject* own = untilOwnCharacter();
    ASSERT_NE(own, nullptr);
    manager->update(0.016f, 0.016f);
    TouchEvent event;
    event.touchId = 1;
    event.x = 150.0f;
    event.y = 400.0f;
    mode.onTouchBeganAt(event);
    event.x = 260.0f;
    mode.onTouchMovedAt(event);
    manager->update(0.016f, 0.016f);
    const int32_t sent = manager->controls.movesSent;
    ASSERT_GE(sent, 1);
    // Within the resend delay and to the same target: nothing more.
    manager->update(0.016f, 0.016f);
    EXPECT_EQ(manager->controls.movesSent, sent);
    // The speed changes: the walk goes out again in the same frame.
    own->speedBonus += 100;
    manager->update(0.016f, 0.016f);
    EXPECT_EQ(manager->controls.movesSent, sent + 1);
    mode.onTouchEndedAt(event);
}

// A guided battle opens the move control only 4.5 s after its start countdown ran out (and never without
// the countdown); other battles open it whenever the control is active.
TEST_F(BattleManagerIntroTest, AGuidedBattleOpensTheMoveControlFourAndAHalfSecondsAfterTheCountdown) {
    const int32_t type = state->battleType;
    manager->introLength = 3.0f;
    manager->controlsEnabled = true;
    manager->ownObjectBusy = manager->ownObjectLocked = false;
    struct Case {
        int32_t battleType;
        bool countdown, active;
        int32_t playbackMs;
        bool open;
    } cases[] = {
        {0, false, true, 0, true},     {0, true, true, 1000, true},  {0, false, false, 9000, false},
        {5, false, true, 9000, false}, {5, true, true, 7400, false}, {5, true, true, 7450, false},
        {5, true, true, 7600, true},   {5, true, false, 9000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battleType * 100000 + c.playbackMs);
        state->battleType = c.battleType;
        manager->introCountdownEnabled = c.countdown;
        manager->moveActive = c.active;
        state->playbackMs = c.playbackMs;
        EXPECT_EQ(manager->canUseMoveControl(), c.open);
    }
    manager->controlsEnabled = false;
    EXPECT_FALSE(manager->canUseMoveControl());
    state->battleType = type;
    manager->introCountdownEnabled = false;
    manager->controlsEnabled = true;
}

// The idle warning comes 3 s before the global settings' idle limit; a data set without the setting (or
// with no positive value) keeps the minute.
TEST_F(BattleManagerIntroTest, TheIdleWarningFollowsTheConfiguredLimit) {
    auto* limit = const_cast<Table03Data*>(Table03Data::findInTable3(ClientBattleManager::kIdleLimitSetting));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->intValue, 60); // the sample data's limit
    const int32_t shipped = limit->intValue;
    const bool local = state->isLocalBattle;
    const int32_t type = state->battleType, gameMode = state->gameMode;
    state->isLocalBattle = false; // an online battle
    state->battleType = 0;
    state->gameMode = 0;
    struct Case {
        int32_t setting;
        float idle;
        bool due;
    } cases[] = {{20, 16.9f, false}, {20, 17.0f, true}, {0, 17.0f, false}, {0, 56.9f, false},
                 {0, 57.0f, true},   {-5, 57.0f, true}, {90, 57.0f, false}, {90, 87.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        limit->intValue = c.setting;
        manager->idleTime = c.idle;
        EXPECT_EQ(manager->idleWarningDue(), c.due) << c.idle;
    }
    limit->intValue = shipped;
    manager->idleTime = 0.0f;
    state->isLocalBattle = local;
    state->battleType = type;
    state->gameMode = gameMode;
}

// The effects' pulse is a tenth of the pulse value, or 0.035 of it on the soft scale; the value itself
// comes along.
TEST_F(BattleManagerIntroTest, TheEffectPulseScalesThePulseValue) {
    struct Case {
        float value;
        bool soft;
        float pulse;
    } cases[] = {{4.0f, false, 0.4f}, {4.0f, true, 0.14f}, {0.0f, true, 0.0f}, {1.5f, false, 0.15f}};
    for (const Case& c : cases) {
        manager->pulseValue = c.value;
        manager->softPulseScale = c.soft;
        float value = -1.0f;
        EXPECT_NEAR(manager->effectPulse(&value), c.pulse, 1e-5f);
        EXPECT_FLOAT_EQ(value, c.value);
    }
    manager->softPulseScale = false;
    manager->pulseValue = 0.0f;
}

} // namespace
} // namespace ql::test
