#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "SampleDataTest.h"

#include "../battle/BattleTestSupport.h"

#include "battle/TileMap.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/WallEdge.h"
#include "render/ScreenMetrics.h"
#include "render/device/null/NullContext.h"
#include "ui/DrawContext.h"
#include "ui/Stage.h"
#include "views3d/BattleSceneView.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

TouchEvent touch(int id, float x, float y) {
    TouchEvent event;
    event.touchId = id;
    event.x = event.startX = event.previousX = x;
    event.y = event.startY = event.previousY = y;
    return event;
}

// The screen size the platform reports, set for one test and put back after it.
class ScreenSizeScope {
public:
    ScreenSizeScope(int width, int height) : width_(getScreenWidth()), height_(getScreenHeight()) {
        setScreenSize(width, height);
    }
    ~ScreenSizeScope() { setScreenSize(width_, height_); }

private:
    int width_, height_;
};

// A played device battle run until the own character is on the map.
class BattleViewMatricesTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(untilOwnCharacter(), nullptr);
    }
    // The logic point the camera is centred on, from the focus (world-layer units).
    void centre(int32_t& x, int32_t& y) const {
        x = static_cast<int32_t>(std::lround(manager->cameraFocus[0] / 0.16f));
        y = static_cast<int32_t>(std::lround(manager->cameraFocus[1] / 0.12f)) + 280;
    }
};

TEST_F(BattleViewMatricesTest, TheCameraLooksDownAtTheFocusAndNearerPointsSitLower) {
    const ScreenSizeScope screen(1024, 576);
    manager->safeInsets[0] = manager->safeInsets[2] = 0.0f;
    manager->updateViewMatrices();
    const ClientBattleManager::ViewCamera& c = manager->viewCamera;
    ASSERT_TRUE(c.valid);
    EXPECT_FLOAT_EQ(c.fieldOfView, 15.0f);
    // 36 degrees from the vertical: the eye is behind the target down the map and above it.
    EXPECT_LT(c.eye.y, c.target.y);
    EXPECT_NEAR(std::atan2(c.target.y - c.eye.y, c.eye.z) * 180.0f / 3.14159265f, 36.0f, 0.01f);
    int32_t x = 0, y = 0;
    centre(x, y);
    float sx = 0.0f, sy = 0.0f;
    manager->projectToScreen(x, y, 0, sx, sy);
    EXPECT_NEAR(sx, 512.0f, 1.0f);
    EXPECT_NEAR(sy, 288.0f, 1.0f);
    // Down the map (toward the viewer) is lower on the screen; a height is higher; right is right.
    float nearX = 0.0f, nearY = 0.0f, upX = 0.0f, upY = 0.0f, rightX = 0.0f, rightY = 0.0f;
    manager->projectToScreen(x, y + 600, 0, nearX, nearY);
    manager->projectToScreen(x, y, 300, upX, upY);
    manager->projectToScreen(x + 600, y, 0, rightX, rightY);
    EXPECT_GT(nearY, sy + 10.0f);
    EXPECT_LT(upY, sy - 10.0f);
    EXPECT_GT(rightX, sx + 10.0f);
    EXPECT_NEAR(rightY, sy, 1.0f);
    // Zoomed out, the same offset looks smaller.
    const float closeOffset = rightX - sx;
    manager->viewScale = 0.35f;
    manager->updateViewMatrices();
    manager->projectToScreen(x, y, 0, sx, sy);
    manager->projectToScreen(x + 600, y, 0, rightX, rightY);
    EXPECT_LT(rightX - sx, closeOffset * 0.9f);
    // The safe area's left and top insets shift every point by the inset over the content scale.
    manager->safeInsets[0] = 40.0f;
    manager->safeInsets[2] = 20.0f;
    manager->stageContentScale = 2.0f;
    float insetX = 0.0f, insetY = 0.0f;
    manager->projectToScreen(x, y, 0, insetX, insetY);
    EXPECT_NEAR(insetX, sx - 20.0f, 1e-3f);
    EXPECT_NEAR(insetY, sy - 10.0f, 1e-3f);
}

// A wall edge reaches its target as the two ends of the battle's edge line projected through the camera;
// a side without an edge hands nothing.
// The manager's effect holder is over the arena view, runs its timed effects on the frame time and is
// emptied of its owned objects by the manager's extra operation.
TEST_F(BattleViewMatricesTest, TheEffectHolderRunsOnTheFrameAndExtraEmptiesItsObjects) {
    ASSERT_NE(manager->effectHolder, nullptr);
    ASSERT_NE(manager->view, nullptr);
    EXPECT_EQ(manager->effectHolder->view(), &manager->view->tileMapView);
    manager->effectHolder->addTimedEffect(std::make_unique<HeldTimedEffect>(0.05f));
    manager->effectHolder->addObject(std::make_unique<HeldObject>());
    manager->update(0.1f, 0.1f);
    EXPECT_EQ(manager->effectHolder->timedEffectCount(), 0u);
    EXPECT_EQ(manager->effectHolder->objectCount(), 1u);
    manager->extra();
    EXPECT_EQ(manager->effectHolder->objectCount(), 0u);
}

TEST_F(BattleViewMatricesTest, AWallEdgeIsHandedToItsTargetAsTwoProjectedEnds) {
    const ScreenSizeScope screen(1024, 576);
    manager->updateViewMatrices();
    struct Recorder : WallEdgeTarget {
        std::vector<std::array<float, 4>> lines;
        void addWallEdge(float x0, float y0, float x1, float y1) override { lines.push_back({x0, y0, x1, y1}); }
    } target;
    const ScreenProjection camera = [this](float x, float y, float z, float& sx, float& sy) {
        manager->projectToScreen(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z), sx, sy);
    };
    const TileKindSet kinds = testKinds();
    TileMap walls;
    ASSERT_TRUE(walls.load(kinds, "....\n.##.\n....\n", {}, 0));
    ASSERT_TRUE(drawWallEdge(target, walls, camera, 300, 300, 600, 300, 10, 2, 1, 1));
    ASSERT_EQ(target.lines.size(), 1u);
    IntPoint a, b;
    ASSERT_TRUE(buildWallEdgeLine(walls, 300, 300, 600, 300, 10, 2, 1, 1, a, b));
    float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
    manager->projectToScreen(a.x, a.y, 0, ax, ay);
    manager->projectToScreen(b.x, b.y, 0, bx, by);
    EXPECT_EQ(target.lines[0], (std::array<float, 4>{ax, ay, bx, by}));
    EXPECT_GT(bx, ax); // the edge runs to the right on the screen
    EXPECT_FALSE(drawWallEdge(target, walls, camera, 600, 300, 600, 600, 10, 1, 1, 1));
    EXPECT_EQ(target.lines.size(), 1u);
}

TEST_F(BattleViewMatricesTest, TheMirroredSideSeesTheMapFromTheOtherEnd) {
    const ScreenSizeScope screen(1024, 576);
    manager->safeInsets[0] = manager->safeInsets[2] = 0.0f;
    manager->mirroredView = true;
    manager->updateViewMatrices();
    const ClientBattleManager::ViewCamera& c = manager->viewCamera;
    ASSERT_TRUE(c.valid);
    EXPECT_GT(c.eye.y, c.target.y);
    // The target is the focus reflected through the arena: a point beside it down the map is higher.
    const TileMap* map = mode.arenaMap();
    ASSERT_NE(map, nullptr);
    const int32_t x = map->widthUnits() - static_cast<int32_t>(std::lround(manager->cameraFocus[0] / 0.16f));
    const int32_t y = map->heightUnits() - static_cast<int32_t>(std::lround(manager->cameraFocus[1] / 0.12f)) - 280;
    float sx = 0.0f, sy = 0.0f, nearX = 0.0f, nearY = 0.0f;
    manager->projectToScreen(x, y, 0, sx, sy);
    manager->projectToScreen(x, y + 600, 0, nearX, nearY);
    EXPECT_NEAR(sx, 512.0f, 1.0f);
    EXPECT_NEAR(sy, 288.0f, 1.0f);
    EXPECT_LT(nearY, sy - 10.0f);
}

// The 3-D scene draws with the battle camera (heights, toward -z in the render world, turned up), and the
// arena's layer shows the logic plane as the camera does: on either side, at any zoom and through a shake,
// a point of the floor lies where the camera puts it and the picture moves with the camera.
TEST_F(BattleViewMatricesTest, TheSceneDrawsWithTheCameraAndTheArenaLayerFollowsIt) {
    const ScreenSizeScope screen(1024, 576);
    manager->safeInsets[0] = manager->safeInsets[2] = 0.0f;
    manager->controls.layout.screenWidth = 1024.0f;
    manager->controls.layout.screenHeight = 576.0f;
    Stage stage;
    manager->showViewIn(stage.root());
    ASSERT_NE(manager->view, nullptr);
    ASSERT_NE(manager->view->sceneView, nullptr);
    const BattleSceneView& scene = *manager->view->sceneView;
    struct Case {
        bool mirrored;
        float zoom;
        float shakeX;
    };
    float lastSpan = 0.0f;
    for (const Case k : {Case{false, 0.6f, 0.0f}, Case{false, 0.9f, 0.0f}, Case{false, 1.2f, 3.0f},
                         Case{true, 0.9f, 0.0f}, Case{true, 1.2f, -2.0f}}) {
        manager->mirroredView = k.mirrored;
        manager->viewScale = k.zoom;
        manager->view->tileMapView.shakeOffset[0] = k.shakeX;
        manager->view->update(manager->viewFrame());
        manager->updateViewMatrices();
        const ClientBattleManager::ViewCamera& c = manager->viewCamera;
        ASSERT_TRUE(c.valid);
        const Matrix4 sceneView = BattleViewLayers::battleSceneView(c.view);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(scene.getProjection().m[i], c.projection.m[i]);
            EXPECT_FLOAT_EQ(scene.getViewMatrix().m[i], sceneView.m[i]);
        }
        EXPECT_FLOAT_EQ(scene.cameraEye.z, c.eye.z);
        EXPECT_FLOAT_EQ(scene.cameraTarget.y, c.target.y);
        // A render point 100 up (its z -100) is the camera's point 100 up.
        const Vector4 up = (c.projection * sceneView).transformVector4Copy({c.target.x, c.target.y, -100.0f, 1.0f});
        const Vector4 cameraUp = c.viewProjection.transformVector4Copy({c.target.x, c.target.y, 100.0f, 1.0f});
        EXPECT_NEAR(up.y / up.w, cameraUp.y / cameraUp.w, 1e-5f);
        EXPECT_GT(cameraUp.y / cameraUp.w, 0.0f); // above the screen's centre, where the target lies
        // Floor points around the target: the layer shows them where the camera does (to two pixels
        // within two tiles of it: the perspective bends what the flat layer cannot), the target itself
        // exactly.
        const int32_t tx = static_cast<int32_t>(std::lround(c.target.x)), ty = static_cast<int32_t>(std::lround(-c.target.y));
        for (const auto& d : {std::array<int32_t, 2>{0, 0}, {300, 0}, {0, 300}, {-600, -300}}) {
            float lx = 0.0f, ly = 0.0f, px = 0.0f, py = 0.0f;
            ASSERT_TRUE(manager->logicToScreenPoint(tx + d[0], ty + d[1], lx, ly));
            manager->projectToScreen(tx + d[0], ty + d[1], 0, px, py);
            const float tolerance = d[0] == 0 && d[1] == 0 ? 0.05f : 2.0f;
            EXPECT_NEAR(lx, px, tolerance) << k.mirrored << " " << k.zoom << " " << d[0] << "," << d[1];
            EXPECT_NEAR(ly, py, tolerance) << k.mirrored << " " << k.zoom << " " << d[0] << "," << d[1];
        }
        // The zoom moves the picture: a tile spans more of the screen the nearer the camera.
        float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
        manager->logicToScreenPoint(tx, ty, ax, ay);
        manager->logicToScreenPoint(tx + 300, ty, bx, by);
        const float span = std::fabs(bx - ax);
        if (!k.mirrored && lastSpan > 0.0f) {
            EXPECT_GT(span, lastSpan * 1.05f) << k.zoom;
        }
        lastSpan = k.mirrored ? lastSpan : span;
    }
    manager->view->tileMapView.shakeOffset[0] = 0.0f;
}

// The arena's floor layer is drawn as the battle camera sees the floor: away from the target, where the
// layer's flat camera drifts off by pixels, every floor point lands where the camera puts it, on either
// side; and a shape inside the camera's picture that the flat camera would put off the screen is drawn,
// not culled; the scene's ground indicators are laid on that floor the same way.
TEST_F(BattleViewMatricesTest, TheFloorLayerDrawsThroughTheCameraAcrossTheScreen) {
    const ScreenSizeScope screen(1024, 576);
    manager->safeInsets[0] = manager->safeInsets[2] = 0.0f;
    manager->controls.layout.screenWidth = 1024.0f;
    manager->controls.layout.screenHeight = 576.0f;
    Stage stage;
    manager->showViewIn(stage.root());
    ASSERT_NE(manager->view, nullptr);
    BattleViewLayers& view = *manager->view;
    const QuadRect box{0.0f, 0.0f, 1024.0f, 576.0f};
    for (const bool mirrored : {false, true}) {
        manager->mirroredView = mirrored;
        view.update(manager->viewFrame());
        manager->updateViewMatrices();
        ASSERT_TRUE(view.worldLayer.hasFloorCamera());
        const ClientBattleManager::ViewCamera& c = manager->viewCamera;
        const float mapW = view.mapLogicWidth() * BattleViewLayers::kUnitsX;
        const float mapH = view.mapLogicHeight() * BattleViewLayers::kUnitsY;
        const Matrix2x3 layer = view.worldLayer.getMatrix();
        Matrix4 through;
        ASSERT_TRUE(ArenaFloorLayer::pixelsThroughCamera(c.viewProjection, layer, box, mirrored, mapW, mapH, through));
        // A logic floor point as the floor layer draws it: its world-layer place, the layer's camera, then
        // the map through the battle camera.
        const auto drawnAt = [&](int32_t x, int32_t y, float& sx, float& sy) {
            const float ux = static_cast<float>(x) * BattleViewLayers::kUnitsX;
            const float uy = static_cast<float>(y) * BattleViewLayers::kUnitsY;
            float px = 0.0f, py = 0.0f;
            layer.apply(mirrored ? mapW - ux : ux, mirrored ? mapH - uy : uy, px, py);
            const Vector4 v = through.transformVector4Copy({px, py, 0.0f, 1.0f});
            sx = v.x / v.w;
            sy = v.y / v.w;
        };
        const int32_t tx = static_cast<int32_t>(std::lround(c.target.x));
        const int32_t ty = static_cast<int32_t>(std::lround(-c.target.y));
        int onScreen = 0, flatOff = 0;
        for (const auto& d : {std::array<int32_t, 2>{0, 0}, {1800, 0}, {-1800, 900}, {900, -900}, {-2400, -1200},
                              {2400, 1200}, {0, -1500}}) {
            float px = 0.0f, py = 0.0f, fx = 0.0f, fy = 0.0f, lx = 0.0f, ly = 0.0f;
            manager->projectToScreen(tx + d[0], ty + d[1], 0, px, py);
            if (px < 0.0f || py < 0.0f || px > 1024.0f || py > 576.0f) continue;
            ++onScreen;
            drawnAt(tx + d[0], ty + d[1], fx, fy);
            EXPECT_NEAR(fx, px, 0.05f) << mirrored << " " << d[0] << "," << d[1];
            EXPECT_NEAR(fy, py, 0.05f) << mirrored << " " << d[0] << "," << d[1];
            ASSERT_TRUE(manager->logicToScreenPoint(tx + d[0], ty + d[1], lx, ly));
            flatOff += std::hypot(lx - px, ly - py) > 3.0f ? 1 : 0;
        }
        EXPECT_GE(onScreen, 5) << mirrored;
        EXPECT_GE(flatOff, 2) << mirrored << ": the flat camera alone would not show the fault";
    }
    // Up the map from the target to where the camera's picture ends at its top: the flat camera puts that
    // point above the screen.
    manager->mirroredView = false;
    view.update(manager->viewFrame());
    manager->updateViewMatrices();
    const ClientBattleManager::ViewCamera& c = manager->viewCamera;
    const int32_t tx = static_cast<int32_t>(std::lround(c.target.x));
    int32_t y = static_cast<int32_t>(std::lround(-c.target.y));
    for (float sx = 0.0f, sy = 288.0f; sy > 6.0f && y > -100000; y -= 10) {
        manager->projectToScreen(tx, y - 10, 0, sx, sy);
    }
    float lx = 0.0f, ly = 0.0f;
    ASSERT_TRUE(manager->logicToScreenPoint(tx, y, lx, ly));
    ASSERT_LT(ly, -3.0f) << "the flat camera keeps the point on the screen";
    ArenaFloorLayer floor;
    DiscShape disc;
    disc.setRadius(1.0f);
    disc.setColour({1.0f, 1.0f, 1.0f, 1.0f});
    disc.setPosition(static_cast<float>(tx) * BattleViewLayers::kUnitsX, static_cast<float>(y) * BattleViewLayers::kUnitsY);
    floor.addChild(&disc);
    floor.setMatrix(view.worldLayer.getMatrix());
    BatchRenderer renderer(createNullContext());
    DrawContext context;
    context.renderer = &renderer;
    context.viewport = box;
    for (const bool throughCamera : {false, true}) {
        if (throughCamera) {
            floor.setFloorCamera(c.viewProjection, box, false, view.mapLogicWidth() * BattleViewLayers::kUnitsX,
                                 view.mapLogicHeight() * BattleViewLayers::kUnitsY);
        }
        renderer.beginFrame(1024, 576);
        const size_t before = renderer.batchCount();
        floor.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.0f);
        EXPECT_EQ(renderer.batchCount() - before, throughCamera ? 1u : 0u) << throughCamera;
        renderer.endFrame();
    }
    EXPECT_EQ(floor.perspectiveDraws, 1);
    floor.removeChild(&disc);
    // The scene's ground indicators lie on the same floor: the overlay draws them in the perspective too.
    SceneOverlayRenderer& overlay = view.sceneView->overlayRenderer;
    overlay.camera = view.worldLayer.getMatrix();
    const auto giveTo = overlay.floorPerspective;
    for (const bool throughCamera : {false, true}) {
        overlay.floorPerspective = throughCamera ? giveTo : nullptr;
        renderer.beginFrame(1024, 576);
        const size_t before = renderer.batchCount();
        overlay.draw(&disc, static_cast<float>(tx), -static_cast<float>(y), 0.0f, false, SceneOverlayRenderer::kDecalSlot);
        overlay.flushLayer(0, context, Matrix2x3{}, ColorTransform{}, 0, 0.0f);
        EXPECT_EQ(renderer.batchCount() - before, throughCamera ? 1u : 0u) << throughCamera;
        renderer.endFrame();
    }
    EXPECT_EQ(overlay.perspectiveFlushes, 1);
}

TEST_F(BattleViewMatricesTest, APointBehindTheEyeLandsOnTheBorderNeverInside) {
    const ScreenSizeScope screen(1024, 576);
    manager->safeInsets[0] = manager->safeInsets[2] = 0.0f;
    manager->updateViewMatrices();
    int32_t x = 0, y = 0;
    centre(x, y);
    // Far above and behind the eye.
    float sx = 0.0f, sy = 0.0f;
    manager->projectToScreen(x + 100, y + 40000, 60000, sx, sy);
    const bool inside = sx > 0.5f && sx < 1023.5f && sy > 0.5f && sy < 575.5f;
    EXPECT_FALSE(inside) << sx << "," << sy;
}

TEST_F(BattleViewMatricesTest, TheFieldOfViewWidensOnScreensTallerThanSixteenByNine) {
    const struct {
        int width, height;
        float fieldOfView, uiScale;
    } cases[] = {
        {1024, 576, 15.0f, 1.0f},
        {2048, 1152, 15.0f, 2.0f},
        {2400, 1080, 15.0f, 1.875f}, // wider than 16:9: the height sets the UI scale
        {1024, 768, 2.0f * std::atan(0.75f / 0.5625f * 0.1316525f) * 180.0f / 3.14159265f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const ScreenSizeScope screen(c.width, c.height);
        manager->updateViewMatrices();
        EXPECT_NEAR(manager->viewCamera.fieldOfView, c.fieldOfView, 1e-3f);
        EXPECT_NEAR(manager->viewCamera.uiScale, c.uiScale, 1e-4f);
    }
}

TEST_F(BattleViewMatricesTest, ANewRollTurnsTheViewOverFiftyMilliseconds) {
    // The shown set's roll, on the battle's playback clock.
    ASSERT_NE(state->currentSet, nullptr);
    state->currentSet->viewRoll = 90;
    state->playbackMs = 5000;
    manager->update(0.01f, 0.01f); // the roll starts from the angle the camera had
    EXPECT_NEAR(manager->viewCamera.roll, 0.0f, 0.5f);
    state->playbackMs = 5025;
    manager->update(0.025f, 0.025f);
    EXPECT_NEAR(manager->viewCamera.roll, 45.0f, 1.0f);
    state->playbackMs = 5075;
    manager->update(0.05f, 0.05f);
    EXPECT_FLOAT_EQ(manager->viewCamera.roll, 90.0f);
    EXPECT_TRUE(manager->viewCamera.valid);
}

// A watched battle (spectating, a replay) takes the pulse at the soft scale; a played one at the usual.
TEST_F(SampleDataTest, AWatchedBattlePulsesAtTheSoftScale) {
    const struct {
        int32_t viewerKind;
        bool soft;
        float pulse; // effectPulse for a pulse value of 4
    } cases[] = {{0, false, 0.4f}, {1, true, 0.14f}, {2, true, 0.14f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "viewer kind " << k.viewerKind);
        BattleMode mode;
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 100;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        mode.battleState->viewerKind = k.viewerKind;
        ASSERT_TRUE(mode.loadUntilReady());
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->softPulseScale, k.soft);
        manager->pulseValue = 4.0f;
        EXPECT_NEAR(manager->effectPulse(), k.pulse, 1e-5f);
        manager->pulseValue = 0.0f;
        mode.leave();
    }
}

// A watched device battle: its manager has the free camera.
class FreeCameraTouchTest : public SampleDataTest {
protected:
    void SetUp() override {
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 200;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        mode.battleState->viewerKind = 1;
        ASSERT_TRUE(mode.loadUntilReady());
        manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->freeCamera, nullptr);
        for (int frame = 0; frame < 40; ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        ASSERT_GE(manager->cameraFocus[0], 0.0f);
    }
    void TearDown() override { mode.leave(); }
    void frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) {
            time += dt;
            mode.update(time, dt);
        }
    }

    BattleMode mode;
    ClientBattleManager* manager = nullptr;
    float time = 0.0f;
};

TEST_F(FreeCameraTouchTest, ATouchLetsGoOfTheBattleAndADragMovesTheView) {
    const FreeCameraView& free = *manager->freeCamera;
    const float focusX = manager->cameraFocus[0], focusY = manager->cameraFocus[1];
    mode.onTouchBeganAt(touch(1, 500.0f, 300.0f));
    EXPECT_FALSE(manager->followCamera);
    EXPECT_TRUE(free.scrolling());
    // The scroll reaches where the view looked within 0.1 s.
    manager->update(0.05f, 0.05f);
    EXPECT_TRUE(free.scrolling());
    manager->update(0.06f, 0.06f);
    EXPECT_FALSE(free.scrolling());
    EXPECT_NEAR(manager->cameraFocus[0], focusX, 0.5f);
    EXPECT_NEAR(manager->cameraFocus[1], focusY, 0.5f);
    // Dragging right and down by 40 and 30 pixels shows what lies left and up of it.
    const float zoom = manager->viewScale;
    mode.onTouchMovedAt(touch(1, 540.0f, 330.0f));
    manager->update(0.016f, 0.016f);
    EXPECT_NEAR(manager->cameraFocus[0], focusX - 40.0f / zoom, 0.5f);
    EXPECT_NEAR(manager->cameraFocus[1], focusY - 30.0f / zoom, 0.5f);
    mode.onTouchEndedAt(touch(1, 540.0f, 330.0f));
    EXPECT_EQ(manager->freeCameraTouchId, -1);
    // A move of a finger that is not dragging it leaves the view.
    const float keptX = manager->cameraFocus[0];
    mode.onTouchMovedAt(touch(2, 900.0f, 100.0f));
    manager->update(0.016f, 0.016f);
    EXPECT_FLOAT_EQ(manager->cameraFocus[0], keptX);
    // Back to following: the view starts from where the free camera left it, at the base zoom.
    manager->viewScaleTarget = 0.3f;
    manager->toggleFreeCamera();
    EXPECT_TRUE(manager->followCamera);
    EXPECT_FLOAT_EQ(manager->cameraFocus[0], keptX);
    EXPECT_FLOAT_EQ(manager->viewScaleTarget, manager->baseZoom);
    EXPECT_EQ(manager->freeCameraToggles, 2);
}

TEST_F(FreeCameraTouchTest, TheNextPlayerButtonGivesTheViewBackFromTheFreeCameraAndPicksNoOne) {
    ASSERT_NE(manager->battleScreen, nullptr);
    const FreeCameraView& free = *manager->freeCamera;
    mode.onTouchBeganAt(touch(1, 500.0f, 300.0f)); // the free camera scrolls to where the view looked
    ASSERT_FALSE(manager->followCamera);
    ASSERT_TRUE(free.scrolling());
    manager->viewScaleTarget = 0.3f;
    const int32_t watched = mode.battleState->watchedPlayerIndex;
    manager->battleScreen->onButtonPressed(BattleScreen::kNextWatchedButton);
    EXPECT_TRUE(manager->followCamera);
    EXPECT_FALSE(free.scrolling()) << "the running scroll stops";
    EXPECT_EQ(manager->freeCameraTouchId, -1);
    EXPECT_FLOAT_EQ(manager->viewScaleTarget, manager->baseZoom);
    EXPECT_FLOAT_EQ(manager->cameraFocus[0], free.viewX - manager->freeCameraOrigin[0]);
    EXPECT_EQ(mode.battleState->watchedPlayerIndex, watched) << "the press only toggled the camera";
    EXPECT_EQ(manager->freeCameraToggles, 2);
}

TEST_F(FreeCameraTouchTest, NoSwitchWhileTheCountdownRunsOrAfterTheSeekPanelsFaded) {
    // The countdown is still running: the touch changes nothing.
    manager->introCountdownEnabled = true;
    manager->introLength = 1000.0f;
    mode.onTouchBeganAt(touch(1, 500.0f, 300.0f));
    mode.onTouchEndedAt(touch(1, 500.0f, 300.0f));
    EXPECT_TRUE(manager->followCamera);
    manager->introCountdownEnabled = false;
    // A replay whose seek panels have faded: the first touch only wakes them, the next switches.
    ASSERT_NE(manager->battleScreen, nullptr);
    mode.battleState->viewerKind = 2;
    manager->battleScreen->seekPanelIdleTime = ClientBattleManager::kSeekPanelIdleDelay + 1.0f;
    mode.onTouchBeganAt(touch(1, 500.0f, 300.0f));
    mode.onTouchEndedAt(touch(1, 500.0f, 300.0f));
    EXPECT_TRUE(manager->followCamera);
    EXPECT_LE(manager->battleScreen->seekPanelIdleTime, ClientBattleManager::kSeekPanelIdleDelay);
    mode.onTouchBeganAt(touch(1, 500.0f, 300.0f));
    EXPECT_FALSE(manager->followCamera);
    // Once the outcome is known a touch no longer switches back and forth.
    manager->toggleFreeCamera();
    mode.battleState->battleOutcome = 1;
    mode.onTouchBeganAt(touch(3, 500.0f, 300.0f));
    EXPECT_TRUE(manager->followCamera);
    mode.battleState->battleOutcome = -1;
}

TEST_F(PlayerDeviceBattleTest, APlayedBattleHasNoFreeCameraToSwitchTo) {
    ASSERT_EQ(manager->freeCamera, nullptr);
    manager->toggleFreeCamera();
    EXPECT_TRUE(manager->followCamera);
    EXPECT_EQ(manager->freeCameraToggles, 0);
    // The touch drives the movement stick instead.
    mode.onTouchBeganAt(touch(1, 150.0f, 400.0f));
    EXPECT_EQ(manager->controls.stickTouchId, 1);
    EXPECT_TRUE(manager->followCamera);
    mode.onTouchEndedAt(touch(1, 150.0f, 400.0f));
}

} // namespace
} // namespace ql::test
