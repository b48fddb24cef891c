/*
 * Advances one character by a tick through small methods that each handle one concern and return
 * early when the battle, row or state they need is absent. tickTimers counts the timers down and
 * calls updateMeter and updateLink; other methods rely on what it leaves, such as spawnProtected
 * in regenerate and hazardCooldown in tileEffects. Self-inflicted, tile, poison and decay damage
 * goes through Battle::takeDamage with -1 as the attacking player, so no player is credited.
 * Products of game values are formed in 64 bits before they are narrowed.
 */
#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleObjectManager.h"
#include "battle/BattlePlayer.h"
#include "battle/CharacterObject.h"
#include "battle/GameObject.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"

// The small phases of a character's tick: the timers, the tile under it, regeneration and decay, the
// link of a steered character and the object it carries for an ability.

namespace ql {

namespace {

constexpr int32_t kRegenPeriod = 20;      // ticks between two regeneration steps
constexpr int32_t kOutOfCombatTicks = 60; // no healing this soon after fighting
// Used for a player character whose row has no regeneration above 0.
constexpr int32_t kPlayerRegenPercent = 13;

} // namespace

void CharacterObject::tickTimers() {
    Battle* b = battle();
    const int32_t now = currentTick();
    // Tested before the decrement, so the point is cleared in the same tick that brings the
    // counter to 0.
    if (markedTicks <= 1) {
        markedX = markedY = 0;
    }
    markedTicks = std::max(0, markedTicks - 1);
    // A lifeTicks of 0 means no limit. The test for 1 or more makes the expiry run once, on the
    // step from 1 to 0. Without a battle there is nobody to deal the damage, so the hit points are
    // cleared directly.
    if (lifeTicks >= 1 && --lifeTicks == 0) {
        if (b != nullptr) {
            DamageFlags flags;
            flags.ignoreUntargetable = flags.raw = flags.noSideEffects = true;
            b->takeDamage(*this, -1, 99999, 0, 0, flags);
        } else {
            hitPoints = 0;
        }
    }
    if (viewTargetHold >= 1 && --viewTargetHold == 0) {
        viewTargetX = viewTargetY = -1;
    }
    revealTicks = std::max(0, revealTicks - 1);
    // Zero stands for "not scheduled yet".
    if (nextThinkTick == 0 && b != nullptr) {
        // The first periodic action comes a little after the intro, at a random moment.
        nextThinkTick = 110 + b->nextInRange(-10, 10);
    }
    if (lastPerformTick != now) {
        attackReadiness = 63; // no attack this tick
    }
    for (RecentAttacker& recent : recentAttackers) {
        --recent.timer;
    }
    // Runs after the loop has aged every entry, so an entry that arrives here with timer 1 before
    // the loop is dropped in this tick.
    std::erase_if(recentAttackers, [](const RecentAttacker& recent) { return recent.timer <= 0; });
    weakened = now < weakenEndTick;
    valueCountdown = std::max(0, valueCountdown - 1);
    reductionTicks = std::max(0, reductionTicks - 1);
    flagCountdown = std::max(0, flagCountdown - 1);
    // The end is inclusive: with a start at tick 100 the protection holds through tick 160,
    // whereas weakened already ends on weakenEndTick itself.
    spawnProtected = now <= protectionStartTick + 60;
    // Not clamped, unlike most timers here: it goes on falling below 0, as does actionLock.
    --stickCountdown;
    updateMeter();
    // A queued activation is dropped once the second ability is neither running nor activated, or
    // when there is no second ability.
    if (queuedActivation && (abilities.size() < 2 || (abilities[1].activeTime <= 0 && !abilities[1].activated))) {
        queuedActivation = false;
    }
    hazardCooldown = std::max(0, hazardCooldown - 1);
    // Class 1 loses 3 per tick once more than 20 ticks have passed since meterGrowTick. This comes
    // after updateMeter, so it acts on the value already updated for this tick.
    if (row != nullptr && row->characterClass == 1 && now - meterGrowTick > 20) {
        meterValue = std::max(0, meterValue - 3);
    }
    invulnerableTicks = std::max(0, invulnerableTicks - 1);
    // A negative level means no charge is under way and stays untouched; from 0 the level reaches
    // its cap of 13 after 13 ticks.
    if (chargeLevel >= 0) {
        chargeLevel = std::min(chargeLevel + 1, 13);
    }
    updateLink();
    protectTicks = std::max(0, protectTicks - 1);
    --actionLock;
}

// Moves the meter by the rule of its meterKind. Steps are 50 per tick, so a meter with a maximum
// of 1000 fills in 20 ticks.
void CharacterObject::updateMeter() {
    const bool firstFull = !abilities.empty() && abilities[0].isFullyCharged();
    switch (meterKind) {
    case 1:
        // Kind 1 fills like kinds 2 and 6, but only while the first ability is fully charged.
        if (!firstFull) {
            break;
        }
        [[fallthrough]];
    case 2:
    case 6:
        if (actionState != 4) {
            meterValue = std::min(meterMax, meterValue + 50);
            // The spent mark goes as soon as the meter holds anything again.
            meterSpent = meterSpent && meterValue == 0;
        }
        break;
    case 10:
        // In any action state not named here the meter keeps its value.
        if (actionState == 1 || actionState == 3 || actionState == 4) {
            meterValue = 0;
        } else if (actionState == 0) {
            meterValue = std::min(meterMax, meterValue + 50);
        }
        break;
    case 7:
        // The time left of a running spin of the second ability.
        if (actionState != 4) {
            const AbilitySlot* second = abilities.size() >= 2 ? &abilities[1] : nullptr;
            meterValue = second != nullptr && second->ability != nullptr && second->ability->movementKind == 15 &&
                                 second->activeTime > 0
                             ? second->activeTime
                             : 0;
        }
        break;
    case 5:
        // The time since the last attack began, counted while the character plays.
        if (actionState != 4) {
            meterTimer = std::min(kMeterTimerMax, meterTimer + 50);
        }
        break;
    default: break;
    }
}

void CharacterObject::countPlayTime() {
    Battle* b = battle();
    // The intro does not count: the first counted tick is the one after getIntroTicks().
    if (b == nullptr || row == nullptr || rowKind() != 0 || b->hasEnded() || b->tick <= b->getIntroTicks()) {
        return;
    }
    if (BattlePlayer* player = b->getPlayer(owner)) {
        player->addStat(kStatPlayTicks, 1, row->globalId);
    }
}

// Carries out a death set for a later tick; a delayedDeathTick below 1 means none is set. The hit
// points are cleared directly, without takeDamage, and the tick is reset so that the death object
// is left once.
void CharacterObject::delayedDeath() {
    Battle* b = battle();
    if (b == nullptr || delayedDeathTick < 1 || b->tick < delayedDeathTick) {
        return;
    }
    hitPoints = 0;
    delayedDeathTick = 0;
    leaveDeathObject();
}

// Places the area named by the row's areaRowId where the character stands, for its owner and team.
// A missing row, or one whose object type is not 2, leaves nothing.
void CharacterObject::leaveDeathObject(bool diedOfHit) {
    Battle* b = battle();
    const ObjectRow* deathRow = b != nullptr && row != nullptr && b->rowCache != nullptr ? b->rowCache->find(row->areaRowId) : nullptr;
    if (deathRow == nullptr || deathRow->objectType() != 2) {
        return;
    }
    auto* area = static_cast<GameObjectType2*>(createGameObject(deathRow));
    if (area == nullptr) {
        return;
    }
    area->setPosition(x, y, z);
    area->owner = owner;
    area->team = team;
    area->sourceObject = this;
    area->sourceKind = 2;
    // After a hit any non-zero speed passes on the character's own damage, otherwise only a
    // positive one; in the remaining cases the area uses its own row's damage and no charge.
    if (diedOfHit ? row->speed != 0 : row->speed > 0) {
        const int64_t base = int64_t{bonusDamage} + row->damage;
        // With a bonus of 100, a row damage of 900 and 20 percent, the base is 1000 and the area
        // gets 1200.
        area->damage = static_cast<int32_t>(std::clamp<int64_t>(base + base * damageBonusPercent / 100, INT32_MIN, INT32_MAX));
        area->charge = fullDamage ? row->damage : 0;
    } else {
        area->damage = deathRow->damage;
        area->charge = 0;
    }
    if (!b->objects.add(area)) {
        return;
    }
    // Called last, when the area has all its values and the object manager has accepted it.
    area->onSpawned();
}

// Makes a character with positive speed take its own hit points as damage as soon as one valid
// enemy is close enough. It does not act while in state 4 or while being pushed over walls.
void CharacterObject::contactSelfDestruct() {
    Battle* b = battle();
    if (b == nullptr || manager == nullptr || row == nullptr || row->speed <= 0 || b->rowCache == nullptr ||
        actionState == 4 || (knockedBack && overWallsPush)) {
        return;
    }
    const ObjectRow* deathRow = b->rowCache->find(row->areaRowId);
    if (deathRow == nullptr || deathRow->objectType() != 2) {
        return;
    }
    const int64_t reach = deathRow->size;
    for (CharacterObject* other : manager->characters()) {
        // Skips the character itself, the dead, its own team, static objects of team -1, the
        // untargetable and kind 19.
        if (other == this || !other->isAlive() || other->team == team || (other->isStatic && other->team == -1) ||
            other->isUntargetable() || other->rowKind() == 19) {
            continue;
        }
        const int64_t dx = int64_t{other->x} - x;
        const int64_t dy = int64_t{other->y} - y;
        // Contact needs more than touching edges: a radius of 120 and an area size of 600 give a
        // span of 420 between the centres.
        const int64_t span = other->getRadius() + reach - 300;
        // The cheap box test comes before the circle test and is also needed for it: it rejects
        // every target when span is negative, which squaring would hide.
        if (dx > span || -dx > span || dy > span || -dy > span) {
            continue;
        }
        if (span * span >= dx * dx + dy * dy) {
            DamageFlags flags;
            flags.raw = flags.recordDirection = true;
            b->takeDamage(*this, -1, hitPoints, x, y, flags);
            return;
        }
    }
}

// Ends the steering on the owner's player and the link on this character. It does not check that
// this character holds the link, so callers must; the character's own fields are reset even
// without a player.
void CharacterObject::clearLink() {
    Battle* b = battle();
    if (BattlePlayer* player = b != nullptr ? b->getPlayer(owner) : nullptr) {
        if (player->controlledObjectId > 0) {
            player->controlledObjectId = 0;
        }
        if (player->teamOverride != -1) {
            player->teamOverride = -1;
        }
    }
    linkSourceIndex = -1;
    linkTicks = 0;
}

void CharacterObject::updateLink() {
    if (linkTicks <= 0) {
        // Only a character that was linked clears its owner's steering: the owner's other characters
        // must not end a link they do not hold.
        if (linkSourceIndex != -1) {
            clearLink();
        }
        return;
    }
    Battle* b = battle();
    if (--linkTicks == 0) {
        const int32_t now = currentTick();
        // An arrival in the past stops the movement before the abilities are cancelled.
        startTick = arrivalTick = now - 1;
        prepareAbilityUse(); // the abilities are cancelled
        clearLink();
        return;
    }
    BattlePlayer* player = b != nullptr ? b->getPlayer(owner) : nullptr;
    if (player == nullptr) {
        return;
    }
    if (player->controlledObjectId > 0) {
        const GameObject* steered = b->objects.findPositiveId(player->controlledObjectId);
        if (steered == nullptr || player->teamOverride == -1) {
            // Only the timer is cleared here; linkSourceIndex stays set, so the next call finds
            // the link over and finishes it through clearLink.
            linkTicks = 0;
            player->controlledObjectId = 0;
        }
    } else if (player->teamOverride != -1 && maxHitPoints > 0 &&
               int64_t{hitPoints} * 100 / maxHitPoints <= linkHealthLimit) {
        linkTicks = 0;
        player->teamOverride = -1;
    }
}

void CharacterObject::tileEffects() {
    Battle* b = battle();
    if (b == nullptr || b->tileMap.width() == 0) {
        hazardTicks = 0;
        return;
    }
    const TileCell* cell = b->tileMap.getCell(x / 300, y / 300);
    // Division truncates towards zero, so x = -1 would give column 0; the sign tests keep such
    // positions off the map.
    if (cell == nullptr || x < 0 || y < 0) {
        hazardTicks = 0;
        return;
    }
    if (cell->hazard >= 1) {
        ++hazardTicks;
        if (hazardTicks % 20 == 0) {
            DamageFlags flags;
            flags.recordAttacker = flags.recordDirection = true;
            // Strikes every 20 ticks spent on hazard tiles without a break: 1000 for each of the
            // first five strikes, then 1300 at 120 ticks, 1600 at 140 and so on. Leaving the
            // hazard restarts the count.
            b->takeDamage(*this, -1, std::max(0, hazardTicks / 20 - 5) * 300 + 1000, x, y, flags);
        }
    } else {
        hazardTicks = 0;
    }
    const TileKind* kind = cell->tile;
    // The tile works in alternate spans of 60 ticks: on during ticks 0 to 59, off during 60 to
    // 119. The cooldown of 20 is set only when the damage call reports success, so otherwise the
    // next tick tries again.
    if (kind != nullptr && kind->symbol == 'v' && (b->tick / 60) % 2 == 0 && hazardCooldown <= 0) {
        // The blast pushes whoever it hit, also one it has just killed: the push draws its origin.
        if (b->takeDamage(*this, -1, 500, x, y, DamageFlags{})) {
            knockback(*this, x, y, 50, true, false, false, false, 1, true, true, true, 0, 0);
            hazardCooldown = 20;
        }
    }
}

int32_t CharacterObject::regenerationAmount() const {
    const Battle* b = battle();
    if (row == nullptr) {
        return 0;
    }
    // Other kinds take the row's value as a flat amount, which may be negative; kind 0 and class
    // 13 take a percentage of their maximum.
    if (row->kind != 0 && row->characterClass != 13) {
        return row->regeneration;
    }
    if (b != nullptr && ((b->gameMode == 7 && team == 1) || b->isModePlayer(owner))) {
        return 0;
    }
    const int32_t percent = row->regeneration > 0 ? row->regeneration : kPlayerRegenPercent;
    // With 4000 maximum hit points and 13 percent this gives 520. Perks then compound in order:
    // two of 50 percent make it 780, then 1170.
    int64_t amount = int64_t{maxHitPoints} * percent / 100;
    for (const PerkEffect& effect : perkEffects) {
        if (effect.type == 1) {
            // Kept in range so a wild percentage cannot overflow (no real row comes near the bound).
            amount = std::clamp<int64_t>(amount + amount * effect.percent / 100, INT32_MIN, INT32_MAX);
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX)); // below 0 it poisons
}

void CharacterObject::regenerate() {
    Battle* b = battle();
    if (b == nullptr) {
        return;
    }
    const int32_t now = b->tick;
    if (spawnProtected) {
        // Protection counts as fighting, so the wait of kOutOfCombatTicks starts only when it
        // ends.
        lastCombatTick = now;
    }
    const int32_t amount = regenerationAmount();
    // Poison skips the wait after combat but, like healing, not the start delay.
    if (amount == 0 || now < lastRegenTick + kRegenPeriod || (amount > 0 && now < lastCombatTick + kOutOfCombatTicks) ||
        now < getStartDelay(*this)) {
        return;
    }
    if (amount < 0) {
        // Poison: strikes on every tick that passes, since the healing step's tick stays where it was.
        DamageFlags flags;
        flags.ignoreUntargetable = true;
        // The bound keeps the negation in range, since INT32_MIN has no positive counterpart.
        b->takeDamage(*this, -1, -std::max(amount, -INT32_MAX), x, y, flags);
        return;
    }
    if (hitPoints < maxHitPoints) {
        for (PerkEffect& effect : perkEffects) {
            if (effect.type == 1) {
                effect.displayValue = std::max(effect.displayValue, 10);
            }
        }
    }
    // Called at full health too, and the period restarts either way; only the perk display above
    // depends on missing health.
    b->heal(*this, owner, amount, false, row);
    lastRegenTick = now;
}

void CharacterObject::decay() {
    Battle* b = battle();
    // Counted from the spawn tick, so characters spawned at different times decay on different
    // ticks. The spawn tick itself also matches.
    if (b == nullptr || row == nullptr || row->decay <= 0 || actionState == 4 || (b->tick - spawnTick) % 20 != 0) {
        return;
    }
    DamageFlags flags;
    flags.ignoreUntargetable = flags.raw = true;
    // The row gives thousandths of the maximum: 25 with 4000 hit points takes 100.
    b->takeDamage(*this, -1, static_cast<int32_t>(int64_t{row->decay} * maxHitPoints / 1000), 0, 0, flags);
}

// Lets go of the carried object only when the second ability's linked row has kind 18. The object
// is marked finished before the pointer to it is dropped.
void CharacterObject::releaseAttachedObject() {
    const Battle* b = battle();
    if (attachedObject == nullptr || abilities.size() < 2 || abilities[1].ability == nullptr || b == nullptr ||
        b->rowCache == nullptr) {
        return;
    }
    const ObjectRow* linked = b->rowCache->find(abilities[1].ability->linkedCharacterId);
    if (linked == nullptr || linked->kind != 18) {
        return;
    }
    attachedObject->finished = true;
    attachedObject = nullptr;
}

} // namespace ql
