#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "TestSupport.h"
#include "app/ModeManager.h"
#include "app/SoundManager.h"
#include "battle/TileMap.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "battle_view/mapedit/MapEditScreen.h"
#include "battle_view/mapedit/TileMapView.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"

// The map-editing mode against the shipped data set: its loading, its frame step, the editing screen's
// taps on the edited map and the server's answer to a saved map.

namespace ql::test {
namespace {

class MapEditModeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerSoundFileKind();
        registerClipFileKind();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

TEST_F(MapEditModeTest, TheViewClampsScreenPointsIntoTheMap) {
    TileKindSet kinds = TileKindSet::fromTables();
    TileMap map;
    map.initBlank(kinds, 4, 3);
    TileMapView view(&map);
    view.setPlacement(100.0f, 50.0f, 10.0f); // 10 points a tile
    const struct {
        float x, y;
        int32_t mapX, mapY;
    } cases[] = {
        {100.0f, 50.0f, 1, 1},       // the corner: clamped to 1
        {115.0f, 65.0f, 450, 450},   // half way into tile (1, 1)
        {0.0f, 0.0f, 1, 1},          // left of and above the map
        {500.0f, 500.0f, 1198, 898}, // beyond: tiles x 300 - 2
    };
    for (const auto& c : cases) {
        int32_t x = -1, y = -1;
        ASSERT_TRUE(view.screenToMap(c.x, c.y, x, y));
        EXPECT_EQ(x, c.mapX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.mapY) << c.x << "," << c.y;
    }
    int32_t x = 0, y = 0;
    EXPECT_FALSE(view.screenToMap(std::numeric_limits<float>::quiet_NaN(), 0.0f, x, y));
    TileMapView none;
    EXPECT_FALSE(none.screenToMap(1.0f, 1.0f, x, y));
}

TEST_F(MapEditModeTest, LoadsEditsAndAnswersSaves) {
    MapEditMode::registerMode();
    ModeManager modes;
    setModeManager(&modes);
    setPendingMapEditRequest(47000000);
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->logic, nullptr);
    EXPECT_EQ(mode->logic->value, 47000000);
    EXPECT_TRUE(mode->logic->ready);
    EXPECT_GE(mode->resourceTotal, 1); // the main clip file at least
    EXPECT_EQ(getMapEditController(), nullptr);

    float time = 0.0f;
    float progress = mode->getLoadProgress();
    for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
        modes.update(time += 0.05f, 0.05f);
        EXPECT_GE(mode->getLoadProgress(), progress);
        progress = mode->getLoadProgress();
    }
    ASSERT_TRUE(mode->isReady());
    EXPECT_FLOAT_EQ(mode->getLoadProgress(), 1.0f);
    ASSERT_NE(getMapEditController(), nullptr);
    MapEditScreen& screen = *getMapEditController();
    ASSERT_FALSE(screen.selection().empty());

    // A long frame: the logic advances by 0.1 s, the screen gets both.
    const float logicBefore = mode->logic->time();
    const float shownBefore = screen.shownTime;
    const float inModeBefore = mode->timeInMode;
    mode->update(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(mode->logic->time() - logicBefore, 0.1f);
    EXPECT_FLOAT_EQ(screen.shownTime - shownBefore, 0.1f);
    EXPECT_FLOAT_EQ(mode->timeInMode - inModeBefore, 0.25f);

    // A tap places the selected tile in the cell under it; the same tap again places nothing.
    MapEditController& editor = *mode->logic->editor();
    int wall = -1;
    for (int i = 0; i < static_cast<int>(screen.selection().size()) && wall < 0; ++i) {
        if (screen.select(i) && editor.selectedKind()->blocksMovement) {
            wall = i;
        }
    }
    ASSERT_GE(wall, 0);
    int32_t mapX = 0, mapY = 0;
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    ASSERT_TRUE(screen.view()->screenToMap(width * 0.5f, height * 0.4f, mapX, mapY));
    int32_t column = 0, row = 0;
    TileMapView::cellOf(mapX, mapY, column, row);
    const int32_t before = editor.kindCount(editor.selectedKind());
    EXPECT_TRUE(screen.placeAt(width * 0.5f, height * 0.4f));
    EXPECT_EQ(editor.kindAt(column, row), editor.selectedKind());
    EXPECT_GT(editor.kindCount(editor.selectedKind()), before);
    // With a mirror chosen, the same tap fills the mirrored cell (the tapped one holds the tile already);
    // that is a placement, not a refusal. Then the tap places nothing and says nothing.
    const int32_t mirrorRow = editor.height() - 1 - row;
    ASSERT_NE(mirrorRow, row);
    editor.setSymmetry(2);
    const int32_t refusalsBefore = screen.refusals;
    EXPECT_TRUE(screen.placeAt(width * 0.5f, height * 0.4f));
    EXPECT_EQ(editor.kindAt(column, mirrorRow), editor.selectedKind());
    EXPECT_EQ(screen.refusals, refusalsBefore);
    EXPECT_FALSE(screen.placeAt(width * 0.5f, height * 0.4f));
    EXPECT_EQ(screen.refusals, refusalsBefore);

    // The server's answers to a saved map: {result, quiet, saved value kept}.
    const struct {
        int32_t result;
        bool quiet;
        bool keepsValue;
    } answers[] = {{0, false, false}, {-3, true, false}, {1, false, true}, {7, true, true}};
    for (const auto& a : answers) {
        mode->logic->waiting = true;
        mode->logic->quiet = a.quiet;
        mode->logic->savedValue = 5;
        mode->onSaveAnswer(a.result);
        EXPECT_FALSE(mode->logic->waiting);
        EXPECT_FALSE(mode->logic->quiet);
        EXPECT_EQ(mode->logic->savedValue, a.keepsValue ? 5 : 0) << a.result;
    }

    // Leaving: the screen goes with the mode.
    MapEditMode::registerMode();
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    EXPECT_EQ(getMapEditController(), nullptr);
    setModeManager(nullptr);
}

} // namespace
} // namespace ql::test
