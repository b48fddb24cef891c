#include "battle_view/mapedit/MapEditPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SampleDataTest.h"
#include "battle/TileKind.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "data/DataTables.h"
#include "data/DataTable.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table47Data.h"
#include "tilemap/MapEditController.h"
#include "tilemap/MapDocument.h"
#include "ui/Button.h"
#include "ui/ColorTransform.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/ClipSlot.h"
#include "ui/TextField.h"

// The map editor's side panel against the shipped tile kinds: the palette each game mode offers, the
// empty-kind entry, the buttons (symmetry, clear, undo, redo) and the limit checks before a save.

namespace ql::test {
namespace {

class MapEditPanelTest : public SampleDataTest {
protected:

    void SetUp() override {
        mode_.logic = std::make_unique<MapEditLogic>();
        ASSERT_NE(editor(), nullptr);
        ASSERT_TRUE(editor()->resize(21, 33));
    }
    MapEditController* editor() { return mode_.logic->editor(); }
    const TileKind* kind(int32_t symbol) { return editor()->kinds().bySymbol(symbol); }
    void useMode(int32_t gameMode) {
        editor()->setGameMode(gameMode);
        editor()->applyModeTileLimits();
        panel_.build();
    }
    std::set<int32_t> paletteSymbols() const {
        std::set<int32_t> out;
        for (const auto& entry : panel_.entries) out.insert(entry.kind->symbol);
        return out;
    }

    MapEditMode mode_;
    MapEditPanel panel_{mode_};
};

TEST_F(MapEditPanelTest, ThePaletteOffersTheKindsOfTheGameMode) {
    struct Case {
        int32_t gameMode;
        std::set<int32_t> offered;
        std::set<int32_t> withheld;
    };
    const Case cases[] = {
        {0, {'.', '#', '1', '2', 'c', 'd', 'v'}, {'4', '8', 'g', 'J'}}, // the corner filler has no palette flag
        {5, {'1', '2', '#'}, {'c', 'd'}},    // no pairs in mode 5
        {6, {'1', '4'}, {'2'}},
        {9, {'2', '4'}, {'1'}},
        {2, {'8'}, {'g'}},
        {11, {'g'}, {'8'}},
    };
    for (const Case& c : cases) {
        useMode(c.gameMode);
        const std::set<int32_t> shown = paletteSymbols();
        for (const int32_t s : c.offered) EXPECT_EQ(shown.count(s), 1u) << c.gameMode << " " << char(s);
        for (const int32_t s : c.withheld) EXPECT_EQ(shown.count(s), 0u) << c.gameMode << " " << char(s);
        ASSERT_FALSE(panel_.entries.empty());
        EXPECT_EQ(panel_.entries[0].kind, editor()->kinds().empty()); // the empty kind first, selected
        EXPECT_TRUE(panel_.entries[0].selected);
    }
}

// The category and name rules read the edited map's tile set: the fence only where the tile set draws it
// otherwise than its wall, water in every mode but 5, the hedge only with the tile set's properties
// given and not turning it off.
TEST_F(MapEditPanelTest, ThePaletteAsksTheTileSetForTheFenceAndTheHedge) {
    const Table47Data* meadow = findInTable47(String("meadow"), nullptr);      // wall_a and fence
    const Table47Data* night = findInTable47(String("meadow_night"), nullptr); // no wall or fence models
    ASSERT_NE(meadow, nullptr);
    ASSERT_NE(night, nullptr);
    const struct {
        const Table47Data* tileSet;
        int32_t gameMode;
        bool fence, water, hedge;
    } cases[] = {
        {meadow, 0, true, true, true},  {night, 0, false, true, true}, {nullptr, 0, true, true, false},
        {meadow, 5, true, false, true}, {night, 5, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.tileSet != nullptr ? c.tileSet->getName().c_str() : "none") << " mode "
                                          << c.gameMode);
        mode_.tileSetRow = c.tileSet;
        useMode(c.gameMode);
        const std::set<int32_t> shown = paletteSymbols();
        EXPECT_EQ(shown.count('F'), c.fence ? 1u : 0u);
        EXPECT_EQ(shown.count('w'), c.water ? 1u : 0u);
        EXPECT_EQ(shown.count('h'), 1u); // an object kind: offered everywhere
        EXPECT_EQ(shown.count('k'), c.hedge ? 1u : 0u);
        EXPECT_EQ(isPaletteKindShown(kind('F'), c.gameMode, c.tileSet), c.fence);
    }
}

// The palette lists the offered kinds in the order of the tile rows, the empty kind first.
TEST_F(MapEditPanelTest, ThePaletteFollowsTheTileRowsOrder) {
    const DataTable* tiles = DataTables::getTable(27);
    ASSERT_NE(tiles, nullptr);
    for (const int32_t gameMode : {0, 5, 11}) {
        SCOPED_TRACE(gameMode);
        useMode(gameMode);
        ASSERT_GE(panel_.entries.size(), 3u);
        int previous = 0;
        for (size_t i = 1; i < panel_.entries.size(); ++i) {
            int index = -1;
            for (int r = 0; r < tiles->rowCount() && index < 0; ++r) {
                if (tiles->rowAt(r) == panel_.entries[i].kind->row) index = r;
            }
            EXPECT_GT(index, previous) << char(panel_.entries[i].kind->symbol);
            previous = index;
        }
    }
}

// Each mark code has its own text; a code outside 1 to 6 gets the general one.
TEST(MapEditPanelTexts, EachMarkCodeTellsItsOwnRule) {
    std::set<std::string> seen;
    for (int32_t code = 1; code <= 6; ++code) {
        const std::string text = map_edit_panel::markedCellsText(code);
        EXPECT_NE(text, map_edit_panel::kMarkedCellsText) << code;
        EXPECT_TRUE(seen.insert(text).second) << code;
    }
    for (const int32_t other : {-1, 0, 7, 1000}) {
        EXPECT_STREQ(map_edit_panel::markedCellsText(other), map_edit_panel::kMarkedCellsText) << other;
    }
}

TEST_F(MapEditPanelTest, TheEmptyEntryTappedTwiceChoosesTheKindBeforeItAgain) {
    useMode(0);
    int32_t wall = -1;
    for (size_t i = 1; i < panel_.entries.size(); ++i) {
        if (panel_.entries[i].kind->symbol == '#') wall = static_cast<int32_t>(i);
    }
    ASSERT_GT(wall, 0);
    struct Step {
        int32_t entry;
        int32_t selectedSymbol;
    };
    const Step steps[] = {{wall, '#'}, {0, '.'}, {0, '#'}, {0, '.'}};
    for (const Step& s : steps) {
        panel_.onEntry(s.entry);
        ASSERT_NE(editor()->selectedKind(), nullptr);
        EXPECT_EQ(editor()->selectedKind()->symbol, s.selectedSymbol) << s.entry;
        int32_t selected = 0;
        for (const auto& entry : panel_.entries) selected += entry.selected ? 1 : 0;
        EXPECT_EQ(selected, 1);
    }
    panel_.onEntry(99); // outside the palette: nothing
    EXPECT_EQ(editor()->selectedKind()->symbol, '.');
    // While a saved map waits for the server's answer an entry's tap chooses nothing and says why.
    mode_.logic->waiting = true;
    panel_.lastMessage = String();
    panel_.onEntry(wall);
    EXPECT_EQ(editor()->selectedKind()->symbol, '.');
    EXPECT_FALSE(panel_.entries[static_cast<size_t>(wall)].selected);
    EXPECT_EQ(panel_.lastMessage, String(map_edit_panel::kBusyText));
    mode_.logic->waiting = false;
}

TEST_F(MapEditPanelTest, ButtonsCycleSymmetryAndClearUndoAndRedoTheMap) {
    useMode(0);
    const int32_t frames[] = {1, 2, 4, 3, 0};
    for (const int32_t frame : frames) {
        panel_.onButton(MapEditPanel::Button::Symmetry);
        EXPECT_EQ(panel_.symmetryFrame, frame);
    }
    EXPECT_EQ(editor()->symmetry(), 0);
    // Undo on an untouched map does nothing; clear then undo brings every tile back with its link.
    panel_.onButton(MapEditPanel::Button::Undo);
    EXPECT_TRUE(panel_.isMapEmpty());
    EXPECT_FALSE(panel_.clearMap());
    ASSERT_TRUE(editor()->placeTile(kind('#'), 2, 2, -1, false, true));
    ASSERT_TRUE(editor()->placeTile(kind('c'), 4, 4, -1, false, true));
    editor()->clearUndo();
    panel_.onButton(MapEditPanel::Button::Clear);
    EXPECT_TRUE(panel_.isMapEmpty());
    panel_.onButton(MapEditPanel::Button::Undo);
    EXPECT_EQ(editor()->kindAt(2, 2), kind('#'));
    EXPECT_EQ(editor()->kindAt(4, 4), kind('c'));
    panel_.onButton(MapEditPanel::Button::Redo);
    EXPECT_TRUE(panel_.isMapEmpty());
    // While a save waits for its answer the buttons only say so.
    mode_.logic->waiting = true;
    panel_.onButton(MapEditPanel::Button::Symmetry);
    EXPECT_EQ(editor()->symmetry(), 0);
    EXPECT_EQ(panel_.lastMessage, String(map_edit_panel::kBusyText));
}

TEST_F(MapEditPanelTest, SavingChecksTheKindsLimitsFirst) {
    struct Placed {
        int32_t symbol;
        int32_t count;
    };
    struct Case {
        int32_t gameMode;
        std::vector<Placed> placed;
        bool broken;
        const char* message; // the start of the text shown; empty: none
    };
    const Case cases[] = {
        {0, {{'1', 3}, {'2', 3}, {'c', 2}, {'d', 1}}, true, "Teleporters come in pairs"},
        {0, {{'1', 2}, {'2', 3}, {'c', 2}, {'d', 2}}, true, "The map needs exactly 3 of this tile."},
        {2, {{'1', 3}, {'2', 3}, {'8', 1}, {'c', 2}, {'d', 2}}, true, "The map needs exactly 2 objectives."},
        // A pair's kind needs exactly its two tiles: none at all misses the count like any exact kind.
        {0, {{'1', 3}, {'2', 3}}, true, "The map needs exactly 2 of this tile."},
        {0, {{'1', 3}, {'2', 3}, {'c', 2}}, true, "The map needs exactly 2 of this tile."},
        {0, {{'1', 3}, {'2', 3}, {'c', 2}, {'d', 2}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.gameMode << " " << c.message);
        ASSERT_TRUE(editor()->resize(21, 33));
        useMode(c.gameMode);
        // Each kind on its own row, away from the middle that mode 0 keeps free.
        const int32_t rows[] = {2, 6, 24, 28, 10};
        for (size_t k = 0; k < c.placed.size(); ++k) {
            for (int32_t n = 0; n < c.placed[k].count; ++n) {
                ASSERT_TRUE(editor()->placeTile(kind(c.placed[k].symbol), 3 * n + 1, rows[k], -1, false, true))
                    << char(c.placed[k].symbol) << " " << n;
            }
        }
        panel_.lastMessage = String();
        EXPECT_EQ(panel_.checkTileLimits(), c.broken);
        EXPECT_EQ(std::string(panel_.lastMessage.c_str()).rfind(c.message, 0), 0u) << panel_.lastMessage.c_str();
    }
    // Mode 11 wants five to ten numbered tiles: four in the middle rows are too few.
    ASSERT_TRUE(editor()->resize(21, 33));
    useMode(11);
    for (int32_t n = 0; n < 4; ++n) {
        ASSERT_TRUE(editor()->placeTile(kind('g'), 2 + 2 * n, 16, n, false, true));
    }
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_TRUE(editor()->placeTile(kind('1'), 2 + 3 * n, 30, -1, false, true));
        ASSERT_TRUE(editor()->placeTile(kind('2'), 2 + 3 * n, 2, -1, false, true));
    }
    for (int32_t n = 0; n < 2; ++n) {
        ASSERT_TRUE(editor()->placeTile(kind('c'), 2 + 3 * n, 6, -1, false, true));
        ASSERT_TRUE(editor()->placeTile(kind('d'), 2 + 3 * n, 26, -1, false, true));
    }
    EXPECT_TRUE(panel_.checkTileLimits());
    EXPECT_STREQ(panel_.lastMessage.c_str(), "The map needs at least 5 numbered tiles.");
}

// The panel's game buttons, each on its bar's named child, report to the panel: the symmetry button
// cycles the symmetry and names it, clear and undo act on the map; a map only shown has the back button
// alone, and it leaves.
TEST_F(MapEditPanelTest, ItsGameButtonsReportToThePanel) {
    // The mode icon comes from the main clip file, which the running client has loaded by now.
    registerClipFileKind();
    ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    useMode(0);
    panel_.buildClips(1024.0f, 576.0f);
    ASSERT_NE(panel_.barB, nullptr);
    EXPECT_FLOAT_EQ(panel_.barB->getMatrix().tx, 1024.0f);
    EXPECT_FLOAT_EQ(panel_.barC->getMatrix().tx, 512.0f);
    GameButton* buttons[] = {panel_.clearButton, panel_.undoButton, panel_.redoButton, panel_.saveButton,
                             panel_.colouringButton, panel_.infoButton, panel_.exitButton, panel_.symmetryButton};
    for (GameButton* button : buttons) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getListener(), &panel_);
        EXPECT_FALSE(button->getLastLabelText().isEmpty());
    }
    EXPECT_EQ(panel_.backButton, nullptr);
    // Each button stands where its clip stands in its bar: the right bar's end at the screen's edge.
    const struct {
        GameButton* button;
        float x;
    } places[] = {{panel_.clearButton, 0.0f},     {panel_.redoButton, 192.0f},   {panel_.saveButton, -384.0f},
                  {panel_.exitButton, -96.0f},    {panel_.symmetryButton, 0.0f}};
    for (const auto& place : places) {
        EXPECT_FLOAT_EQ(place.button->getMatrix().tx, place.x) << place.button->getName().c_str();
        EXPECT_FLOAT_EQ(place.button->getMatrix().ty, 0.0f);
    }
    EXPECT_FLOAT_EQ(panel_.paletteWidth, 924.0f);
    // The mode block names the duel (its row's text) and, at three quarters' size, the first map's name.
    ASSERT_NE(panel_.modeInfo, nullptr);
    EXPECT_FLOAT_EQ(panel_.modeInfo->getMatrix().a, map_edit_panel::kModeInfoScale);
    const TextField* modeName = panel_.modeInfo->findTextField(map_edit_panel::kModeNameField);
    ASSERT_NE(modeName, nullptr);
    EXPECT_FALSE(modeName->getText().isEmpty());
    // The duel's row names its icon: it stands where the block's placeholder was.
    ASSERT_NE(panel_.modeIcon, nullptr);
    EXPECT_NE(panel_.modeIcon->getClip(), nullptr);
    EXPECT_EQ(panel_.modeIcon->getParent(), panel_.modeInfo.get());
    EXPECT_EQ(panel_.modeInfo->getChildByName(map_edit_panel::kModeIconPlaceholder), panel_.modeIcon);
    auto document = std::make_unique<MapDocument>();
    document->name = String("Canyon run");
    mode_.logic->context.documents.push_back(std::move(document));
    panel_.buildClips(1024.0f, 576.0f);
    EXPECT_STREQ(panel_.modeInfo->findTextField(map_edit_panel::kMapNameField)->getText().c_str(), "Canyon run");
    EXPECT_EQ(panel_.mapNameLimit, -1); // the duel's first text is a text key, no length
    mode_.logic->context.documents.clear();
    // The build made the buttons again on the new bars.
    ASSERT_NE(panel_.symmetryButton, nullptr);
    ASSERT_NE(panel_.clearButton, nullptr);
    for (int32_t press = 1; press <= 5; ++press) {
        panel_.symmetryButton->press();
        EXPECT_EQ(editor()->symmetry(), press % 5);
        EXPECT_EQ(panel_.symmetryButton->getLastLabelText(), map_edit_panel::labelText(map_edit_panel::kSymmetryLabels[press % 5]));
    }
    ASSERT_TRUE(editor()->placeTile(kind('#'), 2, 3, -1, false, true));
    panel_.clearButton->press();
    EXPECT_TRUE(panel_.isMapEmpty());
    panel_.undoButton->press();
    EXPECT_EQ(editor()->kindAt(2, 3), kind('#'));
    EXPECT_EQ(panel_.buttonPresses, 7);

    mode_.logic->context.viewOnly = true;
    panel_.buildClips(1024.0f, 576.0f);
    EXPECT_EQ(panel_.clearButton, nullptr);
    EXPECT_EQ(panel_.barA, nullptr);
    ASSERT_NE(panel_.backButton, nullptr);
    EXPECT_FALSE(panel_.exitRequested);
    panel_.backButton->press();
    EXPECT_TRUE(panel_.exitRequested);
    mode_.logic->context.viewOnly = false;
}

// The tool buttons follow the edit history and a save's wait: undo needs a step to undo, redo a step
// to redo, a save waiting past the short grace disables every tool and entry, a view-only map no save.
TEST_F(MapEditPanelTest, TheToolsFollowTheHistoryAndASavesWait) {
    useMode(0);
    using P = MapEditPanel;
    panel_.buildClips(1024.0f, 576.0f);
    ASSERT_NE(panel_.saveButton, nullptr);
    // Two entries' face buttons, as the screen gives them (one entry without a face).
    std::vector<std::unique_ptr<GameButton>> faces;
    faces.push_back(std::make_unique<GameButton>());
    panel_.entryFaces = {faces.back().get(), nullptr};
    const auto disabled = [](const DisplayObject* object) {
        return (object->getFlags() & RenderFlag::kDisabled) != 0;
    };
    auto tools = [&] {
        panel_.updateTools(false);
        std::string out;
        const GameButton* buttons[] = {panel_.clearButton, panel_.undoButton, panel_.redoButton, panel_.saveButton};
        for (int i = 0; i < P::kToolCount; ++i) {
            out += panel_.toolDisabled[i] ? 'x' : '-';
            EXPECT_EQ(disabled(buttons[i]), panel_.toolDisabled[i]) << "the button shows the state " << i;
        }
        EXPECT_EQ(disabled(faces[0].get()), panel_.toolsWaiting) << "the entries wait with the tools";
        return out; // clear, undo, redo, save: x disabled
    };
    EXPECT_EQ(tools(), "-xx-"); // nothing to undo or redo
    ASSERT_TRUE(editor()->placeTile(kind('#'), 2, 2, -1, false, true));
    editor()->clearUndo();
    ASSERT_TRUE(panel_.clearMap()); // one undo step
    EXPECT_EQ(tools(), "--x-");
    panel_.onButton(P::Button::Undo);
    EXPECT_EQ(tools(), "-x--");

    mode_.logic->waiting = true;
    mode_.logic->saveWaitTime = 0.1f; // within the grace: only undo waits
    EXPECT_EQ(tools(), "-x--");
    EXPECT_FALSE(panel_.toolsWaiting);
    mode_.logic->saveWaitTime = 0.3f;
    EXPECT_EQ(tools(), "xxxx");
    EXPECT_TRUE(panel_.toolsWaiting);
    ASSERT_FALSE(panel_.entryDisabled.empty());
    for (bool disabled : panel_.entryDisabled) EXPECT_TRUE(disabled);

    mode_.logic->waiting = false;
    mode_.logic->context.viewOnly = true;
    EXPECT_EQ(tools(), "-x-x");
    for (bool disabled : panel_.entryDisabled) EXPECT_FALSE(disabled);
    // A suspended editor keeps the states it had, on the buttons too.
    mode_.logic->context.viewOnly = false;
    panel_.updateTools(true);
    EXPECT_TRUE(panel_.toolDisabled[P::kToolSave]);
    EXPECT_TRUE(disabled(panel_.saveButton));
    panel_.entryFaces.clear();
}

} // namespace
} // namespace ql::test
