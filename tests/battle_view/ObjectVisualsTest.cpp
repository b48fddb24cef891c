#include <gtest/gtest.h>

#include "battle_view/view/TileMapView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "SampleDataTest.h"
#include "battle/LocalBattle.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/view/BattleScene.h"
#include "scene3d/ModelHolder.h"
#include "battle_view/view/ObjectVisuals.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/rows/ProjectileData.h"
#include "data/ResourceRegistry.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/DataTables.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table18Data.h"
#include "ui/ClipFile.h"
#include "ui/Matrix2x3.h"
#include "ui/MovieClip.h"

// The visuals of shots and arena objects over the sample data: a shot samples its motion only on frames
// with time, turns its direction frames to its flight, ends with its row's effects and makes each tile it
// passes over react once; the object visuals draw with the object's visibility and blink faster as their
// time runs out; every index that comes from a row or a snapshot is checked against the map.

namespace ql::test {
namespace {

class ObjectVisualsTest : public SampleDataTest {
protected:
    static const GameData* row(int table, const char* name) {
        DataTable* t = DataTables::getTable(table);
        return t != nullptr ? t->findByNameSilent(String(name)) : nullptr;
    }
    // A shot of the sample arrow row (trail shot_trail, end effect hit_spark, 8 direction frames).
    std::unique_ptr<ClientProjectileObject> arrow() {
        const GameData* data = row(6, "arrow");
        EXPECT_NE(data, nullptr);
        auto shot = std::make_unique<ClientProjectileObject>(data);
        shot->id = 7;
        shot->team = 0;
        shot->setPosition(600, 450, 0);
        return shot;
    }
    VisualScene scene{10, 8};
    BattleEffectList effects;
};

TEST_F(ObjectVisualsTest, AFrameWithoutTimeIsNoMotionSample) {
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    for (const float badDt : {0.0f, -0.016f, notANumber}) {
        SCOPED_TRACE(badDt);
        auto shot = arrow();
        ProjectileVisual visual(*shot, &scene, &effects, nullptr);
        visual.update(*shot, 0.05f); // the first sample: a position, no motion yet
        const float firstViewX = visual.lastViewX;
        EXPECT_FLOAT_EQ(firstViewX, 2.0f * 48.0f);
        EXPECT_EQ(visual.lastDx, ProjectileVisual::kNoMotion);
        shot->setPosition(900, 450, 0);
        visual.update(*shot, badDt);
        EXPECT_FLOAT_EQ(visual.lastViewX, firstViewX) << "the frame without time leaves the last sample";
        EXPECT_EQ(visual.lastDx, ProjectileVisual::kNoMotion);
        EXPECT_FLOAT_EQ(visual.age, 0.05f);
        EXPECT_FLOAT_EQ(visual.mainHolder().worldX(), 3.0f) << "it is still drawn where its object is";
        shot->setPosition(1200, 450, 0);
        visual.update(*shot, 0.05f);
        EXPECT_FLOAT_EQ(visual.lastDx, 2.0f * 48.0f) << "the motion since the last sampled frame";
        EXPECT_FLOAT_EQ(visual.lastDy, 0.0f);
        EXPECT_EQ(visual.turnEffects, 0);
    }
}

// A shot whose row names a model flies it in the scene's shot layer: the own team's model or the other
// teams' one, sized like its clip, turned along the flight and placed at the shot; it hides with the shot
// and goes with the release. A row naming no model makes no node.
TEST_F(ObjectVisualsTest, AShotsModelFliesWithItAndGoesWithIt) {
    const struct {
        const char* what;
        const char* shotRow;
        int32_t y; // the near half of the map (row 15 on) is the own team's without a battle state
        const char* model;
    } cases[] = {
        {"an own arrow flies as the own model", "arrow", 4800, "crate"},
        {"an enemy arrow as the other teams' model", "arrow", 450, "prop"},
        {"a bolt names no model", "bolt", 4800, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectSet set;
        auto registry = std::make_unique<BattleVisualRegistry>(set);
        auto owned = std::make_unique<ClientProjectileObject>(row(6, c.shotRow));
        owned->id = 7;
        owned->setPosition(600, c.y, 150);
        owned->displayAngle = 30;
        ClientProjectileObject* shot = owned.get();
        set.objects.push_back(std::move(owned));
        registry->objectAdded(*shot);
        auto* visual = dynamic_cast<ProjectileVisual*>(shot->getVisual());
        ASSERT_NE(visual, nullptr);
        if (c.model == nullptr) {
            EXPECT_EQ(visual->model, nullptr);
            EXPECT_EQ(registry->models().nodeCount(), 0);
            continue;
        }
        BattleSceneNode* node = visual->model;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->model, String(c.model));
        EXPECT_EQ(node->layer, 3);
        visual->update(*shot, 0.05f);
        ASSERT_FALSE(visual->hidden);
        EXPECT_TRUE(node->visible);
        EXPECT_FLOAT_EQ(node->scale, visual->scaleX * 300.0f) << "sized like the unstretched clip, in logic units";
        EXPECT_FLOAT_EQ(node->angle, 60.0f);
        EXPECT_FLOAT_EQ(node->pitch, 0.0f) << "flat until the shot has moved";
        EXPECT_FLOAT_EQ(node->x, 600.0f);
        EXPECT_FLOAT_EQ(node->y, static_cast<float>(c.y));
        EXPECT_FLOAT_EQ(node->z, visual->mainHolder().worldZ() * 300.0f * 0.6f);
        shot->setPosition(900, c.y, 150);
        visual->update(*shot, 0.05f);
        EXPECT_FLOAT_EQ(node->x, 900.0f) << "it follows the shot";
        EXPECT_NEAR(node->pitch, 0.0f, 0.01f) << "a level flight does not tilt it";
        shot->state = 2;
        for (int frame = 0; frame < 4; ++frame) visual->update(*shot, 0.05f);
        ASSERT_TRUE(visual->hidden);
        EXPECT_FALSE(node->visible) << "it hides with the ended shot";
        EXPECT_EQ(registry->models().nodeCount(), 1);
        visual->release();
        EXPECT_EQ(visual->model, nullptr);
        EXPECT_EQ(registry->models().nodeCount(), 0) << "the release takes it out of the scene";
    }
}

// A visual outliving its registry does not reach the model scene that went with it.
TEST_F(ObjectVisualsTest, AShotOutlivingItsRegistryLetsGoOfItsModel) {
    ObjectSet set;
    auto registry = std::make_unique<BattleVisualRegistry>(set);
    auto owned = arrow();
    ClientProjectileObject* shot = owned.get();
    set.objects.push_back(std::move(owned));
    registry->objectAdded(*shot);
    auto* visual = dynamic_cast<ProjectileVisual*>(shot->getVisual());
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(visual->model, nullptr);
    registry.reset();
    EXPECT_EQ(visual->model, nullptr);
    visual->update(*shot, 0.05f);
    visual->release();
}

// The tilt of a shot's model by its last motion (view units: across, down, up).
TEST(ProjectileVisualModelPitch, TheTiltFollowsTheRiseOrFallOfTheFlight) {
    const struct {
        float dx, dy, dz;
        float pitch;
    } cases[] = {
        {10.0f, 0.0f, 0.0f, 0.0f},    // level
        {0.0f, 10.0f, 0.0f, 0.0f},    // level, down the screen
        {10.0f, 0.0f, 10.0f, -45.0f}, // rising at 45 degrees
        {10.0f, 0.0f, -10.0f, 45.0f}, // falling at 45 degrees
        {0.0f, 0.0f, 10.0f, -90.0f},  // straight up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.dz);
        EXPECT_NEAR(ProjectileVisual::modelPitchFor(c.dx, c.dy, c.dz), c.pitch, 0.1f);
    }
    EXPECT_FLOAT_EQ(ProjectileVisual::modelPitchFor(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0.0f);
}

// The volley's landing marker stands in the under holder in place of a shadow: hidden until the last
// 600 ms (12 ticks) of the flight, then at the landing point; a shot without an arrival tick leaves it
// where the shot is.
TEST_F(ObjectVisualsTest, ALandingMarkerShowsAtTheLandingPointOnlyInItsLeadTime) {
    registerClipFileKind();
    ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    const GameData* data = row(6, "arrow_volley");
    ASSERT_NE(data, nullptr);
    const struct {
        const char* what;
        int32_t targetTick; // the battle shown at tick 0
        bool visible;
        bool atTarget;
    } cases[] = {
        {"long before the arrival", 20, false, false},
        {"the first tick of the lead", 12, true, true},
        {"about to land", 1, true, true},
        {"no arrival tick", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientProjectileObject shot(data);
        shot.id = 8;
        shot.team = 0;
        shot.setPosition(600, 450, 0);
        shot.targetTick = c.targetTick;
        shot.targetX = 1500;
        shot.targetY = 2100;
        ProjectileVisual visual(shot, &scene, &effects, nullptr);
        ASSERT_TRUE(visual.markerMode);
        ASSERT_TRUE(visual.underHolder().hasContent()) << "the marker export of the main clip file";
        ASSERT_NE(visual.overlayHolder(), nullptr);
        EXPECT_TRUE(visual.overlayHolder()->hasContent());
        visual.update(shot, 0.016f);
        EXPECT_EQ(visual.underHolder().isVisible(), c.visible);
        EXPECT_EQ(visual.markerShown, c.atTarget);
        EXPECT_FLOAT_EQ(visual.underHolder().worldX(), c.atTarget ? 5.0f : 2.0f);
        EXPECT_FLOAT_EQ(visual.underHolder().worldY(), c.atTarget ? 7.0f : 1.5f);
        EXPECT_FLOAT_EQ(visual.underHolder().getScaleX(), 1.0f) << "a marker is not grown like a shadow";
    }
    // The arrow has no overlay: its under holder keeps the shadow.
    auto plain = arrow();
    ProjectileVisual shadowed(*plain, &scene, &effects, nullptr);
    EXPECT_FALSE(shadowed.markerMode);
}

// A shot's shadow (its row's under export, the row naming no overlay) draws in layer 1 with the flag, as a
// landing marker does, so the registry puts it into the view's layers with the shot; on the ground below
// the shot it grows as the shot rises. The release takes it out of the layers again.
TEST_F(ObjectVisualsTest, AShotsShadowDrawsInTheUnderLayerBelowTheShot) {
    registerClipFileKind();
    ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    auto* data = const_cast<ProjectileData*>(dynamic_cast<const ProjectileData*>(row(6, "ember")));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->getText6().isEmpty()) << "the ember has no overlay";
    CsvRow* cells = data->getCsvRow();
    ASSERT_NE(cells, nullptr);
    const int column = cells->getColumnIndex("Text4");
    ASSERT_GE(column, 0);
    cells->getTable()->setCell(String("shot_landing_marker"), column, cells->getFirstLine());
    ASSERT_EQ(data->getText4(), String("shot_landing_marker"));
    ClientProjectileObject shot(data);
    shot.id = 9;
    shot.team = 0;
    shot.setPosition(600, 450, 300); // one tile up
    {
        ProjectileVisual visual(shot, &scene, &effects, nullptr);
        EXPECT_FALSE(visual.markerMode);
        ASSERT_TRUE(visual.underHolder().hasContent());
        std::vector<BattleVisual::DrawnHolder> drawn;
        visual.drawnHolders(drawn);
        const auto under = std::find_if(drawn.begin(), drawn.end(), [&](const BattleVisual::DrawnHolder& d) {
            return d.holder == &visual.underHolder();
        });
        ASSERT_NE(under, drawn.end()) << "the shadow is drawn";
        EXPECT_EQ(under->layer, 1);
        EXPECT_EQ(under->flag, 1);
        visual.update(shot, 0.016f);
        EXPECT_TRUE(visual.underHolder().isVisible());
        EXPECT_FLOAT_EQ(visual.underHolder().worldZ(), 0.0f);
        EXPECT_NEAR(visual.underHolder().getScaleX(), std::sqrt(0.6f * visual.mainHolder().worldZ()) + 1.0f, 1e-4f);
        EXPECT_GT(visual.underHolder().getScaleX(), 1.0f);
        visual.release();
        EXPECT_EQ(visual.underHolderLayer(), -1);
    }
    cells->getTable()->setCell(String(""), column, cells->getFirstLine());
}

// The ember's two-frame clip drives its two named halves (five frames each) by the flight's progress: the
// first half, or the second while the shot's flag is set (which also puts the clip on its second frame).
TEST_F(ObjectVisualsTest, AShotsHalvesFollowItsFlightAndItsFlagPicksTheHalf) {
    registerClipFileKind();
    ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    const GameData* data = row(6, "ember");
    ASSERT_NE(data, nullptr);
    const struct {
        int32_t progress;
        bool flagA;
        int32_t frame;
    } cases[] = {
        {0, false, 0}, {500, false, 3}, {1000, false, 4}, {-50, false, 0}, {300, true, 2}, {1000, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << (c.flagA ? " flagged" : ""));
        ClientProjectileObject shot(data);
        shot.id = 9;
        shot.team = 0;
        shot.setPosition(600, 450, 0);
        shot.flightProgress = c.progress;
        shot.flagA = c.flagA;
        ProjectileVisual visual(shot, &scene, &effects, nullptr);
        ASSERT_NE(visual.frameClipA, nullptr);
        ASSERT_NE(visual.frameClipB, nullptr);
        ASSERT_EQ(visual.frameClipA->getFrameCount(), 5);
        const ColorTransform tint = visual.mainHolder().getChildAt(0)->colorTransform();
        EXPECT_EQ(tint.addRed, 40) << "the row's tint";
        EXPECT_EQ(tint.addGreen, 0);
        EXPECT_EQ(tint.multiplyRed, 255);
        EXPECT_EQ(tint.multiplyGreen, 200);
        EXPECT_EQ(tint.multiplyBlue, 160);
        visual.update(shot, 0.016f);
        MovieClip* driven = c.flagA ? visual.frameClipB : visual.frameClipA;
        EXPECT_EQ(visual.progressFrame, c.frame);
        EXPECT_EQ(driven->getCurrentFrame(), c.frame);
        const auto* main = dynamic_cast<const MovieClip*>(visual.mainHolder().getChildAt(0));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->getCurrentFrame(), c.flagA ? 1 : 0);
        visual.release();
        EXPECT_EQ(visual.frameClipA, nullptr) << "the halves go with the clip";
    }
    // A shot without the named halves drives none.
    auto plain = arrow();
    ProjectileVisual arrowVisual(*plain, &scene, &effects, nullptr);
    EXPECT_EQ(arrowVisual.frameClipA, nullptr);
    EXPECT_EQ(arrowVisual.frameClipB, nullptr);
}

// A shot of pitch frames shows the frame of its pitch: 0 straight up the screen's depth, the middle level,
// the last straight down; a motion too small to tell (at most sqrt(3) view units) picks none.
TEST(ProjectileVisualPitch, TheFrameFollowsThePitchOfTheLastMotion) {
    const struct {
        float dx, dy, dz;
        int32_t frames;
        int32_t frame;
    } cases[] = {
        {0.0f, 0.0f, 10.0f, 9, 0},   // rising straight up
        {10.0f, 0.0f, 0.0f, 9, 4},   // level flight
        {0.0f, -10.0f, 0.0f, 9, 4},  // level, another way
        {0.0f, 0.0f, -10.0f, 9, 8},  // falling straight down
        {10.0f, 0.0f, 10.0f, 9, 2},  // rising at 45 degrees
        {10.0f, 0.0f, -10.0f, 9, 6}, // falling at 45 degrees
        {1.0f, 1.0f, 1.0f, 9, -1},   // exactly sqrt(3): too small
        {10.0f, 0.0f, 0.0f, 0, -1},  // no frames
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 9, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectileVisual::pitchFrameFor(c.dx, c.dy, c.dz, c.frames), c.frame) << c.dx << " " << c.dy << " " << c.dz;
    }
}

// The arrow flies its model (it has no clip): the screen direction picks its frame. A shot with neither a
// clip nor a model has no direction: no frame, and no trail.
TEST_F(ObjectVisualsTest, TheScreenDirectionPicksTheDirectionFrame) {
    ObjectSet set;
    BattleVisualRegistry registry(set);
    registry.scene = scene;
    const struct {
        int32_t angle;
        bool mirrored;
        int32_t screenAngle;
        int32_t frame;
    } cases[] = {
        {0, false, 180, 4},  // straight to the right
        {90, false, 270, 6}, // down the map
        {180, false, 0, 0},
        {270, false, 90, 2},
        {0, true, 0, 0}, // the mirrored view keeps the flattened angle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        BattleEffect::setViewMirrored(c.mirrored);
        auto shot = arrow();
        shot->displayAngle = c.angle;
        ProjectileVisual visual(*shot, &registry.scene, &effects, &registry);
        ASSERT_NE(visual.model, nullptr);
        visual.update(*shot, 0.016f);
        EXPECT_TRUE(visual.angleValid);
        EXPECT_EQ(visual.screenAngle, c.screenAngle);
        EXPECT_EQ(visual.directionFrame, c.frame);
        EXPECT_EQ(visual.effectDirection(), c.angle);
        visual.release();
    }
    BattleEffect::setViewMirrored(false);
    auto bare = arrow();
    bare->displayAngle = 90;
    BattleEffectList list;
    ProjectileVisual unseen(*bare, &scene, &list, nullptr); // no model scene: no model, and no clip
    ASSERT_EQ(unseen.model, nullptr);
    unseen.update(*bare, 0.016f);
    unseen.update(*bare, 0.016f);
    EXPECT_FALSE(unseen.angleValid);
    EXPECT_EQ(unseen.screenAngle, 0);
    EXPECT_EQ(unseen.directionFrame, -1);
    EXPECT_EQ(unseen.trailEffectId, BattleEffectList::kNoEffect) << "the trail waits for a direction";
    EXPECT_EQ(list.groupsStarted(), 0);
}

// The row's rotation mode decides how the ember's clip shows a flight down the map (screen angle 270):
// direction frames (1) and an upright clip (3) are drawn unturned, pitch frames (2) and mode 0 turned to the
// screen direction; an empty cell, or a value that is no mode, leaves it to the older columns (the ember has
// neither direction nor pitch frames there, so it turns).
TEST_F(ObjectVisualsTest, TheRotationModeChoosesFramesAndTurning) {
    registerClipFileKind();
    ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    auto* data = const_cast<ProjectileData*>(dynamic_cast<const ProjectileData*>(row(6, "ember")));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRotationMode(), 3) << "the sample ember is drawn upright";
    CsvRow* cells = data->getCsvRow();
    ASSERT_NE(cells, nullptr);
    const int column = cells->getColumnIndex("RotationMode");
    ASSERT_GE(column, 0);
    const struct {
        const char* cell;
        int32_t mode;
        bool turned, directionFrames, pitchFrames;
    } cases[] = {
        {"3", 3, false, false, false}, {"0", 0, true, false, false},
        {"1", 1, false, true, false},  {"2", 2, true, false, true},
        {"", ProjectileData::kRotationByOlderColumns, true, false, false},
        {"7", ProjectileData::kRotationByOlderColumns, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell \"" << c.cell << "\"");
        cells->getTable()->setCell(String(c.cell), column, cells->getFirstLine());
        EXPECT_EQ(data->getRotationMode(), c.mode);
        EXPECT_EQ(data->showsDirectionFrames(), c.directionFrames);
        EXPECT_EQ(data->showsPitchFrames(), c.pitchFrames);
        ClientProjectileObject shot(data);
        shot.id = 9;
        shot.team = 0;
        shot.setPosition(600, 450, 0);
        shot.displayAngle = 90;
        ProjectileVisual visual(shot, &scene, &effects, nullptr);
        visual.update(shot, 0.016f);
        ASSERT_EQ(visual.screenAngle, 270);
        const auto* main = dynamic_cast<const MovieClip*>(visual.mainHolder().getChildAt(0));
        ASSERT_NE(main, nullptr);
        const Matrix2x3& m = main->getMatrix();
        const float sx = visual.scaleX;
        EXPECT_NEAR(m.a, c.turned ? 0.0f : sx, 1e-4f);
        EXPECT_NEAR(m.b, c.turned ? -sx : 0.0f, 1e-4f);
        EXPECT_EQ(visual.directionFrame, c.directionFrames ? 1 : -1) << "270 degrees of the clip's two frames";
        visual.release();
    }
    cells->getTable()->setCell(String("3"), column, cells->getFirstLine());
    // The arrow leaves the cell empty: its Int25 direction frames keep it unturned, as before the column.
    const auto* arrowRow = dynamic_cast<const ProjectileData*>(row(6, "arrow"));
    ASSERT_NE(arrowRow, nullptr);
    EXPECT_EQ(arrowRow->getRotationMode(), ProjectileData::kRotationByOlderColumns);
    EXPECT_TRUE(arrowRow->showsDirectionFrames());
    EXPECT_TRUE(arrowRow->drawnUnturned());
    const auto* volley = dynamic_cast<const ProjectileData*>(row(6, "arrow_volley"));
    ASSERT_NE(volley, nullptr);
    EXPECT_TRUE(volley->showsPitchFrames());
}

TEST_F(ObjectVisualsTest, AnEndedShotPlaysItsEndEffectAndHides) {
    const auto* data = dynamic_cast<const ProjectileData*>(row(6, "arrow"));
    ASSERT_NE(data, nullptr);
    const Table07Data* hit = data->getTable07Row1().get();
    ASSERT_NE(hit, nullptr);
    const struct {
        const char* what;
        int32_t state;
        int32_t framesBeforeEffect; // frames of 0.05 s in the ended state before the end effect plays
    } cases[] = {
        {"it arrived: the effect waits a moment after the end", 1, 2},
        {"it hit something: the effect plays at once", 2, 0},
        {"it hit a tile: at once too", 4, 0},
    };
    ObjectSet set;
    BattleVisualRegistry registry(set);
    registry.scene = scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BattleEffectList list;
        auto shot = arrow();
        ProjectileVisual visual(*shot, &registry.scene, &list, &registry); // the arrow flies its model
        visual.update(*shot, 0.05f);
        EXPECT_FALSE(visual.hidden);
        EXPECT_NE(visual.trailEffectId, BattleEffectList::kNoEffect) << "the trail starts once the shot has a direction";
        ASSERT_NE(list.find(visual.trailEffectId), nullptr);
        EXPECT_EQ(list.find(visual.trailEffectId)->anchor(), &visual) << "the trail follows the shot";
        shot->state = c.state;
        shot->hitTile = 5;
        int32_t frames = 0;
        visual.update(*shot, 0.05f);
        while (!visual.endEffectDone && frames < 10) {
            ++frames;
            visual.update(*shot, 0.05f);
        }
        EXPECT_EQ(frames, c.framesBeforeEffect);
        EXPECT_TRUE(visual.endEffectDone);
        EXPECT_TRUE(visual.hidden);
        EXPECT_EQ(visual.trailEffectId, BattleEffectList::kNoEffect) << "the trail fades once the shot hides";
        const BattleEffect* last = list.find(list.lastSpawnedId());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->row(), hit);
        EXPECT_EQ(last->anchor(), &visual);
        visual.release();
        EXPECT_FALSE(visual.endEffectDone) << "the release brings the construction values back";
    }
}

TEST_F(ObjectVisualsTest, EachTileAlongTheFlightReactsOnceAndIndicesOutsideTheMapAreIgnored) {
    ObjectSet set;
    BattleVisualRegistry registry(set);
    registry.scene = {10, 8};
    auto shot = arrow();
    ProjectileVisual visual(*shot, &registry.scene, &registry.playedEffects(), &registry);
    // Along tile row 1 (path cell row 4, its neighbours 3 and 5 in the same tile row) across the map.
    for (int32_t x = 150; x <= 2850; x += 60) {
        shot->setPosition(x, 450, 0);
        visual.update(*shot, 0.016f);
    }
    EXPECT_EQ(registry.tileReactions(), 10);
    ASSERT_EQ(visual.touchedTiles.size(), 10u);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(visual.touchedTiles[static_cast<size_t>(i)], 10 + i);
    }
    // Outside the map the cells are clamped to its edge: the corner tiles react, nothing past them.
    int32_t before = registry.tileReactions();
    for (const auto& p : {std::pair{-5000, -5000}, std::pair{100000, 100000}}) {
        shot->setPosition(p.first, p.second, 0);
        visual.update(*shot, 0.016f);
    }
    EXPECT_EQ(registry.tileReactions(), before + 2);
    EXPECT_EQ(visual.touchedTiles.back(), 79);
    // A tile the snapshot names for a hit: only one on the map reacts.
    const struct {
        int32_t hitTile;
        int32_t reactions;
    } hits[] = {{-1, 0}, {79, 1}, {80, 0}, {std::numeric_limits<int32_t>::max(), 0}};
    for (const auto& h : hits) {
        SCOPED_TRACE(h.hitTile);
        auto ended = arrow();
        ended->setPosition(1500, 1500, 0);
        ProjectileVisual hitting(*ended, &registry.scene, &registry.playedEffects(), &registry);
        hitting.update(*ended, 0.016f);
        const int32_t start = registry.tileReactions();
        ended->state = 4;
        ended->hitTile = h.hitTile;
        hitting.update(*ended, 0.016f);
        EXPECT_EQ(registry.tileReactions() - start, h.reactions);
        hitting.release();
    }
    before = registry.tileReactions();
    for (const auto& t : {std::pair{10, 0}, std::pair{0, 8}, std::pair{-1, 3}, std::pair{INT32_MIN, INT32_MAX}}) {
        registry.breakTile(t.first, t.second, 0, 0, false, true, false, false);
    }
    EXPECT_EQ(registry.tileReactions(), before + 4) << "a cell outside the map is taken to its edge";
    visual.release();
    BattleVisualRegistry unmapped(set);
    unmapped.breakTile(0, 0, 0, 0, false, true, false, false);
    EXPECT_EQ(unmapped.tileReactions(), 0) << "without a map nothing reacts";
}

TEST_F(ObjectVisualsTest, OnTheArenaOnlyWhatCanBreakReacts) {
    TileKindSet kinds;
    TileKind wall;
    wall.symbol = 'w';
    wall.blocksMovement = wall.blocksLines = true;
    TileKind crate = wall;
    crate.symbol = 'c';
    crate.destructible = true;
    const TileKind* wallKind = kinds.add(wall);
    const TileKind* crateKind = kinds.add(crate);
    TileMap map;
    map.initBlank(kinds, 4, 4);
    map.getCell(0, 0)->setBaseTile(wallKind);
    map.getCell(1, 0)->setBaseTile(crateKind);
    map.getCell(2, 0)->setBaseTile(crateKind);
    map.getCell(2, 0)->destroy();
    ObjectSet set;
    BattleVisualRegistry registry(set);
    registry.arenaMap = &map;
    const struct {
        const char* what;
        int32_t column, row;
        bool redrawOnly;
        int32_t reactions, redraws;
    } cases[] = {
        {"an indestructible wall", 0, 0, false, 0, 0},
        {"an open cell", 3, 3, false, 0, 0},
        {"a crate", 1, 0, false, 1, 0},
        {"a broken crate asked for a redraw", 2, 0, true, 0, 1},
        {"a broken crate hit again", 2, 0, false, 1, 0},
        {"left of the map: the wall at its edge", -7, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t reactions = registry.tileReactions();
        const int32_t redraws = registry.tileRedraws();
        registry.breakTile(c.column, c.row, 0, 0, false, true, false, c.redrawOnly);
        EXPECT_EQ(registry.tileReactions() - reactions, c.reactions);
        EXPECT_EQ(registry.tileRedraws() - redraws, c.redraws);
    }
}

// A crate of the sample tile kinds flashes its cell when hit and then takes no unforced hit for its pause.
TEST_F(ObjectVisualsTest, AHitCrateFlashesAndRefusesUnforcedHitsWhileItsPauseRuns) {
    TileKindSet kinds = TileKindSet::fromTables();
    const TileKind* crate = kinds.bySymbol('x');
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(crate->destructible);
    TileMap map;
    map.initBlank(kinds, 4, 4);
    map.getCell(1, 1)->setBaseTile(crate);
    ObjectSet set;
    BattleVisualRegistry registry(set);
    registry.arenaMap = &map;
    TileMapView view;
    view.buildForBattle(&map, nullptr, false);
    registry.setTileMapView(&view);
    const struct {
        const char* what;
        float before; // seconds the registry runs first
        bool forced;
        int32_t reactions, refused;
    } cases[] = {
        {"the first hit reacts", 0.0f, false, 1, 0},
        {"a second hit 50 ms later is refused", 0.05f, false, 0, 1},
        {"a forced one is not", 0.0f, true, 1, 0},
        {"once the 150 ms ran out it reacts again", 0.2f, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before > 0.0f) registry.update(c.before);
        const int32_t reactions = registry.tileReactions();
        const int32_t refused = registry.tileBreaksRefused();
        const int32_t flashes = view.highlightedCells;
        registry.breakTile(1, 1, 0, 0, false, true, c.forced, false);
        EXPECT_EQ(registry.tileReactions() - reactions, c.reactions);
        EXPECT_EQ(registry.tileBreaksRefused() - refused, c.refused);
        EXPECT_EQ(view.highlightedCells - flashes, c.reactions) << "each reaction flashes the cell";
    }
    EXPECT_EQ(registry.tileBreakFlashes(), 3);
}

// The set's tile callbacks redraw the arena view's cell (changed, quick, special, a new kind); without a
// view, or once the registry is detached, they are only counted.
TEST_F(ObjectVisualsTest, TheTileCallbacksRedrawTheArenaViewsCell) {
    ObjectSet set;
    BattleVisualRegistry registry(set);
    auto callbacks = [&registry] {
        registry.tileChanged(1, 2, true, false, false);
        registry.tileChangedQuick(1, 2);
        registry.tileSpecial(-5, INT32_MAX); // off the map: the view leaves it alone
        registry.tileKindChanged(0, 3, 0);
    };
    callbacks();
    EXPECT_EQ(registry.tileChanges(), 4);
    EXPECT_EQ(registry.tilesRedrawn(), 0);
    TileMapView view;
    registry.setTileMapView(&view);
    callbacks();
    EXPECT_EQ(registry.tileChanges(), 8);
    EXPECT_EQ(registry.tilesRedrawn(), 4);
    registry.detach();
    EXPECT_EQ(registry.tileMapView(), nullptr);
    callbacks();
    EXPECT_EQ(registry.tilesRedrawn(), 4);
}

// A kind the snapshots place goes into the online arena's own map (owner -1); a number no kind has, a
// registry without that map (a device battle) or a detached one leave the cell as it was.
TEST_F(ObjectVisualsTest, APlacedKindGoesIntoTheOnlineArenasOwnMap) {
    TileKindSet kinds = TileKindSet::fromTables();
    ASSERT_NE(kinds.bySymbol('x'), nullptr);
    TileKind wall = *kinds.bySymbol('x'); // a placeable kind of its own number
    wall.symbol = 'P';
    wall.kindNumber = 7;
    const TileKind* placedKind = kinds.add(wall);
    const struct {
        const char* what;
        bool ownMap, detached;
        int32_t kindNumber;
        bool placed;
    } cases[] = {
        {"the online arena takes the kind", true, false, 7, true},
        {"a number no kind has changes nothing", true, false, 9999, false},
        {"0 (a cell without a kind) changes nothing", true, false, 0, false},
        {"a device battle's map is left to its simulation", false, false, 7, false},
        {"a detached registry writes nothing", true, true, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TileMap map;
        map.initBlank(kinds, 4, 4);
        const TileKind* before = map.getCell(2, 1)->tile;
        ObjectSet set;
        BattleVisualRegistry registry(set);
        if (c.ownMap) registry.placedKindMap = &map;
        if (c.detached) registry.detach();
        registry.tileKindChanged(c.kindNumber, 2, 1);
        const TileCell* cell = map.getCell(2, 1);
        EXPECT_EQ(cell->tile, c.placed ? placedKind : before);
        if (c.placed) {
            EXPECT_EQ(cell->owner, -1);
        }
        EXPECT_EQ(map.getCell(1, 2)->tile, before) << "only the named cell changes";
    }
}

// The aim's nearest enemy: one not seen, or standing in a hiding cell, is passed over for the next one.
TEST(BattleVisualRegistryAim, AnEnemyNotSeenOrInAHidingCellIsPassedOver) {
    TileKindSet kinds;
    TileKind bush;
    bush.symbol = 'b';
    bush.hides = true;
    const TileKind* bushKind = kinds.add(bush);
    TileMap map;
    map.initBlank(kinds, 10, 10);
    map.getCell(5, 3)->setBaseTile(bushKind); // logic 1500..1799 across, 900..1199 down
    const struct {
        const char* what;
        int32_t visibility;
        int32_t x, y;
        int32_t expected;
    } cases[] = {
        {"seen, in the open", 10, 1600, 1300, 63},
        {"not seen", 0, 1600, 1300, 0},
        {"in the bush", 10, 1600, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectSet set;
        auto self = std::make_unique<ClientCharacterObject>();
        self->setPosition(1000, 1000, 0);
        self->hitPoints = 100;
        const ClientBattleObject& me = *self;
        set.objects.push_back(std::move(self));
        auto enemy = std::make_unique<ClientCharacterObject>();
        enemy->setPosition(c.x, c.y, 0);
        enemy->team = 1;
        enemy->hitPoints = 100;
        enemy->visibility = c.visibility;
        set.objects.push_back(std::move(enemy));
        auto farther = std::make_unique<ClientCharacterObject>(); // straight down the map, farther away
        farther->setPosition(1000, 1900, 0);
        farther->team = 1;
        farther->hitPoints = 100;
        set.objects.push_back(std::move(farther));
        BattleVisualRegistry visuals(set);
        visuals.arenaMap = &map;
        EXPECT_EQ(visuals.nearestEnemyAngle(me, 30), c.expected);
    }
}

TEST_F(ObjectVisualsTest, ObjectsDrawWithTheirVisibilityAndGetTheirIdleEffectOnlyWhenSeen) {
    const GameData* mine = row(18, "Mine");
    ASSERT_NE(mine, nullptr);
    const ObjectRow mineRow = objectRowFromData(*mine);
    const struct {
        int32_t visibility;
        float alpha;
        bool idle;
    } cases[] = {{0, 0.0f, false}, {5, 0.5f, true}, {10, 1.0f, true}, {-3, 0.0f, false}, {40, 1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visibility);
        BattleEffectList list;
        ClientGameObjectType3 item(mine);
        item.objectRow = &mineRow;
        item.setPosition(600, 600, 0);
        item.visibility = c.visibility;
        GameObjectType3Visual visual(item, &scene, &list);
        visual.update(item, 0.016f);
        EXPECT_FLOAT_EQ(visual.alpha, c.alpha);
        EXPECT_NEAR(visual.mainHolder().getAlpha(), c.alpha, 0.01f);
        EXPECT_EQ(visual.idleEffectId != BattleEffectList::kNoEffect, c.idle);
        EXPECT_EQ(visual.layer(), 0) << "the row's layer word Ground";
        // It moves: the move reaction is played once, and only when seen.
        item.setPosition(900, 600, 0);
        visual.update(item, 0.016f);
        item.setPosition(1200, 600, 0);
        visual.update(item, 0.016f);
        EXPECT_EQ(visual.moveEffectDone, c.visibility >= 1);
        visual.release();
        EXPECT_EQ(visual.idleEffectId, BattleEffectList::kNoEffect);
    }
}

TEST_F(ObjectVisualsTest, ABeaconShowsFaintWithoutTimeAndFlashesRedAfterEachBlink) {
    const GameData* beacon = row(18, "Beacon"); // kind 6, fuse time 1000
    ASSERT_NE(beacon, nullptr);
    const ObjectRow beaconRow = objectRowFromData(*beacon);
    ASSERT_EQ(beaconRow.kind, 6);
    BattleEffectList list;
    ClientGameObjectType3 item(beacon);
    item.objectRow = &beaconRow;
    item.setPosition(600, 4800, 0); // the near half: the own team's without a battle
    item.timeA = item.timeB = 0;
    GameObjectType3Visual visual(item, &scene, &list);
    visual.update(item, 0.05f);
    EXPECT_FLOAT_EQ(visual.alpha, 0.4f) << "an own object with no time left shows faint";
    EXPECT_FLOAT_EQ(visual.flash, 0.0f) << "and does not blink";
    // With the whole fuse left the period is 1300 / 2800 s: the blink comes on the 10th frame of 0.05 s. The
    // flash shows on the frames after it, while 1.2 x the level lies in (0.1, 1].
    item.timeB = 1000;
    std::vector<float> flashes;
    for (int32_t frame = 0; frame < 15; ++frame) {
        visual.update(item, 0.05f);
        flashes.push_back(visual.flash);
    }
    const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.9f, 0.6f, 0.3f, 0, 0};
    ASSERT_EQ(flashes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(flashes[i], expected[i], 1e-4f) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(visual.alpha, 1.0f);
    visual.release();
}

TEST_F(ObjectVisualsTest, BlinkingObjectsBlinkFasterAsTheirTimeRunsOut) {
    const struct {
        int32_t kind, timeLeft, rowTime;
        float period;
    } cases[] = {
        {6, 1000, 1000, 1300.0f / 2800.0f}, // 0.46 s when the time left is the row's time
        {6, 100, 1000, 400.0f / 2800.0f},
        {25, 100, 1000, 1000.0f / 2800.0f}, // kind 25 keeps its pace
        {25, 5, 1000, 1000.0f / 2800.0f},
        {33, 10, 0, 0.0f},                  // no row time: no blink
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(GameObjectType3Visual::blinkPeriod(c.kind, c.timeLeft, c.rowTime), c.period, 1e-6f) << c.kind;
    }
    for (const int32_t kind : {6, 25, 33, 41}) {
        EXPECT_TRUE(GameObjectType3Visual::isBlinkingKind(kind));
    }
    EXPECT_FALSE(GameObjectType3Visual::isBlinkingKind(5));
}

TEST_F(ObjectVisualsTest, AnAreaStartsItsEffectOnceAndItsRingOfTilesReacts) {
    const GameData* blast = row(17, "wall_burst"); // kind 14, size 150, flaring for 2000 ms
    ASSERT_NE(blast, nullptr);
    const ObjectRow blastRow = objectRowFromData(*blast);
    ASSERT_EQ(blastRow.kind, 14);
    ObjectSet set;
    BattleVisualRegistry registry(set);
    registry.scene = {10, 8};
    ClientGameObjectType2 area(blast);
    area.objectRow = &blastRow;
    area.setPosition(1350, 1350, 0);
    GameObjectType2Visual visual(area, &registry.scene, &registry.playedEffects(), &registry);
    visual.update(area, 0.016f);
    EXPECT_TRUE(visual.started);
    ASSERT_NE(visual.spawnEffectId, BattleEffectList::kNoEffect);
    EXPECT_EQ(registry.playedEffects().find(visual.spawnEffectId)->row()->getName(), String("spawn_glow"));
    // Size 150: rings of 3 and 1 path cells around cell (13, 13), eight points each, in tiles of three
    // cells; the inner ring and the object's own tile are the same tile 44.
    const std::vector<int32_t> ring = {45, 55, 54, 53, 43, 33, 34, 35, 44};
    EXPECT_EQ(visual.touchedTiles, ring);
    EXPECT_EQ(registry.tileReactions(), 9);
    const int32_t reactions = registry.tileReactions();
    const int32_t effects = registry.playedEffects().groupsStarted();
    visual.update(area, 0.016f);
    EXPECT_EQ(registry.tileReactions(), reactions) << "the start step runs once";
    EXPECT_EQ(registry.playedEffects().groupsStarted(), effects);
    visual.release();
    EXPECT_FALSE(visual.started);
}

TEST_F(ObjectVisualsTest, AnAreaSeenLateShowsItsSpawnEffectAtItsProgress) {
    const GameData* blast = row(17, "wall_burst");
    ASSERT_NE(blast, nullptr);
    const ObjectRow blastRow = objectRowFromData(*blast);
    const struct {
        int32_t percent;
        int32_t elapsedAtLeast, elapsedBelow; // ms of the spawn effect after the first frame
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {50, 1000, 1100}, {100, 2000, 2100}, {250, 2000, 2100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        BattleEffectList list;
        ClientGameObjectType2 area(blast);
        area.objectRow = &blastRow;
        area.setPosition(1350, 1350, 0);
        area.percent = c.percent;
        GameObjectType2Visual visual(area, &scene, &list, nullptr);
        visual.update(area, 0.016f);
        const BattleEffect* spawn = list.find(visual.spawnEffectId);
        ASSERT_NE(spawn, nullptr);
        EXPECT_GE(spawn->elapsed(), c.elapsedAtLeast);
        EXPECT_LT(spawn->elapsed(), c.elapsedBelow);
        visual.release();
    }
}

TEST_F(ObjectVisualsTest, AnAreaThatChangesSidesChoosesItsClipsAgain) {
    const GameData* data = row(17, "wall_burst");
    ASSERT_NE(data, nullptr);
    const ObjectRow blastRow = objectRowFromData(*data);
    ClientGameObjectType2 area(data);
    area.objectRow = &blastRow;
    area.setPosition(900, 900, 0);
    area.team = 1;
    BattleEffectList list;
    GameObjectType2Visual visual(area, &scene, &list, nullptr);
    visual.update(area, 0.016f);
    EXPECT_EQ(visual.shownTeam, 1);
    area.team = 0; // it changes sides: the clips are chosen again on the next frame
    visual.update(area, 0.016f);
    EXPECT_EQ(visual.shownTeam, 0);
    EXPECT_FALSE(visual.mainHolder().hasContent());
    EXPECT_FALSE(visual.underHolder().hasContent());
    visual.release();
}

// A battle played on the device: every shot gets a shot visual that stands at its object (once its start
// offset has slid away), its trail follows it, and a shot that ended leaves its row's hit effect.
TEST(ObjectVisualsInBattle, ShotVisualsFollowTheirObjectsAndEndWithTheirHitEffect) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
    ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    {
        BattleMode mode;
        ASSERT_TRUE(enterLocalDeviceBattle(mode, 3, 400)); // (a seed whose viewer sees shots within 20 s)
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->visualRegistry, nullptr);
        BattleVisualRegistry& visuals = *manager->visualRegistry;
        struct Seen {
            const GameData* row = nullptr;
            int32_t state = 0;
            bool endEffectDone = false;
        };
        std::map<int32_t, Seen> shots;
        int32_t followed = 0;
        int32_t trailsFollowing = 0;
        int32_t endedWithEffect = 0;
        int32_t ended = 0;
        float time = 0.0f;
        for (int frame = 0; frame < 600 && !mode.isFinished(); ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
            if (manager->hideView) {
                continue;
            }
            std::map<int32_t, Seen> now;
            for (const auto& object : mode.battleState->currentSet->objects) {
                if (object->kind() != ClientBattleObject::kProjectile) {
                    continue;
                }
                const auto* shot = static_cast<const ClientProjectileObject*>(object.get());
                const auto* visual = dynamic_cast<const ProjectileVisual*>(object->getVisual());
                ASSERT_NE(visual, nullptr) << "every shot has a shot visual";
                now[object->id] = {object->getData(), shot->state, visual->endEffectDone};
                if (object->x == ClientBattleObject::kNotPlaced || shot->flightProgress < 200) {
                    continue;
                }
                EXPECT_FLOAT_EQ(visual->mainHolder().worldX(), static_cast<float>(object->x) / 300.0f);
                EXPECT_FLOAT_EQ(visual->mainHolder().worldY(), static_cast<float>(object->y) / 300.0f);
                ++followed;
                if (const BattleEffect* trail = visuals.playedEffects().find(visual->trailEffectId)) {
                    trailsFollowing += trail->anchor() == visual ? 1 : 0;
                }
            }
            // A shot that went after it ended has its row's first effect among the running effects.
            for (const auto& [id, seen] : shots) {
                if (now.count(id) != 0 || seen.state == 0) {
                    continue;
                }
                const auto* data = dynamic_cast<const ProjectileData*>(seen.row);
                const Table07Data* hit = data != nullptr ? data->getTable07Row1().get() : nullptr;
                if (hit == nullptr) {
                    continue;
                }
                ++ended;
                if (seen.endEffectDone) {
                    ++endedWithEffect; // its visual played it when the flight ended
                    continue;
                }
                for (int32_t i = 0; i < visuals.playedEffects().count(); ++i) {
                    if (visuals.playedEffects().at(i)->row() == hit) {
                        ++endedWithEffect;
                        break;
                    }
                }
            }
            shots = std::move(now);
        }
        EXPECT_GT(followed, 10);
        EXPECT_GT(trailsFollowing, 0);
        EXPECT_GT(ended, 0);
        EXPECT_EQ(endedWithEffect, ended);
        EXPECT_GT(ProjectileVisual::visualsMade(), 0);
        mode.leave();
    }
    DataTables::unloadAll();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleSceneNodes, NodesStayInTheFiveLayersAndKeepTheirPlayState) {
    BattleScene scene;
    EXPECT_EQ(scene.createNode(String(), 0, false, 0, 0, 0, 0), nullptr) << "no model, no node";
    EXPECT_EQ(scene.createNode(String("prop"), 5, false, 0, 0, 0, 0), nullptr) << "only layers 0 to 4 exist";
    EXPECT_EQ(scene.createNode(String("prop"), -1, false, 0, 0, 0, 0), nullptr);
    BattleSceneNode* node = scene.createNode(String("prop"), 2, true, 600, 900, 0, 180);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(scene.findNodeByModel(String("prop")), node);
    EXPECT_EQ(scene.findNodeByModel(String("crate")), nullptr);
    EXPECT_FALSE(scene.moveNodeToLayer(node, 7));
    EXPECT_EQ(node->layer, 2) << "a refused move leaves the node where it was";
    EXPECT_TRUE(scene.moveNodeToLayer(node, 4));
    EXPECT_EQ(scene.nodesInLayer(4), 1);
    // Time stays inside the play range; a range turned around is taken as empty at its start.
    node->setPlayRange(10.0f, 19.0f);
    node->setTime(100.0f);
    EXPECT_FLOAT_EQ(node->time, 19.0f);
    node->setTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(node->time, 10.0f);
    node->setPlayRange(30.0f, 5.0f);
    EXPECT_FLOAT_EQ(node->rangeEnd, 30.0f);
    node->setPartVisible(String("lid"), false);
    node->setPartVisible(String("lid"), false);
    EXPECT_EQ(node->hiddenPartCount(), 1u);
    node->setPartVisible(String("lid"), true);
    EXPECT_TRUE(node->isPartVisible(String("lid")));
    scene.emphasiseNode(node, 1.6f);
    EXPECT_EQ(scene.emphasisedCount(), 1);
    EXPECT_TRUE(scene.removeNode(node));
    EXPECT_FALSE(scene.removeNode(node)) << "a node the scene no longer holds";
    EXPECT_EQ(scene.nodeCount(), 0);
    EXPECT_EQ(scene.emphasisedCount(), 0);
}

// The rows name the arena's own model and its alternative by stand-ins; the scene shows what the arena
// holds, the lite model for the alternative in the lite start-up mode, and keeps a stand-in it holds
// nothing for.
TEST(BattleSceneNodes, TheArenaModelStandInsShowTheArenasModels) {
    struct Case {
        const char* asked;
        const char* arena;
        const char* alternative;
        int32_t startupMode;
        const char* shown;
    };
    const Case cases[] = {
        {"arena_model", "prop", "satchel", 0, "prop"},
        {"arena_model_alt", "prop", "satchel", 0, "satchel"},
        {"arena_model_alt", "prop", "satchel", 1, "arena_model_lite"},
        {"arena_model", "prop", "satchel", 1, "prop"},
        {"arena_model", "", "", 0, "arena_model"},
        {"arena_model_alt", "", "", 0, "arena_model_alt"},
        {"crate", "prop", "satchel", 1, "crate"},
    };
    for (const Case& c : cases) {
        BattleScene scene;
        scene.arenaModel = String(c.arena);
        scene.alternativeModel = String(c.alternative);
        scene.startupMode = c.startupMode;
        const BattleSceneNode* node = scene.createNode(String(c.asked), 0, false, 0, 0, 0, 0);
        ASSERT_NE(node, nullptr) << c.asked;
        EXPECT_EQ(node->model, String(c.shown)) << c.asked << " mode " << c.startupMode;
    }
    // The arena's model file gives the node its items as the model's own name would.
    BattleScene scene;
    scene.arenaModel = String("prop");
    const BattleSceneNode* standIn = scene.createNode(String("arena_model"), 0, false, 0, 0, 0, 0);
    const BattleSceneNode* direct = scene.createNode(String("prop"), 0, false, 0, 0, 0, 0);
    ASSERT_NE(standIn, nullptr);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(standIn->items.size(), direct->items.size());
}

class ObjectModelsTest : public SampleDataTest {
protected:
    static const GameData* row(const char* name) {
        DataTable* t = DataTables::getTable(18);
        return t != nullptr ? t->findByNameSilent(String(name)) : nullptr;
    }
    VisualScene scene{10, 8};
    BattleEffectList effects;
    BattleScene models;
};

TEST_F(ObjectModelsTest, ADoorOpensAndClosesItsModelAndMovesItBetweenLayers) {
    const GameData* door = row("Mirror"); // kind 46, model prop, second model crate, Ground layer
    ASSERT_NE(door, nullptr);
    const ObjectRow doorRow = objectRowFromData(*door);
    ASSERT_EQ(doorRow.kind, 46);
    ClientGameObjectType3 item(door);
    item.objectRow = &doorRow;
    item.setPosition(600, 900, 0);
    item.visibility = 10;
    GameObjectType3Visual visual(item, &scene, &effects, &models);
    ASSERT_NE(visual.model, nullptr);
    ASSERT_NE(visual.secondModel, nullptr);
    EXPECT_EQ(visual.model->model, String("prop"));
    EXPECT_TRUE(visual.model->castsShadow);
    EXPECT_EQ(visual.model->layer, GameObjectType3Visual::kNodeLayers[0]);
    EXPECT_EQ(visual.secondModel->layer, 3);
    EXPECT_FLOAT_EQ(visual.model->time, 19.0f) << "a door starts shut, at the end of its closing";
    EXPECT_FALSE(visual.model->playing);
    EXPECT_EQ(visual.lastState, 0);
    const struct {
        int32_t state;
        float from, to;
        int32_t layer;
    } steps[] = {{3, 0, 10, 0}, {3, 0, 10, 0}, {0, 10, 19, 3}, {2, 10, 19, 3}};
    for (const auto& c : steps) {
        SCOPED_TRACE(c.state);
        visual.model->time = 5.0f; // a repeated state does not restart the model
        item.state = c.state;
        const bool changes = c.state != visual.lastState;
        visual.update(item, 0.016f);
        EXPECT_FLOAT_EQ(visual.model->rangeStart, c.from);
        EXPECT_FLOAT_EQ(visual.model->rangeEnd, c.to);
        EXPECT_EQ(visual.model->layer, c.layer);
        EXPECT_FLOAT_EQ(visual.model->time, changes ? c.from : 5.0f);
        EXPECT_TRUE(visual.model->playing);
    }
    // The model follows the main holder, in logic units.
    item.setPosition(1500, 1200, 10);
    visual.update(item, 0.016f);
    EXPECT_NEAR(visual.model->x, visual.mainHolder().worldX() * 300.0f, 0.01f);
    EXPECT_NEAR(visual.model->y, 1200.0f, 0.5f);
    EXPECT_NEAR(visual.model->z, visual.mainHolder().worldZ() * 300.0f * 0.6f, 0.01f);
    visual.release();
    EXPECT_EQ(models.nodeCount(), 0) << "the release takes both models out of the scene";
    EXPECT_EQ(visual.model, nullptr);
    EXPECT_EQ(visual.lastState, -1);
}

// The same with the model files' loader: the objects' models are drawn.
class ObjectModelFilesTest : public SampleModelDataTest {
protected:
    static void SetUpTestSuite() {
        // Model files an earlier suite asked for without the loader are asked again.
        ResourceRegistry::instance().shutdown();
        SampleModelDataTest::SetUpTestSuite();
    }
    static const GameData* row(const char* name) {
        DataTable* t = DataTables::getTable(18);
        return t != nullptr ? t->findByNameSilent(String(name)) : nullptr;
    }
    VisualScene scene{10, 8};
    BattleEffectList effects;
    BattleScene models;
};

// The door's model file (models/prop.qlm) is drawn as a view of its own, skinned from the file's parts:
// each update it stands where its node stands (logic x, -y, the node's height toward -z), turned by the
// node's angle at the node's scale of model units, hidden with the node, its skin made again without the
// parts the node hides. The second model ("crate") names no file: it has a node and nothing to draw.
TEST_F(ObjectModelFilesTest, AnObjectsModelFileIsDrawnWhereItsNodeStands) {
    const GameData* door = row("Mirror");
    ASSERT_NE(door, nullptr);
    const ObjectRow doorRow = objectRowFromData(*door);
    ClientGameObjectType3 item(door);
    item.objectRow = &doorRow;
    item.setPosition(600, 900, 0);
    item.visibility = 10;
    GameObjectType3Visual visual(item, &scene, &effects, &models);
    ASSERT_NE(visual.model, nullptr);
    ASSERT_NE(visual.secondModel, nullptr);
    ASSERT_NE(visual.modelView, nullptr);
    EXPECT_EQ(visual.secondModelView, nullptr);
    AnimatedModelView& view = *visual.modelView;
    ASSERT_NE(view.skin(), nullptr);
    const size_t pieces = view.skin()->pieces.size();
    ASSERT_GT(pieces, 0u);
    ASSERT_FALSE(visual.model->items.empty());

    const struct {
        int32_t x, y, z;
        float angle, scale;
        bool visible;
    } cases[] = {{600, 900, 0, 0.0f, 1.0f, true}, {1500, 1200, 10, 90.0f, 2.0f, true}, {300, 600, 0, -45.0f, 0.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        item.setPosition(c.x, c.y, c.z);
        visual.model->angle = c.angle;
        visual.model->scale = c.scale;
        visual.model->visible = c.visible;
        visual.update(item, 0.016f);
        const BattleSceneNode& node = *visual.model;
        EXPECT_NEAR(view.node->position.x, node.x, 0.01f);
        EXPECT_NEAR(view.node->position.y, -node.y, 0.01f);
        EXPECT_NEAR(view.node->position.z, -node.z, 0.01f);
        EXPECT_NEAR(view.node->position.x, static_cast<float>(c.x), 0.5f);
        EXPECT_FLOAT_EQ(view.node->rotationZ, -c.angle);
        EXPECT_FLOAT_EQ(view.node->scale.x, GameObjectType3Visual::kModelUnitScale * c.scale);
        EXPECT_EQ(view.nodeHidden, !c.visible);
    }

    // A part the node hides leaves the skin; shown again, it comes back.
    const String part = visual.model->items.front().name;
    visual.model->setPartVisible(part, false);
    visual.update(item, 0.016f);
    ASSERT_NE(view.skin(), nullptr);
    EXPECT_LT(view.skin()->pieces.size(), pieces);
    visual.model->setPartVisible(part, true);
    visual.update(item, 0.016f);
    EXPECT_EQ(view.skin()->pieces.size(), pieces);

    visual.release();
    EXPECT_EQ(visual.modelView, nullptr);
    EXPECT_EQ(models.nodeCount(), 0);
}

// A node whose model has no file, or a file that is not a model, gets no drawn side.
TEST_F(ObjectModelFilesTest, ANodeWithoutAModelFileHasNothingToDraw) {
    for (const char* name : {"", "no_such_model", "data/table18.csv"}) {
        SCOPED_TRACE(name);
        BattleSceneNode node;
        node.model = String(name);
        EXPECT_EQ(GameObjectType3Visual::makeModelView(node), nullptr);
    }
    BattleSceneNode prop;
    prop.model = String("prop");
    EXPECT_NE(GameObjectType3Visual::makeModelView(prop), nullptr);
}

TEST_F(ObjectModelsTest, ATurningGateFacesItsWayAndTurnsThroughItsStates) {
    const GameData* gate = row("Bridge"); // kind 16
    ASSERT_NE(gate, nullptr);
    ObjectRow gateRow = objectRowFromData(*gate);
    ASSERT_EQ(gateRow.kind, 16);
    ClientGameObjectType3 item(gate);
    item.objectRow = &gateRow;
    item.setPosition(600, 900, 0);
    item.visibility = 10;
    GameObjectType3Visual visual(item, &scene, &effects, &models);
    ASSERT_NE(visual.model, nullptr);
    EXPECT_FLOAT_EQ(visual.model->angle, 90.0f);
    EXPECT_EQ(visual.secondModel, nullptr) << "the row has no second model";
    const struct {
        int32_t state, ticks;
        float time;
        int32_t layer;
        bool playing;
    } cases[] = {
        {2, 60, 30.0f, 3, true}, {2, 30, 75.0f, 3, true}, {2, -10, 120.0f, 3, true},
        {1, 19, 0.0f, 2, true},  {1, 0, 30.0f, 2, true},  {0, 0, 0.0f, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " after " << c.ticks);
        visual.model->playing = true;
        item.state = c.state;
        item.stateTicks = c.ticks;
        visual.update(item, 0.016f);
        EXPECT_NEAR(visual.model->time, c.time, 1e-3f);
        EXPECT_EQ(visual.model->layer, c.layer);
        EXPECT_EQ(visual.model->playing, c.playing);
    }
    // Other gate kinds face their own ways.
    const struct {
        int32_t kind;
        float angle;
    } ways[] = {{17, 270}, {18, 0}, {19, 180}, {20, 90}, {21, 0}, {22, 180}, {23, 270}};
    for (const auto& w : ways) {
        gateRow.kind = w.kind;
        GameObjectType3Visual other(item, &scene, &effects, &models);
        ASSERT_NE(other.model, nullptr);
        EXPECT_FLOAT_EQ(other.model->angle, w.angle) << w.kind;
        other.release();
    }
    visual.release();
    EXPECT_EQ(models.nodeCount(), 0);
}

TEST_F(ObjectModelsTest, ATrapRunsBothModelsAndADialTurnsWithItsCount) {
    const GameData* data = row("Mirror"); // two models: the trap's pair
    ASSERT_NE(data, nullptr);
    ObjectRow trapRow = objectRowFromData(*data);
    trapRow.kind = 30;
    ClientGameObjectType3 item(data);
    item.objectRow = &trapRow;
    item.setPosition(600, 900, 0);
    GameObjectType3Visual trap(item, &scene, &effects, &models);
    ASSERT_NE(trap.secondModel, nullptr);
    // State 2, 20 ticks in: 120 + min((60 - 20) x 0.05, 3) x 30 = 180; another state runs one tick of 1.5;
    // state 0 resets both models.
    const struct {
        int32_t state, ticks;
        float time;
        bool playing;
    } cases[] = {{2, 20, 180.0f, true}, {3, 60, 30.0f, true}, {1, 0, 30.0f, true}, {7, 0, 1.5f, true}, {0, 5, 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        trap.model->setPlayRange(0.0f, 300.0f);
        trap.secondModel->setPlayRange(0.0f, 300.0f);
        trap.model->playing = trap.secondModel->playing = true;
        item.state = c.state;
        item.stateTicks = c.ticks;
        trap.update(item, 0.016f);
        EXPECT_NEAR(trap.model->time, c.time, 1e-3f);
        EXPECT_NEAR(trap.secondModel->time, c.time, 1e-3f);
        EXPECT_EQ(trap.model->playing, c.playing);
        EXPECT_EQ(trap.secondModel->playing, c.playing);
    }
    trap.release();
    trapRow.kind = 42;
    GameObjectType3Visual dial(item, &scene, &effects, &models);
    ASSERT_NE(dial.model, nullptr);
    EXPECT_FALSE(dial.model->playing);
    item.countValue = 30;
    item.state = 3;
    dial.update(item, 0.016f);
    EXPECT_FLOAT_EQ(dial.model->angle, 60.0f);
    EXPECT_TRUE(dial.model->playing) << "entering state 3 plays the dial from its start";
    dial.model->playing = false;
    item.countValue = -45;
    dial.update(item, 0.016f);
    EXPECT_FLOAT_EQ(dial.model->angle, 135.0f);
    EXPECT_FALSE(dial.model->playing) << "staying in state 3 does not restart it";
    dial.release();
    EXPECT_EQ(models.nodeCount(), 0);
}

TEST_F(ObjectModelsTest, OnlyTheObjectsOwnLampShowsAndTurnsDoneWhenItsFlagClears) {
    const GameData* data = row("Mirror");
    ASSERT_NE(data, nullptr);
    ObjectRow lampRow = objectRowFromData(*data);
    lampRow.kind = 29;
    ClientGameObjectType3 item(data);
    item.objectRow = &lampRow;
    item.setPosition(600, 900, 0);
    item.visibility = 10;
    item.selectedIndex = 2;
    item.lampFlag = true;
    GameObjectType3Visual lamp(item, &scene, &effects, &models);
    ASSERT_NE(lamp.model, nullptr);
    auto lit = [&](int32_t n) { return lamp.model->isPartVisible(GameObjectType3Visual::lampPart(GameObjectType3Visual::kLampLitPrefix, n)); };
    auto done = [&](int32_t n) { return lamp.model->isPartVisible(GameObjectType3Visual::lampPart(GameObjectType3Visual::kLampDonePrefix, n)); };
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(lit(n), n == 3) << "lamp " << n;
        EXPECT_FALSE(done(n)) << "lamp " << n;
    }
    lamp.update(item, 0.016f);
    EXPECT_TRUE(lit(3)) << "a set flag keeps the lamp lit";
    item.lampFlag = false;
    lamp.update(item, 0.016f);
    EXPECT_FALSE(lit(3));
    EXPECT_TRUE(done(3));
    for (const int32_t n : {1, 2, 4}) {
        EXPECT_FALSE(lit(n) || done(n)) << "another object's lamp " << n << " stays dark";
    }
    EXPECT_FALSE(lamp.lastFlag);
    lamp.release();
    EXPECT_TRUE(lamp.lastFlag);

    // A flag that is already clear on the first frame shows the done lamp from the start; the first frame
    // is no change.
    item.selectedIndex = 0;
    GameObjectType3Visual early(item, &scene, &effects, &models);
    ASSERT_NE(early.model, nullptr);
    EXPECT_TRUE(early.model->isPartVisible(GameObjectType3Visual::lampPart(GameObjectType3Visual::kLampDonePrefix, 1)));
    EXPECT_FALSE(early.model->isPartVisible(GameObjectType3Visual::lampPart(GameObjectType3Visual::kLampLitPrefix, 1)));
    const size_t hidden = early.model->hiddenPartCount();
    early.update(item, 0.016f);
    EXPECT_EQ(early.model->hiddenPartCount(), hidden);
    early.release();

    // A selected index outside the four lamps lights none.
    item.selectedIndex = 9;
    item.lampFlag = true;
    GameObjectType3Visual none(item, &scene, &effects, &models);
    ASSERT_NE(none.model, nullptr);
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_FALSE(none.model->isPartVisible(GameObjectType3Visual::lampPart(GameObjectType3Visual::kLampLitPrefix, n)));
    }
    none.update(item, 0.016f);
    item.lampFlag = false;
    none.update(item, 0.016f);
    EXPECT_TRUE(none.model->isPartVisible(GameObjectType3Visual::lampPart(GameObjectType3Visual::kLampDonePrefix, 10)))
        << "the step names lamp 10, which no lamp model has";
    none.release();
    EXPECT_EQ(models.nodeCount(), 0);
}

TEST_F(ObjectModelsTest, APairTakesItsOwnLookOnlyWhenItsOwnersCharacterIsTheWarden) {
    DataTable* characters = DataTables::getTable(16);
    ASSERT_NE(characters, nullptr);
    const GameData* warden = characters->findByNameSilent(String(GameObjectType3Visual::kPairAltCharacter));
    const GameData* archer = characters->findByNameSilent(String("archer"));
    ASSERT_NE(warden, nullptr);
    ASSERT_NE(archer, nullptr);
    ClientBattleState state;
    EXPECT_EQ(GameObjectType3Visual::pairVariant(&state, 0), 0) << "no shown set";
    state.currentSet = std::make_unique<ObjectSet>();
    const struct {
        const GameData* character;
        int32_t id;
    } players[] = {{warden, 11}, {archer, 12}, {warden, 0}, {warden, 99}};
    for (const auto& p : players) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = static_cast<int32_t>(state.players.size());
        entry->characterId = p.id;
        state.players.push_back(std::move(entry));
    }
    for (const auto& p : players) {
        if (p.id == 0 || p.id == 99) continue; // no character, a character not in the shown set
        auto character = std::make_unique<ClientCharacterObject>(p.character);
        character->id = p.id;
        state.currentSet->objects.push_back(std::move(character));
    }
    state.players.push_back(nullptr);
    const struct {
        int32_t owner;
        int32_t variant;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {-1, 0}, {1 << 30, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameObjectType3Visual::pairVariant(&state, c.owner), c.variant) << "owner " << c.owner;
    }
    EXPECT_EQ(GameObjectType3Visual::pairVariant(nullptr, 0), 0);
}

TEST(ObjectCounterTest, TheCountsUnitTransitionAndModelTimeFollowTheMode) {
    const struct {
        int32_t mode, slots, target, unit;
    } units[] = {{17, 2, 9, 4}, {17, 3, 10, 3}, {21, 3, 10, 3}, {1, 4, 10, 2}, {17, 0, 9, 0}, {21, 2, 0, 0}, {1, -1, 10, 0}};
    for (const auto& c : units) {
        EXPECT_EQ(GameObjectType3Visual::counterUnit(c.mode, c.slots, c.target), c.unit)
            << "mode " << c.mode << ", " << c.slots << " slots, target " << c.target;
    }
    const struct {
        int32_t mode, slots, ticks;
    } lengths[] = {{17, 1, 12}, {17, 2, 16}, {17, 3, 20}, {17, 5, 20}, {21, 1, 10}, {21, 4, 10}, {1, 2, 0}, {12, 2, 0}};
    for (const auto& c : lengths) {
        EXPECT_EQ(GameObjectType3Visual::counterTransitionTicks(c.mode, c.slots), c.ticks) << "mode " << c.mode << ", " << c.slots << " slots";
    }
    // Count 3 of unit 2: from 2 (the previous count) along 40h - 200h^2 + 400h^3 - 350h^4 + 112h^5, which
    // reaches twice the step at the end.
    const struct {
        float h, time;
    } times[] = {{0.0f, 2.0f}, {0.5f, 2.8125f}, {1.0f, 3.0f}, {-3.0f, 2.0f}, {7.0f, 3.0f}};
    for (const auto& c : times) {
        EXPECT_NEAR(GameObjectType3Visual::counterModelTime(3, 2, c.h), c.time, 1e-4f) << "h " << c.h;
    }
    EXPECT_NEAR(GameObjectType3Visual::counterModelTime(3, 2, std::numeric_limits<float>::quiet_NaN()), 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(GameObjectType3Visual::counterModelTime(3, 0, 0.5f), 0.0f) << "no unit, no count";
}

TEST(ObjectKindTintTest, TheRedAndBlueKindsTintTheirClipAndADarkerBlueShadow) {
    const struct {
        int32_t kind;
        bool under;
        uint8_t addRed, addBlue, mulRed, mulGreen, mulBlue;
    } cases[] = {
        {0, false, 240, 0, 255, 100, 100}, {0, true, 240, 0, 255, 100, 100},
        {1, false, 0, 255, 100, 100, 255}, {1, true, 0, 255, 70, 70, 255},
        {2, false, 0, 0, 255, 255, 255},   {46, true, 0, 0, 255, 255, 255},
        {4, false, 150, 150, 255, 130, 255}, {4, true, 150, 150, 255, 130, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.under ? " under" : " main"));
        const ColorTransform t = GameObjectType3Visual::kindTint(c.kind, c.under);
        EXPECT_EQ(t.addRed, c.addRed);
        EXPECT_EQ(t.addGreen, 0);
        EXPECT_EQ(t.addBlue, c.addBlue);
        EXPECT_EQ(t.multiplyRed, c.mulRed);
        EXPECT_EQ(t.multiplyGreen, c.mulGreen);
        EXPECT_EQ(t.multiplyBlue, c.mulBlue);
        EXPECT_EQ(t.multiplyAlpha, 255) << "the tint leaves the alpha to the visibility";
    }
}

TEST_F(ObjectModelsTest, ACounterStandsOutAndHoldsItsClipChildrenUntilItsCountChanges) {
    const GameData* data = row("Mirror");
    ASSERT_NE(data, nullptr);
    ObjectRow counterRow = objectRowFromData(*data);
    counterRow.kind = 27;
    ClientGameObjectType3 item(data);
    item.objectRow = &counterRow;
    item.setPosition(600, 900, 0);
    item.slotIndex = 1;
    GameObjectType3Visual counter(item, &scene, &effects, &models);
    ASSERT_NE(counter.model, nullptr);
    EXPECT_FALSE(counter.model->childClipsPlaying);
    EXPECT_FLOAT_EQ(counter.model->emphasis, 1.6f);
    EXPECT_EQ(models.emphasisedCount(), 1);
    // Outside a battle the count is not read: the model keeps its start.
    counter.update(item, 0.016f);
    EXPECT_EQ(counter.counterValue, -1);
    EXPECT_FLOAT_EQ(counter.counterTime, -1.0f);
    EXPECT_FALSE(counter.model->childClipsPlaying);
    counter.release();
    EXPECT_EQ(models.emphasisedCount(), 0);
    EXPECT_EQ(counter.counterStartTick, -1);
}

TEST_F(ObjectModelsTest, WithoutAModelSceneOrModelFileNoNodeIsMade) {
    const GameData* door = row("Mirror");
    const GameData* mine = row("Mine");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(mine, nullptr);
    const ObjectRow doorRow = objectRowFromData(*door);
    const ObjectRow mineRow = objectRowFromData(*mine);
    ClientGameObjectType3 doorItem(door), mineItem(mine);
    doorItem.objectRow = &doorRow;
    mineItem.objectRow = &mineRow;
    GameObjectType3Visual noScene(doorItem, &scene, &effects);
    EXPECT_EQ(noScene.model, nullptr);
    noScene.update(doorItem, 0.016f);
    GameObjectType3Visual noFile(mineItem, &scene, &effects, &models);
    EXPECT_EQ(noFile.model, nullptr);
    EXPECT_EQ(models.nodeCount(), 0);
    noScene.release();
    noFile.release();
}

TEST_F(ObjectModelsTest, AVisualOutlivingItsRegistryLetsGoOfTheModelScene) {
    const GameData* door = row("Mirror");
    ASSERT_NE(door, nullptr);
    const ObjectRow doorRow = objectRowFromData(*door);
    ObjectSet set;
    auto registry = std::make_unique<BattleVisualRegistry>(set);
    auto item = std::make_unique<ClientGameObjectType3>(door);
    item->objectRow = &doorRow;
    item->id = 3;
    item->setPosition(600, 900, 0);
    ClientGameObjectType3* kept = item.get();
    set.objects.push_back(std::move(item));
    registry->objectAdded(*kept);
    auto* visual = dynamic_cast<GameObjectType3Visual*>(kept->getVisual());
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(registry->models().nodeCount(), 2) << "the door's two models are in the registry's scene";
    EXPECT_EQ(visual->modelScene(), &registry->models());
    registry.reset();
    EXPECT_EQ(visual->modelScene(), nullptr);
    EXPECT_EQ(visual->model, nullptr);
    visual->release(); // does not reach the scene that went
}

// The shown set can go before the registry that listens to it (the battle's state is dropped first): the
// registry lets go of it, and its later frames and its own end reach nothing of the set.
TEST_F(ObjectModelsTest, ARegistryWhoseSetWentAwayReachesNothingOfIt) {
    const GameData* door = row("Mirror");
    ASSERT_NE(door, nullptr);
    const ObjectRow doorRow = objectRowFromData(*door);
    auto set = std::make_unique<ObjectSet>();
    auto registry = std::make_unique<BattleVisualRegistry>(*set);
    auto item = std::make_unique<ClientGameObjectType3>(door);
    item->objectRow = &doorRow;
    item->id = 3;
    item->setPosition(600, 900, 0);
    set->objects.push_back(std::move(item));
    registry->update(0.016f);
    EXPECT_EQ(registry->liveVisuals(), 1);
    EXPECT_FALSE(registry->detached());
    set.reset();
    EXPECT_TRUE(registry->detached());
    EXPECT_EQ(registry->objectSet(), nullptr);
    EXPECT_EQ(registry->liveVisuals(), 0);
    registry->update(0.016f);
    registry.reset();
}

TEST(SceneHighlightPulse, ThePulseRisesToItsTopHalfwayThroughItsPeriod) {
    const struct {
        float elapsed;
        int32_t period;
        float pulse;
    } cases[] = {{0.0f, 16, 0.0f}, {0.4f, 16, 1.0f}, {0.2f, 16, 0.5f}, {0.8f, 16, 0.0f}, {0.025f, 0, 1.0f}, {0.1f, -3, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(BattleVisualRegistry::highlightPulse(c.elapsed, c.period), c.pulse, 1e-4f)
            << c.elapsed << " " << c.period;
    }
}

TEST_F(ObjectModelsTest, TheSceneHighlightLightsTheRowsObjectsUntilFewEnoughAreLeftThenLetsThemGo) {
    const GameData* mine = row("Mine");
    const GameData* totem = row("Totem");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(totem, nullptr);
    const ObjectRow mineRow = objectRowFromData(*mine);
    const ObjectRow totemRow = objectRowFromData(*totem);
    ObjectSet set;
    BattleVisualRegistry registry(set);
    const struct {
        const GameData* data;
        const ObjectRow* row;
        int32_t id;
    } objects[] = {{mine, &mineRow, 1}, {mine, &mineRow, 2}, {totem, &totemRow, 3}};
    for (const auto& o : objects) {
        auto item = std::make_unique<ClientGameObjectType3>(o.data);
        item->objectRow = o.row;
        item->id = o.id;
        item->setPosition(600 * o.id, 900, 0);
        set.objects.push_back(std::move(item));
    }
    registry.update(0.05f);
    ASSERT_EQ(registry.liveVisuals(), 3);
    auto added = [&set](size_t i) { return set.objects[i]->getVisual()->mainHolder().colorTransform().addRed; };

    registry.startSceneHighlight(nullptr, 110, 16, 0, 0, 10);
    EXPECT_FALSE(registry.sceneHighlight().running) << "no row: nothing starts";
    // Strength 110, a pulse of 16 ticks (0.8 s), after a delay of 4 ticks, until at most one mine is left.
    registry.startSceneHighlight(mine, 110, 16, 4, 1, 10);
    ASSERT_TRUE(registry.sceneHighlight().running);
    registry.update(0.1f);
    EXPECT_EQ(added(0), 0) << "still within its delay";
    registry.update(0.5f); // 0.4 s into the pulse: its top
    EXPECT_EQ(added(0), 110);
    EXPECT_EQ(added(1), 110);
    EXPECT_EQ(added(2), 0) << "another row's object stays as it is";
    EXPECT_EQ(registry.sceneHighlight().lit, 2);
    // One mine goes: at most one is left, the highlight ends and the mine left loses its light.
    set.objects.erase(set.objects.begin());
    registry.update(0.05f);
    EXPECT_FALSE(registry.sceneHighlight().running);
    EXPECT_EQ(added(0), 0);
    EXPECT_EQ(registry.sceneHighlight().mostLit, 2);

    // A highlight that only its time ends.
    registry.startSceneHighlight(totem, 200, 16, 0, 0, 1);
    registry.update(0.4f);
    EXPECT_EQ(added(1), 200);
    registry.update(0.7f);
    EXPECT_FALSE(registry.sceneHighlight().running);
    EXPECT_EQ(added(1), 0);
    EXPECT_EQ(registry.sceneHighlight().started, 2);
}

class SceneNodePointsTest : public SampleModelDataTest {};

// A node holds its model's items, one per part of the file (none for a model without a file); it copies
// them once, renames those that carry a text (or only the first), and its copies go when it is removed.
TEST_F(SceneNodePointsTest, ANodeCopiesAndRenamesItsModelsItemsAndReleasesTheCopies) {
    BattleScene scene;
    BattleSceneNode* prop = scene.createNode(String("prop"), 3, false, 0.0f, 0.0f, 0.0f, 0.0f);
    BattleSceneNode* crate = scene.createNode(String("no_such_model"), 3, false, 0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->items.empty());
    const size_t count = prop->items.size();
    ASSERT_GE(count, 2u);
    const bool hasView = std::any_of(prop->items.begin(), prop->items.end(),
                                     [](const BattleSceneNode::Item& i) { return i.name == String("portrait_view"); });
    EXPECT_TRUE(hasView) << "the file's parts by name";
    EXPECT_EQ(prop->ownItemCopies(), 0) << "shared until copied";
    EXPECT_EQ(prop->copyItems(), static_cast<int32_t>(count));
    EXPECT_EQ(prop->copyItems(), 0) << "copied once";
    prop->items = {{String("lamp_near_a"), true}, {String("lamp_near_b"), true}, {String("base"), true}};
    const struct {
        const char* from;
        const char* to;
        bool firstOnly;
        int32_t renamed;
        const char* names;
    } cases[] = {
        {"_near", "_far", true, 1, "lamp_far_a lamp_near_b base"},
        {"_near", "_far", false, 1, "lamp_far_a lamp_far_b base"},
        {"", "x", false, 0, "lamp_far_a lamp_far_b base"},
        {"missing", "x", false, 0, "lamp_far_a lamp_far_b base"},
        {"lamp", "light", false, 2, "light_far_a light_far_b base"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(prop->renameItems(String(c.from), String(c.to), c.firstOnly), c.renamed);
        std::string names;
        for (const auto& item : prop->items) names += (names.empty() ? "" : " ") + std::string(item.name.view());
        EXPECT_EQ(names, c.names);
    }
    EXPECT_EQ(scene.itemCopiesReleased(), 0);
    ASSERT_TRUE(scene.removeNode(prop));
    EXPECT_EQ(scene.itemCopiesReleased(), 3);
    ASSERT_TRUE(scene.removeNode(crate));
    EXPECT_EQ(scene.itemCopiesReleased(), 3);
}

TEST_F(SceneNodePointsTest, ANamedNodeOfTheModelStandsWhereTheSceneNodePlacesIt) {
    // The prop model's camera node stands 0.5 up and 2 out of the model's origin.
    const struct {
        float angle, pitch, scale;
        float x, y, z;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 600.0f, 900.5f, 102.0f},
        {0.0f, 0.0f, 300.0f, 600.0f, 1050.0f, 700.0f},
        {90.0f, 0.0f, 300.0f, 450.0f, 900.0f, 700.0f},  // turned about the vertical
        {0.0f, 90.0f, 300.0f, 600.0f, 300.0f, 250.0f},  // tilted: up becomes out, out becomes down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.pitch << " " << c.scale);
        BattleScene scene;
        BattleSceneNode* node = scene.createNode(String("prop"), 3, false, 600.0f, 900.0f, 100.0f, c.angle);
        ASSERT_NE(node, nullptr);
        node->pitch = c.pitch;
        node->scale = c.scale;
        float x = -1.0f, y = -1.0f, z = -1.0f, s = -1.0f;
        ASSERT_TRUE(scene.findNodePoint(*node, String("portrait_view"), x, y, z, s));
        EXPECT_NEAR(x, c.x, 0.01f);
        EXPECT_NEAR(y, c.y, 0.01f);
        EXPECT_NEAR(z, c.z, 0.01f);
        EXPECT_NEAR(s, 1.0f, 1e-3f) << "the cube root of the lengths of the model node's own three axes";
    }
    BattleScene scene;
    BattleSceneNode* prop = scene.createNode(String("prop"), 3, false, 0.0f, 0.0f, 0.0f, 0.0f);
    BattleSceneNode* crate = scene.createNode(String("no_such_model"), 3, false, 0.0f, 0.0f, 0.0f, 0.0f);
    float x = 7.0f, y = 7.0f, z = 7.0f, s = 7.0f;
    EXPECT_FALSE(scene.findNodePoint(*prop, String("no_such_node"), x, y, z, s));
    EXPECT_FALSE(scene.findNodePoint(*crate, String("portrait_view"), x, y, z, s)) << "a model without a file";
    EXPECT_FALSE(scene.findNodePoint(*prop, String(), x, y, z, s));
    EXPECT_EQ(x, 7.0f) << "the outputs untouched";
    EXPECT_EQ(s, 7.0f);
    EXPECT_EQ(BattleScene::modelFilePath(String("prop")), String("models/prop.qlm"));
    EXPECT_EQ(BattleScene::modelFilePath(String("models/prop.qlm")), String("models/prop.qlm"));
}

TEST_F(SceneNodePointsTest, AShotsEffectPointsAreTheNodesOfItsModel) {
    DataTable* shots = DataTables::getTable(6);
    ASSERT_NE(shots, nullptr);
    const struct {
        const char* what;
        const char* row;
        int32_t y; // the far half: the other team's arrow flies the prop model
        bool found;
    } cases[] = {{"an enemy arrow's prop model", "arrow", 450, true},
                 {"an own arrow's model has no file", "arrow", 4800, false},
                 {"a bolt has no model", "bolt", 450, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectSet set;
        BattleVisualRegistry registry(set);
        auto owned = std::make_unique<ClientProjectileObject>(shots->findByNameSilent(String(c.row)));
        owned->id = 7;
        owned->setPosition(600, c.y, 150);
        owned->displayAngle = 90; // the model turned to 0 degrees
        ClientProjectileObject* shot = owned.get();
        set.objects.push_back(std::move(owned));
        registry.objectAdded(*shot);
        auto* visual = dynamic_cast<ProjectileVisual*>(shot->getVisual());
        ASSERT_NE(visual, nullptr);
        visual->update(*shot, 0.05f);
        float px = 0.0f, py = 0.0f, h = 0.0f, s = 0.0f;
        EXPECT_EQ(visual->resolveEffectPoint(String("portrait_view"), px, py, h, s), c.found);
        if (c.found) {
            ASSERT_NE(visual->model, nullptr);
            EXPECT_NEAR(px, visual->model->x, 0.01f);
            EXPECT_NEAR(py, visual->model->y + 0.5f * visual->model->scale, 0.01f);
            EXPECT_NEAR(h, visual->model->z + 2.0f * visual->model->scale, 0.01f);
            EXPECT_NEAR(s, 1.0f, 1e-3f);
        }
        visual->release();
        EXPECT_FALSE(visual->findAttachmentPoint(String("portrait_view"), px, py, h, s)) << "no model after the release";
    }
}

// A trap shows its mark only in a battle the local player plays, while the player's value 25 is 0 or more.
TEST(ObjectKindTintTest, ATrapShowsItsMarkOnlyForAPlayingViewerWithTheValue) {
    EXPECT_FALSE(GameObjectType3Visual::trapMarkShown(nullptr)) << "no battle";
    const struct {
        const char* what;
        int32_t viewerKind;
        int32_t localIndex;
        std::vector<std::pair<int32_t, int32_t>> stats;
        bool shown;
    } cases[] = {
        {"the value at 0", 0, 0, {{25, 0}}, true},
        {"the value above 0", 0, 0, {{3, 9}, {25, 4}}, true},
        {"the value at -1", 0, 0, {{25, -1}}, false},
        {"no such value", 0, 0, {{24, 5}}, false},
        {"a watched battle", 1, 0, {{25, 0}}, false},
        {"a replay", 2, 0, {{25, 0}}, false},
        {"no local entry", 0, 3, {{25, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        state.viewerKind = c.viewerKind;
        state.localPlayerIndex = c.localIndex;
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = 0;
        entry->stats = c.stats;
        state.players.push_back(std::move(entry));
        EXPECT_EQ(GameObjectType3Visual::trapMarkShown(&state), c.shown);
    }
}

// The under holder's draw layer and flag by the visual: a shot's landing marker and an object's under export
// in layer 1 with the flag, a pair's base in layer 3 without it; no under export: none.
TEST_F(ObjectModelsTest, EachUnderHolderNamesItsDrawLayerAndFlag) {
    const struct {
        const char* what;
        int table;
        const char* rowName;
        int32_t kind; // table 18: the row kind the object is given
        int32_t layer, flag;
    } cases[] = {
        {"a shot with a landing marker", 6, "arrow_volley", 0, 1, 1},
        {"a shot without an under export", 6, "arrow", 0, -1, 0},
        {"a pair's base", 18, "Throne", 49, 3, 0},
        {"an object without an under export", 18, "Mine", 5, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataTable* table = DataTables::getTable(c.table);
        const GameData* data = table != nullptr ? table->findByNameSilent(String(c.rowName)) : nullptr;
        ASSERT_NE(data, nullptr);
        if (c.table == 6) {
            ClientProjectileObject shot(data);
            shot.setPosition(600, 450, 0);
            ProjectileVisual visual(shot, &scene, &effects, nullptr);
            EXPECT_EQ(visual.underHolderLayer(), c.layer);
            EXPECT_EQ(visual.underHolderFlag(), c.flag);
            visual.release();
            EXPECT_EQ(visual.underHolderLayer(), -1) << "the release takes the marker away";
            continue;
        }
        ObjectRow objectRow = objectRowFromData(*data);
        objectRow.kind = c.kind;
        ClientGameObjectType3 item(data);
        item.objectRow = &objectRow;
        item.setPosition(600, 900, 0);
        GameObjectType3Visual visual(item, &scene, &effects, &models);
        EXPECT_EQ(visual.underHolderLayer(), c.layer);
        EXPECT_EQ(visual.underHolderFlag(), c.flag);
        visual.release();
        EXPECT_EQ(visual.underHolderLayer(), -1);
    }
}

// A timed charge takes the lamps of its side at the end of their idle range (30 to 60), not looping.
TEST_F(ObjectModelsTest, AChargesLampsStartAtTheEndOfTheirIdleRange) {
    const GameData* data = row("Mine");
    ASSERT_NE(data, nullptr);
    ObjectRow chargeRow = objectRowFromData(*data);
    chargeRow.kind = 24;
    BattleSceneNode* lamps[2] = {models.createNode(String(GameObjectType3Visual::kIndicatorModelsLeft[0]), 0, false, 0, 0, 0, 0),
                                 models.createNode(String(GameObjectType3Visual::kIndicatorModelsLeft[1]), 0, false, 0, 0, 0, 0)};
    BattleSceneNode* other = models.createNode(String(GameObjectType3Visual::kIndicatorModelsRight[0]), 0, false, 0, 0, 0, 0);
    ClientGameObjectType3 item(data);
    item.objectRow = &chargeRow;
    item.setPosition(600, 900, 0); // the left half of the 10-tile map, not mirrored
    GameObjectType3Visual visual(item, &scene, &effects, &models);
    EXPECT_EQ(visual.indicatorA, lamps[0]);
    EXPECT_EQ(visual.indicatorB, lamps[1]);
    for (const BattleSceneNode* lamp : lamps) {
        EXPECT_FALSE(lamp->looping);
        EXPECT_FLOAT_EQ(lamp->rangeStart, 30.0f);
        EXPECT_FLOAT_EQ(lamp->rangeEnd, 60.0f);
        EXPECT_FLOAT_EQ(lamp->time, 60.0f);
    }
    EXPECT_TRUE(other->looping) << "the other side's lamps are left alone";
    EXPECT_FLOAT_EQ(other->time, 0.0f);
    visual.release();
}

// A healing spot warns with the look its setting row picks, and with its flagB plays its move effect too.
TEST_F(ObjectModelsTest, AHealingSpotWarnsWithTheLookOfItsSettingRow) {
    const GameData* data = row(GameObjectType3Visual::kHealerSettingRow);
    ASSERT_NE(data, nullptr);
    const ObjectRow healerRow = objectRowFromData(*data);
    ASSERT_EQ(healerRow.kind, 32);
    for (const bool flagB : {false, true}) {
        SCOPED_TRACE(flagB ? "with flagB" : "without flagB");
        BattleEffectList list;
        ClientGameObjectType3 item(data);
        item.objectRow = &healerRow;
        item.flagB = flagB;
        item.setPosition(600, 900, 0);
        GameObjectType3Visual visual(item, &scene, &list, &models);
        const BattleEffect* warning = list.find(visual.warningEffectId);
        ASSERT_NE(warning, nullptr);
        ASSERT_NE(warning->row(), nullptr);
        EXPECT_EQ(warning->row()->getName(), String(GameObjectType3Visual::kHealerAltWarningEffect))
            << "the sample's setting row has its AltWarning set";
        const BattleEffect* last = list.find(list.lastSpawnedId());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last == warning, !flagB);
        if (flagB) {
            EXPECT_EQ(last->row(), dynamic_cast<const Table18Data*>(data)->getTable07RowB().get());
        }
        visual.release();
        EXPECT_EQ(list.find(visual.warningEffectId), nullptr);
    }
}

// The direction of a screen motion: the fixed-point arctangent, turned half round unless mirrored.
TEST(ProjectileVisualMotionAngle, TheAngleFollowsTheMotionAndTheMirror) {
    const struct {
        float dx, dy;
        bool mirrored;
        int32_t angle;
    } cases[] = {
        {1.0f, 0.0f, true, 0}, {1.0f, 0.0f, false, 180}, {0.0f, 2.0f, true, 90}, {0.0f, 2.0f, false, 270},
        {-3.0f, 0.0f, true, 180}, {-3.0f, 0.0f, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << (c.mirrored ? " mirrored" : ""));
        EXPECT_EQ(ProjectileVisual::motionAngle(c.dx, c.dy, c.mirrored), c.angle);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int32_t still = ProjectileVisual::motionAngle(0.0f, 0.0f, true);
    EXPECT_EQ(ProjectileVisual::motionAngle(nan, nan, true), still) << "a motion that is not a number is none";
    EXPECT_EQ(ProjectileVisual::motionAngle(1.0e30f, 0.0f, true), 0);
}

// A flagged shot of a progress-frames row draws the second trail; once the shot hides both trails stop
// looping and fade, neither is taken away at once.
TEST_F(ObjectVisualsTest, AFlaggedShotsSecondTrailFadesWithTheShot) {
    const GameData* data = row(6, "ember");
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(dynamic_cast<const ProjectileData*>(data)->hasProgressFrames());
    ObjectSet set;
    BattleVisualRegistry registry(set);
    registry.scene = scene;
    for (const bool flagA : {false, true}) {
        SCOPED_TRACE(flagA ? "flagged" : "not flagged");
        BattleEffectList list;
        ClientProjectileObject shot(data);
        shot.id = 9;
        shot.team = 0;
        shot.flagA = flagA;
        shot.setPosition(600, 450, 0);
        // The ember flies its model, so it has a direction whether or not its clip file is loaded.
        ProjectileVisual visual(shot, &registry.scene, &list, &registry);
        visual.update(shot, 0.05f);
        if (!flagA) {
            EXPECT_EQ(visual.trailEffect2Id, BattleEffectList::kNoEffect);
            continue;
        }
        const int32_t second = visual.trailEffect2Id;
        const BattleEffect* trail = list.find(second);
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->row()->getName(), String(ProjectileVisual::kSecondTrailEffect));
        EXPECT_TRUE(trail->isLooping());
        shot.state = 2;
        for (int frame = 0; frame < 3; ++frame) visual.update(shot, 0.05f);
        ASSERT_TRUE(visual.hidden);
        EXPECT_EQ(visual.trailEffect2Id, BattleEffectList::kNoEffect);
        ASSERT_NE(list.find(second), nullptr) << "the second trail fades out by itself";
        EXPECT_FALSE(list.find(second)->isLooping());
        visual.release();
    }
}

// A one-shot activation object whose palette (table 68, by index) is of the glowing type keeps the glow as
// its idle effect; another palette, or an index outside the table, gives none.
TEST_F(ObjectModelsTest, AnActivationObjectGlowsOnlyWithAGlowingPalette) {
    const GameData* data = row("Totem"); // a model (prop), so the object's model steps run
    ASSERT_NE(data, nullptr);
    ObjectRow activationRow = objectRowFromData(*data);
    activationRow.kind = 37;
    const struct {
        int32_t palette;
        bool glows;
    } cases[] = {{2, true}, {0, false}, {1, false}, {-1, false}, {1 << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.palette);
        BattleEffectList list;
        ClientGameObjectType3 item(data);
        item.objectRow = &activationRow;
        item.paletteRow = c.palette;
        item.setPosition(600, 900, 0);
        GameObjectType3Visual visual(item, &scene, &list, &models);
        ASSERT_NE(visual.model, nullptr);
        const BattleEffect* glow = list.find(visual.idleEffectId);
        ASSERT_EQ(glow != nullptr, c.glows);
        if (!c.glows) {
            continue;
        }
        EXPECT_EQ(glow->row()->getName(), String(GameObjectType3Visual::kPaletteGlowEffect));
        const int32_t id = visual.idleEffectId;
        visual.release();
        ASSERT_NE(list.find(id), nullptr) << "the release lets the glow fade";
        EXPECT_FALSE(list.find(id)->isLooping());
    }
}

// A counter (kind 27) and an activation object with a palette (kind 37) hold copies of their model's items,
// released with the model; other kinds, and an activation object without a palette, share them.
class ObjectModelItemsTest : public SampleModelDataTest {
protected:
    VisualScene scene{10, 8};
    BattleScene models;
};

TEST_F(ObjectModelItemsTest, CountersAndPalettedActivationsCopyTheirModelsItems) {
    DataTable* objects = DataTables::getTable(18);
    ASSERT_NE(objects, nullptr);
    const GameData* data = objects->findByNameSilent(String("Totem"));
    ASSERT_NE(data, nullptr);
    const struct {
        int32_t kind;
        int32_t palette;
        bool copies;
    } cases[] = {{27, -1, true}, {37, 0, true}, {37, -1, false}, {39, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.palette);
        ObjectRow objectRow = objectRowFromData(*data);
        objectRow.kind = c.kind;
        BattleEffectList list;
        ClientGameObjectType3 item(data);
        item.objectRow = &objectRow;
        item.paletteRow = c.palette;
        item.setPosition(600, 900, 0);
        GameObjectType3Visual visual(item, &scene, &list, &models);
        ASSERT_NE(visual.model, nullptr);
        ASSERT_FALSE(visual.model->items.empty());
        const int32_t held = visual.model->ownItemCopies();
        EXPECT_EQ(held, c.copies ? static_cast<int32_t>(visual.model->items.size()) : 0);
        const int64_t before = models.itemCopiesReleased();
        visual.release();
        EXPECT_EQ(models.itemCopiesReleased(), before + held);
    }
}

// A one-shot activation object's flash takes the colour of its palette row (its three bytes / 255; white
// without a row) once, as the object turns active.
TEST_F(ObjectModelsTest, AnActivationsFlashTakesItsPalettesColour) {
    const GameData* data = row("Totem");
    ASSERT_NE(data, nullptr);
    ObjectRow activationRow = objectRowFromData(*data);
    activationRow.kind = 37;
    const struct {
        int32_t palette;
        std::array<uint8_t, 3> bytes;
    } cases[] = {{0, {255, 128, 0}}, {1, {64, 160, 255}}, {-1, {255, 255, 255}}, {1 << 20, {255, 255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.palette);
        BattleEffectList list;
        ClientGameObjectType3 item(data);
        item.objectRow = &activationRow;
        item.paletteRow = c.palette;
        item.visibility = 10;
        item.setPosition(600, 900, 0);
        item.state = 0;
        GameObjectType3Visual visual(item, &scene, &list, &models);
        visual.update(item, 0.016f);
        EXPECT_EQ(visual.colouredEffects, 0) << "not active yet";
        item.state = 1;
        visual.update(item, 0.016f);
        ASSERT_TRUE(visual.moveEffectDone);
        EXPECT_EQ(visual.colouredEffects, 1);
        BattleEffect* flash = list.find(list.lastSpawnedId());
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->row()->getName(), String(GameObjectType3Visual::kActivationEffect));
        ASSERT_TRUE(flash->hasColour());
        for (size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(flash->colour()[k], static_cast<float>(c.bytes[k]) / 255.0f);
        visual.update(item, 0.016f);
        EXPECT_EQ(visual.colouredEffects, 1) << "once";
        visual.release();
    }
}

// A group's colour is kept within 0 to 1 (a value that is not a number counts as 1); the parts already
// started take it at once, a part started later as it starts.
TEST_F(ObjectModelsTest, AnEffectGroupsColourIsClampedAndReachesItsParts) {
    BattleEffectList list;
    const auto* row = dynamic_cast<const Table07Data*>(DataTables::findInTable(String("glow"), 7, nullptr));
    ASSERT_NE(row, nullptr);
    BattleEffect* group = list.spawn(row, 0, 0, 0, false, true, nullptr, 0);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->hasColour());
    group->setColour(2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(group->hasColour());
    EXPECT_FLOAT_EQ(group->colour()[0], 1.0f);
    EXPECT_FLOAT_EQ(group->colour()[1], 0.0f);
    EXPECT_FLOAT_EQ(group->colour()[2], 1.0f);
    const auto* nested = dynamic_cast<const Table07Data*>(DataTables::findInTable(String("spawn_glow"), 7, nullptr));
    ASSERT_NE(nested, nullptr); // glow at 0 ms, hit_spark at 200 ms
    BattleEffect* parent = list.spawn(nested, 0, 0, 0, false, true, nullptr, 0);
    ASSERT_NE(parent, nullptr);
    parent->update(16);
    const auto* first = dynamic_cast<const BattleEffect*>(parent->entryPlayer(0));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->hasColour());
    parent->setColour(0.25f, 0.5f, 0.75f);
    ASSERT_TRUE(first->hasColour());
    EXPECT_FLOAT_EQ(first->colour()[1], 0.5f);
    parent->update(250);
    parent->update(16);
    const auto* later = dynamic_cast<const BattleEffect*>(parent->entryPlayer(1));
    ASSERT_NE(later, nullptr);
    ASSERT_TRUE(later->hasColour());
    EXPECT_FLOAT_EQ(later->colour()[2], 0.75f);
}

// A kind-1 area of a player whose value 39 is set spawns with an effect of that player's look: the look's
// second effect from 1 on, its first at 0; without the value (or the player) the row's own effect plays.
TEST_F(ObjectVisualsTest, AnAreaOfAPlayerWithTheValueSpawnsWithItsLooksEffect) {
    DataTable* items = DataTables::getTable(29);
    ASSERT_NE(items, nullptr);
    const GameData* sword = items->findByNameSilent(String("sword")); // its look names glow, then hit_spark
    ASSERT_NE(sword, nullptr);
    bool asked = true;
    EXPECT_EQ(GameObjectType2Visual::ownerLookEffect(nullptr, 0, &asked), nullptr);
    EXPECT_FALSE(asked);
    const struct {
        const char* what;
        int32_t owner;
        std::vector<std::pair<int32_t, int32_t>> stats;
        bool skin;
        const char* effect; // null: none
        bool asked;
    } cases[] = {
        {"the value at 0: the first effect", 0, {{39, 0}}, true, "glow", true},
        {"the value above 0: the second", 0, {{39, 2}}, true, "hit_spark", true},
        {"no value", 0, {{38, 1}}, true, nullptr, false},
        {"the value at -1", 0, {{39, -1}}, true, nullptr, false},
        {"no look", 0, {{39, 1}}, false, nullptr, true},
        {"no such player", 4, {{39, 1}}, true, nullptr, false},
        {"an owner index below 0", -1, {{39, 1}}, true, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = 0;
        entry->stats = c.stats;
        if (c.skin) entry->characterSkins = {sword};
        state.players.push_back(std::move(entry));
        const Table07Data* effect = GameObjectType2Visual::ownerLookEffect(&state, c.owner, &asked);
        EXPECT_EQ(asked, c.asked);
        if (c.effect == nullptr) {
            EXPECT_EQ(effect, nullptr);
        } else {
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->getName(), String(c.effect));
        }
    }
}

// A table-18 object's main clip starts as its row's start-frame mode says: the healing spot's (mode 2)
// stands stopped at a frame of its clip, not at its first frame playing.
TEST_F(ObjectModelsTest, AnObjectsMainClipStartsByItsRowsStartFrameMode) {
    registerClipFileKind();
    ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    const auto* data = dynamic_cast<const Table18Data*>(row(GameObjectType3Visual::kHealerSettingRow));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getStartFrameMode(), 2);
    const ObjectRow healerRow = objectRowFromData(*data);
    int32_t notFirst = 0;
    for (int i = 0; i < 12; ++i) {
        BattleEffectList list;
        ClientGameObjectType3 item(data);
        item.objectRow = &healerRow;
        item.setPosition(600, 900, 0);
        GameObjectType3Visual visual(item, &scene, &list, &models);
        const auto* clip = dynamic_cast<const MovieClip*>(visual.mainHolder().content());
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->getFrameCount(), 9);
        EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
        EXPECT_GE(clip->getCurrentFrame(), 0);
        EXPECT_LT(clip->getCurrentFrame(), 9);
        notFirst += clip->getCurrentFrame() != 0 ? 1 : 0;
        visual.release();
    }
    EXPECT_GT(notFirst, 0) << "the frames are drawn at random";
}

// A shot of kind 7 that ends with its flagB shows no end effect, whether it arrived (state 1) or hit
// something (state 2); without the flag it shows its row's end effect.
TEST_F(ObjectVisualsTest, AKindSevenShotEndingWithItsFlagShowsNoEndEffect) {
    const auto* data = dynamic_cast<const ProjectileData*>(row(6, "push_bolt"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getKindCode(), ProjectileVisual::kSilentEndKind);
    const struct {
        int32_t state;
        bool flagB;
        bool effect;
    } cases[] = {{1, true, false}, {2, true, false}, {1, false, true}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.flagB ? " flagged" : ""));
        BattleEffectList list;
        ClientProjectileObject shot(data);
        shot.id = 5;
        shot.setPosition(600, 450, 0);
        ProjectileVisual visual(shot, &scene, &list, nullptr);
        visual.update(shot, 0.05f);
        shot.state = c.state;
        shot.flagB = c.flagB;
        for (int frame = 0; frame < 6 && !visual.endEffectDone; ++frame) visual.update(shot, 0.05f);
        EXPECT_TRUE(visual.endEffectDone);
        const BattleEffect* last = list.find(list.lastSpawnedId());
        const bool ended = last != nullptr && last->row() == data->getTable07Row1().get();
        EXPECT_EQ(ended, c.effect);
        visual.release();
    }
}

// A shot that ends on a tile of the arena whose kind names an effect plays that effect at the shot and
// breaks the tile (forced); a tile without an effect name, 0 (no tile named) or an index off the map
// neither plays nor breaks.
TEST_F(ObjectVisualsTest, AShotEndingOnANamedTilePlaysItsEffectAndBreaksIt) {
    TileKindSet kinds = TileKindSet::fromTables();
    const TileKind* crate = kinds.bySymbol('x');
    ASSERT_NE(crate, nullptr);
    const Table07Data* crateEffect = BattleVisualRegistry::debrisEffectRow(crate, nullptr);
    ASSERT_NE(crateEffect, nullptr);
    TileMap map;
    map.initBlank(kinds, 4, 4);
    map.getCell(1, 1)->setBaseTile(crate);
    const struct {
        const char* what;
        int32_t hitTile;
        int32_t effects, reactions;
    } cases[] = {
        {"the crate", 5, 1, 1},
        {"an open cell", 6, 0, 0},
        {"no tile named", 0, 0, 0},
        {"off the map", 16, 0, 0},
        {"below 0", -3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectSet set;
        BattleVisualRegistry registry(set);
        registry.scene = {4, 4};
        registry.arenaMap = &map;
        auto shot = arrow();
        shot->setPosition(450, 450, 0);
        ProjectileVisual visual(*shot, &registry.scene, &registry.playedEffects(), &registry);
        visual.update(*shot, 0.05f);
        // The flight over the crate made it react already (with debris): only the end's own reaction counts.
        const auto crateEffects = [&registry, crateEffect] {
            int32_t n = 0;
            for (int32_t i = 0; i < registry.playedEffects().count(); ++i) {
                n += registry.playedEffects().at(i)->row() == crateEffect ? 1 : 0;
            }
            return n;
        };
        const int32_t reactions = registry.tileReactions();
        const int32_t played = crateEffects();
        shot->state = 4;
        shot->hitTile = c.hitTile;
        visual.update(*shot, 0.05f);
        ASSERT_TRUE(visual.endEffectDone);
        EXPECT_EQ(visual.tileEffects, c.effects);
        EXPECT_EQ(visual.tileHits, c.reactions);
        EXPECT_EQ(registry.tileReactions() - reactions, c.reactions);
        EXPECT_EQ(crateEffects() - played, c.effects);
        visual.release();
    }
}

} // namespace
} // namespace ql::test
