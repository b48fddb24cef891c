#include <gtest/gtest.h>

#include "app/ModeScreenRoot.h"

#include <functional>
#include <memory>

#include "MapEditTestSupport.h"
#include "TestSupport.h"
#include "app/ModeManager.h"
#include "app/SoundManager.h"
#include "battle/TileKind.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "battle_view/mapedit/MapEditScreen.h"
#include "battle_view/view/TileMapView.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "tilemap/MapEditController.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

// The map editor on a stage: its view, panel and overlay are in the display tree, the panel's buttons
// and palette entries take taps, and the drawn map lies where a touch finds its cells.

namespace ql::test {
namespace {

class MapEditDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerSoundFileKind();
        registerClipFileKind();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        MapEditMode::registerMode();
        setModeManager(&modes);
        setPendingMapEditRequest(1);
        ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
        modes.switchMode();
        mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
        ASSERT_NE(mode, nullptr);
        mode->logic->context.documents.push_back(blankMapDocument()); // a listed map to edit
        for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
            modes.update(0.05f, 0.05f);
        }
        ASSERT_TRUE(mode->isReady());
        screen = getMapEditController();
        ASSERT_NE(screen, nullptr);
        PopupManager::usableScreen(width, height);
        touches.addReceiver(&stage);
        screen->attachDisplay(stage.root());
        frame();
    }
    void TearDown() override {
        touches.removeReceiver(&stage);
        stage.root().removeAllChildren();
        if (PopupManager* popups = PopupManager::findInstance()) popups->closeAll();
        setModeManager(nullptr);
    }

    void frame() {
        renderer.beginFrame(static_cast<int>(width), static_cast<int>(height));
        stage.drawFrame(renderer, static_cast<int>(width), static_cast<int>(height), 0.02f);
        renderer.endFrame();
    }
    // A tap at the centre of the object's bounds on the stage.
    void tapOn(DisplayObject& object) {
        const QuadRect box = object.getBoundsIn(&stage.root());
        const float x = (box.left + box.right) * 0.5f;
        const float y = (box.top + box.bottom) * 0.5f;
        touches.touchBegan(1, x, y);
        touches.touchEnded(1, x, y);
        frame();
    }

    ModeManager modes;
    MapEditMode* mode = nullptr;
    MapEditScreen* screen = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
};

TEST_F(MapEditDisplayTest, TheViewThePanelAndTheOverlayStandInTheScreenRootAtTheBottomOfTheStage) {
    ASSERT_NE(screen->screenRoot, nullptr);
    EXPECT_EQ(stage.root().getChildAt(0), screen->screenRoot.get());
    // The map in the back layer, the panel then the overlay in the front one.
    ASSERT_NE(screen->screenRoot->backLayer(), nullptr);
    EXPECT_EQ(screen->viewHolder.getParent(), screen->screenRoot->backLayer());
    Sprite* front = screen->screenRoot->frontLayer();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->getChildAt(0), &screen->panelLayer);
    EXPECT_EQ(front->getChildAt(1), screen->overlay.get());
    EXPECT_FALSE(screen->screenRoot->routesTouches()); // the mode hands the editor its touches
    EXPECT_EQ(screen->view()->getParent(), &screen->viewHolder);
    MapEditPanel& panel = screen->panel();
    for (const DisplayObject* part : {static_cast<const DisplayObject*>(panel.barA.get()),
                                      static_cast<const DisplayObject*>(panel.barB.get()),
                                      static_cast<const DisplayObject*>(panel.barC.get()),
                                      static_cast<const DisplayObject*>(panel.palette.get())}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getParent(), &screen->panelLayer);
    }
    // The holder sits on the usable screen's centre and scales with the camera's zoom.
    screen->camera.moveToCell(3, 4, 1.25f, 0.0f);
    screen->applyCamera();
    EXPECT_FLOAT_EQ(screen->viewHolder.getX(), width * 0.5f);
    EXPECT_FLOAT_EQ(screen->viewHolder.getY(), height * 0.5f);
    EXPECT_FLOAT_EQ(screen->viewHolder.getScaleX(), 1.25f);
    // An edited map's view is panned by the camera, seen through the view's own following camera.
    EXPECT_FLOAT_EQ(screen->view()->getX(), screen->camera.originX - screen->camera.cameraX);
    EXPECT_FALSE(screen->view()->cameraLocked);
    // Leaving takes them off the stage.
    screen->leave();
    EXPECT_EQ(screen->viewHolder.getParent(), nullptr);
    EXPECT_EQ(screen->panelLayer.getParent(), nullptr);
    EXPECT_EQ(screen->overlay->getParent(), nullptr);
}

TEST_F(MapEditDisplayTest, ThePanelsButtonsTakeTaps) {
    MapEditPanel& panel = screen->panel();
    MapEditController& editor = *mode->logic->editor();
    const struct {
        const char* name;
        GameButton* button;
        std::function<bool()> done;
    } cases[] = {
        {"symmetry", panel.symmetryButton, [&] { return editor.symmetry() == 1; }},
        {"colouring", panel.colouringButton, [&] { return mode->highlights.floorColouring; }},
        {"symmetry again", panel.symmetryButton, [&] { return editor.symmetry() == 2; }},
    };
    int32_t presses = panel.buttonPresses;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        tapOn(*c.button);
        EXPECT_EQ(panel.buttonPresses, ++presses);
        EXPECT_TRUE(c.done());
    }
    // A tap on a button does not reach the map below it.
    EXPECT_EQ(screen->placements, 0);
}

// Clear, undo and redo tapped on the panel: the view shows the emptied cells (each with the empty kind's
// look) and the restored tiles at once, and the highlights are refreshed.
TEST_F(MapEditDisplayTest, ClearUndoAndRedoTapsShowTheChangedCells) {
    MapEditPanel& panel = screen->panel();
    MapEditController& editor = *mode->logic->editor();
    const TileKind* wall = editor.kinds().bySymbol('#');
    ASSERT_NE(wall, nullptr);
    const int32_t cells[][2] = {{3, 4}, {8, 10}};
    editor.beginUndoStep();
    for (const auto& cell : cells) ASSERT_TRUE(editor.placeTile(wall, cell[0], cell[1], -1, false, true));
    editor.endUndoStep();
    editor.afterEdit();
    screen->refreshView();
    const auto shows = [&](const TileKind* kind) {
        for (const auto& cell : cells) {
            const TileMapVisual* visual = screen->view()->layers().cellVisual(cell[0], cell[1]);
            if (visual == nullptr || visual->kind != kind) return false;
        }
        return true;
    };
    ASSERT_TRUE(shows(wall));
    const struct {
        const char* name;
        GameButton* button;
        const TileKind* shown;
    } taps[] = {{"clear", panel.clearButton, editor.kinds().empty()},
                {"undo", panel.undoButton, wall},
                {"redo", panel.redoButton, editor.kinds().empty()}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.name);
        ASSERT_NE(tap.button, nullptr);
        mode->highlights.refreshHighlights = false;
        const int32_t presses = panel.buttonPresses;
        tapOn(*tap.button);
        EXPECT_EQ(panel.buttonPresses, presses + 1);
        EXPECT_EQ(editor.kindAt(3, 4), tap.shown);
        EXPECT_TRUE(shows(tap.shown));
        EXPECT_TRUE(mode->highlights.refreshHighlights);
    }
}

// The save check marks the entries whose limit the map breaks: their faces pulse, the others' do not.
TEST_F(MapEditDisplayTest, TheSaveCheckMakesTheBrokenEntriesPulse) {
    MapEditPanel& panel = screen->panel();
    ASSERT_EQ(panel.entryFaces.size(), panel.entries.size());
    EXPECT_TRUE(panel.checkTileLimits()); // the empty arena lacks the start tiles
    int32_t pulsing = 0;
    for (size_t i = 0; i < panel.entries.size(); ++i) {
        SCOPED_TRACE(static_cast<char>(panel.entries[i].kind->symbol));
        ASSERT_NE(panel.entryFaces[i], nullptr);
        EXPECT_EQ(panel.entryFaces[i]->isPulsing(), static_cast<bool>(panel.entryBroken[i]));
        pulsing += panel.entryFaces[i]->isPulsing() ? 1 : 0;
    }
    EXPECT_GT(pulsing, 0);
    EXPECT_FALSE(panel.entryFaces[0]->isPulsing()); // the empty kind has no limit
}

// The arena's cycling parts switch while the map is edited, as in a battle.
TEST_F(MapEditDisplayTest, TheArenasCyclingPartsSwitchEveryFrame) {
    ASSERT_FALSE(screen->view()->cyclingParts().empty());
    const int32_t before = screen->view()->partCycles;
    for (int frames = 0; frames < 3; ++frames) {
        mode->update(0.0f, 0.05f);
    }
    EXPECT_GT(screen->view()->partCycles, before);
}

// The symmetry button's clip shows the look of each symmetry: frames 1, 2, 4, 3 for symmetry 1 to 4 and
// frame 0 for none (also when the panel is built).
TEST_F(MapEditDisplayTest, TheSymmetryButtonShowsTheFrameOfEachSymmetry) {
    MapEditPanel& panel = screen->panel();
    ASSERT_NE(panel.symmetryButton, nullptr);
    MovieClip* look = panel.symmetryButton->getOwnerClip();
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(look->getFrameCount(), 5);
    EXPECT_EQ(look->getCurrentFrame(), 0);
    const struct {
        int32_t symmetry, frame;
    } steps[] = {{1, 1}, {2, 2}, {3, 4}, {4, 3}, {0, 0}};
    for (const auto& s : steps) {
        tapOn(*panel.symmetryButton);
        EXPECT_EQ(mode->logic->editor()->symmetry(), s.symmetry);
        EXPECT_EQ(look->getCurrentFrame(), s.frame) << s.symmetry;
    }
}

TEST_F(MapEditDisplayTest, APaletteEntrysTapChoosesItsKindAndTheEmptyEntryTwiceChoosesItAgain) {
    MapEditPanel& panel = screen->panel();
    MapEditController& editor = *mode->logic->editor();
    ASSERT_GE(screen->paletteItems().size(), 2u);
    ASSERT_EQ(screen->paletteItems().size(), panel.entries.size());
    const TileKind* chosen = panel.entries[1].kind;
    ASSERT_NE(chosen, editor.kinds().empty());
    const struct {
        size_t entry;
        const TileKind* selected;
    } taps[] = {{1, chosen}, {0, editor.kinds().empty()}, {0, chosen}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.entry);
        tapOn(*screen->paletteItems()[tap.entry]);
        EXPECT_EQ(editor.selectedKind(), tap.selected);
    }
}

TEST_F(MapEditDisplayTest, TheDrawnCellUnderATouchIsTheCellItEdits) {
    const MapEditController& editor = *mode->logic->editor();
    const struct {
        int32_t column, row;
        float zoom;
    } cases[] = {{0, 0, 1.0f}, {5, 7, 1.0f}, {editor.width() - 1, editor.height() - 1, 1.0f}, {4, 9, 1.5f},
                 {10, 3, 0.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.column << "," << c.row << " at zoom " << c.zoom);
        // The camera looks at the cell, so that it is on the screen.
        screen->camera.moveToCell(c.column, c.row, c.zoom, 0.0f);
        screen->applyCamera();
        float x = 0.0f, y = 0.0f;
        screen->view()->localToGlobal((static_cast<float>(c.column) + 0.5f) * TileMapView::kTileWidth,
                                      (static_cast<float>(c.row) + 0.5f) * TileMapView::kTileHeight, x, y);
        int32_t column = -1, row = -1;
        ASSERT_TRUE(screen->cellAt(x, y, column, row));
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

} // namespace
} // namespace ql::test
