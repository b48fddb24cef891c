#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"

// The phases of a character's tick that act on it alone: the tile under it, regeneration and poison, its
// life time and decay, the link of a steered character, and the damage operation those use.

namespace ql::test {
namespace {

// The test kinds plus a damaging tile 'h' and a blast tile 'v'.
TileKindSet hazardKinds() {
    TileKindSet kinds = testKinds();
    TileKind hazard;
    hazard.symbol = 'h';
    hazard.hazard = 1;
    kinds.add(hazard);
    TileKind blast;
    blast.symbol = 'v';
    kinds.add(blast);
    return kinds;
}

class CharacterTickTest : public ::testing::Test {
protected:
    TileKindSet kinds = hazardKinds();
    ObjectRowCache rows;
    std::unique_ptr<Battle> battle;

    // A 9 x 9 arena: 'h' at tile (2, 2), 'v' on the tiles (5..7, 5..7), ground elsewhere.
    void SetUp() override {
        std::string text = openText(9, 9);
        text[2 * 10 + 2] = 'h';
        for (int r = 5; r <= 7; ++r) {
            for (int col = 5; col <= 7; ++col) {
                text[static_cast<size_t>(r * 10 + col)] = 'v'; // the pushes keep the character on the blast tiles
            }
        }
        battle = std::make_unique<Battle>(1, 1, 6);
        battle->startDelayActive = false;
        ASSERT_TRUE(battle->loadTileMap(kinds, text, {}));
    }
    CharacterObject* place(const ObjectRow* row, int team, int tileX, int tileY) {
        battle->addPlayer(makePlayer(team, false, row));
        return battle->placeCharacter(battle->playerCount - 1, row, tileX * 300 + 150, tileY * 300 + 150);
    }
    // The hit points lost at each step, for `ticks` steps.
    std::vector<int32_t> lossesOver(CharacterObject& c, int ticks) {
        std::vector<int32_t> out;
        for (int i = 0; i < ticks; ++i) {
            const int32_t before = c.hitPoints;
            battle->step(nullptr, nullptr);
            out.push_back(before - c.hitPoints);
        }
        return out;
    }
};

TEST_F(CharacterTickTest, ADamagingTileStrikesFromTheTwentiethTickAndHarderAfterSixSeconds) {
    const ObjectRow* row = rows.add(characterRow(1, 9, 0, 100000));
    CharacterObject* c = place(row, 0, 2, 2);
    ASSERT_NE(c, nullptr);
    std::vector<int32_t> losses = lossesOver(*c, 19);
    EXPECT_EQ(std::count(losses.begin(), losses.end(), 0), 19);
    // Leaving the tile for one tick starts the count again.
    c->setPosition(4 * 300 + 150, 4 * 300 + 150, 0);
    battle->step(nullptr, nullptr);
    EXPECT_EQ(c->hazardTicks, 0);
    c->setPosition(2 * 300 + 150, 2 * 300 + 150, 0);
    losses = lossesOver(*c, 160);
    std::vector<int32_t> hits;
    for (size_t i = 0; i < losses.size(); ++i) {
        if (losses[i] != 0) {
            EXPECT_EQ(i % 20, 19u) << i;
            hits.push_back(losses[i]);
        }
    }
    EXPECT_EQ(hits, (std::vector<int32_t>{1000, 1000, 1000, 1000, 1000, 1300, 1600, 1900}));
    EXPECT_EQ(c->lastAttackerIndex, -1);
    ASSERT_EQ(c->attackers.size(), 1u); // the environment is recorded as attacker -1
    EXPECT_EQ(c->attackers[0].playerIndex, -1);
    EXPECT_EQ(c->attackers[0].damage, 9800);
}

TEST_F(CharacterTickTest, ABlastTileStrikesEveryTwentyTicksInTheEvenMinuteWindows) {
    const ObjectRow* row = rows.add(characterRow(1, 0, 0, 100000));
    CharacterObject* c = place(row, 0, 6, 6);
    ASSERT_NE(c, nullptr);
    const std::vector<int32_t> losses = lossesOver(*c, 120);
    std::vector<int> hitTicks;
    for (size_t t = 0; t < losses.size(); ++t) {
        if (losses[t] > 0) { // (regeneration heals between the strikes)
            EXPECT_EQ(losses[t], 500);
            hitTicks.push_back(static_cast<int>(t));
        }
    }
    EXPECT_EQ(hitTicks, (std::vector<int>{0, 20, 40})); // ticks 60 to 119 are an odd window
}

TEST_F(CharacterTickTest, TheBlastPushesWhomeverItHitsAlsoOneThatIsDeadAlready) {
    // The push of a blast tile draws four numbers (its origin), also on a character the blast kills or
    // one that died earlier in the same tick: the battle's numbers must not depend on who survived.
    struct Case {
        const char* what;
        int32_t hitPoints;
        int32_t lifeTime;
        int32_t cooldown;
        bool pushed;
    };
    const Case cases[] = {
        {"survives the blast", 100000, 0, 0, true},
        {"killed by the blast", 500, 0, 0, true},
        {"died of its life time this tick", 100000, 1, 0, true},
        {"blast cooling down", 100000, 0, 5, false},
    };
    int index = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<Battle> twins[2];
        CharacterObject* placed[2] = {};
        for (int i = 0; i < 2; ++i) {
            SetUp();
            ObjectRow r = characterRow(index++, 9, 0, 100000);
            r.hasAttack = false;
            r.lifeTime = k.lifeTime;
            // The twin stands on the ground beside the blast tiles: it makes every other draw.
            placed[i] = place(rows.add(r), 0, i == 0 ? 6 : 3, 6);
            ASSERT_NE(placed[i], nullptr);
            placed[i]->hitPoints = k.hitPoints;
            placed[i]->hazardCooldown = k.cooldown;
            twins[i] = std::move(battle);
        }
        for (auto& twin : twins) {
            twin->step(nullptr, nullptr);
        }
        BattleRandom expected = twins[1]->rng;
        for (int d = 0; d < (k.pushed ? 4 : 0); ++d) {
            expected.next(1000);
        }
        EXPECT_EQ(twins[0]->rng.next(1 << 30), expected.next(1 << 30));
        EXPECT_EQ(placed[0]->knockedBack, k.pushed);
        EXPECT_EQ(placed[0]->hazardCooldown, k.pushed ? 20 : 4);
    }
}

TEST_F(CharacterTickTest, TheTileThePoisonAndTheDecayStillHitACharacterThatDiedThisTick) {
    // The life time ends on tick 20, a tick of the decay; the tile's count is set to strike then too. A hit
    // on the dead character counts for nothing but is still a hit of this tick (on its record).
    struct Case {
        const char* what;
        int tileX;
        int32_t regeneration;
        int32_t decay;
    };
    const Case cases[] = {
        {"damaging tile", 2, 0, 0},
        {"poison", 4, -70, 0},
        {"decay", 4, 0, 100},
        {"none of them", 4, 0, 0},
    };
    int index = 30;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        ObjectRow r = characterRow(index++, 9, 0, 4000);
        r.hasAttack = false;
        r.lifeTime = 21;
        r.regeneration = k.regeneration;
        r.decay = k.decay;
        CharacterObject* c = place(rows.add(r), 1, k.tileX, 2);
        ASSERT_NE(c, nullptr);
        for (int t = 0; t < 20; ++t) {
            battle->step(nullptr, nullptr);
        }
        ASSERT_TRUE(c->isAlive());
        c->hazardTicks = 19;
        c->healthEvents.clear(); // (those of the earlier ticks)
        battle->step(nullptr, nullptr);
        EXPECT_FALSE(c->isAlive());
        // The life time's blow, then the tile's, the poison's or the decay's.
        EXPECT_EQ(c->healthEvents.size(), k.tileX == 2 || k.regeneration < 0 || k.decay > 0 ? 2u : 1u);
        EXPECT_EQ(c->healthEvents.back().amount, c->healthEvents.size() == 2 ? 0 : c->healthEvents[0].amount);
    }
}

TEST_F(CharacterTickTest, APlayerCharacterRegeneratesOutOfCombatAndPoisonStrikesEveryTick) {
    ObjectRow bare = characterRow(1, 0, 0, 10000);
    bare.hasAttack = false; // (it does not strike the creature below)
    const ObjectRow* row = rows.add(bare);
    CharacterObject* c = place(row, 0, 4, 4);
    ASSERT_NE(c, nullptr);
    c->hitPoints = 5000;
    // Being hit is not acting: only the character's own last action holds the healing back.
    c->lastHitTick = c->lastDamagedTick = 50;
    std::vector<int32_t> losses = lossesOver(*c, 120);
    std::vector<int> healTicks;
    for (size_t t = 0; t < losses.size(); ++t) {
        if (losses[t] != 0) {
            EXPECT_EQ(losses[t], -1300); // 13 % of the maximum
            healTicks.push_back(static_cast<int>(t));
        }
    }
    EXPECT_EQ(healTicks, (std::vector<int>{60, 80, 100}));
    // The healing is the player's own, on its statistics.
    const BattlePlayer* player = battle->getPlayer(c->owner);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->statTotal(kStatHealing), 3900);
    EXPECT_EQ(player->statTotal(kStatHealedSelf), 3900);
    // A creature whose row regenerates a negative amount is poisoned on every tick once the first period
    // has passed (the healing step's tick never moves).
    ObjectRow sick = characterRow(2, 9, 0, 10000);
    sick.regeneration = -70;
    sick.hasAttack = false;
    CharacterObject* creature = place(rows.add(sick), 1, 7, 1);
    ASSERT_NE(creature, nullptr);
    losses = lossesOver(*creature, 20);
    EXPECT_EQ(std::count(losses.begin(), losses.end(), 70), 20);
}

TEST_F(CharacterTickTest, LifeTimeAndDecayEndACharacterThroughTheDamageItsProtectionCannotStop) {
    ObjectRow shortLived = characterRow(1, 9, 0, 4000);
    shortLived.lifeTime = 5;
    shortLived.hasAttack = false;
    CharacterObject* c = place(rows.add(shortLived), 1, 1, 1);
    ASSERT_NE(c, nullptr);
    c->protectTicks = 100; // untargetable: ordinary damage would not pass
    ObjectRow decaying = characterRow(2, 9, 0, 4000);
    decaying.decay = 100; // a tenth of the maximum each second
    decaying.hasAttack = false;
    CharacterObject* d = place(rows.add(decaying), 1, 1, 7);
    ASSERT_NE(d, nullptr);
    for (int t = 0; t < 4; ++t) {
        battle->step(nullptr, nullptr);
    }
    EXPECT_TRUE(c->isAlive());
    battle->step(nullptr, nullptr);
    EXPECT_FALSE(c->isAlive());
    for (int t = 5; t < 41; ++t) {
        battle->step(nullptr, nullptr);
    }
    // Ticks 0, 20 and 40: placed before the battle without a start delay, it does not appear for a tick.
    EXPECT_EQ(d->hitPoints, 4000 - 3 * 400);
}

TEST_F(CharacterTickTest, TheDamageFlagsDecideWhetherAHitPasses) {
    struct Case {
        const char* what;
        int spawnProtected; // 1: the target is protected
        int invulnerable;   // ticks: untargetable while above 0
        int reduction;      // percent, with a running reduction
        bool ended;
        DamageFlags flags;
        int attacker;
        int envPercent;
        int expectLoss; // of 1000 damage; -1: refused
    };
    DamageFlags raw;
    raw.raw = true;
    DamageFlags through;
    through.ignoreUntargetable = true;
    const Case cases[] = {
        {"plain", 0, 0, 0, false, {}, 1, 0, 1000},
        {"protected at spawn", 1, 0, 0, false, {}, 1, 0, -1},
        {"protected, raw", 1, 0, 0, false, raw, 1, 0, 1000},
        {"untargetable", 0, 5, 0, false, {}, 1, 0, -1},
        {"untargetable, let through", 0, 5, 0, false, through, 1, 0, 1000},
        {"reduced by 30 %", 0, 0, 30, false, {}, 1, 0, 700},
        {"reduced fully", 0, 0, 100, false, {}, 1, 0, -1},
        {"reduced, raw", 0, 0, 30, false, raw, 1, 0, 1000},
        {"battle over", 0, 0, 0, true, {}, 1, 0, -1},
        {"environment at 40 %", 0, 0, 0, false, {}, -1, 40, 400},
        {"a player at 40 %", 0, 0, 0, false, {}, 1, 40, 1000},
        {"environment, share 0 read as 100", 0, 0, 0, false, {}, -1, 0, 1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        ObjectRow targetRow = characterRow(1, 0, 0, 5000);
        targetRow.environmentDamagePercent = k.envPercent;
        CharacterObject* target = place(rows.add(targetRow), 0, 4, 4);
        place(rows.add(characterRow(2)), 1, 4, 1);
        ASSERT_NE(target, nullptr);
        target->spawnProtected = k.spawnProtected != 0;
        target->invulnerableTicks = k.invulnerable;
        target->reductionTicks = k.reduction > 0 ? 10 : 0;
        target->reductionPercent = k.reduction > 0 ? k.reduction : -1;
        battle->ended = k.ended;
        const bool applied = battle->takeDamage(*target, k.attacker, 1000, 0, 0, k.flags);
        EXPECT_EQ(applied, k.expectLoss >= 0);
        EXPECT_EQ(5000 - target->hitPoints, std::max(0, k.expectLoss));
        if (applied && k.attacker >= 0) {
            EXPECT_EQ(target->lastAttackerIndex, k.attacker);
        }
    }
}

TEST_F(CharacterTickTest, TheBossOfVariantsThreeAndSevenCountsAsTheEnvironment) {
    Battle seven(7, 8, 3);
    seven.addPlayer(makePlayer(0, false, nullptr));
    seven.addPlayer(makePlayer(0, false, nullptr));
    seven.addPlayer(makePlayer(1, false, nullptr));
    EXPECT_TRUE(seven.isEnvironmentOrBoss(-1));
    EXPECT_TRUE(seven.isEnvironmentOrBoss(2));
    EXPECT_FALSE(seven.isEnvironmentOrBoss(1));
    EXPECT_FALSE(battle->isEnvironmentOrBoss(0));
}

TEST_F(CharacterTickTest, ALinkEndsWhenItsTimeRunsOutOrTheSteeredCharacterIsWornDown) {
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 10000));
    CharacterObject* c = place(row, 0, 4, 4);
    ASSERT_NE(c, nullptr);
    BattlePlayer* owner = battle->getPlayer(0);
    c->moveTo(7 * 300, 7 * 300, false, 0);
    ASSERT_GT(c->arrivalTick, 3);
    c->linkTicks = 3;
    c->linkSourceIndex = 5;
    owner->teamOverride = 1;
    c->linkHealthLimit = 50;
    battle->step(nullptr, nullptr);
    battle->step(nullptr, nullptr);
    EXPECT_EQ(c->linkTicks, 1);
    EXPECT_EQ(owner->teamOverride, 1);
    battle->step(nullptr, nullptr);
    EXPECT_EQ(c->linkTicks, 0);
    EXPECT_EQ(c->linkSourceIndex, -1);
    EXPECT_EQ(owner->teamOverride, -1);
    EXPECT_LT(c->arrivalTick, battle->tick); // the movement stopped
    // Worn down to the limit: the steering ends at once.
    c->linkTicks = 100;
    owner->teamOverride = 1;
    c->hitPoints = 5000;
    battle->step(nullptr, nullptr);
    EXPECT_EQ(c->linkTicks, 0);
    EXPECT_EQ(owner->teamOverride, -1);
}

TEST_F(CharacterTickTest, OnlyTheLinkedCharacterEndsItsOwnersSteering) {
    // The owner's other characters hold no link: their tick leaves the steering alone. An exempt row's
    // link counts down like any other (the carried damage keeps its own count).
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 10000));
    ObjectRow exemptRow = characterRow(2, 9, 0, 10000);
    exemptRow.exempt = true;
    exemptRow.hasAttack = false;
    CharacterObject* linked = place(row, 0, 4, 4);
    ASSERT_NE(linked, nullptr);
    CharacterObject* other = battle->placeCharacter(0, rows.add(exemptRow), 2 * 300 + 150, 2 * 300 + 150);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->owner, linked->owner);
    BattlePlayer* owner = battle->getPlayer(linked->owner);
    linked->linkTicks = 10;
    linked->linkSourceIndex = 5;
    owner->teamOverride = 1;
    other->linkTicks = 2;
    other->linkSourceIndex = 5;
    for (int t = 0; t < 3; ++t) {
        battle->step(nullptr, nullptr);
    }
    EXPECT_EQ(other->linkTicks, 0);
    EXPECT_EQ(other->linkSourceIndex, -1);
    // The exempt character's link ended and cleared the steering; set it again: the unlinked one no
    // longer touches it.
    owner->teamOverride = 1;
    battle->step(nullptr, nullptr);
    EXPECT_EQ(owner->teamOverride, 1);
    EXPECT_EQ(linked->linkTicks, 6);
}

TEST_F(CharacterTickTest, ARegenerationPerkRaisesTheStepByItsRowsPercentage) {
    const ObjectRow* row = rows.add(characterRow(1, 0, 0, 10000));
    CharacterObject* c = place(row, 0, 4, 4);
    ASSERT_NE(c, nullptr);
    c->perkEffects.push_back({1, false, 0, 50});
    c->hitPoints = 5000;
    const std::vector<int32_t> losses = lossesOver(*c, 61);
    EXPECT_EQ(losses.back(), -1950); // 13 % of the maximum, and half of that again
    EXPECT_EQ(c->perkEffects[0].displayValue, 10);
}

TEST_F(CharacterTickTest, APerkUnderMinusAHundredPercentTurnsAPlayersRegenerationIntoPoison) {
    struct Case {
        int32_t percent;
        std::vector<int32_t> lastLosses; // of ticks 58, 59 and 60
    };
    const Case cases[] = {
        {-100, {0, 0, 0}},          // nothing left to heal
        {-150, {650, 650, 650}},    // -650 a step: poison on every tick, even so soon after the spawn
        {-200, {1300, 1300, 1300}}, // exactly the amount turned round
    };
    int index = 40;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.percent);
        SetUp();
        CharacterObject* c = place(rows.add(characterRow(index++, 0, 0, 100000)), 0, 4, 4);
        ASSERT_NE(c, nullptr);
        c->maxHitPoints = 10000;
        c->perkEffects.push_back({1, false, 0, k.percent});
        const std::vector<int32_t> losses = lossesOver(*c, 61);
        EXPECT_EQ(std::vector<int32_t>(losses.end() - 3, losses.end()), k.lastLosses);
    }
}

TEST_F(CharacterTickTest, TheTickKeepsTheLastPositionsAndAPushedCharacterMayFaceAway) {
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 10000));
    CharacterObject* c = place(row, 0, 1, 4);
    ASSERT_NE(c, nullptr);
    c->moveTo(7 * 300 + 150, 4 * 300 + 150, false, 0);
    std::vector<IntPoint> starts;
    for (int t = 0; t < 5; ++t) {
        starts.push_back({c->x, c->y});
        battle->step(nullptr, nullptr);
    }
    ASSERT_EQ(c->positionCount, 4);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c->positionHistory[i].x, starts[4 - i].x) << i; // the newest first
    }
    EXPECT_GT(c->moveDirection.x, 250); // walking east, 256 long
    EXPECT_EQ(c->moveAngle, c->facingAngle);
    // Pushed 600 units east while facing away: the heading turns half round, and the walking character
    // faces it, back to the push.
    c->faceAwayWhilePushed = true;
    knockback(*c, c->x - 300, c->y, 100, false, false, false, true, 0, false, false, false, 0, 0);
    ASSERT_TRUE(c->knockedBack);
    battle->step(nullptr, nullptr);
    ASSERT_TRUE(c->knockedBack);
    ASSERT_EQ(c->actionState, 1);
    EXPECT_EQ(c->moveAngle, (fixedAtan2(1, 0) + 180) % 360);
    EXPECT_EQ(c->facingAngle, c->moveAngle);
}

TEST_F(CharacterTickTest, TheClosingZoneStrikesWithTheRowsShareOfDamageWithoutAttacker) {
    for (const int share : {0, 50}) {
        SCOPED_TRACE(share);
        battle = std::make_unique<Battle>(6, 6, 10);
        battle->startDelayActive = false;
        ASSERT_TRUE(battle->loadTileMap(kinds, openText(9, 9), {}));
        ObjectRow row = characterRow(1, 0, 0, 10000);
        row.environmentDamagePercent = share;
        row.hasAttack = false; // (the two do not strike each other)
        CharacterObject* c = place(rows.add(row), 0, 0, 4); // on the edge column: outside from tick 540
        ASSERT_NE(c, nullptr);
        ObjectRow rival = characterRow(2, 0, 0, 10000);
        rival.hasAttack = false;
        ASSERT_NE(place(rows.add(rival), 1, 4, 4), nullptr); // a rival keeps it going
        battle->tick = 540;
        const std::vector<int32_t> losses = lossesOver(*c, 20);
        EXPECT_EQ(losses.back(), share == 0 ? 1000 : 500);
        EXPECT_EQ(std::count(losses.begin(), losses.end(), 0), 19);
    }
}

TEST_F(CharacterTickTest, TheAbilityMeterStepDependsOnItsKindAndTheActionState) {
    AbilityRowInfo first;
    first.globalId = 20000001;
    first.uses = 1;
    AbilityRowInfo spin;
    spin.globalId = 20000002;
    spin.movementKind = 15;
    ObjectRow base = characterRow(1, 0, 0, 10000);
    base.hasAttack = false;
    base.abilities[0] = first;
    base.abilities[1] = spin;
    const ObjectRow* row = rows.add(base);
    struct Case {
        int kind;
        int state;
        bool firstFull;
        int spinLeftMs; // the second slot's active time (0: not active)
        int expected;   // meterValue after one tick, from 400 of 1,000
    };
    const Case cases[] = {
        {2, 0, false, 0, 450},  {6, 1, false, 0, 450},  {2, 4, false, 0, 400},  {1, 0, true, 0, 450},
        {1, 0, false, 0, 400},  {10, 0, false, 0, 450}, {10, 1, false, 0, 0},   {10, 3, false, 0, 0},
        {10, 2, false, 0, 400}, {7, 0, false, 700, 700}, {7, 0, false, 0, 0},    {7, 4, false, 700, 400},
        {3, 0, true, 0, 400},
    };
    int tileX = 0;
    for (const Case& k : cases) {
        CharacterObject* c = place(row, 0, tileX % 8 + 1, tileX / 8 + 1);
        ++tileX;
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->abilities.size(), 2u);
        c->meterKind = k.kind;
        c->meterMax = 1000;
        c->meterValue = 400;
        c->actionState = k.state;
        c->abilities[0].charge = k.firstFull ? 1000 : 500;
        c->abilities[1].activeTime = k.spinLeftMs;
        c->tickTimers();
        EXPECT_EQ(c->meterValue, k.expected) << "kind " << k.kind << " state " << k.state;
    }
}

TEST_F(CharacterTickTest, TheFirstTickSchedulesThePeriodicActionsWithOneDraw) {
    ObjectRow idle = characterRow(1, 9, 0, 4000);
    idle.hasAttack = false;
    CharacterObject* c = place(rows.add(idle), 1, 1, 1);
    ASSERT_NE(c, nullptr);
    BattleRandom reference = battle->rng;
    const int32_t expected = 110 - 10 + reference.next(20);
    c->tickTimers();
    EXPECT_EQ(c->nextThinkTick, expected);
    EXPECT_EQ(battle->random(1000), reference.next(1000)); // exactly one draw
    c->tickTimers();
    EXPECT_EQ(c->nextThinkTick, expected);
}

TEST_F(CharacterTickTest, APlayerCharacterCountsItsTicksOfPlayAfterTheIntro) {
    const ObjectRow* row = rows.add(characterRow(1, 0, 0, 10000));
    CharacterObject* c = place(row, 0, 4, 4);
    ObjectRow creatureRow = characterRow(2, 9, 0, 10000);
    creatureRow.hasAttack = false;
    CharacterObject* creature = place(rows.add(creatureRow), 1, 6, 1);
    ASSERT_TRUE(c && creature);
    const BattlePlayer* owner = battle->getPlayer(0);
    const int32_t intro = battle->getIntroTicks();
    battle->tick = intro - 2;
    for (int i = 0; i < 5; ++i) {
        battle->step(nullptr, nullptr); // ticks intro - 2 .. intro + 2
    }
    EXPECT_EQ(owner->statValue(kStatPlayTicks, row->globalId), 2);
    EXPECT_EQ(battle->getPlayer(1)->statValue(kStatPlayTicks, creature->row->globalId), 0); // not a player character
}

TEST_F(CharacterTickTest, ADelayedDeathLeavesTheDeathObjectWithTheDamageOfItsRow) {
    battle->rowCache = &rows;
    ObjectRow fire = otherRow(17, 1, 2);
    fire.durationMs = 2000;
    fire.damage = 77;
    const ObjectRow* fireRow = rows.add(fire);
    struct Case {
        int speed;
        bool fullDamage;
        int damage;
        int charge;
    };
    // Damage column 200, bonus damage 100, bonus percentage 50: (100 + 200) + 150. A row that does not
    // move forward (speed 0 or below) leaves the death object's own damage.
    const Case cases[] = {{600, true, 450, 200}, {600, false, 450, 0}, {0, true, 77, 0}, {-600, true, 77, 0}};
    int index = 1;
    for (const Case& k : cases) {
        ObjectRow doomed = characterRow(index, 9, k.speed, 4000);
        doomed.damage = 200;
        doomed.areaRowId = fireRow->globalId;
        CharacterObject* c = place(rows.add(doomed), 1, 2 * index, 6);
        ++index;
        ASSERT_NE(c, nullptr);
        c->bonusDamage = 100;
        c->damageBonusPercent = 50;
        c->fullDamage = k.fullDamage;
        c->delayedDeathTick = battle->tick + 1;
        const size_t areasBefore = battle->objects.type2Objects().size();
        battle->step(nullptr, nullptr);
        EXPECT_TRUE(c->isAlive());
        battle->step(nullptr, nullptr);
        EXPECT_FALSE(c->isAlive());
        EXPECT_EQ(c->delayedDeathTick, 0);
        ASSERT_EQ(battle->objects.type2Objects().size(), areasBefore + 1);
        const auto* area = static_cast<const GameObjectType2*>(battle->objects.type2Objects().back());
        EXPECT_EQ(area->x, c->x);
        EXPECT_EQ(area->y, c->y);
        EXPECT_EQ(area->team, 1);
        EXPECT_EQ(area->damage, k.damage) << "speed " << k.speed;
        EXPECT_EQ(area->charge, k.charge) << "speed " << k.speed;
        EXPECT_EQ(area->sourceObject, c); // the character's own blast, an attack of kind 2
        EXPECT_EQ(area->sourceKind, 2);
        EXPECT_EQ(area->areaEndTick - area->areaStartTick, 40); // started by its spawn
    }
}

TEST_F(CharacterTickTest, AMovingCharacterWithADeathObjectDiesWhenAnEnemyTouchesItsReach) {
    battle->rowCache = &rows;
    ObjectRow blast = otherRow(17, 1, 2);
    blast.size = 400; // with the enemy's radius 120: reach 120 + 400 - 300 = 220
    const ObjectRow* blastRow = rows.add(blast);
    ObjectRow bomberRow = characterRow(1, 9, 300, 4000);
    bomberRow.hasAttack = false;
    bomberRow.areaRowId = blastRow->globalId;
    const ObjectRow* bomber = rows.add(bomberRow);
    ObjectRow standing = bomberRow;
    standing.globalId += 1;
    standing.speed = 0;
    const ObjectRow* standingBomber = rows.add(standing);
    ObjectRow targetRow = characterRow(3, 0, 0, 100000);
    targetRow.hasAttack = false;
    const ObjectRow* enemyRow = rows.add(targetRow);
    struct Case {
        const ObjectRow* row;
        int dx, dy;
        int enemyTeam;
        bool dies;
    };
    const Case cases[] = {
        {bomber, 220, 0, 0, true},           {bomber, 221, 0, 0, false},  {bomber, 155, 155, 0, true},
        {bomber, 156, 156, 0, false},        {bomber, 100, 0, 1, false}, // its own team
        {standingBomber, 100, 0, 0, false}, // does not move
    };
    for (const Case& k : cases) {
        SetUp();
        battle->rowCache = &rows;
        CharacterObject* c = place(k.row, 1, 4, 4);
        ASSERT_NE(c, nullptr);
        CharacterObject* enemy = place(enemyRow, k.enemyTeam, 4, 4);
        ASSERT_NE(enemy, nullptr);
        enemy->setPosition(c->x + k.dx, c->y + k.dy, 0);
        enemy->protectionStartTick = -1000;
        c->actionState = 0;
        c->actionLock = 100;
        c->contactSelfDestruct();
        EXPECT_EQ(!c->isAlive(), k.dies) << k.dx << "," << k.dy << " team " << k.enemyTeam;
        EXPECT_TRUE(enemy->isAlive());
    }
}

TEST_F(CharacterTickTest, ACharacterPlacedDuringTheBattleAppearsForNineteenTicksWithItsPathHeld) {
    battle->tick = 100;
    ObjectRow creatureRow = characterRow(1, 9, 600, 4000);
    creatureRow.hasAttack = false;
    struct Case {
        const ObjectRow* row;
        int appearingTicks;
    };
    const Case cases[] = {{rows.add(creatureRow), 19}, {rows.add(characterRow(2, 0, 600, 4000)), 0}};
    for (const Case& k : cases) {
        CharacterObject* c = place(k.row, 1, 2, 2);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->spawnTick, battle->tick);
        c->protectionStartTick = -1000;
        c->moveTo(6 * 300 + 150, 2 * 300 + 150, false, 0);
        const int32_t startX = c->x;
        int appearing = 0;
        for (int t = 0; t < 25; ++t) {
            battle->step(nullptr, nullptr);
            if (c->actionState == 4) {
                ++appearing;
                EXPECT_EQ(c->x, startX) << t; // the path waits
            }
        }
        EXPECT_EQ(appearing, k.appearingTicks) << "row kind " << k.row->kind;
        EXPECT_GT(c->x, startX); // and is walked afterwards
    }
}

TEST_F(CharacterTickTest, InModeFiveAPlayerCharacterAppearsUnlessItIsProtected) {
    Battle five(localVariantOfMode(5), 5, getModePlayerCount(5));
    five.startDelayActive = false;
    ASSERT_TRUE(five.loadTileMap(kinds, openText(9, 9), {}));
    five.tick = 100;
    const ObjectRow* hero = rows.add(characterRow(1, 0, 600, 4000));
    five.addPlayer(makePlayer(0, false, hero));
    CharacterObject* c = five.placeCharacter(0, hero, 1050, 1050);
    ASSERT_NE(c, nullptr);
    c->spawnProtected = false;
    EXPECT_TRUE(c->isAppearing(118));
    EXPECT_FALSE(c->isAppearing(119));
    c->spawnProtected = true;
    EXPECT_FALSE(c->isAppearing(118));
    c->spawnProtected = false;
    c->skipSpawnDelay = true;
    EXPECT_FALSE(c->isAppearing(100));
}

TEST_F(CharacterTickTest, AStunWearsOffAndAHeldCharacterStaysBesideItsHolder) {
    ObjectRow idleRow = characterRow(1, 9, 0, 4000); // (standing: a creature that moves would wander)
    idleRow.hasAttack = false;
    const ObjectRow* idle = rows.add(idleRow);
    CharacterObject* stunnedOne = place(idle, 1, 1, 1);
    CharacterObject* holder = place(idle, 0, 4, 4);
    CharacterObject* held = place(idle, 1, 6, 6);
    ASSERT_TRUE(stunnedOne && holder && held);
    stunnedOne->stunned = true;
    stunnedOne->stunTicks = 3;
    holder->moveAngle = 0;
    held->heldBy = holder;
    held->holdAngle = 90;
    for (int t = 0; t < 3; ++t) {
        EXPECT_TRUE(stunnedOne->stunned) << t;
        battle->step(nullptr, nullptr);
        EXPECT_EQ(held->x, holder->x);
        EXPECT_EQ(held->y, holder->y + 240); // both radii, at 90 degrees from the holder's heading
    }
    EXPECT_FALSE(stunnedOne->stunned);
    EXPECT_EQ(stunnedOne->stunTicks, 0);
    stunnedOne->stunned = true; // a stun without ticks ends on the next tick
    battle->step(nullptr, nullptr);
    EXPECT_FALSE(stunnedOne->stunned);
    holder->hitPoints = 0;
    battle->step(nullptr, nullptr);
    EXPECT_EQ(held->heldBy, nullptr); // a dead holder lets go
}

TEST_F(CharacterTickTest, TheHeadingOfASlantedStepComesFromThePathPointBehindIt) {
    battle->tick = 10; // (the facing counts as just set on tick 0)
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 10000));
    CharacterObject* c = place(row, 0, 3, 3);
    ASSERT_NE(c, nullptr);
    c->setPosition(1000, 1000, 0);
    c->setStraightPath(1300, 2000);
    c->startTick = battle->tick;
    c->arrivalTick = battle->tick + 50;
    const int32_t heading = fixedAtan2(300, 1000);
    for (int t = 0; t < 45; ++t) {
        battle->step(nullptr, nullptr);
        if (t >= 15) { // far enough from the path's start for the rounding to vanish
            ASSERT_EQ(c->moveAngle, heading) << t; // the rounded single steps of ~21 units would wobble
        }
    }
}

TEST_F(CharacterTickTest, SeekingCreaturesHeadForTheirTargetEveryElevenTicks) {
    const ObjectRow* hero = rows.add(characterRow(1, 0, 0, 10000));
    struct Case {
        int kind;
        int playerTile; // the player character on the diagonal tile (n, n)
        bool moves;
        int towardX, towardY; // where it heads (up to 300 units off on each axis)
        bool seeks = true;
    };
    const Case cases[] = {
        {20, 2, true, 750, 750},        // kind 20: the player character near its home
        {20, 7, true, 750, 450},        // nobody near its home: back home
        {8, 2, true, 750, 750},         // kind 8 within 24 sub-tiles
        {8, 8, false, 0, 0},            // ... and not beyond
        {9, 2, true, 450, 450, false},  // other kinds do not seek: they wander about where they stand
    };
    int index = 2;
    for (const Case& k : cases) {
        SetUp();
        ObjectRow seekerRow = characterRow(index++, k.kind, 600, 4000);
        seekerRow.hasAttack = false;
        CharacterObject* seeker = place(rows.add(seekerRow), 1, 1, 1);
        CharacterObject* player = place(hero, 0, k.playerTile, k.playerTile);
        ASSERT_TRUE(seeker && player);
        player->protectionStartTick = -1000;
        seeker->homeX = 750; // 300 units from the tile (2, 2)
        seeker->homeY = 450;
        battle->tick = 200;
        seeker->nextThinkTick = 150;
        battle->step(nullptr, nullptr);
        EXPECT_EQ(!seeker->pathX.empty(), k.moves) << "kind " << k.kind << " player tile " << k.playerTile;
        if (!k.moves || seeker->pathX.empty()) {
            continue;
        }
        EXPECT_LE(std::abs(seeker->pathX.front() - k.towardX), 300) << k.kind;
        EXPECT_LE(std::abs(seeker->pathY.front() - k.towardY), 300) << k.kind;
        if (!k.seeks) {
            EXPECT_EQ(seeker->nextThinkTick, 150);
            continue;
        }
        EXPECT_EQ(seeker->nextThinkTick, 200);
        for (int t = 0; t < 10; ++t) {
            battle->step(nullptr, nullptr); // ticks 201 .. 210: no new order
        }
        EXPECT_EQ(seeker->nextThinkTick, 200);
        battle->step(nullptr, nullptr); // tick 211
        EXPECT_EQ(seeker->nextThinkTick, 211);
    }
}

TEST_F(CharacterTickTest, AStandingCharacterDropsAPushOrDashThatHasNoPathLeft) {
    for (const bool walking : {false, true}) {
        SCOPED_TRACE(walking);
        SetUp();
        const ObjectRow* row = rows.add(characterRow(1, 0, 600, 4000));
        CharacterObject* c = place(row, 0, 1, 4);
        CharacterObject* other = place(row, 1, 7, 1);
        ASSERT_NE(other, nullptr);
        if (walking) {
            c->moveTo(7 * 300 + 150, 4 * 300 + 150, false, 0);
        }
        // A push that never got a path would otherwise keep the character busy for good.
        c->knockedBack = true;
        c->pushEnded = c->knockbackImmune = c->overWallsPush = true;
        c->dashElapsed = 5;
        c->dashTarget = other;
        ASSERT_TRUE(c->isBusy());
        battle->step(nullptr, nullptr);
        EXPECT_EQ(c->isBusy(), walking);
        EXPECT_EQ(c->knockedBack, walking);
        EXPECT_EQ(c->pushEnded, walking);
        EXPECT_EQ(c->knockbackImmune, walking);
        EXPECT_EQ(c->overWallsPush, walking);
        EXPECT_EQ(c->dashTarget, walking ? other : nullptr);
    }
}

TEST_F(CharacterTickTest, AnAbilityThatHoldsTheFacingKeepsAWalkerFromTurning) {
    struct Case {
        int32_t facing;
        bool turns;
    };
    for (const Case& k : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(k.facing);
        SetUp();
        AbilityRowInfo held;
        held.globalId = 20000001;
        held.type = 6;
        held.durationMs = 5000;
        held.keepsMoving = true;
        held.facing = k.facing;
        ObjectRow walkerRow = characterRow(1, 0, 600, 4000);
        walkerRow.hasAttack = false;
        walkerRow.abilities[0] = held;
        CharacterObject* c = place(rows.add(walkerRow), 0, 1, 4);
        ASSERT_NE(c, nullptr);
        c->abilities[0].activeTime = 5000;
        c->facingAngle = c->moveAngle = 90;
        battle->tick = 10; // the facing was set long ago
        c->moveTo(7 * 300 + 150, 4 * 300 + 150, false, 0);
        battle->step(nullptr, nullptr);
        battle->step(nullptr, nullptr);
        EXPECT_GT(c->x, 1 * 300 + 150); // it walks east either way
        EXPECT_EQ(c->moveAngle, k.turns ? 0 : 90);
        EXPECT_EQ(c->facingAngle, k.turns ? 0 : 90);
    }
}

TEST_F(CharacterTickTest, ASpinningAbilityCarriesTheCharacterTowardsItsAimAndLiftsIt) {
    AbilityRowInfo spin;
    spin.globalId = 20000001;
    spin.type = 5;
    spin.uses = 1;
    spin.movementKind = 15;
    spin.spinSpeed = 600; // 30 units a tick
    spin.durationMs = 2000;
    spin.keepsMoving = true; // a move order does not stop it
    ObjectRow spinnerRow = characterRow(1, 0, 600, 4000);
    spinnerRow.hasAttack = false;
    spinnerRow.abilities[0] = spin;
    CharacterObject* c = place(rows.add(spinnerRow), 0, 2, 4);
    ASSERT_NE(c, nullptr);
    battle->tick = 10;
    c->castTime = 50;
    EXPECT_FALSE(c->useAbility(0, c->x + 1000, c->y)); // not while casting
    c->castTime = 0;
    ASSERT_TRUE(c->useAbility(0, c->x + 1000, c->y));
    EXPECT_EQ(c->spinAngle, 0);
    EXPECT_EQ(c->spinGoalAngle, -1);
    ASSERT_TRUE(c->isSpinning());
    const int32_t startX = c->x;
    const int32_t startY = c->y;
    int32_t lastHeight = 0;
    for (int t = 0; t < 5; ++t) {
        battle->step(nullptr, nullptr);
        EXPECT_EQ(c->x, startX + 30 * (t + 1)) << t;
        EXPECT_EQ(c->y, startY);
        EXPECT_EQ(c->facingAngle, 0);
        EXPECT_GE(c->z, lastHeight); // rising during its first second
        lastHeight = c->z;
    }
    EXPECT_GT(lastHeight, 0);
    // A move order while spinning times the path and makes the first order's two wander draws.
    c->wanderPointTimer = -1;
    ASSERT_TRUE(c->isSpinning());
    BattleRandom expected = battle->rng;
    expected.next(901);
    expected.next(901);
    c->moveTo(c->x, c->y + 900, false, 0);
    EXPECT_EQ(c->startTick, battle->tick);
    EXPECT_GT(c->arrivalTick, battle->tick);
    EXPECT_EQ(c->wanderPointTimer, 10);
    EXPECT_EQ(battle->rng.next(1000000), expected.next(1000000));
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(CharacterPetTest, APetHoldsItsFireWhileItsLeaderHidesOutOfTheFight) {
    struct Case {
        const char* name;
        bool leaderInCover;
        bool leaderFighting;
        bool fires;
    };
    const Case cases[] = {
        {"leader in the open", false, false, true},
        {"leader hiding", true, false, false},
        {"leader fighting from cover", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = openText(15, 15);
        text[3 * 16 + 3] = 'b';
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        Battle battle(1, 1, 6);
        battle.rowCache = &rows;
        battle.startDelayActive = false;
        ASSERT_TRUE(battle.loadTileMap(kinds, text, {}));
        ObjectRow shot = otherRow(6, 1);
        shot.flightSpeed = 200;
        const ObjectRow* shotRow = rows.add(shot);
        ObjectRow calm = characterRow(1, 0, 600, 10000);
        calm.hasAttack = false;
        ObjectRow petRow = characterRow(2, 2, 0, 10000);
        petRow.projectileId = shotRow->globalId;
        petRow.damage = 100;
        petRow.reloadMs = 500;
        const ObjectRow* calmRow = rows.add(calm);
        battle.addPlayer(makePlayer(0, false, calmRow));
        battle.addPlayer(makePlayer(1, false, calmRow));
        const int32_t leaderY = c.leaderInCover ? 3 * 300 + 150 : 5 * 300 + 150;
        CharacterObject* leader = battle.placeCharacter(0, calmRow, 3 * 300 + 150, leaderY);
        CharacterObject* pet = battle.placeCharacter(0, rows.add(petRow), 4 * 300 + 150, 4 * 300 + 150);
        CharacterObject* enemy = battle.placeCharacter(1, calmRow, 7 * 300 + 150, 6 * 300 + 150);
        ASSERT_NE(enemy, nullptr);
        pet->leaderId = leader->id;
        for (int t = 0; t < 40; ++t) {
            if (c.leaderFighting) {
                leader->lastCombatTick = battle.getTick();
            }
            battle.step(nullptr, nullptr);
        }
        EXPECT_EQ(!battle.objects.projectiles().empty(), c.fires);
        if (!c.fires) {
            EXPECT_FALSE(pet->hasTarget);
        }
    }
}

TEST(CharacterPetTest, AFarLeaderCallsAWalkingPetBackAsItFires) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    Battle battle(1, 1, 6);
    battle.rowCache = &rows;
    battle.startDelayActive = false;
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(15, 15), {}));
    ObjectRow shot = otherRow(6, 1);
    shot.flightSpeed = 200;
    const ObjectRow* shotRow = rows.add(shot);
    ObjectRow calm = characterRow(1, 0, 600, 10000);
    calm.hasAttack = false;
    ObjectRow petRow = characterRow(2, 2, 600, 10000);
    petRow.projectileId = shotRow->globalId;
    petRow.damage = 100;
    petRow.reloadMs = 500;
    const ObjectRow* calmRow = rows.add(calm);
    battle.addPlayer(makePlayer(0, false, calmRow));
    battle.addPlayer(makePlayer(1, false, calmRow));
    const IntPoint leaderAt{2 * 300 + 150, 12 * 300 + 150};
    CharacterObject* leader = battle.placeCharacter(0, calmRow, leaderAt.x, leaderAt.y);
    CharacterObject* pet = battle.placeCharacter(0, rows.add(petRow), 4 * 300 + 150, 3 * 300 + 150);
    ASSERT_NE(battle.placeCharacter(1, calmRow, 8 * 300 + 150, 3 * 300 + 150), nullptr);
    pet->leaderId = leader->id;
    int t = 0;
    for (; t < 60 && battle.objects.projectiles().empty(); ++t) {
        if (pet->arrivalTick < battle.getTick() + 2) {
            pet->moveTo(12 * 300 + 150, pet->y > 1500 ? 1 * 300 + 150 : 6 * 300 + 150, false, 0); // keep it walking
        }
        battle.step(nullptr, nullptr);
    }
    ASSERT_FALSE(battle.objects.projectiles().empty());
    EXPECT_FALSE(pet->hasTarget);
    ASSERT_FALSE(pet->pathX.empty());
    EXPECT_LE(std::abs(pet->pathX.front() - leaderAt.x), 450);
    EXPECT_LE(std::abs(pet->pathY.front() - leaderAt.y), 450);
}

TEST(CharacterMoveOrderTest, AnUnreachableDestinationIsReplacedByTheNearestReachedSubTileOnlyWhenAsked) {
    // Both layouts wall the destination, the middle of tile (7, 7), off from the character at tile (2, 2):
    // a solid block of walls over the tiles 6..8, or a ring of walls round them with a free inside that
    // no route reaches.
    const auto layout = [](bool ring) {
        std::string text = openText(11, 11);
        const int lo = ring ? 5 : 6;
        const int hi = ring ? 9 : 8;
        for (int r = lo; r <= hi; ++r) {
            for (int col = lo; col <= hi; ++col) {
                if (!ring || r == lo || r == hi || col == lo || col == hi) {
                    text[static_cast<size_t>(r * 12 + col)] = '#';
                }
            }
        }
        return text;
    };
    struct Case {
        const char* what;
        bool ring;
        bool otherSearchFirst; // another character's route is searched just before the order
        bool retryNearest;
        bool moves;
        IntPoint end; // the destination waypoint when it moves
    };
    // The search from (2, 2) reaches nearest to sub-tile (22, 22) straight above the walls, one sub-tile
    // of room off them: the first of the two equally near sub-tiles (above and to the left) in the
    // grid's order.
    const Case cases[] = {
        {"a block, no retry", false, false, false, false, {}},
        {"a block", false, false, true, true, {2250, 1650}},
        {"a block after another search", false, true, true, true, {2250, 1650}},
        {"a walled-in inside, no retry", true, false, false, false, {}},
        {"a walled-in inside", true, false, true, true, {2250, 1350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        Battle battle(1, 1, 6);
        battle.startDelayActive = false;
        ASSERT_TRUE(battle.loadTileMap(kinds, layout(c.ring), {}));
        const ObjectRow* row = rows.add(characterRow(1, 0, 600, 10000));
        battle.addPlayer(makePlayer(0, false, row));
        CharacterObject* ch = battle.placeCharacter(0, row, 2 * 300 + 150, 2 * 300 + 150);
        ASSERT_NE(ch, nullptr);
        if (c.otherSearchFirst) {
            // A route round the block, far from the first character's destination.
            CharacterObject* other = battle.placeCharacter(0, row, 7 * 300 + 150, 4 * 300 + 150);
            ASSERT_NE(other, nullptr);
            other->moveTo(7 * 300 + 150, 10 * 300 + 150, false, 0);
            ASSERT_GT(other->pathX.size(), 2u);
        }
        ch->moveTo(7 * 300 + 150, 7 * 300 + 150, false, 0, c.retryNearest);
        EXPECT_EQ(ch->arrivalTick > battle.getTick(), c.moves);
        ASSERT_FALSE(ch->pathX.empty());
        if (c.moves) {
            EXPECT_GE(ch->pathX.size(), 2u);
            EXPECT_EQ((IntPoint{ch->pathX.front(), ch->pathY.front()}), c.end);
        } else {
            EXPECT_EQ(ch->pathX.size(), 1u); // only the current position
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The one-tick ability flag is cleared by the step while no main ability runs and no dash goes on; a
// dead character's tick clears both one-tick flags and counts its corpse ticks down.
TEST(CharacterOneTickFlags, TheStepAndTheDeadTickClearThem) {
    const TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* row = rows.add(characterRow(1, 0, 600, 10000));
    Battle battle(1, 1, 2);
    battle.startDelayActive = false;
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(9, 9), {}));
    battle.addPlayer(makePlayer(0, false, row));
    CharacterObject* c = battle.placeCharacter(0, row, 1350, 1350);
    ASSERT_NE(c, nullptr);
    c->abilityEvent = true;
    c->inDash = true;
    c->controlStep();
    EXPECT_TRUE(c->abilityEvent); // a dash keeps it
    c->inDash = false;
    c->controlStep();
    EXPECT_FALSE(c->abilityEvent);
    c->abilityEvent = c->tickEvent = true;
    c->hitPoints = 0;
    const int32_t corpse = c->corpseTicks;
    c->tick();
    EXPECT_EQ(c->corpseTicks, corpse - 1);
    EXPECT_FALSE(c->abilityEvent);
    EXPECT_FALSE(c->tickEvent);
}

} // namespace
} // namespace ql::test
