/*
 * Each test builds a fresh battle in a Sight, places a bot for player 0 and enemies for players 1
 * and 3, then asks the bot's queries directly without running battle ticks. Knowledge enters
 * through perceiveEnemies or through damage taken, and leaves when its counter runs out or the
 * enemy is gone. Target choice compares scores where the lower one wins, so the tests set
 * positions and hit points to make a single rule decide.
 */
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"

// What bots know: enemies in view and not hidden are remembered for a few perceptions, the threat score
// picks the enemy, a remembered enemy may be chosen behind a wall, and the objective and incoming-shot
// queries.

namespace ql::test {
namespace {

// The battle keeps the address of rows, so a Sight must stay where it was built. Members are
// destroyed in reverse order, which lets the battle go before the rows it points to.
struct Sight {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* fighter = nullptr;
    std::unique_ptr<Battle> battle;

    explicit Sight(const std::string& text) {
        fighter = rows.add(characterRow(1, 0, 600, 1600));
        battle = std::make_unique<Battle>(localVariantOfMode(1), 1, getModePlayerCount(1));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        // A gtest ASSERT returns from the function, which a constructor does not allow, so a
        // failed load is recorded and the setup goes on.
        EXPECT_TRUE(battle->loadTileMap(kinds, text, {}));
        // Even indices form team 0 and odd ones team 1: players 1 and 3 are both enemies of player
        // 0.
        for (int i = 0; i < 4; ++i) {
            battle->addPlayer(makePlayer(i % 2, true, fighter));
        }
    }
    CharacterObject* place(int player, int x, int y) {
        CharacterObject* c = battle->placeCharacter(player, fighter, x, y);
        // Cleared so that protection after spawning has no part in what the tests measure.
        c->spawnProtected = false;
        return c;
    }
};

TEST(BotPerceptionTest, AnEnemySeenOnceIsRememberedForThreePerceptions) {
    Sight s(openText(21, 33));
    CharacterObject* bot = s.place(0, 3000, 5000);
    CharacterObject* enemy = s.place(1, 3000, 5600);
    bot->perceiveEnemies();
    ASSERT_EQ(bot->knownEnemies.size(), 1u);
    EXPECT_EQ(bot->knownEnemyTicks[0], 3);
    enemy->inCover = true; // hidden from now on
    // The counter falls by one for each perception without sight: 3, 2, 1 keeps the entry, and the
    // third hidden perception brings it to 0 and drops it.
    bot->perceiveEnemies();
    bot->perceiveEnemies();
    EXPECT_EQ(bot->knownEnemies.size(), 1u);
    bot->perceiveEnemies();
    EXPECT_TRUE(bot->knownEnemies.empty());
    // The two lists run in parallel by index, so an entry must leave both together.
    EXPECT_TRUE(bot->knownEnemyTicks.empty());
}

TEST(BotPerceptionTest, TheThreatScoreChoosesAndTiesGoToTheEarlierOne) {
    Sight s(openText(21, 33));
    CharacterObject* bot = s.place(0, 3000, 5000);
    CharacterObject* left = s.place(1, 2400, 5000);
    CharacterObject* right = s.place(3, 3600, 5000);
    EXPECT_EQ(bot->bestEnemy(false, false, false, {}), left); // equal scores: the earlier id
    EXPECT_TRUE(bot->targetKnown);
    left->hitPoints = 1600;
    // One point per 160 hit points: (1600 - 160) / 160 = 9.
    right->hitPoints = 160; // weaker: 9 points lower
    EXPECT_EQ(bot->bestEnemy(false, false, false, {}), right);
    right->heldPoints = 0;
    // It still has the better score, so left can win only because the hidden enemy is left out.
    right->inCover = true; // hidden: not a candidate
    EXPECT_EQ(bot->bestEnemy(false, false, false, {}), left);
}

TEST(BotPerceptionTest, RowFlagsWeighOnTheThreatScoreAndOnWhoCountsAsAPlayer) {
    // Both enemies at 6 sub-tiles with equal health: the flagged row decides.
    struct Case {
        const char* what;
        bool neverTarget;
        bool fighter;
        int kind;
        bool onlyPlayers;
        bool flaggedWins;
    };
    const Case cases[] = {
        {"equal rows: the earlier one", false, false, 0, false, true},
        {"never a target ranks 20 lower", true, false, 0, false, false},
        {"a creature is no player", false, false, 5, true, false},
        {"a fighter creature counts as one", false, true, 5, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Sight s(openText(21, 33));
        ObjectRow flaggedRow = characterRow(7, k.kind, 600, 1600);
        flaggedRow.neverTarget = k.neverTarget;
        flaggedRow.fighterFlag = k.fighter;
        CharacterObject* bot = s.place(0, 3000, 5000);
        CharacterObject* flagged = s.battle->placeCharacter(1, s.rows.add(flaggedRow), 2400, 5000);
        flagged->spawnProtected = false;
        flagged->hitPoints = 160;
        CharacterObject* plain = s.place(3, 3600, 5000);
        // 3360 - 160 = 3200 hit points, or 20 points, which brings the scores level. The fighter
        // creature then wins as the earlier one, and the plain creature can lose only through the
        // players-only filter.
        plain->hitPoints = k.kind == 0 ? 160 : 3360; // a creature's extra 20 points made up for
        EXPECT_EQ(bot->bestEnemy(k.onlyPlayers, true, false, {}), k.flaggedWins ? flagged : plain);
    }
}

TEST(BotPerceptionTest, ARememberedEnemyBehindAWallMayBeChosen) {
    std::string text = openText(21, 33);
    for (int c = 1; c < 20; ++c) {
        // A row takes 22 characters, 21 tiles and a separator, so this fills row 17, which lies
        // between the bot and the enemy.
        text[static_cast<size_t>(17 * 22 + c)] = '#';
    }
    Sight s(text);
    CharacterObject* bot = s.place(0, 3000, 4500);
    CharacterObject* enemy = s.place(1, 3000, 5700);
    EXPECT_EQ(bot->bestEnemy(false, false, false, {}), nullptr);
    EXPECT_FALSE(bot->targetKnown);
    // The third argument admits the enemies listed in the fourth without a clear line; below, the
    // second argument alone lifts the wall check for an enemy that is not listed.
    EXPECT_EQ(bot->bestEnemy(false, false, true, {enemy}), enemy);
    EXPECT_EQ(bot->bestEnemy(false, true, false, {}), enemy);
}

TEST(BotPerceptionTest, AnAttackerBecomesKnownAndAGoneOneIsForgotten) {
    Sight s(openText(21, 33));
    CharacterObject* bot = s.place(0, 3000, 2000);
    CharacterObject* enemy = s.place(1, 3000, 9000);
    // The enemy stands 7000 units away and perceiveEnemies is never called, so the damage alone
    // makes it known.
    s.battle->dealDamage(*bot, 100, 1, 1);
    ASSERT_EQ(bot->knownEnemies.size(), 1u);
    EXPECT_EQ(bot->knownEnemies[0], enemy);
    enemy->hitPoints = 0;
    // With no hit points and no corpse time left the enemy counts as gone, and the start of the
    // next input frame removes it without a new perception.
    enemy->corpseTicks = 0;
    s.battle->beginInputFrame();
    EXPECT_TRUE(bot->knownEnemies.empty());
}

TEST(BotPerceptionTest, InModeSeventeenAPlacedObjectiveCountsWhileTheTeamsShareIsBelowItsPart) {
    // Objective total 100 over two placed objects: a part of 50 each. The near zone is placed (index 0),
    // the far one is not (it always counts).
    struct Case {
        const char* label;
        int32_t mode;
        int32_t teamShare;
        bool nearChosen;
    };
    const Case cases[] = {
        {"share below the part", 17, 49, true},
        {"share at the part", 17, 50, false},
        {"other mode", 1, 80, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Sight s(openText(21, 33));
        CharacterObject* bot = s.place(0, 3000, 5000);
        const ObjectRow* zone = s.rows.add(otherRow(17, 1, 2));
        GameObject* nearZone = s.battle->objects.spawnObjectOfRow(zone, 3000, 5300, 0, 0);
        GameObject* farZone = s.battle->objects.spawnObjectOfRow(zone, 3000, 9500, 0, 0);
        // Set after the setup, so the map and players stay those of mode 1 and only the objective
        // rule sees the case's mode.
        s.battle->gameMode = k.mode;
        s.battle->objectiveTotal = 100;
        // The second id matches neither zone; it is there to make the total split in two, 100 / 2
        // = 50. The share at index 0 belongs to the id at index 0.
        s.battle->placedIds = {nearZone->id, -5};
        s.battle->pairValuesFirst = {k.teamShare, 0};
        s.battle->pairValuesSecond = {0, 0}; // the other team's share does not count for team 0
        EXPECT_EQ(bot->objectiveObject({zone}, 0), k.nearChosen ? nearZone : farZone);
    }
}

TEST(BotPerceptionTest, ObjectiveAndIncomingShot) {
    Sight s(openText(21, 33));
    CharacterObject* bot = s.place(0, 3000, 5000);
    const ObjectRow* zone = s.rows.add(otherRow(17, 1, 2));
    const ObjectRow* other = s.rows.add(otherRow(17, 2, 2));
    // Nearer than the wanted zone but of another row, so choosing by distance alone would fail
    // here.
    s.battle->objects.spawnObjectOfRow(other, 3000, 5100, 0, 0);
    GameObject* far = s.battle->objects.spawnObjectOfRow(zone, 3000, 9500, 0, 0); // outside the view: still counts
    EXPECT_EQ(bot->objectiveObject({zone}, 0), far);
    EXPECT_EQ(bot->objectiveObject({}, 0), nullptr);
    // The cast is unchecked and relies on the row's kind 6 creating a projectile.
    auto* shot = static_cast<ProjectileObject*>(createGameObject(s.rows.add(otherRow(6, 1))));
    shot->setPosition(3300, 5000, 0);
    shot->team = 1;
    ASSERT_TRUE(s.battle->objects.add(shot));
    // The shot is 300 units from the bot: inside 400, outside 200. Once it is on the bot's own
    // team, distance no longer matters.
    EXPECT_EQ(bot->incomingProjectile(400), shot);
    EXPECT_EQ(bot->incomingProjectile(200), nullptr);
    shot->team = 0;
    EXPECT_EQ(bot->incomingProjectile(400), nullptr);
}

} // namespace
} // namespace ql::test
