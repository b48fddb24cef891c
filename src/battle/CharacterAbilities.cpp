#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/BattlePlayer.h"
#include "battle/CharacterObject.h"
#include "core/BitUtils.h"

// The ability side of a character: the tick's slot step, the stored main attack (beginAttack,
// performAttack) and the attack it hands to the shots, the super, and the perks that charge by distance.
// Integer arithmetic, except the volley lines of patterns 5 and 8 (single precision, as the data is tuned for).

namespace ql {

namespace {

int32_t lengthOf(int64_t dx, int64_t dy) {
    return static_cast<int32_t>(std::min<int64_t>(isqrt64(dx * dx + dy * dy), INT32_MAX));
}

// Shifts (x, y) sideways (perpendicular to the line from (fromX, fromY)) by `lateral` units, positive to
// the right of the line of fire.
IntPoint shiftSideways(int32_t fromX, int32_t fromY, int32_t x, int32_t y, int32_t lateral) {
    int32_t sx = -(y - fromY);
    int32_t sy = x - fromX;
    if (lateral == 0 || scaleToLength(sx, sy, std::abs(lateral)) == 0) {
        return {x, y};
    }
    return lateral < 0 ? IntPoint{x - sx, y - sy} : IntPoint{x + sx, y + sy};
}

} // namespace

namespace {
constexpr int64_t kVolleyAxisLimit = 1000000000; // keeps a direction's axes inside int32
} // namespace

VolleyShot volleyShot(int32_t variant, int32_t k, int32_t count, IntPoint from, IntPoint aim, int32_t spread,
                      const ObjectRow& shot) {
    VolleyShot out{from, aim};
    if (count < 2) {
        return out;
    }
    const int64_t dx = int64_t{aim.x} - from.x;
    const int64_t dy = int64_t{aim.y} - from.y;
    const int32_t d = lengthOf(dx, dy);
    if (variant == 7 || variant == 8) {
        // Origins side by side across the line of fire, centred on the shooter, w apart.
        // Variant 7 keeps twice the radius between origins: the k-th stands (2k - (count - 1)) radii off the
        // middle. Variant 8 spreads them over the cone's width at the aim, 2 D tan(spread / 2) / (count - 1).
        int64_t offset = int64_t{2 * k - (count - 1)} * shot.hitRadius;
        if (variant == 8) {
            const float half = static_cast<float>(spread) * 0.5f * 3.14159265f / 180.0f;
            const float w = 2.0f * static_cast<float>(d) * std::tan(half) / static_cast<float>(count - 1);
            offset = static_cast<int64_t>(std::clamp(static_cast<float>(2 * k - (count - 1)) * w * 0.5f, -1.0e6f, 1.0e6f));
        }
        const auto lateral = static_cast<int32_t>(std::clamp<int64_t>(offset, -1000000, 1000000));
        const IntPoint shifted = shiftSideways(from.x, from.y, aim.x, aim.y, lateral);
        const IntPoint side{shifted.x - aim.x, shifted.y - aim.y};
        out.origin = {from.x + side.x, from.y + side.y};
        if (variant == 7) {
            out.aim = shifted;
        }
        return out;
    }
    IntPoint at = aim;
    if (variant == 5 && (k & 1) != 0 && shot.flightSpeed > 0 && d > 0) {
        // The odd shots fall short: back along the line of fire.
        const float v = static_cast<float>(shot.flightSpeed);
        const int32_t back = static_cast<int32_t>(static_cast<float>(d) / v * (v - v / 4.0f) - static_cast<float>(d));
        int32_t ux = static_cast<int32_t>(std::clamp<int64_t>(dx, -kVolleyAxisLimit, kVolleyAxisLimit));
        int32_t uy = static_cast<int32_t>(std::clamp<int64_t>(dy, -kVolleyAxisLimit, kVolleyAxisLimit));
        if (scaleToLength(ux, uy, std::abs(back)) != 0) {
            at = back < 0 ? IntPoint{aim.x - ux, aim.y - uy} : IntPoint{aim.x + ux, aim.y + uy};
        }
    }
    out.lateral = shot.motionKind == 3 ? 0 : -spread + k * (2 * spread / (count - 1));
    out.aim = at;
    return out;
}

void CharacterObject::markCombatTick() { lastCombatTick = currentTick(); }

void CharacterObject::advanceShotCycle() {
    const Battle* b = battle();
    const BattlePlayer* player = b != nullptr ? b->getPlayer(owner) : nullptr;
    const Loadout* loadout = player != nullptr ? player->currentLoadoutEntry() : nullptr;
    const int32_t last = loadout != nullptr && loadout->perk.perkType == 150 ? 3 : 2;
    shotCycle = shotCycle < last ? shotCycle + 1 : 0;
}

bool CharacterObject::hasMainAttackSlot() const {
    return !abilities.empty() && abilities[0].ability != nullptr && abilities[0].ability->present() &&
           abilities[0].ability->type == 0;
}

int32_t CharacterObject::superSlot() const {
    if (abilities.size() > 1 && abilities[1].ability != nullptr && abilities[1].ability->present()) {
        return 1;
    }
    // A character whose first ability is not an attack keeps it as its super (its main attack is its own).
    if (!abilities.empty() && abilities[0].ability != nullptr && abilities[0].ability->present() && abilities[0].ability->type != 0) {
        return 0;
    }
    return -1;
}

bool CharacterObject::isSuperReady() const {
    const int32_t slot = superSlot();
    const Battle* b = battle();
    if (slot < 0 || b == nullptr || isBusy() || !abilities[static_cast<size_t>(slot)].canUse()) {
        return false;
    }
    if (rowKind() == 1 || rowKind() == 16) {
        return true;
    }
    const BattlePlayer* player = b->getPlayer(owner);
    return player == nullptr || rowKind() != 0 || player->isChargeFull();
}

bool CharacterObject::useSuper(int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2) {
    const int32_t slot = superSlot();
    if (!isSuperReady() || !useAbility(slot, aimAtX, aimAtY, flag, flag2)) {
        return false;
    }
    if (BattlePlayer* player = battle()->getPlayer(owner); player != nullptr && rowKind() == 0) {
        player->useSuper();
        ++player->supersUsed;
    }
    ++supersUsed;
    // Supers count toward the main attack's streak (kept at the streak count until the streak attack).
    if (const AbilityRowInfo* first = firstAbility(); first != nullptr && first->streak > 0) {
        superUses = std::clamp(superUses + 1, 0, first->streak);
    }
    return true;
}

void CharacterObject::prepareAbilityUse() {
    castTime = 0;
    endDash();
    for (AbilitySlot& slot : abilities) {
        slot.interrupt(*this, true);
    }
}

const AbilityRowInfo* CharacterObject::firstBlockingAbility() const {
    for (const AbilitySlot& slot : abilities) {
        if (slot.ability != nullptr && ((slot.activated && slot.ability->castTimeMs > 0) || slot.activeTime > 0)) {
            return slot.ability;
        }
    }
    return nullptr;
}

void CharacterObject::updateAbilities() {
    attackHold = std::max(0, attackHold - AbilitySlot::kStepMs);
    castTime = std::max(0, castTime - AbilitySlot::kStepMs);
    for (AbilitySlot& slot : abilities) {
        slot.update(*this, AbilitySlot::kStepMs);
    }
    // A main attack of charge type 13 charges while it is aimed: the charge level starts counting while the
    // character aims and is free to act, and is idle again while the attack cannot be used.
    const AbilityRowInfo* main = firstAbility();
    if (main != nullptr && main->kind == 13 && !abilities.empty()) {
        if (superAiming && !isBusy()) {
            chargeLevel = std::max(chargeLevel, 0);
        }
        const AbilitySlot& slot = abilities[0];
        if (slot.cooldown > 0 || slot.activeTime > 0 || slot.charge < 1000 || isBusy()) {
            chargeLevel = -1;
        }
    }
}

namespace {
// A ground-targeted shot and one of motion kind 6 fly to the point aimed at, not to a point at range.
bool landsOnAimPoint(const ObjectRow* projectile) {
    return projectile != nullptr && (projectile->aimed || projectile->motionKind == 6);
}
} // namespace

void CharacterObject::beginAttack(int32_t aimAtX, int32_t aimAtY, int32_t levelDamage, int32_t reachSubTiles, int32_t rangeValue,
                                  int32_t baseDamage, int32_t damageValue, int32_t packedA, int32_t valueB,
                                  const ObjectRow* projectile, int32_t packedFlags, int32_t flags) {
    pendingAttack = PendingAttack();
    PendingAttack& p = pendingAttack;
    if ((flags & kAttackMainSlot) == 0 && projectile != nullptr) {
        // An ability's attack: the player's skin may replace its shot (the second projectile in a super).
        if (const CharacterSkin* skin = battle() != nullptr ? battle()->skinOf(owner) : nullptr) {
            if (const ObjectRow* skinShot = (flags & kAttackSuper) != 0 ? skin->secondProjectile : skin->firstProjectile) {
                projectile = skinShot;
            }
        }
    }
    attackProjectile = projectile;
    extraReach = std::clamp(rangeValue, 0, 100000);
    if (landsOnAimPoint(projectile)) {
        // A ground-targeted shot, or one of motion kind 6, lands on the point itself.
        p.point = {aimAtX, aimAtY};
        aimOffset = {aimAtX - x, aimAtY - y};
    } else {
        int32_t dx = aimAtX - x;
        int32_t dy = aimAtY - y;
        const int32_t distance = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{std::clamp(rangeValue, 0, 100000)} + int64_t{std::clamp(reachSubTiles, 0, 1000)} * 100, 1, 200000));
        if (scaleToLength(dx, dy, distance) == 0) {
            dx = 0;
            dy = flippedView() ? -distance : distance;
        }
        aimOffset = {dx, dy};
        p.point = {x + dx, y + dy};
    }
    attackLevelDamage = levelDamage;
    p.baseDamage = baseDamage;
    p.damageValue = damageValue;
    p.packedA = packedA;
    p.valueB = valueB;
    p.packedFlags = packedFlags;
    p.flags = flags;
    p.startTick = (packedFlags & 1) != 0 ? -100 : currentTick();
    p.pending = true;
    // A row with a side offset shoots from beside itself, alternating sides.
    offsetShooting = row != nullptr && row->sideOffset > 0;
    if ((flags & kAttackMainSlot) != 0 && meterKind == 1 && meterMax > 0 && meterValue >= meterMax) {
        // The full charge meter goes into this attack.
        meterSpent = true;
        meterValue = 0;
    }
    if (meterKind == 5) {
        meterTimer = 0;
    }
    // The stored shot pattern: the character row's pattern and shots of a volley, the shot count and the
    // spread (or a swing's width) of this attack.
    patternVariant = row != nullptr ? row->patternVariant : 0;
    shotsPerVolley = row == nullptr ? 0 : row->shotsPerVolley > 0 ? row->shotsPerVolley : row->shotCount;
    attackSpread = valueB;
    patternShots = packedA;
    markShots = patternVariant == 1 || patternVariant == 2 || patternVariant == 3 || patternVariant == 6;
    patternReach = reachSubTiles;
    superMode = (flags & kAttackSuper) != 0;
    if (revealOnAttack) {
        // Attacking gives away a character that an ability of type 3 keeps out of sight.
        for (AbilitySlot& slot : abilities) {
            if (slot.ability != nullptr && slot.ability->type == 3 && slot.activeTime > 0) {
                slot.activeTime = 0;
            }
        }
    }
}

void CharacterObject::performAttack() {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || !pendingAttack.pending) {
        return;
    }
    const PendingAttack& p = pendingAttack;
    setActionState(2, -1);
    if (attackCounter < 0) {
        const bool locked = !abilities.empty() && abilities[0].ability != nullptr && abilities[0].ability->type == 0 &&
                            abilities[0].activeTime > 0 && abilities[0].ability->lockFlag;
        attackCounter = locked ? 2 : -1;
    }
    IntPoint aim = p.point;
    if (!landsOnAimPoint(attackProjectile)) {
        // Re-aimed from where the character stands now.
        aim = {x + aimOffset.x, y + aimOffset.y};
    }
    const int64_t base = int64_t{p.baseDamage} + attackLevelDamage;
    int64_t damage = base;
    // The damage bonus, except on the boss team of mode 7 with a shot that reaches allies; the bonus damage
    // only for a player's objects other than its own character.
    if (!(b->gameMode == 7 && team == 1 && attackProjectile != nullptr && attackProjectile->allyAmount > 0)) {
        damage += base * damageBonusPercent / 100;
    }
    if (owner >= 0 && b->getPlayerCharacter(owner) != this) {
        damage += bonusDamage;
    }
    damage = std::clamp<int64_t>(damage, 0, 10000000);
    superMode = (p.flags & kAttackSuper) != 0;
    // The row's attack kind and extra-shot count: a burst, paired shots or a ring follow the stored shots.
    attack(target, aim.x, aim.y, static_cast<int32_t>(damage), p.damageValue, attackProjectile, p.valueB, b->tick < weakenEndTick,
           row->shotCount, row->attackKind);
    attackFlag = true;
    lastPerformTick = b->tick;
    if (lastAttackTick == b->tick) { // fired (not held back by the reload)
        ++abilityAttacks;
        if (BattlePlayer* player = b->getPlayer(owner)) {
            ++player->abilityAttacks;
        }
    }
}

int32_t CharacterObject::attackReloadTicks() const {
    if (row == nullptr) {
        return 1;
    }
    if (hasActiveAbility(0) && attackInterval > 0) {
        return attackInterval / AbilitySlot::kStepMs;
    }
    if (castTime >= 1) {
        for (const AbilitySlot& slot : abilities) {
            if (slot.activated && slot.ability != nullptr && slot.ability->castTimeMs > 0) {
                return slot.ability->castTimeMs / AbilitySlot::kStepMs;
            }
        }
    }
    if (row->kind != 16 && row->kind != 1 && hasMainAttackSlot()) {
        return abilities[0].ability->attackIntervalMs / AbilitySlot::kStepMs;
    }
    return std::max(1, row->reloadMs / AbilitySlot::kStepMs);
}

ProjectileObject* CharacterObject::attack(CharacterObject* victim, int32_t aimAtX, int32_t aimAtY, int32_t damage,
                                          int32_t secondValue, const ObjectRow* projectile, int32_t spread, bool weakenedNow,
                                          int32_t count, int32_t kind) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return nullptr;
    }
    const int32_t now = b->tick;
    if (row->characterClass == 2 || row->characterClass == 7) {
        secondValue = 0; // their hits give no second amount
    }
    // Shot substitutions: the owner's skin (outside a super its first projectile replaces the shot, also
    // for an attack without one), pattern 11's variant, and a class-9 row, which fires the skin's
    // projectile of the ability in use (the second for the second ability) or else that ability's own.
    if (const CharacterSkin* skin = b->skinOf(owner)) {
        if (!superMode && skin->firstProjectile != nullptr) {
            projectile = skin->firstProjectile;
        }
    }
    if (const AbilityRowInfo* blocking = !superMode && patternVariant == 11 ? firstBlockingAbility() : nullptr) {
        // Pattern 11: the blocking ability's variant picks the shot and raises the damage.
        const int32_t v = blocking->variant;
        const CharacterSkin* skin = b->skinOf(owner);
        const ObjectRow* skinShot = skin == nullptr ? nullptr : v == 0 ? skin->firstProjectile : skin->secondProjectile;
        const ObjectRow* own = b->rowCache != nullptr ? b->rowCache->find(v == 0 ? blocking->projectileId : blocking->projectile2Id)
                                                      : nullptr;
        if (const ObjectRow* chosen = skinShot != nullptr ? skinShot : own; chosen != nullptr && chosen->objectType() == 1) {
            projectile = chosen;
        }
        damage = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{damage} + int64_t{v} * damage * blocking->variantPercent / 100, 0, 10000000));
    }
    if (row->characterClass == 9 && b->getPlayer(owner) != nullptr) {
        const CharacterSkin* skin = b->skinOf(owner);
        const AbilityRowInfo* used = superMode ? secondAbility() : firstBlockingAbility();
        const bool second = superMode || (used != nullptr && used == secondAbility());
        const ObjectRow* own = used != nullptr && b->rowCache != nullptr ? b->rowCache->find(used->projectileId) : nullptr;
        if (own != nullptr && own->objectType() != 1) {
            own = nullptr;
        }
        const ObjectRow* skinShot = skin == nullptr ? nullptr : second ? skin->secondProjectile : skin->firstProjectile;
        if (skinShot != nullptr || own != nullptr) {
            projectile = skinShot != nullptr ? skinShot : own;
        }
    }
    // Substitutions: the streak attack, the charge narrowing the spread, the shot cycle of variant 14, then
    // the override rows while they last.
    const AbilityRowInfo* first = firstAbility();
    if (first != nullptr && first->streak > 0 && superUses >= first->streak) {
        if (!superMode) {
            // Enough supers since the last streak attack: this one hits harder, with the streak's shot (the
            // skin's, else the ability's).
            damage = static_cast<int32_t>(std::clamp<int64_t>(int64_t{damage} * first->streakDamagePercent / 100, 0, 10000000));
            const CharacterSkin* skin = b->skinOf(owner);
            const ObjectRow* streakShot = skin != nullptr && skin->streakProjectile != nullptr ? skin->streakProjectile
                                          : b->rowCache != nullptr ? b->rowCache->find(first->streakProjectileId)
                                                                   : nullptr;
            if (streakShot != nullptr && streakShot->objectType() == 1) {
                projectile = streakShot;
            }
            superUses = 0;
            ++superStreak;
        }
    } else if (!superMode) {
        superStreak = 0;
    }
    if (const AbilityRowInfo* blocking = firstBlockingAbility(); blocking != nullptr && blocking->kind == 13) {
        spread -= chargeLevel * 10;
    }
    int32_t shots = patternShots;
    if (patternVariant == 14) {
        shots = shotCycle + 1;
        spread = spread * std::max(0, shotCycle);
        advanceShotCycle();
    }
    // The owner's running gadget: kind 23 changes ordinary attacks by its subtype, kind 31 of subtype 3 the
    // shot of a super.
    BattlePlayer* ownerPlayer = b->getPlayer(owner);
    Gadget* gadget = ownerPlayer != nullptr && ownerPlayer->gadget != nullptr && ownerPlayer->gadget->active
                               ? ownerPlayer->gadget.get()
                               : nullptr;
    const auto withPercent = [](int32_t value, int32_t percent) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} * (100 + percent) / 100, 0, 10000000));
    };
    if (gadget != nullptr && !superMode && gadget->kind == 23) {
        if (gadget->subtype == 2) {
            if (gadget->namedRow != nullptr && gadget->namedRow->objectType() == 1) {
                projectile = gadget->namedRow;
            }
            damage = withPercent(damage, gadget->percent);
        } else if (gadget->subtype == 14) {
            if (gadget->count >= 1) {
                shots = gadget->count;
                spread = gadget->values[0];
            }
            damage = withPercent(damage, gadget->percent);
        } else if (gadget->subtype == 15) {
            // A lunge toward the aim, longer and flatter with the charge level.
            const int64_t v = gadget->values[0];
            const int64_t c = int64_t{std::clamp(chargeLevel, -1000, 1000)} * 1000 / 13;
            const auto lerp = [c](int64_t from, int64_t to) {
                return static_cast<int32_t>(std::clamp<int64_t>((to * c + (1000 - c) * from) / 1000, INT32_MIN, INT32_MAX));
            };
            knockbackAlong(aimAtX - x, aimAtY - y, *this, lerp(v / 2, v), lerp(20, -10));
            faceAwayWhilePushed = true;
        } else if (gadget->subtype == 1) {
            spread = gadget->values[0];
        } else if (gadget->subtype == 7) {
            damage = withPercent(damage, gadget->percent);
        }
    } else if (gadget != nullptr && superMode && gadget->kind == 31 && gadget->subtype == 3 && gadget->namedRow != nullptr &&
               gadget->namedRow->objectType() == 1) {
        projectile = gadget->namedRow;
    }
    if (now < overrideEndTick) {
        const int32_t firstOwn = first != nullptr ? first->projectileId : 0;
        if (projectile != nullptr && projectile->globalId == firstOwn && overrideProjectile != nullptr) {
            projectile = overrideProjectile;
        } else if (overrideProjectile2 != nullptr) {
            projectile = overrideProjectile2;
        }
    }
    const int32_t reload = attackReloadTicks();
    attackReadiness = static_cast<int32_t>(std::clamp<int64_t>(int64_t{lastAttackTick} + reload - now, 0, 63));
    ProjectileObject* last = nullptr;
    if (int64_t{now} >= int64_t{lastAttackTick} + reload) {
        if (weakenedNow && damage > 0 && (projectile == nullptr || !projectile->flatDamage)) {
            damage = std::max(1, damage - static_cast<int32_t>(int64_t{damage} * weakenPercent / 100));
        }
        lastAttackTick = now;
        attackEndTick = now + 2;
        if (projectile == nullptr) {
            if (kind == 3) {
                swing(aimAtX, aimAtY, attackSpread, damage, secondValue); // the row's spread, not the narrowed one
            } else {
                melee(victim, damage, secondValue);
            }
        } else {
            // The shots leave from the character (stepTarget (-1, -1)) at the aim (stepWaypoint (0, 0)); with
            // offset shooting from 50 units ahead and the row's side offset to one side, aimed as far to that
            // side, the side changing shot by shot.
            stepTarget = {-1, -1};
            stepWaypoint = {0, 0};
            if (offsetShooting) {
                int32_t ax = aimAtX - x;
                int32_t ay = aimAtY - y;
                if (scaleToLength(ax, ay, 50) == 0) {
                    ax = 0;
                    ay = flippedView() ? -50 : 50;
                }
                int32_t sx = -ay;
                int32_t sy = ax;
                scaleToLength(sx, sy, row->sideOffset);
                if (alternateSide != 0) {
                    sx = -sx;
                    sy = -sy;
                }
                stepTarget = {x + ax + sx, y + ay + sy};
                stepWaypoint = {sx, sy};
                alternateSide ^= 1;
            }
            const IntPoint* origin = stepTarget.x >= 0 ? &stepTarget : nullptr;
            const int32_t fromX = origin != nullptr ? origin->x : x;
            const int32_t fromY = origin != nullptr ? origin->y : y;
            const int32_t shotX = aimAtX + stepWaypoint.x;
            const int32_t shotY = aimAtY + stepWaypoint.y;
            siblings.clear();
            // Every shot through fireProjectile, deviated by its lateral value (sideways by it with
            // `sideways`, else at random).
            const auto fireAt = [&](const ObjectRow* shotRow, int32_t atX, int32_t atY, int32_t lateral, bool sideways,
                                    const IntPoint* from) -> ProjectileObject* {
                const int32_t sx = from != nullptr ? from->x : fromX;
                const int32_t sy = from != nullptr ? from->y : fromY;
                ProjectileObject* shot = fireShotOf(shotRow, atX, atY, damage, lengthOf(int64_t{atX} - sx, int64_t{atY} - sy), nullptr,
                                                   &siblings, from != nullptr ? from : origin, secondValue, lateral, sideways);
                if (shot != nullptr) {
                    last = shot;
                }
                return shot;
            };
            const int32_t v = patternVariant;
            if (v == 1 || v == 2 || v == 3 || v == 6) {
                // One shot a call, swept sideways (and for a shot for the point, nearer or farther) by the
                // shot index.
                const SweepShot sweep = sweepShot(shotX, shotY, spread, *projectile);
                fireAt(projectile, sweep.aim.x, sweep.aim.y, sweep.lateral, true, nullptr);
            } else if (shots >= 2) {
                // A volley: across the spread (each shot deviated sideways by its lateral value), or from
                // origins beside the shooter (patterns 7 and 8, no deviation).
                for (int32_t k = 0; k < shots; ++k) {
                    const VolleyShot one = volleyShot(v, k, shots, {fromX, fromY}, {shotX, shotY}, spread, *projectile);
                    if (v == 7 || v == 8) {
                        const bool moved = one.origin.x != fromX || one.origin.y != fromY;
                        fireAt(projectile, one.aim.x, one.aim.y, 0, false, moved ? &one.origin : nullptr);
                    } else {
                        fireAt(projectile, one.aim.x, one.aim.y, one.lateral, true, nullptr);
                    }
                }
            } else if (projectile->allySeeking) {
                // The fixed ally shot goes to the target instead; without a target nothing is fired.
                const ObjectRow* allyShot = b->allyShotRow;
                if (victim != nullptr && allyShot != nullptr && allyShot->objectType() == 1) {
                    if (ProjectileObject* shot = fireAt(allyShot, victim->x, victim->y, 0, false, nullptr)) {
                        shot->targetId = victim->id;
                    }
                }
            } else {
                // One shot, deviated at random by the spread (paired attacks keep the aim). A shot for the
                // point goes where patterns 9 and 12 move its aim: jittered by the shot index (and not
                // deviated), or along the heading, patternReach sub-tiles and a half tile out.
                IntPoint at{shotX, shotY};
                int32_t lateral = kind == 2 ? 0 : spread;
                if (projectile->aimed && v == 9) {
                    at = jitteredAim(shotX, shotY, spread, projectile);
                    lateral = 0;
                } else if (projectile->aimed && v == 12) {
                    IntPoint along{std::clamp(patternReach, 0, 1000) * 100 + 50, 0};
                    rotateVector(along, moveAngle);
                    at = {std::clamp(x + along.x, 1, std::max(1, b->tileMap.widthUnits() - 2)),
                          std::clamp(y + along.y, 1, std::max(1, b->tileMap.heightUnits() - 2))};
                }
                fireAt(projectile, at.x, at.y, lateral, false, nullptr);
                if (projectile->aimed && victim != nullptr) {
                    // A shot for the point carries its target along (a homing row follows it).
                    for (ProjectileObject* fired : siblings) {
                        fired->targetId = victim->id;
                    }
                }
            }
            // The volley's shots know each other (rows with shared hits) and run ahead together.
            linkSiblingShots(siblings);
            std::vector<ProjectileObject*> created = siblings;
            if (ProjectileObject* further =
                    attackPattern(shotX, shotY, kind, count, spread, projectile, damage, secondValue, &created)) {
                last = further;
            }
            markShotsByGadget(gadget, created); // the paired and ring shots too

        }
        ++shotIndex;
        lastCombatTick = now;
        hasTarget = false;
        if (projectile != nullptr) {
            lastShotValue = projectile->revealValue;
        }
        revealToBots();
    }
    faceAttack(aimAtX, aimAtY);
    return last;
}

void CharacterObject::markShotsByGadget(Gadget* gadget, const std::vector<ProjectileObject*>& shots) const {
    if (gadget == nullptr || shots.empty()) {
        return;
    }
    if (superMode) {
        if (gadget->kind == 31 && gadget->subtype == 3) {
            gadget->active = false; // its shot was the super's
        }
        return;
    }
    if (gadget->kind != 23) {
        return;
    }
    const int32_t subtype = gadget->subtype;
    for (ProjectileObject* shot : shots) {
        switch (subtype) {
        case 9:
        case 10:
        case 12: // the gadget's values become the shot's spawn values
            shot->spawnCount = gadget->values[0];
            shot->spawnParam1 = gadget->values[1];
            shot->spawnParam2 = gadget->values[2];
            shot->spawnParam3 = gadget->values[3];
            break;
        case 2: // the objects the shot leaves last the gadget's attack length
            if (gadget->attackLength > 0) {
                shot->modifiers.attachedDurationTicks = gadget->attackLength / 50;
            }
            break;
        case 3:
            shot->modifiers.piercing = 1;
            break;
        case 7:
            shot->modifiers.strongerPush = true;
            break;
        case 11:
            shot->modifiers.flyOverWalls = 1;
            break;
        default:
            break;
        }
    }
    if (subtype == 3 || subtype == 7 || subtype == 11 || (subtype == 2 && gadget->attackLength <= 0)) {
        gadget->active = false;
    }
}

void CharacterObject::fireAbilityVolley(const AbilitySlot& slot) {
    Battle* b = battle();
    if (b == nullptr || slot.ability == nullptr || b->rowCache == nullptr || manager == nullptr) {
        return;
    }
    const ObjectRow* shotRow = b->rowCache->find(slot.ability->projectileId);
    if (shotRow == nullptr || shotRow->objectType() != 1) {
        return;
    }
    if (b->tick < overrideEndTick && overrideProjectile2 != nullptr) {
        shotRow = overrideProjectile2;
    }
    const bool super = slot.index == superSlot();
    const int32_t volleys = std::max(1, slot.ability->shots);
    std::vector<ProjectileObject*> fired;
    for (int32_t v = 0; v < volleys; ++v) {
        auto* projectile = static_cast<ProjectileObject*>(createGameObjectOfType(shotRow, 1));
        if (projectile == nullptr) {
            break;
        }
        projectile->setPosition(x, y, 0);
        projectile->owner = owner;
        projectile->team = team;
        if (!manager->add(projectile)) {
            continue;
        }
        // Later shots leave a little later: a streak of shots along one line. Each leaves from the muzzle
        // with the row's flight time.
        projectile->launch(-1, -1, this, *this, slot.targetX, slot.targetY, b->tick + v, outgoingDamage(),
                           fullDamage && row != nullptr ? row->damage : 0, 0, super ? 2 : 1);
        projectile->takeFiringValues();
        fired.push_back(projectile);
    }
    linkSiblingShots(fired);
    faceAngle(fixedAtan2(slot.targetX - x, slot.targetY - y));
}

namespace {

int64_t squaredGap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t dx = int64_t{x1} - x2;
    const int64_t dy = int64_t{y1} - y2;
    return dx * dx + dy * dy;
}

} // namespace

void CharacterObject::startDash(int32_t toX, int32_t toY, int32_t kind) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || manager == nullptr) {
        return;
    }
    // Straight to the point at twice the walking speed; the blow lands around the arrival point.
    setStraightPath(toX, toY);
    if (pathX.size() < 2) {
        return;
    }
    const int32_t length = std::max(1, computePathLength());
    const int32_t speed = std::max(1, (row->speed > 0 ? row->speed : 300) * 2);
    startTick = b->tick;
    arrivalTick = b->tick + std::max(1, static_cast<int32_t>(int64_t{length} * 20 / speed));
    dashBlowDamage = outgoingDamage() * 2;
    inDash = true;
    dashKind = std::clamp(kind, 0, 31);
    dashSpeed = speed;
    dashElapsed = 0;
    // The dash goes for the enemy standing nearest its point (the earlier one on equal distance).
    dashTarget = nullptr;
    int64_t best = int64_t{kDashTargetReach} * kDashTargetReach;
    for (CharacterObject* other : manager->characters()) {
        if (other == this || !other->isAlive() || other->team == team) {
            continue;
        }
        const int64_t d = squaredGap(pathX[0], pathY[0], other->x, other->y);
        if (d <= best && (dashTarget == nullptr || d < best)) {
            best = d;
            dashTarget = other;
        }
    }
    if (dashTarget != nullptr) {
        dashTargetLastPos = {dashTarget->x, dashTarget->y};
    }
}

void CharacterObject::followDash(int32_t now) {
    Battle* b = battle();
    if (b == nullptr) {
        return;
    }
    if (inDash && dashTarget != nullptr && dashTarget->isAlive() &&
        squaredGap(dashTarget->x, dashTarget->y, dashTargetLastPos.x, dashTargetLastPos.y) >
            int64_t{kDashFollowSlack} * kDashFollowSlack) {
        // The target got away: the dash breaks off and the character heads for the point short of it.
        const int64_t dx = int64_t{x} - dashTarget->x;
        const int64_t dy = int64_t{y} - dashTarget->y;
        const int64_t length = std::max<int64_t>(1, isqrt64(dx * dx + dy * dy));
        const int32_t px = static_cast<int32_t>(dashTarget->x + dx * kDashFollowDistance / length);
        const int32_t py = static_cast<int32_t>(dashTarget->y + dy * kDashFollowDistance / length);
        if (squaredGap(x, y, px, py) > 0) {
            startTick = arrivalTick = now - 1;
            const IntPoint targetPos{dashTarget->x, dashTarget->y};
            endDash();
            IntPoint point;
            if (findWalkablePoint(sizeClass(), px, py, b->tileMap, point, false) != 0) {
                stepTarget = point;
                dashTargetLastPos = targetPos;
            }
        }
    }
    if (inDash) {
        lastCombatTick = now;
        dashElapsed = std::clamp(now - startTick, 0, 255);
    } else {
        dashElapsed = 0;
    }
}

void CharacterObject::endDash() {
    inDash = false;
    dashElapsed = 0;
    dashTarget = nullptr;
    dashLandingRow = nullptr;
    dashBlowDamage = 0;
}

void CharacterObject::cancelOwnedProjectiles() {
    Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return;
    }
    startTick = arrivalTick = b->tick - 1;
    pathX.clear();
    pathY.clear();
    releaseHolders();
    for (GameObject* object : manager->projectiles()) {
        auto* shot = static_cast<ProjectileObject*>(object);
        if (shot->shooterId != id || shot->finishReason != 0 || shot->row == nullptr) {
            continue;
        }
        // A carrier or a kind-5 shot ends where it is.
        if (shot->row->carrier || shot->row->kind == 5) {
            shot->finish(kFinishCancelled);
        } else if (shot->row->returns) {
            // A returning shot called back ends at once when it has a target; one without a target is
            // marked as called back and flies on.
            if (shot->targetId != 0) {
                shot->finish(kFinishCancelled);
            } else {
                shot->modifiers.cancelledWhileFlying = true;
            }
        }
    }
    carriedItem = nullptr;
}

void CharacterObject::applyDistancePerks(int32_t walked) {
    Battle* b = battle();
    if (b == nullptr || walked <= 0) {
        return;
    }
    const int32_t superAmount = ownerGearValue(77, 2);
    if (superAmount >= 0) {
        BattlePlayer* player = b->getPlayer(owner);
        if (player == nullptr || player->isChargeFull()) {
            travelAccumulator = 0;
        } else if (!isBusy()) {
            const int32_t step = ownerGearValue(77, 1);
            const int64_t a = int64_t{travelAccumulator} + walked;
            // A negative step gives no charge (n <= 0) and keeps what is left over its steps.
            const int64_t n = step != 0 ? a / step : 0;
            travelAccumulator = static_cast<int32_t>(std::clamp<int64_t>(a - n * step, 0, INT32_MAX));
            if (n > 0) {
                chargeAttacker(this, static_cast<int32_t>(std::min<int64_t>(n * superAmount, INT32_MAX)), false, false, player, this);
            }
        }
    }
    const int32_t step = ownerGearValue(78, 1);
    if (step >= 0 && !abilities.empty()) {
        AbilitySlot& first = abilities[0];
        if (first.isFullyCharged()) {
            travelAccumulator = 0;
        } else if (!isBusy()) {
            const int64_t a = int64_t{travelAccumulator} + walked;
            const int64_t n = step > 0 ? a / step : 0;
            travelAccumulator = static_cast<int32_t>(std::clamp<int64_t>(a - n * step, 0, INT32_MAX));
            if (n > 0) {
                first.addCharge(static_cast<int32_t>(std::min<int64_t>(n * std::max(0, ownerGearValue(78, 2)), 1000000)));
            }
        }
    }
}

} // namespace ql
