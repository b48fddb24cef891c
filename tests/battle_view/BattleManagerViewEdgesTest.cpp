#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SampleDataTest.h"

#include "app/SoundManager.h"
#include "battle/TileMap.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/BattleViewLayers.h"
#include "render/ScreenMetrics.h"

// The battle manager at the edges of its view: what its start places, what its end stops, the bands and
// the safe area the camera keeps clear of, and the world layer's own turn.

namespace ql::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The screen point (pixels) of a homogeneous box point.
void perspectiveDivide(const Vector4& v, float& x, float& y) {
    x = v.x / v.w;
    y = v.y / v.w;
}

using BattleManagerViewEdgesTest = PlayerDeviceBattleTest;

TEST_F(BattleManagerViewEdgesTest, TheBattlesMusicEndsWithTheManagerNotWithTheLeave) {
    const GameData* row = DataTables::findInTable(String(BattleHud::kOvertimeMusic), 12, nullptr);
    ASSERT_NE(row, nullptr);
    SoundManager::instance().playMusic(row); // as the screen's result music starts
    ASSERT_EQ(SoundManager::instance().currentMusic(), row);
    mode.leave(); // the effects stop; the result music plays on over the popup
    EXPECT_EQ(SoundManager::instance().currentMusic(), row);
    mode.controller.reset();
    EXPECT_EQ(getClientBattleManager(), nullptr);
    EXPECT_EQ(SoundManager::instance().currentMusic(), nullptr);
    EXPECT_TRUE(SoundManager::instance().currentMusicPath().isEmpty());
}

// The start places the camera on what it follows before any frame runs. A state whose content already
// holds the own character (as a battle joined while it runs): a manager made and started on it looks at
// the character at once, kept over the arena, and its view matrices look there too.
TEST_F(BattleManagerViewEdgesTest, TheCameraIsPlacedBeforeTheFirstFrame) {
    const ClientCharacterObject* own = untilOwnCharacter();
    ASSERT_NE(own, nullptr);
    mode.controller->leave();
    mode.controller.reset();
    mode.controller = std::make_unique<ClientBattleManager>(mode);
    manager = mode.controller.get();
    EXPECT_FLOAT_EQ(manager->cameraFocus[0], -1.0f);
    manager->enter();
    EXPECT_EQ(manager->frames, 0);
    const float placed[2] = {manager->cameraFocus[0], manager->cameraFocus[1]};
    EXPECT_GE(placed[0], 0.0f);
    EXPECT_GE(placed[1], 0.0f);
    ASSERT_TRUE(manager->viewCamera.valid);
    EXPECT_TRUE(manager->view->hasBattleCamera());
    // Where a camera never placed jumps to on a frame of its own.
    manager->cameraFocus[0] = manager->cameraFocus[1] = -1.0f;
    manager->update(0.0f, 0.0f);
    EXPECT_NEAR(manager->cameraFocus[0], placed[0], 0.01f);
    EXPECT_NEAR(manager->cameraFocus[1], placed[1], 0.01f);
}

// The battle screen's top bar is the band the view leaves out at the top: a focus held at the arena's top
// edge moves by the band's height away from it, one held at the bottom edge toward it.
TEST_F(BattleManagerViewEdgesTest, TheScreensTopBarIsTheBandTheCameraLeavesOut) {
    ClientCharacterObject* own = untilOwnCharacter();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(manager->battleScreen, nullptr);
    const TileMap* map = mode.arenaMap();
    ASSERT_NE(map, nullptr);
    manager->mirroredView = false;
    manager->zoomedOut = false;
    const int32_t x = own->x, y = own->y;
    constexpr float kBand = 30.0f;
    const struct {
        const char* what;
        int32_t y;
        float shift;
    } cases[] = {{"at the top edge", 300, -kBand}, {"at the bottom edge", map->heightUnits() - 300, kBand}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float seen[2] = {0.0f, 0.0f};
        for (int i = 0; i < 2; ++i) {
            manager->battleScreen->topBarHeight = i == 0 ? 0.0f : kBand;
            own->setPosition(x, c.y, 0);
            manager->cameraFocus[0] = manager->cameraFocus[1] = -1.0f; // it jumps onto the focus
            manager->update(0.016f, 0.016f);
            EXPECT_FLOAT_EQ(manager->topHudHeight, manager->battleScreen->topBarHeight);
            seen[i] = manager->cameraFocus[1];
        }
        // Held by the clamp: the unclamped focus lies beyond the edge in both.
        EXPECT_NE(seen[0], static_cast<float>(c.y) * 0.12f - ClientBattleManager::kCameraLift);
        EXPECT_NEAR(seen[1] - seen[0], c.shift, 0.01f);
    }
    manager->battleScreen->topBarHeight = 0.0f;
    own->setPosition(x, y, 0);
}

// A spectator's free camera is as large as the safe area of the screen it is shown on.
using BattleManagerFreeCameraTest = SampleDataTest;

TEST_F(BattleManagerFreeCameraTest, TheFreeCameraTakesTheSafeAreasSize) {
    const struct {
        const char* what;
        int width, height, sideInset;
    } cases[] = {{"a wide phone with a notch", 2436, 1125, 132}, {"a plain 16:9 screen", 1920, 1080, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setScreenSize(c.width, c.height);
        setSafeAreaLeftOverride(c.sideInset);
        setSafeAreaRightOverride(c.sideInset);
        const ViewMetrics metrics = stageViewMetrics();
        {
            LocalBattleOptions options;
            options.mode = localBattleModes().front();
            options.seed = 4;
            options.maxTicks = 200;
            BattleMode mode;
            mode.enter();
            ASSERT_TRUE(mode.createLocalBattle(options));
            mode.battleState->viewerKind = 1;
            ASSERT_TRUE(mode.loadUntilReady());
            ClientBattleManager* manager = getClientBattleManager();
            ASSERT_NE(manager, nullptr);
            ASSERT_NE(manager->freeCamera, nullptr);
            const FreeCameraView& free = *manager->freeCamera;
            EXPECT_FLOAT_EQ(free.viewWidth, metrics.usableWidth());
            EXPECT_FLOAT_EQ(free.viewHeight, metrics.usableHeight());
            const float halfMap = static_cast<float>(mode.arenaMap()->heightUnits() / 2) * 0.12f;
            EXPECT_FLOAT_EQ(free.viewY, halfMap - metrics.usableHeight() * 0.5f + 100.0f);
            mode.leave();
        }
        setSafeAreaLeftOverride(-1);
        setSafeAreaRightOverride(-1);
        setScreenSize(0, 0);
    }
}

// The target marker is the battle layout's clip, drawn where the plain disc was: on the auto-aim target, and
// gone with it.
TEST_F(BattleManagerViewEdgesTest, TheTargetMarkerIsTheLayoutsClip) {
    ASSERT_NE(manager->battleScreen, nullptr);
    ASSERT_TRUE(manager->battleScreen->layoutBuilt());
    BattleViewLayers& view = *manager->view;
    ASSERT_NE(view.targetMarkerClip, nullptr);
    EXPECT_EQ(&view.shownTargetMarker(), view.targetMarkerClip.get());
    BattleViewFrame f;
    f.hasOwn = true;
    f.ownX = 1000;
    f.ownY = 1000;
    for (const bool target : {true, false}) {
        SCOPED_TRACE(target);
        f.hasTarget = target;
        f.targetX = 1500;
        f.targetY = 1800;
        view.update(f);
        EXPECT_EQ(view.targetMarkerClip->isVisible(), target);
        EXPECT_FALSE(view.targetMarker.isVisible()) << "the disc stands in only without the clip";
        if (target) {
            EXPECT_EQ(view.targetAnchor.x, 1500);
            EXPECT_EQ(view.targetAnchor.y, 1800);
        }
    }
    // A view given no clip keeps the disc.
    BattleViewLayers bare(false, false);
    bare.useTargetMarkerClip(nullptr);
    EXPECT_EQ(&bare.shownTargetMarker(), &bare.targetMarker);
}

// The layer's turn is one map of the screen: the flat layer, the battle camera's layer matrix and the floor
// drawn through the camera's perspective all show a layer point at the same turned place.
TEST(BattleViewTurnTest, TheLayerTurnIsTheSameForTheFlatLayerTheFloorAndTheCamera) {
    constexpr float w = 1024.0f, h = 576.0f;
    const Vector3 target{2700.0f, -4000.0f, 0.0f};
    const Vector3 eye{target.x, target.y - 0.5877852f * 14000.0f, 0.809017f * 14000.0f};
    const Matrix4 viewProjection = Matrix4::perspective(15.0f, w / h, 1000.0f, 30000.0f) *
                                   Matrix4::lookAt(eye, target, {0.0f, 0.0f, 1.0f});
    const float mapW = 5400.0f * 0.16f, mapH = 9900.0f * 0.12f;
    const struct {
        float degrees, scale;
    } cases[] = {{0.0f, 1.0f}, {90.0f, 1.0f}, {30.0f, 1.5f}, {-45.0f, 0.8f}};
    Matrix2x3 plain;
    ASSERT_TRUE(BattleViewLayers::layerCameraFor(viewProjection, target, w, h, false, mapW, mapH, plain));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Matrix2x3 turn = BattleViewLayers::screenTurn(c.degrees, c.scale, w, h);
        // About the middle of the screen, by the angle, at the scale.
        float mx = 0.0f, my = 0.0f, px = 0.0f, py = 0.0f;
        turn.apply(w * 0.5f, h * 0.5f, mx, my);
        EXPECT_NEAR(mx, w * 0.5f, 1e-3f);
        EXPECT_NEAR(my, h * 0.5f, 1e-3f);
        turn.apply(w * 0.5f + 100.0f, h * 0.5f, px, py);
        const float radians = c.degrees * kPi / 180.0f;
        EXPECT_NEAR(px, w * 0.5f + 100.0f * c.scale * std::cos(radians), 1e-2f);
        EXPECT_NEAR(py, h * 0.5f + 100.0f * c.scale * std::sin(radians), 1e-2f);
        // The camera's layer matrix with the turn in its projection is the turned plain one.
        const Matrix4 turned = BattleViewLayers::clipTurn(c.degrees, c.scale, w, h) * viewProjection;
        Matrix2x3 layer;
        ASSERT_TRUE(BattleViewLayers::layerCameraFor(turned, target, w, h, false, mapW, mapH, layer));
        const Matrix2x3 expected = Matrix2x3::concat(turn, plain);
        EXPECT_NEAR(layer.a, expected.a, 1e-3f);
        EXPECT_NEAR(layer.b, expected.b, 1e-3f);
        EXPECT_NEAR(layer.c, expected.c, 1e-3f);
        EXPECT_NEAR(layer.d, expected.d, 1e-3f);
        EXPECT_NEAR(layer.tx, expected.tx, 0.05f);
        EXPECT_NEAR(layer.ty, expected.ty, 0.05f);
        // The floor in perspective: a layer point away from the target lands where the plain floor's
        // point, turned, does.
        Matrix4 plainFloor, turnedFloor;
        const QuadRect screen{0.0f, 0.0f, w, h};
        ASSERT_TRUE(ArenaFloorLayer::pixelsThroughCamera(viewProjection, plain, screen, false, mapW, mapH, plainFloor));
        ASSERT_TRUE(ArenaFloorLayer::pixelsThroughCamera(turned, layer, screen, false, mapW, mapH, turnedFloor));
        const float lx = target.x * 0.16f + 150.0f, ly = -target.y * 0.12f + 90.0f;
        float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f, qx = 0.0f, qy = 0.0f;
        plain.apply(lx, ly, qx, qy);
        perspectiveDivide(plainFloor.transformVector4Copy({qx, qy, 0.0f, 1.0f}), ax, ay);
        turn.apply(ax, ay, ax, ay);
        layer.apply(lx, ly, qx, qy);
        perspectiveDivide(turnedFloor.transformVector4Copy({qx, qy, 0.0f, 1.0f}), bx, by);
        EXPECT_NEAR(bx, ax, 0.05f);
        EXPECT_NEAR(by, ay, 0.05f);
    }
}

// The eased turn and scale of the world layer reach the drawn layer and the 3-D world: a step across the
// arena turns on the screen by the angle and grows by the scale.
TEST_F(BattleManagerViewEdgesTest, TheManagersLayerTurnReachesTheWorldLayerAndTheWorld) {
    untilOwnCharacter();
    ASSERT_NE(manager->view, nullptr);
    const float w = manager->controls.layout.screenWidth, h = manager->controls.layout.screenHeight;
    const auto step = [&](float& dx, float& dy, float& px, float& py) {
        // Across the layer, and through the projection the 3-D world is drawn with.
        const Matrix2x3& m = manager->view->worldLayer.getMatrix();
        dx = m.a;
        dy = m.b;
        const Matrix4 p = manager->view->shownProjection(w, h);
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        perspectiveDivide(p.transformVector4Copy({2700.0f, -4000.0f, 0.0f, 1.0f}), x0, y0);
        perspectiveDivide(p.transformVector4Copy({2800.0f, -4000.0f, 0.0f, 1.0f}), x1, y1);
        px = (x1 - x0) * w * 0.5f;
        py = -(y1 - y0) * h * 0.5f;
    };
    float before[4], after[4];
    for (int i = 0; i < 200; ++i) { // the zoom and the focus settle
        manager->update(0.05f, 0.05f);
    }
    step(before[0], before[1], before[2], before[3]);
    manager->layerAngle = manager->layerAngleTarget = 90.0f;
    manager->layerScale = manager->layerScaleTarget = 2.0f;
    for (int i = 0; i < 2; ++i) { // the layer takes it this frame, the battle camera as the frame ends
        manager->update(0.016f, 0.016f);
    }
    step(after[0], after[1], after[2], after[3]);
    for (int pair = 0; pair < 2; ++pair) {
        SCOPED_TRACE(pair == 0 ? "the world layer" : "the 3-D world");
        const float bx = before[2 * pair], by = before[2 * pair + 1], ax = after[2 * pair], ay = after[2 * pair + 1];
        const float turned = std::atan2(ay, ax) - std::atan2(by, bx);
        const float wrapped = std::remainder(turned, 2.0f * kPi);
        EXPECT_NEAR(wrapped * 180.0f / kPi, 90.0f, 1.0f);
        EXPECT_NEAR(std::hypot(ax, ay) / std::hypot(bx, by), 2.0f, 0.02f);
    }
    manager->layerAngle = manager->layerAngleTarget = 0.0f;
    manager->layerScale = manager->layerScaleTarget = 1.0f;
}

} // namespace
} // namespace ql::test
