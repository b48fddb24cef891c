#include <gtest/gtest.h>

#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

#include "data/DataTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "../app/AppTestModes.h"
#include "app/GameInstance.h"
#include "app/LocalNotifications.h"
#include "app/ModeManager.h"
#include "app/ProfileListState.h"
#include "app/SoundManager.h"
#include "battle/TileMap.h"
#include "core/ByteStream.h"
#include "core/CompressedString.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "battle_view/mapedit/MapEditPanel.h"
#include "battle_view/mapedit/MapEditScreen.h"
#include "MapEditTestSupport.h"
#include "battle_view/mapedit/TilePaletteItem.h"
#include "battle_view/view/CameraExport.h"
#include "battle_view/view/TileMapView.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "tilemap/MapDocument.h"
#include "files/VirtualFileSystem.h"
#include "home/ProfileRecords.h"
#include "ui/ClipFile.h"
#include "ui/ConfirmPopup.h"
#include "ui/TextField.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScreenPopups.h"
#include "ui/ScrollView.h"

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

TEST_F(MapEditModeTest, LeavingTheEditorBuildsTheRemindersAgain) {
    LocalNotificationList::create();
    int builds = 0;
    LocalNotificationList::instance()->setStateSource([&builds](NotificationGameState&) {
        ++builds;
        return false; // no state: the list stays as it is
    });
    {
        MapEditMode mode;
        mode.enter();
        EXPECT_EQ(builds, 0);
    }
    EXPECT_EQ(builds, 1);
    LocalNotificationList::destroy();
    PopupManager::destroyInstance();
}

// The editor loads the effect files of its tile rows with the shared files it needs; when it goes, the
// effect files leave the registry and the shared ones (the main clip file the home shows too) stay.
TEST_F(MapEditModeTest, LeavingTheEditorReleasesItsEffectFilesAndKeepsTheSharedOnes) {
    ModeLog log;
    ScopedTestModes testModes(log);
    MapEditMode::registerMode();
    ModeManager modes;
    setModeManager(&modes);
    const std::string effectFile = "sfx/tiles.qc"; // the water tile's ripple
    const std::string sharedFile = "ui/main.qc";
    unloadResourcePath(effectFile);
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->loadBatch, nullptr);
    std::vector<std::string> queued;
    for (const ResourcePathRecord& record : mode->loadBatch->getPaths()) {
        queued.emplace_back(record.path);
    }
    EXPECT_NE(std::find(queued.begin(), queued.end(), effectFile), queued.end());
    EXPECT_NE(std::find(queued.begin(), queued.end(), sharedFile), queued.end());
    float time = 0.0f;
    for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
        modes.update(time += 0.05f, 0.05f);
    }
    ASSERT_TRUE(mode->isReady());
    ResourceRegistry& registry = ResourceRegistry::instance();
    EXPECT_TRUE(registry.hasFile(effectFile));
    EXPECT_TRUE(registry.hasFile(sharedFile));

    ASSERT_TRUE(modes.setPendingKind(ModeKind::kHome));
    modes.switchMode();
    ASSERT_EQ(modes.currentMapEditMode(), nullptr);
    EXPECT_FALSE(registry.hasFile(effectFile)) << "the editor's effect file stayed after the editor went";
    EXPECT_TRUE(registry.hasFile(sharedFile));
    setModeManager(nullptr);
    PopupManager::destroyInstance();
}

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

TEST_F(MapEditModeTest, TheCurrentEditorIsFoundOnlyWhileTheManagerEditsAMap) {
    EXPECT_EQ(getCurrentMapEditMode(nullptr), nullptr);
    ModeLog log;
    ScopedTestModes testModes(log);
    MapEditMode::registerMode();
    ModeManager modes;
    EXPECT_EQ(getCurrentMapEditMode(&modes), nullptr) << "before any mode";
    setModeManager(&modes);
    const struct {
        ModeKind kind;
        bool editing;
    } cases[] = {{ModeKind::kHome, false}, {ModeKind::kBattle, false}, {ModeKind::kMapEdit, true}, {ModeKind::kHome, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ASSERT_TRUE(modes.setPendingKind(c.kind));
        modes.switchMode();
        ASSERT_TRUE(modes.isModeKind(c.kind));
        EXPECT_EQ(getCurrentMapEditMode() != nullptr, c.editing);
        EXPECT_EQ(getCurrentMapEditMode(), getCurrentMapEditMode(&modes));
        if (c.editing) {
            EXPECT_EQ(getCurrentMapEditMode(), modes.getCurrentMode());
        }
    }
    setModeManager(nullptr);
    EXPECT_EQ(getCurrentMapEditMode(), nullptr) << "no manager installed";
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
    mode->logic->context.documents.push_back(blankMapDocument()); // a listed map to edit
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
    // The entered screen is the logic's listener; once it leaves, the logic's own default is again.
    ASSERT_EQ(mode->logicListenerSlot(), &mode->logic->listenerSlot);
    EXPECT_EQ(&mode->logic->listenerSlot.getListener(), static_cast<LogicListener*>(&screen));
    screen.ModeController::leave();
    EXPECT_EQ(&mode->logic->listenerSlot.getListener(), &mode->logic->listenerSlot.defaultListener());
    screen.ModeController::enter();
    EXPECT_EQ(&mode->logic->listenerSlot.getListener(), static_cast<LogicListener*>(&screen));
    ASSERT_FALSE(screen.selection().empty());
    // One selection entry per tile row, in table order (the empty kind's row too), and the default map row.
    const DataTable* tiles = DataTables::getTable(27);
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(static_cast<int>(screen.selection().size()), tiles->rowCount());
    for (int i = 0; i < tiles->rowCount(); ++i) {
        EXPECT_EQ(screen.selection()[static_cast<size_t>(i)].row, tiles->rowAt(i)) << i;
        EXPECT_TRUE(screen.selection()[static_cast<size_t>(i)].enabled);
    }
    EXPECT_EQ(screen.defaultMapRow, DataTables::getTable(15)->rowAt(0));
    // The query opens a notice of its text, centred; without a text it opens nothing. It answers 0.
    PopupManager* popups = getPopupManager();
    ASSERT_NE(popups, nullptr);
    const int32_t open = popups->getPopupCount();
    EXPECT_EQ(screen.query(), 0);
    EXPECT_EQ(popups->getPopupCount(), open);
    screen.queryText = String("Saved.");
    EXPECT_EQ(screen.query(), 0);
    const auto* notice = dynamic_cast<const TextPopup*>(popups->getTopPopup());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText(), String("Saved."));
    popups->closeAll();
    popups->update(1.0f);
    screen.queryText = String();
    // The extra operation plays a sound row at the given volume and pitch.
    const GameData* sound = DataTables::getTable(4) != nullptr && DataTables::getTable(4)->rowCount() > 0
                                ? DataTables::getTable(4)->rowAt(0)
                                : nullptr;
    ASSERT_NE(sound, nullptr);
    screen.extra(sound, 0.5f, 1.25f);
    ASSERT_FALSE(SoundManager::instance().playing().empty());
    EXPECT_EQ(SoundManager::instance().playing().back().row, sound);
    EXPECT_FLOAT_EQ(SoundManager::instance().playing().back().volume, 0.5f);
    EXPECT_FLOAT_EQ(SoundManager::instance().playing().back().pitch, 1.25f);
    // The palette scrolls every item but the first (the empty kind's), which stands outside it, on the
    // panel's layer.
    const MapEditPanel& panel = screen.panel();
    ASSERT_NE(panel.palette, nullptr);
    ASSERT_GE(screen.paletteItems().size(), 2u);
    EXPECT_EQ(panel.palette->content().getNumChildren(), static_cast<int>(screen.paletteItems().size()) - 1);
    EXPECT_EQ(screen.paletteItems()[0]->getParent(), &screen.panelLayer);
    EXPECT_EQ(screen.paletteItems()[1]->getParent(), &panel.palette->content());
    EXPECT_FLOAT_EQ(panel.palette->getContentWidth(),
                    static_cast<float>(screen.paletteItems().size() - 1) * MapEditPanel::kEntryWidth + 10.0f);

    // A long frame: the logic advances by 0.1 s, the screen gets both.
    const float logicBefore = mode->logic->time();
    const float shownBefore = screen.shownTime;
    const float inModeBefore = mode->timeInMode;
    mode->update(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(mode->logic->time() - logicBefore, 0.1f);
    EXPECT_FLOAT_EQ(screen.shownTime - shownBefore, 0.1f);
    EXPECT_FLOAT_EQ(mode->timeInMode - inModeBefore, 0.25f);

    // A tap places the selected tile in the cell under it (above the middle rows, where walls may not
    // stand); the same tap again places nothing.
    MapEditController& editor = *mode->logic->editor();
    int wall = -1;
    for (int i = 0; i < static_cast<int>(screen.selection().size()) && wall < 0; ++i) {
        if (screen.select(i) && editor.selectedKind()->blocksMovement) {
            wall = i;
        }
    }
    ASSERT_GE(wall, 0);
    float groundX = 0.0f, groundY = 0.0f;
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    // The view's 3-D camera looks at the point the editor's camera looks at: the screen's centre is
    // that point on the ground.
    ASSERT_TRUE(screen.view()->screenToGround(width * 0.5f, height * 0.5f, groundX, groundY));
    EXPECT_NEAR(groundX, screen.cameraFocus().x, 1.0f);
    EXPECT_NEAR(groundY, screen.cameraFocus().y, 1.0f);
    int32_t mapX = 0, mapY = 0;
    ASSERT_TRUE(screen.view()->screenToMap(width * 0.5f, height * 0.2f, mapX, mapY));
    int32_t column = 0, row = 0;
    TileMapView::cellOf(mapX, mapY, column, row);
    const int32_t before = editor.kindCount(editor.selectedKind());
    const int32_t countsBefore = screen.panel().countRefreshes;
    // The button sounds the start-up settings name (none in this data set): two rows of table 4.
    ASSERT_GE(DataTables::getTable(4)->rowCount(), 2);
    mode->buttonSound = static_cast<const Table04Data*>(DataTables::getTable(4)->rowAt(0));
    mode->popupButtonSound = static_cast<const Table04Data*>(DataTables::getTable(4)->rowAt(1));
    ASSERT_NE(mode->placementSound(), nullptr);
    ASSERT_NE(mode->refusalSound(), nullptr);
    const int64_t playsBefore = SoundManager::instance().playCount();
    EXPECT_TRUE(screen.placeAt(width * 0.5f, height * 0.2f));
    EXPECT_EQ(editor.kindAt(column, row), editor.selectedKind());
    EXPECT_GT(editor.kindCount(editor.selectedKind()), before);
    // The placement plays its sound quietly at a pitch of 1.1 - 0.01 k (k below 20), and the palette's
    // counts follow the edit; each item's count field shows its entry's count text.
    EXPECT_EQ(SoundManager::instance().playCount(), playsBefore + 1);
    ASSERT_FALSE(SoundManager::instance().playing().empty());
    const SoundManager::Playing placedSound = SoundManager::instance().playing().back();
    EXPECT_EQ(placedSound.row, mode->placementSound());
    EXPECT_FLOAT_EQ(placedSound.volume, 0.2f);
    EXPECT_GE(placedSound.pitch, 0.905f);
    EXPECT_LE(placedSound.pitch, 1.105f);
    EXPECT_GT(screen.panel().countRefreshes, countsBefore);
    ASSERT_EQ(screen.paletteItems().size(), screen.panel().entries.size());
    for (size_t i = 0; i < screen.paletteItems().size(); ++i) {
        const TextField* count = screen.paletteItems()[i]->getClip()->findTextField("count");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getText(), screen.panel().entries[i].countText) << i;
    }
    const struct {
        int32_t random;
        float pitch;
    } pitches[] = {{0, 1.1f}, {1, 1.09f}, {19, 0.91f}, {20, 1.1f}, {45, 1.05f}};
    for (const auto& p : pitches) EXPECT_FLOAT_EQ(MapEditScreen::editSoundPitch(p.random), p.pitch) << p.random;
    // A refused tap plays the refusal sound at full volume and pitch.
    const int32_t wallLimit = editor.kindLimit(editor.selectedKind());
    editor.setKindLimit(editor.selectedKind(), editor.kindCount(editor.selectedKind()));
    const int32_t refusedBefore = screen.refusals;
    EXPECT_FALSE(screen.placeAt(width * 0.45f, height * 0.2f));
    EXPECT_EQ(screen.refusals, refusedBefore + 1);
    EXPECT_EQ(SoundManager::instance().playing().back().row, mode->refusalSound());
    EXPECT_FLOAT_EQ(SoundManager::instance().playing().back().volume, 1.0f);
    EXPECT_FLOAT_EQ(SoundManager::instance().playing().back().pitch, 1.0f);
    editor.setKindLimit(editor.selectedKind(), wallLimit);
    // With a mirror chosen, the same tap fills the mirrored cell (the tapped one holds the tile already);
    // that is a placement, not a refusal. Then the tap places nothing and says nothing.
    const int32_t mirrorRow = editor.height() - 1 - row;
    ASSERT_NE(mirrorRow, row);
    editor.setSymmetry(2);
    const int32_t refusalsBefore = screen.refusals;
    EXPECT_TRUE(screen.placeAt(width * 0.5f, height * 0.2f));
    EXPECT_EQ(editor.kindAt(column, mirrorRow), editor.selectedKind());
    EXPECT_EQ(screen.refusals, refusalsBefore);
    EXPECT_FALSE(screen.placeAt(width * 0.5f, height * 0.2f));
    EXPECT_EQ(screen.refusals, refusalsBefore);

    // A long press on an empty cell paints with the (paintable) wall: the marks keep their tint until the
    // touch ends or is cancelled.
    TouchEvent touch;
    touch.x = width * 0.3f;
    touch.y = height * 0.4f;
    struct Step {
        int kind; // 0 began, 1 held for 0.3 s, 2 moved, 3 ended, 4 cancelled
        bool painting;
    };
    const Step steps[] = {{0, false}, {1, true}, {2, true}, {3, false}, {0, false}, {1, false}, {4, false}};
    for (const Step step : steps) {
        if (step.kind == 0) screen.onTouchBeganAt(touch);
        if (step.kind == 1) {
            for (int frames = 0; frames < 3; ++frames) mode->update(0.0f, 0.1f);
        }
        if (step.kind == 2) screen.onTouchMovedAt(touch);
        if (step.kind == 3) screen.onTouchEndedAt(touch);
        if (step.kind == 4) screen.onTouchCancelled(touch.touchId);
        EXPECT_EQ(mode->highlights.painting, step.painting) << step.kind;
    }

    // A long press on the tapped wall picks it (and its mirrored copy) up, with the game button's sound
    // once; a cancelled touch puts them back.
    const int32_t soundsBefore = screen.pickSounds;
    touch.x = width * 0.5f;
    touch.y = height * 0.2f;
    screen.onTouchBeganAt(touch);
    for (int frames = 0; frames < 3; ++frames) mode->update(0.0f, 0.1f);
    EXPECT_EQ(screen.touches.dragState, MapEditTouches::kMovingPicked);
    EXPECT_EQ(screen.pickSounds, soundsBefore + 1);
    EXPECT_NE(editor.kindAt(column, row), editor.selectedKind());
    screen.onTouchCancelled(touch.touchId);
    EXPECT_EQ(editor.kindAt(column, row), editor.selectedKind());
    EXPECT_EQ(screen.pickSounds, soundsBefore + 1);
    // A second finger's zoom while the tiles are carried edits nothing and leaves them carried.
    screen.onTouchBeganAt(touch);
    for (int frames = 0; frames < 3; ++frames) mode->update(0.0f, 0.1f);
    ASSERT_EQ(screen.touches.dragState, MapEditTouches::kMovingPicked);
    TouchEvent zoom = touch;
    zoom.touchId = touch.touchId + 5;
    zoom.x = width * 0.6f;
    screen.onTouchBeganAt(zoom);
    screen.onTouchEndedAt(zoom);
    EXPECT_EQ(screen.touches.dragState, MapEditTouches::kMovingPicked);
    EXPECT_NE(editor.kindAt(column, row), editor.selectedKind());
    screen.onTouchCancelled(touch.touchId);
    EXPECT_EQ(editor.kindAt(column, row), editor.selectedKind());

    // Two fingers down together zoom the camera and edit nothing when they are lifted; a lone tap on the
    // same place then places the tile.
    TouchEvent first;
    first.touchId = 1;
    first.x = width * 0.7f;
    first.y = height * 0.3f;
    TouchEvent second = first;
    second.touchId = 2;
    second.x = width * 0.75f;
    const int32_t wallsBeforePinch = editor.kindCount(editor.selectedKind());
    screen.onTouchBeganAt(first);
    screen.onTouchBeganAt(second);
    screen.onTouchEndedAt(second);
    screen.onTouchEndedAt(first);
    EXPECT_EQ(editor.kindCount(editor.selectedKind()), wallsBeforePinch);
    screen.onTouchBeganAt(first);
    screen.onTouch3(first.touchId); // the controller's touch slot: it ends no editor touch
    EXPECT_EQ(editor.kindCount(editor.selectedKind()), wallsBeforePinch);
    mode->onTouchEndedAt(first); // the mode hands the end to the editor
    EXPECT_GT(editor.kindCount(editor.selectedKind()), wallsBeforePinch);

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

    // A document opened empty takes its template's layout and is saved, quietly, at the next frame; the
    // answer is then awaited. A save that fails the map rules sends nothing.
    auto document = std::make_unique<MapDocument>();
    document->id = 31;
    document->gameMode = 0;
    document->templ = static_cast<const Table54Data*>(DataTables::getTable(54)->findByNameSilent(String("standard_pairing")));
    ASSERT_NE(document->templ, nullptr);
    MapDocument* opened = document.get();
    mode->logic->context.documents.clear(); // the listed map the editor opened with goes
    mode->logic->context.documents.push_back(std::move(document));
    mode->logic->waiting = false;
    ASSERT_TRUE(mode->openFirstDocument());
    EXPECT_TRUE(mode->logic->saveNow);
    EXPECT_EQ(editor.width(), opened->getWidth());
    // The view follows the opened map.
    EXPECT_EQ(screen.view()->width(), editor.width());
    EXPECT_EQ(screen.view()->height(), editor.height());
    // and draws it through the tile set the editor chose, not through a location's (an edited map has none).
    ASSERT_NE(mode->tileSetRow, nullptr);
    EXPECT_EQ(screen.view()->tileSetRow(), mode->tileSetRow);
    // The template's map as it stands breaks the map rules: the save check refuses it and takes the
    // camera, closer, toward the first marked cell.
    const Vector2 lookedBefore{screen.camera.cameraX, screen.camera.cameraY};
    EXPECT_FALSE(screen.panel().reportCheckResult());
    ASSERT_FALSE(editor.marks().empty());
    // The player is told what the first marked cell breaks.
    ASSERT_GE(editor.markCode(), 1);
    ASSERT_LE(editor.markCode(), 6);
    EXPECT_STREQ(screen.panel().lastMessage.c_str(), map_edit_panel::kMarkCodeTexts[editor.markCode() - 1]);
    const int32_t marked = editor.marks().front();
    const Vector2 markAt{(marked % editor.width()) * 48.0f + 250.0f, (marked / editor.width()) * 36.0f + 250.0f};
    screen.camera.update(MapEditPanel::kMarkedCellSeconds + 0.01f);
    EXPECT_NEAR(screen.camera.zoom, MapEditPanel::kMarkedCellZoom, 0.001f);
    EXPECT_LT(std::hypot(screen.camera.cameraX - markAt.x, screen.camera.cameraY - markAt.y),
              std::hypot(lookedBefore.x - markAt.x, lookedBefore.y - markAt.y));
    // The shipped duel template breaks the map rules (walls in the centre, one-cell gaps at the border):
    // the edited map becomes an open arena with the duel's three start tiles a side before the frame.
    for (int32_t r = 0; r < editor.height(); ++r) {
        for (int32_t c = 0; c < editor.width(); ++c) {
            editor.clearCell(c, r);
        }
    }
    for (int32_t c = 0; c < 3; ++c) {
        ASSERT_TRUE(editor.placeTile(editor.kinds().bySymbol('1'), c, editor.height() - 1, -1, false, true));
        ASSERT_TRUE(editor.placeTile(editor.kinds().bySymbol('2'), c, 0, -1, false, true));
    }
    mode->update(0.0f, 0.05f);
    EXPECT_FALSE(mode->logic->saveNow);
    EXPECT_EQ(mode->savesSent, 1);
    EXPECT_TRUE(mode->logic->waiting);
    EXPECT_TRUE(mode->logic->quiet);
    EXPECT_FALSE(opened->mapText.empty());
    for (int32_t r = 0; r < editor.height(); ++r) {
        for (int32_t c = 0; c < editor.width(); ++c) {
            editor.clearCell(c, r);
        }
    }
    mode->logic->waiting = false;
    EXPECT_FALSE(mode->save());
    EXPECT_EQ(mode->savesSent, 1);
    EXPECT_FALSE(mode->logic->waiting);

    // A save whose answer does not come within 15 s stops waiting and tells the player once; a late
    // answer then shows nothing.
    mode->logic->waiting = true;
    mode->logic->quiet = false;
    for (int frames = 0; frames < 140; ++frames) {
        mode->update(0.0f, 0.1f);
    }
    EXPECT_TRUE(mode->logic->waiting);
    for (int frames = 0; frames < 11; ++frames) {
        mode->update(0.0f, 0.1f);
    }
    EXPECT_FALSE(mode->logic->waiting);
    EXPECT_TRUE(mode->logic->quiet);
    EXPECT_FLOAT_EQ(mode->logic->saveWaitTime, 0.0f);
    // The opened map took the limits of its game mode: three start tiles a side.
    EXPECT_EQ(editor.kindLimit(editor.kinds().bySymbol('1')), 3);
    EXPECT_EQ(editor.kindMinimum(editor.kinds().bySymbol('2')), 3);

    // The panel's exit button leaves the editor once: the home is asked for, a second call changes nothing.
    // (The home is never made here: the request is what the editor owes.)
    if (!ModeManager::hasModeFactory(ModeKind::kHome)) {
        ModeManager::setModeFactory(ModeKind::kHome, [](ModeManager&) { return std::unique_ptr<Mode>(); });
    }
    EXPECT_NE(modes.pendingKind(), ModeKind::kHome);
    EXPECT_FALSE(mode->leaveSent);
    // The edited map asks first, saying that unsaved changes go: "no" stays, "yes" leaves.
    for (const int answer : {confirm_popup::kCancelId, confirm_popup::kOkId}) {
        SCOPED_TRACE(answer);
        screen.pressButton(MapEditPanel::Button::Exit);
        ASSERT_TRUE(screen.panel().exitConfirmShown);
        auto* confirm = dynamic_cast<ConfirmPopup*>(PopupManager::findInstance()->getTopPopup());
        ASSERT_NE(confirm, nullptr);
        ASSERT_NE(confirm->description(), nullptr);
        EXPECT_STREQ(confirm->description()->getText().c_str(), map_edit_panel::kExitUnsavedText);
        mode->update(0.0f, 0.05f);
        EXPECT_FALSE(mode->leaveSent);
        ASSERT_NE(screen.overlay, nullptr);
        EXPECT_TRUE(screen.overlay->isVisible()); // the editor is covered while the popup is open
        // The editor's frames open the popup (an opening popup takes no answer).
        for (int frames = 0; frames < 30 && !confirm->isOpenOrIdle(); ++frames) {
            mode->update(0.0f, 0.05f);
        }
        ASSERT_TRUE(confirm->isOpenOrIdle());
        confirm->onActionButton(answer == confirm_popup::kOkId ? confirm->okButton() : confirm->cancelButton(), answer);
        for (int frames = 0; frames < 30; ++frames) {
            mode->update(0.0f, 0.05f); // the editor's frame advances the popups too
        }
        EXPECT_EQ(mode->leaveSent, answer == confirm_popup::kOkId);
        EXPECT_FALSE(screen.overlay->isVisible());
    }
    EXPECT_TRUE(mode->leaveSent);
    EXPECT_EQ(modes.pendingKind(), ModeKind::kHome);
    EXPECT_FALSE(mode->leaveEditor());

    // Leaving: the screen goes with the mode.
    MapEditMode::registerMode();
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    EXPECT_EQ(getMapEditController(), nullptr);
    setModeManager(nullptr);
}

// The side panel's option icons follow the edited map's options: an icon for every option the map
// screens' file has a picture of, two to a row below the right bar; the info button opens the "How it
// works" popup over the editor, leaving the home's bar and elements alone.
// In the map editor the back key goes to the editing screen's query: its notice opens when it has a text.
TEST_F(MapEditModeTest, TheBackKeyAsksTheEditingScreen) {
    MapEditMode::registerMode();
    GameInstance game;
    game.createModeManager();
    ModeManager& modes = *game.modeManager();
    setPendingMapEditRequest(47000000);
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
    ASSERT_NE(mode, nullptr);
    mode->logic->context.documents.push_back(blankMapDocument());
    EXPECT_TRUE(game.onBackKey()) << "taken while the editor loads and has no screen";
    float time = 0.0f;
    for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
        modes.update(time += 0.05f, 0.05f);
    }
    ASSERT_TRUE(mode->isReady());
    ASSERT_NE(getMapEditController(), nullptr);
    PopupManager* popups = getPopupManager();
    ASSERT_NE(popups, nullptr);
    popups->closeAll();
    popups->update(1.0f);
    const struct {
        const char* text;
        bool notice;
    } cases[] = {{"", false}, {"Saved.", true}};
    for (const auto& c : cases) {
        getMapEditController()->queryText = String(c.text);
        const int32_t open = popups->getPopupCount();
        EXPECT_TRUE(game.onBackKey()) << c.text;
        const auto* notice = dynamic_cast<const TextPopup*>(popups->getTopPopup());
        EXPECT_EQ(popups->getPopupCount(), open + (c.notice ? 1 : 0)) << c.text;
        if (c.notice) {
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->getText(), String(c.text));
        }
    }
    popups->closeAll();
    popups->update(1.0f);
    game.destroyModeManager();
    PopupManager::destroyInstance();
}

// The side panel's tool bar works only for the current editor's screen, and not while that screen
// suspends its tools: a new undo step then leaves the undo button disabled.
TEST_F(MapEditModeTest, TheToolBarFollowsTheEditOnlyForTheCurrentUnsuspendedScreen) {
    const struct {
        const char* what;
        bool suspended;
        bool managerInstalled;
        bool undoEnabledAfter;
    } cases[] = {
        {"current, not suspended", false, true, true},
        {"suspended", true, true, false},
        {"no current editor", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapEditMode::registerMode();
        ModeManager modes;
        setModeManager(&modes);
        setPendingMapEditRequest(47000000);
        ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
        modes.switchMode();
        auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
        ASSERT_NE(mode, nullptr);
        mode->logic->context.documents.push_back(blankMapDocument());
        float time = 0.0f;
        for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
            modes.update(time += 0.05f, 0.05f);
        }
        ASSERT_TRUE(mode->isReady());
        MapEditScreen& screen = *mode->controller;
        MapEditController& editor = *mode->logic->editor();
        const TileKind* wall = nullptr;
        for (int i = 0; i < static_cast<int>(screen.selection().size()) && wall == nullptr; ++i) {
            if (screen.select(i) && editor.selectedKind()->blocksMovement) {
                wall = editor.selectedKind();
            }
        }
        ASSERT_NE(wall, nullptr);
        ASSERT_TRUE(editor.placeTile(wall, 2, 2, -1, false, true));
        editor.clearUndo();
        mode->update(time += 0.016f, 0.016f);
        const GameButton* undo = screen.panel().undoButton;
        ASSERT_NE(undo, nullptr);
        const auto undoDisabled = [undo] { return (undo->getFlags() & RenderFlag::kDisabled) != 0; };
        ASSERT_TRUE(undoDisabled()) << "nothing to undo";

        screen.suspendTools = c.suspended;
        if (!c.managerInstalled) {
            setModeManager(nullptr);
        }
        ASSERT_TRUE(screen.panel().clearMap()); // one undo step
        ASSERT_NE(editor.undoStepIndex(), -1);
        mode->update(time += 0.016f, 0.016f);
        EXPECT_EQ(!undoDisabled(), c.undoEnabledAfter);
        setModeManager(&modes);
        if (PopupManager* popups = getPopupManager()) {
            popups->closeAll();
            popups->update(1.0f);
        }
        setModeManager(nullptr);
    }
}

TEST_F(MapEditModeTest, TheOptionIconsFollowTheMapsOptionsAndInfoOpensTheHowItWorksPopup) {
    MapEditMode::registerMode();
    ModeManager modes;
    setModeManager(&modes);
    setPendingMapEditRequest(47000000);
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
    ASSERT_NE(mode, nullptr);
    mode->logic->context.documents.push_back(blankMapDocument()); // a listed map to edit
    for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
        modes.update(0.05f, 0.05f);
    }
    ASSERT_TRUE(mode->isReady());
    ASSERT_NE(getMapEditController(), nullptr);
    MapEditScreen& screen = *getMapEditController();
    MapEditPanel& panel = screen.panel();
    MapEditController& editor = *mode->logic->editor();
    ASSERT_NE(panel.barB, nullptr);
    const DisplayObject* back = panel.barB->getChildByName("back");
    ASSERT_NE(back, nullptr);
    const float left = back->getX() - back->getWidth() / 2.0f;
    const float top = back->getY() - back->getHeight() / 2.0f;
    for (const int32_t id : std::vector<int32_t>(editor.optionIds())) {
        editor.removeOptionId(id);
    }
    mode->update(0.0f, 0.05f);
    EXPECT_TRUE(panel.optionIcons.empty());

    // Options 1 to 4 have pictures; 6 has none and shows nothing.
    const struct {
        std::vector<int32_t> options;
        std::vector<int32_t> icons;
    } cases[] = {
        {{2}, {2}},
        {{1, 2, 3, 6}, {1, 2, 3}},
        {{3, 4}, {3, 4}},
        {{6}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        for (const int32_t id : std::vector<int32_t>(editor.optionIds())) {
            editor.removeOptionId(id);
        }
        for (const int32_t id : c.options) {
            editor.addOptionId(id);
        }
        mode->update(0.0f, 0.05f); // the panel follows the map's options in its frame
        ASSERT_EQ(panel.optionIconIds, c.icons);
        ASSERT_EQ(panel.optionIcons.size(), c.icons.size());
        for (size_t i = 0; i < c.icons.size(); ++i) {
            const int32_t id = c.icons[i];
            const MovieClip& icon = *panel.optionIcons[i];
            EXPECT_EQ(icon.getParent(), panel.barB.get());
            EXPECT_FLOAT_EQ(icon.getScaleX(), MapEditPanel::kOptionIconScale);
            EXPECT_FLOAT_EQ(icon.getX(), left + 17.0f + (id % 2 != 0 ? 44.0f : 0.0f)) << id;
            EXPECT_FLOAT_EQ(icon.getY(), top + 26.0f + 42.0f * static_cast<float>(id / 2)) << id;
        }
        // The option frame switches its parts by whether any icon shows, and hides its marker.
        const auto* frame = dynamic_cast<const MovieClip*>(panel.barB->getChildByName(map_edit_panel::kOptionFrameName));
        ASSERT_NE(frame, nullptr);
        const bool any = !c.icons.empty();
        EXPECT_EQ(frame->getChildByName(map_edit_panel::kOptionsShownName)->isVisible(), any);
        EXPECT_EQ(frame->getChildByName(map_edit_panel::kOptionsNoneName)->isVisible(), !any);
        EXPECT_EQ(frame->getChildByName(map_edit_panel::kOptionsTitleName)->isVisible(), any);
        EXPECT_FALSE(frame->getChildByName(map_edit_panel::kOptionMarkerName)->isVisible());
    }
    // The bar holds no icon twice: every rebuild replaced the last one's.
    int iconChildren = 0;
    for (int i = 0; i < panel.barB->getNumChildren(); ++i) {
        for (const auto& icon : panel.optionIcons) iconChildren += panel.barB->getChildAt(i) == icon.get() ? 1 : 0;
    }
    EXPECT_EQ(iconChildren, static_cast<int>(panel.optionIcons.size()));

    // Info: the information popup over the editor, not the home's.
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    screen.pressButton(MapEditPanel::Button::Info);
    EXPECT_TRUE(panel.infoShown);
    auto* info = dynamic_cast<TopBarPopup*>(popups->getTopPopup());
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->showsHomeContent());
    EXPECT_FALSE(info->keepsHomeBarVisible());
    EXPECT_TRUE(info->keepsHomeElementsVisible());
    EXPECT_EQ(info->value(), editor.gameMode());
    mode->update(0.0f, 0.05f);
    ASSERT_NE(screen.overlay, nullptr);
    EXPECT_TRUE(screen.overlay->isVisible()); // the editor is covered while it is open
    info->onButtonPressed(*info->okButton());
    for (int frames = 0; frames < 30; ++frames) {
        mode->update(0.0f, 0.05f); // the editor's frame advances the popups too
    }
    EXPECT_FALSE(screen.overlay->isVisible());

    MapEditMode::registerMode();
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    setModeManager(nullptr);
}

TEST_F(MapEditModeTest, ALocationIsOnlyShown) {
    MapEditMode::registerMode();
    ModeManager modes;
    setModeManager(&modes);
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
    ASSERT_NE(mode, nullptr);
    MapEditContext& context = mode->logic->context;
    context.viewOnly = true;
    context.targetLocation =
        static_cast<const Table15Data*>(DataTables::getTable(15)->findByNameSilent(String("meadow_map")));
    ASSERT_NE(context.targetLocation, nullptr);
    float time = 0.0f;
    for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
        modes.update(time += 0.05f, 0.05f);
    }
    ASSERT_TRUE(mode->isReady());
    MapEditScreen& screen = *getMapEditController();
    MapEditController& editor = *mode->logic->editor();
    // The shipped meadow arena: walls round a 21 x 33 field, the duel's start tiles on it.
    EXPECT_EQ(editor.width(), 21);
    EXPECT_EQ(editor.height(), 33);
    EXPECT_EQ(editor.kindAt(0, 0)->symbol, '#');
    EXPECT_EQ(editor.countKind(editor.kinds().bySymbol('1')), 3);
    // The view shows the location's tile set; its objective tiles take the model of the location's
    // linked area object (the gate).
    EXPECT_EQ(screen.view()->tileSetRow(), context.targetLocation->getRef1().get());
    EXPECT_EQ(std::string(screen.view()->linkedObjectModel.c_str()), "gate");
    // Before the tour the map is seen through the shown map's own look, the view at the holder's origin.
    screen.applyCamera();
    EXPECT_FLOAT_EQ(screen.view()->getX(), 0.0f);
    EXPECT_FLOAT_EQ(screen.view()->getY(), 0.0f);
    EXPECT_TRUE(screen.view()->cameraLocked);
    EXPECT_FLOAT_EQ(screen.view()->cameraFieldOfView, screen.camera.fov);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(screen.view()->cameraView.m[i], screen.camera.viewMatrix.m[i]) << i;
    ASSERT_TRUE(screen.select(0));
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    EXPECT_FALSE(screen.placeAt(width * 0.5f, height * 0.4f));
    EXPECT_EQ(screen.placements, 0);
    // Five seconds after it opened the shown map is toured: the camera glides to the top middle over
    // 10 s; a touch halts the glide under way, and the tour goes on to the bottom middle.
    for (int frames = 0; frames < 52; ++frames) {
        mode->update(0.0f, 0.1f);
    }
    const Vector2 before = screen.cameraFocus();
    for (int frames = 0; frames < 99; ++frames) {
        mode->update(0.0f, 0.1f);
    }
    EXPECT_NEAR(screen.cameraFocus().x, 10.0f * 300.0f, 1.0f);
    EXPECT_NEAR(screen.cameraFocus().y, 0.0f, 5.0f);
    EXPECT_GT(before.y, screen.cameraFocus().y);
    TouchEvent touch;
    touch.x = width * 0.5f;
    touch.y = height * 0.5f;
    screen.onTouchBeganAt(touch);
    EXPECT_EQ(screen.tour.step, 1);
    const Vector2 touched = screen.cameraFocus();
    for (int frames = 0; frames < 60; ++frames) {
        mode->update(0.0f, 0.1f);
    }
    EXPECT_EQ(screen.tour.step, 2) << "the touch did not start the tour over";
    EXPECT_NEAR(screen.cameraFocus().x, 10.0f * 300.0f, 1.0f);
    EXPECT_GT(screen.cameraFocus().y, touched.y + 1000.0f) << "on its way to the bottom middle";
    EXPECT_EQ(screen.placements, 0);
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    setModeManager(nullptr);
}

// A listed map of a game mode no template offers has no tile set to show: the editor's first frame leaves
// it (the home asked for, 12108 sent once) and does nothing else. A map with a tile set stays open.
TEST_F(MapEditModeTest, AMapWithoutATileSetLeavesTheEditorAtItsFirstFrame) {
    if (!ModeManager::hasModeFactory(ModeKind::kHome)) {
        ModeManager::setModeFactory(ModeKind::kHome, [](ModeManager&) { return std::unique_ptr<Mode>(); });
    }
    // A null first entry is passed over: the document behind it is opened and gives the tile set. An
    // editor opened with no listed map at all has nothing to edit and leaves too.
    const struct {
        int32_t gameMode;
        bool nullFirst;
        bool leaves;
        bool noDocument = false;
    } cases[] = {{99, false, true}, {0, false, false}, {0, true, false}, {0, false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gameMode << (c.nullFirst ? " behind a null entry" : "")
                                          << (c.noDocument ? " no document" : ""));
        MapEditMode::registerMode();
        ModeManager modes;
        setModeManager(&modes);
        ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
        modes.switchMode();
        auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
        ASSERT_NE(mode, nullptr);
        auto document = std::make_unique<MapDocument>();
        document->id = 77;
        document->gameMode = c.gameMode;
        if (c.nullFirst) mode->logic->context.documents.push_back(nullptr);
        if (!c.noDocument) mode->logic->context.documents.push_back(std::move(document));
        float time = 0.0f;
        for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
            modes.update(time += 0.05f, 0.05f);
        }
        ASSERT_TRUE(mode->isReady());
        EXPECT_EQ(mode->tileSetRow == nullptr, c.leaves);
        // An arena to show plays its tile set's music.
        if (mode->tileSetRow != nullptr) {
            EXPECT_EQ(SoundManager::instance().currentMusic(), mode->tileSetRow->music.get());
            EXPECT_NE(SoundManager::instance().currentMusic(), nullptr);
        }
        const float logicBefore = mode->logic->time();
        mode->update(0.0f, 0.1f);
        EXPECT_EQ(mode->leaveSent, c.leaves);
        EXPECT_EQ(modes.pendingKind() == ModeKind::kHome, c.leaves);
        EXPECT_FLOAT_EQ(mode->logic->time() - logicBefore, c.leaves ? 0.0f : 0.1f);
        if (c.leaves) {
            EXPECT_FALSE(mode->leaveEditor()); // once only
        }
        setModeManager(nullptr);
    }
    // The last case played its arena's music; the editor took it along when it went.
    EXPECT_EQ(SoundManager::instance().currentMusic(), nullptr);
}

TEST_F(MapEditModeTest, TheSaveMessageCarriesTheIdAndTheCompressedText) {
    MapSaveRequest request;
    request.documentId = (int64_t{3} << 32) | 200;
    request.text = "0\n2\n1\n1.\n";
    auto message = makeSaveMapMessage(request);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->messageType(), 12103);
    message->encode();
    ByteStream body(message->stream().getData(), message->stream().getLength());
    EXPECT_EQ(body.readVarInt(), 3);
    EXPECT_EQ(body.readVarInt(), 200);
    const int32_t length = body.readBytesLength();
    ASSERT_GT(length, 0);
    std::unique_ptr<char[]> block = body.readBytes(length, length);
    ASSERT_NE(block, nullptr);
    CompressedString compressed;
    compressed.adoptBlock(std::move(block), length);
    String text;
    ASSERT_TRUE(compressed.toString(text));
    EXPECT_EQ(std::string(text.c_str()), request.text);
}

TEST_F(MapEditModeTest, TheServerOpensTheEditorOnThePlayersListedMaps) {
    const auto* templ = static_cast<const Table54Data*>(DataTables::getTable(54)->findByNameSilent(String("standard_pairing")));
    ASSERT_NE(templ, nullptr);
    const Table47Data* tileSet = templateTileSet(templ, 0);
    ASSERT_NE(tileSet, nullptr);
    const int32_t width = tileSet->getWidth();
    const int32_t height = tileSet->getHeight();
    // A saved duel map: an open arena, each team's start tiles along its own edge.
    std::string text = "0\n" + std::to_string(width) + "\n" + std::to_string(height) + "\n";
    for (int32_t r = 0; r < height; ++r) {
        std::string row(static_cast<size_t>(width), '.');
        for (int32_t c = 0; c < 3; ++c) {
            row[static_cast<size_t>(c)] = r == 0 ? '2' : r == height - 1 ? '1' : '.';
        }
        text += row + "\n";
    }
    const bool listExisted = getProfileListState() != nullptr;
    ProfileListState& list = createProfileListState();
    const auto entry = [&](int32_t low, const GameData* row, std::unique_ptr<CompressedString> mapText) {
        auto map = std::make_unique<ProfileDetails>();
        map->head.id = LongId(91, low);
        map->head.name = std::make_unique<String>("Meadow keep");
        map->head.value = 0;
        map->head.row = row;
        map->head.longText = std::move(mapText);
        list.store(std::move(map));
    };
    entry(1, templ, std::make_unique<CompressedString>(String::fromBytes(text.data(), static_cast<int>(text.size()), -1)));
    // A row that is no template, and bytes that do not decompress.
    entry(2, DataTables::getTable(48)->rowAt(0), nullptr);
    auto broken = std::make_unique<CompressedString>();
    const char junk[] = {'\x7f', '\x01', '\x02', '\x03', '\x04', '\x05', '\x06', '\x07'};
    auto block = std::make_unique<char[]>(sizeof junk);
    std::copy(junk, junk + sizeof junk, block.get());
    broken->adoptBlock(std::move(block), sizeof junk);
    entry(3, templ, std::move(broken));

    setPendingMapEditRequest(5);
    MapEditMode mode;
    mode.enter();
    std::vector<const MapDocument*> listed;
    for (const auto& document : mode.logic->context.documents) {
        if (document != nullptr && LongId::fromInt64(document->id).getHigh() == 91) {
            listed.push_back(document.get());
        }
    }
    ASSERT_EQ(listed.size(), 2u); // the map whose text does not decompress is not opened
    EXPECT_EQ(listed[0]->id, LongId(91, 1).toInt64());
    EXPECT_EQ(listed[0]->templ, templ);
    EXPECT_EQ(listed[0]->gameMode, 0);
    EXPECT_EQ(listed[0]->mapText, text);
    EXPECT_EQ(listed[1]->templ, nullptr);
    EXPECT_TRUE(listed[1]->mapText.empty());

    // Opened first (no other maps listed): the edited map is the saved one, nothing is saved at once.
    if (mode.logic->context.documents.front().get() == listed[0]) {
        ASSERT_TRUE(mode.openFirstDocument());
        const MapEditController& editor = *mode.logic->editor();
        EXPECT_EQ(editor.width(), width);
        EXPECT_EQ(editor.kindAt(0, height - 1)->symbol, '1');
        EXPECT_EQ(editor.kindAt(2, 0)->symbol, '2');
        EXPECT_FALSE(mode.logic->saveNow);
        MapSaveRequest request;
        ASSERT_TRUE(mode.logic->context.prepareSave(request));
        EXPECT_EQ(request.documentId, LongId(91, 1).toInt64());
        EXPECT_EQ(request.code, 0);
        EXPECT_EQ(request.text, text);
    }
    if (!listExisted) {
        destroyProfileListState();
    }
    PopupManager::destroyInstance();
}


// Other renderers take the arena camera: outside a battle the editor's view camera, its four matrices and
// field of view as they are, the eye scaled to world units and the point looked at scaled and negated;
// nothing without an editor. A battle camera block is copied the same way.
TEST_F(MapEditModeTest, TheCameraExportTakesTheEditorsViewOutsideABattle) {
    ASSERT_EQ(getClientBattleManager(), nullptr);
    CameraExport out;
    out.fieldOfView = -1.0f;
    EXPECT_FALSE(exportCameraState(out));
    EXPECT_FLOAT_EQ(out.fieldOfView, -1.0f) << "left unchanged";
    MapEditMode::registerMode();
    ModeManager modes;
    setModeManager(&modes);
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
    ASSERT_NE(mode, nullptr);
    mode->logic->context.documents.push_back(blankMapDocument()); // a listed map to edit
    float time = 0.0f;
    for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
        modes.update(time += 0.05f, 0.05f);
    }
    ASSERT_TRUE(mode->isReady());
    mode->update(0.0f, 0.1f);
    const TileMapView& view = *getMapEditController()->view();
    ASSERT_TRUE(exportCameraState(out));
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(out.projection.m[i], view.cameraProjection.m[i]);
        EXPECT_FLOAT_EQ(out.view.m[i], view.cameraView.m[i]);
        EXPECT_FLOAT_EQ(out.viewProjection.m[i], view.cameraViewProjection.m[i]);
        EXPECT_FLOAT_EQ(out.inverseViewProjection.m[i], view.cameraInverseViewProjection.m[i]);
    }
    EXPECT_FLOAT_EQ(out.fieldOfView, view.cameraFieldOfView);
    EXPECT_GT(out.fieldOfView, 0.0f);
    EXPECT_FLOAT_EQ(out.eye[2], view.cameraEye.z * 6.25f);
    EXPECT_NE(out.eye[2], 0.0f);
    EXPECT_FLOAT_EQ(out.target[0], view.cameraTarget.x * -6.25f);
    EXPECT_FLOAT_EQ(out.target[1], view.cameraTarget.y * -6.25f);
    setModeManager(nullptr);
    EXPECT_FALSE(exportCameraState(out));

    ClientBattleManager::ViewCamera battle;
    battle.fieldOfView = 15.0f;
    battle.eye = {1.0f, -2.0f, 4.0f};
    battle.target = {8.0f, 0.0f, -1.0f};
    battle.view.m[12] = 3.0f;
    exportCameraBlock(battle, out);
    EXPECT_FLOAT_EQ(out.view.m[12], 3.0f);
    EXPECT_FLOAT_EQ(out.fieldOfView, 15.0f);
    const float eye[3] = {6.25f, -12.5f, 25.0f}, target[3] = {-50.0f, 0.0f, 6.25f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(out.eye[i], eye[i]);
        EXPECT_FLOAT_EQ(out.target[i], target[i]);
    }
    // The debug line: 48 camera units and 300 world units a cell, then the game's pass size (no game: 0).
    EXPECT_EQ(std::string(cameraDebugText().c_str()), "camera 48 units a cell = 300 world units, pass 0");
}

// The screen's world objects go in one step: both item lists emptied with their storage, the tour back
// at its start, the counts cleared; the screen keeps working (a new palette is made on entering).
TEST_F(MapEditModeTest, ReleasingTheWorldObjectsEmptiesTheItemListsAndClearsTheCounts) {
    MapEditMode::registerMode();
    ModeManager modes;
    setModeManager(&modes);
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kMapEdit));
    modes.switchMode();
    auto* mode = static_cast<MapEditMode*>(modes.currentMapEditMode());
    ASSERT_NE(mode, nullptr);
    mode->logic->context.documents.push_back(blankMapDocument()); // a listed map to edit
    float time = 0.0f;
    for (int frames = 0; frames < 100 && !mode->isReady(); ++frames) {
        modes.update(time += 0.05f, 0.05f);
    }
    ASSERT_TRUE(mode->isReady());
    MapEditScreen& screen = *getMapEditController();
    ASSERT_FALSE(screen.paletteItems().empty());
    const int paletteChildren = screen.panel().palette->content().getNumChildren();
    ASSERT_GT(paletteChildren, 0);
    screen.placements = 3;
    screen.refusals = 2;
    screen.tour.step = 2;
    screen.tour.timer = 4.0f;
    screen.releaseWorldObjects();
    EXPECT_TRUE(screen.paletteItems().empty());
    EXPECT_EQ(screen.paletteItems().capacity(), 0u);
    EXPECT_TRUE(screen.optionItems().empty());
    EXPECT_EQ(screen.optionItems().capacity(), 0u);
    EXPECT_LT(screen.panel().palette->content().getNumChildren(), paletteChildren) << "the items left the palette";
    EXPECT_EQ(screen.placements, 0);
    EXPECT_EQ(screen.refusals, 0);
    EXPECT_EQ(screen.tour.step, 0);
    EXPECT_FLOAT_EQ(screen.tour.timer, 0.0f);
    mode->update(0.0f, 0.1f); // a frame after it is harmless
    setModeManager(nullptr);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

class CountedSlotEntry final : public ObjectSlotTable::Entry {
public:
    explicit CountedSlotEntry(int& deleted) : deleted_(deleted) {}
    ~CountedSlotEntry() override { ++deleted_; }

private:
    int& deleted_;
};

// The logic advances its slot table by the mode's clamped step; its destruction takes the slot table (its
// entries and arrays), the two arrays and the payload records with it, and a later frame advances nothing.
TEST_F(MapEditModeTest, TheLogicsSlotTableAdvancesAndGoesWithTheLogicsOwnedLists) {
    MapEditLogic logic;
    ASSERT_NE(logic.slotTable, nullptr);
    int deleted = 0;
    logic.slotTable->add(std::make_unique<CountedSlotEntry>(deleted));
    logic.slotTable->add(std::make_unique<CountedSlotEntry>(deleted));
    logic.slotTable->array(4).assign(3, 7);
    logic.slotTable->setCount(4, 3);
    logic.update(0.1f);
    EXPECT_FLOAT_EQ(logic.time(), 0.1f);
    logic.eventsValue = 9;
    logic.arrayA = {1, 2};
    logic.arrayB = {3};
    logic.payloads.push_back(std::make_unique<FieldRecord>());
    logic.payloads.push_back(nullptr);
    logic.modeArray = {5};

    logic.destroy();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(logic.slotTable, nullptr);
    EXPECT_EQ(logic.eventsValue, 0);
    EXPECT_TRUE(logic.arrayA.empty());
    EXPECT_TRUE(logic.arrayB.empty());
    EXPECT_TRUE(logic.payloads.empty());
    EXPECT_EQ(logic.modeArray, std::vector<int32_t>{5}) << "the mode frees its own array";
    logic.update(0.1f);
    EXPECT_FLOAT_EQ(logic.time(), 0.0f);
}

// Writes what is done to it into a shared log (a slot entry or a part of the logic).
class LoggedSlotEntry final : public ObjectSlotTable::Entry {
public:
    LoggedSlotEntry(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~LoggedSlotEntry() override { log_.push_back("delete " + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class LoggedPart final : public LogicPart {
public:
    LoggedPart(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~LoggedPart() override { log_.push_back("delete " + name_); }
    void shutdown() override { log_.push_back("shutdown " + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// The logic's event lists (the home logic's connection lists) and its owned part go first, in that order,
// before the slot table's entries; the lists' entries go last first.
TEST_F(MapEditModeTest, TheLogicsEventListsAndOwnedPartGoBeforeItsSlotTable) {
    std::vector<std::string> log;
    MapEditLogic logic;
    ASSERT_NE(logic.eventLists, nullptr);
    ASSERT_TRUE(logic.eventLists->addEntry(std::make_unique<LoggedPart>(log, "event 1")));
    ASSERT_TRUE(logic.eventLists->addEntry(std::make_unique<LoggedPart>(log, "event 2")));
    logic.eventLists->setOwned(std::make_unique<LoggedPart>(log, "lists part"));
    logic.ownedPart = std::make_unique<LoggedPart>(log, "owned");
    logic.slotTable->add(std::make_unique<LoggedSlotEntry>(log, "slot"));
    logic.saveWaitTime = 2.5f;
    logic.id = 7;

    logic.destroy();
    const std::vector<std::string> expected = {"shutdown event 2", "delete event 2", "shutdown event 1",
                                               "delete event 1",   "shutdown lists part", "delete lists part",
                                               "shutdown owned",   "delete owned",        "delete slot"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(logic.eventLists, nullptr);
    EXPECT_EQ(logic.ownedPart, nullptr);
    EXPECT_EQ(logic.saveWaitTime, 0.0f);
    EXPECT_EQ(logic.id, -1);
}

} // namespace
} // namespace ql::test
