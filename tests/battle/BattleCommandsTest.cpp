#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "LogCapture.h"

// Player commands applied before a step: moves are pulled back to 900 units, stops drop the path, leaving
// ends the battle, emotes keep their cooldown, bots and unknown players are not steered from outside.

namespace ql::test {
namespace {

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
        battle.addPlayer(makePlayer(0, false, row));
        battle.addPlayer(makePlayer(1, true, row));
        human = battle.placeCharacter(0, row, 3000, 3000);
        bot = battle.placeCharacter(1, row, 3000, 6000);
        for (int t = 0; t < 3; ++t) { // past the appearing state
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
        }
    }
    void send(int32_t player, BattleInputCommand c) {
        EXPECT_TRUE(battle.queueCommands(player, {c}));
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
    }
};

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
    EXPECT_EQ(arena.battle.getPlayer(arena.battle.getPlayerCount()), nullptr);
}

TEST(BattleCommandsTest, AMoveIsPulledBackToNineHundredUnits) {
    struct Case {
        int32_t x, y, wantX, wantY;
    };
    const Case cases[] = {{3000, 3600, 3000, 3600}, {3000, 9000, 3000, 3900}, {9000, 3000, 3900, 3000}};
    for (const Case& c : cases) {
        CommandArena arena;
        arena.send(0, at(2, c.x, c.y));
        ASSERT_FALSE(arena.human->pathX.empty()) << c.x << "," << c.y;
        EXPECT_NEAR(arena.human->pathX.front(), c.wantX, 50) << c.x << "," << c.y;
        EXPECT_NEAR(arena.human->pathY.front(), c.wantY, 50) << c.x << "," << c.y;
    }
}

TEST(BattleCommandsTest, AStopDropsThePathWhereTheCharacterStands) {
    CommandArena arena;
    arena.send(0, at(2, 3000, 3800));
    arena.send(0, at(3, 0, 0));
    const int32_t y = arena.human->y;
    EXPECT_TRUE(arena.human->pathX.empty());
    for (int t = 0; t < 10; ++t) {
        arena.battle.beginInputFrame();
        arena.battle.step(nullptr, nullptr);
    }
    EXPECT_EQ(arena.human->y, y);
}

TEST(BattleCommandsTest, BotsAndUnknownPlayersAreNotSteered) {
    CommandArena arena;
    arena.send(1, at(2, 3000, 6600));
    EXPECT_TRUE(arena.bot->pathX.empty());
    int refused = errorsDuring([&] { EXPECT_FALSE(arena.battle.queueCommands(7, {at(2, 0, 0)})); });
    EXPECT_EQ(refused, 1);
    refused = errorsDuring([&] {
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
    EXPECT_EQ(arena.battle.getPlayer(0)->statValue(37, 0), 1);
    EXPECT_FALSE(arena.battle.hasEnded());
    arena.send(0, at(4, 0, 0));
    arena.battle.step(nullptr, nullptr);
    EXPECT_TRUE(arena.battle.hasEnded());
    arena.send(0, at(2, 3000, 3600)); // after the end: ignored
    EXPECT_TRUE(arena.human->pathX.empty());
}

} // namespace
} // namespace ql::test
