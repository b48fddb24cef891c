#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "StageImageSupport.h"
#include "TestSupport.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "data/ResourceRegistry.h"
#include "ui/ClipFile.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "views3d/BattleSceneView.h"

// The battle view drawn on the OpenGL ES device and read back: the arena's tiles around the camera's
// focus, the aim indicators while the attack stick aims, the target marker, the mode line, the intro's
// ring and the hit flash; the battle screen's panels above it.

namespace ql::test {
namespace {

constexpr uint32_t kWidth = 128;
constexpr uint32_t kHeight = 96;

class BattleViewImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override { device_ = makeGlDevice(); }
    void TearDown() override {
        if (device_) device_->shutdown();
    }

    RgbaImage draw(Stage& stage) { return drawStageImage(device_, stage, kWidth, kHeight); }

    // The first local battle (seed 4) entered, loaded and played for four seconds, past its intro.
    // Null when the battle cannot start.
    static ClientBattleManager* playPastTheIntro(BattleMode& mode, float& time) {
        mode.enter();
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 200;
        if (!mode.createLocalBattle(options) || !mode.loadUntilReady() || mode.controller == nullptr) {
            return nullptr;
        }
        ClientBattleManager& manager = *mode.controller;
        manager.controls.layout.screenWidth = kWidth;
        manager.controls.layout.screenHeight = kHeight;
        for (int frame = 0; frame < 140; ++frame) { // past the intro's 6 s
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        return &manager;
    }

    std::shared_ptr<GlContext> device_;
};

std::array<int, 4> pixel(const RgbaImage& image, float x, float y) {
    const uint32_t px = static_cast<uint32_t>(std::clamp(x, 0.0f, static_cast<float>(image.width - 1)));
    const uint32_t py = static_cast<uint32_t>(std::clamp(y, 0.0f, static_cast<float>(image.height - 1)));
    const uint8_t* p = &image.pixels[(static_cast<size_t>(py) * image.width + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool blueish(const std::array<int, 4>& c) { return c[2] > 200 && c[2] > c[0] + 100; }
// The aim-blue pixels of the box [x0, x1) x [y0, y1).
int blueIn(const RgbaImage& image, int x0, int y0, int x1, int y1);

bool reddish(const std::array<int, 4>& c) { return c[0] > 200 && c[0] > c[1] + 100 && c[0] > c[2] + 100; }

int blueIn(const RgbaImage& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += blueish(pixel(image, static_cast<float>(x), static_cast<float>(y))) ? 1 : 0;
        }
    }
    return n;
}

// The screen point of a logic point through the world layer.
// A frame over the whole screen whose centre shows logic (625, 400) (focus in world units, a world unit a
// pixel), with the own character there.
BattleViewFrame ownCharacterAtCentre() {
    BattleViewFrame frame;
    frame.screenWidth = kWidth;
    frame.screenHeight = kHeight;
    frame.focusX = 100.0f;
    frame.focusY = 48.0f;
    frame.hasOwn = true;
    frame.ownX = 625;
    frame.ownY = 400;
    return frame;
}

void toScreen(const BattleViewLayers& view, int32_t x, int32_t y, float& sx, float& sy) {
    view.worldLayer.getMatrix().apply(static_cast<float>(x) * BattleViewLayers::kUnitsX,
                                      static_cast<float>(y) * BattleViewLayers::kUnitsY, sx, sy);
}

TEST_F(BattleViewImageTest, ADeviceBattleShowsItsArenaAndTheAimOfTheAttackStick) {
    QL_REQUIRE_GL(device_);
    BattleMode mode;
    float time = 0.0f;
    ClientBattleManager* started = playPastTheIntro(mode, time);
    ASSERT_NE(started, nullptr);
    ClientBattleManager& manager = *started;
    ASSERT_NE(manager.view, nullptr);
    const ClientCharacterObject* own = mode.battleState->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(manager.aimIndicatorsAllowed());
    ASSERT_TRUE(manager.viewFrame().hasOwn);
    EXPECT_GT(manager.view->tileMapView.getStripCount(), 1); // the floor and the arena's other tiles
    Stage stage;
    manager.showViewIn(stage.root());
    // The battle camera closed in to its nearest zoom, so that a tile spans many of the small image's pixels.
    manager.viewScale = manager.viewScaleTarget = 2.0f;
    manager.updateViewMatrices();

    // Not aiming: the arena's tiles fill the screen around the focus, in the floor's colour under the tile
    // layer's colour transform; no indicator.
    const RgbaImage plain = draw(stage);
    const ColorTransform& layer = manager.view->tileMapView.getColorTransform();
    const auto shownAs = [](int base, uint8_t multiply, uint8_t add) { return std::min(255, base * multiply / 255 + add); };
    const int floorColour[3] = {shownAs(41, layer.multiplyRed, layer.addRed), shownAs(92, layer.multiplyGreen, layer.addGreen),
                                shownAs(41, layer.multiplyBlue, layer.addBlue)};
    int floor = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const auto c = pixel(plain, static_cast<float>(x), static_cast<float>(y));
            bool near = true;
            for (int i = 0; i < 3; ++i) near = near && std::abs(static_cast<int>(c[i]) - floorColour[i]) <= 2;
            floor += near ? 1 : 0;
        }
    }
    EXPECT_GT(floor, static_cast<int>(kWidth * kHeight / 8));
    float ox = 0.0f, oy = 0.0f;
    toScreen(*manager.view, own->x, own->y, ox, oy);
    ASSERT_GT(ox, 8.0f);
    ASSERT_LT(ox, kWidth - 40.0f);
    // The own character: its disc in the own colour.
    const auto body = BattleViewLayers::characterColour(0, own->colourIndex);
    const auto at = pixel(plain, ox, oy);
    EXPECT_NEAR(at[0], static_cast<int>(body[0] * 255.0f), 3);
    EXPECT_NEAR(at[1], static_cast<int>(body[1] * 255.0f), 3);
    EXPECT_NEAR(at[2], static_cast<int>(body[2] * 255.0f), 3);

    // The attack stick aims 300 units to the right: the path and the sector point there.
    manager.controls.aimingActive = true;
    manager.controls.aimValid = true;
    manager.controls.aimTarget[0] = own->x + 300;
    manager.controls.aimTarget[1] = own->y;
    manager.view->update(manager.viewFrame());
    EXPECT_TRUE(manager.view->aimSector.isVisible());
    EXPECT_TRUE(manager.view->aimPathStrips[0].isVisible());
    const RgbaImage aimed = draw(stage);
    float tx = 0.0f, ty = 0.0f;
    toScreen(*manager.view, own->x + 225, own->y, tx, ty);
    // Beside the path (60 units south of it), inside the sector: the aim's blue; the same point without the
    // aim is not blue.
    float bx = 0.0f, by = 0.0f;
    toScreen(*manager.view, own->x + 225, own->y + 60, bx, by);
    EXPECT_TRUE(blueish(pixel(aimed, bx, by))) << pixel(aimed, bx, by)[2];
    EXPECT_FALSE(blueish(pixel(plain, bx, by)));
    // On the path: its white.
    const auto path = pixel(aimed, tx, ty);
    EXPECT_GT(path[0], 200);
    EXPECT_GT(path[1], 200);
    // Behind the character there is no sector.
    toScreen(*manager.view, own->x - 200, own->y, tx, ty);
    EXPECT_FALSE(blueish(pixel(aimed, tx, ty + 3.0f)));

    // A hit on the own character flashes the screen for a moment.
    EXPECT_FALSE(manager.view->flashQuad.isVisible());
    manager.lastOwnHitPoints = own->hitPoints + 100;
    manager.update(0.016f, 0.016f);
    EXPECT_GT(manager.viewFrame().flash, 0.9f);
    EXPECT_TRUE(manager.view->flashQuad.isVisible());
    for (int frame = 0; frame < 30; ++frame) {
        manager.update(0.016f, 0.016f);
    }
    EXPECT_FALSE(manager.view->flashQuad.isVisible());

    // Once the result is known the indicators go.
    mode.battleState->battleOutcome = 0;
    manager.view->update(manager.viewFrame());
    EXPECT_FALSE(manager.view->aimSector.isVisible());
    EXPECT_FALSE(manager.view->aimPathStrips[0].isVisible());
}

// The characters' holders stand in the arena view's draw layers and are drawn with it: the own character's
// bar shows above the character, where the frame without the bar layer shows the arena.
TEST_F(BattleViewImageTest, TheOwnCharactersBarIsDrawnAboveIt) {
    QL_REQUIRE_GL(device_);
    registerClipFileKind();
    ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    BattleMode mode;
    float time = 0.0f;
    ClientBattleManager* started = playPastTheIntro(mode, time);
    ASSERT_NE(started, nullptr);
    ClientBattleManager& manager = *started;
    ASSERT_NE(manager.view, nullptr);
    ASSERT_NE(manager.visualRegistry, nullptr);
    const ClientCharacterObject* own = mode.battleState->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    auto* visual = dynamic_cast<CharacterVisual*>(own->getVisual());
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(visual->barClip, nullptr);
    TileMapView& tiles = manager.view->tileMapView;
    // Every holder a visual draws stands in its layer: the bar in 6, the status clip in its layer with flag 1.
    EXPECT_EQ(visual->barHolder().getParent(), &tiles.drawLayer(6, TileMapView::kDepthSorted));
    EXPECT_EQ(visual->statusHolder().getParent(), &tiles.drawLayer(visual->statusLayer, TileMapView::kInCallOrder));
    EXPECT_EQ(visual->mainHolder().getParent(), &tiles.drawLayer(visual->layer(), TileMapView::kDepthSorted));
    EXPECT_GE(manager.visualRegistry->holdersInLayers(), 3 * manager.visualRegistry->liveVisuals(ClientBattleObject::kCharacter));

    Stage stage;
    manager.showViewIn(stage.root());
    const RgbaImage withBars = draw(stage);
    Sprite& bars = tiles.drawLayer(6, TileMapView::kDepthSorted);
    bars.setVisible(false);
    const RgbaImage withoutBars = draw(stage);
    bars.setVisible(true);
    float ox = 0.0f, oy = 0.0f;
    toScreen(*manager.view, own->x, own->y, ox, oy);
    // The pixels the bar layer changed within the bar's half width (42 view units at the camera's zoom) of
    // the character, over its feet.
    int above = 0;
    const float halfWidth = 42.0f * manager.viewFrame().viewScale + 2.0f;
    for (uint32_t y = 0; y < kHeight && static_cast<float>(y) < oy - 2.0f; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            above += std::fabs(fx - ox) <= halfWidth && pixel(withBars, fx, fy) != pixel(withoutBars, fx, fy) ? 1 : 0;
        }
    }
    EXPECT_GT(above, 20) << "the bar's pixels over the character";
    EXPECT_EQ(pixel(withBars, ox, oy), pixel(withoutBars, ox, oy)) << "the bar does not stand on the feet";

    // An effect anchored to a named point of the character finds the bone of its model where the model
    // stands (the scene's x and -y of the character, a little above its feet); an unknown name finds nothing.
    for (int frame = 0; frame < 3; ++frame) mode.update(time += 0.05f, 0.05f);
    ASSERT_NE(visual->characterModel(), nullptr);
    ASSERT_NE(visual->characterModel()->draw, nullptr);
    ASSERT_NE(visual->characterModel()->draw->worldNode(), nullptr);
    {
        float px = 0.0f, py = 0.0f, h = 0.0f, s = 0.0f;
        ASSERT_TRUE(visual->resolveEffectPoint(String("upper"), px, py, h, s));
        EXPECT_NEAR(px, static_cast<float>(own->x), 300.0f);
        EXPECT_NEAR(py, -static_cast<float>(own->y), 300.0f);
        EXPECT_GT(s, 0.0f);
        float u = 7.0f, v = 7.0f, w = 7.0f, t = 7.0f;
        EXPECT_FALSE(visual->resolveEffectPoint(String("no_such_bone"), u, v, w, t));
        EXPECT_EQ(u, 7.0f);
        EXPECT_EQ(t, 7.0f);
    }

    // The character goes: its holders leave the layers with its visual.
    const int32_t inLayers = manager.visualRegistry->holdersInLayers();
    std::vector<BattleVisual::DrawnHolder> drawn;
    visual->drawnHolders(drawn);
    manager.visualRegistry->detachHolders(*visual);
    EXPECT_EQ(visual->barHolder().getParent(), nullptr);
    EXPECT_EQ(manager.visualRegistry->holdersInLayers(), inLayers - static_cast<int32_t>(drawn.size()));
    manager.visualRegistry->attachHolders(*visual);
    EXPECT_EQ(manager.visualRegistry->holdersInLayers(), inLayers);
}

TEST_F(BattleViewImageTest, TheBattleScreenDrawsItsPanelsAndTheResultBannerAboveTheView) {
    QL_REQUIRE_GL(device_);
    BattleMode mode;
    float time = 0.0f;
    ClientBattleManager* started = playPastTheIntro(mode, time);
    ASSERT_NE(started, nullptr);
    ClientBattleManager& manager = *started;
    ASSERT_NE(manager.battleScreen, nullptr);
    BattleScreen& screen = *manager.battleScreen;
    ASSERT_TRUE(screen.layoutBuilt());
    // The screen alone, its layout's 1024 units across the image.
    Stage stage;
    manager.showScreenIn(stage.root(), static_cast<float>(kWidth) / 1024.0f);
    ASSERT_EQ(screen.layer.getParent(), &stage.root());
    const RgbaImage shown = draw(stage);
    screen.layer.setVisible(false);
    const RgbaImage hidden = draw(stage);
    screen.layer.setVisible(true);
    // The team panels hang from the top corners: blue at the left, red at the right; nothing there without
    // the screen.
    const auto left = pixel(shown, 14.0f, 4.0f);
    const auto right = pixel(shown, kWidth - 14.0f, 4.0f);
    EXPECT_GT(left[2], left[0] + 80) << left[0] << " " << left[2];
    EXPECT_GT(right[0], right[2] + 80) << right[0] << " " << right[2];
    EXPECT_NE(pixel(hidden, 14.0f, 4.0f), left);
    // No result yet: the banner's place at the centre, a quarter down, is clear.
    const float bannerX = kWidth * 0.5f, bannerY = 576.0f * 0.25f * kWidth / 1024.0f;
    EXPECT_EQ(pixel(shown, bannerX, bannerY), pixel(hidden, bannerX, bannerY));

    // The result is known: the banner shows its gold over the centre.
    mode.battleState->battleOutcome = 0;
    screen.onBattleEnded();
    screen.update(0.05f);
    ASSERT_TRUE(screen.resultBannerClip->isVisible());
    const auto banner = pixel(draw(stage), bannerX, bannerY);
    EXPECT_GT(banner[0], 180);
    EXPECT_GT(banner[1], 130);
    EXPECT_LT(banner[2], 100);
}

TEST_F(BattleViewImageTest, TheMarkerTheModeLineTheIntroRingAndTheFlash) {
    QL_REQUIRE_GL(device_);
    BattleViewLayers view(true, true);
    view.setMap(nullptr);
    Stage stage;
    view.attachTo(stage.root());
    BattleViewFrame frame = ownCharacterAtCentre();
    frame.hasTarget = true;
    frame.targetX = 625 + 250; // 40 px right of the centre
    frame.targetY = 400;
    frame.hasModePoint = true;
    frame.modePointX = 625;
    frame.modePointY = 400 - 300; // 36 px up
    view.update(frame);
    RgbaImage image = draw(stage);
    EXPECT_TRUE(reddish(pixel(image, 64.0f + 40.0f, 48.0f)));
    const auto line = pixel(image, 64.0f, 48.0f - 20.0f);
    EXPECT_GT(line[0], 200); // the mode line's yellow
    EXPECT_GT(line[1], 200);
    EXPECT_LT(line[2], 120);
    expectPixel(image, 20, 80, {0, 0, 0, 255}); // nothing else without a map

    // Characters: an enemy with rage two thirds full (its ring outside the body), a teammate.
    frame.characters = {{.x = 625 - 400, .y = 400 + 200, .id = 5, .side = 2, .colourIndex = 0, .rageLevel = 2},
                        {.x = 625 + 100, .y = 400 + 400, .id = 6, .side = 1, .colourIndex = 0, .rageLevel = 0},
                        {.x = 625 - 250, .y = 400 - 150, .id = 7, .side = 2, .colourIndex = 1, .rageLevel = 0,
                         .gauge = 0.5f}};
    view.update(frame);
    image = draw(stage);
    EXPECT_TRUE(reddish(pixel(image, 2.0f, 72.0f))); // logic (225, 600) is the screen point (0, 72)
    EXPECT_TRUE(reddish(pixel(image, 12.0f, 72.0f)));                    // the body is solid
    const auto rage = pixel(image, 22.0f, 72.0f); // 20..26 units from its centre
    EXPECT_GT(rage[0], 200);
    EXPECT_GT(rage[1], 90);
    EXPECT_LT(rage[1], 140);
    // The third one's gauge half full: a bar over it from its left edge to its middle.
    const auto bar = pixel(image, 24.0f - 15.0f, 30.0f - 20.0f - 4.0f - 2.0f);
    EXPECT_GT(bar[0], 200);
    EXPECT_GT(bar[1], 180);
    EXPECT_LT(bar[2], 60);
    expectPixel(image, 24 + 10, 30 - 20 - 4 - 2, {0, 0, 0, 255}); // the empty half
    EXPECT_FALSE(view.gaugeBars[0].isVisible());
    const auto mate = pixel(image, 64.0f + 16.0f, 48.0f + 48.0f - 1.0f);
    EXPECT_GT(mate[2], 200);
    EXPECT_LT(mate[0], 100);
    frame.characters.clear();
    // A fresh footprint, in the side's darker colour.
    frame.footprints = {{.x = 625 - 300, .y = 400 + 300, .side = 1, .left = 1.0f}};
    view.update(frame);
    EXPECT_TRUE(view.footprintDiscs[0].isVisible());
    EXPECT_FALSE(view.footprintDiscs[1].isVisible());
    image = draw(stage);
    const auto print = pixel(image, 64.0f - 48.0f, 48.0f + 36.0f);
    EXPECT_GT(print[2], 140);
    EXPECT_LT(print[0], 100);
    frame.footprints.clear();

    // Without the own character nothing is indicated; the intro ring and the flash are the overlay's.
    frame.hasOwn = false;
    frame.introLeft = 1.0f;
    view.update(frame);
    EXPECT_FALSE(view.targetMarker.isVisible());
    EXPECT_FALSE(view.modeLine->isVisible());
    image = draw(stage);
    const auto ring = pixel(image, 64.0f, 60.0f - 30.0f);
    EXPECT_GT(ring[0], 200); // white ring at the top centre
    EXPECT_GT(ring[2], 200);
    expectPixel(image, 64, 60, {0, 0, 0, 255}); // its inside is open
    frame.flash = 1.0f;
    view.update(frame);
    image = draw(stage);
    const auto flash = pixel(image, 10.0f, 90.0f);
    EXPECT_GT(flash[0], 200); // the flash's red over the whole screen
    EXPECT_LT(flash[1], 40);
    // A hidden view draws nothing.
    frame.hideView = true;
    view.update(frame);
    image = draw(stage);
    expectPixel(image, 10, 90, {0, 0, 0, 255});
}


// The strips the aim indicators set: each drawn at its own width, the flank beside the centre, the third
// hidden, all in the red of an attack that is not charged yet; a path point's height lifts it; the sector
// shows only when asked; the marker at the landing point takes the marker's tint.
TEST_F(BattleViewImageTest, TheAimStripsShowAtTheirWidthAndTint) {
    QL_REQUIRE_GL(device_);
    BattleViewLayers view(false, false);
    view.setMap(nullptr);
    Stage stage;
    view.attachTo(stage.root());
    BattleViewFrame frame = ownCharacterAtCentre();
    frame.aiming = true;
    frame.aimValid = true;
    frame.aimX = 625 + 300;
    frame.aimY = 400;
    frame.aimStripsSet = true;
    // The centre 100 units wide (16 px) to the right; the flank up and to the right, 50 wide; the third
    // strip has points but stays hidden.
    frame.aimStrips[0] = {{625.0f, 400.0f, 0.0f, 625.0f + 300.0f, 400.0f, 0.0f}, 100.0f, true};
    frame.aimStrips[1] = {{625.0f, 400.0f - 200.0f, 0.0f, 625.0f + 300.0f, 400.0f - 200.0f, 0.0f}, 50.0f, true};
    frame.aimStrips[2] = {{625.0f, 400.0f + 200.0f, 0.0f, 625.0f + 300.0f, 400.0f + 200.0f, 0.0f}, 50.0f, false};
    frame.stripTint.add[0] = 160;
    frame.stripTint.multiply[1] = frame.stripTint.multiply[2] = 70;
    frame.sectorShown = false;
    view.update(frame);
    EXPECT_FALSE(view.aimSector.isVisible());
    EXPECT_FLOAT_EQ(view.aimPathStrips[0].width(), 100.0f * BattleViewLayers::kUnitsX);
    const RgbaImage image = draw(stage);
    // Strip 0 at x = 64 + 24 (150 units out), 6 px off its line still inside it; 12 px off outside.
    EXPECT_TRUE(reddish(pixel(image, 64.0f + 24.0f, 48.0f))) << pixel(image, 88.0f, 48.0f)[1];
    EXPECT_TRUE(reddish(pixel(image, 64.0f + 24.0f, 48.0f - 6.0f)));
    EXPECT_FALSE(reddish(pixel(image, 64.0f + 24.0f, 48.0f - 12.0f)));
    // The flank 200 units up (24 px), the hidden one 24 px down.
    EXPECT_TRUE(reddish(pixel(image, 64.0f + 24.0f, 48.0f - 24.0f)));
    expectPixel(image, 64 + 24, 48 + 24, {0, 0, 0, 255});
    // Thrown 200 units high the centre strip is drawn 12 px higher (half its height, as a holder is lifted).
    frame.aimStrips[1].visible = false;
    frame.aimStrips[0].points = {625.0f, 400.0f, 200.0f, 625.0f + 300.0f, 400.0f, 200.0f};
    view.update(frame);
    const RgbaImage lifted = draw(stage);
    EXPECT_TRUE(reddish(pixel(lifted, 64.0f + 24.0f, 48.0f - 12.0f)));
    EXPECT_FALSE(reddish(pixel(lifted, 64.0f + 24.0f, 48.0f + 2.0f)));
    // The marker at the landing point takes the marker's tint (its add terms, multipliers and alpha); on
    // the auto-aim target it keeps its own colour.
    frame.markerShown = true;
    frame.markerTint.add[0] = 160;
    frame.markerTint.multiply[1] = frame.markerTint.multiply[2] = 70;
    frame.markerTint.alpha = 0.5f;
    view.update(frame);
    ASSERT_TRUE(view.targetMarker.isVisible());
    const ColorTransform& marker = view.targetMarker.getColorTransform();
    EXPECT_EQ(marker.addRed, 160);
    EXPECT_EQ(marker.multiplyGreen, 70);
    EXPECT_EQ(marker.multiplyBlue, 70);
    EXPECT_EQ(marker.multiplyAlpha, 127);
    frame.markerShown = false;
    frame.hasTarget = true;
    view.update(frame);
    ASSERT_TRUE(view.targetMarker.isVisible());
    EXPECT_EQ(view.targetMarker.getColorTransform().addRed, 0);
    EXPECT_EQ(view.targetMarker.getColorTransform().multiplyAlpha, 255);
    frame.hasTarget = false;
    // Asked for, the sector shows in its tint toward the aim.
    frame.sectorShown = true;
    frame.sector.radius = 40.0f;
    frame.sector.rotation = 0.0f;
    frame.sector.opening = 0.8f;
    frame.sectorTint.alpha = 1.0f;
    view.update(frame);
    EXPECT_TRUE(view.aimSector.isVisible());
}

// The indicators lie on the floor through the scene's overlay pass: the circle on the landing point, the
// sector on the own character, drawn in the decal slot; the overlay's entries go by slot whatever order they
// were made in; once the battle is over nothing is laid down.
TEST_F(BattleViewImageTest, TheGroundIndicatorsAreLaidByTheSceneOverlay) {
    QL_REQUIRE_GL(device_);
    BattleViewLayers view(false, true);
    view.setMap(nullptr);
    Stage stage;
    view.attachTo(stage.root());
    ASSERT_NE(view.sceneView, nullptr);
    BattleViewFrame frame = ownCharacterAtCentre();
    frame.aiming = true;
    frame.aimValid = true;
    frame.aimX = 625 + 300;
    frame.aimY = 400;
    frame.aimStripsSet = true;
    frame.sectorShown = true;
    frame.sector.innerRadius = 0.0f;
    frame.sector.radius = 12.0f;
    frame.sector.opening = 6.2f;
    frame.sectorTint.alpha = 1.0f;
    // The circle: 10 world units around logic (625 - 375, 400 + 150), 60 px left and 18 px down.
    frame.landingX = 625 - 375;
    frame.landingY = 400 + 150;
    frame.circleShown = true;
    frame.circleRadius = 10.0f;
    frame.circleScale = 1.0f;
    frame.markerTint.alpha = 1.0f;
    frame.gadgetRange = 250; // 40 px around the own character, a thin ring
    view.update(frame);
    // None of them hangs in the world layer: only the overlay draws them.
    EXPECT_EQ(view.areaCircle.getParent(), nullptr);
    EXPECT_EQ(view.aimSector.getParent(), nullptr);
    RgbaImage image = draw(stage);
    EXPECT_EQ(view.sceneView->overlayRenderer.drawnLast[0], 3); // sector, circle, gadget ring
    // The circle's ring around (4, 66) and the sector around the own character (within 12 px of it), both
    // in the aim's blue; between them and the gadget's ring nothing.
    EXPECT_GT(blueIn(image, 0, 58, 16, 74), 10);
    EXPECT_GT(blueIn(image, 52, 38, 77, 58), 10);
    EXPECT_EQ(blueIn(image, 0, 0, 20, 40), 0);
    const auto ring = pixel(image, 64.0f + 39.0f, 48.0f);
    EXPECT_GT(ring[1], 120); // the gadget's cyan
    EXPECT_GT(ring[2], 120);
    EXPECT_LT(ring[0], 90);

    // Two entries of the overlay over each other: the one of the higher slot is drawn last, on top.
    RectShape low, high;
    low.setSize(10.0f, 10.0f);
    low.setColour({1.0f, 0.0f, 0.0f, 1.0f});
    high.setSize(10.0f, 10.0f);
    high.setColour({0.0f, 1.0f, 0.0f, 1.0f});
    // Logic (625 + 250, 400 - 200): world layer 140, 24, the screen point 104, 24 (the rect's corner).
    const float rx = 875.0f, ry = -200.0f;
    view.sceneView->overlayRenderer.entries = {{&high, 6, false, rx, ry, 0.0f}, {&low, 2, false, rx, ry, 0.0f}};
    image = draw(stage);
    const auto top = pixel(image, 104.0f + 5.0f, 24.0f + 5.0f);
    EXPECT_GT(top[1], 200);
    EXPECT_LT(top[0], 60);
    // A hidden entry draws nothing; a height lifts an entry up the screen.
    high.setVisible(false);
    view.sceneView->overlayRenderer.entries[1].height = 100.0f; // 10.56 px up
    image = draw(stage);
    expectPixel(image, 109, 29, {0, 0, 0, 255}); // below the lifted one, where the green was
    EXPECT_TRUE(reddish(pixel(image, 109.0f, 19.0f)));
    view.sceneView->overlayRenderer.entries.clear();

    // The battle is over: no indicator is laid down.
    frame.indicatorsAllowed = false;
    view.update(frame);
    image = draw(stage);
    EXPECT_EQ(view.sceneView->overlayRenderer.drawnLast[0], 0);
    EXPECT_EQ(blueIn(image, 0, 0, 128, 96), 0);
}

} // namespace
} // namespace ql::test
