#include "battle_view/view/TileMapView.h"

#include <gtest/gtest.h>

#include <string>

#include "MeadowTileSetTest.h"
#include "SampleDataTest.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/TileCellShapes.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table47Data.h"
#include "views3d/VertexListSet.h"

// Single cells of a built arena view changing afterwards, on the sample data set: broken tiles with their
// effects and their joined neighbours, the editor's ghosts, and the refresh queue of the display sets.

namespace ql::test {
namespace {

class TileMapViewCellChangesTest : public MeadowTileSetTest {
protected:
    static std::string lastEffectName(const BattleEffectList& effects) {
        const BattleEffect* last = effects.count() > 0 ? effects.at(effects.count() - 1) : nullptr;
        return last != nullptr && last->row() != nullptr ? std::string(last->row()->getName().c_str()) : "-";
    }
};

TEST_F(TileMapViewCellChangesTest, ABrokenTileStartsItsEffectUnlessQuietOrHeldAndShowsItsDestroyedLook) {
    struct Case {
        const char* name;
        int32_t column; // 0 the crate, 1 the hedge
        bool quiet;
        bool withBaseEffect;
        int32_t held;        // the battle state's hold counter
        bool withoutVisual;  // the cell's visual was taken away before
        const char* effect;  // the effect row started, "-" none
        bool hedgeOverCrate = false; // the cell shows a hedge over its base kind, the crate
    };
    const Case cases[] = {
        {"the crate's effect", 0, false, false, 0, false, "crate_break"},
        {"the hedge's effect", 1, false, false, 0, false, "hedge_break"},
        {"quiet", 0, true, false, 0, false, "-"},
        {"the shown kind's effect", 0, false, false, 0, false, "hedge_break", true},
        {"with the base kind's effect: that one alone", 0, false, true, 0, false, "crate_break", true},
        {"held back by the battle state", 0, false, false, 1, false, "-"},
        {"a cell without a visual still starts it", 0, false, false, 0, true, "crate_break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileMap map;
        ASSERT_TRUE(map.load(kinds_, "xk\n..\n", {}, 0));
        if (c.hedgeOverCrate) {
            map.getCell(0, 0)->setTile(kinds_.bySymbol('k'));
        }
        BattleEffectList effects;
        int32_t hold = c.held;
        TileMapView view;
        view.effectLayer = &effects;
        view.effectHoldCounter = &hold;
        view.buildForBattle(&map, meadow_, false);
        if (c.withoutVisual) {
            ASSERT_TRUE(view.layers().removeCellVisual(c.column, 0));
        }
        map.getCell(c.column, 0)->destroy();
        ASSERT_TRUE(view.destroyCell(c.column, 0, c.quiet, c.withBaseEffect, true));
        EXPECT_EQ(lastEffectName(effects), c.effect);
        EXPECT_EQ(view.destructionEffects, std::string(c.effect) == "-" ? 0 : 1);
        EXPECT_EQ(effects.groupsStarted(), view.destructionEffects);
        if (std::string(c.effect) != "-") {
            ASSERT_GT(effects.count(), 0);
            const BattleEffect* started = effects.at(effects.count() - 1);
            // (300 column + 100, 100) units, in tiles.
            EXPECT_FLOAT_EQ(started->x(), static_cast<float>(300 * c.column + 100) / 300.0f);
            EXPECT_FLOAT_EQ(started->y(), 100.0f / 300.0f);
        }
        const TileMapVisual* visual = view.layers().cellVisual(c.column, 0);
        if (c.withoutVisual) {
            EXPECT_EQ(visual, nullptr);
            continue;
        }
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(visual->displaySet, 0);
        EXPECT_FLOAT_EQ(visual->alpha, 1.0f);
        EXPECT_TRUE(visual->partShown(String("body_destroyed")));
        EXPECT_FALSE(visual->partShown(String("body")));
    }
    // Outside the map nothing is indexed and nothing starts.
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "x\n", {}, 0));
    BattleEffectList effects;
    TileMapView view;
    view.effectLayer = &effects;
    view.buildForBattle(&map, meadow_, false);
    EXPECT_FALSE(view.destroyCell(1, 0, false, false, true));
    EXPECT_FALSE(view.destroyCell(0, -1, false, false, true));
    EXPECT_EQ(effects.count(), 0);
}

TEST_F(TileMapViewCellChangesTest, ABrokenHedgeHidesTheJoinsOfItsNeighboursTowardIt) {
    struct Case {
        bool flipped;
        bool neighbourParts;
        int32_t column; // the broken cell (row 0)
        // The hedges whose joins go: the side join of one, the upward join of the other (-1: none).
        int32_t sideColumn, sideRow, upColumn, upRow;
    };
    const Case cases[] = {
        {false, true, 1, 0, 0, 1, 1},    // the hedge left of it and the one below
        {false, false, 1, -1, -1, -1, -1},
        {true, true, 0, 1, 0, -1, -1},   // turned round: the one right of it; above lies outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipped " << c.flipped << " neighbours " << c.neighbourParts);
        battleMirrored = c.flipped;
        TileMap map;
        ASSERT_TRUE(map.load(kinds_, "kk.\n.k.\n", {}, 0));
        TileMapView view;
        view.buildForBattle(&map, meadow_, false);
        map.getCell(c.column, 0)->destroy();
        ASSERT_TRUE(view.destroyCell(c.column, 0, true, false, c.neighbourParts));
        for (int32_t row = 0; row < 2; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                const TileMapVisual* visual = view.layers().cellVisual(column, row);
                if (visual == nullptr || visual->kind != kinds_.bySymbol('k') || (column == c.column && row == 0)) {
                    continue;
                }
                SCOPED_TRACE(testing::Message() << column << "," << row);
                EXPECT_EQ(visual->partShown(TileMapView::neighbourSidePart()),
                          !(column == c.sideColumn && row == c.sideRow));
                EXPECT_EQ(visual->partShown(TileMapView::neighbourUpPart()), !(column == c.upColumn && row == c.upRow));
            }
        }
    }
}

TEST_F(TileMapViewCellChangesTest, ABattleFollowsBrokenAndRegrownTilesWithEffectsAndNewVisuals) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "x.\n..\n", {}, 0));
    BattleEffectList effects;
    TileMapView view;
    view.effectLayer = &effects;
    view.buildForBattle(&map, meadow_, false);
    map.getCell(0, 0)->destroy();
    EXPECT_EQ(view.refreshChangedCells(), 1);
    EXPECT_EQ(view.destroyedCells, 1);
    EXPECT_EQ(lastEffectName(effects), "crate_break");
    ASSERT_NE(view.layers().cellVisual(0, 0), nullptr);
    EXPECT_EQ(view.layers().cellVisual(0, 0)->displaySet, 0);
    // Regrown: the crate's own visual again, no second effect.
    ASSERT_TRUE(map.getCell(0, 0)->restore());
    EXPECT_EQ(view.refreshChangedCells(), 1);
    EXPECT_EQ(view.layers().cellVisual(0, 0)->displaySet, 1);
    EXPECT_EQ(view.cellsShownAnew, 1);
    EXPECT_EQ(effects.groupsStarted(), 1);
    // A cell told to show its battle cell again takes the cell's kind.
    map.getCell(1, 1)->setTile(kinds_.bySymbol('#'));
    view.refreshBattleCell(1, 1);
    ASSERT_NE(view.layers().cellVisual(1, 1), nullptr);
    EXPECT_EQ(view.layers().cellVisual(1, 1)->kind, kinds_.bySymbol('#'));
    EXPECT_EQ(view.refreshChangedCells(), 0); // already followed
    view.refreshBattleCell(5, 5);              // outside: nothing
}

// The decode's reports break a cell at once with their own values; the change pass that follows the map
// then starts no second effect, while a cell nobody reported still breaks there.
TEST_F(TileMapViewCellChangesTest, ReportedCellsBreakWithTheirValuesAndTheChangePassLeavesThem) {
    struct Case {
        const char* name;
        int32_t report; // 0 broken with the values below, 1 quick, 2 none (the change pass alone)
        bool quiet, withBaseEffect;
        const char* effect; // the effect row started, "-" none
    };
    const Case cases[] = {
        {"a loud report: the crate's effect", 0, false, false, "crate_break"},
        {"a quiet report (at the window's edge): none", 0, true, false, "-"},
        {"a quick report (many at once): none", 1, false, false, "-"},
        {"unreported: the change pass breaks it", 2, false, false, "crate_break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileMap map;
        ASSERT_TRUE(map.load(kinds_, "x.\n..\n", {}, 0));
        BattleEffectList effects;
        TileMapView view;
        view.effectLayer = &effects;
        view.buildForBattle(&map, meadow_, false);
        ASSERT_TRUE(view.followsCellKinds());
        // The decode reports the cell before its own map loses the kind.
        if (c.report == 0) {
            ASSERT_TRUE(view.reportCellBroken(0, 0, c.quiet, c.withBaseEffect, true));
        } else if (c.report == 1) {
            ASSERT_TRUE(view.reportCellBrokenQuickly(0, 0));
        }
        EXPECT_EQ(view.destroyedCells, c.report == 2 ? 0 : 1);
        map.getCell(0, 0)->destroy();
        EXPECT_EQ(view.refreshChangedCells(), 1);
        EXPECT_EQ(view.destroyedCells, 1) << "broken once";
        EXPECT_EQ(lastEffectName(effects), c.effect);
        EXPECT_EQ(effects.groupsStarted(), std::string(c.effect) == "-" ? 0 : 1);
        ASSERT_NE(view.layers().cellVisual(0, 0), nullptr);
        EXPECT_TRUE(view.layers().cellVisual(0, 0)->partShown(String("body_destroyed")));
        EXPECT_EQ(view.cellReports, c.report == 2 ? 0 : 1);
    }
    // A state report (regrown) shows the cell's kind at once; the pass has nothing left; off the map: false.
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "x.\n..\n", {}, 0));
    BattleEffectList effects;
    TileMapView view;
    view.effectLayer = &effects;
    view.buildForBattle(&map, meadow_, false);
    ASSERT_TRUE(view.reportCellBroken(0, 0, false, false, true));
    map.getCell(0, 0)->destroy();
    ASSERT_TRUE(map.getCell(0, 0)->restore());
    ASSERT_TRUE(view.reportCellState(0, 0));
    ASSERT_NE(view.layers().cellVisual(0, 0), nullptr);
    EXPECT_EQ(view.layers().cellVisual(0, 0)->displaySet, 1) << "the crate's own look again";
    EXPECT_EQ(view.refreshChangedCells(), 0);
    map.getCell(0, 0)->destroy();
    EXPECT_EQ(view.refreshChangedCells(), 1);
    EXPECT_EQ(effects.groupsStarted(), 2) << "an unreported break after the regrowth has its effect";
    const int32_t reports = view.cellReports;
    EXPECT_FALSE(view.reportCellBroken(2, 0, false, false, true));
    EXPECT_FALSE(view.reportCellBrokenQuickly(0, -1));
    EXPECT_FALSE(view.reportCellState(-5, 1 << 30));
    EXPECT_EQ(view.cellReports, reports);
}

// The arena listener passes the decode's reports on only when the decode keeps the client's own copy of
// the arena (online); in a battle on the device the battle's cells change before a snapshot shows them, so
// a late report would break a cell the battle has already regrown: the view's change pass alone follows.
TEST_F(TileMapViewCellChangesTest, TheListenerReportsCellsOnlyForTheClientsOwnArena) {
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "on the device");
        TileMap map;
        ASSERT_TRUE(map.load(kinds_, "x.\n..\n", {}, 0));
        BattleEffectList effects;
        TileMapView view;
        view.effectLayer = &effects;
        view.buildForBattle(&map, meadow_, false);
        ObjectSet set;
        BattleVisualRegistry registry(set);
        registry.setTileMapView(&view);
        registry.placedKindMap = online ? &map : nullptr;
        // On the device the battle broke and regrew the crate before the late report of its break.
        if (!online) {
            map.getCell(0, 0)->destroy();
            EXPECT_EQ(view.refreshChangedCells(), 1);
            ASSERT_TRUE(map.getCell(0, 0)->restore());
            EXPECT_EQ(view.refreshChangedCells(), 1);
        }
        registry.tileChanged(0, 0, false, false, true);
        EXPECT_EQ(view.cellReports, online ? 1 : 0);
        EXPECT_EQ(view.destroyedCells, 1) << "broken once, by the report or by the change pass";
        const TileMapVisual* visual = view.layers().cellVisual(0, 0);
        ASSERT_NE(visual, nullptr);
        if (online) {
            EXPECT_TRUE(visual->partShown(String("body_destroyed")));
        } else {
            EXPECT_EQ(visual->displaySet, 1) << "a regrown crate keeps its own look";
        }
    }
}

TEST_F(TileMapViewCellChangesTest, GhostsStandAtTheirCellMoveByTheOffsetAndQueueTheirPlaces) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "NN.\n...\n", {}, 0));
    TileMapView view;
    view.buildForEditor(&map, meadow_, false, 1);
    EXPECT_TRUE(tile_cells::pathDirections().empty());
    bool everything = false;
    view.layers().takeRefreshList(everything);

    TileKind lit = *kinds_.bySymbol('#');
    lit.viewFlag = true; // a kind whose ghost pulses
    struct Case {
        const TileKind* kind;
        bool highlight;
    };
    const Case cases[] = {{kinds_.bySymbol('#'), false}, {&lit, true}};
    for (const Case& c : cases) {
        view.createGhost(1, c.kind, 2, 1);
        const TileMapView::Ghost& ghost = view.ghost(1);
        ASSERT_TRUE(ghost.exists);
        const TileMapVisual* visual = view.ghostVisual(1);
        ASSERT_NE(visual, nullptr);
        EXPECT_FLOAT_EQ(visual->x, 2.5f * 300.0f);
        EXPECT_FLOAT_EQ(visual->y, 1.5f * 300.0f);
        EXPECT_EQ(visual->layer, 3);
        EXPECT_TRUE(visual->lit);
        EXPECT_EQ(visual->column, -1);
        EXPECT_EQ(ghost.highlight, c.highlight);
        EXPECT_FLOAT_EQ(ghost.highlightTime, c.highlight ? 0.26666668f : 0.0f);
        EXPECT_FLOAT_EQ(ghost.elapsed, 0.0f);
    }
    // Two ghosts made, each queued its place; the move queues the place it leaves.
    view.moveGhost(1, 900.0f, 300.0f, 150.0f, 150.0f);
    ASSERT_NE(view.ghostVisual(1), nullptr);
    EXPECT_FLOAT_EQ(view.ghostVisual(1)->x, 1050.0f);
    EXPECT_FLOAT_EQ(view.ghostVisual(1)->y, 450.0f);
    EXPECT_FLOAT_EQ(view.ghost(1).height, 150.0f);
    const auto queued = view.layers().takeRefreshList(everything);
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_FLOAT_EQ(queued[2][0], 750.0f);
    EXPECT_FLOAT_EQ(queued[2][1], 450.0f);
    // An empty slot and slots out of range do nothing.
    view.moveGhost(2, 0.0f, 0.0f, 300.0f, 350.0f);
    view.createGhost(4, kinds_.bySymbol('#'), 0, 0);
    view.createGhost(-1, kinds_.bySymbol('#'), 0, 0);
    // So does a kind without a data row: it has no category, so no look to carry.
    TileKind rowless = *kinds_.bySymbol('#');
    rowless.row = nullptr;
    view.createGhost(2, &rowless, 0, 0);
    EXPECT_FALSE(view.ghost(2).exists);
    EXPECT_TRUE(view.layers().refreshList().empty());
    // A ghost of the path kind takes its cell out of the traced path; the rest of the path stays.
    view.createGhost(0, kinds_.bySymbol('N'), 0, 0);
    ASSERT_TRUE(view.ghost(0).exists);
    EXPECT_EQ(tile_cells::pathDirections().count({0, 0}), 0u);
    EXPECT_EQ(tile_cells::pathDirections().count({1, 0}), 1u);
    tile_cells::pathDirections().clear();
}

// A carried ghost is a model of layer 3: the operations over every model of the layers reach it, a full
// build while it is carried places it again, and dropping it (or storing another in its slot) takes it out.
TEST_F(TileMapViewCellChangesTest, AGhostIsAModelOfLayerThreeUntilItIsDropped) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "...\n...\n", {}, 0));
    TileMapView view;
    view.buildForEditor(&map, meadow_, false, 1);
    const size_t before = view.layers().layer(3).size();
    const auto inLayerThree = [&](const TileMapVisual* visual) {
        const std::vector<TileMapVisual>& layer = view.layers().layer(3);
        return visual != nullptr && visual >= layer.data() && visual < layer.data() + layer.size();
    };

    view.createGhost(0, kinds_.bySymbol('#'), 1, 0);
    view.createGhost(0, kinds_.bySymbol('#'), 2, 1); // the slot's first ghost leaves the layer
    EXPECT_EQ(view.layers().layer(3).size(), before + 1);
    EXPECT_TRUE(inLayerThree(view.ghostVisual(0)));
    EXPECT_FLOAT_EQ(view.ghostVisual(0)->x, 2.5f * 300.0f);

    view.numberParts(2, 5);
    EXPECT_TRUE(view.ghostVisual(0)->partShown(String("column_2")));
    EXPECT_FALSE(view.ghostVisual(0)->partShown(String("column_9")));

    view.moveGhost(0, 600.0f, 300.0f, 150.0f, 150.0f);
    view.buildForEditor(&map, meadow_, false, 1);
    ASSERT_TRUE(view.ghost(0).exists);
    EXPECT_TRUE(inLayerThree(view.ghostVisual(0)));
    EXPECT_FLOAT_EQ(view.ghostVisual(0)->x, 750.0f);
    EXPECT_EQ(view.layers().layer(3).size(), before + 1);

    view.removeGhost(0);
    EXPECT_EQ(view.ghostVisual(0), nullptr);
    EXPECT_EQ(view.layers().layer(3).size(), before);
}

// A placed model that asks for it and whose name has the special suffix fills the empty special slots of
// the part names it has; a later model with the same part name leaves the slot to the first.
TEST_F(TileMapViewCellChangesTest, SpecialPartsKeepTheFirstModelThatHasThem) {
    CellStore store;
    store.resize(3, 3);
    const auto model = [](const char* name, std::vector<String> parts, bool asks, int32_t layer) {
        TileMapVisual visual;
        visual.model = String(name);
        visual.partNames = std::move(parts);
        visual.remembersSpecialParts = asks;
        visual.layer = layer;
        return visual;
    };
    store.place(model("plain", {String("special_4")}, true, 0));                  // no suffix
    store.place(model("quiet_special", {String("special_4")}, false, 0));         // not asked
    store.place(model("tower_special", {String("x"), String("special_2"), String("special_1")}, true, 3));
    store.place(model("gate_special", {String("special_1"), String("special_3")}, true, 3));
    struct Expect {
        int32_t layer, index, part;
    };
    const Expect expected[4] = {{3, 0, 2}, {3, 0, 1}, {3, 1, 1}, {-1, -1, -1}};
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(store.specialPart(k).layer, expected[k].layer);
        EXPECT_EQ(store.specialPart(k).index, expected[k].index);
        EXPECT_EQ(store.specialPart(k).part, expected[k].part);
    }
    EXPECT_FALSE(store.specialPart(4).filled());
    store.resize(3, 3); // a new build empties them with the layers
    EXPECT_FALSE(store.specialPart(0).filled());
}

// Removing a cell's visual moves the later models of its layer down: the special parts keep naming their
// own models, and a slot of the removed model is empty again.
TEST_F(TileMapViewCellChangesTest, SpecialPartsFollowTheirModelsWhenACellVisualIsRemoved) {
    CellStore store;
    store.resize(3, 1);
    const auto model = [](const char* name, int32_t column, std::vector<String> parts) {
        TileMapVisual visual;
        visual.model = String(name);
        visual.column = column;
        visual.row = 0;
        visual.partNames = std::move(parts);
        visual.remembersSpecialParts = true;
        return visual;
    };
    store.place(model("crate", 0, {}));
    store.place(model("tower_special", 1, {String("special_1")}));
    store.place(model("gate_special", 2, {String("special_2")}));
    ASSERT_EQ(store.specialPart(1).index, 2);
    ASSERT_TRUE(store.removeCellVisual(0, 0));
    EXPECT_EQ(store.layer(3)[static_cast<size_t>(store.specialPart(0).index)].model, String("tower_special"));
    EXPECT_EQ(store.layer(3)[static_cast<size_t>(store.specialPart(1).index)].model, String("gate_special"));
    EXPECT_EQ(store.specialPart(1).part, 0);
    ASSERT_TRUE(store.removeCellVisual(1, 0));
    EXPECT_FALSE(store.specialPart(0).filled());
    EXPECT_EQ(store.layer(3)[static_cast<size_t>(store.specialPart(1).index)].model, String("gate_special"));
}

TEST_F(TileMapViewCellChangesTest, HidingOrRemovingAShownGhostQueuesThePlaceItLeaves) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "...\n...\n", {}, 0));
    TileMapView view;
    view.buildForEditor(&map, meadow_, false, 1);
    bool everything = false;
    view.createGhost(0, kinds_.bySymbol('#'), 1, 0);
    view.moveGhost(0, 600.0f, 300.0f, 150.0f, 150.0f); // now at (750, 450)
    view.layers().takeRefreshList(everything);

    view.setGhostVisible(0, false);
    auto queued = view.layers().takeRefreshList(everything);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_FLOAT_EQ(queued[0][0], 750.0f);
    EXPECT_FLOAT_EQ(queued[0][1], 450.0f);
    ASSERT_NE(view.ghostVisual(0), nullptr);
    EXPECT_FALSE(view.ghostVisual(0)->visible);
    // Hidden again, or shown: nothing more to draw again.
    view.setGhostVisible(0, false);
    view.setGhostVisible(0, true);
    EXPECT_TRUE(view.layers().refreshList().empty());
    EXPECT_TRUE(view.ghostVisual(0)->visible);

    view.removeGhost(0);
    queued = view.layers().takeRefreshList(everything);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_FLOAT_EQ(queued[0][0], 750.0f);
    EXPECT_FALSE(view.ghost(0).exists);
    // Empty slots and slots out of range queue nothing.
    view.removeGhost(0);
    view.removeGhost(4);
    view.setGhostVisible(-1, false);
    EXPECT_TRUE(view.layers().refreshList().empty());
}

TEST_F(TileMapViewCellChangesTest, DisplaySetChangesOfRegisteredVisualsAreQueuedAndTheQueueIsBounded) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "x#\n..\n", {}, 0));
    TileMapView view;
    view.buildForBattle(&map, meadow_, false);
    CellStore& store = view.layers();
    ASSERT_TRUE(store.cellVisual(0, 0)->registered); // the crate
    ASSERT_FALSE(store.cellVisual(1, 0)->registered);
    EXPECT_TRUE(store.setCellDisplaySet(0, 0, 2));
    EXPECT_FALSE(store.setCellDisplaySet(0, 0, 2)); // already shown: nothing queued
    EXPECT_TRUE(store.setCellDisplaySet(1, 0, 2));
    ASSERT_EQ(store.refreshList().size(), 1u);
    EXPECT_FLOAT_EQ(store.refreshList()[0][0], 150.0f);
    // Past one entry a cell and the ghosts' margin, the next refresh draws everything.
    for (int i = 0; i < 200; ++i) store.queueRefresh(0.0f, 0.0f);
    EXPECT_TRUE(store.refreshesEverything());
    bool everything = false;
    EXPECT_LE(store.takeRefreshList(everything).size(), 4u + 64u);
    EXPECT_TRUE(everything);
    EXPECT_FALSE(store.refreshesEverything());
    EXPECT_TRUE(store.refreshList().empty());
}

} // namespace
} // namespace ql::test
