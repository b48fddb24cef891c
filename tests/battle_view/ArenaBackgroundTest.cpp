#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/BattleVisual.h"

#include <gtest/gtest.h>

#include "MeadowTileSetTest.h"
#include "battle/TileKind.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table47Data.h"

// What a battle takes from its arena's rows: the render device's clear colour as it starts (the location
// row's tint) and the debris a broken tile throws (the tile row's effect).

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

} // namespace
} // namespace ql::test
