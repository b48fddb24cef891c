#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/BattlePlayer.h"
#include "battle/GameModes.h"
#include "battle/SnapshotRecords.h"
#include "core/BitUtils.h"

// Ability slots: charging over time, the use and its cost, the attack hold, interruption; the main attack
// that a slot stores and performs; the super and what charges it; variant 12; the distance perks; the end
// of a character's carried shots.

namespace ql::test {
namespace {

struct SlotArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    std::unique_ptr<Battle> battle;
    const ObjectRow* slowShot = nullptr;
    ObjectRow character = characterRow(1, 0, 600, 2000);

    explicit SlotArena(int32_t mode = 1) {
        ObjectRow shot = otherRow(6, 1);
        shot.flightSpeed = 200; // slow: every shot is still in the air
        slowShot = rows.add(shot);
        character.projectileId = slowShot->globalId;
        character.damage = 100;
        character.reloadMs = 500;
        battle = std::make_unique<Battle>(localVariantOfMode(mode), mode, getModePlayerCount(mode));
        battle->rowCache = &rows;
        battle->startDelayActive = false;
        EXPECT_TRUE(battle->loadTileMap(kinds, openText(21, 33), {}));
        for (int i = 0; i < 2; ++i) {
            battle->addPlayer(makePlayer(i, false, &character));
        }
    }
    CharacterObject* place(int player, int x, int y) { return battle->placeCharacter(player, rows.add(character), x, y); }
    void step(int ticks) {
        for (int t = 0; t < ticks; ++t) {
            battle->beginInputFrame();
            battle->step(nullptr, nullptr);
        }
    }
    int shots() const { return static_cast<int>(battle->objects.projectiles().size()); }
    ProjectileObject* last() const { return static_cast<ProjectileObject*>(battle->objects.projectiles().back()); }
};

AbilityRowInfo abilityRow(int32_t type) {
    AbilityRowInfo row;
    row.globalId = 20000000 + type + 1;
    row.type = type;
    return row;
}

TEST(AbilitySlotTest, ChargeGrowsWithTimeAfterTheCooldownUpToTheUses) {
    struct Case {
        const char* name;
        int chargeTimeMs;
        int uses;
        bool fast;
        bool delayFlag;
        int cooldown;
        int startCharge;
        int afterOneStep;
        int afterTwelveSteps;
    };
    const Case cases[] = {
        {"1 s a use: 50 a step", 1000, 1, false, false, 0, 0, 50, 600},
        {"fast charge: 16 times", 1000, 1, true, false, 0, 0, 800, 1000},
        {"no uses still hold one", 100, 0, false, false, 0, 500, 1000, 1000},
        {"three uses store three", 100, 3, false, false, 0, 0, 500, 3000},
        {"no charge time: none", 0, 1, false, false, 0, 0, 0, 0},
        {"cooling down: from the step it ends", 1000, 1, false, false, 100, 0, 0, 550},
        {"delay flag: 500 ms more", 1000, 1, false, true, 100, 0, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        arena.battle->fastCharge = c.fast;
        CharacterObject* a = arena.place(0, 3000, 3000);
        ASSERT_NE(a, nullptr);
        AbilityRowInfo row = abilityRow(6);
        row.chargeTimeMs = c.chargeTimeMs;
        row.uses = c.uses;
        row.chargeDelayFlag = c.delayFlag;
        AbilitySlot slot(&row, 0);
        slot.charge = c.startCharge;
        slot.cooldown = c.cooldown;
        slot.update(*a, 50);
        EXPECT_EQ(slot.charge, c.afterOneStep);
        for (int i = 0; i < 11; ++i) {
            slot.update(*a, 50);
        }
        EXPECT_EQ(slot.charge, c.afterTwelveSteps);
    }
}

TEST(AbilitySlotTest, TheChargeTimeOfTheSecondTeamIsScaledInMode7) {
    SlotArena arena(7);
    arena.battle->bossChargeScale = 20; // twice as fast
    CharacterObject* a = arena.place(1, 3000, 3000);
    ASSERT_NE(a, nullptr);
    AbilityRowInfo row = abilityRow(6);
    row.chargeTimeMs = 1000;
    AbilitySlot slot(&row, 0);
    EXPECT_EQ(slot.scaledChargeTime(*a), 500);
    a->team = 0;
    EXPECT_EQ(slot.scaledChargeTime(*a), 1000);
    a->team = 1;
    arena.battle->bossChargeScale = 0;
    EXPECT_EQ(slot.scaledChargeTime(*a), 0);
}

TEST(AbilitySlotTest, AUseNeedsAWholeChargeAndAChargeConsumingRowTakesEveryStoredUse) {
    struct Case {
        int charge;
        bool consumes;
        bool used;
        int costUses;
        int activeTimeAfterUse; // before any step
        int chargeAfterStep;
    };
    const Case cases[] = {
        {999, false, false, 1, 0, 999},
        {1000, false, true, 1, 500, 0},
        {3500, false, true, 1, 500, 2500},
        {3500, true, true, 3, 1500, 500}, // two further duration steps of 500 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charge);
        SlotArena arena;
        CharacterObject* a = arena.place(0, 3000, 3000);
        AbilityRowInfo row = abilityRow(6);
        row.uses = 4;
        row.durationMs = 500;
        row.durationStepMs = 500;
        row.consumesCharges = c.consumes;
        row.castTimeMs = 150;
        AbilitySlot slot(&row, 1);
        slot.charge = c.charge;
        EXPECT_EQ(slot.use(*a, 3000, 4000, true, false), c.used);
        EXPECT_EQ(slot.costUses, c.costUses);
        EXPECT_EQ(slot.activeTime, c.activeTimeAfterUse);
        if (c.used) {
            EXPECT_TRUE(slot.activated);
            EXPECT_TRUE(slot.useArg);
            EXPECT_FALSE(slot.useArg2);
            EXPECT_EQ(a->castTime, 150); // ms
            EXPECT_EQ(a->lastCombatTick, arena.battle->getTick());
        }
        slot.update(*a, 50);
        EXPECT_EQ(slot.charge, c.chargeAfterStep);
        EXPECT_FALSE(slot.activated);
    }
}

// A use starts from a clean state: the cast time and a dash under way are cleared before it.
TEST(AbilitySlotTest, AUseClearsTheCastAndTheDashUnderWay) {
    SlotArena arena;
    CharacterObject* a = arena.place(0, 3000, 3000);
    CharacterObject* other = arena.place(1, 3000, 6000);
    a->castTime = 400;
    a->inDash = true;
    a->dashElapsed = 7;
    a->dashTarget = other;
    a->dashBlowDamage = 300;
    AbilityRowInfo row = abilityRow(6);
    row.durationMs = 500;
    AbilitySlot slot(&row, 1);
    slot.charge = 1000;
    ASSERT_TRUE(slot.use(*a, 3000, 4000, false, false));
    EXPECT_FALSE(a->inDash);
    EXPECT_EQ(a->dashElapsed, 0);
    EXPECT_EQ(a->dashTarget, nullptr);
    EXPECT_EQ(a->dashBlowDamage, 0);
    EXPECT_EQ(a->castTime, 0); // the row has no cast time of its own
}

// A kind-11 effect on the character (its loadout's perk of type 11) adds the perk's value in seconds to a
// type-3 use only.
TEST(AbilitySlotTest, AKindElevenEffectLengthensATypeThreeUse) {
    struct Case {
        const char* name;
        int type;
        int effectType;
        int activeTime;
    };
    const Case cases[] = {
        {"type 3 with a kind-11 effect", 3, 11, 500 + 4000},
        {"type 3 with another effect", 3, 7, 500},
        {"type 3 without effects", 3, 0, 500},
        {"another type with a kind-11 effect", 6, 11, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        AbilityRowInfo& row = arena.character.abilities[0];
        row = abilityRow(c.type);
        row.durationMs = 500;
        CharacterObject* a = arena.place(0, 3000, 3000);
        ASSERT_FALSE(a->abilities.empty());
        a->suppressAutoTarget = true; // no automatic attacks
        if (c.effectType != 0) {
            PerkHolder perk;
            perk.perkType = c.effectType;
            perk.values[0] = 4;
            applyLevel(*a, perk);
            ASSERT_FALSE(a->perkEffects.empty());
        }
        ASSERT_TRUE(a->abilities[0].use(*a, 3000, 5000, false, false));
        EXPECT_EQ(a->abilities[0].activeTime, c.activeTime);
    }
}

TEST(AbilitySlotTest, ABotsUseTakesOneMoreStepAfterAnInstantActivation) {
    struct Case {
        bool bot;
        bool instant;
        int activeTimeAfterUse;
    };
    // Each step taken inside the use counts 50 ms off the active time.
    const Case cases[] = {{false, false, 500}, {false, true, 450}, {true, false, 450}, {true, true, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bot " << c.bot << " instant " << c.instant);
        SlotArena arena;
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->isBot = c.bot;
        AbilityRowInfo row = abilityRow(6);
        row.durationMs = 500;
        row.instant = c.instant;
        AbilitySlot slot(&row, 1);
        ASSERT_TRUE(slot.use(*a, 3000, 4000, false, false));
        EXPECT_EQ(slot.activeTime, c.activeTimeAfterUse);
    }
}

TEST(AbilitySlotTest, ChargeOperationsClampToTheStoredUses) {
    AbilityRowInfo none = abilityRow(6);
    AbilitySlot empty(&none, 0);
    EXPECT_EQ(empty.charge, 1000); // a row without uses holds one
    empty.setCharge(5000);
    EXPECT_EQ(empty.charge, 1000);
    empty.setCharge(-3);
    EXPECT_EQ(empty.charge, 0);
    empty.addCharge(100); // 100 x costUses x 10, but a row without uses caps the charge at 0
    EXPECT_EQ(empty.charge, 0);
    empty.addCharge(-10); // no floor
    EXPECT_EQ(empty.charge, -100);
    AbilityRowInfo three = abilityRow(6);
    three.uses = 3;
    AbilitySlot slot(&three, 0);
    EXPECT_EQ(slot.charge, 3000);
    EXPECT_TRUE(slot.isFullyCharged());
    slot.spendUse();
    EXPECT_EQ(slot.charge, 2000);
    EXPECT_FALSE(slot.isFullyCharged());
    slot.costUses = 2;
    slot.addCharge(30);
    EXPECT_EQ(slot.charge, 2600);
}

TEST(AbilitySlotTest, AnActivationUnderAnAttackHoldOnlyCopiesTheHoldIntoBothCooldowns) {
    SlotArena arena;
    AbilityRowInfo first = abilityRow(0);
    first.globalId = 20000001;
    first.uses = 1;
    first.cooldownMs = 300;
    AbilityRowInfo second = abilityRow(6);
    second.globalId = 20000002;
    arena.character.abilities[0] = first;
    arena.character.abilities[1] = second;
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_EQ(a->abilities.size(), 2u);
    ASSERT_TRUE(a->abilities[0].use(*a, 3000, 4000, false, false));
    a->attackHold = 400;
    a->abilities[0].update(*a, 50);
    EXPECT_EQ(a->abilities[0].cooldown, 400);
    EXPECT_EQ(a->abilities[1].cooldown, 400);
    EXPECT_EQ(a->abilities[0].charge, 1000); // nothing spent
    EXPECT_EQ(arena.shots(), 0);
    EXPECT_TRUE(a->abilities[0].activated); // carried out once the hold has run down
}

// A second ability of type 0, 2 or 8 holds both slots back: each for this use's active time and its own
// row's cooldown (the first slot's own running time does not count).
TEST(AbilitySlotTest, ASecondAbilityOfAnAttackTypeCoolsBothSlotsFromItsOwnActiveTime) {
    const struct {
        int type;
        int firstCooldown, secondCooldown; // after the activating step of the second slot
    } cases[] = {
        {0, 1300, 1150}, // 1,000 + 300; 1,000 + 200, less the step
        {8, 1300, 1150},
        {6, 0, 0},       // other types leave the cooldowns alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SlotArena arena;
        AbilityRowInfo first = abilityRow(0);
        first.globalId = 20000001;
        first.cooldownMs = 300;
        AbilityRowInfo second = abilityRow(c.type);
        second.globalId = 20000002;
        second.durationMs = 1000;
        second.cooldownMs = 200;
        arena.character.abilities[0] = first;
        arena.character.abilities[1] = second;
        CharacterObject* a = arena.place(0, 3000, 3000);
        ASSERT_EQ(a->abilities.size(), 2u);
        a->abilities[0].activeTime = 600; // the main attack still runs
        ASSERT_TRUE(a->abilities[1].use(*a, 3000, 4000, false, false));
        a->abilities[1].update(*a, 50);
        EXPECT_EQ(a->abilities[0].cooldown, c.firstCooldown);
        EXPECT_EQ(a->abilities[1].cooldown, c.secondCooldown);
    }
}

TEST(AbilitySlotTest, InterruptingNeedsForceAndEndsARunningAttackWithTheInterruptionCooldowns) {
    SlotArena arena;
    AbilityRowInfo first = abilityRow(0);
    first.globalId = 20000001;
    first.durationMs = 1000;
    first.interruptCooldownMs = 250;
    AbilityRowInfo second = abilityRow(6);
    second.globalId = 20000002;
    second.interruptCooldownMs = 700;
    arena.character.abilities[0] = first;
    arena.character.abilities[1] = second;
    CharacterObject* a = arena.place(0, 3000, 3000);
    a->abilities[0].activeTime = 600;
    a->attackFlag = true;
    a->attackCounter = 2;
    EXPECT_FALSE(a->abilities[0].interrupt(*a, false));
    EXPECT_EQ(a->abilities[0].activeTime, 600);
    EXPECT_TRUE(a->abilities[0].interrupt(*a, true));
    EXPECT_EQ(a->abilities[0].activeTime, 0);
    EXPECT_EQ(a->abilities[0].cooldown, 250);
    EXPECT_EQ(a->abilities[1].cooldown, 700);
    EXPECT_FALSE(a->attackFlag);
    EXPECT_EQ(a->attackCounter, -1);
    // A use still in its cast is undone (cooldowns cleared, the super charge of the second slot lost).
    a->abilities[1].activated = true;
    a->abilities[1].activeTime = 100;
    second.castTimeMs = 500;
    arena.battle->getPlayer(0)->superCharge = 3000;
    a->abilities[1].ability = &second;
    EXPECT_TRUE(a->abilities[1].interrupt(*a, true));
    EXPECT_EQ(a->abilities[0].cooldown, 0);
    EXPECT_EQ(a->abilities[1].cooldown, 0);
    EXPECT_EQ(arena.battle->getPlayer(0)->superCharge, 0);
}

TEST(AbilitySlotTest, AMoveOrderStopsABlockingAbilityUnlessItKeepsMoving) {
    struct Case {
        const char* name;
        bool keepsMoving;
        bool dashing;
        bool stopped;
    };
    const Case cases[] = {{"stops", false, false, true}, {"keeps moving", true, false, false}, {"dashing", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        AbilityRowInfo first = abilityRow(0);
        first.durationMs = 1000;
        first.interruptCooldownMs = 250;
        first.keepsMoving = c.keepsMoving;
        arena.character.abilities[0] = first;
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->abilities[0].activeTime = 600;
        a->castTime = 200;
        a->burstShotsLeft = 2;
        a->knockOnHit = true;
        a->inDash = c.dashing;
        if (c.dashing) {
            // A dash makes the character busy, so the order is turned away before; the stop itself
            // refuses too.
            EXPECT_FALSE(a->cancelAbilitiesForMove());
        }
        a->moveTo(3000, 4000, false, 0);
        EXPECT_EQ(a->abilities[0].activeTime, c.stopped ? 0 : 600);
        EXPECT_EQ(a->abilities[0].cooldown, c.stopped ? 250 : 0);
        EXPECT_EQ(a->castTime, c.stopped ? 0 : 200);
        EXPECT_EQ(a->burstShotsLeft, c.stopped ? 0 : 2);
        EXPECT_EQ(a->knockOnHit, !c.stopped);
        EXPECT_EQ(a->arrivalTick > arena.battle->getTick(), !c.dashing); // the move itself goes on
    }
}

TEST(AbilitySlotTest, ARingShooterFiresWithoutATargetAlongItsSideOfTheMap) {
    struct Case {
        int32_t attackKind;
        int player; // 0: team 0, 1: team 1 (the flipped view)
        int fires;  // 0: not at all, 1: towards +y, -1: towards -y
    };
    const Case cases[] = {{4, 0, 1}, {4, 1, -1}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attackKind << " " << c.player);
        SlotArena arena;
        arena.character.attackKind = c.attackKind;
        arena.character.rangeSubTiles = 5;
        CharacterObject* a = arena.place(c.player, 3000, 5000);
        ASSERT_NE(a, nullptr);
        arena.step(5);
        EXPECT_EQ(arena.shots(), 0); // the first ring waits one reload
        arena.step(15);
        ASSERT_EQ(arena.shots() > 0, c.fires != 0);
        if (c.fires != 0) {
            EXPECT_EQ(arena.last()->aimX, 3000);
            EXPECT_EQ(arena.last()->aimY, 5000 + c.fires * 500);
        }
    }
}

TEST(AbilitySlotTest, TheShooterKeepsTheRevealValueOfItsLastShot) {
    SlotArena arena;
    ObjectRow shot = otherRow(6, 2);
    shot.flightSpeed = 200;
    shot.revealValue = 7;
    arena.character.projectileId = arena.rows.add(shot)->globalId;
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_TRUE(a->attack(3000, 5000));
    EXPECT_EQ(a->lastShotValue, 7); // not the damage (100)
}

// A main attack slot: type 0, aimed, performed at once, two shots 100 units either side of the aim.
AbilityRowInfo mainAttack(int32_t projectileId) {
    AbilityRowInfo row = abilityRow(0);
    row.globalId = 20000001;
    row.projectileId = projectileId;
    row.shots = 2;
    row.size = 100;
    row.rangeSubTiles = 10;
    row.uses = 2;
    row.chargeTimeMs = 1000;
    row.cooldownMs = 300;
    row.damage = 500;
    row.levelDamage = 200; // 10 a level
    row.aimsAtPoint = true;
    row.performsAttack = true;
    return row;
}

TEST(AbilitySlotTest, TheMainAttackSlotsShotsFollowTheRowsAttackKind) {
    // One shot of the slot, then the row's attack kind with its three shots: a burst (two more, 3 ticks
    // apart), paired shots or a ring (two more at once); other kinds fire the slot's shot only. (A ring
    // shooter fires again by itself once its reload, the ability's interval, lets it: its later count is
    // not looked at.)
    struct Case {
        int attackKind;
        int atOnce;
        int later;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 3}, Case{2, 3, 3}, Case{4, 3, -1}}) {
        SCOPED_TRACE(c.attackKind);
        SlotArena arena;
        arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
        arena.character.abilities[0].shots = 1;
        arena.character.abilities[0].attackIntervalMs = 1000;
        arena.character.attackKind = c.attackKind;
        arena.character.shotCount = 3;
        arena.character.rangeSubTiles = 5;
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->suppressAutoTarget = true;
        ASSERT_TRUE(a->attack(3000, 6000));
        arena.step(1);
        EXPECT_EQ(arena.shots(), c.atOnce);
        arena.step(7);
        if (c.later >= 0) {
            EXPECT_EQ(arena.shots(), c.later);
        }
    }
}

TEST(AbilitySlotTest, TheMainAttackSlotStoresItsAttackAndPerformsItAtRange) {
    SlotArena arena;
    arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_TRUE(a->hasMainAttackSlot());
    a->abilities[0].level = 3;
    a->damageBonusPercent = 10;
    ASSERT_TRUE(a->attack(3000, 9000)); // far beyond the range: the shots fly 1,000 units
    EXPECT_EQ(arena.shots(), 0);      // a use request; the tick's slot step carries it out
    arena.step(1);
    ASSERT_EQ(arena.shots(), 2);
    for (GameObject* object : arena.battle->objects.projectiles()) {
        const auto* shot = static_cast<const ProjectileObject*>(object);
        EXPECT_EQ(shot->damage, (500 + 30) * 110 / 100);
        EXPECT_EQ(shot->shotKind, 1);
        EXPECT_EQ(shot->shooterId, a->id);
        // One each side: 100 sideways for every 300 units of the distance, the distance kept.
        EXPECT_NEAR(std::abs(shot->aimX - 3000), 316, 1);
    }
    EXPECT_TRUE(a->pendingAttack.pending);
    EXPECT_EQ(a->aimOffset.y, 1000);
    EXPECT_EQ(a->abilityAttacks, 1);
    EXPECT_EQ(arena.battle->getPlayer(0)->abilityAttacks, 1);
    EXPECT_EQ(a->abilities[0].charge, 1000); // one use spent; no charging while it cools down
    // Cooling down: a second request is refused; after the cooldown the stored use fires again.
    EXPECT_FALSE(a->attack(3000, 9000));
    arena.step(6);
    ASSERT_TRUE(a->attack(3000, 9000));
    arena.step(1);
    EXPECT_EQ(arena.shots(), 4);
    // performAttack re-aims the stored attack from where the character stands now.
    a->setPosition(4000, 3000, 0);
    a->lastAttackTick = -100;
    a->performAttack();
    EXPECT_EQ(arena.shots(), 6);
    EXPECT_NEAR(std::abs(arena.last()->aimX - 4000), 316, 1);
}

// The stored attack's damage: base + level damage, the damage bonus (not for the boss team of mode 7 with
// a shot that reaches allies), and the bonus damage only for a player's objects other than its character.
TEST(AbilitySlotTest, APerformedAttacksDamageTakesTheBonusesByWhoAttacks) {
    const struct {
        const char* name;
        int mode, team;
        int allyAmount;   // of the shot
        bool turret;      // a further character of the player, not its own
        int damage;
    } cases[] = {
        {"own character: the percentage, no bonus damage", 1, 0, 0, false, 330},
        {"a turret of the player: both", 1, 0, 0, true, 330 + 40},
        {"mode 7 boss with an ally shot: no percentage", 7, 1, 5, false, 300},
        {"mode 7 boss, ordinary shot", 7, 1, 0, false, 330},
        {"mode 7 other team with an ally shot", 7, 0, 5, false, 330},
        {"mode 1, team 1 with an ally shot", 1, 1, 5, false, 330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena(c.mode);
        ObjectRow shotRow = otherRow(6, 5);
        shotRow.flightSpeed = 200;
        shotRow.allyAmount = c.allyAmount;
        const ObjectRow* shot = arena.rows.add(shotRow);
        CharacterObject* turret = arena.place(0, 4500, 3000);
        CharacterObject* own = arena.place(0, 3000, 3000);
        ASSERT_TRUE(turret && own);
        CharacterObject* a = c.turret ? turret : own;
        a->team = c.team;
        a->damageBonusPercent = 10;
        a->bonusDamage = 40;
        a->lastAttackTick = -100;
        a->beginAttack(a->x, 5000, 50, 0, 1000, 250, 250, 1, 0, shot, 0, 0);
        a->performAttack();
        ASSERT_GE(arena.shots(), 1);
        EXPECT_EQ(arena.last()->damage, c.damage);
    }
}

// A ground-targeted shot and one of motion kind 6 keep the aimed point, also after the character moved;
// others fly to the point at range from where the character stands when it attacks.
TEST(AbilitySlotTest, AShotOfMotionKindSixOrAimedAtTheGroundKeepsThePointAimedAt) {
    const struct {
        const char* name;
        int kind;
        bool aimed;
        int aimX, aimY; // of the shot, after the character stepped 1,000 to the side
    } cases[] = {
        {"ordinary: at range from the new place", 0, false, 4000, 4000},
        {"motion kind 6: the point", 6, false, 3000, 5000},
        {"ground-targeted: the point", 0, true, 3000, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        ObjectRow shotRow = otherRow(6, 5);
        shotRow.motionKind = c.kind;
        shotRow.flightSpeed = 200;
        shotRow.aimed = c.aimed;
        const ObjectRow* shot = arena.rows.add(shotRow);
        CharacterObject* a = arena.place(0, 3000, 3000);
        ASSERT_NE(a, nullptr);
        a->lastAttackTick = -100;
        a->beginAttack(3000, 5000, 0, 0, 1000, 100, 100, 1, 0, shot, 0, 0); // range 1,000: short of the point
        a->setPosition(4000, 3000, 0);
        a->performAttack();
        ASSERT_GE(arena.shots(), 1);
        EXPECT_NEAR(arena.last()->aimX, c.aimX, 2);
        EXPECT_NEAR(arena.last()->aimY, c.aimY, 2);
    }
}

TEST(AbilitySlotTest, TheSuperNeedsAFullSuperChargeWhichOrdinaryHitsFillAndSuperShotsDoNot) {
    SlotArena arena;
    AbilityRowInfo super = abilityRow(1);
    super.globalId = 20000002;
    super.projectileId = arena.slowShot->globalId;
    super.shots = 1;
    super.reach = 2000;
    arena.character.abilities[0] = abilityRow(6);
    arena.character.abilities[0].globalId = 20000001;
    arena.character.abilities[1] = super;
    CharacterObject* a = arena.place(0, 3000, 3000);
    CharacterObject* b = arena.battle->placeCharacter(1, arena.rows.add(characterRow(2, 0, 600, 2000)), 3000, 3500); // unarmed
    ASSERT_TRUE(a && b);
    a->suppressAutoTarget = true; // no automatic attacks
    BattlePlayer* player = arena.battle->getPlayer(0);
    EXPECT_EQ(a->superSlot(), 1);
    EXPECT_FALSE(a->useSuper(3000, 3500));
    player->superCharge = player->superChargeMax;
    ASSERT_TRUE(a->isSuperReady());
    ASSERT_TRUE(a->useSuper(3000, 3500));
    EXPECT_EQ(player->superCharge, 0);
    EXPECT_EQ(player->supersUsed, 1);
    arena.step(1);
    ASSERT_EQ(arena.shots(), 1);
    EXPECT_EQ(arena.last()->shotKind, 2);
    arena.step(60); // the super's shot hits b: no charge
    EXPECT_LT(b->hitPoints, 2000);
    EXPECT_EQ(player->superCharge, 0);
    // An ordinary shot's hit charges it by the charge the shot carries: the shooter's damage column.
    const int32_t before = player->statTotal(kStatDamageDealt);
    ASSERT_TRUE(a->attack(3000, 3500));
    a->suppressAutoTarget = true; // no automatic attacks
    EXPECT_EQ(arena.last()->charge, 100);
    arena.step(60);
    EXPECT_GT(player->statTotal(kStatDamageDealt), before);
    EXPECT_EQ(player->superCharge, 100);
}

TEST(AbilitySlotTest, AFirstAbilityThatIsNotAnAttackIsTheSuper) {
    struct Case {
        int firstType;
        bool second;
        int superSlot;
        bool mainSlot;
    };
    const Case cases[] = {{0, true, 1, true}, {0, false, -1, true}, {2, false, 0, false}, {2, true, 1, false}};
    for (const Case& c : cases) {
        SlotArena arena;
        arena.character.abilities[0] = abilityRow(c.firstType);
        if (c.second) {
            arena.character.abilities[1] = abilityRow(6);
            arena.character.abilities[1].globalId = 20000099;
        }
        CharacterObject* a = arena.place(0, 3000, 3000);
        EXPECT_EQ(a->superSlot(), c.superSlot) << c.firstType << c.second;
        EXPECT_EQ(a->hasMainAttackSlot(), c.mainSlot);
    }
}

// Variant 12 moves the aim of a single shot for the point (target-point flag) along the heading; any other
// shot goes as the variant were not there: straight at the aim, or as a volley.
TEST(AbilitySlotTest, Variant12AimsAShotForThePointAlongTheHeadingAtThePatternReach) {
    struct Case {
        const char* what;
        bool forThePoint;
        int32_t shots;
        int32_t aimX, aimY;
    };
    const Case cases[] = {
        {"a shot for the point", true, 1, 3000 + 550, 3000},
        {"another shot keeps the aim", false, 1, 3000, 9000},
        {"a volley keeps the aim", true, 2, 3000, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotArena arena;
        ObjectRow shotRow = *arena.slowShot;
        shotRow.aimed = c.forThePoint;
        const ObjectRow* shot = arena.rows.add(shotRow);
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->patternVariant = 12; // (as an attack's begin stores it)
        a->patternReach = 5;
        a->moveAngle = 0; // along +x
        a->patternShots = c.shots;
        ASSERT_NE(a->attack(nullptr, 3000, 9000, 100, 0, shot, 0, false, 1, 0), nullptr);
        EXPECT_EQ(arena.shots(), c.shots);
        EXPECT_EQ(arena.last()->aimX, c.aimX);
        EXPECT_EQ(arena.last()->aimY, c.aimY);
        if (c.forThePoint && c.shots == 1) {
            // Clamped into the map.
            a->lastAttackTick = -100;
            a->patternReach = 100;
            a->moveAngle = 180;
            ASSERT_NE(a->attack(nullptr, 3000, 9000, 100, 0, shot, 0, false, 1, 0), nullptr);
            EXPECT_EQ(arena.last()->aimX, 1);
        }
    }
}

TEST(AbilitySlotTest, AnAttackBeforeItsReloadOnlyShowsTheReadinessCappedAt63) {
    SlotArena arena;
    arena.character.reloadMs = 10000; // 200 ticks
    CharacterObject* a = arena.place(0, 3000, 3000);
    a->lastAttackTick = arena.battle->getTick();
    EXPECT_EQ(a->attack(nullptr, 3000, 9000, 100, 0, arena.slowShot, 0, false, 1, 0), nullptr);
    EXPECT_EQ(arena.shots(), 0);
    EXPECT_EQ(a->attackReadiness, 63);
    EXPECT_EQ(a->facingAngle, 90);
}

TEST(AbilitySlotTest, ASwingThatKnocksOnHitPushesWhatItHurtOnce) {
    // Also a target the swing kills is pushed: the push follows the damage that was applied.
    struct Case {
        const char* what;
        int32_t hitPoints;
        int32_t left;
    };
    const Case cases[] = {{"survives", 2000, 1900}, {"killed", 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotArena arena;
        CharacterObject* a = arena.place(0, 3000, 3000);
        CharacterObject* b = arena.place(1, 3000, 3250);
        b->hitPoints = c.hitPoints;
        a->knockOnHit = true;
        a->knockOnHitDistance = 50;
        a->swing(3000, 3300, 200, 100);
        EXPECT_EQ(b->hitPoints, c.left);
        EXPECT_TRUE(b->knockedBack);
        EXPECT_FALSE(a->knockOnHit);
    }
}

TEST(AbilitySlotTest, FiringTurnsTheHeadingOnlyOfThoseThatStopToAttack) {
    // The facing always turns to the aim (here along +x); the heading only for a row with speed that is no
    // player character without a blocking ability, or one whose blocking ability does not keep moving.
    // Every attack kind alike; firing is no facing change of the spin or an ability.
    struct Case {
        const char* what;
        int32_t kind;
        int32_t speed;
        int32_t attackKind;
        int32_t blocking; // -1 none, 0 a blocking ability that stops, 1 one that keeps moving
        int32_t heading;
    };
    const Case cases[] = {
        {"player character, single shot", 0, 600, 0, -1, 90},
        {"player character, paired shots", 0, 600, 2, -1, 90},
        {"player character, ring", 0, 600, 4, -1, 90},
        {"player character, blocking ability that stops", 0, 600, 0, 0, 0},
        {"player character, blocking ability that keeps moving", 0, 600, 0, 1, 90},
        {"creature", 9, 600, 0, -1, 0},
        {"creature, paired shots", 9, 600, 2, -1, 0},
        {"turret without speed", 9, 0, 0, -1, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotArena arena;
        arena.character.kind = c.kind;
        arena.character.speed = c.speed;
        arena.character.rangeSubTiles = 5;
        if (c.blocking >= 0) {
            arena.character.abilities[0] = abilityRow(0);
            arena.character.abilities[0].keepsMoving = c.blocking == 1;
        }
        CharacterObject* a = arena.place(0, 3000, 3000);
        ASSERT_NE(a, nullptr);
        if (c.blocking >= 0) {
            a->abilities[0].activeTime = 1000;
        }
        a->moveAngle = a->facingAngle = 90;
        const int32_t facingTick = a->lastFacingTick;
        ASSERT_NE(a->attack(nullptr, 4000, 3000, 100, 0, arena.slowShot, 20, false, 3, c.attackKind), nullptr);
        EXPECT_EQ(a->facingAngle, 0);
        EXPECT_EQ(a->moveAngle, c.heading);
        EXPECT_EQ(a->lastFacingTick, facingTick);
    }
}

TEST(AbilitySlotTest, TheShotPatternIsStoredByTheAttacksBeginAndTheMeterGrantedByAnAbilitysUse) {
    SlotArena arena;
    arena.character.patternVariant = 2;
    arena.character.shotsPerVolley = 3;
    arena.character.spread = 150;
    arena.character.meterKind = 1;
    arena.character.abilities[0] = abilityRow(0);
    arena.character.abilities[0].projectileId = arena.slowShot->globalId;
    arena.character.abilities[0].shots = 1;
    arena.character.abilities[0].size = 40;
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_NE(a, nullptr);
    // A new character has the reset values: no pattern, no spread, no meter.
    EXPECT_EQ(a->patternVariant, 0);
    EXPECT_EQ(a->shotsPerVolley, 0);
    EXPECT_EQ(a->attackSpread, 0);
    EXPECT_EQ(a->meterKind, 0);
    AbilitySlot& slot = a->abilities[0];
    ASSERT_TRUE(slot.use(*a, 3000, 4000, false, false));
    slot.update(*a, AbilitySlot::kStepMs);
    EXPECT_EQ(a->patternVariant, 2);
    EXPECT_EQ(a->shotsPerVolley, 3);
    EXPECT_EQ(a->attackSpread, 40); // the attack's spread, not the row's
    EXPECT_EQ(a->patternShots, 1);
    EXPECT_TRUE(a->markShots); // pattern 2 marks its shots
    EXPECT_EQ(a->meterKind, 1);
}

TEST(AbilitySlotTest, DistancePerksGrantChargeForEveryStepOfTheirLength) {
    struct Case {
        int perk;
        int step; // the perk's first value: the length of a step
        int walked;
        int superCharge;
        int slotCharge;
        int kept;
    };
    const Case cases[] = {
        {77, 100, 250, 200, 0, 50},  // 100 units a step, 100 charge each: twice, 50 units kept
        {77, 100, 99, 0, 0, 99},
        {77, -100, 250, 0, 0, 50},   // a negative step: no charge, what is left over the steps is kept
        {77, 0, 250, 0, 0, 250},     // no step: all is kept
        {78, 100, 250, 0, 400, 50},  // 20 x costUses x 10 thousandths a step
        {-1, 100, 250, 0, 0, 0},     // no perk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perk);
        SlotArena arena;
        arena.character.abilities[0] = abilityRow(6);
        arena.character.abilities[0].uses = 1;
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->abilities[0].charge = 0;
        BattlePlayer* player = arena.battle->getPlayer(0);
        Loadout* loadout = const_cast<Loadout*>(player->currentLoadoutEntry());
        loadout->perk.perkType = c.perk;
        loadout->perk.values[0] = c.step;
        loadout->perk.values[1] = c.perk == 77 ? 100 : 20;
        EXPECT_EQ(a->ownerGearValue(77, 1), c.perk == 77 ? c.step : -1);
        EXPECT_EQ(a->ownerGearValue(c.perk, 4), -1);
        a->applyDistancePerks(c.walked);
        EXPECT_EQ(player->superCharge, c.superCharge);
        EXPECT_EQ(a->abilities[0].charge, c.slotCharge);
        EXPECT_EQ(a->travelAccumulator, c.kept);
    }
}

TEST(AbilitySlotTest, CancellingEndsTheCharactersOwnCarrierAndKindFiveShotsAndStopsIt) {
    const struct {
        const char* name;
        bool carrierRow;   // the row's carrier flag
        int32_t kind;
        bool transforming; // a shot that changes what it reaches (carried, but no carrier row)
        bool ownShot;      // fired by the character that cancels
        int32_t reason;
    } cases[] = {
        {"carrier row", true, 0, false, true, 5},
        {"kind 5", false, 5, false, true, 5},
        {"transforming shot, no carrier row", false, 0, true, true, 0},
        {"ordinary shot", false, 0, false, true, 0},
        {"someone else's carrier", true, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        ObjectRow shotRow = otherRow(6, 2, c.kind);
        shotRow.flightSpeed = 200;
        shotRow.carrier = c.carrierRow;
        shotRow.transformKind = c.transforming ? 1 : 0;
        CharacterObject* a = arena.place(0, 3000, 3000);
        CharacterObject* b = arena.place(1, 3000, 6000);
        ProjectileObject* shot = fireProjectile(c.ownShot ? *a : *b, &shotRow, 3000, 4500, 10);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->carried, c.transforming);
        a->moveTo(3000, 4000, false, 0);
        a->cancelOwnedProjectiles();
        EXPECT_EQ(shot->finishReason, c.reason);
        EXPECT_TRUE(a->pathX.empty());
        EXPECT_EQ(a->arrivalTick, arena.battle->getTick() - 1);
    }
}

TEST(AbilitySlotTest, AReturningShotComesBackWhenItsShooterCallsItAndAKindSixGivesTheChargeBack) {
    const struct {
        const char* name;
        bool returns;
        int32_t kind;
        bool withTarget;
        int32_t reason;   // after the call
        bool flagged;     // marked as called back, flying on
        int32_t charge;   // of the first ability, from 0
    } cases[] = {
        {"not returning", false, 6, true, 0, false, 0},
        {"returning, with a target", true, 0, true, 5, false, 0},
        {"returning kind 6, with a target", true, 6, true, 5, false, 1000},
        {"returning, without a target", true, 6, false, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        AbilityRowInfo first = abilityRow(0);
        first.uses = 1;
        arena.character.abilities[0] = first;
        ObjectRow shotRow = otherRow(6, 2, c.kind);
        shotRow.flightSpeed = 200;
        shotRow.returns = c.returns;
        CharacterObject* a = arena.place(0, 3000, 3000);
        CharacterObject* b = arena.place(1, 3000, 6000);
        ASSERT_FALSE(a->abilities.empty());
        a->abilities[0].charge = 0;
        ProjectileObject* shot = fireProjectile(*a, &shotRow, 3000, 5000, 10);
        ASSERT_NE(shot, nullptr);
        shot->targetId = c.withTarget ? b->id : 0;
        a->cancelOwnedProjectiles();
        EXPECT_EQ(shot->finishReason, c.reason);
        EXPECT_EQ(shot->modifiers.cancelledWhileFlying, c.flagged);
        EXPECT_EQ(a->abilities[0].charge, c.charge);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(AbilitySlotTest, OnlyScoringTargetsChargeTheSuper) {
    struct Case {
        int mode;
        int rowKind;
        bool scoring;
    };
    const Case cases[] = {{1, 0, true}, {1, 7, true}, {1, 5, false}, {8, 5, true}, {30, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.rowKind);
        SlotArena arena(c.mode);
        ObjectRow other = characterRow(2, c.rowKind, 600, 2000);
        CharacterObject* a = arena.place(0, 3000, 3000);
        CharacterObject* b = arena.battle->placeCharacter(1, arena.rows.add(other), 3000, 3500);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(isScoringTarget(b), c.scoring);
        ASSERT_TRUE(a->attack(3000, 3500));
        a->suppressAutoTarget = true; // no automatic attacks
        arena.step(60);
        // (The shot carries the shooter's damage column, 100, as its charge.)
        EXPECT_EQ(arena.battle->getPlayer(0)->superCharge, c.scoring ? 100 : 0);
    }
    EXPECT_FALSE(isScoringTarget(nullptr));
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(AbilitySlotTest, ARunningMainAttackFiresOnItsIntervalAndHoldsTheCharacterUnlessItKeepsMoving) {
    for (const bool keepsMoving : {false, true}) {
        SCOPED_TRACE(keepsMoving);
        SlotArena arena;
        AbilityRowInfo row = mainAttack(arena.slowShot->globalId);
        row.shots = 1;
        row.durationMs = 500;       // ten ticks
        row.attackIntervalMs = 150; // a shot every third tick
        row.keepsMoving = keepsMoving;
        arena.character.abilities[0] = row;
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->moveTo(3000, 6000, false, 0);
        arena.step(2);
        const int32_t y0 = a->y;
        ASSERT_TRUE(a->attack(3000, 9000));
        arena.step(10);
        EXPECT_EQ(arena.shots(), 3); // ticks 0, 3 and 6 of the nine it stays active after its first step
        EXPECT_EQ(a->abilityAttacks, 3);
        if (keepsMoving) {
            EXPECT_GE(a->y, y0 + 270);
        } else {
            EXPECT_LE(a->y, y0 + 60); // at most the step of the tick it began
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(AbilitySlotTest, TheActivationByTypeAndTheStepsItSkips) {
    struct Case {
        const char* name;
        int type;
        int followUp;
        int shots;         // projectiles after the activating step
        int firstDamage;   // of the first, -1 none
        int lastDamage;    // of the last, -1 none
        bool timersRan;    // the activating step also counted the active time down
        bool overridden;   // the main attack's shots are replaced
    };
    const Case cases[] = {
        {"17: the pending shot, then the second projectile", 17, 0, 2, 0, 400, true, false},
        {"12: nothing more this step", 12, 0, 0, -1, -1, false, false},
        {"0 with follow-up 2: the attack, nothing more", 0, 2, 1, 400, 400, false, false},
        {"0: the attack, then the timers", 0, 0, 1, 400, 400, true, false},
        {"10: the override", 10, 0, 0, -1, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        ObjectRow second = otherRow(6, 2);
        second.flightSpeed = 200;
        const ObjectRow* secondRow = arena.rows.add(second);
        AbilityRowInfo row = abilityRow(c.type);
        row.globalId = 20000002;
        row.projectileId = arena.slowShot->globalId;
        row.projectile2Id = secondRow->globalId;
        row.durationMs = 1000;
        row.damage = 400;
        row.followUp = c.followUp;
        row.aimsAtPoint = true;
        row.performsAttack = true;
        row.speedValue = 100; // type 17 slows its second projectile by it
        row.reach = c.type == 17 ? 2000 : 0; // and aims it 1,000 away
        arena.character.abilities[0] = abilityRow(6);
        arena.character.abilities[1] = row;
        CharacterObject* a = arena.place(0, 3000, 3000);
        ASSERT_TRUE(a->abilities[1].use(*a, 3000, 4000, false, false));
        a->abilities[1].update(*a, 50);
        EXPECT_FALSE(a->abilities[1].activated);
        EXPECT_FALSE(a->abilities[1].firePending);
        ASSERT_EQ(arena.shots(), c.shots);
        if (c.shots > 0) {
            EXPECT_EQ(static_cast<ProjectileObject*>(arena.battle->objects.projectiles().front())->damage, c.firstDamage);
            EXPECT_EQ(arena.last()->damage, c.lastDamage);
        }
        EXPECT_EQ(a->abilities[1].activeTime, c.timersRan ? 950 : 1000);
        EXPECT_EQ(a->overrideEndTick > arena.battle->getTick(), c.overridden);
        if (c.type == 0) {
            EXPECT_TRUE(a->superMode); // the second ability's attack
            EXPECT_EQ(arena.last()->shotKind, 2);
        }
        if (c.type == 17) {
            // Both fly as ability shots (their hits charge no super) on the character's team; the second
            // at the row's speed less the speed value.
            for (GameObject* o : arena.battle->objects.projectiles()) {
                EXPECT_EQ(static_cast<ProjectileObject*>(o)->shotKind, 2);
                EXPECT_EQ(o->team, a->team);
            }
            const ProjectileObject* slowed = arena.last();
            const ProjectileObject* plain = fireProjectile(*a, secondRow, slowed->aimX, slowed->aimY, 0);
            ASSERT_NE(plain, nullptr);
            EXPECT_GT(slowed->flight.endTick - slowed->flight.startTick, plain->flight.endTick - plain->flight.startTick);
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(AbilitySlotTest, TheLoadoutLevelRaisesHitPointsAndAbilityLevels) {
    struct Case {
        int level;
        int perk;
        int perkValue;
        int maxHitPoints;
        int baseHitPoints;
        int abilityLevel;
    };
    const Case cases[] = {
        {1, -1, 0, 2000, 2000, 0},
        {7, -1, 0, 2600, 2600, 6},       // six twentieths of 2,000 more
        {7, 51, 300, 2900, 2600, 6},     // perk 51 adds to the maximum, not the base
        {0, -1, 0, 2000, 2000, 0},       // below 1 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SlotArena arena;
        arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
        arena.character.abilities[1] = abilityRow(6);
        arena.character.abilities[1].globalId = 20000077;
        CharacterObject* a = arena.place(0, 3000, 3000);
        PerkHolder holder;
        holder.level = c.level;
        holder.perkType = c.perk;
        holder.values[0] = c.perkValue;
        applyLevel(*a, holder);
        EXPECT_EQ(a->maxHitPoints, c.maxHitPoints);
        EXPECT_EQ(a->hitPoints, c.maxHitPoints);
        EXPECT_EQ(a->baseHitPoints, c.baseHitPoints);
        EXPECT_EQ(a->abilities[0].level, c.abilityLevel);
        EXPECT_EQ(a->abilities[1].level, c.abilityLevel);
    }
}

TEST(AbilitySlotTest, TheLoadoutLevelRaisesOnlyTheMainAttackAndTheSuper) {
    // A first ability that is not an attack is neither: with a second ability beside it, that one is the
    // super, and the first keeps its own level.
    SlotArena arena;
    arena.character.abilities[0] = abilityRow(2);
    arena.character.abilities[1] = abilityRow(6);
    arena.character.abilities[1].globalId = 20000077;
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_EQ(a->superSlot(), 1);
    ASSERT_FALSE(a->hasMainAttackSlot());
    PerkHolder holder;
    holder.level = 7;
    applyLevel(*a, holder);
    EXPECT_EQ(a->abilities[0].level, 0);
    EXPECT_EQ(a->abilities[1].level, 6);
}

// Carries out one activation of the row through the slot's step, aimed at (tx, ty).
void activateWith(CharacterObject& a, int slotIndex, const AbilityRowInfo* row, int32_t tx, int32_t ty, bool arg = false) {
    AbilitySlot& slot = a.abilities.at(static_cast<size_t>(slotIndex));
    slot.ability = row;
    slot.targetX = tx;
    slot.targetY = ty;
    slot.useArg = arg;
    slot.activated = true;
    slot.update(a, 50);
}

TEST(AbilityTypesTest, APairAbilityEndsTheOldPairAndPlacesOneAtTheUserAndOneAtTheTarget) {
    SlotArena arena;
    arena.character.abilities[0] = abilityRow(2);
    CharacterObject* a = arena.place(0, 3000, 3000);
    const ObjectRow* pad = arena.rows.add(otherRow(18, 3, 49));
    auto* old = static_cast<GameObjectType3*>(createGameObject(pad));
    old->owner = 0;
    old->setPosition(600, 600, 0);
    ASSERT_TRUE(arena.battle->objects.add(old));
    const AbilityRowInfo pair = abilityRow(16);
    // Without the battle's pair row the old pair still ends, and nothing new stands.
    activateWith(*a, 0, &pair, 4500, 6000);
    EXPECT_TRUE(old->shouldRemove());
    arena.step(1);
    EXPECT_TRUE(arena.battle->objects.type3Objects().empty());
    arena.battle->abilityPairRow = pad;
    activateWith(*a, 0, &pair, 4500, 6000);
    const auto& placed = arena.battle->objects.type3Objects();
    ASSERT_EQ(placed.size(), 2u);
    const IntPoint expected[2] = {{3000, 3000}, {4500, 6000}};
    for (size_t i = 0; i < 2; ++i) {
        const auto* object = static_cast<const GameObjectType3*>(placed[i]);
        EXPECT_EQ(object->x, expected[i].x);
        EXPECT_EQ(object->y, expected[i].y);
        EXPECT_EQ(object->owner, 0);
        EXPECT_EQ(object->team, a->team);
        EXPECT_EQ(object->linkValue, 3);
        EXPECT_EQ(object->fuse, 20);
    }
}

TEST(AbilityTypesTest, ARecallSendsAHomingShotFromThePlayersObjectBackToTheCharacter) {
    SlotArena arena;
    arena.character.abilities[0] = abilityRow(2);
    CharacterObject* a = arena.place(0, 3000, 3000);
    ObjectRow shotRow = otherRow(6, 7);
    shotRow.flightSpeed = 2000;
    shotRow.fastForwardTicks = 2;
    const ObjectRow* shot = arena.rows.add(shotRow);
    AbilityRowInfo recall = abilityRow(13);
    recall.projectileId = shot->globalId;
    recall.damage = 300;
    // No object of kind 43: nothing is sent.
    activateWith(*a, 0, &recall, 0, 0);
    EXPECT_EQ(arena.shots(), 0);
    const ObjectRow* anchorRow = arena.rows.add(otherRow(18, 4, 43));
    auto* anchor = static_cast<GameObjectType3*>(createGameObject(anchorRow));
    anchor->owner = 0;
    anchor->setPosition(3000, 5000, 0);
    ASSERT_TRUE(arena.battle->objects.add(anchor));
    activateWith(*a, 0, &recall, 0, 0);
    ASSERT_EQ(arena.shots(), 1);
    const ProjectileObject* back = arena.last();
    EXPECT_EQ(back->targetId, a->id);
    EXPECT_EQ(back->shotKind, 2);
    EXPECT_EQ(back->damage, 300);
    EXPECT_EQ(back->aimX, 3000);
    EXPECT_EQ(back->aimY, 3000);
    EXPECT_EQ(back->timeOffset, 2);
    EXPECT_EQ(back->y, 5000 - 2 * 100); // two ticks along its way
    EXPECT_TRUE(anchor->shouldRemove());
    // A skin with a shot of its own for the slot sends that one.
    const ObjectRow* skinShot = arena.rows.add(otherRow(6, 9));
    arena.battle->getPlayer(0)->loadouts[0].skin.firstProjectile = skinShot;
    auto* second = static_cast<GameObjectType3*>(createGameObject(anchorRow));
    second->owner = 0;
    second->setPosition(3000, 5000, 0);
    ASSERT_TRUE(arena.battle->objects.add(second));
    activateWith(*a, 0, &recall, 0, 0);
    ASSERT_EQ(arena.shots(), 2);
    EXPECT_EQ(arena.last()->row, skinShot);
}

// An object that has armed is finished even while its fuse still runs: the recall passes it by for the next
// one that has not, and sends nothing when there is none.
TEST(AbilityTypesTest, ARecallPassesByAnArmedObjectWhoseFuseStillRuns) {
    struct Case {
        const char* name;
        bool firstArmed, secondPresent;
        int32_t shots;
        int32_t fromY; // where the shot left from
    };
    const Case cases[] = {{"an unarmed object is taken", false, false, 1, 5000},
                          {"an armed object on its fuse is passed by", true, true, 1, 7000},
                          {"only an armed object: nothing is sent", true, false, 0, 0}};
    for (const Case& c : cases) {
        SlotArena arena;
        arena.character.abilities[0] = abilityRow(2);
        CharacterObject* a = arena.place(0, 3000, 3000);
        const ObjectRow* shot = arena.rows.add(otherRow(6, 7));
        AbilityRowInfo recall = abilityRow(13);
        recall.projectileId = shot->globalId;
        recall.damage = 300;
        const ObjectRow* anchorRow = arena.rows.add(otherRow(18, 4, 43));
        auto* first = static_cast<GameObjectType3*>(createGameObject(anchorRow));
        first->owner = 0;
        first->setPosition(3000, 5000, 0);
        first->armed = c.firstArmed;
        first->fuse = c.firstArmed ? 250 : 0;
        ASSERT_TRUE(arena.battle->objects.add(first));
        GameObjectType3* second = nullptr;
        if (c.secondPresent) {
            second = static_cast<GameObjectType3*>(createGameObject(anchorRow));
            second->owner = 0;
            second->setPosition(3000, 7000, 0);
            ASSERT_TRUE(arena.battle->objects.add(second));
        }
        activateWith(*a, 0, &recall, 0, 0);
        ASSERT_EQ(arena.shots(), c.shots) << c.name;
        if (c.shots > 0) {
            EXPECT_EQ(arena.last()->y, c.fromY) << c.name;
        }
        // The armed object is left to its fuse.
        EXPECT_EQ(first->fuse, c.firstArmed ? 250 : 0) << c.name;
        EXPECT_EQ(first->shouldRemove(), !c.firstArmed) << c.name;
    }
}

// The character becomes one of the ability's linked row, or of its player's skin's row when the skin names
// one.
TEST(AbilityTypesTest, ATransformationReplacesTheCharacterWithoutADeath) {
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "the skin's row" : "the ability's row");
        SlotArena arena;
        arena.character.abilities[0] = abilityRow(2);
        CharacterObject* a = arena.place(0, 3000, 3000);
        const ObjectRow* form = arena.rows.add(characterRow(7, 0, 600, 5000));
        const ObjectRow* skinForm = arena.rows.add(characterRow(9, 0, 600, 4000));
        if (skinned) {
            arena.battle->getPlayer(0)->loadouts[0].skin.character = skinForm;
        }
        AbilityRowInfo change = abilityRow(2);
        change.subType = 16;
        change.linkedCharacterId = form->globalId;
        change.value = 35;
        activateWith(*a, 0, &change, 0, 0);
        CharacterObject* now = arena.battle->getPlayerCharacter(0);
        ASSERT_NE(now, nullptr);
        ASSERT_NE(now, a);
        EXPECT_EQ(now->row, skinned ? skinForm : form);
        EXPECT_EQ(now->x, 3000);
        EXPECT_EQ(now->y, 3000);
        EXPECT_EQ(now->bonusValue, 35);
        EXPECT_EQ(now->hitPoints, skinned ? 4000 : 5000);
        EXPECT_FALSE(a->isAlive());
        EXPECT_EQ(arena.battle->getPlayer(0)->statTotal(kStatDeaths), 0);
        arena.step(2);
        EXPECT_EQ(arena.battle->objects.characters().size(), 1u); // the old one has left
    }
}

TEST(AbilityTypesTest, AClass10CharactersFlaggedSecondAbilityRaisesItsBuff) {
    SlotArena arena;
    arena.character.characterClass = 10;
    arena.character.abilities[0] = abilityRow(0);
    arena.character.abilities[1] = abilityRow(1);
    CharacterObject* a = arena.place(0, 3000, 3000);
    ObjectRow buffShot = otherRow(6, 8);
    buffShot.allyBuff = 100;
    buffShot.buffKind = 3;
    const ObjectRow* shot = arena.rows.add(buffShot);
    AbilityRowInfo second = abilityRow(1);
    second.projectileId = shot->globalId;
    a->abilities[1].setLevel(4);
    activateWith(*a, 1, &second, 3000, 5000, true);
    EXPECT_EQ(a->buffValue, 100 + (100 / 20) * 4);
    EXPECT_EQ(a->buffKind, 3);
    EXPECT_EQ(a->abilities[1].activeTime, 0);
    EXPECT_EQ(arena.shots(), 0); // no volley: the buff replaces it
    // A lower buff does not replace a higher one; without the flag the ability is an ordinary volley.
    a->abilities[1].setLevel(0);
    const int32_t tick = a->buffTick;
    arena.step(1);
    activateWith(*a, 1, &second, 3000, 5000, true);
    EXPECT_EQ(a->buffValue, 120);
    EXPECT_EQ(a->buffTick, tick);
    activateWith(*a, 1, &second, 3000, 5000, false);
    EXPECT_GT(arena.shots(), 0);
}

TEST(AbilityTypesTest, AnAttackUseThatTheBuffEndsAtOnceClearsTheAttackState) {
    // The buff ends a running attack ability within the update that activates it: the update sees its
    // active time go from above 0 to 0 and ends the character's attack.
    SlotArena arena;
    arena.character.characterClass = 10;
    arena.character.abilities[0] = abilityRow(0);
    arena.character.abilities[1] = abilityRow(0);
    CharacterObject* a = arena.place(0, 3000, 3000);
    const AbilityRowInfo* second = &arena.character.abilities[1];
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "idle");
        a->abilities[1].activeTime = running ? 2000 : 0;
        a->attackFlag = true;
        a->attackCounter = 2;
        activateWith(*a, 1, second, 3000, 5000, true);
        EXPECT_EQ(a->abilities[1].activeTime, 0);
        EXPECT_EQ(a->attackFlag, !running);
        EXPECT_EQ(a->attackCounter, running ? -1 : 2);
    }
}

TEST(AbilityTypesTest, AnInterruptedUseEndsTheGadgetLinkedToItsAbility) {
    struct Case {
        const char* name;
        int gadgetKind;
        bool linkFirst, linkSecond;
        int slot;
        bool ends;
    };
    const Case cases[] = {
        {"kind 23 on the first", 23, true, false, 0, true},
        {"kind 23 unlinked", 23, false, false, 0, false},
        {"kind 23 on the second", 23, true, false, 1, false},
        {"kind 31 on the second", 31, false, true, 1, true},
        {"kind 31 on the first", 31, false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        arena.character.abilities[0] = abilityRow(0);
        arena.character.abilities[0].globalId = 20000001;
        arena.character.abilities[1] = abilityRow(2);
        arena.character.abilities[1].globalId = 20000002;
        CharacterObject* a = arena.place(0, 3000, 3000);
        BattlePlayer* player = arena.battle->getPlayer(0);
        player->gadget = std::make_unique<Gadget>();
        player->gadget->kind = c.gadgetKind;
        player->gadget->active = true;
        player->gadget->linkFirstAbility = c.linkFirst;
        player->gadget->linkSecondAbility = c.linkSecond;
        player->gadget->heldValue = 9;
        AbilitySlot& slot = a->abilities.at(static_cast<size_t>(c.slot));
        slot.activeTime = 400;
        EXPECT_TRUE(slot.interrupt(*a, true));
        EXPECT_EQ(player->gadget->active, !c.ends);
        EXPECT_EQ(player->gadget->heldValue, c.ends && c.gadgetKind == 31 ? 0 : 9);
    }
}

TEST(AbilityTypesTest, TheValueColumnIsScaledForTheMode7BossAndTheClientSlotStartsFull) {
    struct Case {
        int32_t mode;
        int32_t team;
        int32_t scale;
        int32_t expected;
    };
    const Case cases[] = {{1, 1, 10, 40}, {7, 0, 5, 40}, {7, 1, 5, 80}, {7, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " team " << c.team << " scale " << c.scale);
        SlotArena arena(c.mode);
        arena.battle->bossChargeScale = c.scale;
        AbilityRowInfo row = abilityRow(2);
        row.value = 40;
        arena.character.abilities[0] = row;
        CharacterObject* a = arena.place(c.team, 3000, 3000);
        EXPECT_EQ(a->abilities[0].modeScaledValue(*a), c.expected);
    }
    AbilityRowInfo three = abilityRow(1);
    three.uses = 3;
    const ClientAbilitySlot shown(&three);
    EXPECT_EQ(shown.charge, 3000);
    EXPECT_EQ(shown.valueA, 0);
    EXPECT_EQ(ClientAbilitySlot(nullptr).charge, 1000);
}

TEST(AbilityTypesTest, TheDescriptionNamesThePhraseOfItsShotOrItsOwnSeconds) {
    // The first phrase that applies: the seconds of a kind-1 finish area, the shot's multiplier, 100 minus
    // the chained row's percentage, a link's seconds with the link entry's value, else the ability's own
    // seconds (for type 7 with the share it shrugs off and its step).
    ObjectRowCache rows;
    ObjectRow area = otherRow(17, 1, 1);
    area.durationMs = 4500;
    rows.add(area);
    ObjectRow plainShot = otherRow(6, 1);
    ObjectRow areaShot = otherRow(6, 2);
    areaShot.areaRowId = area.globalId;
    ObjectRow strongShot = otherRow(6, 3);
    strongShot.multiplier = true;
    strongShot.areaRowId = otherRow(17, 2, 3).globalId; // (an area of another kind, not in the cache)
    ObjectRow chainedRow = otherRow(6, 4);
    chainedRow.radiusStartPercent = 70;
    rows.add(chainedRow);
    ObjectRow chainingShot = otherRow(6, 5);
    chainingShot.chainedRowId = chainedRow.globalId;
    ObjectRow linkShot = otherRow(6, 6, 12);
    linkShot.linkValue = 60;
    ObjectRow idleLink = otherRow(6, 7, 12); // a linking shot whose link holds for no tick
    for (const ObjectRow* r : {&plainShot, &areaShot, &strongShot, &chainingShot, &linkShot, &idleLink}) {
        rows.add(*r);
    }
    ObjectRow character = characterRow(1);
    character.linkEntryValue = 30;
    struct Case {
        const char* what;
        int32_t type;
        int32_t projectileId;
        int32_t durationMs;
        const char* key;
        int32_t number;
        const char* numberText;
        int32_t value;
        size_t further;
    };
    const Case cases[] = {
        {"a kind-1 area", 1, areaShot.globalId, 5000, "TID_ABILITY_AREA_SECONDS", 4, "", 0, 0},
        {"a multiplier", 1, strongShot.globalId, 5000, "TID_ABILITY_MULTIPLIER", 1, "1.5", 0, 0},
        {"a chained row", 1, chainingShot.globalId, 5000, "TID_ABILITY_CHAIN_PERCENT", 30, "", 0, 0},
        {"a link", 1, linkShot.globalId, 5000, "TID_ABILITY_LINK_SECONDS", 3, "", 30, 0},
        {"a link of no ticks", 1, idleLink.globalId, 5000, "TID_ABILITY_LINK_SECONDS", 0, "", 30, 0},
        {"its own seconds", 8, plainShot.globalId, 3000, "TID_ABILITY_SECONDS", 3, "", 0, 0},
        {"type 7", 7, 0, 3000, "TID_ABILITY_SECONDS", 3, "", 0, 2},
        {"under a second: 0 seconds", 0, 0, 500, "TID_ABILITY_SECONDS", 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AbilityRowInfo ability = abilityRow(c.type);
        ability.projectileId = c.projectileId;
        ability.durationMs = c.durationMs;
        ability.reductionPercent = 40;
        ability.durationStepMs = 2000;
        const AbilityDescription d = describeAbility(character, ability, rows);
        EXPECT_EQ(d.phraseKey, String(c.key));
        EXPECT_EQ(d.number, c.number);
        EXPECT_EQ(d.numberText, String(c.numberText));
        EXPECT_EQ(d.value, c.value);
        ASSERT_EQ(d.further.size(), c.further);
        if (c.further == 2) {
            EXPECT_EQ(d.further[0].key, String("TID_ABILITY_REDUCTION"));
            EXPECT_EQ(d.further[0].number, 40);
            EXPECT_EQ(d.further[1].key, String("TID_ABILITY_STEP_SECONDS"));
            EXPECT_EQ(d.further[1].number, 2);
        }
    }
}

TEST(AbilitySlotTest, TheSlotQueriesFindTheRowsAndTypesOfTheTwoSlots) {
    SlotArena arena;
    arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
    arena.character.abilities[1] = abilityRow(14);
    arena.character.abilities[1].durationMs = 1000;
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_EQ(a->abilities.size(), 2u);
    EXPECT_TRUE(a->hasType14Ability);
    EXPECT_TRUE(a->hasAbilityOfType(0));
    EXPECT_TRUE(a->hasAbilityOfType(14));
    EXPECT_FALSE(a->hasAbilityOfType(3));
    EXPECT_EQ(a->firstAbility(), a->abilities[0].ability);
    EXPECT_EQ(a->secondAbility(), a->abilities[1].ability);
    EXPECT_EQ(a->slotOf(a->abilities[1].ability), &a->abilities[1]);
    const AbilityRowInfo stranger = abilityRow(14);
    EXPECT_EQ(a->slotOf(&stranger), nullptr);
    // The shield form asks the slots only for a character known to hold a type-14 ability.
    EXPECT_FALSE(a->hasActiveType14Ability());
    a->abilities[1].activeTime = 500;
    EXPECT_TRUE(a->hasActiveType14Ability());
    a->hasType14Ability = false;
    EXPECT_FALSE(a->hasActiveType14Ability());
    EXPECT_TRUE(a->hasActiveAbility(14));
    // The current slot is the second while the super may be used.
    EXPECT_EQ(a->currentAbilitySlot(), &a->abilities[0]);
    arena.battle->getPlayer(0)->superCharge = arena.battle->getPlayer(0)->superChargeMax;
    EXPECT_EQ(a->currentAbilitySlot(), &a->abilities[1]);
    // Without slots the row's references answer; a removal empties the slots.
    a->clearAbilities();
    EXPECT_TRUE(a->abilities.empty());
    EXPECT_EQ(a->currentAbilitySlot(), nullptr);
    EXPECT_EQ(a->firstAbility(), &a->row->abilities[0]);
    EXPECT_EQ(a->secondAbility(), &a->row->abilities[1]);
    EXPECT_FALSE(a->hasAbilityOfType(0));
}

// Gives the character's owner a gadget (running or idle) with the three stops of its row.
void giveGadget(CharacterObject& c, bool active, bool stopsPlayer, bool stopsOthers, bool blocksAbilities) {
    auto gadget = std::make_unique<Gadget>();
    gadget->kind = 21;
    gadget->active = active;
    gadget->stopsPlayerCharacter = stopsPlayer;
    gadget->stopsOtherCharacters = stopsOthers;
    gadget->blocksAbilities = blocksAbilities;
    c.battle()->getPlayer(c.owner)->gadget = std::move(gadget);
}

// A running gadget of the owner makes its player character (row kind 0) or its other characters busy, as
// its row says.
TEST(AbilitySlotTest, TheOwnersRunningGadgetMakesThePlayerCharacterOrTheOthersBusy) {
    struct Case {
        int32_t rowKind;
        bool active;
        bool stopsPlayer;
        bool stopsOthers;
        bool busy;
    };
    const Case cases[] = {
        {0, true, true, false, true},  {0, true, false, true, false}, {2, true, false, true, true},
        {2, true, true, false, false}, {0, false, true, true, false}, {2, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row kind " << c.rowKind << (c.active ? " running" : " idle") << " stops "
                                        << c.stopsPlayer << c.stopsOthers);
        SlotArena arena;
        arena.character.kind = c.rowKind;
        CharacterObject* a = arena.place(0, 3000, 3000);
        EXPECT_FALSE(a->isBusy());
        giveGadget(*a, c.active, c.stopsPlayer, c.stopsOthers, false);
        EXPECT_EQ(a->isBusy(), c.busy);
    }
}

TEST(AbilitySlotTest, AUseByRowOrIndexIsRefusedWithoutItsSlotWhileBusyCastingOrCoolingDown) {
    struct Case {
        const char* name;
        void (*prepare)(CharacterObject&);
        bool strangerRow;
        bool used;
    };
    const Case cases[] = {
        {"ready", [](CharacterObject&) {}, false, true},
        {"no slot for the row", [](CharacterObject&) {}, true, false},
        {"stunned", [](CharacterObject& c) { c.stunned = true; }, false, false},
        {"casting", [](CharacterObject& c) { c.castTime = 100; }, false, false},
        {"cooling down", [](CharacterObject& c) { c.abilities[1].cooldown = 50; }, false, false},
        {"still active", [](CharacterObject& c) { c.abilities[1].activeTime = 50; }, false, false},
        // The owner's gadget: a running one that blocks abilities or stops the player character refuses the
        // use; an idle one, or one that stops only the owner's other characters, does not.
        {"gadget blocks abilities", [](CharacterObject& c) { giveGadget(c, true, 0, 0, 1); }, false, false},
        {"idle gadget", [](CharacterObject& c) { giveGadget(c, false, 1, 1, 1); }, false, true},
        {"gadget stops the player character", [](CharacterObject& c) { giveGadget(c, true, 1, 0, 0); }, false, false},
        {"gadget stops the others", [](CharacterObject& c) { giveGadget(c, true, 0, 1, 0); }, false, true},
    };
    // The index form (the attack and super commands, the bots) refuses alike; its "no slot" is an index past
    // the character's slots.
    for (const bool byIndex : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (byIndex ? " (by index)" : " (by row)"));
            SlotArena arena;
            arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
            arena.character.abilities[1] = abilityRow(6);
            arena.character.abilities[1].durationMs = 1000;
            CharacterObject* a = arena.place(0, 3000, 3000);
            c.prepare(*a);
            const AbilityRowInfo stranger = abilityRow(6);
            const AbilityRowInfo* row = c.strangerRow ? &stranger : a->abilities[1].ability;
            const bool used = byIndex ? a->useAbility(c.strangerRow ? 2 : 1, 3000, 4000) : a->useAbility(row, 3000, 4000, false, false);
            EXPECT_EQ(used, c.used);
            EXPECT_EQ(a->abilities[1].activated, c.used);
        }
    }
}

// A spin (movement kind 15) turns towards the new aim on every use that gets past the character's own
// refusals, also when its slot then starts nothing (no charge, or a spin already running): that use
// answers false, since nothing was started.
TEST(AbilitySlotTest, ASpinTurnsToTheAimEvenWhenItsSlotStartsNothing) {
    struct Case {
        const char* name;
        int32_t charge;
        int32_t activeTime;
        int32_t cooldown;
        bool used;
        bool turned;
    };
    const Case cases[] = {
        {"ready", 1000, 0, 0, true, true},
        {"no charge", 500, 0, 0, false, true},
        {"already spinning", 1000, 400, 0, false, true},
        {"cooling down", 1000, 0, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
        arena.character.abilities[1] = abilityRow(6);
        arena.character.abilities[1].durationMs = 1000;
        arena.character.abilities[1].movementKind = 15;
        CharacterObject* a = arena.place(0, 3000, 3000);
        AbilitySlot& slot = a->abilities[1];
        slot.charge = c.charge;
        slot.activeTime = c.activeTime;
        slot.cooldown = c.cooldown;
        a->spinAngle = 45;
        a->spinGoalAngle = 200;
        EXPECT_EQ(a->useAbility(1, 3000, 4000), c.used);
        EXPECT_EQ(slot.activated, c.used);
        EXPECT_EQ(a->spinAngle, c.turned ? fixedAtan2(0, 1000) : 45);
        EXPECT_EQ(a->spinGoalAngle, c.turned ? -1 : 200);
    }
}

TEST(AbilitySlotTest, AnAttackEndsTheRunningAbilitiesOfType3UnlessTheCharacterKeepsThem) {
    for (const bool reveal : {true, false}) {
        SCOPED_TRACE(reveal ? "revealed by the attack" : "kept");
        SlotArena arena;
        arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
        arena.character.abilities[1] = abilityRow(3);
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->revealOnAttack = reveal;
        a->abilities[1].activeTime = 2000;
        ASSERT_TRUE(a->attack(3000, 4000));
        arena.step(1);
        EXPECT_EQ(arena.shots(), 2);
        EXPECT_EQ(a->abilities[1].activeTime > 0, !reveal);
    }
}

TEST(AbilitySlotTest, AfterTheStreakCountOfSupersTheMainAttackFiresTheStreakShot) {
    // The streak shot is the ability's, or the one the owner's skin names in its place.
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "skin" : "no skin");
        SlotArena arena;
        ObjectRow streakRow = otherRow(6, 2);
        streakRow.flightSpeed = 200;
        const ObjectRow* streakShot = arena.rows.add(streakRow);
        ObjectRow skinStreakRow = otherRow(6, 3);
        skinStreakRow.flightSpeed = 200;
        const ObjectRow* skinStreakShot = arena.rows.add(skinStreakRow);
        arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
        arena.character.abilities[0].streak = 2;
        arena.character.abilities[0].streakDamagePercent = 150;
        arena.character.abilities[0].streakProjectileId = streakShot->globalId;
        arena.character.abilities[0].uses = 3;
        arena.character.abilities[0].cooldownMs = 0;
        arena.character.abilities[1] = abilityRow(6);
        arena.character.abilities[1].durationMs = 50;
        CharacterObject* a = arena.place(0, 3000, 3000);
        BattlePlayer* player = arena.battle->getPlayer(0);
        if (skinned) {
            ASSERT_FALSE(player->loadouts.empty());
            player->loadouts[static_cast<size_t>(std::max(0, player->currentLoadout))].skin.streakProjectile = skinStreakShot;
        }
        const auto useSuper = [&] {
            player->superCharge = player->superChargeMax;
            a->abilities[1].setCharge(1000);
            ASSERT_TRUE(a->useSuper(3000, 4000));
            arena.step(3);
        };
        const auto attackOnce = [&]() -> std::pair<const ObjectRow*, int32_t> {
            const int before = arena.shots();
            EXPECT_TRUE(a->attack(3000, 4000));
            arena.step(1);
            EXPECT_EQ(arena.shots(), before + 2);
            arena.step(12); // the reload and the slot's next use
            a->abilities[0].setCharge(3000);
            const ProjectileObject* shot = static_cast<const ProjectileObject*>(arena.battle->objects.projectiles()[before]);
            return {shot->row, shot->damage};
        };
        useSuper();
        EXPECT_EQ(a->superUses, 1);
        EXPECT_EQ(attackOnce().first, arena.slowShot); // one super short of the streak
        EXPECT_EQ(a->superStreak, 0);
        useSuper();
        useSuper(); // held at the streak count
        EXPECT_EQ(a->superUses, 2);
        const auto [streakFired, streakDamage] = attackOnce();
        EXPECT_EQ(streakFired, skinned ? skinStreakShot : streakShot);
        EXPECT_EQ(streakDamage, 500 * 150 / 100);
        EXPECT_EQ(a->superUses, 0);
        EXPECT_EQ(a->superStreak, 1);
        const auto [nextFired, nextDamage] = attackOnce();
        EXPECT_EQ(nextFired, arena.slowShot);
        EXPECT_EQ(nextDamage, 500);
        EXPECT_EQ(a->superStreak, 0);
    }
}

TEST(AbilitySlotTest, TheStoredAttackFollowsThePatternVariantChargeTypeAndOffsetShooting) {
    // A stored attack of one shot (the pattern's shots) at (3000, 4000) from (3000, 3000); the values give
    // where each of three consecutive attacks leaves from (the muzzle: 50 units towards its aim, or beside
    // the character for offset shooting) and aims at.
    struct Case {
        const char* name;
        int32_t variant;
        int32_t volley;
        int32_t sideOffset;
        int32_t chargeType;
        int32_t chargeLevel;
        int32_t shots;
        int32_t spread; // the stored attack's (a lone shot deviates at random by it)
        IntPoint from[3];
        IntPoint aim[3];
    };
    const Case cases[] = {
        {"straight", 0, 0, 0, 0, 0, 1, 0, {{3000, 3050}, {3000, 3050}, {3000, 3050}}, {{3000, 4000}, {3000, 4000}, {3000, 4000}}},
        // Variant 2 sweeps the shot from one side of the spread to the other over a volley of three: 100
        // sideways for every 300 units (333 at 1,000), the aim kept 1,000 units away.
        {"variant 2 sweeps", 2, 3, 0, 0, 0, 1, 100, {{3015, 3047}, {3000, 3050}, {2985, 3047}}, {{3316, 3949}, {3000, 4000}, {2684, 3949}}},
        // Offset shooting: 50 units ahead and 40 to one side, then the other, aimed as far to that side.
        {"offset shooting", 0, 0, 40, 0, 0, 1, 0, {{2960, 3050}, {3040, 3050}, {2960, 3050}}, {{2960, 4000}, {3040, 4000}, {2960, 4000}}},
        // Charge type 13: the charge level narrows the volley's spread (100) by 10 a level; the last shot of
        // the volley is the one to the right.
        // (The tick counts the level up once before the slot step: 6 levels, a spread of 40 either side,
        // 133 units sideways at 1,000.)
        {"charge narrows the volley", 0, 0, 0, 13, 5, 2, 100, {{2994, 3049}, {2994, 3049}, {2994, 3049}}, {{2869, 3992}, {2869, 3992}, {2869, 3992}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        arena.character.patternVariant = c.variant;
        arena.character.shotsPerVolley = c.volley;
        arena.character.sideOffset = c.sideOffset;
        arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
        arena.character.abilities[0].shots = c.shots;
        arena.character.abilities[0].size = c.spread;
        arena.character.abilities[0].kind = c.chargeType;
        arena.character.abilities[0].cooldownMs = 0;
        arena.character.abilities[0].uses = 3;
        CharacterObject* a = arena.place(0, 3000, 3000);
        for (int k = 0; k < 3; ++k) {
            a->chargeLevel = c.chargeLevel;
            a->abilities[0].activeTime = 0;
            a->abilities[0].setCharge(3000);
            a->lastAttackTick = -100;
            const int before = arena.shots();
            ASSERT_TRUE(a->useAbility(a->firstAbility(), 3000, 4000, false, false));
            // The use is carried out by the slot step of the next tick; the charge level is read then.
            a->chargeLevel = c.chargeLevel;
            arena.step(1);
            ASSERT_EQ(arena.shots(), before + c.shots);
            // The stored attack aims at its full reach: 1,000 units, (3000, 4000) here.
            const ProjectileObject* shot = static_cast<const ProjectileObject*>(arena.battle->objects.projectiles().back());
            EXPECT_EQ(shot->startPoint.x, c.from[k].x) << k;
            EXPECT_EQ(shot->startPoint.y, c.from[k].y) << k;
            EXPECT_NEAR(shot->launchAimPoint.x, c.aim[k].x, 2) << k;
            EXPECT_NEAR(shot->launchAimPoint.y, c.aim[k].y, 2) << k;
        }
    }
}

TEST(AbilitySlotTest, TheShotsOfAVolleyKnowEachOther) {
    SlotArena arena;
    ObjectRow volleyRow = otherRow(6, 3);
    volleyRow.flightSpeed = 200;
    volleyRow.repeatCount = 2; // a flight two ticks a battle tick: still one shot per shot of the volley
    volleyRow.sharedHits = true;
    const ObjectRow* volley = arena.rows.add(volleyRow);
    arena.character.abilities[0] = mainAttack(volley->globalId); // a volley of three
    arena.character.abilities[0].shots = 3;
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_TRUE(a->attack(3000, 4000));
    arena.step(1);
    ASSERT_EQ(arena.shots(), 3);
    ASSERT_EQ(a->siblings.size(), 3u);
    for (const ProjectileObject* shot : a->siblings) {
        EXPECT_EQ(shot->siblingIds.size(), 2u);
    }
    // A shot that leaves the battle is forgotten.
    ProjectileObject* gone = a->siblings.front();
    a->onObjectRemoved(gone, gone->id);
    EXPECT_EQ(a->siblings.size(), 2u);
}

TEST(AbilitySlotTest, AnAimedMainAttackOfChargeType13CountsItsChargeLevel) {
    SlotArena arena;
    arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
    arena.character.abilities[0].kind = 13;
    CharacterObject* a = arena.place(0, 3000, 3000);
    arena.step(1);
    EXPECT_EQ(a->chargeLevel, -1); // not aimed
    a->superAiming = true;
    arena.step(1);
    EXPECT_GE(a->chargeLevel, 0);
    arena.step(20);
    EXPECT_EQ(a->chargeLevel, 13); // counts up to 13 and stays
    a->stunned = true;
    a->stunTicks = 5;
    arena.step(1);
    EXPECT_EQ(a->chargeLevel, -1); // idle while the character cannot act
}

TEST(AbilitySlotTest, TheSecondAbilitysActivationIsQueuedForTheSnapshotAndCountedForCountingRows) {
    struct Case {
        const char* name;
        bool counting;
        int32_t hold;
        int32_t slot;
        bool queued;
        int32_t counted;
    };
    const Case cases[] = {
        {"second ability of a counting row", true, 0, 1, true, 1},
        {"second ability of another row", false, 0, 1, true, 0},
        {"under an attack hold: queued, not counted", true, 500, 1, true, 0},
        {"the first ability is neither", true, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotArena arena;
        arena.character.countsActivations = c.counting;
        arena.character.abilities[0] = abilityRow(6);
        arena.character.abilities[1] = abilityRow(8);
        CharacterObject* a = arena.place(0, 3000, 3000);
        a->attackHold = c.hold;
        AbilitySlot& slot = a->abilities[static_cast<size_t>(c.slot)];
        ASSERT_TRUE(slot.use(*a, 3000, 4000, false, false));
        slot.update(*a, 50);
        EXPECT_EQ(a->queuedActivation, c.queued);
        EXPECT_EQ(arena.battle->getPlayer(0)->activationCount, c.counted);
        ObjectRecord record;
        a->fillRecord(record, RecordContext{});
        EXPECT_EQ(record.character.queuedActivation, c.queued);
        EXPECT_EQ(record.character.statusAny, c.queued);
        a->postTick(); // after the snapshot: still queued while the second slot runs
        EXPECT_EQ(a->queuedActivation, c.queued);
    }
}

TEST(AbilitySlotTest, ALoneStoredShotDeviatesByTheSpreadAndKeepsItsDistance) {
    SlotArena arena;
    arena.character.abilities[0] = mainAttack(arena.slowShot->globalId);
    arena.character.abilities[0].shots = 1;
    arena.character.abilities[0].size = 90; // 90 x 1,000 / 300: up to 300 units each way
    CharacterObject* a = arena.place(0, 3000, 3000);
    ASSERT_TRUE(a->attack(3000, 4000));
    arena.step(1);
    ASSERT_EQ(arena.shots(), 1);
    const ProjectileObject* shot = arena.last();
    const int64_t dx = shot->launchAimPoint.x - 3000;
    const int64_t dy = shot->launchAimPoint.y - 3000;
    EXPECT_NEAR(static_cast<double>(isqrt64(dx * dx + dy * dy)), 1000.0, 2.0);
    EXPECT_LE(std::abs(shot->launchAimPoint.x - 3000), 300);
    EXPECT_NE(shot->launchAimPoint.x, 3000); // the draws moved it (this seed)
}

TEST(AbilitySlotTest, ALoneStoredShotForThePointCarriesTheTarget) {
    for (const bool aimed : {true, false}) {
        SCOPED_TRACE(aimed ? "a shot for the point" : "an ordinary shot");
        SlotArena arena;
        ObjectRow homingRow = otherRow(6, 4);
        homingRow.flightSpeed = 200;
        homingRow.aimed = aimed;
        homingRow.homing = true;
        const ObjectRow* homing = arena.rows.add(homingRow);
        arena.character.abilities[0] = mainAttack(homing->globalId);
        arena.character.abilities[0].shots = 1;
        arena.character.abilities[0].size = 0;
        CharacterObject* a = arena.place(0, 3000, 3000);
        CharacterObject* enemy = arena.place(1, 3000, 3800);
        ASSERT_NE(enemy, nullptr);
        a->suppressAutoTarget = enemy->suppressAutoTarget = true; // (standing, they would fire at each other)
        a->target = enemy;
        ASSERT_TRUE(a->attack(3000, 3800));
        arena.step(1);
        ASSERT_EQ(arena.shots(), 1);
        EXPECT_EQ(arena.last()->targetId, aimed ? enemy->id : 0);
    }
}

} // namespace
} // namespace ql::test
