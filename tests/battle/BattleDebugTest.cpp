/*
 * Sends numbered debug codes to small battles and checks the state each one leaves behind. Most
 * tests start from DebugArena, which gives them a battle in mode 1 with one character for each of
 * two players. A command's direct effects are read straight after applyDebugCommand; step is
 * called only where the end of the battle or the tick count is checked. State from one command
 * stays for the next, so table-driven cases build a fresh arena each time.
 */
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"

// Debug commands on a running battle: forced results, pausing the end rules, the ten-second jump, damage
// and rules.

namespace ql::test {
namespace {

// Member order matters: row is filled from rows, so rows must come first, and battle comes last so
// that it is destroyed while the kinds and rows it was given still exist. Both characters start
// with 1000 hit points, the base for the damage figures below.
struct DebugArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 1000));
    Battle battle{1, 1, 6};
    DebugArena() {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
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
    // For player 1, code 35 gives that player's team the 10 points and 36 gives them to the other
    // team; 107 ends the battle level, with -1 as the winner.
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
    // Five ticks past the mode's duration, so only the pause can keep the battle from ending in
    // this step.
    arena.battle.tick = getModeDurationTicks(1) + 5;
    arena.battle.step(nullptr, nullptr);
    EXPECT_FALSE(arena.battle.hasEnded()); // paused
    arena.battle.applyDebugCommand(31, 0);
    arena.battle.tick = 100;
    arena.battle.applyDebugCommand(109, 0);
    arena.battle.step(nullptr, nullptr);
    // 100 + 200 from the jump + 1 from the step itself.
    EXPECT_EQ(arena.battle.getTick(), 301);
}

TEST(BattleDebugTest, ACommandShowsItselfAndTheKnockbackCodePushesToTheLeft) {
    EXPECT_EQ(DebugCommand({89, 1}).toText(), String("debug 89 for player 1"));
    DebugArena arena;
    arena.battle.applyDebugCommand(DebugCommand{89, 0});
    CharacterObject* c = arena.battle.getPlayerCharacter(0);
    ASSERT_TRUE(c->knockedBack);
    // The path is stored with its destination first, so front() is where the push ends.
    ASSERT_FALSE(c->pathX.empty());
    EXPECT_LT(c->pathX.front(), 3000); // the destination lies left of the character
    EXPECT_EQ(c->pathY.front(), 3000);
}

TEST(BattleDebugTest, DamageRulesAndUnknownCodes) {
    DebugArena arena;
    arena.battle.applyDebugCommand(40, 0);
    EXPECT_EQ(arena.battle.getPlayerCharacter(0)->hitPoints, 500);
    // The code names player 0 but the damage lands on player 1: 1000 - 500 = 500, while player 0
    // stays at 500.
    arena.battle.applyDebugCommand(136, 0);
    EXPECT_EQ(arena.battle.getPlayerCharacter(0)->hitPoints, 500);
    EXPECT_EQ(arena.battle.getPlayerCharacter(1)->hitPoints, 500);
    arena.battle.applyDebugCommand(67, 0);
    arena.battle.applyDebugCommand(67, 0);
    arena.battle.applyDebugCommand(180, 0);
    // Code 67 adds rule 1 and 180 adds rule 18; the repeated 67 leaves no second entry.
    EXPECT_EQ(arena.battle.ruleIds, (std::vector<int32_t>{1, 18}));
    EXPECT_TRUE(arena.battle.hasRule(18));
    EXPECT_FALSE(arena.battle.hasRule(3));
    arena.battle.applyDebugCommand(40, 9); // no such player
    arena.battle.applyDebugCommand(12345, 0);
    EXPECT_EQ(arena.battle.getPlayerCharacter(0)->hitPoints, 500);
}

TEST(BattleDebugTest, TheFillCodeChargesAtTheRowRateAndFillsOnlyARowWithoutOne) {
    struct Case {
        int32_t rate, charge;
    };
    // A rated row gains ten times its rate (100 gives 1000, 50 gives 500); rate 0 goes to 4000 at
    // once.
    const Case cases[] = {{0, 4000}, {100, 1000}, {50, 500}};
    for (const Case& c : cases) {
        DebugArena arena;
        ObjectRow rated = characterRow(7, 0, 600, 1000);
        rated.chargeRate = c.rate;
        // Only the loadout's row is swapped; the character already placed keeps the arena's row,
        // so the rate must be read through the loadout.
        arena.battle.getPlayer(0)->loadouts[0].character = arena.rows.add(rated);
        arena.battle.applyDebugCommand(32, 0);
        EXPECT_EQ(arena.battle.getPlayer(0)->superCharge, c.charge) << c.rate;
    }
}

TEST(BattleDebugTest, TheModeCodesFellTeamOneOrStepTheBigTargetBack) {
    {
        DebugArena arena; // mode 1: nothing
        arena.battle.applyDebugCommand(50, 0);
        EXPECT_EQ(arena.battle.getPlayerCharacter(1)->hitPoints, 1000);
    }
    // The same code 50 depends on the mode: in mode 8 it takes the other team's character to 0 hit
    // points and spares the caller's.
    Battle eight(1, 8, 6);
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 1000));
    ASSERT_TRUE(eight.loadTileMap(kinds, openText(21, 33), {}));
    eight.addPlayer(makePlayer(0, false, row));
    eight.addPlayer(makePlayer(1, true, row));
    CharacterObject* mine = eight.placeCharacter(0, row, 3000, 3000);
    CharacterObject* theirs = eight.placeCharacter(1, row, 3000, 6000);
    eight.applyDebugCommand(50, 0);
    EXPECT_EQ(mine->hitPoints, 1000);
    EXPECT_EQ(theirs->hitPoints, 0);
    EXPECT_EQ(eight.placementCountdown, 999999);

    Battle ten(1, 10, 6);
    ASSERT_TRUE(ten.loadTileMap(kinds, openText(21, 33), {}));
    ten.addPlayer(makePlayer(0, false, row));
    ten.placeCharacter(0, row, 3000, 3000);
    CharacterObject* big = ten.placeCharacter(-1, rows.add(characterRow(2, 16, 0, 50000)), 3000, 6000);
    // Each command moves spawnTick back by 2000 from 0, down to a floor of -8000, so the fifth
    // changes nothing. The battle is never stepped, so nothing else moves it.
    const int32_t steps[] = {-2000, -4000, -6000, -8000, -8000};
    for (int32_t want : steps) {
        ten.applyDebugCommand(50, 0);
        EXPECT_EQ(big->spawnTick, want);
    }
}

TEST(BattleDebugTest, GadgetLinkedRowsAndPathDisplayCodes) {
    DebugArena arena;
    arena.battle.applyDebugCommand(86, 0); // no gadget: nothing
    BattlePlayer* player = arena.battle.getPlayer(0);
    player->gadget = std::make_unique<Gadget>();
    // Set to a nonzero value first, so that the command's reset to 0 can be seen.
    player->gadget->values[0] = 2;
    arena.battle.applyDebugCommand(86, 0);
    EXPECT_EQ(player->gadget->values[0], 0);
    EXPECT_EQ(player->gadget->values[1], 3);

    // Code 115 fells the character whose row has linkedRow set, though it belongs to no player,
    // and leaves the player's own unlinked character at full health.
    ObjectRow linking = characterRow(3, 4, 0, 2000);
    linking.linkedRow = true;
    CharacterObject* linked = arena.battle.placeCharacter(-1, arena.rows.add(linking), 5000, 5000);
    arena.battle.applyDebugCommand(115, 0);
    EXPECT_EQ(linked->hitPoints, 0);
    EXPECT_EQ(arena.battle.getPlayerCharacter(0)->hitPoints, 1000);

    EXPECT_FALSE(arena.battle.objects.pathsInSnapshots);
    arena.battle.applyDebugCommand(116, 0);
    EXPECT_TRUE(arena.battle.objects.pathsInSnapshots);
    arena.battle.applyDebugCommand(116, 0);
    EXPECT_FALSE(arena.battle.objects.pathsInSnapshots);
}

TEST(BattleDebugTest, FreezingStopsTheBotsOnTheTickBefore) {
    DebugArena arena;
    arena.battle.tick = 40;
    CharacterObject* bot = arena.battle.getPlayerCharacter(1);
    CharacterObject* human = arena.battle.getPlayerCharacter(0);
    // A value different from 39, so that a change to the human's ticks would show; the bot's
    // movement is cut to tick 40 - 1.
    human->startTick = human->arrivalTick = 30;
    arena.battle.applyDebugCommand(31, 0);
    EXPECT_EQ(bot->startTick, 39);
    EXPECT_EQ(bot->arrivalTick, 39);
    EXPECT_EQ(human->startTick, 30);
}

} // namespace
} // namespace ql::test
