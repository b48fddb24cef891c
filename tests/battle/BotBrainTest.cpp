#include <gtest/gtest.h>

#include <set>

#include "BattleTestSupport.h"
#include "battle/BattlePlayer.h"
#include "battle/GameModes.h"

// The bot brain and its actions: the pace of thinking by difficulty, the bots' rules for using an ability
// slot, the super held back for one think, the cover-seeking move, the emote draws that leave the shared
// sequence alone, and the hurt ally the support ability looks for.

namespace ql::test {
namespace {

AbilityRowInfo ability(int32_t type, int32_t id) {
    AbilityRowInfo row;
    row.globalId = 20000000 + id;
    row.type = type;
    row.uses = 1;
    row.cooldownMs = 1000;
    row.durationMs = 200;
    row.rangeSubTiles = 10;
    row.reach = 1000;
    return row;
}

struct BotArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    std::unique_ptr<Battle> battle;
    ObjectRow character = characterRow(1, 0, 600, 2000);

    explicit BotArena(int32_t mode = 1, const std::string& text = openText(21, 33)) {
        character.damage = 100;
        character.reloadMs = 500;
        character.abilities[0] = ability(0, 1); // the main attack
        character.abilities[1] = ability(2, 2); // a dash: the super
        battle = std::make_unique<Battle>(localVariantOfMode(mode), mode, getModePlayerCount(mode));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        EXPECT_TRUE(battle->loadTileMap(kinds, text, {}));
        for (int i = 0; i < 2; ++i) {
            battle->addPlayer(makePlayer(i, true, &character));
        }
    }
    CharacterObject* place(int player, int x, int y) {
        CharacterObject* c = battle->placeCharacter(player, rows.add(character), x, y);
        c->isBot = true;
        return c;
    }
    int thinks(int player) const {
        const BattlePlayer* p = battle->getPlayer(player);
        int sum = p->superHolds;
        for (const int n : p->botChoices) {
            sum += n;
        }
        return sum;
    }
};

constexpr uint8_t kAll[4] = {1, 1, 1, 0};
constexpr uint8_t kNoSuper[4] = {1, 1, 0, 0};

TEST(BotBrainTest, TheThinkingPaceFollowsTheDifficultyAndThinkNowCutsTheWait) {
    struct Case {
        int32_t botLevel; // -1: the battle's creator value
        int32_t creatorValue;
        int thinksIn60Ticks;
    };
    // Intervals: 20 ticks below difficulty 3, 10 at 3, 6 above; a think needs T > last think + interval.
    const Case cases[] = {{0, 3, 2}, {2, 3, 2}, {3, 0, 5}, {-1, 3, 5}, {-1, 0, 2}, {5, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bot level " << c.botLevel << " creator value " << c.creatorValue);
        BotArena arena;
        arena.battle->creatorValue = c.creatorValue;
        arena.battle->getPlayer(0)->botLevel = c.botLevel;
        CharacterObject* bot = arena.place(0, 3000, 5000);
        for (int t = 1; t <= 60; ++t) {
            arena.battle->tick = t;
            bot->runBotBrain();
        }
        EXPECT_EQ(arena.thinks(0), c.thinksIn60Ticks);
        // thinkNow: the very next call thinks, whatever the pace.
        arena.battle->tick = 61;
        bot->thinkNow = true;
        bot->runBotBrain();
        EXPECT_EQ(arena.thinks(0), c.thinksIn60Ticks + 1);
        EXPECT_FALSE(bot->thinkNow);
    }
}

// A fresh bot takes its first decision at the battle's first tick (its scheduled decision), then keeps
// its pace.
TEST(BotBrainTest, AFreshBotDecidesAtTheFirstTick) {
    BotArena arena;
    CharacterObject* bot = arena.place(0, 3000, 5000);
    arena.battle->tick = 0;
    bot->runBotBrain();
    EXPECT_EQ(arena.thinks(0), 1);
    arena.battle->tick = 1;
    bot->runBotBrain();
    EXPECT_EQ(arena.thinks(0), 1);
}

TEST(BotBrainTest, ASlotThatIsCoolingActiveOrShortOfAChargeIsNeverUsedByBots) {
    struct Case {
        const char* name;
        int32_t cooldown;
        int32_t activeTime;
        int32_t charge;
        bool used;
    };
    const Case cases[] = {
        {"idle", 0, 0, 1000, true},
        {"cooling down", 500, 0, 1000, false},
        {"active", 0, 500, 1000, false},
        {"short of a charge", 0, 0, 999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotArena arena;
        CharacterObject* bot = arena.place(0, 3000, 5000);
        arena.place(1, 3000, 5600);
        AbilitySlot& slot = bot->abilities[0];
        slot.cooldown = c.cooldown;
        slot.activeTime = c.activeTime;
        slot.charge = c.charge;
        EXPECT_EQ(bot->useAbilityOfType(0, nullptr, nullptr, nullptr, 3000, 5600, true, kNoSuper), c.used);
        if (c.used) {
            EXPECT_LT(slot.charge, 1000); // the use was paid for
        } else {
            EXPECT_EQ(slot.charge, c.charge);
        }
    }
    // Out of reach (range 10 sub-tiles: 1,000 units + 300) the slot does not qualify either.
    BotArena arena;
    CharacterObject* bot = arena.place(0, 3000, 3000);
    EXPECT_FALSE(bot->useAbilityOfType(0, nullptr, nullptr, nullptr, 3000, 4301, true, kNoSuper));
    EXPECT_TRUE(bot->useAbilityOfType(0, nullptr, nullptr, nullptr, 3000, 4300, true, kNoSuper));
}

TEST(BotBrainTest, AnAbilityAimedAtAPointStaysInsideTheViewWindowInUnits) {
    struct Case {
        int32_t aimX, aimY;
        int32_t targetX, targetY;
    };
    // The bot at (3000, 5000); the window reaches 43 sub-tiles sideways and 30 up and down.
    const Case cases[] = {
        {3000, 7000, 3000, 7000}, // inside: as aimed
        {3000, 9500, 3000, 8000}, // beyond the lower reach of 3,000 units
        {5500, 5000, 5500, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aimX << "," << c.aimY);
        BotArena arena;
        AbilityRowInfo volley = ability(1, 3);
        volley.rangeSubTiles = 60;
        volley.aimsAtPoint = true;
        arena.character.abilities[0] = volley;
        CharacterObject* bot = arena.place(0, 3000, 5000);
        ASSERT_TRUE(bot->abilitiesAt(c.aimX, c.aimY));
        EXPECT_EQ(bot->abilities[0].targetX, c.targetX);
        EXPECT_EQ(bot->abilities[0].targetY, c.targetY);
    }
}

TEST(BotBrainTest, TheShotsFlagsDecideWhetherABotMayFireIt) {
    struct Case {
        const char* name;
        bool aimed;
        bool botA;
        bool botB;
        int kind;
        bool seen;
        bool inOpen;
        bool used;
    };
    const Case cases[] = {
        {"seen", false, false, false, 0, true, false, true},
        {"not seen", false, false, false, 0, false, true, false},
        {"a shot for the point", true, false, false, 0, false, false, true},
        {"flag A: in the open", false, true, false, 0, false, true, true},
        {"flag A: not in the open", false, true, false, 0, true, false, false},
        {"flag B: in the open", false, false, true, 0, false, true, true},
        {"flag B: seen but not in the open", false, false, true, 0, true, false, false},
        {"a linking shot", true, false, false, 12, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotArena arena;
        ObjectRow shot = otherRow(6, 9, c.kind);
        shot.aimed = c.aimed;
        shot.botFlagA = c.botA;
        shot.botFlagB = c.botB;
        arena.character.abilities[0].projectileId = arena.rows.add(shot)->globalId;
        CharacterObject* bot = arena.place(0, 3000, 5000);
        const uint8_t options[4] = {static_cast<uint8_t>(c.inOpen), 1, 0, 0};
        EXPECT_EQ(bot->useAbilityOfType(0, nullptr, nullptr, nullptr, 3000, 5600, c.seen, options), c.used);
    }
}

TEST(BotBrainTest, AVolleySuperIsNotFiredAtTheEnemyTheMainAttackIs) {
    // Against an enemy only dashes go first; a volley super (type 1) waits for the aimed uses elsewhere.
    BotArena arena;
    arena.character.abilities[1] = ability(1, 2);
    CharacterObject* bot = arena.place(0, 3000, 5000);
    CharacterObject* enemy = arena.place(1, 3000, 5600);
    enemy->isBot = false;
    BattlePlayer* owner = arena.battle->getPlayer(0);
    owner->superCharge = owner->superChargeMax;
    arena.battle->creatorValue = 3; // no hesitation
    bot->useAbilitiesOn(*enemy, true, true, true, true);
    EXPECT_FALSE(bot->superPending);
    EXPECT_TRUE(bot->abilities[0].activated || bot->abilities[0].charge < 1000);
}

TEST(BotBrainTest, AFirstSlotThatIsNoAttackNeedsNoSuperCharge) {
    // A character whose only ability is a dash in its first slot: the bots use it without a super charge,
    // and the owner's charge stays as it was.
    BotArena arena;
    arena.character.abilities[0] = ability(2, 1);
    arena.character.abilities[1] = AbilityRowInfo{};
    CharacterObject* bot = arena.place(0, 3000, 5000);
    BattlePlayer* owner = arena.battle->getPlayer(0);
    owner->superCharge = 1000;
    ASSERT_FALSE(bot->canUseSuper());
    EXPECT_TRUE(bot->useAbilityOfType(2, nullptr, nullptr, nullptr, 3000, 5600, true, kNoSuper));
    EXPECT_TRUE(bot->abilities[0].activated || bot->abilities[0].activeTime > 0);
    EXPECT_EQ(owner->superCharge, 1000);
    EXPECT_EQ(bot->supersUsed, 0);
}

TEST(BotBrainTest, TheSuperWaitsForTheChargeTheOptionAndOneThink) {
    BotArena arena;
    CharacterObject* bot = arena.place(0, 3000, 5000);
    BattlePlayer* owner = arena.battle->getPlayer(0);
    // Without a full super charge, or without the option, the super's slot does not qualify.
    EXPECT_FALSE(bot->canUseSuper());
    EXPECT_FALSE(bot->useAbilityOfType(2, nullptr, nullptr, nullptr, 3000, 5600, true, kAll));
    owner->superCharge = owner->superChargeMax;
    EXPECT_TRUE(bot->canUseSuper());
    EXPECT_FALSE(bot->useAbilityOfType(2, nullptr, nullptr, nullptr, 3000, 5600, true, kNoSuper));
    // The first qualifying call only notes it; the next one uses it and spends the super charge.
    EXPECT_TRUE(bot->useAbilityOfType(2, nullptr, nullptr, nullptr, 3000, 5600, true, kAll));
    EXPECT_TRUE(bot->superPending);
    EXPECT_EQ(bot->supersUsed, 0);
    EXPECT_EQ(owner->superHolds, 1);
    EXPECT_TRUE(bot->useAbilityOfType(2, nullptr, nullptr, nullptr, 3000, 5600, true, kAll));
    EXPECT_EQ(bot->supersUsed, 1);
    EXPECT_FALSE(owner->isChargeFull());
    // A character carrying an item drops the pending super instead of using anything.
    BotArena carrying;
    CharacterObject* carrier = carrying.place(0, 3000, 5000);
    CharacterObject* item = carrying.place(1, 3000, 7000);
    carrying.battle->getPlayer(0)->superCharge = carrying.battle->getPlayer(0)->superChargeMax;
    carrier->superPending = true;
    carrier->carriedItem = item;
    EXPECT_TRUE(carrier->useAbilityOfType(2, nullptr, nullptr, nullptr, 3000, 5600, true, kAll));
    EXPECT_FALSE(carrier->superPending);
    EXPECT_EQ(carrier->supersUsed, 0);
    carrier->carriedItem = nullptr;
}

TEST(BotBrainTest, BotsWithoutAProjectileThinkToo) {
    BotArena arena;
    ASSERT_EQ(arena.character.projectileId, 0); // strikes in reach only
    arena.character.abilities[0].attackIntervalMs = 500; // (its own strikes reload as its row does)
    CharacterObject* bot = arena.place(0, 3000, 3000);
    CharacterObject* enemy = arena.place(1, 3000, 4200);
    enemy->isBot = false;
    bot->spawnProtected = enemy->spawnProtected = false;
    for (int t = 0; t < 40; ++t) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    EXPECT_GT(bot->nextThinkTick, 0);        // it thought
    EXPECT_FALSE(bot->knownEnemies.empty()); // and saw the enemy
}

TEST(BotBrainTest, ABotMoveNearerThan200UnitsOrdersNothing) {
    BotArena arena;
    CharacterObject* bot = arena.place(0, 3000, 5000);
    EXPECT_FALSE(bot->botMove(3000, 5199, false, false, false, false));
    EXPECT_FALSE(bot->botMove(3140, 5142, false, false, false, false)); // 199.4 units
    EXPECT_TRUE(bot->pathX.empty());
    EXPECT_TRUE(bot->botMove(3000, 5600, false, false, false, false));
    ASSERT_FALSE(bot->pathX.empty());
    EXPECT_EQ(bot->pathY.front(), 5600);
}

TEST(BotBrainTest, TheEmoteChoiceLeavesTheSharedRandomSequenceAsItWas) {
    BotArena arena;
    CharacterObject* bot = arena.place(0, 3000, 5000);
    arena.battle->tick = 2000; // past any wait the emote draw can ask for
    const int32_t before = *arena.battle->getRandom();
    bot->chooseEmote();
    EXPECT_EQ(*arena.battle->getRandom(), before);
    const BattlePlayer* owner = arena.battle->getPlayer(0);
    EXPECT_EQ(owner->lastEmoteTick, 2000);
    EXPECT_GE(owner->lastEmote, 1);
    EXPECT_LE(owner->lastEmote, 4);
    // Right after an emote the cool-down holds the next one back.
    arena.battle->tick = 2001;
    bot->chooseEmote();
    EXPECT_EQ(owner->lastEmoteTick, 2000);
    EXPECT_EQ(*arena.battle->getRandom(), before);
}

TEST(BotBrainTest, TheWeakestAllyIsTheHurtPlayerCharacterWithTheFewestHitPointsItself) {
    BotArena arena;
    CharacterObject* bot = arena.place(0, 3000, 5000);
    arena.place(1, 3000, 5600)->hitPoints = 1; // an enemy, however hurt, is no ally
    EXPECT_EQ(bot->weakestAlly(), nullptr); // at full health
    bot->hitPoints = bot->maxHitPoints / 2;  // at most half: counts, the bot itself included
    EXPECT_EQ(bot->weakestAlly(), bot);
}

TEST(BotBrainTest, TheScoreRulesOfModes3_7And17DecideBetweenFightAndRetreat) {
    // A bot at a tenth of its health: the base will is 10 (H = 110), so the mode's rule decides (fight
    // above 40, after a draw of -10..10).
    struct Case {
        int32_t mode;
        bool lastStretch;
        int ownScore, otherScore;
        bool fights;
    };
    const Case cases[] = {
        {17, false, 5, 0, false}, // leading: H + 20 - 100
        {17, false, 0, 0, false}, // level: the same
        {17, false, 0, 6, true},  // trailing by 6: H + 20 + 60 - 100
        {17, true, 0, 1, true},   // trailing at the end: H + 220
        {17, true, 1, 0, true},   // leading at the end: H + 20
        {3, false, 0, 2, false},  // behind early: the will stays
        {3, true, 0, 2, true},    // behind at the end: H + 200
        {3, false, 2, 0, false},  // ahead early: H + 30 - 130
        {3, true, 2, 0, false},   // ahead at the end: H - 130
        {7, false, 0, 0, false},  // team 0 early: the will stays
        {7, true, 0, 0, true},    // team 0 at the end: H
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.lastStretch ? " at the end" : " early") << " "
                                        << c.ownScore << ":" << c.otherScore);
        BotArena arena(c.mode);
        CharacterObject* bot = arena.place(0, 3000, 5000);
        CharacterObject* enemy = arena.place(1, 3000, 5600);
        bot->hitPoints = bot->maxHitPoints / 10;
        bot->noteEnemy(enemy);
        arena.battle->getPlayer(0)->score = c.ownScore;
        arena.battle->getPlayer(1)->score = c.otherScore;
        const int32_t t = c.lastStretch ? getModeDurationTicks(c.mode) - 300 : 400;
        arena.battle->tick = t;
        bot->thinkAndAct(t);
        EXPECT_EQ(bot->goal.score[0] > 0, c.fights);
        EXPECT_EQ(bot->goal.score[1] > 0, !c.fights);
    }
}

TEST(BotBrainTest, AZoneObjectiveSendsTheBotToARandomPointOnItsRim) {
    BotArena arena(17);
    const ObjectRow* zoneRow = arena.rows.add(otherRow(17, 4, 31));
    arena.battle->modeObjectiveRow = zoneRow;
    GameObject* zone = createGameObject(zoneRow);
    zone->setPosition(3000, 3000, 0);
    zone->team = -1;
    ASSERT_TRUE(arena.battle->objects.add(zone));
    CharacterObject* bot = arena.place(0, 3000, 6000);
    std::set<int32_t> angles;
    for (int32_t t = 100; t < 110; ++t) {
        arena.battle->tick = t;
        bot->thinkAndAct(t);
        ASSERT_GT(bot->goal.score[3], 0);
        const int64_t dx = bot->goal.point[3].x - 3000;
        const int64_t dy = bot->goal.point[3].y - 3000;
        EXPECT_NEAR(static_cast<double>(dx * dx + dy * dy), 750.0 * 750.0, 2.0 * 750 * 3); // 1,050 - 300 units
        angles.insert(static_cast<int32_t>(dx * 1000 + dy));
    }
    EXPECT_GT(angles.size(), 5u); // spread around the rim
}

TEST(BotBrainTest, ACarriedItemSendsTheBotOnTheModesErrand) {
    struct Case {
        int32_t mode;
        int32_t team;
        int32_t toX, toY; // -1: away from the enemy (west of the bot)
    };
    const Case cases[] = {{5, 0, 21 * 150, 1200}, {5, 1, 21 * 150, 33 * 300 - 1200}, {21, 0, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " team " << c.team);
        BotArena arena(c.mode);
        CharacterObject* bot = arena.place(c.team, 3000, 5000);
        arena.place(1 - c.team, 3600, 5000); // an enemy east of the bot
        CharacterObject* item = arena.place(2 + c.team, 3000, 4000);
        bot->carriedItem = item;
        arena.battle->tick = 50;
        bot->thinkAndAct(50);
        EXPECT_TRUE(bot->botRetreating);
        ASSERT_FALSE(bot->pathX.empty());
        if (c.toX >= 0) {
            EXPECT_NEAR(bot->pathX.front(), c.toX, 150); // the path's first point is where it ends
            EXPECT_NEAR(bot->pathY.front(), c.toY, 150);
        } else {
            EXPECT_LT(bot->pathX.front(), 3000);
        }
        bot->carriedItem = nullptr;
    }
}

TEST(BotBrainTest, TheDebugBrainAimsAtItsPatrolPointPlusTwoDrawsOfHalfOpenRanges) {
    // The first volley ability is used at the patrol point: (2,000, 6,000) for a bot of team 0 south of
    // y 5,000, plus x in [-500, 499] and y in [-300, 299], drawn first on the shared sequence.
    for (const int32_t seed : {1, 7, 99, 1234, -5}) {
        SCOPED_TRACE(seed);
        BotArena arena;
        arena.character.abilities[0] = ability(1, 1);
        arena.character.abilities[0].rangeSubTiles = 0;
        arena.character.abilities[0].reach = 30000;
        CharacterObject* bot = arena.place(0, 2000, 5000);
        CharacterObject* enemy = arena.place(1, 2000, 5600);
        enemy->isBot = false;
        bot->spawnProtected = enemy->spawnProtected = false;
        arena.battle->debugBrain = true;
        arena.battle->tick = 100;
        arena.battle->rng.state = seed;
        BattleRandom expected(seed);
        const int32_t rx = -500 + expected.next(1000);
        const int32_t ry = -300 + expected.next(600);
        bot->runBotBrain();
        ASSERT_TRUE(bot->abilities[0].activated || bot->abilities[0].charge < 1000);
        EXPECT_EQ(bot->abilities[0].targetX, 2000 + rx);
        EXPECT_EQ(bot->abilities[0].targetY, 6000 + ry);
    }
}

TEST(BotBrainTest, ACoverTileInsideTheClosingZoneIsNoShelter) {
    struct Case {
        const char* what;
        int column;
        int expectedColumn; // of the move's end
    };
    const Case cases[] = {
        {"a bush in the zone's margin is passed over", 2, 4},
        {"a bush clear of it is taken", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = openText(21, 33);
        text[static_cast<size_t>(16 * 22 + c.column)] = 'b';
        BotArena zone(6, text);
        CharacterObject* walker = zone.place(0, 3000 + 3000, 4950);
        zone.battle->tick = 640; // margin 2 tiles: 4 kept clear
        ASSERT_TRUE(walker->botMove(1, 4950, false, false, false, false));
        ASSERT_FALSE(walker->pathX.empty());
        EXPECT_EQ(walker->pathX.front() / 300, c.expectedColumn); // the path is stored from its end
    }
}

TEST(BotBrainTest, ARoamingBotShootsTheNearestBreakableObstacleAndKeepsClearOfTheZone) {
    std::string text = openText(21, 33);
    text[static_cast<size_t>(14 * 22 + 10)] = 's'; // a special obstacle 650 units north of the bot
    BotArena arena(1, text);
    CharacterObject* bot = arena.place(0, 3000, 5000);
    arena.battle->tick = 50;
    bot->thinkAndAct(50);
    EXPECT_TRUE(bot->abilities[0].activated || bot->abilities[0].charge < 1000);
    EXPECT_EQ(bot->abilities[0].targetX, 10 * 300 + 150);
    EXPECT_EQ(bot->abilities[0].targetY, 14 * 300 + 150);
    // Without an obstacle within 1,500 units nothing is shot.
    BotArena open;
    CharacterObject* idle = open.place(0, 3000, 5000);
    open.battle->tick = 50;
    idle->thinkAndAct(50);
    EXPECT_EQ(idle->abilities[0].charge, 1000);
    EXPECT_FALSE(idle->abilities[0].activated);
    // In a mode with a closing zone a move stays its margin plus two tiles from the edges.
    BotArena zone(6);
    CharacterObject* walker = zone.place(0, 3000, 5000);
    zone.battle->tick = 640; // margin 2 tiles: 4 kept clear
    ASSERT_TRUE(walker->botMove(1, 1, false, false, false, false));
    ASSERT_FALSE(walker->pathX.empty());
    EXPECT_GE(walker->pathX.front(), 4 * 300);
    EXPECT_GE(walker->pathY.front(), 4 * 300);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A 21 x 33 arena whose tiles (10, 16) and (10, 17) are walled in on every side.
std::string pocketText() {
    std::string text = openText(21, 33);
    for (int r = 15; r <= 18; ++r) {
        for (int c = 9; c <= 11; ++c) {
            if (c != 10 || (r != 16 && r != 17)) {
                text[static_cast<size_t>(r * 22 + c)] = '#';
            }
        }
    }
    return text;
}

TEST(BotEscapeTest, TheWayOutLiesOppositeAFreeDirectionOrTheLongestRun) {
    // In the open the first direction is free: the point lies `distance` away, one draw made.
    BotArena open;
    CharacterObject* a = open.place(0, 3150, 4950);
    IntPoint out;
    const int32_t before = open.battle->rng.state;
    EXPECT_FALSE(a->openDirectionPoint(600, out));
    EXPECT_NE(open.battle->rng.state, before);
    const int64_t dx = out.x - a->x;
    const int64_t dy = out.y - a->y;
    EXPECT_NEAR(static_cast<double>(dx * dx + dy * dy), 360000.0, 360000.0 * 0.01);
    // Walled in: every direction stops at the walls, and the answer is the point opposite the longest free
    // run (not the position itself); a 1-unit reach that no wall cuts is free at once.
    BotArena pocket(1, pocketText());
    CharacterObject* b = pocket.place(0, 10 * 300 + 150, 16 * 300 + 150);
    EXPECT_TRUE(b->openDirectionPoint(3000, out));
    // The longest run is the direction nearest to south, down the pocket (the eight directions start at a
    // random angle): the point lies to the north, 3,000 units off.
    EXPECT_LT(out.y, b->y - 2700);
    EXPECT_LT(std::abs(out.x - b->x), 1200);
    EXPECT_FALSE(b->openDirectionPoint(1, out));
}

TEST(BotEscapeTest, AFreeSubTileLiesAtTheViewReach) {
    BotArena arena;
    CharacterObject* a = arena.place(0, 3150, 4950);
    IntPoint out;
    ASSERT_TRUE(a->freeSubTileAround(out));
    EXPECT_TRUE(arena.battle->tileMap.isSubTileFree(a->spawnSizeClass(), out.x, out.y, false, false));
    EXPECT_GE(out.x, 0);
    EXPECT_GE(out.y, 0);
    EXPECT_LT(out.x, 63);
    EXPECT_LT(out.y, 99);
    // A map of walls around the character: none of the twenty directions gives one.
    std::string walls(static_cast<size_t>(5 * 6), '#');
    for (int r = 0; r < 5; ++r) {
        walls[static_cast<size_t>(r * 6 + 5)] = '\n';
    }
    walls[2 * 6 + 2] = '.';
    BotArena closed(1, walls);
    CharacterObject* b = closed.place(0, 750, 750);
    EXPECT_FALSE(b->freeSubTileAround(out));
    EXPECT_EQ(out.x, -1);
    EXPECT_EQ(out.y, -1);
}

TEST(BotEscapeTest, TheCarriersShotProbeLooksAtTheGoalLineUnlessSomeoneIsClose) {
    BotArena arena(5);
    CharacterObject* carrier = arena.place(0, 3150, 3000); // team 0: its goal line lies at y = 1,200
    IntPoint out;
    ASSERT_TRUE(carrier->shotProbe(out));
    EXPECT_EQ(out.x, 3150);
    EXPECT_EQ(out.y, 1200);
    CharacterObject* near = arena.place(1, 3150, 3400);
    EXPECT_FALSE(carrier->shotProbe(out));
    near->setPosition(3150, 3451, 0); // 451 units: no longer close
    EXPECT_TRUE(carrier->shotProbe(out));
}

} // namespace
} // namespace ql::test
