#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "core/BitUtils.h"
#include "core/BattleRandom.h"

// The fighting side of a character: reload, ability charge, targeting, the main attack, abilities and the
// bot brain. Integer arithmetic only; every draw comes from the battle's generator, in id order.

namespace ql {

namespace {

constexpr int32_t kDashBlowRadius = 300; // units around a dash's landing point
constexpr int32_t kDashBlowPush = 50;    // push strength of a dash's blow (6 units per point: 300 units)

// Squared distance in 64 bits (no overflow for any two positions).
int64_t distanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    return dx * dx + dy * dy;
}

// The main attack's reach in units (the range column is in sub-tiles; capped so nothing overflows).
int32_t attackReach(const ObjectRow& row) { return std::clamp(row.rangeSubTiles, 0, 1000) * 100; }

} // namespace

int32_t swingHalfCone(int32_t width) {
    // width x 0.008 radians in whole degrees (truncated), halved, plus 10.
    const float degrees = static_cast<float>(std::clamp(width, -100000, 100000)) * 0.008f * 180.0f / 3.14159265f;
    return static_cast<int32_t>(degrees) / 2 + 10;
}

const ObjectRow* CharacterObject::attackRow() const {
    const Battle* b = battle();
    if (b == nullptr || b->rowCache == nullptr || row == nullptr || row->projectileId == 0) {
        return nullptr;
    }
    const ObjectRow* shot = b->rowCache->find(row->projectileId);
    if (shot == nullptr || shot->objectType() != 1) {
        return nullptr;
    }
    if (b->tick < overrideEndTick && overrideProjectile != nullptr) {
        return overrideProjectile;
    }
    return shot;
}

void CharacterObject::weaken(int32_t percent, int32_t ticks) {
    const Battle* b = battle();
    if (b == nullptr || ticks <= 0) {
        return;
    }
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{b->tick} + ticks, INT32_MAX));
    if (b->tick >= weakenEndTick || end > weakenEndTick || percent > weakenPercent) {
        weakenPercent = std::clamp(percent, 0, 100);
        weakenEndTick = std::max(end, weakenEndTick);
    }
}

void CharacterObject::overrideShots(const ObjectRow* first, const ObjectRow* second, int32_t ticks) {
    const Battle* b = battle();
    if (b == nullptr || ticks <= 0) {
        return;
    }
    overrideProjectile = first != nullptr && first->objectType() == 1 ? first : nullptr;
    overrideProjectile2 = second != nullptr && second->objectType() == 1 ? second : nullptr;
    overrideEndTick = static_cast<int32_t>(std::min<int64_t>(int64_t{b->tick} + ticks, INT32_MAX));
}

int32_t CharacterObject::attackDamage() const {
    const int32_t damage = outgoingDamage();
    const Battle* b = battle();
    const ObjectRow* shot = attackRow();
    if (b == nullptr || b->tick >= weakenEndTick || damage <= 0 || (shot != nullptr && shot->flatDamage)) {
        return damage;
    }
    return std::max(1, damage - static_cast<int32_t>(int64_t{damage} * weakenPercent / 100));
}

IntPoint CharacterObject::jitteredAim(int32_t aimAtX, int32_t aimAtY, int32_t spread, const ObjectRow* shot) const {
    const Battle* b = battle();
    const int32_t s = shotIndex;
    if (b == nullptr) {
        return {aimAtX, aimAtY};
    }
    const int64_t dx = int64_t{aimAtX} - x;
    const int64_t dy = int64_t{aimAtY} - y;
    const int64_t d = isqrt64(dx * dx + dy * dy);
    // The same jitter for the same shot in every battle: a generator of its own, seeded by the shot.
    int32_t state = s + 12345;
    const int64_t r1 = BattleRandom::next(state, 1000);
    const int64_t r2 = BattleRandom::next(state, 1000);
    // The spray grows with the distance (at least the shot's own for a shot for the point), unless fixed.
    const int64_t over = shot != nullptr && shot->aimed && d < shot->minSprayDistance ? shot->minSprayDistance : d;
    const int64_t e = shot != nullptr && shot->fixedSpray ? int64_t{std::abs(spread)} * 3 : int64_t{std::abs(spread)} * over / 300;
    const int64_t q = e / 4;
    static constexpr int32_t kSigns[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const int32_t* sign = kSigns[((s % 5) + 5) % 5];
    int64_t shiftX = sign[0] * e - q + r1 * q / 500;
    int64_t shiftY = sign[1] * e - q + r2 * q / 500;
    if (flippedView()) {
        shiftX = -shiftX;
        shiftY = -shiftY;
    }
    return {static_cast<int32_t>(std::clamp<int64_t>(aimAtX + shiftX, 1, std::max(1, b->tileMap.widthUnits() - 2))),
            static_cast<int32_t>(std::clamp<int64_t>(aimAtY + shiftY, 1, std::max(1, b->tileMap.heightUnits() - 2)))};
}

SweepShot CharacterObject::sweepShot(int32_t aimAtX, int32_t aimAtY, int32_t spread, const ObjectRow& shot) const {
    const int32_t v = patternVariant;
    const int32_t s = std::max(0, shotIndex);
    const int32_t n = std::max(1, shotsPerVolley);
    const int64_t dx = int64_t{aimAtX} - x;
    const int64_t dy = int64_t{aimAtY} - y;
    const int64_t d = isqrt64(dx * dx + dy * dy);
    // Every third shot reaches beyond the aim, the two between fall short of it, by e = D x spread / 450.
    const int64_t e = d * spread / 450;
    int32_t lateral = s % 3 == 0 ? 0 : (s % 3 == 1 ? spread : -spread);
    const int64_t reach = s % 3 == 0 ? d + e : d - e;
    if (n > 4) {
        lateral = (fixedSin(static_cast<int32_t>(int64_t{s} * 1080 / (n - 1) % 360)) * spread) >> 10;
    }
    if (v == 2) {
        lateral = n > 1 ? s * (2 * spread / (n - 1)) - spread : 0;
    } else if (v == 3) {
        lateral = n > 1 ? (fixedSin(static_cast<int32_t>(int64_t{s} * 720 / (n - 1) % 360)) * spread) >> 10 : 0;
    } else if (v == 6) {
        lateral = s == 0 ? 0 : ((s + 1) / 2) * (spread / std::max(1, n / 2)) * (s % 2 == 1 ? -1 : 1);
    }
    SweepShot out{{aimAtX, aimAtY}, lateral};
    // Only a shot for the point (or one of motion kind 6) lands at the reach; the others keep the aim.
    if ((shot.aimed || shot.motionKind == 6) && d > 0) {
        const int64_t r = std::clamp<int64_t>(reach, 0, 1000000);
        out.aim = {static_cast<int32_t>(x + dx * r / d), static_cast<int32_t>(y + dy * r / d)};
    }
    return out;
}

CharacterObject* CharacterObject::nearestEnemy() const {
    if (manager == nullptr) {
        return nullptr;
    }
    CharacterObject* best = nullptr;
    int64_t bestDistance = INT64_MAX;
    for (CharacterObject* other : manager->characters()) {
        if (other == this || !other->isAlive() || other->team == team || other->x == kUnplaced) {
            continue;
        }
        const int64_t d = distanceSquared(x, y, other->x, other->y);
        if (d < bestDistance) {
            best = other;
            bestDistance = d;
        }
    }
    return best;
}

AttackModifiers CharacterObject::ringShotModifiers() const {
    AttackModifiers m = secondaryAttack;
    const Battle* b = battle();
    if (row != nullptr && m.areaRow == nullptr && row->secondaryAreaRowId != 0 && b != nullptr && b->rowCache != nullptr) {
        m.areaRow = b->rowCache->find(row->secondaryAreaRowId);
    }
    if (row != nullptr && m.areaDamage == 0) {
        m.areaDamage = row->secondaryAreaDamage;
    }
    if (row != nullptr && m.healthPercent == 0) {
        m.healthPercent = row->secondaryHealthPercent;
    }
    return m;
}

ProjectileObject* CharacterObject::fireShotOf(const ObjectRow* shot, int32_t aimAtX, int32_t aimAtY, int32_t damage, int32_t reach,
                                              const AttackModifiers* modifiers, std::vector<ProjectileObject*>* volley,
                                              const IntPoint* origin, int32_t charge, int32_t spread, bool perpendicular) {
    Battle* b = battle();
    if (b == nullptr || shot == nullptr || shot->objectType() != 1 || row == nullptr || manager == nullptr) {
        return nullptr;
    }
    const int32_t fromX = origin != nullptr ? origin->x : x;
    const int32_t fromY = origin != nullptr ? origin->y : y;
    int32_t dx = aimAtX - fromX;
    int32_t dy = aimAtY - fromY;
    const int32_t length = scaleToLength(dx, dy, std::max(1, reach > 0 ? reach : attackReach(*row)));
    if (length == 0) {
        dx = 0;
        dy = team == 1 ? -100 : 100;
    }
    // Rows of kind 18 fire their sweeping patterns as super shots.
    const bool sweep = patternVariant == 1 || patternVariant == 2 || patternVariant == 3 || patternVariant == 6;
    const int32_t shotKind = superMode || (sweep && rowKind() == 18) ? 2 : 1;
    // Launched from the character's muzzle (or beside it, for offset shooting), with the row's flight time;
    // the spread deviates the aim (sideways by it, or at random).
    ProjectileObject* last = fireProjectile(origin != nullptr ? origin->x : -1, origin != nullptr ? origin->y : -1, this, *this,
                                            shot, fromX + dx, fromY + dy, std::max(0, damage), charge, spread, perpendicular, 0,
                                            *b, 0, shotKind);
    if (last != nullptr) {
        last->marked = markShots || sweep;
        if (sweep && rowKind() == 18) {
            const BattlePlayer* ownerPlayer = b->getPlayer(owner);
            last->ownerPerkValue = ownerPlayer != nullptr ? ownerPlayer->perkValue(124, 1) : -1;
        }
        if (modifiers != nullptr) {
            last->modifiers = *modifiers;
        }
        last->takeFiringValues();
        if (modifiers != nullptr && modifiers->ringRow != nullptr) {
            // The attack's ring replaces the shot's own.
            last->ringCharacterRow = modifiers->ringRow;
            last->spawnCount = modifiers->ringCount;
            last->spawnParam1 = modifiers->ringCap;
            last->spawnParam2 = modifiers->ringBonus;
            last->spawnParam3 = modifiers->ringExtraHitPoints;
        }
        if (volley != nullptr) {
            volley->push_back(last);
        } else {
            linkSiblingShots({last});
        }
    }
    return last;
}

bool CharacterObject::attack(int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return false;
    }
    if (hasMainAttackSlot()) {
        // The main attack ability: a use of slot 0, carried out by the slot's step.
        superMode = false;
        return useAbility(0, aimAtX, aimAtY, flag, flag2);
    }
    return rowAttack(hasTarget ? target : nullptr, aimAtX, aimAtY, false);
}

const ObjectRow* CharacterObject::rowProjectile() const {
    const Battle* b = battle();
    if (b == nullptr || b->rowCache == nullptr || row == nullptr || row->projectileId == 0) {
        return nullptr;
    }
    const ObjectRow* shot = b->rowCache->find(row->projectileId);
    return shot != nullptr && shot->objectType() == 1 ? shot : nullptr;
}

bool CharacterObject::rowAttack(CharacterObject* victim, int32_t aimAtX, int32_t aimAtY, bool ownProjectile) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return false;
    }
    // The row's own attack: its damage with the bonuses, the damage column as the second value while the
    // character deals full damage, and the row's projectile, which the owner's skin may replace (for rows
    // that are no player characters its first projectile; its second while the owner's gear of type 47 is on).
    const int64_t base = int64_t{bonusDamage} + row->damage;
    const int32_t damage = saturateToInt32(base + base * damageBonusPercent / 100);
    const int32_t second = fullDamage ? row->damage : 0;
    const ObjectRow* shot = rowProjectile();
    if (!ownProjectile) {
        // With the owner's gear of type 47 on, the gear's shot replaces the row's first (for every row),
        // and the skin's second projectile may replace that.
        const CharacterSkin* skin = b->skinOf(owner);
        if (ownerGearValue(47, 1) < 0) {
            if (rowKind() != 0 && skin != nullptr && skin->firstProjectile != nullptr) {
                shot = skin->firstProjectile;
            }
        } else {
            if (b->gearShotRow != nullptr && b->gearShotRow->objectType() == 1) {
                shot = b->gearShotRow;
            }
            if (skin != nullptr && skin->secondProjectile != nullptr) {
                shot = skin->secondProjectile;
            }
        }
    }
    superMode = false; // the ordinary attack
    const int32_t before = lastAttackTick;
    attack(victim, aimAtX, aimAtY, damage, second, shot, row->spread, b->tick < weakenEndTick, row->shotCount, row->attackKind);
    return lastAttackTick == b->tick && before != b->tick;
}

ProjectileObject* CharacterObject::attackPattern(int32_t aimAtX, int32_t aimAtY, int32_t kind, int32_t count, int32_t spread,
                                                 const ObjectRow* shot, int32_t damage, int32_t charge,
                                                 std::vector<ProjectileObject*>* fired) {
    Battle* b = battle();
    const int32_t extra = count - 1;
    ProjectileObject* last = nullptr;
    if (b == nullptr || extra < 1) {
        return last;
    }
    const auto keep = [&last, fired](ProjectileObject* one) {
        if (one != nullptr) {
            last = one;
            if (fired != nullptr) {
                fired->push_back(one);
            }
        }
    };
    const auto distanceTo = [this](int32_t px, int32_t py) {
        return static_cast<int32_t>(std::min<int64_t>(isqrt64(distanceSquared(x, y, px, py)), INT32_MAX));
    };
    switch (kind) {
    case 1:
        burstNextTick = b->tick + 3;
        burstShotsLeft = extra;
        burstAim = {aimAtX, aimAtY};
        return last;
    case 2:
        // At the aim, deviated sideways by the spread, alternately to the left and to the right.
        for (int32_t i = 1; i <= extra; ++i) {
            keep(fireShotOf(shot, aimAtX, aimAtY, damage, distanceTo(aimAtX, aimAtY), nullptr, nullptr, nullptr, charge,
                           i % 2 == 1 ? -spread : spread, true));
        }
        return last;
    case 4: {
        const int32_t n = extra + 1;
        const int32_t reach = std::clamp(row->rangeSubTiles, 0, 1000) * 100;
        const AttackModifiers ring = ringShotModifiers();
        for (int32_t i = 1; i < n; ++i) {
            IntPoint v{0, flippedView() ? -reach : reach};
            rotateVector(v, i * (360 / n));
            IntPoint at;
            CharacterObject::findWalkablePoint(1, aimAtX + v.x, aimAtY + v.y, b->tileMap, at, false);
            keep(fireShotOf(shot, at.x, at.y, damage, distanceTo(at.x, at.y), &ring, nullptr, nullptr, charge));
        }
        return last;
    }
    default: return last;
    }
}

void CharacterObject::strike(CharacterObject& victim, int32_t damage, int32_t charge, bool* applied) {
    Battle* b = battle();
    if (b == nullptr) {
        return;
    }
    // The attacker is on record whoever strikes (a creature without owner too), also for a strike of 0.
    DamageFlags flags;
    flags.superCharge = superMode;
    flags.recordDirection = true;
    flags.countsForStats = true;
    flags.recordAttacker = true;
    const bool hit = b->takeDamage(victim, owner, damage, charge, this, x, y, nullptr, flags);
    if (applied != nullptr) {
        *applied = hit;
    }
}

void CharacterObject::melee(CharacterObject* victim, int32_t damage, int32_t charge) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || manager == nullptr) {
        return;
    }
    const int64_t reach = int64_t{std::clamp(row->rangeSubTiles, 0, 1000)} * 100 + 100;
    const int32_t amount = damage < 0 ? attackDamage() : damage;
    const auto hit = [&](CharacterObject& c) {
        if (c.isAlive() && distanceSquared(x, y, c.x, c.y) <= reach * reach) {
            strike(c, amount, charge);
        }
    };
    if (!row->areaMelee) {
        if (victim != nullptr) {
            hit(*victim);
        }
        return;
    }
    for (CharacterObject* c : manager->characters()) {
        if (c != this && c->team != team) {
            hit(*c);
        }
    }
}

void CharacterObject::faceAttack(int32_t aimAtX, int32_t aimAtY) {
    facingAngle = fixedAtan2(aimAtX - x, aimAtY - y);
    if (row == nullptr || row->speed <= 0) {
        return;
    }
    const AbilityRowInfo* blocking = firstBlockingAbility();
    if ((blocking != nullptr && !blocking->keepsMoving) || (blocking == nullptr && rowKind() != 0)) {
        moveAngle = facingAngle;
    }
}

void CharacterObject::swing(int32_t aimAtX, int32_t aimAtY, int32_t width, int32_t damage, int32_t charge) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || manager == nullptr) {
        knockOnHit = false;
        return;
    }
    const int32_t amount = damage < 0 ? attackDamage() : damage;
    const int64_t reach = isqrt64(distanceSquared(x, y, aimAtX, aimAtY));
    const int32_t direction = fixedAtan2(aimAtX - x, aimAtY - y);
    const int32_t halfCone = swingHalfCone(width);
    const std::vector<CharacterObject*> characters = manager->characters();
    for (CharacterObject* c : characters) {
        if (c == this || !c->isAlive() || c->team == team) {
            continue;
        }
        const int64_t d2 = distanceSquared(x, y, c->x, c->y);
        const int64_t r = c->getRadius() + reach;
        if (d2 > r * r) {
            continue;
        }
        const bool inCone = angleDifference(fixedAtan2(c->x - x, c->y - y), direction) <= halfCone || d2 < 301 * 301;
        if (inCone && b->tileMap.isLineClearToArea(x, y, c->x, c->y, c->getRadius() + 80)) {
            bool applied = false;
            strike(*c, amount, charge, &applied);
            if (knockOnHit && applied) { // a target the swing killed is pushed too
                knockback(*c, x, y, knockOnHitDistance, false, false, false, false, 0, false, false, false, 0, 0);
            }
        }
    }
    knockOnHit = false;
    // The special obstacles within 4 tiles that the swing reaches in its cone (or very near) break.
    TileMap& map = b->tileMap;
    const int32_t column = x / 300;
    const int32_t rowIndex = y / 300;
    for (int32_t c = std::max(0, column - 4); c <= std::min(map.width() - 1, column + 4); ++c) {
        for (int32_t r = std::max(0, rowIndex - 4); r <= std::min(map.height() - 1, rowIndex + 4); ++r) {
            const TileCell* cell = map.getCell(c, r);
            if (cell == nullptr || cell->tile == nullptr || !cell->tile->isSpecialBlocking()) {
                continue;
            }
            const int32_t cx = c * 300 + 150;
            const int32_t cy = r * 300 + 150;
            const int64_t f2 = distanceSquared(x, y, cx, cy);
            const int64_t f = isqrt64(f2);
            if (f > reach) {
                continue;
            }
            if (!(f2 < 301 * 301 || angleDifference(fixedAtan2(cx - x, cy - y), direction) <= halfCone)) {
                continue;
            }
            // The line runs to 300 units short of the centre: the obstacle itself does not block it.
            const int64_t part = std::max<int64_t>(1, f - 300);
            const int32_t px = f > 0 ? static_cast<int32_t>(x + (int64_t{cx} - x) * part / f) : cx;
            const int32_t py = f > 0 ? static_cast<int32_t>(y + (int64_t{cy} - y) * part / f) : cy;
            if (map.isLineClear(x, y, px, py)) {
                map.breakTile(c, r, 1);
            }
        }
    }
}

void CharacterObject::revealToBots() {
    const Battle* b = battle();
    if (b == nullptr || manager == nullptr || (inCover && !revealed && carriedItem == nullptr)) {
        return;
    }
    for (CharacterObject* c : manager->characters()) {
        if (c->isAlive() && c->team != team && c->rowKind() == 0 && (c->isBot || isAwardMode(b->gameMode))) {
            c->noteEnemy(this);
        }
    }
}

int32_t CharacterObject::outgoingDamage() const {
    if (row == nullptr) {
        return 0;
    }
    const int64_t base = int64_t{row->damage} + bonusDamage;
    return static_cast<int32_t>(std::clamp<int64_t>(base + base * damageBonusPercent / 100, 0, 10000000));
}

IntPoint abilityTarget(int32_t x, int32_t y, int32_t aimX, int32_t aimY, const TileMap& map,
                       const AbilityRowInfo& ability, int32_t range, int32_t sizeClass) {
    if (map.width() == 0) {
        return {x, y};
    }
    int32_t dx = aimX - x;
    int32_t dy = aimY - y;
    if (distanceSquared(0, 0, dx, dy) > int64_t{range} * range) {
        scaleToLength(dx, dy, range);
    }
    IntPoint out{std::clamp(x + dx, 1, map.widthUnits() - 2), std::clamp(y + dy, 1, map.heightUnits() - 2)};
    if (ability.type == 2 && ability.subType == 1 && ability.projectileId == 0) {
        const int64_t ox = out.x - x;
        const int64_t oy = out.y - y;
        const int64_t length = isqrt64(ox * ox + oy * oy);
        for (int64_t d = length; d > 0; d -= 100) {
            const IntPoint p{x + static_cast<int32_t>(ox * d / length), y + static_cast<int32_t>(oy * d / length)};
            if (map.isSubTileFree(sizeClass, p.x / 100, p.y / 100, false, false)) {
                return p;
            }
        }
        return {x, y};
    }
    return out;
}

IntPoint CharacterObject::computeAbilityTarget(int32_t slot, int32_t aimAtX, int32_t aimAtY) const {
    const Battle* b = battle();
    if (slot < 0 || slot >= static_cast<int32_t>(abilities.size()) || abilities[static_cast<size_t>(slot)].ability == nullptr ||
        b == nullptr) {
        return {x, y};
    }
    // The ability's range (sub-tiles) or, for rows without one, its reach in units.
    const AbilityRowInfo& ability = *abilities[static_cast<size_t>(slot)].ability;
    const int32_t reach = std::max(ability.reach, ability.rangeSubTiles * 100);
    return abilityTarget(x, y, aimAtX, aimAtY, b->tileMap, ability, reach, sizeClass());
}

bool CharacterObject::isAbilityReady(int32_t slot) const {
    return slot >= 0 && slot < static_cast<int32_t>(abilities.size()) && abilities[static_cast<size_t>(slot)].canUse();
}

bool CharacterObject::useAbility(int32_t slot, int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2) {
    return slot >= 0 && slot < static_cast<int32_t>(abilities.size()) &&
           useSlot(abilities[static_cast<size_t>(slot)], aimAtX, aimAtY, flag, flag2);
}

bool CharacterObject::isAppearing(int32_t now) const {
    const Battle* b = battle();
    int32_t delay = spawnTick != 0 ? 19 : getStartDelay(*this);
    if (skipSpawnDelay) {
        delay = -1;
    }
    if (now >= spawnTick + delay) {
        return false;
    }
    // Player characters placed during the battle appear at once (in mode 5 only while protected).
    return !(rowKind() == 0 && spawnTick != 0 && (b == nullptr || b->gameMode != 5 || spawnProtected));
}

void CharacterObject::setStateForcedBy(int32_t state, bool force) {
    if (actionLock < 0 || force) {
        actionState = state;
        actionLock = force ? 2 : -1;
    }
}

void CharacterObject::holdInPlace() {
    if (heldBy == nullptr) {
        return;
    }
    if (heldBy->objectType() == 0) {
        const auto* holder = static_cast<const CharacterObject*>(heldBy);
        if (!holder->isAlive()) {
            heldBy = nullptr;
            return;
        }
        const int32_t a = normalizeAngle(holdAngle + holder->moveAngle);
        const int32_t reach = holder->getRadius() + getRadius();
        setPosition(holder->x + ((reach * fixedCos(a)) >> 10), holder->y + ((reach * fixedSin(a)) >> 10), 0);
    } else if (heldBy->objectType() == 1) {
        const auto* holder = static_cast<const ProjectileObject*>(heldBy);
        if (!holder->isAlive() || holder->finishReason != kFinishFlying) {
            heldBy = nullptr;
            return;
        }
        const int32_t a = normalizeAngle(holdAngle);
        const int32_t reach = getRadius();
        setPosition(holder->x + ((reach * fixedCos(a)) >> 10), holder->y + ((reach * fixedSin(a)) >> 10), z);
    }
}

void CharacterObject::controlStep() {
    // Also for a character that died earlier in this tick: its step (and the attack it fires) still runs.
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return;
    }
    const int32_t now = b->tick;
    const int32_t entryArrival = arrivalTick; // the path as it stood when the step began
    const bool entryCover = inCover;
    const bool mainActive = hasActiveAbility(0);
    // The lock flag of the first running main attack ability forces the states it shows.
    bool lockFlag = false;
    for (const AbilitySlot& slot : abilities) {
        if (slot.ability != nullptr && slot.ability->type == 0 && slot.activeTime > 0) {
            lockFlag = slot.ability->lockFlag;
            break;
        }
    }
    lastHeight = z;
    if (!mainActive && !inDash) {
        abilityEvent = false;
    }
    // The last four positions, the newest first (filled with the first position).
    while (positionCount < 4) {
        positionHistory[static_cast<size_t>(positionCount++)] = {x, y};
    }
    for (size_t i = 3; i > 0; --i) {
        positionHistory[i] = positionHistory[i - 1];
    }
    positionHistory[0] = {x, y};
    // Who may act this tick: not while appearing or after the end; a cast or a running main attack ability
    // that does not keep moving holds the character in place.
    bool acts = true;
    if (isAppearing(now)) {
        setActionState(4, -1);
        lastCombatTick = now;
        holdPath();
        acts = false;
    } else if (b->hasEnded()) {
        setActionState(0, -1);
        acts = false;
    } else if (castTime >= 1) {
        setActionState(0, -1);
        lastCombatTick = now;
        const AbilityRowInfo* blocking = firstBlockingAbility();
        if (blocking != nullptr && !blocking->keepsMoving) {
            holdPath();
            acts = false;
        }
    } else if (hasActiveAbility(8)) {
        setActionState(0, -1);
        lastCombatTick = now;
    } else if (mainActive) {
        setStateForcedBy(2, lockFlag);
        // A running main attack ability fires its stored attack (at most once a tick; the reload spaces it).
        if (now != lastPerformTick) {
            performAttack();
        }
        lastCombatTick = now;
        const AbilityRowInfo* blocking = firstBlockingAbility();
        if (blocking != nullptr && !blocking->keepsMoving) {
            if (isBot) {
                runBotBrain();
            }
            holdPath();
            acts = false;
        }
    } else if (stunned) {
        setActionState(0, -1);
        lastCombatTick = now;
        const int32_t before = stunTicks--;
        if (before < 1 || stunTicks == 0) {
            stunned = false;
        }
    }
    // An ability that holds the facing keeps the heading on it, so the step below does not turn it.
    if (const AbilityRowInfo* active = firstActiveAbility(); active != nullptr && active->facing == 2) {
        moveAngle = facingAngle;
        lastFacingTick = now;
    }
    holdInPlace();
    if (!acts) {
        return;
    }
    // A dash after a character that got away breaks off first, so the step below does not follow the old
    // path.
    followDash(now);
    const int32_t kind = rowKind();
    const ObjectRow* shot = rowProjectile();
    const bool pointShot = shot != nullptr && shot->aimed; // the shot flies to the point it aims at
    const bool armed = row->hasAttack;
    const int32_t range = std::clamp(row->rangeSubTiles, 0, 1000);
    const bool alliesOnly = targetsAllies();
    // The target is kept until an attack is made (or cover or the leader calls it off); only a character
    // without one looks for a new one.
    CharacterObject* found = nullptr;
    if (!hasTarget && !isBusy() && armed && range >= 1 && !entryCover && !suppressAutoTarget) {
        found = automaticTarget(pointShot);
    }
    if (hasTarget && entryCover) {
        hasTarget = false;
    }
    if (!hasTarget && found != nullptr) {
        target = found;
        hasTarget = true;
    }
    if (kind == 16 && maxHitPoints > 0 && int64_t{hitPoints} * 100 / maxHitPoints > 75) {
        target = nullptr; // a healthy kind-16 character does not pick fights
        hasTarget = false;
    }
    // A pet keeps to its leader: a leader more than 900 units away calls it back even while it fires; a
    // leader hiding in cover and out of the fight calls it off its target altogether.
    bool petFar = false;
    bool calledOff = false;
    if (kind == 2 && leaderId != 0) {
        if (const GameObject* leader = manager->findPositiveId(leaderId)) {
            if (distanceSquared(x, y, leader->x, leader->y) > 810000) {
                petFar = true;
            } else {
                const TileCell* cell = b->tileMap.cellAtUnits(leader->x, leader->y);
                const auto* leaderCharacter = leader->objectType() == 0 ? static_cast<const CharacterObject*>(leader) : nullptr;
                const bool fighting = leaderCharacter != nullptr && now < leaderCharacter->lastCombatTick + 20 &&
                                      spawnTick + 10 < leaderCharacter->lastCombatTick;
                if (cell != nullptr && cell->hides && !fighting) {
                    target = nullptr;
                    hasTarget = false;
                    calledOff = true;
                }
            }
        }
    }
    // Engaging a target in reach: aim at it (a shot that flies its full range aims along the line to it);
    // a bot or creature stops and stands, a human's character, a retreating bot, a busy character and a
    // pet keep walking.
    bool engaged = false;
    if (!calledOff && hasTarget && target != nullptr &&
        canAttack(*target, range + 4, false, kind == 6, pointShot, alliesOnly)) {
        if (shot == nullptr || pointShot) {
            aimX = target->x;
            aimY = target->y;
        } else {
            int32_t dx = target->x - x;
            int32_t dy = target->y - y;
            scaleToLength(dx, dy, range * 100);
            aimX = x + dx;
            aimY = y + dy;
        }
        if (!(kind == 0 && !isBot) && !botRetreating && !isBusy() && kind != 2) {
            startTick = arrivalTick = now - 1;
            engaged = true;
        }
    }
    // Whether the character fires: a ring shooter at a point its range ahead (a shot that leaves
    // characters where it lands aims at a place they can stand on), others at their target.
    bool fire = false;
    if (!calledOff && armed) {
        if (row->attackKind == 4) {
            IntPoint aim{x, y + (flippedView() ? -1 : 1) * range * 100};
            if (shot != nullptr && shot->ringRowId != 0) {
                CharacterObject::findWalkablePoint(1, aim.x, aim.y, b->tileMap, aim, false);
            }
            aimX = aim.x;
            aimY = aim.y;
            if (lastAttackTick < 0) {
                lastAttackTick = now; // the first ring waits one reload
            }
            fire = true;
        } else {
            fire = hasTarget;
        }
    }
    const bool steps = (entryArrival >= now || isSpinning()) && !engaged && !stepBlocked;
    if (steps) {
        placeOnPath(now);
        if (kind == 2 && fire) {
            // A pet fires while it walks (with its own shot), and a far leader calls it back.
            setActionState(3, -1);
            if (petFar) {
                creatureFollow();
                hasTarget = false;
            }
            controlAttack(true);
        } else {
            if (mainActive) {
                setStateForcedBy(3, lockFlag);
            } else {
                setActionState(1, -1);
            }
            if (const AbilityRowInfo* blocking = firstBlockingAbility(); blocking != nullptr && !blocking->keepsMoving) {
                hasTarget = false; // an ability that holds the character in its use takes its attention
            }
        }
        turnToStep();
        // A dash lands on the tick its path ends: its object, then a blow on everyone around it.
        if (inDash && now == entryArrival) {
            landDash();
            dashBlow();
        }
        lastStepTick = now;
    } else {
        stand();
        if (fire && !b->endCheckPaused) {
            setStateForcedBy(2, lockFlag);
            if (kind == 2) {
                setStateForcedBy(3, lockFlag);
                creatureFollow();
            }
            controlAttack(false);
        } else {
            standWithoutTarget(mainActive, lockFlag);
        }
    }
    periodicActions();
    if (isBot) {
        runBotBrain();
    }
    // The rest of a burst: one more shot every 3 ticks at the first aim, facing it all along (a walker
    // shows the walk-and-shoot state, a stander the firing one).
    if (burstShotsLeft > 0) {
        if (now >= burstNextTick) {
            // (Not only on the tick itself: a burst that skipped a tick, the character stunned or
            // casting, would never end.)
            const int64_t base = int64_t{bonusDamage} + row->damage;
            const int32_t damage = saturateToInt32(base + base * damageBonusPercent / 100);
            if (ProjectileObject* fired = fireProjectile(-1, -1, this, *this, shot, burstAim.x, burstAim.y, damage,
                                                         row->damage, 0, false, 0, *b, 0, 1)) {
                fired->takeFiringValues();
                fired->fastForward();
            }
            --burstShotsLeft;
            burstNextTick = now + 3;
        }
        facingAngle = fixedAtan2(burstAim.x - x, burstAim.y - y);
        if (actionState == 1 || actionState == 0) {
            setStateForcedBy(actionState == 1 ? 3 : 2, lockFlag);
        }
    }
}

void CharacterObject::dashBlow() {
    Battle* b = battle();
    const int32_t blow = dashBlowDamage;
    dashBlowDamage = 0;
    if (b == nullptr || manager == nullptr || blow <= 0) {
        return;
    }
    for (CharacterObject* other : manager->characters()) {
        if (other != this && other->isAlive() && other->team != team &&
            distanceSquared(x, y, other->x, other->y) <= int64_t{kDashBlowRadius + other->getRadius()} *
                                                             (kDashBlowRadius + other->getRadius())) {
            b->dealDamage(*other, blow, owner, team, PlayerHit{0, false, this, nullptr});
            if (other->isAlive()) {
                knockback(*other, x, y, kDashBlowPush, true, false, false, false, 0, false, false, false, 0, 0);
            }
        }
    }
}

void CharacterObject::controlAttack(bool ownShot) {
    // The row's own attack at the aim, also for a row whose first ability is an attack (its interval sets
    // the reload); a pet firing on the move fires its own projectile, whatever its owner's skin and gear.
    rowAttack(target, aimX, aimY, ownShot);
}

CharacterObject* CharacterObject::automaticTarget(bool throughCover) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || manager == nullptr) {
        return nullptr;
    }
    const int32_t kind = rowKind();
    const int32_t range = std::clamp(row->rangeSubTiles, 0, 1000);
    if (kind == 20 && lastAttackerIndex >= 0) {
        // The last attacker, when it stands in reach out of cover.
        for (CharacterObject* c : manager->characters()) {
            if (c->owner == lastAttackerIndex) {
                return c->isAlive() && c->rowKind() == 0 && !c->inCover &&
                               distanceSquared(x, y, c->x, c->y) <= int64_t{range * 100} * (range * 100)
                           ? c
                           : nullptr;
            }
        }
        return nullptr;
    }
    TargetQuery query;
    query.range = range;
    query.ignoreSight = kind == 6;
    query.throughCover = throughCover;
    query.alliesOnly = targetsAllies();
    return findTarget(query);
}

void CharacterObject::standWithoutTarget(bool mainActive, bool lockFlag) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return;
    }
    const int32_t kind = rowKind();
    // Creatures wander (pets follow their leader).
    if (kind != 0 && row->speed > 0 && kind != 16 && kind != 1) {
        creatureFollow();
    }
    if (mainActive) {
        setStateForcedBy(2, lockFlag);
    } else {
        setActionState(0, -1);
    }
    if (row->speed == 0 && (row->hasAttack || row->areaRowId != 0)) {
        // A turret without damage turns 13 degrees a tick; one with damage turns to a random facing now and
        // then (a one-in-two chance once 700 ms have passed).
        if (row->damage < 1) {
            facingAngle = (facingAngle + 13) % 360;
        } else {
            const int32_t before = wanderTimer;
            wanderTimer += 50;
            if (before > 650) {
                if (b->random(2) == 0) {
                    facingAngle = b->nextInRange(0, 360);
                }
                wanderTimer = 0;
            }
        }
    }
}

} // namespace ql
