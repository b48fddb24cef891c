// The game-mode sets and the two mode-to-type mappings, and the start of a device battle from the home.
#include "battle_view/state/GameModeSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/SoundManager.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/LocalBattleStart.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table48Data.h"
#include "files/ResourceReloader.h"
#include "files/VirtualFileSystem.h"
#include "ui/DisplayObject.h"
#include "views3d/VertexListSet.h"
#include "views3d/WorldView.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql::test {
namespace {

std::set<int32_t> membersOf(bool (*predicate)(int32_t)) {
    std::set<int32_t> members;
    for (int32_t mode = -5; mode <= 40; ++mode) {
        if (predicate(mode)) {
            members.insert(mode);
        }
    }
    return members;
}

TEST(GameModeSetsTest, EachSetHoldsExactlyItsModesAndNothingOutside0To30) {
    struct Case {
        const char* name;
        bool (*predicate)(int32_t);
        std::set<int32_t> modes;
    };
    const Case cases[] = {
        {"two team bars", hasTwoTeamBars, {2, 11, 17, 19, 21, 26}},
        {"team bar", isTeamBarMode, {17, 21, 26}},
        {"single bar", hasSingleBar, {7, 8, 10, 14, 18, 29}},
        {"single bar both", singleBarForBothTeams, {8, 10, 14, 18, 29}},
        {"mode 8", isGameMode8, {8}},
        {"bar pulses", hasBarPulses, {2, 8, 11, 17, 19, 21, 26, 29}},
        {"end music", hasModeEndMusic, {5, 16, 22, 23}},
        {"team scores", countsTeamScores, {0, 2, 3, 5, 7, 11, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
        {"type 7", isBattleType7Mode, {8, 10, 18, 29, 30}},
        {"special", isSpecialBattleKind, {6, 9, 14, 15, 28}},
        {"solo survival", isSoloSurvivalMode, {6, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(membersOf(c.predicate), c.modes) << c.name;
    }
}

TEST(GameModeSetsTest, TheMappingsTestInTheirOrder) {
    struct Case {
        int32_t mode;
        int32_t deviceType;
        int32_t typeCode;
    };
    const Case cases[] = {
        {13, 8, 8}, {12, 1, 5}, {6, 6, 0}, {28, 6, 0}, {30, 7, 3}, {8, 7, 3}, {0, 1, 2}, {-1, 1, 2}, {31, 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deviceBattleTypeForMode(c.mode), c.deviceType) << c.mode;
        EXPECT_EQ(modeTypeCode(c.mode), c.typeCode) << c.mode;
    }
}

class LocalBattleStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

TEST_F(LocalBattleStartTest, TheBattleModeBecomesCurrentWithTheModesBattleTypeAndPlaysToItsBound) {
    struct Case {
        int32_t mode;
        int32_t battleKind;
        bool teamDraw;
    };
    const Case cases[] = {{0, 1, true}, {1, 1, false}};
    for (const Case& c : cases) {
        BattleMode::registerMode();
        ModeManager modes;
        setHomeEntered(true);
        LocalBattleOptions options;
        options.mode = c.mode;
        options.seed = 3;
        options.maxTicks = 60;
        ASSERT_TRUE(startLocalBattle(modes, false, options)) << c.mode;
        EXPECT_FALSE(isHomeEntered());
        const LocalBattleState& state = localBattleState();
        EXPECT_TRUE(state.active());
        EXPECT_EQ(state.setupBattleType, c.battleKind);
        EXPECT_EQ(state.teamDraw >= 0, c.teamDraw);
        auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(battle->deviceBattle(), nullptr);
        float time = 0.0f;
        for (int frame = 0; frame < 400 && !battle->isFinished(); ++frame) {
            time += 0.05f;
            modes.update(time, 0.05f);
        }
        EXPECT_TRUE(battle->isFinished()) << c.mode;
        // While the battle is shown the screen stays on; its end lets it dim and stops every sound.
        EXPECT_TRUE(isIdleTimerDisabled());
        const GameData soundRow(nullptr);
        SoundManager::instance().playSound(&soundRow, -1, -1, 1.0f, 0.0f, 1.0f);
        battle->leave();
        EXPECT_FALSE(isIdleTimerDisabled());
        EXPECT_TRUE(SoundManager::instance().playing().empty());
    }
    EXPECT_FALSE(localBattleState().active()); // the battle mode went with its manager
}

// The first battle of a new player (started by the home data) and the battle the message manager is asked
// for (localBattleRequested, with the home logic stopped) are the same: the fixed game-mode row's mode
// with its paired map, seed 123 and battle type 5, counted as the first practice battle (it sends no
// report), the row's game mode the manager's battle kind.
TEST_F(LocalBattleStartTest, TheFirstBattlePlaysTheFixedGameModeRowAsThePracticeBattle) {
    const auto* row = static_cast<const Table48Data*>(DataTables::findInTable(String(kLocalBattleModeRow), 48, nullptr));
    ASSERT_NE(row, nullptr);
    for (const bool requested : {false, true}) {
        SCOPED_TRACE(requested ? "requested of the message manager" : "the home data's first battle");
        BattleMode::registerMode();
        ModeManager modes;
        setHomeEntered(true);
        MessageManager messages;
        MessageManager::setGlobal(&messages);
        messages.battleKind = -1;
        if (requested) {
            installLocalBattleRequest([&modes] { return &modes; });
            messages.localBattleRequested = true;
            messages.update(0.05f, 0.05);
            EXPECT_FALSE(messages.localBattleRequested);
            installLocalBattleRequest(nullptr);
        } else {
            ASSERT_TRUE(startLocalBattle(modes, false));
        }
        MessageManager::setGlobal(nullptr);
        EXPECT_EQ(messages.battleKind, row->getGameMode());
        EXPECT_EQ(localBattleState().gameMode, row->getGameMode());
        auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(battle->deviceBattle(), nullptr);
        EXPECT_EQ(battle->deviceBattleKind, 1);
        ASSERT_NE(battle->battleState, nullptr);
        EXPECT_EQ(battle->battleState->battleType, kLocalBattleType);
        EXPECT_EQ(battle->battleState->gameMode, row->getGameMode());
        EXPECT_EQ(battle->localBattle->options.seed, kLocalBattleSeed);
        EXPECT_EQ(battle->battleState->startTick, kLocalBattleStartTick);
        EXPECT_FALSE(battle->sendBattleReport());
        // Its set-up: one player of the row, the only participant a fresh record with the fixed value and the
        // roster's row, the roster itself one entry made from the row.
        const ClientBattleState::StartValues& setup = battle->battleState->startValues;
        EXPECT_EQ(setup.battleKind, row->getGameMode());
        EXPECT_EQ(setup.seed, 123u);
        EXPECT_EQ(setup.ownIndex, 0);
        EXPECT_EQ(setup.battleType, 5);
        EXPECT_EQ(setup.playerCount, 1);
        EXPECT_EQ(setup.modeRow, row);
        EXPECT_EQ(setup.startTick, 4);
        ASSERT_EQ(setup.participants.size(), 1u);
        EXPECT_EQ(setup.participants[0].textRecord.value, 2000000);
        EXPECT_EQ(setup.participants[0].textRecord.rowA, row->getGlobalId());
        EXPECT_TRUE(setup.participants[0].players.empty());
        EXPECT_EQ(localBattleState().roster, std::vector<const GameData*>{row});
        battle->leave();
    }
}

// Each start makes its roster afresh: a battle of named characters after the fixed row's battle has those
// characters only, and the fixed row's battle after it the row's one entry again.
TEST_F(LocalBattleStartTest, EachStartMakesItsRosterAfresh) {
    const GameData* row = DataTables::findInTable(String(kLocalBattleModeRow), 48, nullptr);
    const GameData* knight = DataTables::findInTable(String("knight"), 16, nullptr);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(knight, nullptr);
    BattleMode::registerMode();
    for (int round = 0; round < 2; ++round) {
        {
            ModeManager modes;
            setHomeEntered(true);
            ASSERT_TRUE(startLocalBattle(modes, false));
            EXPECT_EQ(localBattleState().roster, std::vector<const GameData*>{row}) << round;
            static_cast<BattleMode*>(modes.currentBattleMode())->leave();
        }
        ModeManager modes;
        setHomeEntered(true);
        LocalBattleOptions options;
        options.mode = 1;
        options.seed = 3;
        options.maxTicks = 20;
        options.characters = {"knight"};
        ASSERT_TRUE(startLocalBattle(modes, false, options)) << round;
        EXPECT_EQ(localBattleState().roster, std::vector<const GameData*>{knight}) << round;
        auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
        ASSERT_NE(battle, nullptr);
        EXPECT_TRUE(battle->battleState->startValues.participants.empty()) << round;
        battle->leave();
    }
}

// Content downloads held by the home go on beside a battle on the device (only an online battle would
// share its link with them) and stay on once the battle is left.
TEST_F(LocalBattleStartTest, ABattleOnTheDeviceLetsTheContentDownloadsGoOn) {
    const bool made = ResourceReloader::instance() == nullptr;
    ResourceReloader* reloader = made ? ResourceReloader::create() : ResourceReloader::instance();
    ASSERT_NE(reloader, nullptr);
    reloader->setPaused(true);
    BattleMode::registerMode();
    ModeManager modes;
    setHomeEntered(true);
    LocalBattleOptions options;
    options.mode = 1;
    options.seed = 3;
    options.maxTicks = 20;
    ASSERT_TRUE(startLocalBattle(modes, false, options));
    auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->deviceBattle(), nullptr);
    float time = 0.0f;
    for (int frame = 0; frame < 20 && battle->controller == nullptr; ++frame) {
        time += 0.05f;
        modes.update(time, 0.05f);
    }
    ASSERT_NE(battle->controller, nullptr);
    EXPECT_FALSE(reloader->isPaused());
    reloader->setPaused(true);
    battle->leave();
    EXPECT_FALSE(reloader->isPaused());
    if (made) ResourceReloader::destroyInstance();
}

TEST_F(LocalBattleStartTest, AModeWithoutAMapIsRefusedAndHandsBackToTheHome) {
    BattleMode::registerMode();
    ModeManager modes;
    LocalBattleOptions options;
    options.mode = 1;
    options.map = "no such map";
    EXPECT_GE(errorsDuring([&] { EXPECT_FALSE(startLocalBattle(modes, false, options)); }), 1);
    auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(battle->leaveSent);
}

TEST_F(LocalBattleStartTest, TheBattleKeepsACopyOfTheServersNoticeAndItsTextForCodes5And6) {
    BattleMode::registerMode();
    ModeManager modes;
    LocalBattleOptions options;
    options.mode = 1;
    options.maxTicks = 20;
    ASSERT_TRUE(startLocalBattle(modes, false, options));
    auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
    ASSERT_NE(battle, nullptr);
    struct Case {
        int32_t code;
        bool text;
    };
    const Case cases[] = {{4, false}, {5, true}, {6, true}};
    for (const Case& c : cases) {
        auto notice = makeCatalogueMessage(BattleMode::kNoticeMessageType);
        notice->fields().setNumber("value", c.code);
        battle->keepNotice(*notice);
        ASSERT_NE(battle->keptNotice(), nullptr);
        EXPECT_EQ(static_cast<const CatalogueMessage*>(battle->keptNotice())->fields().number("value"), c.code);
        EXPECT_EQ(battle->noticeText().isEmpty(), !c.text) << c.code;
    }
}

TEST_F(LocalBattleStartTest, TheStickCentreTrailsAMovedStickTouchAtItsRadius) {
    BattleMode::registerMode();
    ModeManager modes;
    LocalBattleOptions options;
    options.mode = 1;
    options.maxTicks = 20;
    ASSERT_TRUE(startLocalBattle(modes, false, options));
    auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
    ASSERT_TRUE(battle->loadUntilReady());
    ClientBattleManager& manager = *battle->controller;
    BattleControls& controls = manager.controls;
    controls.layout.controlSize = 100.0f; // radius 50
    controls.layout.moveScale = 1.0f;
    controls.controlOption = 0;
    // The centre trails only while the home-entered flag is set, which the device battle's start
    // cleared: as in a battle entered from the home.
    setHomeEntered(true);
    // Both fingers land through the mode manager with their points: the movement half (x < 512) and the
    // attack half.
    const auto touch = [](int id, float x, float y) {
        TouchEvent event;
        event.touchId = id;
        event.x = x;
        event.y = y;
        return event;
    };
    modes.onTouchBeganAt(touch(3, 200.0f, 300.0f));
    modes.onTouchBeganAt(touch(4, 800.0f, 300.0f));
    ASSERT_EQ(controls.stickTouchId, 3);
    ASSERT_EQ(controls.secondTouchId, 4);
    // The stick's map position is the arena point the world layer shows under the finger.
    const auto mapXUnder = [&manager](float x, float y) {
        int32_t mx = -1, my = -1;
        EXPECT_TRUE(manager.screenPointToLogic(x, y, mx, my));
        return mx;
    };
    EXPECT_EQ(controls.stickWorldPosition[0], mapXUnder(200.0f, 300.0f));
    EXPECT_FLOAT_EQ(controls.stickAnchor[0], 200.0f);
    struct Case {
        int id;
        float x, y;
        float centreX, centreY;
    };
    const Case cases[] = {
        {3, 230.0f, 340.0f, 200.0f, 300.0f}, // within the radius: the centre stays
        {3, 330.0f, 300.0f, 280.0f, 300.0f}, // beyond: dragged to 50 behind the finger
        {7, 500.0f, 500.0f, 280.0f, 300.0f}, // another touch changes nothing
        {4, 810.0f, 320.0f, 280.0f, 300.0f}, // the attack finger is only tracked
    };
    for (const Case& c : cases) {
        modes.onTouchMovedAt(touch(c.id, c.x, c.y)); // through the mode manager and the battle mode
        EXPECT_NEAR(controls.stickAnchor[0], c.centreX, 1e-3) << c.id << " " << c.x;
        EXPECT_NEAR(controls.stickAnchor[1], c.centreY, 1e-3) << c.id << " " << c.x;
    }
    EXPECT_FLOAT_EQ(controls.secondTouchPosition[1], 320.0f);
    EXPECT_EQ(controls.stickWorldPosition[0], mapXUnder(330.0f, 300.0f));
    // With the keep-centre option the centre stays where the finger landed.
    controls.controlOption = 1;
    modes.onTouchMovedAt(touch(3, 500.0f, 300.0f));
    EXPECT_NEAR(controls.stickAnchor[0], 280.0f, 1e-3);
    // Without the home-entered flag (a battle simulated on the device) the centre stays as well.
    controls.controlOption = 0;
    setHomeEntered(false);
    modes.onTouchMovedAt(touch(3, 500.0f, 300.0f));
    EXPECT_NEAR(controls.stickAnchor[0], 280.0f, 1e-3);
    // A map conversion gives the logic point under the finger.
    controls.screenToMap = [](float x, float y, int32_t& mx, int32_t& my) {
        mx = static_cast<int32_t>(x) * 10;
        my = static_cast<int32_t>(y) * 10;
    };
    modes.onTouchMovedAt(touch(3, 100.0f, 50.0f));
    EXPECT_EQ(controls.stickWorldPosition[0], 1000);
    EXPECT_EQ(controls.stickWorldPosition[1], 500);
    // The fingers lift through the mode manager.
    modes.onTouchEndedAt(touch(3, 100.0f, 50.0f));
    EXPECT_EQ(controls.stickTouchId, -1);
    EXPECT_FALSE(controls.moveActive);
    // A watched battle: only the free camera follows the finger, and only once it no longer follows the
    // battle; the stick stays.
    battle->battleState->viewerKind = 1;
    controls.stickTouchId = 3;
    controls.controlOption = 0;
    const float centre = controls.stickAnchor[0];
    TouchEvent moved = touch(3, 900.0f, 0.0f);
    EXPECT_FALSE(manager.onTouchMove(moved)); // no free camera yet: nothing happens
    manager.freeCamera = std::make_unique<FreeCameraView>();
    FreeCameraView& free = *manager.freeCamera;
    free.viewX = 500.0f;
    free.contentWidth = free.contentHeight = 5000.0f;
    manager.freeCameraTouchId = 3;
    manager.freeCameraTouchPoint[0] = 800.0f;
    manager.freeCameraTouchPoint[1] = 0.0f;
    manager.followCamera = true;
    manager.onTouchMove(moved);
    EXPECT_FLOAT_EQ(free.viewX, 500.0f); // following the battle: no drag
    manager.followCamera = false;
    manager.viewScale = 1.0f;
    EXPECT_FALSE(manager.onTouchMove(moved));
    EXPECT_FLOAT_EQ(free.viewX, 400.0f); // dragged 100 pixels right: the view moves left
    EXPECT_NEAR(controls.stickAnchor[0], centre, 1e-3);
}

TEST(MirroredViewTest, TheSecondTeamSeesTheArenaFromTheFarEndOutsideTheModesEveryoneSeesAlike) {
    struct Case {
        int32_t team, mode;
        bool mirrored;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, true}, {2, 1, false}, {1, 6, false}, {1, 9, false},
                          {1, 14, false}, {1, 15, false}, {1, 28, false}, {1, 7, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(isMirroredView(c.team, c.mode), c.mirrored) << c.team << " " << c.mode;
    }
}

// The device's own player decides the side: a player of the second team gets the arena turned round, and
// a screen point and an arena point turn into each other both ways on either side.
TEST_F(LocalBattleStartTest, ThePlayerOfTheSecondTeamSeesTheBattleTurnedRound) {
    struct Case {
        int32_t player;
        int32_t team;
        bool mirrored;
    };
    const Case cases[] = {{0, 0, false}, {3, 1, true}};
    for (const Case& c : cases) {
        BattleMode::registerMode();
        Sprite stage; // outlives the battle, whose view leaves it
        ModeManager modes;
        LocalBattleOptions options;
        options.mode = 1;
        options.maxTicks = 20;
        options.localPlayer = c.player;
        ASSERT_TRUE(startLocalBattle(modes, false, options)) << c.player;
        auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
        ASSERT_TRUE(battle->loadUntilReady());
        EXPECT_EQ(battle->battleState->localPlayerIndex, c.player);
        EXPECT_EQ(battle->battleState->localTeam, c.team);
        ClientBattleManager& manager = *battle->controller;
        EXPECT_EQ(manager.mirroredView, c.mirrored);
        EXPECT_EQ(BattleEffect::isViewMirrored(), c.mirrored);
        float time = 0.0f;
        for (int frame = 0; frame < 5; ++frame) {
            time += 0.05f;
            modes.update(time, 0.05f);
        }
        EXPECT_EQ(manager.view->isMirrored(), c.mirrored);
        // The 3-D world is made turned round with the battle: its light comes from the far end's left, so
        // that shadows fall toward the same screen corner on either side.
        EXPECT_EQ(battleMirrored, c.mirrored);
        manager.showViewIn(stage); // the 3-D world is made as the view goes on the stage
        const std::shared_ptr<WorldView> world = manager.view->worldView();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->arenaMirrored(), c.mirrored);
        const float light = 1.0f / std::sqrt(11.0f);
        EXPECT_NEAR(world->direction().x, c.mirrored ? light : -light, 1e-6f);
        EXPECT_NEAR(world->direction().y, c.mirrored ? light : -light, 1e-6f);
        EXPECT_NEAR(world->direction().z, -3.0f * light, 1e-6f);
        // The own character's snapshots are the device's own player's.
        const ClientCharacterObject* own = battle->battleState->getLocalCharacter();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->team, c.team);
        const TileMap* map = battle->arenaMap();
        ASSERT_NE(map, nullptr);
        const int32_t w = map->widthUnits(), h = map->heightUnits();
        const int32_t points[][2] = {{600, 900}, {w / 2, h / 2}, {1, 1}, {w - 2, h - 2}, {own->x, own->y}};
        for (const auto& p : points) {
            float sx = 0.0f, sy = 0.0f, ex = 0.0f, ey = 0.0f;
            ASSERT_TRUE(manager.logicToScreenPoint(p[0], p[1], sx, sy));
            ASSERT_TRUE(manager.logicToScreenPoint(p[0] + 300, p[1] + 300, ex, ey));
            // A tile east and south goes right and down, or seen from the far end left and up, by 48 x 36
            // world-layer units at the layer's scale across and down.
            const Matrix2x3& layer = manager.view->worldLayer.getMatrix();
            EXPECT_GT(layer.a, 0.0f);
            EXPECT_GT(layer.d, 0.0f);
            EXPECT_NEAR(ex - sx, (c.mirrored ? -48.0f : 48.0f) * layer.a, 0.01f) << p[0] << "," << p[1];
            EXPECT_NEAR(ey - sy, (c.mirrored ? -36.0f : 36.0f) * layer.d, 0.01f) << p[0] << "," << p[1];
            int32_t x = -1, y = -1;
            ASSERT_TRUE(manager.screenPointToLogic(sx, sy, x, y));
            EXPECT_NEAR(x, p[0], 1) << p[0] << "," << p[1];
            EXPECT_NEAR(y, p[1], 1) << p[0] << "," << p[1];
        }
        // A screen point off the arena comes back clamped onto it: on the far side the screen's top-left
        // corner lies beyond the arena's far corner.
        float cornerX = 0.0f, cornerY = 0.0f;
        ASSERT_TRUE(manager.logicToScreenPoint(0, 0, cornerX, cornerY));
        const float away = c.mirrored ? 5000.0f : -5000.0f;
        int32_t x = -1, y = -1;
        ASSERT_TRUE(manager.screenPointToLogic(cornerX + away, cornerY + away, x, y));
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 1);
        battle->leave();
        modes.update(time + 0.05f, 0.05f);
    }
    EXPECT_FALSE(BattleEffect::isViewMirrored()) << "the side goes with the battle";
    EXPECT_FALSE(battleMirrored) << "the 3-D world's side goes with the battle";
}

} // namespace
} // namespace ql::test
