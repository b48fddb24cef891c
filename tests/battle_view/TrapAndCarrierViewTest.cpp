#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include <cmath>

#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/EffectPlayers.h"

namespace ql::test {
namespace {

// Traps armed in a device battle reach the view through the snapshots: each pass puffs once per tile and
// side inside the tile window, the other team's traps in the enemy colour; tiles off the window stay still.
TEST_F(PlayerDeviceBattleTest, ArmedTrapsPuffOncePerTileAndSideInsideTheWindow) {
    float time = 0.0f;
    for (int i = 0; i < 10; ++i) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    const ClientCharacterObject* own = state->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    Battle* battle = mode.deviceBattle();
    ASSERT_NE(battle, nullptr);
    const int32_t column = own->x / 300, row = own->y / 300;
    const int32_t localTeam = state->getLocalTeam();
    const int32_t otherTeam = localTeam == 0 ? 1 : 0;
    // Two of the own team on one tile, one of the other team on that tile and one far off the window. The
    // radius stays 0 so that no shot sets them off while the test runs.
    const int32_t width = battle->tileMap.width(), height = battle->tileMap.height();
    ASSERT_TRUE(battle->armTrap(state->localPlayerIndex, localTeam, column, row, 0, 0));
    ASSERT_TRUE(battle->armTrap(state->localPlayerIndex, localTeam, column, row, 0, 0));
    ASSERT_TRUE(battle->armTrap(-1, otherTeam, column, row, 0, 0));
    const int32_t farColumn = column < width / 2 ? width - 1 : 0;
    const int32_t farRow = row < height / 2 ? height - 1 : 0;
    ASSERT_TRUE(battle->armTrap(-1, otherTeam, farColumn, farRow, 0, 0));
    // Let the snapshots carry them.
    for (int i = 0; i < 10; ++i) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ASSERT_NE(state->currentSet, nullptr);
    ASSERT_GE(state->currentSet->traps.size(), 3u) << "the traps in view come with the snapshot";
    ClientBattleManager::TileWindow window;
    ASSERT_TRUE(manager->visibleTileWindow(window));
    ASSERT_TRUE(farColumn < window.firstColumn || farColumn > window.lastColumn || farRow < window.firstRow ||
                farRow > window.lastRow)
        << "the far trap lies outside the window";

    // One pass: the tile puffs once for the own side and once, in the enemy colour, for the other.
    manager->trapPuffTimer = 0.0f;
    const int32_t passes = manager->trapPuffPasses, puffs = manager->trapPuffs, enemy = manager->enemyTrapPuffs;
    manager->updateTrapPuffs(0.01f);
    EXPECT_EQ(manager->trapPuffPasses, passes + 1);
    EXPECT_EQ(manager->trapPuffs - puffs, 2);
    EXPECT_EQ(manager->enemyTrapPuffs - enemy, 1);
    EXPECT_FLOAT_EQ(manager->trapPuffTimer, ClientBattleManager::kTrapPuffPeriod);
    // Before the 0.3 s are up no pass runs; after them the next one does.
    manager->updateTrapPuffs(0.2f);
    EXPECT_EQ(manager->trapPuffPasses, passes + 1);
    manager->updateTrapPuffs(0.15f);
    EXPECT_EQ(manager->trapPuffPasses, passes + 2);
    EXPECT_EQ(manager->trapPuffs - puffs, 4);

    // A pass over no trap, or a broken frame time, places nothing and never runs the timer backwards.
    state->currentSet->traps.clear();
    manager->trapPuffTimer = 0.0f;
    const int32_t before = manager->trapPuffs;
    manager->updateTrapPuffs(std::nanf(""));
    EXPECT_EQ(manager->trapPuffs, before);
    EXPECT_FLOAT_EQ(manager->trapPuffTimer, ClientBattleManager::kTrapPuffPeriod);
}

// Game mode 5: the line shows for the first linked teammate with a marked point, smoothed toward it and
// drawn from 150 to 500 units from the character; anything else hides it.
TEST_F(PlayerDeviceBattleTest, TheCarrierLineFollowsALinkedTeammatesMarkedPoint) {
    float time = 0.0f;
    for (int i = 0; i < 10; ++i) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ASSERT_NE(state->currentSet, nullptr);
    ClientCharacterObject* mate = nullptr;
    for (const auto& object : state->currentSet->objects) {
        ClientCharacterObject* c = asCharacter(object.get());
        if (c != nullptr && c->id != state->ownObjectId && c->ownerIndex != state->localPlayerIndex &&
            c->rowKind() == 0 && c->x != ClientBattleObject::kNotPlaced) {
            mate = c;
            break;
        }
    }
    ASSERT_NE(mate, nullptr);
    const int32_t savedMode = state->gameMode;
    const int32_t savedTeam = mate->team;
    state->gameMode = 5;
    mate->team = state->getLocalTeam();
    mate->linked = true;
    mate->markX = mate->x + 3000;
    mate->markY = mate->y;
    mate->carriedSerial = 0;

    manager->updateCarrierLine();
    const auto& line = manager->carrierLine;
    ASSERT_TRUE(line.shown);
    EXPECT_EQ(line.objectId, mate->id);
    EXPECT_FLOAT_EQ(line.pointX, static_cast<float>(mate->x + 3000)) << "the first point is taken as is";
    EXPECT_NEAR(line.fromX, mate->x + 150.0f, 0.01f);
    EXPECT_NEAR(line.toX, mate->x + 500.0f, 0.01f);
    EXPECT_NEAR(line.fromY, static_cast<float>(mate->y), 0.01f);
    EXPECT_FALSE(line.highlighted);
    // A new point is blended in at 0.3; carrying the item highlights the line; the frame shows it.
    mate->markY = mate->y + 1000;
    mate->carriedSerial = 7;
    manager->updateCarrierLine();
    EXPECT_NEAR(line.pointY, mate->y + 300.0f, 0.01f);
    EXPECT_TRUE(line.highlighted);
    const float dx = line.toX - line.fromX, dy = line.toY - line.fromY;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 350.0f, 0.05f);
    BattleViewFrame frame;
    manager->fillViewFrame(frame);
    EXPECT_TRUE(frame.carrierLineShown);
    EXPECT_TRUE(frame.carrierLineHighlighted);
    EXPECT_FLOAT_EQ(frame.carrierLine[2], line.toX);

    struct Case {
        const char* what;
        int32_t gameMode;
        bool linked;
        bool localTeam;
        int32_t markX, markY;
    };
    const Case hidden[] = {
        {"another game mode", 1, true, true, 5000, 5000},
        {"not linked", 5, false, true, 5000, 5000},
        {"of the other team", 5, true, false, 5000, 5000},
        {"no marked point", 5, true, true, 0, 0},
    };
    for (const Case& c : hidden) {
        state->gameMode = c.gameMode;
        mate->linked = c.linked;
        mate->team = c.localTeam ? state->getLocalTeam() : (state->getLocalTeam() == 0 ? 1 : 0);
        mate->markX = c.markX;
        mate->markY = c.markY;
        manager->updateCarrierLine();
        EXPECT_FALSE(line.shown) << c.what;
        EXPECT_FALSE(line.hasPoint) << c.what << ": the smoothed point is forgotten";
    }
    state->gameMode = savedMode;
    mate->team = savedTeam;
    mate->linked = false;
    mate->markX = mate->markY = 0;
    mate->carriedSerial = 0;
}

// An item that leaves the set beside the own character is collected: a spark starts where it stood and
// flies in 0.6 s to the own character's tile, then goes; an item gone far off starts nothing.
TEST_F(PlayerDeviceBattleTest, ACollectedItemSendsItsSparkToTheOwnCharacter) {
    float time = 0.0f;
    for (int i = 0; i < 10; ++i) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    const ClientCharacterObject* own = state->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(manager->visualRegistry, nullptr);
    BattleVisualRegistry& registry = *manager->visualRegistry;
    struct Case {
        const char* what;
        int32_t dx, dy;
        bool collected;
    };
    const Case cases[] = {
        {"beside the character", 300, 0, true},
        {"at the edge of the reach", 0, -450, true},
        {"just out of reach", 400, 300, false},
        {"across the arena", 3000, 3000, false},
    };
    for (const Case& c : cases) {
        manager->collectTimer = 0.0f;
        manager->collectEffectId = -1;
        const int32_t before = manager->collectEffects;
        registry.removedItemPoints.push_back({own->x + c.dx, own->y + c.dy});
        manager->updateCollectEffect(0.0f);
        EXPECT_TRUE(registry.removedItemPoints.empty()) << c.what << ": the points are taken every frame";
        EXPECT_EQ(manager->collectEffects - before, c.collected ? 1 : 0) << c.what;
        if (!c.collected) {
            continue;
        }
        EXPECT_FLOAT_EQ(manager->collectTimer, ClientBattleManager::kCollectSeconds) << c.what;
        BattleEffect* spark = registry.playedEffects().find(manager->collectEffectId);
        ASSERT_NE(spark, nullptr) << c.what;
        EXPECT_FLOAT_EQ(spark->x(), static_cast<float>(own->x + c.dx) / 300.0f) << c.what;
        // Half way after 0.3 s, between where it started and the own character's whole tile.
        const float startX = manager->collectStart[0], startY = manager->collectStart[1];
        manager->updateCollectEffect(0.3f);
        spark = registry.playedEffects().find(manager->collectEffectId);
        ASSERT_NE(spark, nullptr) << c.what;
        EXPECT_NEAR(spark->x(), startX + (static_cast<float>(own->x / 300) - startX) * 0.5f, 1e-4f) << c.what;
        EXPECT_NEAR(spark->y(), startY + (static_cast<float>(own->y / 300) - startY) * 0.5f, 1e-4f) << c.what;
        // Arrived: the spark is taken out of the list.
        const int32_t id = manager->collectEffectId;
        manager->updateCollectEffect(0.31f);
        EXPECT_EQ(registry.playedEffects().find(id), nullptr) << c.what;
        EXPECT_EQ(manager->collectEffectId, -1) << c.what;
    }
}

// The object the player's commands steer comes with the snapshot head: the client follows it instead of
// the own character, and stops when the battle lets go of it.
TEST_F(PlayerDeviceBattleTest, TheSteeredObjectOfTheSnapshotHeadIsTheFollowedOne) {
    float time = 0.0f;
    for (int i = 0; i < 10; ++i) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ASSERT_NE(state->currentSet, nullptr);
    const ClientCharacterObject* other = nullptr;
    for (const auto& object : state->currentSet->objects) {
        const ClientCharacterObject* c = asCharacter(object.get());
        if (c != nullptr && c->id != state->ownObjectId) {
            other = c;
            break;
        }
    }
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(state->followedObjectId, 0) << "nothing is steered at the start";
    Battle* battle = mode.deviceBattle();
    ASSERT_NE(battle, nullptr);
    BattlePlayer* player = battle->getPlayer(state->localPlayerIndex);
    ASSERT_NE(player, nullptr);
    player->controlledObjectId = other->id;
    const int32_t steeredId = other->id;
    for (int i = 0; i < 10; ++i) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    EXPECT_EQ(state->followedObjectId, steeredId);
    EXPECT_TRUE(manager->followsOther);
    player->controlledObjectId = 0;
    for (int i = 0; i < 10; ++i) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    EXPECT_EQ(state->followedObjectId, 0);
    EXPECT_FALSE(manager->followsOther);
}

} // namespace
} // namespace ql::test
