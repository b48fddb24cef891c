/*
 * Builds small battles in memory, feeds them BattleInputCommand values and checks what is left in
 * players, characters, ability slots and projectiles. Most cases use CommandArena, whose send
 * queues one command for a player, opens an input frame and runs one step, so the assertions see
 * the battle after the command was applied. The ability slot cases stop at applyPendingCommands,
 * and the idle counter case calls applyCommand directly, so no step runs between the command and
 * the checks. A battle keeps paths, counters and cooldowns from one command to the next, which is
 * why the table-driven cases build a new one for each table row.
 */
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "LogCapture.h"

// Player commands applied before a step: moves are pulled back to 900 units, stops drop the path, leaving
// ends the battle, emotes keep their cooldown, bots and unknown players are not steered from outside.

namespace ql::test {
namespace {

// Members initialise in declaration order: row is taken from rows, so rows has to stand above it.
// The battle comes after both kinds and rows and is therefore destroyed before them. human and bot
// are plain pointers to characters the battle placed.
struct CommandArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 1000));
    Battle battle{1, 1, 6};
    CharacterObject* human = nullptr;
    CharacterObject* bot = nullptr;
    CommandArena() {
        battle.startDelayActive = false;
        EXPECT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
        // Players are added before their characters because placeCharacter refers to a player by
        // index. Player 0 is steered from outside at (3000, 3000), player 1 is a bot 3000 units
        // further along y.
        battle.addPlayer(makePlayer(0, false, row));
        battle.addPlayer(makePlayer(1, true, row));
        human = battle.placeCharacter(0, row, 3000, 3000);
        bot = battle.placeCharacter(1, row, 3000, 6000);
        for (int t = 0; t < 3; ++t) { // past the appearing state
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
        }
    }
    // The queue has to accept the batch, even when the battle ignores the command later: a move
    // for the bot is queued with success and dropped only when it is applied. A batch that
    // queueCommands itself refuses has to be tested without this helper.
    void send(int32_t player, BattleInputCommand c) {
        EXPECT_TRUE(battle.queueCommands(player, {c}));
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
    }
};

// Kinds used below include 0 for the main attack, 1 for the super, 2 for a move, 3 for a stop, 4
// for leaving and 12 for the surrender vote. Flags and ids keep their defaults, so a case that
// needs them sets them on the result.
BattleInputCommand at(int32_t kind, int32_t x, int32_t y) {
    BattleInputCommand c;
    c.kind = kind;
    c.x = x;
    c.y = y;
    return c;
}

TEST(BattleCommandsTest, ThePlayerCountBoundsThePlayerIndices) {
    CommandArena arena;
    ASSERT_EQ(arena.battle.getPlayerCount(), 2);
    for (int32_t i = 0; i < arena.battle.getPlayerCount(); ++i) {
        ASSERT_NE(arena.battle.getPlayer(i), nullptr);
        EXPECT_EQ(&arena.battle.getPlayer(i)->displayName(false), &arena.battle.getPlayer(i)->name); // not a copy
    }
    // The count is the first index past the end: with players 0 and 1, asking for 2 gives null.
    EXPECT_EQ(arena.battle.getPlayer(arena.battle.getPlayerCount()), nullptr);
}

TEST(BattleCommandsTest, AMoveIsPulledBackToNineHundredUnits) {
    struct Case {
        int32_t x, y, wantX, wantY;
    };
    // The character starts at (3000, 3000). A target 600 units away is kept; one 6000 units away
    // is cut to 900, giving 3900 on the axis of the move and leaving the other axis alone.
    const Case cases[] = {{3000, 3600, 3000, 3600}, {3000, 9000, 3000, 3900}, {9000, 3000, 3900, 3000}};
    for (const Case& c : cases) {
        CommandArena arena;
        arena.send(0, at(2, c.x, c.y));
        // Has to be an ASSERT: calling front on an empty path below would be undefined.
        ASSERT_FALSE(arena.human->pathX.empty()) << c.x << "," << c.y;
        EXPECT_NEAR(arena.human->pathX.front(), c.wantX, 50) << c.x << "," << c.y;
        EXPECT_NEAR(arena.human->pathY.front(), c.wantY, 50) << c.x << "," << c.y;
    }
}

TEST(BattleCommandsTest, AStopDropsThePathWhereTheCharacterStands) {
    CommandArena arena;
    // 800 units is below the 900 limit, so the path is not shortened and the character is still on
    // its way when the stop arrives.
    arena.send(0, at(2, 3000, 3800));
    arena.send(0, at(3, 0, 0));
    const int32_t y = arena.human->y;
    EXPECT_TRUE(arena.human->pathX.empty());
    // The move ends at the tick before the one of the step that applied the stop.
    EXPECT_EQ(arena.human->arrivalTick, arena.battle.getTick() - 2);
    // getTick has already moved on when the step returns. If the stop was applied at tick 10, it
    // now reads 11 and the move ended at 9, which is 11 - 2. Start and arrival are equal, so no
    // stretch is left to walk.
    EXPECT_EQ(arena.human->startTick, arena.battle.getTick() - 2);
    // The stop carried the point (0, 0); ten more steps show that it is not taken as a destination
    // and that nothing of the old move goes on.
    for (int t = 0; t < 10; ++t) {
        arena.battle.beginInputFrame();
        arena.battle.step(nullptr, nullptr);
    }
    EXPECT_EQ(arena.human->y, y);
}

TEST(BattleCommandsTest, ACharacterHoldingAnObjectOnlyAimsAndOnlyWhenForced) {
    struct Case {
        const char* what;
        bool holding;
        bool forced; // flag C
        int32_t attacks; // statistic 46: main attacks used
        bool aimingAfter;
    };
    const Case cases[] = {
        {"free hands fire", false, false, 1, false},
        {"holding, not forced: nothing", true, false, 0, true},
        {"holding, forced: the aim only", true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandArena arena;
        // Set beforehand so that the effect on the aim is visible: an attack that is accepted
        // clears it, a refused one leaves it true.
        arena.human->superAiming = true;
        // A non-null carriedItem is what counts as holding, so the other character serves as the
        // carried object. The link is removed again before the arena is destroyed.
        arena.human->carriedItem = c.holding ? arena.bot : nullptr;
        BattleInputCommand attack = at(0, 300, 0);
        attack.flagC = c.forced;
        arena.send(0, attack);
        const BattlePlayer& player = *arena.battle.getPlayer(0);
        EXPECT_EQ(player.statValue(46, player.currentLoadout), c.attacks);
        EXPECT_EQ(arena.human->superAiming, c.aimingAfter);
        arena.human->carriedItem = nullptr;
    }
}

TEST(BattleCommandsTest, BotsAndUnknownPlayersAreNotSteered) {
    CommandArena arena;
    arena.send(1, at(2, 3000, 6600));
    EXPECT_TRUE(arena.bot->pathX.empty());
    // Only players 0 and 1 exist. An unknown index makes queueCommands return false without
    // logging an error, unlike a full queue.
    int refused = errorsDuring([&] { EXPECT_FALSE(arena.battle.queueCommands(7, {at(2, 0, 0)})); });
    EXPECT_EQ(refused, 0); // dropped without a message
    refused = errorsDuring([&] {
        // The bound is inclusive, so one batch more than the cap is queued with no step in between
        // to apply them. With a cap of 3, the fourth would be refused and log the single error.
        for (int i = 0; i <= Battle::kMaxQueuedBatches; ++i) {
            arena.battle.queueCommands(0, {at(8, 0, 0)});
        }
    });
    EXPECT_EQ(refused, 1); // the queue is capped
}

TEST(BattleCommandsTest, EmotesKeepTheirCooldownAndLeavingEndsTheBattle) {
    CommandArena arena;
    BattleInputCommand emote = at(BattleInputCommand::kKindReaction, 0, 0);
    emote.reactionId = 3;
    for (int t = 0; t < 3; ++t) {
        arena.send(0, at(8, 0, 0));
    }
    arena.send(0, emote);
    arena.send(0, emote); // within the cooldown: ignored
    // Emote 3 is read from statistic 37 here, and emote 2 from statistic 36 in the last case, so
    // the counter depends on the emote sent.
    EXPECT_EQ(arena.battle.getPlayer(0)->statValue(37, 0), 1);
    EXPECT_FALSE(arena.battle.hasEnded());
    arena.send(0, at(4, 0, 0));
    // The end is checked after one further step, not straight after the step that applied the
    // leave.
    arena.battle.step(nullptr, nullptr);
    EXPECT_TRUE(arena.battle.hasEnded());
    // The queue still accepts batches after the end, as send expects; the move is ignored when it
    // would be applied.
    arena.send(0, at(2, 3000, 3600)); // after the end: ignored
    EXPECT_TRUE(arena.human->pathX.empty());
}

TEST(BattleCommandsTest, AControlledObjectIsSteeredInsteadOfTheCharacter) {
    CommandArena arena;
    // Player 0 steers the bot's character: the bot flag no longer keeps the command out.
    arena.battle.getPlayer(0)->controlledObjectId = arena.bot->id;
    arena.send(0, at(2, 3000, 6600));
    EXPECT_FALSE(arena.bot->pathX.empty());
    EXPECT_TRUE(arena.human->pathX.empty());
}

// The idle counter that an accepted command clears is the steered character's owner's: the player who
// steers someone else's character is not kept from idling by it.
TEST(BattleCommandsTest, ACommandClearsTheIdleCounterOfTheSteeredCharactersOwner) {
    const struct {
        const char* name;
        BattleInputCommand command;
    } cases[] = {{"move", at(2, 3000, 6600)}, {"stop", at(3, 0, 0)}, {"attack", at(0, 0, 600)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandArena arena;
        arena.battle.setPlayerBot(1, false);
        arena.battle.getPlayer(0)->controlledObjectId = arena.bot->id;
        // Two different values above zero, so that clearing the wrong counter, or both, would
        // show.
        arena.battle.getPlayer(0)->idleTicks = 50;
        arena.battle.getPlayer(1)->idleTicks = 40;
        // Applied without a step, so the exact values 0 and 50 reflect the command alone.
        arena.battle.applyCommand(c.command, 0);
        EXPECT_EQ(arena.battle.getPlayer(1)->idleTicks, 0);
        EXPECT_EQ(arena.battle.getPlayer(0)->idleTicks, 50);
    }
}

TEST(BattleCommandsTest, AnAttackAtTheCharactersOwnFeetGoesOneHundredUnitsAlongItsSide) {
    struct Case {
        int player;
        int32_t offsetY;
        bool towardsRowZero;
    };
    // Team 1 plays the map mirrored: its "ahead" is towards row 0. An offset of 40 units is pushed out
    // to 100 in its own direction.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, -40, true}, {1, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player << " offset " << c.offsetY);
        CommandArena arena;
        ObjectRow shot = otherRow(6, 1);
        shot.flightSpeed = 4000;
        const ObjectRow* shotRow = arena.rows.add(shot);
        ObjectRow armed = characterRow(2, 0, 600, 1000);
        armed.projectileId = shotRow->globalId;
        armed.damage = 100;
        armed.reloadMs = 500;
        const ObjectRow* armedRow = arena.rows.add(armed);
        // The armed row names its projectile by globalId, so the battle needs the cache to get
        // from that id to the row.
        arena.battle.rowCache = &arena.rows;
        // Commands for a bot are dropped, so player 1 could not be told to attack with the flag
        // still set.
        arena.battle.setPlayerBot(1, false);
        CharacterObject* shooter = arena.battle.placeCharacter(c.player, armedRow, 3000, 3000 + 3000 * c.player);
        for (int t = 0; t < 3; ++t) {
            arena.battle.beginInputFrame();
            arena.battle.step(nullptr, nullptr);
        }
        arena.send(c.player, at(0, 0, c.offsetY));
        arena.battle.beginInputFrame();
        arena.battle.step(nullptr, nullptr); // the attack leaves in the step after it was ordered
        const GameObject* fired = nullptr;
        for (const GameObject* p : arena.battle.objects.projectiles()) {
            // Another player's projectile must not be taken for the shooter's. If the shooter has
            // several, the last one in the list is kept.
            fired = p->owner == c.player ? p : fired;
        }
        ASSERT_NE(fired, nullptr);
        const auto* projectile = static_cast<const ProjectileObject*>(fired);
        // The push to 100 units acts along y only, so x stays exactly the shooter's.
        EXPECT_EQ(projectile->aimX, shooter->x);
        EXPECT_EQ(projectile->aimY < shooter->y, c.towardsRowZero) << projectile->aimY << " from " << shooter->y;
    }
}

TEST(BattleCommandsTest, ASurrenderVoteCountsOnlyWhenTwoAreLeft) {
    // Two players give 2 and three also round down to 2, so the vote counts; four stay at 4 and it
    // does not.
    struct Case {
        int players;
        bool gaveUp;
    };
    // Mode 6: the entries alive rounded down to an even number must be 2.
    for (const Case& c : {Case{2, true}, Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.players);
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        const ObjectRow* row = rows.add(characterRow(1, 0, 600, 1000));
        Battle battle(6, 6, 10);
        battle.startDelayActive = false;
        battle.surrenderVoteEnabled = true;
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
        for (int i = 0; i < c.players; ++i) {
            battle.addPlayer(makePlayer(i, false, row));
            battle.placeCharacter(i, row, 1500 + 1500 * i, 3000)->spawnProtected = false;
        }
        for (int t = 0; t < 3; ++t) {
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
        }
        CharacterObject* voter = battle.getPlayerCharacter(0);
        // Cleared at placement and again here, after the three steps, so the voter is unprotected
        // at the moment the vote is applied.
        voter->spawnProtected = false;
        ASSERT_TRUE(battle.queueCommands(0, {at(12, 0, 0)}));
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
        // A vote that counts marks the player and also takes the voter's character out of the
        // battle within the same step.
        EXPECT_EQ(battle.getPlayer(0)->surrenderVote, c.gaveUp);
        EXPECT_EQ(!voter->isAlive(), c.gaveUp);
    }
}

TEST(BattleCommandsTest, ARunningHoldingAbilityRefusesMovesWhileMoreThan100Remain) {
    struct Case {
        int32_t type, activeTime;
        bool moves;
    };
    // Exactly 100 remaining already lets the move through, since the refusal needs more than 100.
    // Type 2 with 500 remaining shows that the refusal depends on the ability type as well.
    const Case cases[] = {{15, 500, false}, {15, 100, true}, {2, 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " active " << c.activeTime);
        CommandArena arena;
        AbilityRowInfo holding;
        holding.globalId = 20000015;
        holding.type = c.type;
        arena.human->abilities.emplace_back(&holding, 0);
        arena.human->abilities.back().activeTime = c.activeTime;
        arena.send(0, at(2, 3000, 3600));
        EXPECT_EQ(!arena.human->pathX.empty(), c.moves);
    }
}

// Main attack and super rows with a long reach, in the character's slots 0 and 1.
struct AbilityRows {
    AbilityRowInfo attack;
    AbilityRowInfo super;
    AbilityRows() {
        attack.globalId = 20000101;
        attack.type = 0;
        attack.rangeSubTiles = 100;
        super.globalId = 20000102;
        super.type = 6;
        super.rangeSubTiles = 100;
        super.durationMs = 500;
    }
    // The old slots go first because commands pick a slot by position: the main attack uses 0 and
    // the super uses 1.
    void give(CharacterObject& c) {
        c.abilities.clear();
        c.abilities.emplace_back(&attack, 0);
        c.abilities.emplace_back(&super, 1);
    }
};

// The command's point is an offset from the character unless it was aimed (flag B) or the row aims at
// places; aimed at a character (flag B with a row), it is that character's position. The slot learns
// both flags.
TEST(BattleCommandsTest, AnAttacksPointIsAnOffsetUnlessAimedOrTheRowAimsAbsolutely) {
    struct Case {
        const char* what;
        bool absoluteRow, flagB, hasRow;
        int32_t x, y, wantX, wantY;
    };
    const Case cases[] = {
        {"offset", false, false, false, 300, 500, 3300, 3500},
        {"aimed: a place", false, true, false, 3300, 3500, 3300, 3500},
        {"the row aims at places", true, false, false, 3300, 3500, 3300, 3500},
        {"aimed at the other character", false, true, true, 0, 0, 3000, 6000},
        {"a row without aim stays an offset", false, false, true, 300, 500, 3300, 3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandArena arena;
        AbilityRows rows;
        rows.attack.aimsAbsolutely = c.absoluteRow;
        rows.give(*arena.human);
        BattleInputCommand attack = at(0, c.x, c.y);
        attack.flagB = c.flagB;
        attack.hasRow = c.hasRow;
        // Filled in for every case, but it decides the target only when flagB and hasRow are both
        // set. Then the point (0, 0) is ignored and the bot's position (3000, 6000) is used.
        attack.row = arena.bot->id;
        EXPECT_TRUE(arena.battle.queueCommands(0, {attack}));
        arena.battle.beginInputFrame();
        // Only the commands are applied, so the slot is read just as the attack left it, before a
        // step can act on it.
        arena.battle.applyPendingCommands();
        const AbilitySlot& slot = arena.human->abilities[0];
        ASSERT_TRUE(slot.activated);
        EXPECT_EQ(slot.targetX, c.wantX);
        EXPECT_EQ(slot.targetY, c.wantY);
        EXPECT_EQ(slot.useArg, c.flagB);
        // The slot gets hasRow even when the row did not affect the target, as in the last case.
        EXPECT_EQ(slot.useArg2, c.hasRow);
    }
}

// A ready super is aimed and counted whether or not its slot takes the use; one that is not ready does
// nothing. A row that fires while holding takes an unforced command from a holding character (it aims).
TEST(BattleCommandsTest, AReadySuperIsCountedEvenWhenItsSlotRefusesTheUse) {
    struct Case {
        const char* what;
        bool chargeFull, slotCooling, holding, rowFiresWhileHolding;
        bool used, counted, aiming;
    };
    const Case cases[] = {
        {"ready and free", true, false, false, false, true, true, true},
        {"ready, the slot cools down", true, true, false, false, false, true, true},
        {"not ready", false, false, false, false, false, false, false},
        {"holding, the row does not fire so", true, false, true, false, false, false, false},
        {"holding, the row fires so: it aims", true, false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandArena arena;
        AbilityRows rows;
        rows.super.firesWhileHolding = c.rowFiresWhileHolding;
        rows.give(*arena.human);
        BattlePlayer& player = *arena.battle.getPlayer(0);
        player.superCharge = c.chargeFull ? player.superChargeMax : 0;
        // The cooldown blocks only the slot. The charge belongs to the player and is what decides
        // whether the super is ready.
        arena.human->abilities[1].cooldown = c.slotCooling ? 1000 : 0;
        arena.human->carriedItem = c.holding ? arena.bot : nullptr;
        arena.human->superAiming = false;
        EXPECT_TRUE(arena.battle.queueCommands(0, {at(1, 300, 500)}));
        arena.battle.beginInputFrame();
        arena.battle.applyPendingCommands();
        EXPECT_EQ(arena.human->abilities[1].activated, c.used);
        // Statistic 46 goes up for a super as well as for a main attack, and it follows the
        // command, not the slot: with the slot cooling down it reads 1 although activated is
        // false.
        EXPECT_EQ(player.statValue(46, player.currentLoadout), c.counted ? 1 : 0);
        EXPECT_EQ(arena.battle.commandFlag, c.counted);
        EXPECT_EQ(arena.human->superAiming, c.aiming);
        arena.human->carriedItem = nullptr;
    }
}

TEST(BattleCommandsTest, EmoteAndAimStatisticsCountForTheLoadoutInUse) {
    CommandArena arena;
    BattlePlayer& player = *arena.battle.getPlayer(0);
    Loadout second;
    second.character = arena.row;
    player.addLoadout(second);
    // Adding a loadout does not switch to it; this call moves the index from 0 to 1, so the emote
    // has to be booked under 1 and leave 0 untouched.
    player.advanceLoadout();
    ASSERT_EQ(player.currentLoadout, 1);
    BattleInputCommand emote = at(BattleInputCommand::kKindReaction, 0, 0);
    emote.reactionId = 2;
    arena.send(0, emote);
    EXPECT_EQ(player.statValue(36, 1), 1);
    EXPECT_EQ(player.statValue(36, 0), 0);
}

} // namespace
} // namespace ql::test
