#include <gtest/gtest.h>

#include <memory>

#include "SampleDataTest.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/BattleWorldEffects.h"
#include "battle_view/view/EffectPlayers.h"
#include "ui/DisplayObject.h"
#include "views3d/WorldView.h"

namespace ql {
namespace {

class BattleWorldEffectsTest : public test::SampleDataTest {};

// The battle's world starts its models' part effects in the battle's running-effect list: a table 7 row by
// name at the given logic place, moved by its id while it runs; an unknown row starts nothing and an ended
// effect is no longer found. A world held past its battle view forgets the list.
TEST_F(BattleWorldEffectsTest, TheBattlesWorldStartsAndMovesEffectsInTheBattlesList) {
    BattleEffectList effects;
    std::shared_ptr<WorldView> world;
    {
        BattleViewLayers layers(false, false);
        layers.tileMapView.effectLayer = &effects;
        Sprite parent;
        layers.attachTo(parent);
        world = layers.worldView();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(world->effectHost, nullptr);
        WorldEffectHost& host = *world->effectHost;

        EXPECT_EQ(host.spawnNamedEffect(String("no_such_row"), 300, -600, 0), WorldEffectHost::kNoEffect);
        EXPECT_EQ(effects.count(), 0);
        const int32_t id = host.spawnNamedEffect(String("glow"), 300, -600, 0);
        ASSERT_NE(id, WorldEffectHost::kNoEffect);
        ASSERT_EQ(effects.count(), 1);
        const BattleEffect* glow = effects.find(id);
        ASSERT_NE(glow, nullptr);
        EXPECT_FLOAT_EQ(glow->x(), 1.0f);
        EXPECT_FLOAT_EQ(glow->y(), -2.0f);

        EXPECT_TRUE(host.moveEffect(id, {3.0f, -1.0f, 0.5f}));
        EXPECT_FLOAT_EQ(glow->x(), 3.0f);
        EXPECT_FLOAT_EQ(glow->y(), -1.0f);
        EXPECT_FLOAT_EQ(glow->z(), 0.5f);
        effects.remove(id);
        EXPECT_FALSE(host.moveEffect(id, {0.0f, 0.0f, 0.0f}));
    }
    EXPECT_EQ(world->effectHost, nullptr);
}

// Without a running-effect list the battle's world has no effect system.
TEST_F(BattleWorldEffectsTest, AWorldWithoutTheBattlesListStartsNothing) {
    BattleViewLayers layers(false, false);
    Sprite parent;
    layers.attachTo(parent);
    ASSERT_NE(layers.worldView(), nullptr);
    EXPECT_EQ(layers.worldView()->effectHost, nullptr);
}

} // namespace
} // namespace ql
