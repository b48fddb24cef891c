#include <gtest/gtest.h>

#include <cmath>

#include "SampleDataTest.h"

#include "battle/GameModes.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"

namespace ql::test {
namespace {

// A device battle whose camera is asked directly: the zoom is so large that keeping the view over the
// arena changes nothing, and the camera is unplaced before each frame so that it jumps onto the focus.
class BattleCameraFocusTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(state->currentSet, nullptr);
        map = mode.arenaMap();
        ASSERT_NE(map, nullptr);
        // The first snapshots bring the own character.
        own = untilOwnCharacter();
        ASSERT_NE(own, nullptr);
        manager->baseZoom = 100.0f;
        manager->wideMap = false;
        manager->zoomedOut = false;
    }

    // One frame of the camera from an unplaced start; false when it found nothing.
    bool frame(const ClientBattleObject* local, int32_t rule, bool freeFocus = false) {
        manager->cameraFocus[0] = manager->cameraFocus[1] = -1.0f;
        return manager->updateCamera(local, nullptr, map, freeFocus, rule, 0.016f, 3.0f);
    }
    float arenaWidth() const { return static_cast<float>(map->widthUnits()) * 0.16f; }
    float arenaHeight() const { return static_cast<float>(map->heightUnits()) * 0.12f; }

    const TileMap* map = nullptr;
    ClientCharacterObject* own = nullptr;
};

TEST_F(BattleCameraFocusTest, TheModeRuleChoosesWhatTheCameraLooksAt) {
    ObjectRow row; // a character row whose character kind each case sets
    struct Case {
        const char* name;
        int32_t rule;
        int32_t gameMode;
        bool setRunning;
        int32_t outcome;
        int32_t ownKind; // the own character's character kind (-1: its own row)
        int32_t ownHp;
        bool expectFollowed; // else the expected point below (world-layer units; -1: the arena's centre)
        float x, y;
    };
    const Case cases[] = {
        {"rule 1 follows the own character", 1, 0, true, -1, -1, 100, true, 0, 0},
        {"rule 1 in mode 7 with a winner looks at the arena's centre", 1, 7, true, 0, -1, 100, false, -1, -1},
        {"rule 3 (mode 5) after the round: the centre column, the lift's row", 3, 5, false, -1, -1, 100, false, 0,
         48.0f * 0.12f},
        {"rule 3 while the round runs follows the character", 3, 5, true, -1, -1, 100, true, 0, 0},
        {"rule 13 looks at the first character of kind 21", 13, 29, true, -1, 21, 100, false, 0, 0},
        {"rule 2 looks at a kind-6 character with no health left", 2, 2, true, -1, 6, 0, false, 0, 0},
        {"rule 2 without one follows the character", 2, 2, true, -1, 5, 100, true, 0, 0},
    };
    const ObjectRow* ownRow = own->objectRow;
    const int32_t hp = own->hitPoints;
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        state->currentSet->running = c.setRunning;
        state->battleOutcome = c.outcome;
        manager->modeFocus[0] = manager->modeFocus[1] = -1.0f;
        if (c.ownKind >= 0) {
            row.characterClass = c.ownKind;
            own->objectRow = &row;
        }
        own->hitPoints = c.ownHp;
        ASSERT_TRUE(frame(own, c.rule)) << c.name;
        float ex = static_cast<float>(own->x) * 0.16f, ey = static_cast<float>(own->y) * 0.12f;
        if (c.expectFollowed) {
            ey -= ClientBattleManager::kCameraLift;
        } else if (c.x < 0.0f) {
            ex = arenaWidth() / 2.0f;
            ey = arenaHeight() / 2.0f;
        } else if (c.y > 0.0f) {
            ex = static_cast<float>(map->widthUnits() / 2) * 0.16f;
            ey = c.y;
        }
        EXPECT_NEAR(manager->cameraFocus[0], ex, 0.01f) << c.name;
        EXPECT_NEAR(manager->cameraFocus[1], ey, 0.01f) << c.name;
        own->objectRow = ownRow;
        own->hitPoints = hp;
    }
    state->currentSet->running = true;
    state->battleOutcome = -1;
}

// While the own character holds a camera point of its own (its player steers another object), the camera
// holds still unless a mode rule gives a focus; without the point it follows the character again.
TEST_F(BattleCameraFocusTest, ACharacterHoldingACameraPointKeepsTheCameraStill) {
    state->gameMode = 0;
    state->followedObjectId = 0;
    const struct {
        const char* name;
        int32_t rule, cameraX;
        bool found;
    } cases[] = {
        {"no camera point: the character", 1, -1, true},
        {"a camera point: nothing found", 1, 700, false},
        {"a camera point at the map's edge", 1, 0, false},
        {"a camera point in mode 5 after the round: the mode's focus", 3, 700, true},
    };
    for (const auto& c : cases) {
        state->gameMode = c.rule == 3 ? 5 : 0;
        state->currentSet->running = c.rule != 3;
        own->cameraX = c.cameraX;
        own->cameraY = c.cameraX;
        EXPECT_EQ(frame(own, c.rule), c.found) << c.name;
        if (!c.found) {
            EXPECT_EQ(manager->cameraFocus[0], -1.0f) << c.name << ": the camera did not move";
        }
    }
    own->cameraX = own->cameraY = -1;
    state->currentSet->running = true;
}

// Rules 11 and 12 look at the player character of the set's first or second player index; without one
// (or with an index no character has) the camera follows as usual.
TEST_F(BattleCameraFocusTest, RulesElevenAndTwelveLookAtTheCharacterOfTheSetsPlayerIndex) {
    ObjectRow row; // a player character's row (character kind 0)
    const ObjectRow* ownRow = own->objectRow;
    own->objectRow = &row;
    state->gameMode = 28;
    const float px = static_cast<float>(own->x) * 0.16f, py = static_cast<float>(own->y) * 0.12f;
    const struct {
        const char* name;
        int32_t rule, first, second;
        bool modeFocus;
    } cases[] = {
        {"rule 12, the own player second", 12, -1, own->ownerIndex, true},
        {"rule 11, the own player first", 11, own->ownerIndex, -1, true},
        {"rule 12 without a second index", 12, own->ownerIndex, -1, false},
        {"rule 12, an index no character has", 12, -1, 31, false},
    };
    for (const auto& c : cases) {
        state->currentSet->modePlayerIndices[0] = c.first;
        state->currentSet->modePlayerIndices[1] = c.second;
        manager->modeFocus[0] = manager->modeFocus[1] = -1.0f;
        ASSERT_TRUE(frame(own, c.rule)) << c.name;
        EXPECT_NEAR(manager->cameraFocus[0], px, 0.01f) << c.name;
        // The mode focus is the character's own point; following it lifts the camera.
        EXPECT_NEAR(manager->cameraFocus[1], c.modeFocus ? py : py - ClientBattleManager::kCameraLift, 0.01f) << c.name;
        EXPECT_EQ(manager->modeFocus[0] > -0.1f, c.modeFocus) << c.name;
    }
    state->currentSet->modePlayerIndices[0] = state->currentSet->modePlayerIndices[1] = -1;
    own->objectRow = ownRow;
}

// After the round of mode 5 the camera's row counts from the local team's end, or from the far end when the
// shown set was written for the other team.
TEST_F(BattleCameraFocusTest, AfterTheRoundTheRowCountsFromTheEndOfTheSetsTeam) {
    state->gameMode = 5;
    state->currentSet->running = false;
    const int32_t setTeam = state->currentSet->team;
    const float lift = ClientBattleManager::kCameraLift;
    const float height = static_cast<float>(map->heightUnits());
    const struct {
        const char* name;
        int32_t team;
        float row; // logic units
    } cases[] = {
        {"written for the local team", state->localTeam, lift},
        {"written for the other team", 1 - state->localTeam, height - lift},
    };
    for (const auto& c : cases) {
        state->currentSet->team = c.team;
        ASSERT_TRUE(frame(own, 3)) << c.name;
        EXPECT_NEAR(manager->cameraFocus[1], static_cast<float>(static_cast<int32_t>(c.row)) * 0.12f, 0.01f) << c.name;
    }
    state->currentSet->team = setTeam;
    state->currentSet->running = true;
}

// Once the round is over, rules 3, 8 and 9 look at a row of the arena's centre column unless the own
// character came back while the mode's end shows: then the camera follows it.
TEST_F(BattleCameraFocusTest, AfterTheRoundACharacterBackDuringTheModesEndIsFollowed) {
    state->currentSet->running = false;
    const int32_t setTeam = state->currentSet->team;
    state->currentSet->team = state->localTeam;
    const int32_t height = map->heightUnits();
    const struct {
        int32_t rule, gameMode;
        bool respawned;
        int32_t row; // logic units; -1: the character is followed
    } cases[] = {
        {3, 5, false, static_cast<int32_t>(ClientBattleManager::kCameraLift)},
        {8, 23, false, height / 4},
        {9, 22, false, height / 2},
        {3, 5, true, -1},
        {8, 23, true, -1},
        {9, 22, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule << (c.respawned ? ", back on the map" : ""));
        state->gameMode = c.gameMode;
        manager->modeEndRespawned = c.respawned;
        ASSERT_TRUE(frame(own, c.rule));
        const float ex = c.row < 0 ? static_cast<float>(own->x) * 0.16f : static_cast<float>(map->widthUnits() / 2) * 0.16f;
        const float ey = c.row < 0 ? static_cast<float>(own->y) * 0.12f - ClientBattleManager::kCameraLift
                                   : static_cast<float>(c.row) * 0.12f;
        EXPECT_NEAR(manager->cameraFocus[0], ex, 0.01f);
        EXPECT_NEAR(manager->cameraFocus[1], ey, 0.01f);
    }
    manager->modeEndRespawned = false;
    state->currentSet->team = setTeam;
    state->currentSet->running = true;
}

TEST_F(BattleCameraFocusTest, TheIntroFliesInFromTheArenasCentre) {
    state->gameMode = 0;
    manager->introCountdownEnabled = true;
    const float cx = arenaWidth() / 2.0f;
    const float ox = static_cast<float>(own->x) * 0.16f;
    struct Case {
        const char* name;
        int32_t playbackMs; // t = 3 - playback seconds
        float expectedX;
    };
    const Case cases[] = {
        {"2 s left: still over the centre", 1000, cx},
        {"0.75 s left: halfway between the centre and the character", 2250, (cx + ox) / 2.0f},
        {"the intro over: the character", 3000, ox},
    };
    for (const Case& c : cases) {
        state->playbackMs = c.playbackMs;
        ASSERT_TRUE(frame(own, 1)) << c.name;
        EXPECT_NEAR(manager->cameraFocus[0], c.expectedX, 0.01f) << c.name;
    }
    manager->introCountdownEnabled = false;
}

// On a wide arena the intro starts from the followed character pushed away from the arena's centre by a
// share of its distance that shrinks with the time left, across and down alike; mode 11 blends from the
// centre as a narrow arena does.
TEST_F(BattleCameraFocusTest, OnAWideArenaTheIntroFliesInFromBeyondTheCharacter) {
    manager->introCountdownEnabled = true;
    manager->mirroredView = false;
    manager->wideMap = true;
    const int32_t x = own->x, y = own->y;
    own->setPosition(1500, 3000, 0); // five tiles left of the centre column, ten tiles down
    const float cx = arenaWidth() / 2.0f;
    const float ox = static_cast<float>(own->x) * 0.16f;
    const float oy = static_cast<float>(own->y) * 0.12f;
    const float fy = oy - ClientBattleManager::kCameraLift;
    struct Case {
        const char* name;
        int32_t gameMode, playbackMs;
        float x, y;
        bool checksY;
    };
    const Case cases[] = {
        // t = 2: 0.9 of the character's distance from the centre.
        {"2 s left", 0, 1000, ox - 0.9f * (ox - cx), fy - 0.9f * (oy - arenaHeight() / 2.0f), true},
        {"0.5 s left", 0, 2500, ox - 0.225f * (ox - cx), fy - 0.225f * (oy - arenaHeight() / 2.0f), true},
        {"the intro over", 0, 3000, ox, fy, true},
        {"mode 11 blends from the centre", 11, 1000, cx, 0.0f, false},
    };
    ASSERT_GT(std::fabs(ox - cx), 1.0f) << "the character stands off the centre column";
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        state->playbackMs = c.playbackMs;
        ASSERT_TRUE(frame(own, 1)) << c.name;
        EXPECT_NEAR(manager->cameraFocus[0], c.x, 0.01f) << c.name;
        if (c.checksY) {
            EXPECT_NEAR(manager->cameraFocus[1], c.y, 0.01f) << c.name;
        }
    }
    own->setPosition(x, y, 0);
    manager->wideMap = false;
    manager->introCountdownEnabled = false;
}

TEST_F(BattleCameraFocusTest, TheIntrosVerticalFlyInTakesTheSafeAreaIntoTheVisibleHeight) {
    // The fly-in moves the focus up or down by which side of a line (top band + 249.6 + half the visible
    // height) it lies on. At zoom 100 the visible half height is 2.88 units on a 576-pixel stage and 0.88
    // with 400 pixels of top and bottom insets: a focus at 251.52 lies below the first line and above the
    // second.
    state->gameMode = 0;
    manager->introCountdownEnabled = true;
    manager->mirroredView = false;
    manager->topHudHeight = 0.0f;
    manager->controls.layout.screenHeight = 576.0f;
    manager->stageContentScale = 1.0f;
    const int32_t x = own->x, y = own->y;
    own->setPosition(x, 2496, 0); // 2496 x 0.12 - 48 = 251.52
    state->playbackMs = 1000;     // 2 s of the countdown left
    const struct {
        const char* name;
        float insetTop, insetBottom;
        bool movesDown;
    } cases[] = {{"no insets: below the line, the focus goes down", 0.0f, 0.0f, true},
                 {"insets shrink the view: above the line, the focus goes up", 200.0f, 200.0f, false}};
    for (const auto& c : cases) {
        manager->safeInsets[2] = c.insetTop;
        manager->safeInsets[3] = c.insetBottom;
        ASSERT_TRUE(frame(own, 1)) << c.name;
        EXPECT_NEAR(manager->cameraFocus[0], arenaWidth() / 2.0f, 0.01f) << c.name;
        EXPECT_EQ(manager->cameraFocus[1] > 251.52f, c.movesDown) << c.name << ": " << manager->cameraFocus[1];
    }
    manager->safeInsets[2] = manager->safeInsets[3] = 0.0f;
    own->setPosition(x, y, 0);
    manager->introCountdownEnabled = false;
}

TEST_F(BattleCameraFocusTest, WithoutAFocusTheCameraHoldsStill) {
    manager->cameraFocus[0] = 100.0f;
    manager->cameraFocus[1] = 200.0f;
    state->gameMode = 0;
    EXPECT_FALSE(manager->updateCamera(nullptr, nullptr, map, false, 1, 0.016f, 3.0f));
    EXPECT_EQ(manager->cameraFocus[0], 100.0f);
    EXPECT_EQ(manager->cameraFocus[1], 200.0f);
    // A spectator's free camera looks at the average of the director's last 90 points.
    for (int32_t i = 0; i < ClientBattleManager::kFrameHistory; ++i) {
        manager->frameHistoryA[static_cast<size_t>(i)] = i < 45 ? 300.0f : 500.0f;
        manager->frameHistoryB[static_cast<size_t>(i)] = 240.0f;
    }
    ASSERT_TRUE(frame(nullptr, 1, true));
    EXPECT_NEAR(manager->cameraFocus[0], 400.0f, 0.01f);
    EXPECT_NEAR(manager->cameraFocus[1], 240.0f, 0.01f);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// While a device battle runs its snapshots carry no end tick: the HUD counts the time left down to the end
// of the mode's time limit.
class DeviceTimeLeftTest : public PlayerDeviceBattleTest {};

TEST_F(DeviceTimeLeftTest, TheHudCountsTheTimeLeftDownToTheBattlesTimeLimit) {
    ASSERT_NE(untilOwnCharacter(), nullptr);
    EXPECT_EQ(state->endTick, 0) << "mode " << state->gameMode;
    EXPECT_EQ(state->countdownEndTick(), getModeDurationTicks(state->gameMode)) << "mode " << state->gameMode;
    const BattleHudFrame frame = BattleHudFrame::of(*state, true);
    const int64_t ticksLeft = int64_t{state->countdownEndTick()} - state->getDisplayTick();
    EXPECT_EQ(frame.remainingSeconds, static_cast<int32_t>((ticksLeft * ClientBattleState::kTickMs + 999) / 1000));
    EXPECT_GT(frame.remainingSeconds, 15) << "a battle that just began has plenty of time left";
}

} // namespace
} // namespace ql::test
