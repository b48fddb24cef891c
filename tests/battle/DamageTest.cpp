#include <gtest/gtest.h>

#include <algorithm>

#include "BattleTestSupport.h"
#include "battle/SnapshotRecords.h"

// The one damage operation and its counterpart, healing: what a hit is credited to, the super charge it
// gives, the steps that change it on its way (double damage, reductions, immunity, the last stand), and the
// per-player upkeep that reads what the hits left behind.

namespace ql::test {
namespace {

// Player 0 (team 0) with a character at (3000, 3000); player 1 (team 1) with a character of `victimRow`
// at (3000, 6000) when one is given.
struct DamageArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    std::unique_ptr<Battle> battle;
    CharacterObject* attacker = nullptr;
    CharacterObject* victim = nullptr;

    explicit DamageArena(int32_t mode, ObjectRow attackerRow = characterRow(1, 0, 600, 3000),
                         const ObjectRow* victimRow = nullptr, const PerkHolder& victimPerk = {}) {
        battle = std::make_unique<Battle>(1, mode, 6);
        battle->startDelayActive = false;
        EXPECT_TRUE(battle->loadTileMap(kinds, openText(21, 33), {}));
        const ObjectRow* own = rows.add(attackerRow);
        battle->addPlayer(makePlayer(0, false, own));
        Loadout loadout;
        loadout.character = victimRow != nullptr ? rows.add(*victimRow) : own;
        loadout.perk = victimPerk;
        battle->addPlayer(std::make_unique<BattlePlayer>(0, String("q"), -1, 1, -1, loadout, false));
        attacker = battle->placeCharacter(0, own, 3000, 3000);
        if (victimRow != nullptr) {
            victim = battle->placeCharacter(1, loadout.character, 3000, 6000);
        }
    }
    // A character of the row that is no player's own character (owner: a player index or -1).
    CharacterObject* object(const ObjectRow& row, int32_t owner, int32_t team) {
        CharacterObject* c = battle->placeCharacter(-1, rows.add(row), 6000, 6000);
        c->owner = owner;
        c->team = team;
        return c;
    }
    BattlePlayer& player(int32_t i) { return *battle->getPlayer(i); }
    int32_t hit(CharacterObject& target, int32_t damage, const PlayerHit& extra = {}) {
        PlayerHit h = extra;
        h.attacker = attacker;
        return battle->dealDamage(target, damage, 0, 0, h);
    }
};

// The damage statistics are kept per loadout: under the index of the player's current loadout, so two
// loadouts of the same character keep apart.
TEST(DamageTest, TheStatisticsOfAHitAreKeyedByThePlayersCurrentLoadout) {
    const ObjectRow targetRow = characterRow(2, 0, 600, 3000);
    DamageArena arena(1, characterRow(1, 0, 600, 3000), &targetRow);
    BattlePlayer& attacker = arena.player(0);
    attacker.addLoadout(*attacker.currentLoadoutEntry()); // the same character once more
    arena.hit(*arena.victim, 300);
    attacker.advanceLoadout();
    arena.hit(*arena.victim, 400);
    const int32_t row = attacker.currentLoadoutEntry()->character->globalId;
    EXPECT_EQ(attacker.statValue(kStatDamageDealt, 0), 300);
    EXPECT_EQ(attacker.statValue(kStatDamageDealt, 1), 400);
    EXPECT_EQ(attacker.statValue(kStatDamageDealt, row), 0);
    EXPECT_EQ(arena.player(1).statValue(kStatDamageTaken, 0), 700);
    EXPECT_EQ(attacker.statTotal(kStatDamageDealt), 700);
}

// An ally's heal leaves the healer's entry below 0; later hits add to it from there.
TEST(DamageTest, AnAttackerEntryBelowZeroSumsWithTheNextHit) {
    const ObjectRow targetRow = characterRow(2, 0, 600, 3000);
    DamageArena arena(1, characterRow(1, 0, 600, 3000), &targetRow);
    CharacterObject& v = *arena.victim;
    v.attackers.push_back({0, -500, 0});
    arena.hit(v, 100);
    ASSERT_EQ(v.attackers.size(), 1u);
    EXPECT_EQ(v.attackers[0].damage, -400);
    arena.battle->recordAttacker(v, 0, -50, nullptr);
    EXPECT_EQ(v.attackers[0].damage, -450);
}

// A hit on a character without hit points is applied: it takes the hit's records, but no credit,
// statistics or attacker entry, and a last stand does not raise it.
TEST(DamageTest, AHitOnATargetWithoutHitPointsKeepsOnlyItsRecords) {
    PerkHolder stand;
    stand.perkType = 76; // the last stand gear
    stand.values[0] = 7;
    const ObjectRow targetRow = characterRow(2, 0, 600, 3000);
    DamageArena arena(1, characterRow(1, 0, 600, 3000), &targetRow, stand);
    CharacterObject& v = *arena.victim;
    v.hitPoints = 0;
    arena.battle->tick = 40;
    DamageFlags flags;
    flags.recordAttacker = true;
    flags.recordDirection = true;
    flags.countsForStats = true;
    EXPECT_TRUE(arena.battle->takeDamage(v, 0, 300, 100, arena.attacker, 3000, 3000, nullptr, flags));
    EXPECT_EQ(v.hitPoints, 0);
    EXPECT_EQ(v.lastHitTick, 40);
    EXPECT_EQ(v.lastDamagedTick, 40);
    EXPECT_TRUE(v.attackers.empty());
    EXPECT_EQ(v.lastAttackerIndex, -1);
    EXPECT_EQ(arena.player(0).statTotal(kStatDamageDealt), 0);
    EXPECT_FALSE(arena.player(1).lastStandUsed);
}

// A class-13 object that is not a player character takes its row's reduction over any other.
TEST(DamageTest, TheClass13ReductionOfTheRowReplacesTheCharactersOwn) {
    struct Case {
        const char* what;
        int32_t ownReduction; // the character's reduction state (-1: none)
        int32_t left;
    };
    const Case cases[] = {{"the row's 20 %", -1, 5000 - 800}, {"the row's 20 % over the character's 50 %", 50, 5000 - 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(1);
        ObjectRow row = characterRow(3, 3, 0, 5000);
        row.characterClass = 13;
        row.class13ReductionPercent = 20;
        CharacterObject* t = arena.object(row, -1, 1);
        t->reductionTicks = c.ownReduction > 0 ? 100 : 0;
        t->reductionPercent = c.ownReduction;
        arena.hit(*t, 1000);
        EXPECT_EQ(t->hitPoints, c.left);
    }
}

// The hit of a player's other object names the row the player's character summons, else the attacker's
// own summon row; a player character names the player's current character.
TEST(DamageTest, TheLastAttackerRowOfAHitWithoutASourceRow) {
    struct Case {
        const char* what;
        bool byObject;       // a summon of player 0 hits, not its character
        bool entrySummons;   // player 0's character row names a summon row
        bool objectSummons;  // the summon's own row names one
        int32_t expected;    // the row index + 1 (0: nothing recorded)
    };
    const Case cases[] = {
        {"the player's character", false, true, false, 1 + 1},
        {"a summon: the character's summon row", true, true, true, 40 + 1},
        {"a summon: its own summon row", true, false, true, 41 + 1},
        {"a summon without either", true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRow own = characterRow(1, 0, 600, 3000);
        own.summonRowId = c.entrySummons ? 16000040 : 0;
        DamageArena arena(1, own);
        arena.battle->rowCache = &arena.rows;
        arena.rows.add(characterRow(40, 3));
        arena.rows.add(characterRow(41, 3));
        ObjectRow summonRow = characterRow(30, 3);
        summonRow.summonRowId = c.objectSummons ? 16000041 : 0;
        CharacterObject* summon = arena.object(summonRow, 0, 0);
        CharacterObject* t = arena.object(characterRow(5, 3, 0, 5000), -1, 1);
        DamageFlags flags;
        arena.battle->takeDamage(*t, 0, 100, 0, c.byObject ? summon : arena.attacker, 0, 0, nullptr, flags);
        EXPECT_EQ(t->lastAttackerRow, c.expected);
    }
}

TEST(DamageTest, AHitIsCreditedToTheStatisticOfWhatItHit) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t kind;  // row kind of the target
        int32_t owner; // -1: none; 1: an object of player 1 that is not its character; 2: player 1's character
        int32_t damage;
        int32_t stat3, stat5, stat14, stat15, stat34, taken9, modeDamage, rating;
    };
    const Case cases[] = {
        {"a player's character", 1, 0, 2, 400, 400, 0, 0, 0, 0, 400, 0, 100},
        {"a felling blow counts what was left, the victim all", 1, 0, 2, 5000, 3000, 0, 0, 0, 0, 5000, 0, 750 + 700},
        {"an object of kind 6", 1, 6, -1, 400, 0, 400, 0, 0, 0, 0, 0, 300},
        {"an object of kind 6 in mode 2", 2, 6, -1, 400, 0, 400, 0, 0, 400, 0, 0, 300},
        {"an object of kind 12", 1, 12, -1, 400, 0, 0, 0, 400, 0, 0, 0, 50},
        {"a player's summon", 1, 3, 1, 400, 0, 0, 400, 0, 0, 0, 0, 50},
        {"a kind-7 target in mode 13", 13, 7, -1, 400, 0, 0, 0, 0, 0, 0, 400, 0},
        {"an ownerless creature", 1, 3, -1, 400, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRow targetRow = characterRow(2, c.kind, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), c.owner == 2 ? &targetRow : nullptr);
        CharacterObject* target = c.owner == 2 ? arena.victim : arena.object(targetRow, c.owner, c.owner == 1 ? 1 : 5);
        ASSERT_NE(target, nullptr);
        // The statistics are kept under the attacker's current loadout, the mode-2 object damage under key 0.
        arena.battle->getPlayer(0)->currentLoadout = 1;
        EXPECT_EQ(arena.hit(*target, c.damage), std::min(c.damage, 3000));
        const BattlePlayer& p = arena.player(0);
        EXPECT_EQ(p.statValue(3, 1), c.stat3);
        EXPECT_EQ(p.statValue(5, 1), c.stat5);
        EXPECT_EQ(p.statValue(14, 1), c.stat14);
        EXPECT_EQ(p.statValue(15, 1), c.stat15);
        EXPECT_EQ(p.statValue(34, 0), c.stat34);
        EXPECT_EQ(p.statTotal(34), c.stat34);
        EXPECT_EQ(p.frameDamage, c.modeDamage);
        EXPECT_EQ(arena.player(1).statTotal(9), c.taken9);
        EXPECT_EQ(p.rating(), c.rating);
        EXPECT_EQ(p.hitLevel, 2); // the attacker's hit marker
        EXPECT_EQ(arena.player(1).hitLevel, c.owner == 2 ? 1 : 0);
    }
}

TEST(DamageTest, AHitChargesTheSuperAtTheRowRateAndASupersOwnHitAtTheAlternativeRate) {
    struct Case {
        const char* what;
        int32_t rate, altRate;
        bool superHit;
        bool scoringTarget;
        int32_t charge;
    };
    const Case cases[] = {
        {"an ordinary hit", 100, 25, false, true, 1000},
        {"a super's hit", 100, 25, true, true, 250},
        {"a super's hit, no alternative rate", 100, 0, true, true, 0},
        {"a row that never charges", 0, 25, true, true, 0},
        {"a hit on an object that does not score", 100, 25, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRow own = characterRow(1, 0, 600, 3000);
        own.chargeRate = c.rate;
        own.altChargeRate = c.altRate;
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(1, own, &enemy);
        CharacterObject* target = c.scoringTarget ? arena.victim : arena.object(characterRow(3, 6, 0, 3000), -1, 5);
        arena.hit(*target, 100, PlayerHit{BattlePlayer::kSuperChargePerHit, c.superHit, nullptr, nullptr});
        EXPECT_EQ(arena.player(0).superCharge, c.charge);
    }
}

TEST(DamageTest, TheStepsOfAHitChangeItOnItsWay) {
    struct Case {
        const char* what;
        int32_t damage;
        bool doubleDamage;
        int32_t characterClass, classReduction; // a class-13 creature shrugs off a share
        bool immune;                            // to player 0's hits without source row
        int32_t expectLoss;                     // -1: refused
    };
    const Case cases[] = {
        {"plain", 1000, false, 0, 0, false, 1000},
        {"a hit of 1 on a double-damage target deals 2", 1, true, 0, 0, false, 2},
        {"double damage", 700, true, 0, 0, false, 1400},
        {"a class-13 creature takes 60 %", 1000, false, 13, 40, false, 600},
        {"a reduction of 99 leaves at least 1", 1, false, 13, 99, false, 1},
        {"a reduction of 100 refuses the hit", 1000, false, 13, 100, false, -1},
        {"another class keeps the whole", 1000, false, 12, 40, false, 1000},
        {"immune to the attacker", 1000, false, 0, 0, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(1);
        ObjectRow row = characterRow(4, 3, 0, 5000);
        row.doubleDamage = c.doubleDamage;
        row.characterClass = c.characterClass;
        row.class13ReductionPercent = c.classReduction;
        CharacterObject* target = arena.object(row, -1, 5);
        if (c.immune) {
            target->immunities.push_back({0, nullptr});
        }
        const bool applied = arena.battle->takeDamage(*target, 0, c.damage, 0, arena.attacker, 0, 0, nullptr,
                                                      DamageFlags{false, false, false, false, false, true, true});
        EXPECT_EQ(applied, c.expectLoss >= 0);
        EXPECT_EQ(5000 - target->hitPoints, std::max(0, c.expectLoss));
        // Refused by the full reduction, the attacker is still recorded (with nothing).
        EXPECT_EQ(target->attackers.size(), c.expectLoss >= 0 || c.classReduction >= 100 ? 1u : 0u);
    }
}

TEST(DamageTest, TheLastStandLeavesOneHitPointOncePerPlayer) {
    const ObjectRow enemy = characterRow(2, 0, 600, 3000);
    PerkHolder gear;
    gear.perkType = 76;
    gear.values[0] = 7;
    DamageArena arena(1, characterRow(1, 0, 600, 3000), &enemy, gear);
    CharacterObject* victim = arena.victim;
    arena.hit(*victim, 5000);
    EXPECT_EQ(victim->hitPoints, 1);
    EXPECT_EQ(victim->lastStandValue, 7);
    EXPECT_TRUE(arena.player(1).lastStandUsed);
    EXPECT_EQ(victim->attackers.at(0).damage, 5000); // recorded before the last stand
    arena.hit(*victim, 5000);
    EXPECT_EQ(victim->hitPoints, 0);

    DamageArena without(1, characterRow(1, 0, 600, 3000), &enemy);
    without.hit(*without.victim, 5000);
    EXPECT_EQ(without.victim->hitPoints, 0);
}

TEST(DamageTest, DamageTakenChargesTheTargetsOwnPlayer) {
    struct Case {
        int32_t percent, attackerIndex;
        bool scoringAttacker; // the hit comes from a scoring character (else from nothing)
        int32_t damage, charge;
    };
    // 4 x (damage x 1000 / (base hit points 3000 x percent / 100)).
    const Case cases[] = {{50, 0, false, 300, 800},  {100, 0, false, 300, 400}, {0, 0, false, 300, 0},
                          {50, -1, false, 300, 0},   {50, -1, true, 300, 800}};
    for (const Case& c : cases) {
        ObjectRow enemy = characterRow(2, 0, 600, 3000);
        enemy.damageTakenChargePercent = c.percent;
        DamageArena arena(1, characterRow(1, 0, 600, 3000), &enemy);
        arena.victim->baseHitPoints = 3000;
        arena.battle->takeDamage(*arena.victim, c.attackerIndex, c.damage, 0, c.scoringAttacker ? arena.attacker : nullptr,
                                 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(arena.player(1).superCharge, c.charge) << c.percent << " " << c.attackerIndex;
    }
}

// Damage from an object no player owns (an area, a placed object) charges the target's player where that
// object counts as a scoring one: in the modes where every object scores, or when the object is of kind 7.
TEST(DamageTest, DamageTakenFromAnUnownedObjectChargesInTheScoringModes) {
    struct Case {
        int32_t mode, objectKind, charge;
    };
    const Case cases[] = {{1, 0, 0}, {8, 0, 800}, {18, 0, 800}, {30, 0, 800}, {1, 7, 800}};
    for (const Case& c : cases) {
        ObjectRow enemy = characterRow(2, 0, 600, 3000);
        enemy.damageTakenChargePercent = 50;
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &enemy);
        arena.victim->baseHitPoints = 3000;
        GameObject* area = createGameObject(arena.rows.add(otherRow(17, 3, c.objectKind)));
        ASSERT_NE(area, nullptr);
        area->owner = -1;
        area->setPosition(3000, 6000, 0);
        ASSERT_TRUE(arena.battle->objects.add(area));
        arena.battle->takeDamage(*arena.victim, -1, 300, 0, area, 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(arena.player(1).superCharge, c.charge) << "mode " << c.mode << " kind " << c.objectKind;
    }
}

TEST(DamageTest, ANeutralCharacterScoresForNoOne) {
    const ObjectRow enemy = characterRow(2, 0, 600, 3000);
    DamageArena arena(1, characterRow(1, 0, 600, 3000), &enemy);
    EXPECT_TRUE(isScoringTarget(arena.victim));
    arena.victim->neutral = true;
    EXPECT_FALSE(isScoringTarget(arena.victim));
    EXPECT_FALSE(isScoringTarget(nullptr));
    arena.hit(*arena.victim, 400, PlayerHit{BattlePlayer::kSuperChargePerHit, false, nullptr, nullptr});
    EXPECT_EQ(arena.player(0).statTotal(3), 0);
    EXPECT_EQ(arena.player(0).superCharge, 0);
    EXPECT_EQ(arena.victim->hitPoints, 2600);
}

TEST(DamageTest, AHealStopsAtTheMaximumAndCountsOnlyTheRise) {
    struct Case {
        const char* what;
        int32_t healer;
        bool fromAlly;
        int32_t kind;
        int32_t bonus;
        int32_t amount;
        int32_t expect; // hit points gained; -1 refused
        int32_t stat11, stat25, stat26, listed;
    };
    const Case cases[] = {
        {"another player heals", 0, true, 0, 0, 500, 500, 500, 500, 0, -500},
        {"above the maximum", 0, true, 0, 0, 5000, 1000, 1000, 1000, 0, -5000},
        {"the bonus of the row", 0, false, 0, 50, 200, 300, 300, 300, 0, 0},
        {"the player heals itself", 1, false, 0, 0, 500, 500, 500, 0, 500, 0},
        {"no healer", -1, false, 0, 0, 500, 500, 0, 0, 0, 0},
        {"a kind-6 object", 0, false, 6, 0, 500, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRow row = characterRow(2, c.kind, 600, 3000);
        row.healingBonusPercent = c.bonus;
        DamageArena arena(1, characterRow(1, 0, 600, 3000), &row);
        CharacterObject* target = arena.victim;
        target->hitPoints = 2000;
        EXPECT_EQ(arena.battle->heal(*target, c.healer, c.amount, c.fromAlly), c.expect);
        const BattlePlayer& healer = c.healer >= 0 ? arena.player(c.healer) : arena.player(0);
        EXPECT_EQ(healer.statTotal(11), c.stat11);
        EXPECT_EQ(healer.statTotal(25), c.stat25);
        EXPECT_EQ(healer.statTotal(26), c.stat26);
        EXPECT_EQ(target->attackers.empty() ? 0 : target->attackers[0].damage, c.listed);
    }
    const ObjectRow plain = characterRow(2, 0, 600, 3000);
    DamageArena immune(1, characterRow(1, 0, 600, 3000), &plain);
    immune.victim->immunities.push_back({0, nullptr});
    immune.victim->hitPoints = 100;
    EXPECT_EQ(immune.battle->heal(*immune.victim, 0, 500), -1);
    EXPECT_EQ(immune.victim->hitPoints, 100);
}

TEST(DamageTest, TheUpkeepCountsTheCarriedItemAndTheDamageWindowSeesTheHits) {
    {
        DamageArena arena(1);
        ObjectRow item = characterRow(9, 3, 0, 100);
        arena.battle->carriedItemRow = arena.rows.add(item);
        CharacterObject* carried = arena.object(item, -1, 5);
        arena.attacker->heldPoints = 3;
        arena.battle->step(nullptr, nullptr);
        EXPECT_EQ(arena.player(0).statTotal(4), 3);
        arena.attacker->carriedItem = carried;
        arena.battle->step(nullptr, nullptr);
        EXPECT_EQ(arena.player(0).statTotal(4), 3 + 3 + 2);
    }
    DamageArena arena(13);
    CharacterObject* target = arena.object(characterRow(7, 7, 0, 100000), -1, 5);
    arena.battle->beginInputFrame();
    arena.hit(*target, 400);
    arena.battle->step(nullptr, nullptr);
    ASSERT_FALSE(arena.player(0).damageWindow.empty());
    EXPECT_EQ(arena.player(0).damageWindow[0], 400);
    EXPECT_TRUE(arena.player(0).damageWindowActive);
}

TEST(DamageTest, AFormCharacterTakesAFormAgainWhenItsSuperIsReady) {
    ObjectRow formRow = characterRow(1, 11, 600, 3000);
    formRow.abilities[0].globalId = 20 * 1000000 + 9; // a main attack
    formRow.abilities[1].globalId = 20 * 1000000 + 1;
    formRow.abilities[1].type = 3;
    formRow.abilities[1].alternateForms[0] = 20 * 1000000 + 2;
    formRow.abilities[1].alternateForms[1] = 20 * 1000000 + 3;
    DamageArena arena(1, formRow);
    std::vector<int32_t> seen;
    for (int i = 0; i < 40; ++i) {
        arena.attacker->currentForm = 0;
        arena.player(0).superReadyEvent = i % 2 == 0;
        arena.battle->step(nullptr, nullptr);
        EXPECT_FALSE(arena.player(0).superReadyEvent);
        if (i % 2 == 1) {
            EXPECT_EQ(arena.attacker->currentForm, 0); // no event, no new form
        } else if (std::find(seen.begin(), seen.end(), arena.attacker->currentForm) == seen.end()) {
            seen.push_back(arena.attacker->currentForm);
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{20000001, 20000002, 20000003}));
}

// The new form is drawn among the alternates of the form the character is in, not of its base row.
TEST(DamageTest, AFormCharacterDrawsItsNextFormFromItsCurrentForm) {
    ObjectRow formRow = characterRow(1, 11, 600, 3000);
    formRow.abilities[0].globalId = 20 * 1000000 + 9;
    formRow.abilities[1].globalId = 20 * 1000000 + 1;
    formRow.abilities[1].type = 3;
    formRow.abilities[1].alternateForms[0] = 20 * 1000000 + 2;
    DamageArena arena(1, formRow);
    AbilityRowInfo second = formRow.abilities[1];
    second.globalId = 20 * 1000000 + 2;
    second.alternateForms[0] = 20 * 1000000 + 7; // only the second form leads on to the seventh
    arena.battle->formRows[second.globalId] = second;
    std::vector<int32_t> seen;
    for (int i = 0; i < 30; ++i) {
        arena.attacker->currentForm = second.globalId;
        arena.player(0).superReadyEvent = true;
        arena.battle->step(nullptr, nullptr);
        if (std::find(seen.begin(), seen.end(), arena.attacker->currentForm) == seen.end()) {
            seen.push_back(arena.attacker->currentForm);
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{20000002, 20000007}));
}

TEST(DamageTest, TheSlotCooldownsOfAFallenCharacterComeBackLessTheWait) {
    ObjectRow row = characterRow(1, 0, 600, 3000);
    row.abilities[0].globalId = 20 * 1000000 + 1;
    row.abilities[0].type = 1;
    row.abilities[1].globalId = 20 * 1000000 + 2; // the super, without a respawn wait
    row.abilities[1].type = 2;
    DamageArena arena(1, characterRow(5, 0, 600, 3000), &row);
    arena.battle->respawnDelayTicks = 20; // one second
    CharacterObject* victim = arena.victim;
    const int32_t firstId = victim->id;
    ASSERT_EQ(victim->abilities.size(), 2u);
    ASSERT_EQ(victim->superSlot(), 1);
    victim->abilities[0].cooldown = 2500;
    victim->abilities[1].cooldown = 2500;
    arena.hit(*victim, 5000);
    EXPECT_EQ(arena.player(1).getAbilityTimer(0), 2500);
    for (int i = 0; i < 40 && arena.player(1).alive; ++i) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    for (int i = 0; i < 40 && !arena.player(1).alive; ++i) {
        arena.battle->beginInputFrame();
        arena.battle->step(nullptr, nullptr);
    }
    CharacterObject* back = arena.battle->getPlayerCharacter(1);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->id, firstId);
    // 2,500 ms less the second waited, then counted down by the ticks the new character has run.
    EXPECT_LE(back->abilities[0].cooldown, 1500);
    EXPECT_GT(back->abilities[0].cooldown, 1000);
    // The super takes its respawn wait instead, none here.
    EXPECT_EQ(back->abilities[1].cooldown, 0);
}

TEST(DamageTest, TheConfiguredRatiosScaleHealsAndSuperCharge) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t rule;     // 0: none
        bool withSource;  // the heal names a source row
        int32_t healed;   // of a 400-point heal on player 1's character (team 1)
        int32_t charged;  // player 1's charge from a 1,000-point gain
    };
    // Configured: mode 7's boss team heals at 1 / 2 and charges at 50 %, heals with a source under rule 4
    // at 3 / 4, charge under rule 13 at 150 %.
    const Case cases[] = {
        {"plain", 1, 0, true, 400, 1000},
        {"mode 7 boss team", 7, 0, false, 200, 500},
        {"rule 4, sourced", 1, 4, true, 300, 1000},
        {"rule 4, no source", 1, 4, false, 400, 1000},
        {"rule 13", 1, 13, false, 400, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRow healerRow = characterRow(5, 0, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &healerRow);
        arena.battle->config.healRatio[0] = 1;
        arena.battle->config.healRatio[1] = 2;
        arena.battle->config.ruleHealRatio[0] = 3;
        arena.battle->config.ruleHealRatio[1] = 4;
        arena.battle->config.mode7ChargePercent = 50;
        arena.battle->config.rule13ChargePercent = 150;
        if (c.rule != 0) {
            arena.battle->addRule(c.rule);
        }
        CharacterObject& target = *arena.victim;
        target.hitPoints = 1000;
        EXPECT_EQ(arena.battle->heal(target, -1, 400, false, c.withSource ? target.row : nullptr), c.healed);
        // The target here is a non-scoring object (row kind 6) so that the scoring factor stays out.
        CharacterObject* post = arena.object(characterRow(7, 6, 0, 500), -1, -1);
        chargeAttacker(post, 1000, false, true, &arena.player(1), nullptr);
        EXPECT_EQ(arena.player(1).superCharge, c.charged);
    }
}

// Damage of player 0 on a fresh character of row kind 0 that no player owns (it scores and charges).
struct LossCase {
    int32_t lost;
    int32_t charge;
};
LossCase hitUnowned(DamageArena& arena, int32_t team, int32_t damage, int32_t charge, bool teamZeroProtected = false) {
    CharacterObject* target = arena.object(characterRow(4, 0, 0, 5000), -1, team);
    target->teamZeroProtected = teamZeroProtected;
    const int32_t chargeBefore = arena.player(0).superCharge;
    arena.battle->takeDamage(*target, 0, damage, charge, arena.attacker, 0, 0, nullptr, DamageFlags{});
    return {5000 - target->hitPoints, arena.player(0).superCharge - chargeBefore};
}

TEST(DamageTest, TheProtectionRuleOfTeamZeroCutsDamageAndChargeToASixth) {
    struct Case {
        const char* what;
        bool rule;
        int32_t team;
        bool exempt;
        int32_t damage, charge, lost, charged;
    };
    const Case cases[] = {
        {"a hit of 5 deals 1", true, 0, false, 5, 600, 1, 100},
        {"a hit of 12 deals 2", true, 0, false, 12, 600, 2, 100},
        {"never below 1", true, 0, false, 3, 5, 1, 1},
        {"an exempt character takes it all", true, 0, true, 12, 600, 12, 600},
        {"team 1 takes it all", true, 1, false, 12, 600, 12, 600},
        {"without the rule", false, 0, false, 12, 600, 12, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(1);
        if (c.rule) {
            arena.battle->addRule(Battle::kRuleTeamZeroProtection);
        }
        const LossCase got = hitUnowned(arena, c.team, c.damage, c.charge, c.exempt);
        EXPECT_EQ(got.lost, c.lost);
        EXPECT_EQ(got.charge, c.charged);
    }
}

TEST(DamageTest, AHitLeavesItsMarksOnTheTargetAndTheBattle) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t kind;
        bool keepsList;
        bool stealth0, stealth1;
        bool recentExpected, stealth0After;
    };
    const Case cases[] = {
        {"mode 6 keeps the attackers of a player character", 6, 0, false, true, true, true, false},
        {"so does mode 28", 28, 0, false, false, false, true, false},
        {"mode 1 does not", 1, 0, false, true, false, false, true},
        {"unless the character keeps the list", 1, 3, true, false, true, true, false},
        {"a creature in mode 9 does not", 9, 3, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(c.mode);
        CharacterObject* target = arena.object(characterRow(4, c.kind, 0, 5000), -1, 5);
        target->keepsRecentAttackers = c.keepsList;
        target->stealth[0] = c.stealth0;
        target->stealth[1] = c.stealth1;
        DamageFlags flags;
        flags.recordDirection = true;
        ASSERT_TRUE(arena.battle->takeDamage(*target, 0, 100, 0, arena.attacker, 3000, 3000, nullptr, flags));
        EXPECT_EQ(target->stealth[0], c.stealth0After);
        EXPECT_EQ(target->stealth[1], c.stealth1);
        ASSERT_EQ(target->recentAttackers.size(), c.recentExpected ? 1u : 0u);
        if (c.recentExpected) {
            EXPECT_EQ(target->recentAttackers[0].playerIndex, 0);
            // Forgotten after four ticks; a hit renews the time instead of adding a second entry.
            for (int i = 0; i < 3; ++i) {
                target->tickTimers();
            }
            arena.battle->takeDamage(*target, 0, 100, 0, arena.attacker, 3000, 3000, nullptr, flags);
            for (int i = 0; i < 3; ++i) {
                target->tickTimers();
            }
            ASSERT_EQ(target->recentAttackers.size(), 1u);
            target->tickTimers();
            EXPECT_TRUE(target->recentAttackers.empty());
        }
    }
    // A hit on a character of row kind 7 sets the battle's timer, which the step counts down.
    DamageArena arena(1);
    CharacterObject* seven = arena.object(characterRow(7, 7, 0, 100000), -1, 5);
    arena.battle->takeDamage(*seven, 0, 100, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
    EXPECT_EQ(arena.battle->kind7Timer, 80);
    arena.battle->beginInputFrame();
    arena.battle->step(nullptr, nullptr);
    EXPECT_EQ(arena.battle->kind7Timer, 79);
}

// A shot's hit names the shot in the target's first hit mark (its row number plus one) for the tick; a hit
// of anything else, or one that does not land, leaves the mark alone, and the end of the tick clears it.
TEST(DamageTest, AShotsHitNamesTheShotInTheTargetsHitMarkForTheTick) {
    const ObjectRow shot = otherRow(6, 4);
    const ObjectRow area = otherRow(17, 2);
    struct Case {
        const char* what;
        const ObjectRow* source;
        bool protectedTarget;
        int32_t mark;
    } cases[] = {
        {"a shot of row 4", &shot, false, 5},
        {"an area's hit names no shot", &area, false, 0},
        {"a hit without a source", nullptr, false, 0},
        {"a hit the spawn protection stops", &shot, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(1);
        CharacterObject* target = arena.object(characterRow(4, 0, 0, 5000), -1, 5);
        target->spawnProtected = c.protectedTarget;
        DamageFlags flags;
        flags.recordDirection = true;
        arena.battle->takeDamage(*target, 0, 100, 0, arena.attacker, 3000, 3000, c.source, flags);
        EXPECT_EQ(target->hitMarkers[0], c.mark);
        EXPECT_EQ(target->hitMarkers[1], 0);
        ObjectRecord record;
        RecordContext context;
        target->fillRecord(record, context);
        EXPECT_EQ(record.character.hitMarkers[0], c.mark) << "the record carries it";
        target->postTick();
        EXPECT_EQ(target->hitMarkers[0], 0) << "cleared with the tick";
    }
}

// With the shot's mark the hit names the skin (table 29) the shooter's loadout is shown in, in the second
// mark (its row number plus one); a loadout shown in its own row, or in a row of another table, names none,
// and only a shot's hit names a skin.
TEST(DamageTest, AShotsHitNamesTheShootersSkinInTheSecondHitMark) {
    const ObjectRow shot = otherRow(6, 4);
    const ObjectRow area = otherRow(17, 2);
    struct Case {
        const char* what;
        int32_t presentationRow;
        const ObjectRow* source;
        int32_t mark;
    } cases[] = {
        {"a skin of row 7", 29000007, &shot, 8},
        {"the character's own look", 0, &shot, 0},
        {"a row of another table", 16000007, &shot, 0},
        {"an area's hit", 29000007, &area, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(1);
        arena.player(0).loadouts[0].presentationRows[0] = c.presentationRow;
        CharacterObject* target = arena.object(characterRow(4, 0, 0, 5000), -1, 5);
        arena.battle->takeDamage(*target, 0, 100, 0, arena.attacker, 3000, 3000, c.source, DamageFlags{});
        EXPECT_EQ(target->hitMarkers[1], c.mark);
        ObjectRecord record;
        RecordContext context;
        target->fillRecord(record, context);
        EXPECT_EQ(record.character.hitMarkers[1], c.mark) << "the record carries it";
        target->postTick();
        EXPECT_EQ(target->hitMarkers[1], 0) << "cleared with the tick";
    }
}

TEST(DamageTest, InMode10TheBigCharactersLossesAreMarkedInStepsThatDrop) {
    struct Case {
        const char* what;
        int32_t stage;
        int32_t kind;
        int32_t before, damage;
        size_t drops;
    };
    // Maximum 200,000: a step is marked when the hit points cross a multiple of 40,000 downwards and are
    // at most 160,000.
    const Case cases[] = {
        {"crossing 160,000", 4, 1, 200000, 50000, 1},
        {"landing on a multiple is no crossing", 4, 16, 200000, 40000, 0},
        {"one below it is", 4, 16, 170000, 10001, 1},
        {"crossing 120,000 from within a step", 5, 1, 130000, 20000, 1},
        {"not below the first step", 4, 1, 200000, 30000, 0},
        {"within a step", 4, 1, 150000, 5000, 0},
        {"before stage 4", 3, 1, 200000, 50000, 0},
        {"another kind", 4, 3, 200000, 50000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(10);
        arena.battle->stageCounter = c.stage;
        arena.battle->modeDropRows[0] = arena.rows.add(otherRow(18, 2, 3));
        CharacterObject* big = arena.object(characterRow(8, c.kind, 0, 200000), -1, 5);
        big->maxHitPoints = 200000;
        big->hitPoints = c.before;
        arena.battle->takeDamage(*big, 0, c.damage, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(big->hitPoints, c.before - c.damage); // still standing
        EXPECT_EQ(arena.battle->objects.type3Objects().size(), c.drops);
    }
}

// A marked step is no death: a big character whose row leaves a death area keeps its hit points and
// leaves no area at a step; only its real death leaves the area.
TEST(DamageTest, AMode10StepOfABigCharacterWithADeathAreaLeavesNoAreaAndKeepsItStanding) {
    const struct {
        const char* what;
        int32_t before, damage;
        int32_t after;  // hit points
        size_t areas;   // death areas left
        size_t drops;
    } cases[] = {
        {"a step", 200000, 50000, 150000, 0, 1},
        {"the death", 30000, 50000, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(10);
        arena.battle->stageCounter = 4;
        arena.battle->rowCache = &arena.rows;
        arena.battle->modeDropRows[0] = arena.rows.add(otherRow(18, 2, 3));
        const ObjectRow* area = arena.rows.add(otherRow(17, 4));
        ObjectRow bigRow = characterRow(8, 1, 0, 200000);
        bigRow.areaRowId = area->globalId;
        CharacterObject* big = arena.object(bigRow, -1, 5);
        big->maxHitPoints = 200000;
        big->hitPoints = c.before;
        arena.battle->takeDamage(*big, 0, c.damage, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(big->hitPoints, c.after);
        EXPECT_EQ(arena.battle->objects.type2Objects().size(), c.areas);
        EXPECT_EQ(arena.battle->objects.type3Objects().size(), c.drops);
    }
}

TEST(DamageTest, ADeathCountsWhatTheVictimCarried) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t carried;
        int32_t deathValue;
        int32_t killerScore; // besides the damage score of mode 15
        int32_t killerHeld;
    };
    const Case cases[] = {
        {"a team battle scores nothing, and its killer takes one item", 1, 3, 0, 0, 1},
        {"mode 3 scores the carried items", 3, 2, 2, 2, 1},
        {"mode 15 a million for each", 15, 3, 2, 3000000, 1},
        {"nothing carried in mode 15 scores nothing", 15, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &enemy);
        arena.victim->heldPoints = c.carried;
        arena.attacker->heldPoints = 6;
        arena.battle->takeDamage(*arena.victim, 0, 5000, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        ASSERT_FALSE(arena.victim->isAlive());
        const BattlePlayer& victim = arena.player(1);
        EXPECT_EQ(victim.statTotal(kStatDeaths), 1);
        EXPECT_EQ(victim.statTotal(kStatCarried), -200 * c.carried);
        EXPECT_EQ(victim.deathValue, c.deathValue);
        EXPECT_EQ(arena.player(0).score - (c.mode == 15 ? 5000 : 0), c.killerScore);
        EXPECT_EQ(arena.attacker->heldPoints, std::min(6 + c.killerHeld, 7));
        EXPECT_TRUE(arena.battle->objects.type3Objects().empty());
        const int32_t scored = c.mode == 1 ? 0 : c.carried; // what the kill scored in the item modes
        EXPECT_EQ(arena.player(0).statTotal(kStatKillScore), scored);
        EXPECT_EQ(victim.statTotal(kStatKilledScore), scored);
        EXPECT_EQ(victim.killedBy, 0);
    }
    // The star of a victim goes to the player whose kill scored; a kill that scores nothing leaves it.
    for (const int32_t carried : {0, 2}) {
        SCOPED_TRACE(carried);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(3, characterRow(1, 0, 600, 3000), &enemy);
        arena.victim->heldPoints = carried;
        arena.player(1).starFlag = true;
        arena.battle->takeDamage(*arena.victim, 0, 5000, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(arena.player(1).starFlag, carried == 0);
        EXPECT_EQ(arena.player(0).starFlag, carried > 0);
    }
    // A second item in mode 3 stops at seven.
    const ObjectRow enemy = characterRow(2, 0, 600, 3000);
    DamageArena arena(3, characterRow(1, 0, 600, 3000), &enemy);
    arena.attacker->heldPoints = 7;
    arena.victim->heldPoints = 1;
    arena.battle->takeDamage(*arena.victim, 0, 5000, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
    EXPECT_EQ(arena.attacker->heldPoints, 7);
}

TEST(DamageTest, ADyingObjectDropsByItsKind) {
    struct Case {
        int32_t kind;
        int32_t carried;
        size_t drops;
        int32_t dropCount = 0; // the row's own drop count
    };
    // Kind 20 drops its row's count, whatever it carried.
    const Case cases[] = {{10, 0, 1}, {11, 0, 3}, {6, 4, 0}, {3, 2, 2}, {3, 0, 0}, {20, 2, 4, 4}, {20, 2, 0, 0}, {3, 1, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DamageArena arena(6);
        arena.battle->modeDropRows[0] = arena.rows.add(otherRow(18, 2, 3));
        ObjectRow row = characterRow(8, c.kind, 0, 100);
        row.dropCount = c.dropCount;
        CharacterObject* object = arena.object(row, -1, 5);
        object->heldPoints = c.carried;
        arena.battle->takeDamage(*object, 0, 500, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        ASSERT_FALSE(object->isAlive());
        EXPECT_EQ(arena.battle->objects.type3Objects().size(), c.drops);
    }
}

TEST(DamageTest, ARowWithoutResetTakesTheRevivalAway) {
    for (const bool noReset : {false, true}) {
        ObjectRow enemy = characterRow(2, 0, 600, 3000);
        enemy.noReset = noReset;
        DamageArena arena(1, characterRow(1, 0, 600, 3000), &enemy);
        arena.battle->takeDamage(*arena.victim, 0, 1000, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        EXPECT_FALSE(arena.player(1).noRespawn); // only a death counts
        arena.battle->takeDamage(*arena.victim, 0, 5000, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(arena.player(1).noRespawn, noReset);
    }
}

TEST(DamageTest, TheConfiguredRatiosScaleHealsAndCharge) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t team; // of the healed character
        bool listed;  // in the battle's mode players
        bool rule4;
        bool fromRow;
        int32_t gained;
    };
    // Ratios: 1/2 for the modes, 3/4 under rule 4; heals of 400 on 1,000 of 3,000 hit points.
    const Case cases[] = {
        {"mode 7 heals team 1 by the ratio", 7, 1, false, false, false, 200},
        {"mode 7 heals team 0 fully", 7, 0, false, false, false, 400},
        {"mode 19 heals a listed player by the ratio", 19, 1, true, false, false, 200},
        {"mode 19 heals others fully", 19, 1, false, false, false, 400},
        {"rule 4 scales a heal from a row", 1, 1, false, true, true, 300},
        {"rule 4 leaves other heals", 1, 1, false, true, false, 400},
        {"both", 7, 1, false, true, true, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &enemy);
        Battle& b = *arena.battle;
        b.config.healRatio[0] = 1;
        b.config.healRatio[1] = 2;
        b.config.ruleHealRatio[0] = 3;
        b.config.ruleHealRatio[1] = 4;
        if (c.listed) {
            b.placedTiles.push_back(1); // in mode 19 the list holds player indexes
        }
        if (c.rule4) {
            b.addRule(4);
        }
        arena.victim->team = c.team;
        arena.victim->hitPoints = 1000;
        EXPECT_EQ(b.heal(*arena.victim, -1, 400, false, c.fromRow ? &enemy : nullptr), c.gained);
    }
    {
        // A ratio with a denominator of 0 heals nothing.
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(7, characterRow(1, 0, 600, 3000), &enemy);
        arena.battle->config.healRatio[1] = 0;
        arena.victim->team = 1;
        arena.victim->hitPoints = 1000;
        arena.battle->heal(*arena.victim, -1, 400);
        EXPECT_EQ(arena.victim->hitPoints, 1000);
    }
    struct ChargeCase {
        const char* what;
        int32_t mode;
        int32_t attackerTeam;
        bool rule13;
        int32_t charged;
    };
    // Factors: 50 % for mode 7's team 1, 200 % for the scoring modes, 25 % under rule 13; a hit of charge 400.
    const ChargeCase charges[] = {
        {"mode 7, team 1", 7, 1, false, 200},
        {"mode 7, team 0", 7, 0, false, 400},
        {"a scoring mode", 18, 0, false, 800},
        {"rule 13", 1, 0, true, 100},
        {"a scaled charge stays at least 1", 7, 1, true, 50},
    };
    for (const ChargeCase& c : charges) {
        SCOPED_TRACE(c.what);
        DamageArena arena(c.mode);
        arena.battle->config.mode7ChargePercent = 50;
        arena.battle->config.scoringChargePercent = 200;
        arena.battle->config.rule13ChargePercent = 25;
        if (c.rule13) {
            arena.battle->addRule(13);
        }
        arena.player(0).team = c.attackerTeam;
        EXPECT_EQ(hitUnowned(arena, 5, 100, 400).charge, c.charged);
    }
}

TEST(DamageTest, AHitOnACharacterWithChargeOnHitGivesTheGearsBonus) {
    struct Case {
        int32_t chargeOnHit;
        int32_t gear; // the attacker's gear value of type 114 (-1: none)
        int32_t charged;
    };
    const Case cases[] = {{1, 50, 600}, {0, 50, 400}, {1, -1, 400}};
    for (const Case& c : cases) {
        DamageArena arena(1);
        if (c.gear >= 0) {
            arena.player(0).loadouts[0].perk.perkType = 114;
            arena.player(0).loadouts[0].perk.values[0] = c.gear;
        }
        CharacterObject* target = arena.object(characterRow(4, 0, 0, 5000), -1, 5);
        target->chargeOnHit = c.chargeOnHit;
        arena.battle->takeDamage(*target, 0, 100, 400, arena.attacker, 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(arena.player(0).superCharge, c.charged) << c.chargeOnHit << " " << c.gear;
    }
}

TEST(DamageTest, TheAttackersAssistValueSetsTheTimerOfItsEntry) {
    struct Case {
        int32_t assist;
        bool withAttacker;
        bool spawnProtected; // refused, but recorded with nothing
        int32_t timer;
    };
    const Case cases[] = {{2, true, false, 2}, {5, true, true, 2}, {1, true, false, 0}, {2, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.assist << " " << c.withAttacker << " " << c.spawnProtected);
        ObjectRow own = characterRow(1, 0, 600, 3000);
        own.abilities[0].assist = c.assist;
        DamageArena arena(1, own);
        CharacterObject* target = arena.object(characterRow(4, 3, 0, 5000), -1, 5);
        target->attackers.push_back({0, 100, 7}); // an older entry of the same player
        target->spawnProtected = c.spawnProtected;
        DamageFlags flags;
        flags.recordAttacker = true;
        arena.battle->takeDamage(*target, 0, 300, 0, c.withAttacker ? arena.attacker : nullptr, 0, 0, nullptr, flags);
        ASSERT_EQ(target->attackers.size(), 1u);
        EXPECT_EQ(target->attackers[0].damage, c.spawnProtected ? 100 : 400);
        EXPECT_EQ(target->attackers[0].timer, c.timer);
    }
}

TEST(DamageTest, ADeathWithoutAPlayersHitIsCreditedToTheLastAttacker) {
    for (const bool hitBefore : {false, true}) {
        SCOPED_TRACE(hitBefore);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(1, characterRow(1, 0, 600, 3000), &enemy);
        // A third player, of a team of its own, hits the victim first (or not).
        arena.battle->addPlayer(makePlayer(2, false, arena.attacker->row));
        CharacterObject* third = arena.battle->placeCharacter(2, arena.attacker->row, 6000, 6000);
        if (hitBefore) {
            arena.battle->takeDamage(*arena.victim, 2, 1000, 0, third, 0, 0, nullptr, DamageFlags{});
        }
        DamageFlags environment;
        environment.raw = true;
        arena.battle->takeDamage(*arena.victim, -1, 5000, 0, nullptr, 0, 0, nullptr, environment);
        ASSERT_FALSE(arena.victim->isAlive());
        // The last attacker takes the kill; without one, the first player of another team does.
        const int32_t credited = hitBefore ? 2 : 0;
        EXPECT_EQ(arena.player(1).killedBy, credited);
        EXPECT_EQ(arena.player(credited).statValue(kStatKills, 0), 1);
        EXPECT_EQ(arena.player(2 - credited).statValue(kStatKills, 0), 0);
        EXPECT_EQ(arena.player(credited).score, 0); // a kill scores nothing in a team battle
        EXPECT_EQ(arena.player(1).statTotal(kStatDeaths), 1);
    }
}

TEST(DamageTest, AnActiveGuardAbilityReducesTheDamage) {
    struct Case {
        const char* what;
        int32_t type, percent;
        bool active;
        int32_t loss; // -1: refused
    };
    const Case cases[] = {
        {"an active guard takes its share off", 7, 40, true, 600},
        {"an idle guard does nothing", 7, 40, false, 1000},
        {"a guard of 100 refuses the hit", 7, 100, true, -1},
        {"another ability type does nothing", 8, 40, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(1);
        ObjectRow row = characterRow(4, 3, 0, 5000);
        row.abilities[0].globalId = 20 * 1000000 + 7;
        row.abilities[0].type = c.type;
        row.abilities[0].reductionPercent = c.percent;
        CharacterObject* target = arena.object(row, -1, 5);
        ASSERT_FALSE(target->abilities.empty());
        target->abilities[0].activeTime = c.active ? 500 : 0;
        const bool applied = arena.battle->takeDamage(*target, 0, 1000, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(applied, c.loss >= 0);
        EXPECT_EQ(5000 - target->hitPoints, std::max(0, c.loss));
    }
}

TEST(DamageTest, AnActiveChargePerkEffectScalesTheCharge) {
    enum By { Character, Area, Nobody };
    struct Case {
        const char* what;
        bool onAttacker, onTarget, active;
        int32_t value;
        By by;           // what deals the hit for player 0
        int32_t charged; // of a hit of charge 400
    };
    const Case cases[] = {
        {"on the attacker", true, false, true, 50, Character, 600},
        {"inactive", true, false, false, 50, Character, 400},
        {"on the target while there is an attacker", false, true, true, 50, Character, 400},
        {"a value of -100 or less keeps a hundredth", true, false, true, -150, Character, 4},
        {"an area's hit: the target's effect does not count", false, true, true, 50, Area, 400},
        {"no attacker: the target's effect counts", false, true, true, 50, Nobody, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(1);
        if (c.onAttacker) {
            arena.attacker->perkEffects.push_back({6, c.active, c.value});
        }
        CharacterObject* target = arena.object(characterRow(4, 0, 0, 5000), -1, 5);
        if (c.onTarget) {
            target->perkEffects.push_back({6, c.active, c.value});
        }
        GameObject* attacker = arena.attacker;
        if (c.by == Area) {
            attacker = createGameObject(arena.rows.add(otherRow(17, 1)));
            attacker->owner = 0;
            attacker->team = 0;
            ASSERT_TRUE(arena.battle->objects.add(attacker));
        } else if (c.by == Nobody) {
            attacker = nullptr;
        }
        arena.battle->takeDamage(*target, 0, 100, 400, attacker, 0, 0, nullptr, DamageFlags{});
        EXPECT_EQ(arena.player(0).superCharge, c.charged);
    }
}

TEST(DamageTest, AnItemCarriersDeathWithoutAnyAttackerScoresForTheFirstEnemyPlayer) {
    for (const int32_t mode : {3, 15}) {
        SCOPED_TRACE(mode);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(mode, characterRow(1, 0, 600, 3000), &enemy);
        arena.victim->heldPoints = 2;
        DamageFlags environment;
        environment.raw = true;
        arena.battle->takeDamage(*arena.victim, -1, 5000, 0, nullptr, 0, 0, nullptr, environment);
        ASSERT_FALSE(arena.victim->isAlive());
        EXPECT_EQ(arena.player(0).score, mode == 15 ? 2000000 : 2);
        EXPECT_EQ(arena.player(0).statTotal(kStatKillScore), 2);
        EXPECT_EQ(arena.player(0).statValue(kStatKills, 0), 1);
        EXPECT_EQ(arena.player(0).killVictims, std::vector<int32_t>{1});
        EXPECT_EQ(arena.player(0).killCounts, std::vector<int32_t>{2});
        EXPECT_EQ(arena.player(1).killedBy, 0);
    }
}

// Modes 25 and 28 score one point for a player's kill (mode 28 records its tick instead of the kill
// score); a death no player brought about scores nothing there.
TEST(DamageTest, AKillInTheOnePointModesScoresOnlyForItsKiller) {
    struct Case {
        const char* what;
        int32_t mode;
        bool byPlayer;
        int32_t score;
        int32_t killScore;
        int32_t lastKillTick;
    };
    const Case cases[] = {
        {"mode 25 by a player", 25, true, 1, 1, -1},
        {"mode 28 by a player", 28, true, 1, 0, 40},
        {"mode 25 without an attacker", 25, false, 0, 0, -1},
        {"mode 28 without an attacker", 28, false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &enemy);
        arena.battle->tick = 40;
        DamageFlags environment;
        environment.raw = !c.byPlayer;
        arena.battle->takeDamage(*arena.victim, c.byPlayer ? 0 : -1, 5000, 0, c.byPlayer ? arena.attacker : nullptr, 0, 0,
                                 nullptr, environment);
        ASSERT_FALSE(arena.victim->isAlive());
        EXPECT_EQ(arena.player(0).score, c.score);
        EXPECT_EQ(arena.player(0).statTotal(kStatKillScore), c.killScore);
        EXPECT_EQ(arena.player(0).lastKillTick, c.lastKillTick);
        EXPECT_EQ(arena.player(1).statTotal(kStatKilledScore), c.score);
        EXPECT_EQ(arena.player(1).killedBy, 0);
    }
}

TEST(DamageTest, ADeathClearsThePlayersLifeStateAndItsLink) {
    struct Case {
        const char* what;
        int32_t victimClass;
        bool pendingFlag;
        int32_t pendingAfter;
    };
    const Case cases[] = {
        {"a pending flag clears the value with it", 0, true, 0},
        {"without the flag the value stays", 0, false, 40},
        {"class 7 drops the value", 7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRow enemy = characterRow(2, 0, 600, 3000);
        enemy.characterClass = c.victimClass;
        DamageArena arena(1, characterRow(1, 0, 600, 3000), &enemy);
        BattlePlayer& victim = arena.player(1);
        BattlePlayer& other = arena.player(0);
        victim.lifeCounter = 3;
        victim.pendingFlag = c.pendingFlag;
        victim.pendingValue = 40;
        // Linked to the attacker's character; its player was linked back.
        victim.linkedObjectId = arena.attacker->id;
        victim.linkedIndex = 0;
        other.linkedIndex = 1;
        arena.battle->takeDamage(*arena.victim, 0, 5000, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        ASSERT_FALSE(arena.victim->isAlive());
        EXPECT_EQ(victim.lifeCounter, 0);
        EXPECT_FALSE(victim.pendingFlag);
        EXPECT_EQ(victim.pendingValue, c.pendingAfter);
        EXPECT_EQ(victim.linkedObjectId, 0);
        EXPECT_EQ(victim.linkedIndex, -1);
        EXPECT_EQ(other.linkedIndex, -1);
    }
}

TEST(DamageTest, ADyingCharacterWithADropValueLeavesTheDropOwnersObjectAndTheKind7IdIsForgotten) {
    struct Case {
        const char* what;
        int32_t dropValue;
        bool noSideEffects;
        int32_t left;
    };
    const Case cases[] = {{"a drop value", 250, false, 1}, {"none", 0, false, 0}, {"no side effects", 250, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageArena arena(1);
        const ObjectRow* totem = arena.rows.add(otherRow(18, 5));
        arena.battle->dropOwnerRow = totem;
        ObjectRow guardRow = characterRow(3, 7, 0, 1000);
        CharacterObject* guard = arena.object(guardRow, -1, 1);
        guard->dropValue = c.dropValue;
        guard->dropOwnerId = arena.attacker->id;
        arena.hit(*guard, 100);
        EXPECT_EQ(arena.battle->kind7Id, guard->id);
        DamageFlags flags;
        flags.noSideEffects = c.noSideEffects;
        arena.battle->takeDamage(*guard, 0, 5000, 0, arena.attacker, 0, 0, nullptr, flags);
        ASSERT_FALSE(guard->isAlive());
        EXPECT_EQ(arena.battle->kind7Id, 0);
        int32_t left = 0;
        for (GameObject* o : arena.battle->objects.objects()) {
            if (o->objectType() == 3 && o->row == totem) {
                ++left;
                const auto* object = static_cast<const GameObjectType3*>(o);
                EXPECT_EQ(object->damage, c.dropValue);
                EXPECT_EQ(object->sourceObject, arena.attacker);
                EXPECT_EQ(object->link, nullptr);
                EXPECT_EQ(object->team, 1);
            }
        }
        EXPECT_EQ(left, c.left);
    }
}

// A player's kill scores only where the mode scores kills: the carried items in modes 3 and 15, one point
// in modes 25 and 28, nothing elsewhere (the team's score is its players' scores). It is a kill all the
// same: its streak and its kill list entry of what it scored.
TEST(DamageTest, AKillScoresOnlyInTheModesThatScoreKills) {
    struct Case {
        int32_t mode;
        int32_t score;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {11, 0}, {25, 1}, {28, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &enemy);
        arena.battle->takeDamage(*arena.victim, 0, 5000, 0, arena.attacker, 0, 0, nullptr, DamageFlags{});
        ASSERT_FALSE(arena.victim->isAlive());
        EXPECT_EQ(arena.player(0).score, c.score);
        EXPECT_EQ(arena.battle->teamScore(0), c.score);
        EXPECT_EQ(arena.player(0).statValue(kStatKills, 0), 1);
        EXPECT_EQ(arena.player(0).killCounts, std::vector<int32_t>{c.score});
        EXPECT_EQ(arena.player(1).killedBy, 0);
    }
}

// The battle's own characters (spawned for their players) in the modes that score carried items.
struct ItemModeBattle {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    std::unique_ptr<Battle> battle;
    explicit ItemModeBattle(int32_t mode) {
        battle = std::make_unique<Battle>(1, mode, 6);
        battle->startDelayActive = false;
        EXPECT_TRUE(battle->loadTileMap(kinds, openText(21, 33), {}));
        Loadout loadout;
        loadout.character = rows.add(characterRow(1, 0, 600, 3000));
        for (int32_t team = 0; team < 2; ++team) {
            battle->addPlayer(0, loadout, team, String("p"), false);
            if (CharacterObject* c = battle->getPlayerCharacter(team)) {
                c->setPosition(3000, 3000 + team * 3000, 0);
            }
        }
    }
    bool ready() const { return battle->getPlayerCharacter(0) != nullptr && battle->getPlayerCharacter(1) != nullptr; }
    CharacterObject& character(int32_t i) { return *battle->getPlayerCharacter(i); }
};

// A character spawns with two items in modes 3 and 15; they are what its death scores for its killer (a
// million points each in mode 15, besides its damage score), and the killer takes one of them.
TEST(DamageTest, ACharacterOfTheItemModesSpawnsWithTwoItemsThatItsDeathScores) {
    for (const int32_t mode : {3, 15}) {
        SCOPED_TRACE(mode);
        ItemModeBattle b(mode);
        ASSERT_TRUE(b.ready());
        CharacterObject& killer = b.character(0);
        CharacterObject& victim = b.character(1);
        EXPECT_EQ(killer.heldPoints, 2);
        EXPECT_EQ(victim.heldPoints, 2);
        victim.spawnProtected = false; // mode 15 protects fresh characters through its intro
        b.battle->takeDamage(victim, 0, 5000, 0, &killer, 0, 0, nullptr, DamageFlags{});
        ASSERT_FALSE(victim.isAlive());
        const BattlePlayer& scorer = *b.battle->getPlayer(0);
        EXPECT_EQ(scorer.score - (mode == 15 ? 5000 : 0), mode == 15 ? 2000000 : 2);
        EXPECT_EQ(scorer.statTotal(kStatKillScore), 2);
        EXPECT_EQ(b.battle->getPlayer(1)->statTotal(kStatCarried), -400);
        EXPECT_EQ(killer.heldPoints, 3);
    }
}

// The end statistics count what each character carries: 400 per item, and in mode 3 a mark for four or
// more.
TEST(DamageTest, TheEndStatisticsCountTheItemsTheCharactersCarry) {
    for (const int32_t held : {3, 4}) {
        SCOPED_TRACE(held);
        ItemModeBattle b(3);
        ASSERT_TRUE(b.ready());
        b.character(0).heldPoints = held;
        b.battle->endRequested = true;
        b.battle->step(nullptr, nullptr);
        ASSERT_TRUE(b.battle->hasEnded());
        const BattlePlayer& player = *b.battle->getPlayer(0);
        EXPECT_EQ(player.statTotal(kStatCarried), held * 400 + held); // the end, and the step's upkeep
        EXPECT_EQ(player.statTotal(34), held >= 4 ? 1 : 0);
        EXPECT_EQ(b.battle->getPlayer(1)->statTotal(kStatCarried), 2 * 400 + 2);
        EXPECT_EQ(b.battle->getPlayer(1)->statTotal(34), 0);
    }
}

// What a victim carried scatters from the drop row of its mode (modes 11 and 27 have theirs); where no
// drop row applies, the killer takes one item instead. A hit without side effects takes neither away (it
// leaves out only what the victim owed its drop owner).
TEST(DamageTest, AVictimsItemsScatterFromItsModesDropRowOrGoOneToTheKiller) {
    struct Case {
        int32_t mode;
        int32_t dropRow; // the index in modeDropRows, -1: none
        size_t drops;
        int32_t killerHeld;
        bool noSideEffects = false;
        int32_t held = 2; // the victim's items
    };
    const Case cases[] = {{11, 1, 2, 0},       {27, 2, 2, 0},       {0, 3, 2, 0}, {11, -1, 0, 1}, {2, -1, 0, 1},
                          {11, 1, 2, 0, true}, {2, -1, 0, 1, true}, {11, 1, 40, 0, false, 40}}; // every item drops
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " row " << c.dropRow << " quiet " << c.noSideEffects);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &enemy);
        const ObjectRow* drop = arena.rows.add(otherRow(18, 9, 3));
        if (c.dropRow >= 0) {
            arena.battle->modeDropRows[c.dropRow] = drop;
        }
        arena.victim->heldPoints = c.held;
        DamageFlags flags;
        flags.noSideEffects = c.noSideEffects;
        arena.battle->takeDamage(*arena.victim, 0, 5000, 0, arena.attacker, 0, 0, nullptr, flags);
        ASSERT_FALSE(arena.victim->isAlive());
        EXPECT_EQ(arena.battle->objects.type3Objects().size(), c.drops);
        for (const GameObject* o : arena.battle->objects.type3Objects()) {
            EXPECT_EQ(o->row, drop);
        }
        EXPECT_EQ(arena.attacker->heldPoints, c.killerHeld);
    }
}

// A player's own hit that fells its character is its own kill like any other: what the mode scores for a
// kill (its carried items in modes 3 and 15, one point in mode 25), the kill score, the streak that its
// death reset, its kill list entry and the killed-by of its own index. No other player is credited.
TEST(DamageTest, APlayersOwnHitThatFellsItsCharacterIsItsOwnKill) {
    struct Case {
        int32_t mode;
        int32_t carried;
        int32_t scored; // what the kill scored (statistics 20 and 21, the kill list entry)
        int32_t score;  // the player's score afterwards
    };
    const Case cases[] = {
        {25, 0, 1, 1},
        {3, 2, 2, 2},
        {15, 2, 2, 2 * 1000000 + 5000}, // besides the damage score of its own hit
        {1, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &enemy);
        arena.victim->heldPoints = c.carried;
        arena.battle->takeDamage(*arena.victim, 1, 5000, 0, arena.victim, 0, 0, nullptr, DamageFlags{});
        ASSERT_FALSE(arena.victim->isAlive());
        const BattlePlayer& self = arena.player(1);
        EXPECT_EQ(self.score, c.score);
        EXPECT_EQ(self.statTotal(kStatKillScore), c.scored);
        EXPECT_EQ(self.statTotal(kStatKilledScore), c.scored);
        EXPECT_EQ(self.statValue(kStatKills, 0), 1);
        EXPECT_EQ(self.statValue(kStatKillStreak, 0), 1);
        EXPECT_EQ(self.statTotal(kStatDeaths), 1);
        EXPECT_EQ(self.killVictims, std::vector<int32_t>{1});
        EXPECT_EQ(self.killCounts, std::vector<int32_t>{c.scored});
        EXPECT_EQ(self.killedBy, 1);
        const BattlePlayer& other = arena.player(0);
        EXPECT_EQ(other.score, 0);
        EXPECT_EQ(other.statValue(kStatKills, 0), 0);
        EXPECT_TRUE(other.killVictims.empty());
    }
}

// A death no player brought about goes to a player of another team: one that carries the star when there
// is one, else the first. It is that player's kill (its streak, its kill list entry of what it scored).
TEST(DamageTest, ADeathWithoutAnAttackerGoesToAStarCarrierOfAnotherTeamFirst) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t star; // the player carrying the star, -1: none
        int32_t credited;
        int32_t scored;
    };
    const Case cases[] = {
        {"no star: the first enemy", 3, -1, 0, 2},
        {"the star carrier of another team", 3, 2, 2, 2},
        {"a teammate's star does not count", 3, 3, 0, 2},
        {"outside the item modes it scores nothing", 1, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRow enemy = characterRow(2, 0, 600, 3000);
        DamageArena arena(c.mode, characterRow(1, 0, 600, 3000), &enemy);
        arena.battle->addPlayer(makePlayer(0, false, arena.attacker->row)); // 2: the attacker's teammate
        arena.battle->addPlayer(makePlayer(1, false, arena.attacker->row)); // 3: the victim's teammate
        if (c.star >= 0) {
            arena.player(c.star).starFlag = true;
        }
        arena.victim->heldPoints = 2;
        DamageFlags environment;
        environment.raw = true;
        arena.battle->takeDamage(*arena.victim, -1, 5000, 0, nullptr, 0, 0, nullptr, environment);
        ASSERT_FALSE(arena.victim->isAlive());
        for (const int32_t i : {0, 2, 3}) {
            SCOPED_TRACE(i);
            const BattlePlayer& p = arena.player(i);
            const bool credited = i == c.credited;
            EXPECT_EQ(p.score, credited ? c.scored : 0);
            EXPECT_EQ(p.statValue(kStatKills, 0), credited ? 1 : 0);
            EXPECT_EQ(p.statValue(kStatKillStreak, 0), credited ? 1 : 0);
            EXPECT_EQ(p.killVictims, credited ? std::vector<int32_t>{1} : std::vector<int32_t>{});
            EXPECT_EQ(p.killCounts, credited ? std::vector<int32_t>{c.scored} : std::vector<int32_t>{});
        }
        EXPECT_EQ(arena.player(1).killedBy, c.credited);
    }
}

} // namespace
} // namespace ql::test
