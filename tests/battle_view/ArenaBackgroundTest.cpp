#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/BattleVisual.h"

#include <gtest/gtest.h>

#include "MeadowTileSetTest.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table47Data.h"

// What a battle takes from its arena's rows: the render device's clear colour as it starts (the location
// row's tint), the debris a broken tile throws (the tile row's effect) and the ambient effects its tiles play.

namespace ql::test {
namespace {

class ArenaBackgroundTest : public MeadowTileSetTest {};

TEST_F(ArenaBackgroundTest, TheClearColourIsTheArenasTintOpaque) {
    // The sample meadow's tint is 40, 120, 200.
    ASSERT_EQ(meadow_->getTintRed(), 40);
    EXPECT_EQ(ClientBattleManager::arenaClearColour(meadow_), 0xFF2878C8u);
    EXPECT_EQ(ClientBattleManager::arenaClearColour(nullptr), 0xFF000000u);
}

TEST_F(ArenaBackgroundTest, ABrokenTileThrowsItsRowsEffectAsDebris) {
    struct Case {
        int32_t symbol;
        const char* effect; // null: no debris
    };
    // The crate and the hedge name their effects; a wall names none. The meadow has no prefix of its own,
    // so the plain names are found.
    for (const Case& c : {Case{'x', "crate_break"}, Case{'k', "hedge_break"}, Case{'#', nullptr}}) {
        const TileKind* kind = kinds_.bySymbol(c.symbol);
        ASSERT_NE(kind, nullptr) << char(c.symbol);
        const Table07Data* row = BattleVisualRegistry::debrisEffectRow(kind, meadow_);
        if (c.effect == nullptr) {
            EXPECT_EQ(row, nullptr) << char(c.symbol);
        } else {
            ASSERT_NE(row, nullptr) << char(c.symbol);
            EXPECT_EQ(row->getName(), String(c.effect));
            EXPECT_EQ(BattleVisualRegistry::debrisEffectRow(kind, nullptr), row); // no location: the plain name
        }
    }
    EXPECT_EQ(BattleVisualRegistry::debrisEffectRow(nullptr, meadow_), nullptr);
}

// A cell drawn in a later look of its tile-set group (variant 1 and above) throws its kind's effect name with
// the location's VariantEffectSuffix ("_alt" on the meadow): a crate in its second look throws crate_break_alt.
// A location without a suffix, no location, or the first look keep the plain name; a variant name that no
// row has throws nothing (the hedge has no second-look debris).
TEST_F(ArenaBackgroundTest, ACellDrawnInALaterLookThrowsTheLocationsVariantDebris) {
    const Table47Data* night = findInTable47(String("meadow_night"), nullptr);
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(meadow_->getVariantEffectSuffix(), String("_alt"));
    EXPECT_TRUE(night->getVariantEffectSuffix().isEmpty());
    const TileKind* crate = kinds_.bySymbol('x');
    const TileKind* hedge = kinds_.bySymbol('k');
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(hedge, nullptr);
    const struct {
        const char* what;
        const TileKind* kind;
        const Table47Data* location;
        int32_t variant;
        const char* effect; // null: no debris
    } cases[] = {
        {"the first look", crate, meadow_, 0, "crate_break"},
        {"the second look", crate, meadow_, 1, "crate_break_alt"},
        {"a third look takes the same suffix", crate, meadow_, 2, "crate_break_alt"},
        {"a location without a suffix", crate, night, 1, "crate_break"},
        {"no location", crate, nullptr, 1, "crate_break"},
        {"a variant name no row has", hedge, meadow_, 1, nullptr},
        {"the hedge's first look", hedge, meadow_, 0, "hedge_break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Table07Data* row = BattleVisualRegistry::debrisEffectRow(c.kind, c.location, c.variant);
        if (c.effect == nullptr) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->getName(), String(c.effect));
        }
    }
}

// Breaking crates with debris on the meadow's arena view: each throws the debris of the look the view drew it
// in (the meadow's crates have two), so both kinds of debris fly from a row of crates.
TEST_F(ArenaBackgroundTest, ABrokenCrateThrowsTheDebrisOfTheLookTheArenaViewDrawsItIn) {
    const TileKind* crate = kinds_.bySymbol('x');
    ASSERT_NE(crate, nullptr);
    // The looks are drawn at random: with 40 crates both show but for a chance of about 2^-39.
    constexpr int32_t kCrates = 40;
    TileMap map;
    map.initBlank(kinds_, kCrates, 2);
    for (int32_t column = 0; column < kCrates; ++column) map.getCell(column, 1)->setBaseTile(crate);
    TileMapView view;
    view.buildForBattle(&map, meadow_, false);
    ObjectSet set;
    BattleVisualRegistry registry(set);
    registry.arenaMap = &map;
    registry.setTileMapView(&view);
    int32_t seen[2] = {0, 0};
    for (int32_t column = 0; column < kCrates; ++column) {
        SCOPED_TRACE(column);
        const TileMapVisual* visual = view.layers().cellVisual(column, 1);
        ASSERT_NE(visual, nullptr);
        ASSERT_GE(visual->variant, 0);
        ASSERT_LT(visual->variant, 2);
        ++seen[visual->variant];
        const int32_t before = registry.debrisEffects();
        registry.breakTile(column, 1, 0, 0, true, true, true, false);
        ASSERT_EQ(registry.debrisEffects(), before + 1);
        const BattleEffect* debris = registry.playedEffects().find(registry.playedEffects().lastSpawnedId());
        ASSERT_NE(debris, nullptr);
        EXPECT_EQ(debris->row()->getName(), String(visual->variant > 0 ? "crate_break_alt" : "crate_break"));
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    registry.setTileMapView(nullptr);
}

// The arena's teleporter tiles play their kind's ambient effect from the battle's start, each from its
// tile's corner, once per arena, where the location lets its tiles play them (or there is no location).
TEST_F(ArenaBackgroundTest, TilesWithAnAmbientEffectPlayItFromTheirCornerWhereTheLocationLetsThem) {
    const TileKind* teleporter = kinds_.bySymbol('c');
    const TileKind* water = kinds_.bySymbol('w');
    ASSERT_NE(teleporter, nullptr);
    ASSERT_NE(water, nullptr);
    TileMap map;
    map.initBlank(kinds_, 5, 4);
    map.getCell(1, 2)->setBaseTile(teleporter);
    map.getCell(4, 0)->setBaseTile(teleporter);
    map.getCell(2, 2)->setBaseTile(water); // a kind without one
    const Table47Data* night = findInTable47(String("meadow_night"), nullptr);
    ASSERT_NE(night, nullptr);
    const struct {
        const char* what;
        const Table47Data* location;
        int32_t started;
    } cases[] = {
        {"the meadow lets its tiles play", meadow_, 2},
        {"no location", nullptr, 2},
        {"the night meadow keeps its tiles quiet", night, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flagOrTrue(c.location), c.started > 0);
        ObjectSet set;
        BattleVisualRegistry registry(set);
        registry.startTileAmbience(c.location);
        EXPECT_EQ(registry.ambientTileEffects(), 0) << "no arena: nothing";
        registry.arenaMap = &map;
        registry.startTileAmbience(c.location);
        registry.startTileAmbience(c.location);
        EXPECT_EQ(registry.ambientTileEffects(), c.started) << "once per arena";
        const BattleEffectList& effects = registry.playedEffects();
        ASSERT_EQ(effects.count(), c.started);
        if (c.started == 0) continue;
        const struct {
            float x, y;
        } corners[] = {{4, 0}, {1, 2}}; // row by row
        for (int32_t i = 0; i < 2; ++i) {
            const BattleEffect* effect = effects.at(i);
            EXPECT_EQ(effect->row()->getName(), String("teleport_shimmer"));
            EXPECT_FLOAT_EQ(effect->x(), corners[i].x);
            EXPECT_FLOAT_EQ(effect->y(), corners[i].y);
            EXPECT_TRUE(effect->isLooping()) << "the row loops: the shimmer lasts the battle";
            EXPECT_TRUE(effect->isLocal());
            EXPECT_EQ(effect->anchor(), nullptr);
        }
    }
}

} // namespace
} // namespace ql::test
