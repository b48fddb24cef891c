#include <gtest/gtest.h>

#include "MeadowTileSetTest.h"

#include <memory>
#include <utility>
#include <vector>

#include "battle/AbilitySlot.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/DataTables.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"

namespace ql::test {
namespace {

// A row of bushes across a 12 x 3 map (row 1); characters stand on row 1.
class TileMapViewOverlayTest : public MeadowTileSetTest {
protected:
    TileMapViewOverlayTest() : MeadowTileSetTest("............\nbbbbbbbbbbbb\n............\n") {}
    void SetUp() override {
        MeadowTileSetTest::SetUp();
        view.buildForBattle(&map_, meadow_, false);
        state.currentSet = std::make_unique<ObjectSet>();
        state.localTeam = 0;
        mainRow.kind = 0;
    }
    ClientCharacterObject* add(int32_t id, int32_t team, int32_t column) {
        auto c = std::make_unique<ClientCharacterObject>();
        c->id = id;
        c->team = team;
        c->x = column * 300 + 150;
        c->y = 450;
        c->hitPoints = 100;
        c->ownerIndex = -1;
        c->objectRow = &mainRow;
        c->row = DataTables::findInTable(String("archer"), 16, nullptr); // a row with a sight flag
        state.currentSet->objects.push_back(std::move(c));
        return static_cast<ClientCharacterObject*>(state.currentSet->objects.back().get());
    }
    float alphaAt(int32_t column) const {
        const TileMapVisual* v = view.layers().cellVisual(column, 1);
        return v != nullptr ? v->alpha : -1.0f;
    }

    ObjectRow mainRow;
    TileMapView view;
    ClientBattleState state;
};

TEST_F(TileMapViewOverlayTest, FriendlyCharactersSeeThroughTheBushesNearThem) {
    ASSERT_GE(alphaAt(0), 0.0f) << "the bushes have visuals";
    ClientCharacterObject* own = add(1, 0, 2);
    add(2, 0, 3); // a team-mate beside it: the bushes both reach fade once
    add(3, 1, 9); // an enemy: its bushes stay opaque
    state.ownObjectId = own->id;
    TileMapView::OverlaySight sight;
    sight.state = &state;
    sight.wholeMap = true;
    view.refreshOverlayTiles(sight, 0.1f);
    // Within |dx| + |dy| < 4 of column 2 or 3: columns 0 to 6 fade by 4 x 0.1 from full, the rest stay.
    const struct {
        int32_t column;
        float alpha;
    } cells[] = {{0, 0.6f}, {2, 0.6f}, {3, 0.6f}, {6, 0.6f}, {7, 1.0f}, {9, 1.0f}, {11, 1.0f}};
    for (const auto& c : cells) {
        EXPECT_NEAR(alphaAt(c.column), c.alpha, 1e-4f) << "column " << c.column;
    }
    EXPECT_EQ(view.overlayTilesLit, 7);
    EXPECT_EQ(view.viewerPoint.x, own->x);
    // Long frames: lit bushes stop at 0.3; once the character has gone they turn opaque again at 2 a second.
    for (int i = 0; i < 10; ++i) {
        view.refreshOverlayTiles(sight, 0.1f);
    }
    EXPECT_NEAR(alphaAt(2), 0.3f, 1e-4f);
    state.currentSet->objects.clear();
    view.refreshOverlayTiles(sight, 0.1f);
    EXPECT_NEAR(alphaAt(2), 0.5f, 1e-4f);
    EXPECT_EQ(view.overlayTilesLit, 0);
}

TEST_F(TileMapViewOverlayTest, OutsideTheWholeMapOnlyTheViewersWindowIsRefreshed) {
    ClientCharacterObject* own = add(1, 0, 0);
    state.ownObjectId = own->id;
    TileMapView::OverlaySight sight;
    sight.state = &state;
    view.refreshOverlayTiles(sight, 0.1f);
    // The window around column 0 reaches windowRight() tiles (the view window's reach + 1).
    const int32_t reach = view.windowRight();
    ASSERT_GT(reach, 0);
    EXPECT_EQ(view.overlayTilesRefreshed, std::min(12, reach + 1));
    sight.wholeMap = true;
    view.refreshOverlayTiles(sight, 0.1f);
    EXPECT_EQ(view.overlayTilesRefreshed, 12);
}

// A player whose running modifier row is a table-29 item tints the overlays for a second: red for the viewer's
// team, blue for the others; a gadget of table 23 tints nothing, and a running highlight is not restarted.
TEST_F(TileMapViewOverlayTest, AnItemModifierOfAPlayerTintsTheOverlaysForASecond) {
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    const Table29Data* item = archer->getDefaultAppearance();
    ASSERT_NE(item, nullptr);
    const GameData* gadget = DataTables::findInTable(String("archer_gadget"), 23, nullptr);
    ASSERT_NE(gadget, nullptr);
    ClientCharacterObject* own = add(1, 0, 2);
    state.ownObjectId = own->id;
    auto entry = std::make_unique<BattlePlayerEntry>();
    entry->index = 0;
    entry->team = 1;
    entry->gadgetRow = gadget;
    BattlePlayerEntry* player = entry.get();
    state.players.push_back(std::move(entry));
    state.playerCount = 1;
    TileMapView::OverlaySight sight;
    sight.state = &state;
    sight.wholeMap = true;
    view.refreshOverlayTiles(sight, 0.1f);
    EXPECT_FLOAT_EQ(view.highlightTimer, 0.0f) << "a gadget is no item";
    const TileMapVisual* far = view.layers().cellVisual(11, 1);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->multiply, (std::array<int32_t, 3>{255, 255, 255}));

    const struct {
        int32_t team;
        bool own;
        std::array<int32_t, 3> multiply, add; // h = 0.5: add 0.5 x 255, multipliers 1 - 0.25
    } cases[] = {{1, false, {191, 191, 255}, {0, 0, 127}}, {0, true, {255, 191, 191}, {127, 0, 0}}};
    for (const auto& c : cases) {
        player->team = c.team;
        player->gadgetRow = item;
        view.highlightTimer = 0.0f;
        view.refreshOverlayTiles(sight, 0.1f);
        EXPECT_FLOAT_EQ(view.highlightTimer, 1.0f) << c.team;
        EXPECT_EQ(view.highlightOwn, c.own) << c.team;
        EXPECT_EQ(far->multiply, c.multiply) << c.team;
        EXPECT_EQ(far->add, c.add) << c.team;
        const TileMapVisual* lit = view.layers().cellVisual(2, 1);
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit->multiply, c.multiply) << "a revealed overlay takes the same tint";
    }
    const int32_t started = view.highlightsStarted;
    view.highlightTimer = 0.4f;
    view.refreshOverlayTiles(sight, 0.1f);
    EXPECT_FLOAT_EQ(view.highlightTimer, 0.4f) << "a running highlight runs out first";
    EXPECT_EQ(view.highlightsStarted, started);
}

// Modifier 135 of a player sets the reveal radius of its main character while the character's current attack
// flies in kind 15 (its projectile's flight); with another flight, or none running, the character sees its plain 2
// tiles. Modifier 11 comes first.
TEST_F(TileMapViewOverlayTest, ModifierOneThirtyFiveSetsTheRevealWhileAKindFifteenAttackRuns) {
    ObjectRowCache rows;
    ObjectRow kind15, straight;
    kind15.globalId = 6000060;
    kind15.directionMode = 15;
    straight.globalId = 6000061;
    rows.add(kind15);
    rows.add(straight);
    AbilityRowInfo attack;
    attack.globalId = 20000960;
    ClientCharacterObject* own = add(1, 0, 2);
    own->ownerIndex = 0;
    own->abilitySlots.emplace_back(&attack);
    state.ownObjectId = own->id;
    auto entry = std::make_unique<BattlePlayerEntry>();
    entry->index = 0;
    entry->team = 0;
    BattlePlayerEntry* player = entry.get();
    state.players.push_back(std::move(entry));
    state.playerCount = 1;
    TileMapView::OverlaySight sight;
    sight.state = &state;
    sight.wholeMap = true;
    sight.rows = &rows;
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> stats;
        int32_t projectile;
        bool running;
        int32_t lit; // bushes of row 1 within |dx| + |dy| < 2r of column 2
    } cases[] = {
        {"kind 15 running: radius 4", {{135, 4}}, kind15.globalId, true, 10},
        {"another flight: 2", {{135, 4}}, straight.globalId, true, 6},
        {"no attack running: 2", {{135, 4}}, kind15.globalId, false, 6},
        {"modifier 11 first: 1", {{11, 1}, {135, 4}}, kind15.globalId, true, 3},
        {"no modifier: 2", {}, kind15.globalId, true, 6},
    };
    for (const auto& c : cases) {
        player->stats = c.stats;
        attack.projectileId = c.projectile;
        own->abilitySlots.back().valueA = c.running ? 1 : 0;
        view.refreshOverlayTiles(sight, 0.1f);
        EXPECT_EQ(view.overlayTilesLit, c.lit) << c.what;
    }
}

// A character reveals when its row has either sight flag (the sample's archer the first, its tower the
// second); rows without one do not. A lookout gadget (kind 12) of mode 0 shows its owner's main character
// the whole map; the same row under another gadget kind leaves the plain 2 tiles.
TEST_F(TileMapViewOverlayTest, TheRowsSightFlagsAndARunningLookoutDecideWhatACharacterReveals) {
    const struct {
        const char* row;
        int32_t lit; // the bushes around column 2: |dx| < 4 gives columns 0 to 5
    } rows[] = {{"archer", 6}, {"tower", 6}, {"gear_ring_character", 0}, {"wave_post_0", 0}};
    TileMapView::OverlaySight sight;
    sight.state = &state;
    sight.wholeMap = true;
    for (const auto& r : rows) {
        state.currentSet->objects.clear();
        ClientCharacterObject* own = add(1, 0, 2);
        own->row = DataTables::findInTable(String(r.row), 16, nullptr);
        ASSERT_NE(own->row, nullptr) << r.row;
        view.refreshOverlayTiles(sight, 0.1f);
        EXPECT_EQ(view.overlayTilesLit, r.lit) << r.row;
    }

    const GameData* lookout = DataTables::findInTable(String("duelist_gadget"), 23, nullptr);
    ASSERT_NE(lookout, nullptr);
    state.currentSet->objects.clear();
    ClientCharacterObject* own = add(1, 0, 2);
    own->ownerIndex = 0;
    auto entry = std::make_unique<BattlePlayerEntry>();
    entry->index = 0;
    entry->team = 0;
    entry->gadgetRow = lookout;
    entry->gadgetKind = 12;
    BattlePlayerEntry* player = entry.get();
    state.players.push_back(std::move(entry));
    state.playerCount = 1;
    const struct {
        int32_t kind;
        int32_t lit;
    } cases[] = {{12, 12}, {23, 6}};
    for (const auto& c : cases) {
        player->gadgetKind = c.kind;
        view.refreshOverlayTiles(sight, 0.1f);
        EXPECT_EQ(view.overlayTilesLit, c.lit) << c.kind;
    }
    // Modifier 135 comes first: with it the lookout does not count.
    player->gadgetKind = 12;
    player->stats = {{135, 3}};
    view.refreshOverlayTiles(sight, 0.1f);
    EXPECT_EQ(view.overlayTilesLit, 6);
}

// A lookout of mode 1 reveals as far as the character's linked row reaches, in a circle; with modifier 117
// above 0 the wide lookout row's reach (5 tiles) instead. The archer links no row: without the modifier it
// reveals nothing.
TEST_F(TileMapViewOverlayTest, ModifierOneSeventeenWidensAModeOneLookoutToItsOwnRow) {
    const GameData* lookout = DataTables::findInTable(String("duelist_gadget"), 23, nullptr);
    ASSERT_NE(lookout, nullptr);
    CsvRow* cells = lookout->getCsvRow();
    ASSERT_NE(cells, nullptr);
    const int modeColumn = cells->getTable()->getColumnIndex("GadgetMode");
    ASSERT_GE(modeColumn, 0);
    cells->getTable()->setInt(1, modeColumn, cells->getFirstLine());
    ObjectRowCache rows;
    ClientCharacterObject* own = add(1, 0, 2);
    own->ownerIndex = 0; // an archer, whose row links no character
    auto entry = std::make_unique<BattlePlayerEntry>();
    entry->index = 0;
    entry->team = 0;
    entry->gadgetRow = lookout;
    entry->gadgetKind = 12;
    BattlePlayerEntry* player = entry.get();
    state.players.push_back(std::move(entry));
    state.playerCount = 1;
    TileMapView::OverlaySight sight;
    sight.state = &state;
    sight.wholeMap = true;
    sight.rows = &rows;
    const struct {
        int32_t modifier;
        int32_t lit; // the bushes of row 1 within 5 tiles of column 2: columns 0 to 7
    } cases[] = {{0, 0}, {1, 8}, {-1, 0}};
    for (const auto& c : cases) {
        player->stats = {{117, c.modifier}};
        view.refreshOverlayTiles(sight, 0.1f);
        EXPECT_EQ(view.overlayTilesLit, c.lit) << c.modifier;
    }
    cells->getTable()->setInt(0, modeColumn, cells->getFirstLine()); // the shared sample row as it was
}

} // namespace
} // namespace ql::test
