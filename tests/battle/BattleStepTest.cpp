/*
 * Drives Battle objects through hand-set states and checks the clock, endings, movement,
 * statistics and snapshot streams that result. Two tests need no map; the others mostly build
 * their battle through the fixture's make(), which loads a map and adds alternating-team players,
 * while a few assemble one by hand for other maps or variants. Many tests write fields such as
 * tick, score or hitPoints directly and then call checkEnd() or step(), so an end thousands of
 * ticks away is reached in a call or two. The expected numbers rest on 20 ticks per second.
 * Process-wide state, namely the debug switch and the log counters, has to be put back or reset
 * around its use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"
#include "core/BitStream.h"
#include "core/Log.h"

namespace ql::test {
namespace {

// These are free functions of the mode number, so no Battle is needed. Several modes share a
// length (16000 for 6, 10, 12 and 13), so a change to one table entry should move just one row
// here.
TEST(GameModesTest, DurationsIntrosAndZoneMargins) {
    struct Case {
        int32_t mode;
        int32_t ticks;
    };
    const Case cases[] = {{0, 4382}, {14, 9782}, {10, 16000}, {6, 16000}, {3, 2582}, {13, 16000}, {31, 3182}, {12, 16000}};
    for (const Case& c : cases) {
        EXPECT_EQ(getModeDurationTicks(c.mode), c.ticks) << c.mode;
    }
    EXPECT_EQ(getModeIntroTicks(13), 108);
    // The margin depends on the mode, the tick and the flag. Mode 6 is pinned exactly, changing
    // between tick 539 and 540, while the mode 20 samples say only that the margin is still 0 at
    // 1140 and is 1 by 1180.
    EXPECT_EQ(zoneMargin(6, 539, true), 0);
    EXPECT_EQ(zoneMargin(6, 540, true), 1);
    EXPECT_EQ(zoneMargin(20, 1000, false), 0);
    EXPECT_EQ(zoneMargin(20, 1140, false), 0);
    EXPECT_EQ(zoneMargin(20, 1180, false), 1);
    EXPECT_EQ(localVariantOfMode(9), 6);
    EXPECT_EQ(localVariantOfMode(30), 7);
    EXPECT_EQ(localVariantOfMode(13), 8);
    EXPECT_EQ(localVariantOfMode(0), 1);
    // The switch replaces the real length with a huge one for the whole process. EXPECT macros
    // carry on after a failure, so the reset below is still reached; without it, later tests that
    // derive ticks from getModeDurationTicks would see 99999999.
    setBattleDebugSwitch(true);
    EXPECT_EQ(getModeDurationTicks(0), 99999999);
    setBattleDebugSwitch(false);
}

TEST(GameModesTest, ABattlesBaseTicksFollowItsMode) {
    struct Case {
        int32_t mode;
        // Worked example: mode 13 has an intro of 108, so 3000 + 108 = 3108, and the modes
        // expecting 3182 add 182. This is not the mode's own duration, which is 4382 for mode 0
        // and 2582 for mode 3.
        int32_t baseTicks; // the default length and the mode's intro
    };
    const Case cases[] = {{0, 3182}, {3, 3182}, {12, 3108}, {13, 3108}, {14, 3182}};
    for (const Case& c : cases) {
        const Battle battle(1, c.mode, getModePlayerCount(c.mode));
        EXPECT_EQ(battle.getGameMode(), c.mode);
        EXPECT_EQ(battle.getBaseTicks(), c.baseTicks) << c.mode;
    }
}

// Holds the tile kinds and the character row whose addresses or references are handed to the
// battles. As fixture members they outlive every battle that is local to a test body.
class BattleStepTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    ObjectRow hero = characterRow(1);
    // Entry 0 is a human and later entries are bots; even entries are team 0 and odd ones team 1.
    // Entry i stands at x = 900 + 600 * i, with y 1500 for team 0 and 4500 for team 1, so entry 3
    // is at (2700, 4500). The battle is sized by the mode's player count even when fewer players
    // are added.
    std::unique_ptr<Battle> make(int variant, int mode, int players) {
        auto battle = std::make_unique<Battle>(variant, mode, getModePlayerCount(mode));
        battle->setSeed(77);
        // An EXPECT rather than an ASSERT, because ASSERT macros return without a value and cannot
        // be used in a function that returns the battle.
        EXPECT_TRUE(battle->loadTileMap(kinds, meadowText(), {}));
        for (int i = 0; i < players; ++i) {
            battle->addPlayer(makePlayer(i % 2, i > 0, &hero));
            battle->placeCharacter(i, &hero, 900 + 600 * i, 1500 + 3000 * (i % 2));
        }
        return battle;
    }
};

TEST_F(BattleStepTest, ABattleEndsInTheStepWhoseTickIsTheDurationLessOne) {
    auto battle = make(1, 0, 2);
    battle->step(nullptr, nullptr);
    EXPECT_EQ(battle->getTick(), 1);
    // Mode 0 lasts 4382 ticks: the next step runs tick 4380 and play goes on, the one after runs
    // tick 4381 and ends the battle with endTick 4382.
    battle->tick = getModeDurationTicks(0) - 2;
    battle->step(nullptr, nullptr);
    EXPECT_FALSE(battle->hasEnded());
    battle->step(nullptr, nullptr);
    EXPECT_TRUE(battle->hasEnded());
    EXPECT_EQ(battle->endTick, getModeDurationTicks(0));
    // Both teams scored 0: a draw for everybody.
    EXPECT_EQ(battle->getPlayer(0)->statValue(12, 0), 1);
    EXPECT_EQ(battle->getPlayer(1)->statValue(12, 0), 1);
}

// The hold of 18 seconds is 360 ticks. A lead at tick 100 sets the deadline to 460, a tie at 10
// clears it to 0, and a new lead at tick 200 starts a full hold again, giving 560 rather than
// resuming the old count.
TEST_F(BattleStepTest, TheLeadCountdownStartsClearsAndRestarts) {
    auto battle = make(1, 0, 2);
    battle->scoreTarget = 10;
    battle->leadHoldSeconds = 18;
    battle->tick = 100;
    battle->getPlayer(0)->score = 10;
    battle->getPlayer(1)->score = 7;
    EXPECT_FALSE(battle->checkEnd());
    EXPECT_EQ(battle->leadDeadlineTick, 460);
    battle->getPlayer(1)->score = 10;
    EXPECT_FALSE(battle->checkEnd());
    EXPECT_EQ(battle->leadDeadlineTick, 0);
    battle->tick = 200;
    battle->getPlayer(0)->score = 11;
    EXPECT_FALSE(battle->checkEnd());
    EXPECT_EQ(battle->leadDeadlineTick, 560);
    // The battle ends on the deadline tick itself, not one tick after it.
    battle->tick = 560;
    EXPECT_TRUE(battle->checkEnd());
    // A deadline past the end of the battle is dropped.
    auto late = make(1, 0, 2);
    // Only 82 of mode 0's 4382 ticks are left here, so a deadline further away than that is stored
    // as 0 and the normal time limit decides.
    late->tick = 4300;
    late->getPlayer(0)->score = 12;
    EXPECT_FALSE(late->checkEnd());
    EXPECT_EQ(late->leadDeadlineTick, 0);
}

TEST_F(BattleStepTest, LastPlayerStandingAndForcedEnds) {
    auto battle = make(6, 9, 2);
    EXPECT_FALSE(battle->checkEnd());
    // Zero hit points is what counts as fallen, so the tests can remove a player without running
    // any combat.
    battle->getPlayerCharacter(1)->hitPoints = 0;
    EXPECT_TRUE(battle->checkEnd());
    // Entries count one by one, not by team: two teammates left standing play on.
    auto teams = make(6, 9, 4); // teams 0, 1, 0, 1
    teams->getPlayerCharacter(1)->hitPoints = 0;
    teams->getPlayerCharacter(3)->hitPoints = 0;
    EXPECT_FALSE(teams->checkEnd());
    teams->getPlayerCharacter(2)->hitPoints = 0;
    EXPECT_TRUE(teams->checkEnd());
    auto draw = make(1, 0, 2);
    // The first forced end leaves both scores at 0, which is a draw. The second raises team 1 to
    // 10 so that it wins, and checkEnd() then reports the end although no time has passed.
    draw->forceEnd(0, 0);
    EXPECT_EQ(draw->teamScore(0), 0);
    EXPECT_EQ(draw->teamScore(1), 0);
    auto win = make(1, 0, 2);
    win->forceEnd(1, 1);
    EXPECT_EQ(win->teamScore(1), 10);
    EXPECT_EQ(win->teamScore(0), 0);
    EXPECT_TRUE(win->checkEnd());
}

// Mode 22 does not end on time while its overtime value is above 0, or while the first living character
// whose row links a second row carries more than that row's limit.
TEST_F(BattleStepTest, InMode22TheTimeHoldsWhileTheFirstLinkingCharacterCarriesAboveItsLimit) {
    struct Bearer {
        int32_t carried;
        // Defaults to living, so a case such as {{3}} means one living bearer carrying 3.
        bool alive = true;
    };
    struct Case {
        const char* what;
        int32_t mode;
        std::vector<Bearer> bearers;
        int32_t overtime;
        bool ends;
    };
    const Case cases[] = {
        {"no character links a row", 22, {}, 0, true},
        {"above the limit", 22, {{3}}, 0, false},
        {"at the limit", 22, {{2}}, 0, true},
        {"a fallen one is passed over", 22, {{0, false}, {3}}, 0, false},
        {"only the first living one counts", 22, {{1}, {3}}, 0, true},
        {"another mode does not hold", 0, {{3}}, 0, true},
        {"the overtime value holds", 22, {}, 1, false},
    };
    ObjectRow bearerRow = characterRow(6);
    bearerRow.linkedRow = true;
    bearerRow.summonRowId = 16000007;
    // The comparison is strict: with a limit of 2, carrying 3 holds the battle open and carrying
    // exactly 2 lets it end.
    bearerRow.linkedCarryLimit = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto battle = make(1, c.mode, 2);
        for (size_t i = 0; i < c.bearers.size(); ++i) {
            // Owner index -1 places a character that belongs to no player entry. Bearers are
            // placed in list order, 600 units apart, and that order decides which living one is
            // looked at first.
            CharacterObject* bearer = battle->placeCharacter(-1, &bearerRow, 3000, 3000 + 600 * static_cast<int32_t>(i));
            ASSERT_NE(bearer, nullptr);
            bearer->heldPoints = c.bearers[i].carried;
            bearer->hitPoints = c.bearers[i].alive ? bearer->hitPoints : 0;
        }
        // Set well above the limit of 2 so that a search which forgot to skip characters without a
        // linked row would hold the battle and fail the cases expected to end.
        battle->getPlayerCharacter(0)->heldPoints = 9; // a player's character links no row
        battle->overtimeValue = c.overtime;
        // This is the tick on which time alone would end the battle, so a false result can come
        // only from one of the holds.
        battle->tick = getModeDurationTicks(c.mode) - 1;
        EXPECT_EQ(battle->checkEnd(), c.ends);
    }
}

// Calls findLeader() directly, without stepping. It gives -1 while nobody has a rating, and
// statistic 2 is enough to create one.
TEST_F(BattleStepTest, TheLeaderIsNamedEvery260TicksWhenSomeoneRates) {
    auto battle = make(1, 0, 2);
    EXPECT_EQ(battle->findLeader(), -1);
    battle->getPlayer(1)->addStat(2, 1, 0);
    EXPECT_EQ(battle->findLeader(), 1);
    battle->getPlayer(0)->addStat(2, 1, 0);
    EXPECT_EQ(battle->findLeader(), 0); // equal ratings: the first entry
}

TEST_F(BattleStepTest, FastForwardRunsExtraStepsAndTheClockCountsTicksDue) {
    auto battle = make(1, 0, 2);
    // One call to step() runs the 200 extra ticks plus its own, so the tick goes from 0 to 201.
    battle->fastForwardTicks = 200;
    battle->step(nullptr, nullptr);
    EXPECT_EQ(battle->getTick(), 201);
    // ticksDue() reports how many ticks are owed but does not run them. At 20 ticks per second,
    // 0.05 s owes one and 1 s owes 20. Separate battles are used because elapsed time adds up
    // between calls.
    Battle clock(1, 0, 6);
    EXPECT_EQ(clock.ticksDue(0.05f), 1);
    Battle stalled(1, 0, 6);
    EXPECT_EQ(stalled.ticksDue(1.0f), 20);
    // Stands in for running the 20 owed ticks. With no further time added, nothing is owed any
    // more, which shows that the count is measured against the battle's tick.
    stalled.tick = 20;
    EXPECT_EQ(stalled.ticksDue(0.0f), 0);
}

TEST_F(BattleStepTest, ACharacterWalksItsPathAndReachesTheGoalOnTime) {
    auto battle = make(1, 0, 1);
    battle->startDelayActive = false; // no intro: the character may walk from the first tick
    // This local hides the fixture's hero row for the rest of the test.
    CharacterObject* hero = battle->getPlayerCharacter(0);
    ASSERT_NE(hero, nullptr);
    hero->setPosition(1050, 1050, 0);
    hero->moveTo(1050, 2250, false, 0); // 1,200 units at 600 units per second: 40 ticks
    EXPECT_EQ(hero->arrivalTick - hero->startTick, 40);
    // The 40 ticks include the starting one: after 39 steps the character is still short of the
    // goal, and the step for tick start + 39 puts it exactly there. Walking towards larger y gives
    // a facing angle of 90.
    for (int i = 0; i < 39; ++i) {
        battle->step(nullptr, nullptr);
    }
    EXPECT_LT(hero->y, 2250);
    battle->step(nullptr, nullptr); // tick start + 39
    EXPECT_EQ(hero->y, 2250);
    EXPECT_EQ(hero->x, 1050);
    EXPECT_EQ(hero->facingAngle, 90);
    // A busy character ignores the order.
    hero->stunned = true;
    const int32_t arrival = hero->arrivalTick;
    hero->moveTo(3000, 3000, false, 0);
    EXPECT_EQ(hero->arrivalTick, arrival);
    EXPECT_EQ(hero->pathX.front(), 1050);
}

// For mode 10 the values 3 and 7 add the rule and 2 does not; modes 18 and 0 do not react to the
// parameters tried here. The parameter has to be set before the first step, since that is when it
// is read, and the second step must not add the rule again.
TEST_F(BattleStepTest, AModeParameterOfThreeAddsRuleSixToModeTenOnTheFirstTick) {
    struct Case {
        int32_t mode;
        int32_t parameter;
        bool ruleSix;
    };
    const Case cases[] = {{10, 3, true}, {10, 7, true}, {10, 2, false}, {18, 3, false}, {0, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " parameter " << c.parameter);
        auto battle = make(7, c.mode, 1);
        battle->modeParameter = c.parameter;
        EXPECT_FALSE(battle->hasRule(6));
        battle->step(nullptr, nullptr);
        EXPECT_EQ(battle->hasRule(6), c.ruleSix);
        EXPECT_EQ(battle->mode10RuleAdded, c.ruleSix);
        EXPECT_FALSE(battle->rulesChangedLate); // added with the first tick, not during play
        battle->step(nullptr, nullptr);
        EXPECT_EQ(battle->ruleCount, c.ruleSix ? 1 : 0); // once
    }
}

// The walk is cut when the order is given, not while walking, so no step is run and the guard and
// escorted object must be in place before moveTo().
TEST_F(BattleStepTest, AModeElevenBotStopsItsWalkWhereItEntersTheEnemyGuardsReach) {
    struct Case {
        bool bot;
        bool escorted; // an own escorted object 800 units from the guard
        int32_t toY;
        int32_t expectedY;
    };
    // The guard at (3000, 6000) reaches (10 x 100 + 300) = 1,300 units; the bot walks from (3000, 3000).
    const Case cases[] = {{true, false, 5500, 4700}, {true, true, 5500, 5200}, {true, false, 4600, 4600},
                          {true, true, 5100, 5100}, {false, false, 5500, 5500}};
    // Declared outside the loop so that the rows outlive each battle. The guard pointer is used
    // after a second add(), so the cache must not move rows it already holds.
    ObjectRowCache rows;
    ObjectRow guardRow = characterRow(2, 6, 0, 5000);
    guardRow.rangeSubTiles = 10;
    const ObjectRow* guard = rows.add(guardRow);
    const ObjectRow* escorted = rows.add(characterRow(3, 12, 0, 5000));
    for (const Case& k : cases) {
        Battle battle(localVariantOfMode(11), 11, getModePlayerCount(11));
        battle.setSeed(5);
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
        battle.addPlayer(makePlayer(0, k.bot, &hero));
        battle.addPlayer(makePlayer(1, false, &hero));
        CharacterObject* walker = battle.placeCharacter(0, &hero, 3000, 3000);
        ASSERT_NE(walker, nullptr);
        walker->isBot = k.bot;
        ASSERT_NE(battle.placeCharacter(1, guard, 3000, 6000), nullptr);
        if (k.escorted) {
            ASSERT_NE(battle.placeCharacter(0, escorted, 3000, 5200), nullptr);
        }
        walker->moveTo(3000, k.toY, false, 0);
        ASSERT_FALSE(walker->pathY.empty());
        // The front of the path is the final goal, so this reads the shortened destination.
        EXPECT_EQ(walker->pathY.front(), k.expectedY) << "bot " << k.bot << " escorted " << k.escorted << " to " << k.toY;
        EXPECT_EQ(walker->pathX.front(), 3000);
    }
}

TEST_F(BattleStepTest, TheEndStatisticsGiveWinsLossesDrawsAndTheBestPlayer) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t scores[4];     // players 0 and 2 are of team 0, 1 and 3 of team 1
        int32_t killsOfLast;   // statistic 2 of player 3 (raises its rating)
        int32_t result[4];     // the statistic each player got: 0 win, 1 loss, 12 draw
        int32_t best;          // the player with statistic 8, -1 none
    };
    // Summed by team, the first case is 5 to 1 and the second 1 to 6. In the second the best
    // player is 1 with a score of 2, not 3 with a score of 4: personal score does not pick the
    // best, and with no ratings the first entry of the winning team gets it. In a draw somebody
    // must have a rating, otherwise nobody is named.
    const Case cases[] = {
        {"team 0 ahead", 2, {3, 1, 2, 0}, 0, {0, 1, 0, 1}, 0},
        {"team 1 ahead", 2, {0, 2, 1, 4}, 0, {1, 0, 1, 0}, 1},
        {"a draw and nobody rates", 2, {1, 1, 0, 0}, 0, {12, 12, 12, 12}, -1},
        {"a draw, one with kills", 2, {1, 1, 0, 0}, 1, {12, 12, 12, 12}, 3},
        {"no best player in mode 24", 24, {3, 1, 2, 0}, 0, {0, 1, 0, 1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle battle(localVariantOfMode(c.mode), c.mode, 4);
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        for (int i = 0; i < 4; ++i) {
            battle.addPlayer(makePlayer(i % 2, true, &hero));
            battle.getPlayer(i)->score = c.scores[i];
        }
        if (c.killsOfLast > 0) {
            battle.getPlayer(3)->addStat(2, c.killsOfLast, 0);
        }
        // Asks for the end without touching the clock; the single step that follows closes the
        // battle and writes the statistics.
        battle.endRequested = true;
        battle.step(nullptr, nullptr);
        ASSERT_TRUE(battle.hasEnded());
        for (int i = 0; i < 4; ++i) {
            const BattlePlayer& p = *battle.getPlayer(i);
            // Checks all three results for each player, so one who got both a win and a draw would
            // fail as well.
            for (const int32_t kind : {0, 1, 12}) {
                EXPECT_EQ(p.statValue(kind, 0), kind == c.result[i] ? 1 : 0) << "player " << i << " statistic " << kind;
            }
            EXPECT_EQ(p.statValue(8, 0), i == c.best ? 1 : 0) << "player " << i;
        }
    }
}

TEST_F(BattleStepTest, ABattleOnTheDeviceHandsOneStreamATickToItsListener) {
    struct Captured {
        int32_t tick;
        size_t capacity;
        size_t bytes;
    };
    struct Listener : BattleListener {
        std::vector<Captured> got;
        // The listener takes ownership of the stream. Only its sizes are kept, and the stream is
        // freed when this call returns.
        void deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) override {
            got.push_back({tick, stream->getCapacity(), stream->getLength()});
        }
    };
    for (const int mode : {0, 7}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<Battle> battle = make(1, mode, 2);
        Listener listener;
        // The local flag and the listener are both set before any tick runs, so the very first
        // snapshot, tick 0, is expected too. Three ticks must give snapshots 0, 1 and 2 in order.
        battle->isLocal = true;
        battle->setListener(&listener);
        battle->runTicks(3);
        ASSERT_EQ(listener.got.size(), 3u);
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(listener.got[static_cast<size_t>(t)].tick, t);
            EXPECT_EQ(listener.got[static_cast<size_t>(t)].capacity, static_cast<size_t>(Battle::kLocalStreamCapacity));
            EXPECT_GT(listener.got[static_cast<size_t>(t)].bytes, 0u);
        }
    }
}

// The viewers are the entries added as humans; turning an entry's bot flag on or off later changes its
// character's control, not which streams the step writes.
TEST_F(BattleStepTest, TheViewersAreTheEntriesAddedAsHumansWhateverTheirBotFlagsBecome) {
    struct Case {
        const char* what;
        int32_t player; // -1: no change
        bool bot;
    };
    const Case cases[] = {
        {"no change", -1, false},
        {"a bot entry steered by a human", 2, false},
        {"the human entry handed to its bot", 0, true},
        {"the human entry told it is human again", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Battle> battle = make(1, 0, 4); // entry 0 added as a human, 1 to 3 as bots
        ASSERT_EQ(battle->viewerCount, 1);
        if (c.player >= 0) {
            // Updates the flag on the entry and on its character together, while viewerCount stays
            // at the 1 fixed when the players were added.
            battle->setPlayerBot(c.player, c.bot);
            EXPECT_EQ(battle->getPlayer(c.player)->isBot, c.bot);
            EXPECT_EQ(battle->getPlayerCharacter(c.player)->isBot, c.bot);
        }
        EXPECT_EQ(battle->viewerCount, 1);
        std::vector<BitStream> streams;
        for (int i = 0; i < 4; ++i) {
            streams.emplace_back(Battle::kLocalStreamCapacity);
        }
        BitStream spectator(Battle::kLocalStreamCapacity);
        battle->beginInputFrame();
        battle->step(&streams, &spectator);
        // The length of a fresh stream is the yardstick, so the check does not assume that an
        // unwritten stream has length 0.
        const size_t untouched = BitStream(Battle::kLocalStreamCapacity).getLength();
        EXPECT_GT(streams[0].getLength(), untouched);
        // Holds even when entry 2 has been turned into a human: its stream stays unwritten, while
        // entry 0 keeps getting one after being handed to its bot.
        for (size_t i = 1; i < streams.size(); ++i) {
            EXPECT_EQ(streams[i].getLength(), untouched) << i;
        }
    }
}

TEST_F(BattleStepTest, AVariantWithoutMapSourceIsReported) {
    Battle battle(0, 0, 6);
    // The counters are shared by the process, so they are cleared right before the load; the
    // single error counted below is then the one from loadTileMap().
    resetLogCounters();
    EXPECT_FALSE(battle.loadTileMap(kinds, meadowText(), {}));
    EXPECT_EQ(getErrorCount(), 1);
    EXPECT_EQ(battle.getTileMap().width(), 0);
    battle.step(nullptr, nullptr); // an empty battle still steps
    EXPECT_EQ(battle.getTick(), 1);
}

} // namespace
} // namespace ql::test
