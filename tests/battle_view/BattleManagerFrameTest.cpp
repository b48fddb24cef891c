#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SampleDataTest.h"

#include "battle/LocalBattle.h"
#include "battle/TileCell.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/state/WatchDirector.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/TileMapView.h"
#include "battle_view/view/VisionShadow.h"
#include "data/DataTables.h"
#include "data/DataTable.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/CsvRow.h"
#include "render/ScreenMetrics.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "ui/DisplayObject.h"
#include "ui/PopupManager.h"

// The manager's frame in a played device battle: the frame time the presentation runs on, the own
// character's lock, the hint blink, the auto-aim marks, the shake of the view and the overview camera.

namespace ql::test {
namespace {

// The screen size the platform reports, set for one test and put back after it.
class FrameScreenSize {
public:
    FrameScreenSize(int width, int height) : width_(getScreenWidth()), height_(getScreenHeight()) {
        setScreenSize(width, height);
    }
    ~FrameScreenSize() { setScreenSize(width_, height_); }

private:
    int width_, height_;
};

class BattleManagerFrameTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(untilOwnCharacter(), nullptr);
    }
};

TEST_F(BattleManagerFrameTest, APausedModeOrAHeldViewStopsThePresentationWhileThePulseRuns) {
    ASSERT_NE(manager->view, nullptr);
    const struct {
        const char* what;
        bool logicStopped, viewHolds;
        bool runs;
    } cases[] = {
        {"running", false, false, true},
        {"the battle mode paused", true, false, false},
        {"the arena view holds its frame", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mode.logicStopped = c.logicStopped;
        manager->view->tileMapView.holdFrame = c.viewHolds;
        manager->flashTimer = 0.3f;
        manager->indicatorFade = 0.0f;
        manager->setPulse(4.0f, 1.5f);
        manager->controls.moveResendTimer = 1.0f;
        const float total = manager->totalTime;
        manager->update(0.1f, 0.1f);
        EXPECT_NEAR(manager->controls.moveResendTimer, c.runs ? 0.9f : 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(manager->effectiveDt, c.runs ? 0.1f : 0.0f);
        EXPECT_NEAR(manager->totalTime - total, c.runs ? 0.1f : 0.0f, 1e-4f);
        EXPECT_NEAR(manager->flashTimer, c.runs ? 0.2f : 0.3f, 1e-5f);
        EXPECT_NEAR(manager->indicatorFade, c.runs ? 0.4f : 0.0f, 1e-5f);
        // The pulse runs on the frame's own time either way.
        EXPECT_NEAR(manager->pulseValue, 4.0f - 0.15f, 1e-5f);
    }
    mode.logicStopped = false;
    manager->view->tileMapView.holdFrame = false;
}

TEST_F(BattleManagerFrameTest, AStunnedOwnCharacterTheViewFollowsIsLockedOutOfTheControls) {
    ClientCharacterObject* own = state->getLocalCharacter();
    int32_t otherId = 0;
    for (const auto& object : state->currentSet->objects) {
        if (asCharacter(object.get()) != nullptr && object->id != own->id) {
            otherId = object->id;
            break;
        }
    }
    ASSERT_NE(otherId, 0);
    manager->playerHasGadget = true;
    const struct {
        const char* what;
        bool stunned;
        int32_t followed; // -1: the own character's id
        bool locked;
    } cases[] = {
        {"stunned, nothing else followed", true, 0, true},
        {"stunned and followed by id", true, -1, true},
        {"free to act", false, 0, false},
        {"stunned while the player steers another object", true, otherId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        own->stunned = c.stunned;
        state->followedObjectId = c.followed == -1 ? own->id : c.followed;
        manager->update(0.016f, 0.016f);
        EXPECT_EQ(manager->ownObjectLocked, c.locked);
        if (c.followed != otherId) {
            EXPECT_EQ(manager->canUseGadgetControl(), !c.locked && !manager->ownObjectBusy);
        }
    }
    own->stunned = false;
    state->followedObjectId = 0;
}

TEST_F(BattleManagerFrameTest, TheSuperStickMarkBlinksEveryHalfSecondWhileTheSuperIsIdle) {
    BattleScreen* screen = manager->battleScreen.get();
    ASSERT_NE(screen, nullptr);
    screen->showHintArrow(false, true);
    Sprite* mark = screen->hintArrow.get();
    ASSERT_NE(mark, nullptr);
    manager->superActive = false;
    // 0.3 s steps: the mark turns off and on again every time the timer passes 0.5 s.
    const struct {
        float dt;
        bool toggled, visible;
    } steps[] = {{0.3f, false, true}, {0.3f, true, false}, {0.3f, false, false}, {0.3f, true, true}, {0.0f, false, true}};
    for (const auto& step : steps) {
        EXPECT_EQ(manager->updateHintBlink(step.dt), step.toggled);
        EXPECT_EQ(mark->isVisible(), step.visible);
    }
    manager->updateHintBlink(0.4f);
    manager->updateHintBlink(0.4f);
    EXPECT_FALSE(mark->isVisible());
    // The super's own aim shows the mark steadily and the timer rests.
    manager->superActive = true;
    EXPECT_FALSE(manager->updateHintBlink(0.6f));
    EXPECT_TRUE(mark->isVisible());
    EXPECT_FLOAT_EQ(manager->hintBlinkTimer, 0.0f);
    // A mark on the attack stick does not blink.
    manager->superActive = false;
    screen->showHintArrow(false, false);
    EXPECT_FALSE(manager->updateHintBlink(0.6f));
    EXPECT_FALSE(manager->updateHintBlink(0.6f));
    EXPECT_TRUE(screen->hintArrow->isVisible());
    // The battle's frame runs it: the super mark goes dark after two frames of 0.3 s.
    screen->showHintArrow(false, true);
    manager->hintBlinkTimer = 0.0f;
    manager->update(0.3f, 0.3f);
    manager->update(0.3f, 0.3f);
    ASSERT_NE(screen->hintArrow, nullptr);
    EXPECT_FALSE(screen->hintArrow->isVisible());
}

TEST_F(BattleManagerFrameTest, TheAutoAimMarksPopUpOneAfterTheOtherAndFadeNearTheObject) {
    // Five marks from (3000, 3000) to the ring 1500 units to the right: 48, 96, 144, 192 and 240 world-layer
    // units from the object.
    manager->updateAutoAimMarks(true, 3000, 3000, 4500, 3000, 0.1f);
    ASSERT_EQ(manager->autoAimMarks.size(), static_cast<size_t>(ClientBattleManager::kAutoAimMarkCount));
    const float kPi = 3.14159265f;
    const struct {
        float phase, alpha;
        bool visible;
    } first[] = {
        {0.5f, 48.0f / 105.6f, true}, {0.3f, 96.0f / 105.6f, true}, {0.1f, 1.0f, true}, {0.0f, 1.0f, false},
        {0.15f, 1.0f, true}, // the last mark: its own clock at 1.5 a second
    };
    for (size_t i = 0; i < std::size(first); ++i) {
        SCOPED_TRACE(i);
        const ClientBattleManager::AutoAimMark& m = manager->autoAimMarks[i];
        const float factor = i + 1 == std::size(first) ? 2.8f : 3.8f;
        EXPECT_NEAR(m.x, 3000.0f + 300.0f * static_cast<float>(i + 1), 1e-3f);
        EXPECT_NEAR(m.phase, first[i].phase, 1e-5f);
        EXPECT_NEAR(m.scale, factor * std::sin(first[i].phase * kPi) * 0.7f, 1e-4f);
        EXPECT_NEAR(m.alpha, first[i].alpha, 1e-4f);
        EXPECT_EQ(m.visible, first[i].visible);
        EXPECT_EQ(m.starts, first[i].visible ? 1 : 0);
    }
    // Two seconds on every phase has stopped at 0.7; no mark started twice.
    for (int frame = 0; frame < 20; ++frame) {
        manager->updateAutoAimMarks(true, 3000, 3000, 4500, 3000, 0.1f);
    }
    for (const ClientBattleManager::AutoAimMark& m : manager->autoAimMarks) {
        EXPECT_NEAR(m.phase, 0.7f, 1e-5f);
        EXPECT_EQ(m.starts, 1);
    }
    EXPECT_NEAR(manager->autoAimMarks.back().scale, 2.8f * std::sin(0.7f * kPi) * 0.7f, 1e-4f);
    // A ring close by: the first mark hides below alpha 0.1 (9.6 units away), one 12.8 units away stays.
    const struct {
        int32_t ringDistance;
        bool firstVisible;
    } near[] = {{300, false}, {400, true}};
    for (const auto& c : near) {
        SCOPED_TRACE(c.ringDistance);
        manager->updateAutoAimMarks(true, 3000, 3000, 3000 + c.ringDistance, 3000, 0.1f);
        EXPECT_EQ(manager->autoAimMarks.front().visible, c.firstVisible);
    }
    // Without the ring the display is cleared and starts over.
    manager->updateAutoAimMarks(false, 3000, 3000, 4500, 3000, 0.1f);
    EXPECT_TRUE(manager->autoAimMarks.empty());
    EXPECT_FLOAT_EQ(manager->autoAimMarkClock, 0.0f);
    EXPECT_FLOAT_EQ(manager->autoAimLastMarkClock, 0.0f);
    // The view draws the visible marks at their size and alpha.
    manager->updateAutoAimMarks(true, 3000, 3000, 4500, 3000, 0.1f);
    BattleViewFrame f = manager->viewFrame();
    ASSERT_EQ(f.marks.size(), 4u); // the fourth is not up yet
    ASSERT_EQ(f.markLooks.size(), 4u);
    EXPECT_NEAR(f.markLooks[0][0], 3.8f * 0.7f, 1e-4f);
    EXPECT_NEAR(f.markLooks[0][1], 48.0f / 105.6f, 1e-4f);
    EXPECT_EQ(f.marks[3][0], 4500);
}

TEST_F(BattleManagerFrameTest, TheShakeThrowsTheCameraTargetAndDiesDown) {
    const FrameScreenSize screen(1024, 576);
    ASSERT_NE(manager->view, nullptr);
    TileMapView& tiles = manager->view->tileMapView;
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        manager->mirroredView = mirrored;
        tiles.shakeOffset[0] = tiles.shakeOffset[1] = 0.0f;
        manager->updateViewMatrices();
        const Vector3 still = manager->viewCamera.target;
        tiles.shakeOffset[0] = 4.0f;
        tiles.shakeOffset[1] = -2.0f;
        manager->updateViewMatrices();
        EXPECT_NEAR(manager->viewCamera.target.x - still.x, 25.0f, 1e-2f);
        EXPECT_NEAR(manager->viewCamera.target.y - still.y, -12.5f, 1e-2f);
    }
    manager->mirroredView = false;
    tiles.shakeOffset[0] = tiles.shakeOffset[1] = 0.0f;
    // A shake of strength 0.5 throws the view 9 units each frame for its 0.2 s, a held frame keeps the offset.
    tiles.startShake(0.5f, 0.2f);
    tiles.updateShake(0.05f, &std::rand);
    EXPECT_NEAR(std::hypot(tiles.shakeOffset[0], tiles.shakeOffset[1]), 9.0f, 1e-3f);
    const float heldX = tiles.shakeOffset[0];
    tiles.updateShake(0.0f, &std::rand);
    EXPECT_FLOAT_EQ(tiles.shakeOffset[0], heldX);
    tiles.updateShake(0.2f, &std::rand);
    EXPECT_FLOAT_EQ(tiles.shakeOffset[0], 0.0f);
    EXPECT_FLOAT_EQ(tiles.shakeOffset[1], 0.0f);
    // Bad values start nothing.
    tiles.startShake(std::nanf(""), 1.0f);
    tiles.startShake(1.0f, -1.0f);
    EXPECT_FLOAT_EQ(tiles.shakeTimer, 0.0f);
}

TEST_F(BattleManagerFrameTest, TheOverviewKeepsTheCameraOnTheArenasCentre) {
    const TileMap* map = mode.arenaMap();
    ASSERT_NE(map, nullptr);
    // The camera settles on the own character (the battle itself stands still between manager frames).
    for (int frame = 0; frame < 300; ++frame) {
        manager->update(0.016f, 0.016f);
    }
    const float settled[2] = {manager->cameraFocus[0], manager->cameraFocus[1]};
    const float centre[2] = {static_cast<float>(map->widthUnits()) * 0.16f / 2.0f,
                             static_cast<float>(map->heightUnits()) * 0.12f / 2.0f};
    ASSERT_GT(std::hypot(settled[0] - centre[0], settled[1] - centre[1]), 5.0f);
    ClientBattleManager::overviewCamera = true;
    manager->update(0.016f, 0.016f);
    ClientBattleManager::overviewCamera = false;
    EXPECT_FLOAT_EQ(manager->cameraFocus[0], centre[0]);
    EXPECT_FLOAT_EQ(manager->cameraFocus[1], centre[1]);
    // Without it the camera eases back to where it was.
    for (int frame = 0; frame < 600; ++frame) {
        manager->update(0.016f, 0.016f);
    }
    EXPECT_NEAR(manager->cameraFocus[0], settled[0], 1.0f);
    EXPECT_NEAR(manager->cameraFocus[1], settled[1], 1.0f);
}

TEST_F(BattleManagerFrameTest, TheSightReachesAsFarAsTheMapsViewWindowFromEitherEnd) {
    const TileMap* map = mode.arenaMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(manager->view, nullptr);
    ClientCharacterObject* own = state->getLocalCharacter();
    const int32_t x = own->x, y = own->y;
    // In the middle, near the top edge and near the left edge: the window shrinks toward a near edge, and
    // the far end's player sees up and down the other way round.
    const struct {
        const char* what;
        int32_t x, y;
    } places[] = {{"mid-map", map->widthUnits() / 2, map->heightUnits() / 2}, {"at the top", map->widthUnits() / 2, 150},
                  {"at the left", 150, map->heightUnits() / 2}};
    for (const auto& place : places) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(place.what) + (mirrored ? ", mirrored" : ""));
            own->setPosition(place.x, place.y, 0);
            VisionShadow shadow;
            ASSERT_TRUE(shadow.buildForFollowed(*state, *map, manager->view->tileMapView, mirrored));
            const VisionSight& sight = shadow.lastSight();
            EXPECT_EQ(sight.left, map->viewExtentLeft(place.x));
            EXPECT_EQ(sight.right, map->viewExtentRight(place.x));
            EXPECT_EQ(sight.up, map->viewExtentTop(place.y, mirrored));
            EXPECT_EQ(sight.down, map->viewExtentBottom(place.y, mirrored));
            EXPECT_GT(sight.left + sight.right, 0);
            EXPECT_GT(sight.up + sight.down, 0);
        }
    }
    // Near the top edge the window reaches less far up than down (not the fixed 18 and 18 either way).
    own->setPosition(map->widthUnits() / 2, 150, 0);
    VisionShadow nearTop;
    ASSERT_TRUE(nearTop.buildForFollowed(*state, *map, manager->view->tileMapView, false));
    EXPECT_LT(nearTop.lastSight().up, nearTop.lastSight().down);
    own->setPosition(x, y, 0);
}

TEST_F(BattleManagerFrameTest, TheSetsRollTurnsTheCameraOver50MsOfThePlaybackClock) {
    const FrameScreenSize screen(1024, 576);
    ASSERT_NE(state->currentSet, nullptr);
    state->playbackMs = 10000;
    state->currentSet->viewRoll = 30;
    manager->update(0.016f, 0.016f); // the new roll starts now, from 0
    const Matrix4 unrolled = manager->viewCamera.view;
    const struct {
        int32_t playbackMs;
        float roll;
    } steps[] = {{9990, 0.0f}, {10000, 0.0f}, {10025, 15.0f}, {10050, 30.0f}, {10400, 30.0f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.playbackMs);
        state->playbackMs = step.playbackMs;
        manager->updateViewMatrices();
        EXPECT_NEAR(manager->viewCamera.roll, step.roll, 1e-3f);
    }
    // Rolled, the view matrix is turned about the view's up axis.
    EXPECT_GT(std::fabs(manager->viewCamera.view.m[0] - unrolled.m[0]), 0.05f);
    // Back to 0 from 30, starting at the clock's time then.
    state->playbackMs = 12000;
    state->currentSet->viewRoll = 0;
    manager->update(0.016f, 0.016f);
    EXPECT_EQ(manager->cameraRoll[1], 30);
    EXPECT_EQ(manager->cameraRoll[2], 12000);
    state->playbackMs = 12010;
    manager->updateViewMatrices();
    EXPECT_NEAR(manager->viewCamera.roll, 24.0f, 1e-3f);
}

// The battle's sight is made through the battle's own camera: its centre is the followed character's point
// on the screen as the manager projects it, wherever the camera has gone (the arena view's own camera
// would put it far off the screen).
TEST_F(BattleManagerFrameTest, TheSightIsProjectedThroughTheBattleCamera) {
    const FrameScreenSize screen(1024, 576);
    ASSERT_NE(manager->view, nullptr);
    ClientCharacterObject* own = state->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    const int32_t x = own->x, y = own->y;
    for (const int32_t dx : {0, 900}) {
        SCOPED_TRACE(dx);
        own->setPosition(x + dx, y, 0);
        for (int frame = 0; frame < 300; ++frame) { // the camera settles on the character
            manager->update(0.016f, 0.016f);
        }
        float sx = 0.0f, sy = 0.0f;
        manager->projectToScreen(own->getX(), own->getY(), 0, sx, sy);
        EXPECT_NEAR(manager->view->visionShadow.centreX(), sx, 1e-2f);
        EXPECT_NEAR(manager->view->visionShadow.centreY(), sy, 1e-2f);
    }
    own->setPosition(x, y, 0);
}

TEST_F(BattleManagerFrameTest, TheLocalPlayersOverdriveChangesWhatTheSightSeesThrough) {
    const TileMap* map = mode.arenaMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(manager->view, nullptr);
    const TileMapView& tiles = manager->view->tileMapView;
    VisionShadow plain;
    ASSERT_TRUE(plain.buildForFollowed(*state, *map, tiles));
    ASSERT_FALSE(plain.lastSight().seeThrough); // the sample's own attack is stopped by walls
    // An overdrive that passes walls sees through every tile; one firing another shot takes its flags.
    const auto* bolt = dynamic_cast<const ProjectileData*>(DataTables::findInTable(String("bolt"), 6, nullptr));
    ASSERT_NE(bolt, nullptr);
    VisionSight boltSight;
    visionSightFromShot(bolt, boltSight);
    VisionShadow walls, shot;
    ASSERT_TRUE(walls.buildForFollowed(*state, *map, tiles, false, nullptr, true));
    EXPECT_TRUE(walls.lastSight().seeThrough);
    ASSERT_TRUE(shot.buildForFollowed(*state, *map, tiles, false, bolt, false));
    EXPECT_EQ(shot.lastSight().seeThrough, boltSight.seeThrough);
    EXPECT_EQ(shot.lastSight().hidingTiles, boltSight.hidingTiles);
    // The battle's frame looks the overdrive up from the local player's gadget: the warden's passes walls.
    BattlePlayerEntry* entry = nullptr;
    for (auto& e : state->players) {
        if (e != nullptr && e->index == state->localPlayerIndex) {
            entry = e.get();
        }
    }
    ASSERT_NE(entry, nullptr);
    entry->gadgetRow = DataTables::findInTable(String("warden_gadget"), 23, nullptr);
    ASSERT_NE(entry->gadgetRow, nullptr);
    entry->gadgetKind = kOverdriveGadgetKind;
    manager->update(0.016f, 0.016f);
    EXPECT_TRUE(manager->view->visionShadow.lastSight().seeThrough);
    entry->gadgetKind = 0;
    manager->update(0.016f, 0.016f);
    EXPECT_FALSE(manager->view->visionShadow.lastSight().seeThrough);
}

// The own character's sight follows the attack it would fire: its super's while its player's super is
// ready and selected, else its main attack's.
TEST_F(BattleManagerFrameTest, TheOwnSightComesFromTheSuperWhileItIsReadyAndSelected) {
    const TileMap* map = mode.arenaMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(manager->view, nullptr);
    ClientCharacterObject* own = state->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    ASSERT_FALSE(own->abilitySlots.empty());
    // A super slot beside the main one (the sample's character is given one here).
    const std::vector<ClientAbilitySlot> slotsBefore = own->abilitySlots;
    own->abilitySlots.erase(own->abilitySlots.begin() + 1, own->abilitySlots.end());
    own->abilitySlots.push_back(slotsBefore.front());
    BattlePlayerEntry* entry = nullptr;
    for (auto& e : state->players) {
        if (e != nullptr && e->index == state->localPlayerIndex) {
            entry = e.get();
        }
    }
    ASSERT_NE(entry, nullptr);
    const struct {
        bool ready, selected;
        int32_t slot;
    } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ready) + std::to_string(c.selected));
        entry->superReady = c.ready;
        own->setSuperSelected(c.selected);
        VisionShadow shadow;
        ASSERT_TRUE(shadow.buildForFollowed(*state, *map, manager->view->tileMapView));
        EXPECT_EQ(shadow.lastSight().attackSlot, c.slot);
    }
    // Following itself is no other object: the super still decides.
    state->followedObjectId = own->id;
    VisionShadow self;
    ASSERT_TRUE(self.buildForFollowed(*state, *map, manager->view->tileMapView));
    EXPECT_EQ(self.lastSight().attackSlot, 1);
    state->followedObjectId = 0;
    entry->superReady = false;
    own->setSuperSelected(false);
    own->abilitySlots = slotsBefore;
}

TEST_F(BattleManagerFrameTest, AHiddenViewHidesTheBattleScreenWithTheArena) {
    ASSERT_NE(manager->view, nullptr);
    ASSERT_NE(manager->battleScreen, nullptr);
    Sprite stage;
    manager->showViewIn(stage);
    manager->showScreenIn(stage, 1.0f);
    for (const bool hidden : {true, false, true, false}) {
        SCOPED_TRACE(hidden);
        manager->hideView = hidden;
        manager->update(0.016f, 0.016f);
        EXPECT_EQ(manager->battleScreen->layer.isVisible(), !hidden);
        EXPECT_EQ(manager->view->worldLayer.isVisible(), !hidden);
        EXPECT_EQ(manager->view->overlayLayer.isVisible(), !hidden);
    }
    // A result panel the screen holds itself (no popup manager) stays on the stage once the screen hides.
    // The popup manager is made on first use and outlives the test that made it: one an earlier test of the
    // program left is let go first.
    PopupManager::destroyInstance();
    state->battleOutcome = 0;
    manager->battleScreen->onBattleEnded();
    ASSERT_NE(manager->keptMessage(), nullptr);
    manager->battleScreen->showResultPopup();
    DisplayObject* result = manager->battleScreen->ownResultPopup.get();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->getParent(), &manager->battleScreen->layer);
    manager->hideView = true;
    manager->update(0.016f, 0.016f);
    EXPECT_FALSE(manager->battleScreen->layer.isVisible());
    EXPECT_EQ(result->getParent(), &stage);
    EXPECT_TRUE(result->isVisible());
    manager->battleScreen->ownResultPopup.reset();
    manager->battleScreen->resultPopup = nullptr;
    manager->battleScreen->layer.removeFromParent();
    manager->view->worldLayer.removeFromParent();
    manager->view->overlayLayer.removeFromParent();
}

TEST_F(BattleManagerFrameTest, TheAutoAimRingFadesOnThePresentationsTime) {
    const struct {
        const char* what;
        bool paused;
        float fade;
    } cases[] = {
        {"running", false, 0.1f},
        {"paused", true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mode.logicStopped = c.paused;
        manager->update(0.1f, 0.1f);
        EXPECT_NEAR(manager->autoAimRingAlpha, manager->autoAim.ringAlpha - c.fade, 1e-5f);
    }
    mode.logicStopped = false;
}

TEST_F(BattleManagerFrameTest, InTheSoloShowdownAFallenPlayerWatchesThePlayerItsLinkNames) {
    ASSERT_GE(state->getPlayerCount(), 3);
    BattlePlayerEntry* local = state->player(state->localPlayerIndex);
    ASSERT_NE(local, nullptr);
    // The main character of each other player, as the set holds them.
    const auto mainOf = [this](int32_t player) -> const ClientBattleObject* {
        for (const auto& object : state->currentSet->objects) {
            const ClientCharacterObject* c = asCharacter(object.get());
            if (c == nullptr) break;
            if (c->ownerIndex == player && c->rowKind() <= 0) return c;
        }
        return nullptr;
    };
    std::vector<int32_t> others;
    for (int32_t i = 0; i < state->getPlayerCount(); ++i) {
        if (i != state->localPlayerIndex && state->player(i) != nullptr && mainOf(i) != nullptr) others.push_back(i);
    }
    ASSERT_GE(others.size(), 2u);
    const int32_t a = others[0], b = others[1];
    const int32_t mode = state->gameMode;
    const struct {
        const char* what;
        int32_t gameMode;
        int32_t link;
        bool aFallen;
        int32_t watched; // -1: nobody
    } cases[] = {
        {"the link names a living player", 6, a, false, a},
        {"a fallen player's own link is followed on", 6, a, true, b},
        {"a link to the player itself watches nobody", 6, state->localPlayerIndex, false, -1},
        {"a link outside the players watches nobody", 6, 99, false, -1},
        {"outside the showdown the link is not asked", 4, a, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state->gameMode = c.gameMode;
        local->spectateTarget = c.link;
        state->player(a)->alive = !c.aFallen;
        state->player(a)->spectateTarget = b;
        bool ownPlayersObject = true;
        const ClientBattleObject* target = manager->findSpectatorTarget(ownPlayersObject);
        EXPECT_FALSE(ownPlayersObject);
        EXPECT_EQ(target, c.watched >= 0 ? mainOf(c.watched) : nullptr);
    }
    state->gameMode = mode;
    state->player(a)->alive = true;
    local->spectateTarget = 0;
}

TEST_F(BattleManagerFrameTest, TheBattleReportNamesGuidedAndTestBattles) {
    const struct {
        int32_t battleType;
        bool testBattle;
        const char* tag;
    } cases[] = {
        {5, false, "guided"}, {5, true, "guided"}, {0, true, "ordinary"}, {8, true, "ordinary"}, {0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.battleType << " " << c.testBattle);
        const char* tag = ClientBattleManager::battleReportTag(c.battleType, c.testBattle);
        EXPECT_EQ(tag == nullptr ? std::string("none") : std::string(tag), c.tag == nullptr ? "none" : c.tag);
    }
}

// The aim's dead zone and the arena's location as the battle starts, on screens of several heights and with
// a location chosen for debugging.
class BattleManagerStartTest : public SampleDataTest {
protected:
    void TearDown() override {
        ClientBattleManager::debugLocationRow = nullptr;
        mode.leave();
    }
    BattleMode mode;
};

TEST_F(BattleManagerStartTest, TheDeadZoneComesFromTheScreensPixelHeightAndDensity) {
    for (const int height : {576, 900, 1440}) {
        SCOPED_TRACE(height);
        const FrameScreenSize screen(height * 16 / 9, height);
        BattleMode battle;
        ASSERT_TRUE(enterLocalDeviceBattle(battle, 4, 50, 0));
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        const float pixels = static_cast<float>(stageViewMetrics().screenHeightPixels);
        EXPECT_EQ(pixels, static_cast<float>(height));
        const float dpi = static_cast<float>(manager->controls.layout.dpiClass);
        EXPECT_NEAR(manager->controls.deadZoneRadius, 104.999405f / (pixels / dpi + 1.0f), 1e-4f);
        battle.leave();
    }
}

TEST_F(BattleManagerStartTest, ALocationChosenForDebuggingReplacesTheBattlesOwn) {
    DataTable* locations = DataTables::getTable(47);
    ASSERT_NE(locations, nullptr);
    ASSERT_GE(locations->rowCount(), 2);
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 50, 0));
    ClientBattleManager* first = getClientBattleManager();
    ASSERT_NE(first, nullptr);
    const GameData* own = first->state()->getLocationRow();
    EXPECT_EQ(first->locationRow, own);
    mode.leave();
    // Another location than the battle's, chosen before the battle starts.
    const Table47Data* chosen = nullptr;
    for (int32_t i = 0; i < locations->rowCount() && chosen == nullptr; ++i) {
        const auto* row = dynamic_cast<const Table47Data*>(locations->rowAt(i));
        if (row != nullptr && row != own) chosen = row;
    }
    ASSERT_NE(chosen, nullptr);
    ClientBattleManager::debugLocationRow = chosen;
    BattleMode debugged;
    ASSERT_TRUE(enterLocalDeviceBattle(debugged, 4, 50, 0));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->locationRow, chosen);
    ASSERT_NE(manager->view, nullptr);
    EXPECT_EQ(manager->view->tileMapView.tileSetRow(), chosen);
    debugged.leave();
}

// A location that asks for the start countdown (the sample's meadow_night) runs the intro's time: the camera
// flies in from the arena's centre and the controls wait for the battle screen's intro; the battle's own
// location (meadow) asks for none.
TEST_F(BattleManagerStartTest, ALocationAskingForTheCountdownFliesTheCameraInAndHoldsTheControls) {
    const struct {
        const char* location; // null: the battle's own
        bool countdown;
    } cases[] = {{nullptr, false}, {"meadow_night", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location != nullptr ? c.location : "the battle's own");
        ClientBattleManager::debugLocationRow = c.location != nullptr ? findInTable47(String(c.location), nullptr) : nullptr;
        ASSERT_EQ(ClientBattleManager::debugLocationRow != nullptr, c.location != nullptr);
        BattleMode battle;
        ASSERT_TRUE(enterLocalDeviceBattle(battle, 4, 400, 0));
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        const ClientBattleState* state = manager->state();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(manager->introCountdownEnabled, c.countdown);
        EXPECT_EQ(manager->controlsEnabled, !c.countdown);
        const TileMap* map = battle.arenaMap();
        ASSERT_NE(map, nullptr);
        const float centreX = static_cast<float>(map->widthUnits()) * 0.16f / 2.0f;
        // The first frame the camera finds the own character: over the arena's centre while more than the
        // blend's 1.5 s of the countdown are left.
        float time = 0.0f;
        bool placed = false;
        bool closedDuringTheCountdown = false;
        for (int frame = 0; frame < 200 && state->playbackMs < 7000; ++frame) {
            time += 0.05f;
            battle.update(time, 0.05f);
            if (!placed && manager->cameraFocus[0] >= 0.0f && manager->introTimeLeft() > 1.5f) {
                placed = true;
                if (c.countdown) {
                    EXPECT_NEAR(manager->cameraFocus[0], centreX, 0.01f);
                }
            }
            if (manager->introTimeLeft() > 0.0f && !manager->controlsEnabled) {
                closedDuringTheCountdown = true;
            }
        }
        ASSERT_GE(state->playbackMs, 7000) << "the battle ran past the screen's intro";
        EXPECT_EQ(placed, c.countdown) << "without the countdown no time is left of it";
        EXPECT_EQ(manager->introFlyInFrames > 0, c.countdown);
        EXPECT_EQ(closedDuringTheCountdown, c.countdown);
        EXPECT_TRUE(manager->controlsEnabled) << "the screen's intro is over: the controls are open";
        ASSERT_NE(manager->battleScreen, nullptr);
        EXPECT_TRUE(manager->battleScreen->introDone);
        battle.leave();
    }
}

// In an online battle the arena's environment rules read the characters the battle's start named for the
// players, not the characters the client's own arena drew (archers here). On the meadow, the East row hides
// the archer's banner while an archer plays, the West row the knight's crowd while no knight does.
TEST_F(BattleManagerStartTest, AnOnlineBattlesEnvironmentSeesTheCharactersItsStartNamed) {
    ClientBattleManager::debugLocationRow = findInTable47(String("meadow"), nullptr);
    ASSERT_NE(ClientBattleManager::debugLocationRow, nullptr);
    const struct {
        const char* what;
        std::vector<const char*> named; // by player; "" names none
        std::vector<String> characters;
        bool archerBanner;
        bool knightCrowd;
    } cases[] = {
        {"nothing named", {}, {}, true, false},
        {"a knight and a mage", {"knight", "mage"}, {String("knight"), String("mage")}, true, true},
        {"only the second player's archer", {"", "archer"}, {String("archer")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 50;
        options.characters = {"archer", "archer"};
        auto arena = std::make_unique<LocalBattleSetup>();
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, *arena, result)) << result.error;
        BattleMode battle;
        battle.enter();
        battle.startOnlineBattle(options.mode, 0, 0, std::move(arena));
        for (size_t i = 0; i < c.named.size(); ++i) {
            BattlePlayerEntry* entry = battle.battleState->player(static_cast<int32_t>(i));
            ASSERT_NE(entry, nullptr);
            if (*c.named[i] != '\0') {
                entry->selectedRecord.characterRow = DataTables::findInTable(String(c.named[i]), 16, nullptr);
                ASSERT_NE(entry->selectedRecord.characterRow, nullptr);
                entry->selectedRecordSent = true;
            }
        }
        ASSERT_TRUE(battle.loadUntilReady());
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->view, nullptr);
        const TileMapView& tiles = manager->view->tileMapView;
        EXPECT_EQ(tiles.playerCharacters, c.characters);
        const TileMapVisual* scenery = nullptr;
        for (const TileMapVisual& visual : tiles.layers().layer(0)) {
            if (visual.column < 0 && scenery == nullptr) scenery = &visual;
        }
        ASSERT_NE(scenery, nullptr);
        EXPECT_EQ(scenery->partShown(String("banner_archer")), c.archerBanner);
        EXPECT_EQ(scenery->partShown(String("crowd_knight")), c.knightCrowd);
        battle.leave();
    }
}

TEST_F(BattleManagerStartTest, TheArenaIsBuiltViewOnlyWhenTheBattlesModeRowIsDisabled) {
    // The state's mode row: the event row's table-48 row when it has one (meadow_map names duel), else the
    // row offering the game mode (showdown, mode 6, is row 2; row 6 offers mode 24); the build is
    // view-only exactly when that row is present and disabled.
    GameData* duel = DataTables::findInTable(String("duel"), 48, nullptr);
    const GameData* entry = DataTables::findInTable(String("meadow_map"), 15, nullptr);
    ASSERT_NE(duel, nullptr);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(duel->getRowIndex(), 0);
    duel->getCsvRow()->setBoolByName("Flag1", true);
    const struct {
        const char* what;
        int32_t gameMode;
        const GameData* eventRow;
        const char* row; // "" none
        bool viewOnly;
    } cases[] = {
        {"a disabled mode", 0, nullptr, "duel", true},
        {"an enabled mode", 1, nullptr, "team_battle", false},
        {"a mode offered by a row at another position", 6, nullptr, "showdown", false},
        {"the event row's mode before the game mode's row", 1, entry, "duel", true},
        {"a mode without a row", 29, nullptr, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        state.gameMode = c.gameMode;
        state.setEventRow(c.eventRow);
        const Table48Data* row = state.getModeRow();
        EXPECT_EQ(row != nullptr ? row->getName() : String(), String(c.row));
        EXPECT_EQ(state.buildsViewOnly(), c.viewOnly);
    }
    // A battle whose mode row is disabled: the manager's start builds the tiles view-only; an enabled one not.
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        duel->getCsvRow()->setBoolByName("Flag1", disabled);
        LocalBattleOptions options;
        options.mode = 0;
        options.seed = 4;
        options.maxTicks = 50;
        BattleMode battle;
        battle.enter();
        ASSERT_TRUE(battle.createLocalBattle(options) && battle.loadUntilReady());
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->view, nullptr);
        EXPECT_EQ(manager->view->tileMapView.viewOnly(), disabled);
        battle.leave();
    }
    duel->getCsvRow()->setBoolByName("Flag1", false);
}

TEST(WatchDirectorHistoryTest, TheHistoryStartsAboveThePlayersFirstMainCharacter) {
    ObjectRow mainRow; // kind 0: a player's main character
    ObjectRow companionRow;
    companionRow.kind = 4;
    ClientBattleState state;
    state.currentSet = std::make_unique<ObjectSet>();
    const auto add = [&](int32_t id, int32_t owner, const ObjectRow* row, int32_t x, int32_t y) {
        auto c = std::make_unique<ClientCharacterObject>();
        c->id = id;
        c->ownerIndex = owner;
        c->objectRow = row;
        c->setPosition(x, y, 0);
        state.currentSet->objects.push_back(std::move(c));
    };
    add(1, 0, &mainRow, 900, 1200);
    add(2, 1, &companionRow, 3000, 3000);
    add(3, 1, &mainRow, 1500, 2400);
    const struct {
        const char* what;
        int32_t player;
        bool found;
        float x, y;
    } cases[] = {
        {"player 0's character", 0, true, 900 * 0.16f, 1200 * 0.12f - 84.0f},
        {"player 1's main character, not its companion", 1, true, 1500 * 0.16f, 2400 * 0.12f - 84.0f},
        {"a player without one keeps the focus", 2, false, -5.0f, -6.0f},
        {"no player", -1, false, -5.0f, -6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float x = -5.0f, y = -6.0f;
        EXPECT_EQ(WatchDirector::historyStart(state, c.player, x, y), c.found);
        EXPECT_NEAR(x, c.x, 1e-3f);
        EXPECT_NEAR(y, c.y, 1e-3f);
    }
}

// A falling own character aims no more: in a frame while it falls its auto-aim ring, target and marks are
// cleared and no new target is chosen (also in a held frame, dt 0); standing beside an enemy it aims at it.
TEST_F(BattleManagerFrameTest, AFallingOwnCharacterClearsTheAutoAimDisplay) {
    ClientCharacterObject* own = state->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(state->currentSet, nullptr);
    const ClientCharacterObject* enemy = nullptr;
    for (const auto& object : state->currentSet->objects) {
        const auto* c = dynamic_cast<const ClientCharacterObject*>(object.get());
        if (c != nullptr && c->team != own->team && c->isAlive() && c->rowKind() == 0) enemy = c;
    }
    ASSERT_NE(enemy, nullptr);
    struct Case {
        bool dying;
        float dt;
    };
    for (const Case c : {Case{false, 0.016f}, Case{true, 0.0f}, Case{true, 0.016f}}) {
        SCOPED_TRACE(c.dying);
        own->dying = c.dying;
        own->x = enemy->x - 300;
        own->y = enemy->y;
        manager->updateAutoAimMarks(true, own->x, own->y, enemy->x, enemy->y, 0.1f);
        ASSERT_FALSE(manager->autoAimMarks.empty());
        manager->update(c.dt, c.dt);
        EXPECT_EQ(manager->autoAimTargetId != 0, !c.dying);
        if (c.dying) {
            EXPECT_TRUE(manager->autoAimMarks.empty());
            EXPECT_FLOAT_EQ(manager->autoAimMarkClock, 0.0f);
            EXPECT_LE(manager->autoAimRingAlpha, 0.0f);
        }
    }
    own->dying = false;
}

// The HUD's byte of the own character's special state is taken once a frame (0 without the character),
// and the battle screen's attack and super sticks show it from the next frame on.
TEST_F(BattleManagerFrameTest, TheHudByteOfTheSpecialStateDrivesTheSticksFlag) {
    ClientCharacterObject* own = state->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(manager->battleScreen, nullptr);
    ASSERT_NE(manager->battleScreen->attackStickBase, nullptr);
    for (const bool special : {true, false, true}) {
        SCOPED_TRACE(special);
        own->specialMove = special;
        manager->update(0.016f, 0.016f);
        EXPECT_EQ(manager->hudSpecialState, special ? 1 : 0);
        manager->update(0.016f, 0.016f);
        EXPECT_EQ((manager->battleScreen->attackStickBase->getFlags() & RenderFlag::kFlag16) != 0, special);
    }
    own->specialMove = false;
}

// A player whose character fell sees the arena's overlays as a spectator does once the battle has stopped
// running or is over: every overlay of the map is refreshed, not only those in the window around the
// object watched; while the battle runs on without the player only the window is.
TEST_F(BattleManagerFrameTest, AFallenPlayerOfAStoppedOrOverBattleRefreshesTheWholeMapsOverlays) {
    ASSERT_NE(manager->view, nullptr);
    TileMapView& tiles = manager->view->tileMapView;
    const TileMap* map = tiles.map();
    ASSERT_NE(map, nullptr);
    int32_t overlayCells = 0;
    for (int32_t row = 0; row < map->height(); ++row) {
        for (int32_t column = 0; column < map->width(); ++column) {
            const TileCell* cell = map->getCell(column, row);
            overlayCells += cell != nullptr && cell->hides ? 1 : 0;
        }
    }
    ASSERT_GT(overlayCells, 0) << "the sample arena has overlay tiles";
    const int32_t ownId = state->ownObjectId;
    const bool running = state->currentSet->running;
    const bool over = state->overFlag;
    // Past the intro, so that only the battle's state decides how much of the map is refreshed.
    state->playbackMs = 60000;
    const struct {
        const char* what;
        bool running, over;
        bool wholeMap;
    } cases[] = {
        {"the battle runs on without the player", true, false, false},
        {"the battle stopped running", false, false, true},
        {"the battle is over", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state->ownObjectId = -1; // the own character fell
        state->currentSet->running = c.running;
        state->overFlag = c.over;
        manager->update(0.016f, 0.016f);
        if (c.wholeMap) {
            EXPECT_EQ(tiles.overlayTilesRefreshed, overlayCells);
        } else {
            EXPECT_LT(tiles.overlayTilesRefreshed, overlayCells);
        }
    }
    state->ownObjectId = ownId;
    state->currentSet->running = running;
    state->overFlag = over;
}

} // namespace
} // namespace ql::test
