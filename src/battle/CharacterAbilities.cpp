#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/BattlePlayer.h"
#include "battle/CharacterObject.h"
#include "core/BitUtils.h"

// The ability side of a character: the tick's slot step, the stored main attack (beginAttack,
// performAttack) and the attack it hands to the shots, the super, and the perks that charge by distance.
// Integer arithmetic only.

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

void CharacterObject::markCombatTick() { lastCombatTick = currentTick(); }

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

bool CharacterObject::useSuper(int32_t aimAtX, int32_t aimAtY, bool flag) {
    const int32_t slot = superSlot();
    if (!isSuperReady() || !useAbility(slot, aimAtX, aimAtY, flag)) {
        return false;
    }
    if (BattlePlayer* player = battle()->getPlayer(owner); player != nullptr && rowKind() == 0) {
        player->useSuper();
        ++player->supersUsed;
    }
    ++supersUsed;
    return true;
}

void CharacterObject::prepareAbilityUse() {
    castTime = 0;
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
    // The super slot of a player's character is full while its player's super charge is: the slot's own
    // charge only spaces the uses (rows without uses never spend it).
    const int32_t super = superSlot();
    const Battle* b = battle();
    if (super >= 0 && b != nullptr && rowKind() == 0) {
        if (const BattlePlayer* player = b->getPlayer(owner); player != nullptr && player->isChargeFull()) {
            AbilitySlot& slot = abilities[static_cast<size_t>(super)];
            slot.setCharge(std::max(slot.charge, 1000));
        }
    }
}

void CharacterObject::beginAttack(int32_t aimAtX, int32_t aimAtY, int32_t levelDamage, int32_t reachSubTiles, int32_t rangeValue,
                                  int32_t baseDamage, int32_t damageValue, int32_t packedA, int32_t valueB,
                                  const ObjectRow* projectile, int32_t packedFlags, int32_t flags) {
    pendingAttack = PendingAttack();
    PendingAttack& p = pendingAttack;
    p.projectile = projectile;
    if (projectile != nullptr && projectile->aimed) {
        // A ground-targeted shot lands on the point itself.
        p.point = {aimAtX, aimAtY};
        p.offset = {aimAtX - x, aimAtY - y};
    } else {
        int32_t dx = aimAtX - x;
        int32_t dy = aimAtY - y;
        const int32_t distance = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{std::clamp(rangeValue, 0, 100000)} + int64_t{std::clamp(reachSubTiles, 0, 1000)} * 100, 1, 200000));
        if (scaleToLength(dx, dy, distance) == 0) {
            dx = 0;
            dy = flippedView() ? -distance : distance;
        }
        p.offset = {dx, dy};
        p.point = {x + dx, y + dy};
    }
    p.levelDamage = levelDamage;
    p.reach = reachSubTiles;
    p.baseDamage = baseDamage;
    p.damageValue = damageValue;
    p.packedA = packedA;
    p.valueB = valueB;
    p.packedFlags = packedFlags;
    p.flags = flags;
    p.startTick = (packedFlags & 1) != 0 ? -100 : currentTick();
    p.pending = true;
    if ((flags & kAttackMainSlot) != 0 && meterKind == 1 && meterMax > 0 && meterValue >= meterMax) {
        // The full charge meter goes into this attack.
        meterSpent = true;
        meterValue = 0;
    }
    if (meterKind == 5) {
        meterTimer = 0;
    }
    patternShots = packedA;
    patternReach = reachSubTiles;
    superMode = (flags & kAttackSuper) != 0;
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
    if (p.projectile == nullptr || !p.projectile->aimed) {
        // Re-aimed from where the character stands now.
        aim = {x + p.offset.x, y + p.offset.y};
    }
    const int64_t base = int64_t{p.baseDamage} + p.levelDamage;
    int64_t damage = base + base * damageBonusPercent / 100 + bonusDamage;
    damage = std::clamp<int64_t>(damage, 0, 10000000);
    superMode = (p.flags & kAttackSuper) != 0;
    const int32_t kind = p.projectile != nullptr ? 0 : (row->attackKind == 3 ? 3 : 0);
    attack(target, aim.x, aim.y, static_cast<int32_t>(damage), p.damageValue, p.projectile, p.valueB, b->tick < weakenEndTick,
           p.packedA, kind);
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
    // Substitutions: the shot cycle of variant 14, then the override rows while they last.
    int32_t shots = std::max(1, count);
    if (!superMode) {
        superStreak = 0;
    }
    if (patternVariant == 14) {
        shots = shotCycle + 1;
        spread = spread * std::max(0, shotCycle);
        shotCycle = shotCycle < 2 ? shotCycle + 1 : 0;
    } else if (patternShots > 0) {
        shots = patternShots;
    }
    if (now < overrideEndTick) {
        const int32_t firstOwn = !abilities.empty() && abilities[0].ability != nullptr ? abilities[0].ability->projectileId : 0;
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
                swing(aimAtX, aimAtY, spread, damage, secondValue);
            } else {
                melee(victim, damage, secondValue);
            }
        } else if (patternVariant == 12) {
            // Along the heading, patternReach sub-tiles (and a half tile) out.
            IntPoint v{std::clamp(patternReach, 0, 1000) * 100 + 50, 0};
            rotateVector(v, moveAngle);
            const int32_t ax = std::clamp(x + v.x, 1, std::max(1, b->tileMap.widthUnits() - 2));
            const int32_t ay = std::clamp(y + v.y, 1, std::max(1, b->tileMap.heightUnits() - 2));
            last = fireFanOf(projectile, ax, ay, damage, lengthOf(int64_t{ax} - x, int64_t{ay} - y));
        } else if (shots >= 2) {
            // A volley across the spread, the k-th shot at -spread + k x (2 spread / (shots - 1)) sideways.
            for (int32_t k = 0; k < shots; ++k) {
                const int32_t lateral = -spread + k * (2 * spread / (shots - 1));
                const IntPoint at = shiftSideways(x, y, aimAtX, aimAtY, lateral);
                if (ProjectileObject* shot = fireFanOf(projectile, at.x, at.y, damage, lengthOf(int64_t{at.x} - x, int64_t{at.y} - y))) {
                    last = shot;
                }
            }
        } else {
            last = fireFanOf(projectile, aimAtX, aimAtY, damage, lengthOf(int64_t{aimAtX} - x, int64_t{aimAtY} - y));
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
    const int32_t speed = std::max(1, shotRow->flightSpeed);
    const int32_t count = std::max(1, shotRow->repeatCount);
    std::vector<ProjectileObject*> fired;
    for (int32_t v = 0; v < volleys; ++v) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t angle = count > 1 ? shotRow->arc * (2 * i - (count - 1)) / (2 * (count - 1)) : 0;
            IntPoint dir{slot.targetX - x, slot.targetY - y};
            if (angle != 0) {
                rotateVector(dir, angle);
            }
            auto* projectile = static_cast<ProjectileObject*>(createGameObjectOfType(shotRow, 1));
            if (projectile == nullptr) {
                break;
            }
            projectile->setPosition(x, y, 0);
            projectile->owner = owner;
            projectile->team = team;
            projectile->damage = outgoingDamage();
            projectile->shotKind = super ? 2 : 1;
            projectile->shooterId = id;
            if (!manager->add(projectile)) {
                continue;
            }
            const int32_t travel = std::max(1, lengthOf(dir.x, dir.y));
            // Later volleys leave a little later: a streak of shots along one line.
            projectile->launch(x + dir.x, y + dir.y, b->tick + v, std::max(1, travel / speed) + v);
            fired.push_back(projectile);
        }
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
        if (shot->carried || shot->row->kind == 5) {
            shot->finish(kFinishCancelled);
        } else if (shot->row->returns) {
            // A returning shot comes back to a shooter that calls it: at once when it has a target, else
            // when it next moves.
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
            const int64_t n = step > 0 ? a / step : 0;
            travelAccumulator = static_cast<int32_t>(std::clamp<int64_t>(a - n * std::max(0, step), 0, INT32_MAX));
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
