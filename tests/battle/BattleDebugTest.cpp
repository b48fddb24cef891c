#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"

// Debug commands on a running battle: forced results, pausing the end rules, the ten-second jump, damage
// and rules.

namespace ql::test {
namespace {

struct DebugArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 1000));
    Battle battle{1, 1, 6};
    DebugArena() {
        EXPECT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
        battle.addPlayer(makePlayer(0, false, row));
        battle.addPlayer(makePlayer(1, true, row));
        battle.placeCharacter(0, row, 3000, 3000);
        battle.placeCharacter(1, row, 3000, 6000);
    }
};

TEST(BattleDebugTest, ForcedResultsDecideTheTeamScores) {
    struct Case {
        int32_t code, player, score0, score1, winner;
    };
    const Case cases[] = {{35, 1, 0, 10, 1}, {36, 1, 10, 0, 0}, {107, 0, 0, 0, -1}};
    for (const Case& c : cases) {
        DebugArena arena;
        arena.battle.applyDebugCommand(c.code, c.player);
        arena.battle.step(nullptr, nullptr);
        EXPECT_TRUE(arena.battle.hasEnded()) << c.code;
        EXPECT_EQ(arena.battle.teamScore(0), c.score0) << c.code;
        EXPECT_EQ(arena.battle.teamScore(1), c.score1) << c.code;
        EXPECT_EQ(arena.battle.winningTeam(), c.winner) << c.code;
    }
}

TEST(BattleDebugTest, PausingHoldsTheEndAndTheJumpRunsTwoHundredTicks) {
    DebugArena arena;
    arena.battle.applyDebugCommand(31, 0);
    arena.battle.tick = getModeDurationTicks(1) + 5;
    arena.battle.step(nullptr, nullptr);
    EXPECT_FALSE(arena.battle.hasEnded()); // paused
    arena.battle.applyDebugCommand(31, 0);
    arena.battle.tick = 100;
    arena.battle.applyDebugCommand(109, 0);
    arena.battle.step(nullptr, nullptr);
    EXPECT_EQ(arena.battle.getTick(), 301);
}

TEST(BattleDebugTest, ACommandShowsItselfAndTheKnockbackCodePushesToTheLeft) {
    EXPECT_EQ(DebugCommand({89, 1}).toText(), String("debug 89 for player 1"));
    DebugArena arena;
    arena.battle.applyDebugCommand(DebugCommand{89, 0});
    CharacterObject* c = arena.battle.getPlayerCharacter(0);
    ASSERT_TRUE(c->knockedBack);
    ASSERT_FALSE(c->pathX.empty());
    EXPECT_LT(c->pathX.front(), 3000); // the destination lies left of the character
    EXPECT_EQ(c->pathY.front(), 3000);
}

TEST(BattleDebugTest, DamageRulesAndUnknownCodes) {
    DebugArena arena;
    arena.battle.applyDebugCommand(40, 0);
    EXPECT_EQ(arena.battle.getPlayerCharacter(0)->hitPoints, 500);
    arena.battle.applyDebugCommand(136, 0);
    EXPECT_EQ(arena.battle.getPlayerCharacter(0)->hitPoints, 500);
    EXPECT_EQ(arena.battle.getPlayerCharacter(1)->hitPoints, 500);
    arena.battle.applyDebugCommand(67, 0);
    arena.battle.applyDebugCommand(67, 0);
    arena.battle.applyDebugCommand(180, 0);
    EXPECT_EQ(arena.battle.ruleIds, (std::vector<int32_t>{1, 18}));
    EXPECT_TRUE(arena.battle.hasRule(18));
    EXPECT_FALSE(arena.battle.hasRule(3));
    arena.battle.applyDebugCommand(40, 9); // no such player
    arena.battle.applyDebugCommand(12345, 0);
    EXPECT_EQ(arena.battle.getPlayerCharacter(0)->hitPoints, 500);
}

} // namespace
} // namespace ql::test
