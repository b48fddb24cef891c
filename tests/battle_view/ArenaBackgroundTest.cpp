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
