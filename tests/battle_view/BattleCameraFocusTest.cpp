#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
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
        float time = 0.0f;
        for (int frame = 0; frame < 100 && state->getLocalCharacter() == nullptr; ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        own = state->getLocalCharacter();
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
