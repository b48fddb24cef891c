#include "battle_view/state/ClientBattleManager.h"

#include <gtest/gtest.h>

#include "MeadowTileSetTest.h"
#include "data/rows/Table47Data.h"

// The render device's clear colour a battle sets as it starts, from the arena's location row.

namespace ql::test {
namespace {

class ArenaBackgroundTest : public MeadowTileSetTest {};

TEST_F(ArenaBackgroundTest, TheClearColourIsTheArenasTintOpaque) {
    // The sample meadow's tint is 40, 120, 200.
    ASSERT_EQ(meadow_->getTintRed(), 40);
    EXPECT_EQ(ClientBattleManager::arenaClearColour(meadow_), 0xFF2878C8u);
    EXPECT_EQ(ClientBattleManager::arenaClearColour(nullptr), 0xFF000000u);
}

} // namespace
} // namespace ql::test
