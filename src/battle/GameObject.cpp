#include "battle/GameObject.h"

#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/BattleObjectManager.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/SnapshotRecords.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "core/ByteStream.h"
#include "core/BattleRandom.h"
#include "core/BitUtils.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

GameObject::GameObject(const ObjectRow* newRow) { init(newRow); }

void GameObject::init(const ObjectRow* newRow) {
    reset();
    row = newRow;
    x = kUnplaced;
    y = kUnplaced;
}

void GameObject::reset() {
    x = 0;
    y = 0;
    visibility.clear();
    id = 0;
    z = 0;
    owner = 0;
    team = 0;
    spareCounter = 10;
    row = nullptr;
    manager = nullptr;
    startTick = -1;
    arrivalTick = -1;
}

void GameObject::attachToManager(BattleObjectManager* newManager) {
    manager = newManager;
    const Battle* b = battle();
    const int32_t slots = getModePlayerCount(b != nullptr ? b->gameMode : 0);
    visibility.assign(static_cast<size_t>(std::max(slots, 0)), 0);
}

Battle* GameObject::battle() const { return manager != nullptr ? manager->getBattle() : nullptr; }

int32_t GameObject::ownerGearValue(int32_t type, int32_t index) const {
    const Battle* b = battle();
    const BattlePlayer* player = b != nullptr ? b->getPlayer(owner) : nullptr;
    return player != nullptr ? player->perkValue(type, index) : -1;
}

int32_t GameObject::addVisibility(int32_t player, int32_t delta) {
    if (player < 0 || player >= static_cast<int32_t>(visibility.size())) {
        return 0;
    }
    int32_t& value = visibility[static_cast<size_t>(player)];
    value = std::clamp(value + delta, 0, 10);
    return value;
}

int32_t GameObject::visibilityFor(int32_t player) const {
    if (player < 0 || player >= static_cast<int32_t>(visibility.size())) {
        return 0;
    }
    return visibility[static_cast<size_t>(player)];
}

void GameObject::fillRecord(ObjectRecord& out, const RecordContext& context) const {
    out.id = id;
    out.serial = id % 1000000;
    out.rowId = row != nullptr ? row->globalId : 0;
    out.row = row;
    out.objectType = objectType();
    out.common.x = x;
    out.common.y = y;
    out.common.z = z;
    out.common.owner = owner;
    out.common.team = team;
    out.common.visibility = context.visibility;
}

ProjectileObject::ProjectileObject(const ObjectRow* newRow) : GameObject(newRow) {
    if (row != nullptr) {
        flightValues = row->flightValues;
        curveAngle = row->curveAngle;
    }
    if (row != nullptr && row->transformKind != 0) {
        carried = true;
        grow = row->transformKind == 1;
        ringDisabled = row->transformKind == 2;
        spawnCount = row->ringCount;
        spawnParam1 = row->growHitPoints;
        spawnParam2 = row->growDamage;
    }
}

void ProjectileObject::launch(int32_t targetX, int32_t targetY, int32_t tick, int32_t durationTicks) {
    flight.startTick = tick;
    flight.endTick = tick + std::max(durationTicks, 1);
    flight.startX = x;
    flight.startY = y;
    flight.targetX = targetX;
    flight.targetY = targetY;
    flight.baseHeight = z;
    startTick = flight.startTick;
    arrivalTick = flight.endTick;
    aimX = targetX;
    aimY = targetY;
    direction = fixedAtan2(targetX - x, targetY - y);
    startPoint = {x, y};
    launchAimPoint = {targetX, targetY};
    startHeight = z;
    olderPosition = previousPosition;
    previousPosition = {x, y};
    const int32_t span = flight.endTick - flight.startTick;
    progressStep = span > 0 ? 1000 / span : 0;
    // A shot with a lifetime ends when it runs out (in ticks of 50 ms), not where its flight ends.
    if (row != nullptr && row->lifetimeMs > 0) {
        endTick = tick + row->lifetimeMs / 50;
    }
    const Battle* b = battle();
    if (row != nullptr && row->finishSpawnRowId != 0 && b != nullptr && b->rowCache != nullptr) {
        finishSpawnRow = b->rowCache->find(row->finishSpawnRowId);
        finishSpawnReason = row->finishSpawnReason;
    }
    flying = true;
    isNew = true;
}

void ProjectileObject::curve() {
    if (curveAngle <= 0) {
        return;
    }
    const int32_t a = static_cast<int32_t>(int64_t{curveAngle} * progress / 1000);
    const int64_t dx = int64_t{launchAimPoint.x} - startPoint.x;
    const int64_t dy = int64_t{launchAimPoint.y} - startPoint.y;
    const int64_t c = fixedCos(a);
    const int64_t sn = fixedSin(a);
    aimX = static_cast<int32_t>(startPoint.x + (dx * c - dy * sn) / 1024);
    aimY = static_cast<int32_t>(startPoint.y + (dx * sn + dy * c) / 1024);
    // The rest of the flight bends towards the turned aim.
    flight.targetX = aimX;
    flight.targetY = aimY;
    direction = fixedAtan2(aimX - previousPosition.x, aimY - previousPosition.y);
}

namespace {

// The index of the first cell along (x0, y0) -> (x1, y1), in 50-unit steps, whose tile blocks lines; the
// cell under the end point when the steps miss it (a corner the line only grazes).
int32_t firstLineBlockingCell(const TileMap& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int64_t dx = int64_t{x1} - x0;
    const int64_t dy = int64_t{y1} - y0;
    const int64_t steps = std::clamp<int64_t>(isqrt64(dx * dx + dy * dy) / 50 + 1, 1, 4096);
    for (int64_t i = 0; i <= steps; ++i) {
        const int32_t px = static_cast<int32_t>(x0 + dx * i / steps);
        const int32_t py = static_cast<int32_t>(y0 + dy * i / steps);
        const TileCell* cell = map.getCell(px / 300, py / 300);
        if (cell != nullptr && cell->tile != nullptr && cell->tile->blocksLines) {
            return (py / 300) * map.width() + px / 300;
        }
    }
    const int32_t column = std::clamp(x1 / 300, 0, std::max(0, map.width() - 1));
    const int32_t row = std::clamp(y1 / 300, 0, std::max(0, map.height() - 1));
    return row * map.width() + column;
}

} // namespace

namespace {
constexpr int32_t kSharedHitTicks = 20;
// A piercing shot hits each object once (its row has no re-hit time of its own).
constexpr int32_t kPiercedHitTicks = 99999;
constexpr int32_t kAreaObjectLimit = 999; // the objects one player's attacks may leave, without a limit of their own
} // namespace

int32_t ProjectileObject::hitRadiusPercent(int32_t atProgress) const {
    const int32_t a = row != nullptr && row->radiusStartPercent > 0 ? row->radiusStartPercent : 100;
    const int32_t b = row != nullptr && row->radiusEndPercent > 0 ? row->radiusEndPercent : 100;
    if (a == 100 && b == 100) {
        return 100;
    }
    const int32_t p = std::clamp(atProgress, 0, 1000);
    return a * (1000 - p) / 1000 + b * p / 1000;
}

bool ProjectileObject::hitOnTheWay() {
    Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return false;
    }
    TileMap& map = b->tileMap;
    const bool mapLoaded = map.width() > 0;
    const int32_t w = map.widthUnits();
    const int32_t h = map.heightUnits();
    const auto clampX = [&](int64_t v) { return mapLoaded ? static_cast<int32_t>(std::clamp<int64_t>(v, 0, w - 1)) : static_cast<int32_t>(v); };
    const auto clampY = [&](int64_t v) { return mapLoaded ? static_cast<int32_t>(std::clamp<int64_t>(v, 0, h - 1)) : static_cast<int32_t>(v); };
    const bool overWalls = modifiers.flyOverWalls == 1;
    // This tick's path, lengthened by 20 units so that a fast shot cannot step over a target between two
    // ticks; the stop nearest to its start wins (a later one only when strictly nearer).
    const int32_t x0 = clampX(tickStartX);
    const int32_t y0 = clampY(tickStartY);
    int32_t ex = x - tickStartX;
    int32_t ey = y - tickStartY;
    const int32_t stepLength = scaleToLength(ex, ey, 20);
    int32_t x1 = stepLength > 0 ? clampX(int64_t{x} + ex) : x;
    int32_t y1 = stepLength > 0 ? clampY(int64_t{y} + ey) : y;
    const IntPoint pathEnd{x1, y1};
    const auto distance2 = [&](const IntPoint& p) {
        const int64_t dx = int64_t{p.x} - x0;
        const int64_t dy = int64_t{p.y} - y0;
        return dx * dx + dy * dy;
    };
    enum class Stop { None, Tile, Solid, Object, Shield };
    Stop stop = Stop::None;
    int64_t best = INT64_MAX;
    IntPoint stopPoint;
    CharacterObject* hit = nullptr;
    // The tiles that block lines (unless the shot flies over walls).
    if (!overWalls && mapLoaded) {
        IntPoint p;
        if (map.findNearestLineHit(x0, y0, x1, y1, p, false, true, false, true) != 0) {
            stop = Stop::Tile;
            best = distance2(p);
            stopPoint = p;
        } else if (!map.isLineClear(x0, y0, x1, y1)) {
            stop = Stop::Tile; // the path starts inside a wall's box
            best = 0;
            stopPoint = {x0, y0};
        }
        const IntPoint wallEnd = stopPoint;
        if (stop == Stop::Tile && (wallEnd.x != x0 || wallEnd.y != y0)) {
            // Nothing behind the wall is reached.
            x1 = wallEnd.x;
            y1 = wallEnd.y;
        }
    }
    // The characters: enemies that can be targeted. A piercing shot hurts every one it passes at once and
    // flies on; blast-immune kinds (13, 19) are solid and stop any shot that does not fly over walls.
    int32_t reach = row != nullptr ? static_cast<int32_t>(int64_t{row->hitRadius} * hitRadiusPercent(progress) / 100) : 0;
    const bool pierces = modifiers.piercing == 1 || (modifiers.piercing < 0 && row != nullptr && row->piercing);
    const bool carrier = row != nullptr && row->carrier;
    if (carrier) {
        // A carrier only reaches its own target (a big one a little sooner).
        const auto* target = targetId != 0 ? static_cast<const CharacterObject*>(manager->getObjectByIdOfType(targetId, 0)) : nullptr;
        if (target == nullptr) {
            return false;
        }
        if (target->sizeClass() == 2) {
            reach += 150;
        }
    }
    // Friends: a shot with a buff for allies (or its player's ally gear) reaches the player characters of
    // its own team, those with the gear passing through them.
    const int32_t allyBuffValue = row != nullptr ? row->allyBuff : 0;
    const int32_t gear56 = shotKind == 2 ? std::max(0, ownerGearValue(56, 1)) : 0;
    const int32_t gear62 = shotKind != 2 && ownerGearValue(62, 1) >= 0 ? 1 : 0;
    const BattlePlayer* ownerPlayer = b->getPlayer(owner);
    const auto sideOf = [&](const CharacterObject& c) {
        const BattlePlayer* p = b->getPlayer(c.owner);
        return p != nullptr && p->teamOverride != -1 ? p->teamOverride : c.team;
    };
    // Shields: an enemy holding an active type-14 ability raises a line across its facing, 100 v units
    // ahead of it and r + 50 v to either side (v the ability's size).
    CharacterObject* shieldOwner = nullptr;
    AbilitySlot* shieldSlot = nullptr;
    for (CharacterObject* holder : manager->characters()) {
        if (!holder->isAlive() || holder->x == kUnplaced || sideOf(*holder) == team || !holder->hasActiveAbility(14)) {
            continue;
        }
        for (AbilitySlot& slot : holder->abilities) {
            if (slot.ability == nullptr || slot.ability->type != 14 || slot.activeTime <= 0) {
                continue;
            }
            const int32_t v = slot.ability->size;
            const int32_t f = holder->facingAngle;
            const int32_t ahead = 100 * v;
            const int32_t half = reach + 50 * v;
            IntPoint at;
            if (segmentIntersection(x0, y0, x1, y1, holder->x + fixedRotateSecond(ahead, half, f), holder->y + fixedRotate(ahead, half, f),
                                    holder->x + fixedRotateSecond(ahead, -half, f), holder->y + fixedRotate(ahead, -half, f), at) &&
                distance2(at) < best) {
                best = distance2(at);
                stopPoint = at;
                stop = Stop::Shield;
                shieldOwner = holder;
                shieldSlot = &slot;
            }
            break;
        }
    }
    if (stop == Stop::Shield && (stopPoint.x != x0 || stopPoint.y != y0)) {
        x1 = stopPoint.x;
        y1 = stopPoint.y;
    }
    bool solidSeen = false;
    for (CharacterObject* candidate : manager->characters()) {
        if (!candidate->isAlive() || candidate->x == kUnplaced ||
            std::find(hitIds.begin(), hitIds.end(), candidate->id) != hitIds.end()) {
            continue;
        }
        const int32_t kind = candidate->rowKind();
        const bool solid = kind == 13 || kind == 19;
        const bool ally = sideOf(*candidate) == team && !solid;
        const bool enemy = !ally && allyBuffValue < 1;
        const bool buffsAlly = ally && (gear56 > 0 || gear62 > 0 || allyBuffValue > 0) && kind == 0 &&
                               b->getPlayer(candidate->owner) != nullptr && candidate->id != shooterId;
        if (!(enemy || buffsAlly) || candidate->isUntargetable()) {
            continue;
        }
        if (solid && (solidSeen || overWalls)) {
            continue;
        }
        const int32_t r = static_cast<int32_t>(std::min<int64_t>(int64_t{reach} + candidate->getRadius(), 100000));
        IntPoint at;
        bool touched = false;
        if (solid) {
            touched = segmentRectangleSide(x0, y0, x1, y1, candidate->x - r, candidate->y - r, candidate->x + r,
                                           candidate->y + r, at) != 0;
        } else {
            touched = segmentCircleHit(x0, y0, x1, y1, candidate->x, candidate->y, r, at);
        }
        if (!touched) {
            const int64_t dx = int64_t{candidate->x} - x1;
            const int64_t dy = int64_t{candidate->y} - y1;
            if (std::llabs(dx) > r || std::llabs(dy) > r || dx * dx + dy * dy > int64_t{r} * r) {
                continue;
            }
            at = {x1, y1};
        }
        const bool pierced = pierces || (ally && (gear56 > 0 || gear62 > 0));
        if (!solid && pierced && (row == nullptr || row->transformKind == 0)) {
            if (hitIds.size() < 64) {
                hitIds.push_back(candidate->id);
                hitCooldowns.push_back(kPiercedHitTicks);
            }
            if (row != nullptr && row->sharedHits) {
                shareHit(candidate->id, kPiercedHitTicks);
            }
            if (!ally) {
                strike(*candidate);
            }
            continue;
        }
        const int64_t d = distance2(at);
        if (d < best) {
            best = d;
            stopPoint = at;
            stop = solid ? Stop::Solid : Stop::Object;
            hit = solid ? nullptr : candidate;
            solidSeen = solidSeen || solid;
        }
    }
    if (stop == Stop::None) {
        // The map's border stops the shot at the end of its path, unless the row lets it fly off the map
        // (it then deals no more damage).
        if (mapLoaded && (x1 <= 1 || x1 >= w - 2 || y1 <= 1 || y1 >= h - 2)) {
            if (row != nullptr && row->offMap) {
                damage = 0;
                return false;
            }
            x = x1;
            y = y1;
            finish(kFinishStopped);
            return true;
        }
        return false;
    }
    x = stopPoint.x;
    y = stopPoint.y;
    if (stop == Stop::Tile) {
        hitTileIndex = firstLineBlockingCell(map, x0, y0, pathEnd.x, pathEnd.y);
        finish(kFinishHitTile);
        return true;
    }
    if (stop == Stop::Solid) {
        finish(kFinishStopped);
        return true;
    }
    if (stop == Stop::Shield) {
        hitShieldAngle = shieldOwner->facingAngle;
        finish(kFinishStopped);
        // The shield sends a shot of its own back along the path, unless this one still waits to hit an
        // object again or the shield reflected a moment ago.
        const AbilityRowInfo& ability = *shieldSlot->ability;
        const ObjectRow* back = ability.projectileId != 0 && b->rowCache != nullptr ? b->rowCache->find(ability.projectileId) : nullptr;
        if (hitCooldowns.empty() && shieldSlot->reflectTimer <= 0 && back != nullptr) {
            int32_t dx = x0 - x1;
            int32_t dy = y0 - y1;
            scaleToLength(dx, dy, 300 * ability.size);
            const int32_t reflectedDamage = static_cast<int32_t>(std::clamp<int64_t>(
                int64_t{ability.damage} + int64_t{ability.levelDamage / 20} * shieldSlot->level, 0, 10000000));
            if (ProjectileObject* reflected = fireProjectile(*shieldOwner, back, x1 + dx, y1 + dy, reflectedDamage)) {
                reflected->shotKind = 4;
                reflected->shooterId = shieldOwner->id;
                reflected->setPosition(x1, y1, 0);
                const int32_t length = static_cast<int32_t>(isqrt64(int64_t{dx} * dx + int64_t{dy} * dy));
                const int32_t travel = std::max(1, length / std::max(1, back->flightSpeed));
                reflected->launch(x1 + dx, y1 + dy, b->tick, travel);
            }
            shieldSlot->reflectTimer = ability.reflectCooldownMs;
        }
        return true;
    }
    if (row != nullptr && row->transformKind != 0) {
        transformTarget(*hit);
        return true;
    }
    if (row != nullptr && row->sharedHits) {
        // The shots fired with this one pass the object it hit for a second.
        shareHit(hit->id, kSharedHitTicks);
    }
    // The objects a class-10 shooter's ordinary shot leaves are not left on objects, kinds 4, 6, 10, 13, 19
    // and double-damage rows.
    const auto* shooter = shooterId != 0 ? static_cast<const CharacterObject*>(manager->getObjectByIdOfType(shooterId, 0)) : nullptr;
    const int32_t hitKind = hit->rowKind();
    if (shotKind != 2 && shooter != nullptr && shooter->isAlive() && shooter->row != nullptr &&
        shooter->row->characterClass == 10 &&
        (hitKind == 4 || hitKind == 6 || hitKind == 10 || hitKind == 13 || hitKind == 19 ||
         (hit->row != nullptr && hit->row->doubleDamage))) {
        modifiers.spawnRow = nullptr;
    }
    finish(kFinishHitObject);
    // The hit: the push from where the shot started, the buff a friend gets, the stick, then the damage,
    // which a row with a finish area leaves to its area and a carrier never deals. Friends take no damage.
    if (row != nullptr && row->pushAmount != 0 && (hit->row == nullptr || !hit->row->exempt)) {
        knockback(*hit, flight.startX, flight.startY, row->pushAmount, false, false, false, false, 0, false, false, false, 0, 0);
    }
    if (allyBuffValue > 0) {
        int64_t value = allyBuffValue;
        if (shotKind == 2) {
            const CharacterObject* own = b->getPlayerCharacter(owner);
            const Loadout* loadout = ownerPlayer != nullptr ? ownerPlayer->currentLoadoutEntry() : nullptr;
            const int32_t level = own != nullptr && loadout != nullptr ? std::clamp(loadout->perk.level, 1, 1000) : 1;
            value += int64_t{allyBuffValue / 20} * (level - 1);
        }
        if (value > hit->buffValue) {
            hit->buffValue = static_cast<int32_t>(std::min<int64_t>(value, 10000000));
            hit->buffTick = b->tick;
            hit->buffKind = row->buffKind;
        }
    }
    if (row != nullptr && row->stickValue > 0) {
        hit->actionState = 6; // the shot sticks to it
    }
    const bool hitAlly = sideOf(*hit) == team;
    if ((row == nullptr || row->areaRowId == 0) && !carrier && !hitAlly) {
        strike(*hit);
    }
    return true;
}

void ProjectileObject::strike(CharacterObject& target) {
    Battle* b = battle();
    if (b == nullptr || damage <= 0) {
        return;
    }
    int32_t amount = damage;
    if (modifiers.healthPercent > 0) {
        amount = static_cast<int32_t>(std::clamp<int64_t>(
            int64_t{percentHealthDamage(modifiers.healthPercent, 0, false, modifiers.healthPercentUp,
                                        modifiers.healthPercentDown, modifiers.healthLevel, target)} +
                modifiers.healthFlat,
            0, 10000000));
    }
    // A shot that hurts charges its player's super (a super's own shots at the row's alternative rate).
    PlayerHit hit;
    hit.charge = BattlePlayer::kSuperChargePerHit;
    hit.superCharge = shotKind == 2;
    hit.attacker = b->getPlayerCharacter(owner);
    hit.sourceRow = row;
    b->dealDamage(target, amount, owner, team, hit);
    pushTarget(target);
}

void ProjectileObject::finish(int32_t reason) {
    if (finishReason != kFinishFlying) {
        return; // a projectile finishes once
    }
    finishReason = reason;
    finishTicks = 1;
    flying = false;
    if (reason == kFinishCancelled) {
        // Called back by its shooter: it leaves nothing behind; a returning shot of kind 6 gives the
        // shooter's first ability its charge back.
        auto* shooter = shooterId != 0 && manager != nullptr ? static_cast<CharacterObject*>(manager->getObjectByIdOfType(shooterId, 0))
                                                             : nullptr;
        if (shooter != nullptr && shooter->isAlive() && row != nullptr && row->returns && row->kind == 6 &&
            !shooter->abilities.empty()) {
            shooter->abilities[0].addCharge(100);
        }
        return;
    }
    // A projectile whose row names a finish area leaves it where it ends.
    Battle* b = battle();
    const int32_t areaDamage = modifiers.areaDamage > 0 ? modifiers.areaDamage : damage;
    // Each area left here carries a copy of the modifiers, its replacement row free again.
    const auto carryModifiers = [this](GameObjectType2* area) {
        if (area != nullptr) {
            area->modifiers = modifiers;
            area->modifiers.areaRowUsed = false;
        }
    };
    if (b != nullptr && modifiers.areaRow != nullptr && !modifiers.areaRowUsed) {
        // The attack's own area takes the place of the row's (once).
        modifiers.areaRowUsed = true;
        carryModifiers(b->spawnArea(modifiers.areaRow, x, y, owner, team, areaDamage));
    } else if (b != nullptr && row != nullptr && row->areaRowId != 0 && b->rowCache != nullptr) {
        carryModifiers(b->spawnArea(b->rowCache->find(row->areaRowId), x, y, owner, team, areaDamage));
    }
    if (b != nullptr && row != nullptr && row->secondAreaRowId != 0 && b->rowCache != nullptr) {
        // The second area: its share of the damage, unless the attack gives the areas a damage of its own.
        const int32_t second = modifiers.areaDamage > 0 || row->secondAreaPercent <= 0
                                   ? areaDamage
                                   : static_cast<int32_t>(int64_t{areaDamage} * row->secondAreaPercent / 100);
        carryModifiers(b->spawnArea(b->rowCache->find(row->secondAreaRowId), x, y, owner, team, second));
    }
    if (row != nullptr && row->ringRowId != 0 && !ringDisabled) {
        spawnCharacterRing();
    }
    // The objects left where the shot ends: the attack's own row in place of the shot's (each used once);
    // the shot's row only for its finish reason when it names one.
    const ObjectRow* spawnRow = modifiers.spawnRow;
    modifiers.spawnRow = nullptr;
    if (spawnRow == nullptr && finishSpawnRow != nullptr && (finishSpawnReason == 0 || finishSpawnReason == reason)) {
        spawnRow = finishSpawnRow;
    }
    finishSpawnRow = nullptr;
    if (b != nullptr && spawnRow != nullptr && spawnRow->objectType() == 3) {
        // spawnCount of them (at least one), a player keeping spawnParam1 at most.
        GameObjectType3* placed = spawnAreaObjects(spawnRow, x, y, std::max(1, spawnCount),
                                                   spawnParam1 > 0 ? spawnParam1 : kAreaObjectLimit, owner, team, *b);
        if (placed != nullptr && modifiers.attachedDurationTicks > 0) {
            placed->fuse = modifiers.attachedDurationTicks;
        }
    }
}

void ProjectileObject::transformTarget(CharacterObject& character) {
    carried = false;
    Battle* b = battle();
    if (finishReason == 0 && b != nullptr) {
        if (grow) {
            character.bonusDamage = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{character.bonusDamage} + spawnCount + spawnParam2, 0, 10000000));
            const int32_t health = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{spawnParam1} + spawnParam3 + character.maxHitPoints, 1, 100000000));
            character.hitPoints = character.maxHitPoints = character.baseHitPoints = health;
            ++character.growCount;
        } else if (ringDisabled && character.isAlive()) {
            const int32_t atX = character.x;
            const int32_t atY = character.y;
            if (b->dealDamage(character, character.hitPoints, -1, -2) == 0) {
                character.hitPoints = 0; // protected: it is replaced all the same
            }
            const ObjectRow* ring = b->rowCache != nullptr && row != nullptr ? b->rowCache->find(row->ringRowId) : nullptr;
            const CharacterObject* shooter = b->getPlayerCharacter(owner);
            spawnCharacter(ring, atX, atY, 0, std::clamp(spawnCount, 1, 16), 0, 0, 0, *b, owner, team,
                           shooter != nullptr ? shooter->id : 0, false, 0, 0, false, false);
        }
    }
    finishReason = kFinishArrived;
    finishTicks = 1;
    flying = false;
}

int32_t ProjectileObject::spawnCharacterRing() {
    Battle* b = battle();
    const ObjectRow* ring = b != nullptr && row != nullptr && b->rowCache != nullptr ? b->rowCache->find(row->ringRowId) : nullptr;
    if (ring == nullptr || ring->objectType() != 0) {
        return 0;
    }
    const int32_t n = std::clamp(row->ringCount, 1, 16);
    const int32_t radius = n > 1 ? 600 : 0;
    const int32_t step = 360 / n;
    const int32_t base = team == 1 && !isSpecialBattleKind(b->gameMode) ? 0 : 180;
    const CharacterObject* shooter = b->getPlayerCharacter(owner);
    int32_t made = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t a = base + i * step;
        const int32_t px = x - radius * fixedSin(a) / 1024;
        const int32_t py = y + radius * fixedCos(a) / 1024;
        made += spawnCharacter(ring, px, py, 0, 1, 0, 0, 0, *b, owner, team, shooter != nullptr ? shooter->id : 0, false, 0, 0,
                               false, false) != nullptr
                    ? 1
                    : 0;
    }
    return made;
}

void ProjectileObject::pushTarget(CharacterObject& target) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || row->pushAmount == 0 || (target.row != nullptr && target.row->exempt)) {
        return;
    }
    int32_t ox = flight.startX;
    int32_t oy = flight.startY;
    if (row->pushOriginMode == 2) {
        const int32_t rx = b->random(200) - 100; // x drawn first
        const int32_t ry = b->random(200) - 100;
        ox = target.x + rx;
        oy = target.y + ry;
    } else if (row->pushOriginMode == 1) {
        ox = flight.startX + (target.x - aimX);
        oy = flight.startY + (target.y - aimY);
    }
    knockback(target, ox, oy, row->pushAmount + (modifiers.strongerPush ? 50 : 0), false, false, false, false, 0, false, false, false, ownerGearValue(88, 1), 0);
}

int32_t ProjectileObject::pathPosition(int32_t localTick, IntPoint& out) const {
    return flightPosition(flightValues, flight, localTick, out);
}

bool ProjectileObject::moveStep() {
    const Battle* b = battle();
    const int32_t motion = row != nullptr ? row->kind : 0;
    const GameObject* shooter = shooterId != 0 && manager != nullptr ? manager->getObjectByIdOfType(shooterId, 0) : nullptr;
    if (motion == 8 && (shooter == nullptr || !shooter->isAlive())) {
        return true; // tied to its shooter, which is gone
    }
    const int32_t now = (b != nullptr ? b->tick : 0) + timeOffset;
    if (now > flight.endTick) {
        return true;
    }
    IntPoint at{x, y};
    if ((row != nullptr && row->fixedHeight) || motion == 8) {
        z = startHeight; // placed by its shooter's code
    } else {
        z = pathPosition(now, at);
    }
    if (row != nullptr && row->groundTargeted && b != nullptr && b->tileMap.width() > 0) {
        const int32_t w = b->tileMap.widthUnits();
        const int32_t h = b->tileMap.heightUnits();
        if (at.x < 2 || at.x >= w - 2 || at.y < 2 || at.y >= h - 2) {
            // A shot at the ground ends at the map's edge.
            setPosition(std::clamp(at.x, 1, std::max(1, w - 2)), std::clamp(at.y, 1, std::max(1, h - 2)), z);
            return true;
        }
    }
    if (motion == 12) {
        if (shooter == nullptr) {
            return true; // moved by its shooter, which is gone
        }
    } else if (motion == 1) {
        // Never backwards along the aim.
        const int64_t along = (int64_t{at.x} - x) * (int64_t{launchAimPoint.x} - startPoint.x) +
                              (int64_t{at.y} - y) * (int64_t{launchAimPoint.y} - startPoint.y);
        if (along > 0) {
            x = at.x;
            y = at.y;
        }
    } else {
        x = at.x;
        y = at.y;
    }
    if (now != flight.endTick) {
        return false;
    }
    if (now == flight.endTick && row != nullptr && row->homing && targetId != 0 && manager != nullptr) {
        // A homing shot waits for a target that cannot be targeted now: its arrival moves a tick later.
        const GameObject* target = manager->getObjectByIdOfType(targetId, 0);
        if (target != nullptr && static_cast<const CharacterObject*>(target)->isUntargetable()) {
            ++flight.endTick;
            return false;
        }
    }
    return true;
}

bool ProjectileObject::canCollide() const {
    // A shot without damage still acts when it transforms or buffs what it reaches.
    if (damage <= 0 && (row == nullptr || (row->transformKind == 0 && row->allyBuff <= 0))) {
        return false;
    }
    return row == nullptr || !(row->homing || row->groundTargeted || row->attachedToTarget || row->kind == 10);
}

void ProjectileObject::fastForward() {
    const int32_t n = row != nullptr ? std::clamp(row->fastForwardTicks, 0, 40) : 0;
    for (int32_t i = 0; i < n && finishReason == 0; ++i) {
        ++timeOffset;
        tick();
        isNew = true;
    }
}

void ProjectileObject::shareHit(int32_t hitId, int32_t cooldown) {
    if (manager == nullptr) {
        return;
    }
    for (const int32_t sibling : siblingIds) {
        auto* other = static_cast<ProjectileObject*>(manager->getObjectByIdOfType(sibling, 1));
        if (other != nullptr && other != this && other->hitIds.size() < 64) {
            other->hitIds.push_back(hitId);
            other->hitCooldowns.push_back(cooldown);
        }
    }
}

void ProjectileObject::updateHitCooldowns() {
    for (size_t i = hitCooldowns.size(); i-- > 0;) {
        if (hitCooldowns[i] > 1) {
            --hitCooldowns[i];
        } else {
            hitCooldowns.erase(hitCooldowns.begin() + static_cast<std::ptrdiff_t>(i));
            hitIds.erase(hitIds.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void linkSiblingShots(const std::vector<ProjectileObject*>& shots) {
    for (ProjectileObject* shot : shots) {
        if (shot->row != nullptr && shot->row->sharedHits && shots.size() > 1) {
            shot->siblingIds.clear();
            for (const ProjectileObject* other : shots) {
                if (other != shot) {
                    shot->siblingIds.push_back(other->id);
                }
            }
        }
    }
    for (ProjectileObject* shot : shots) {
        shot->fastForward();
    }
}

void ProjectileObject::tick() {
    const Battle* b = battle();
    const int32_t now = (b != nullptr ? b->tick : 0) + timeOffset;
    tickStartX = x;
    tickStartY = y;
    // Unless its row lets it leave the map, the projectile stays on it (also once finished).
    const auto keepOnMap = [&] {
        if (b != nullptr && row != nullptr && !row->offMap && b->tileMap.width() > 0) {
            x = std::clamp(x, 1, std::max(1, b->tileMap.widthUnits() - 2));
            y = std::clamp(y, 1, std::max(1, b->tileMap.heightUnits() - 2));
        }
    };
    if (finishReason != 0) {
        isNew = false;
        ++ticksSinceFinished;
        if (finishTicks > 0) {
            --finishTicks;
        }
        keepOnMap();
        return;
    }
    if (!flying) {
        return;
    }
    if (modifiers.cancelledWhileFlying && manager != nullptr) {
        const GameObject* shooter = shooterId != 0 ? manager->getObjectByIdOfType(shooterId, 0) : nullptr;
        if (shooter == nullptr || !shooter->isAlive()) {
            finish(kFinishCancelled);
            updateHitCooldowns();
            return;
        }
    }
    olderPosition = previousPosition;
    previousPosition = {x, y};
    curve();
    bool arrived = moveStep();
    progress = std::min(progress + progressStep, 1000);
    if (b != nullptr && canCollide() && hitOnTheWay()) {
        updateHitCooldowns();
        keepOnMap();
        return;
    }
    if (row != nullptr && row->kind == 8) {
        // Tied to its target: it heads for it, and dies with it when it has no end tick of its own.
        const GameObject* target = targetId != 0 && manager != nullptr ? manager->getObjectByIdOfType(targetId, 0) : nullptr;
        if (target != nullptr) {
            direction = fixedAtan2(target->x - x, target->y - y);
        } else if (endTick == 0) {
            finish(kFinishArrived);
            updateHitCooldowns();
            keepOnMap();
            return;
        }
    }
    if (endTick != 0) {
        // A shot with a lifetime flies on past its aim and ends only when the lifetime runs out.
        arrived = now == endTick;
    }
    if (arrived) {
        finish(kFinishArrived);
    }
    if (now > flight.startTick) {
        isNew = false;
    }
    updateHitCooldowns();
    keepOnMap();
}

void ProjectileObject::onObjectRemoved(GameObject* removed, int32_t removedId) {
    (void)removed;
    if (removedId != 0 && shooterId == removedId) {
        shooterId = 0;
    }
    if (removedId != 0 && targetId == removedId) {
        targetId = 0;
    }
}

void ProjectileObject::fillRecord(ObjectRecord& out, const RecordContext& context) const {
    GameObject::fillRecord(out, context);
    ProjectileRecord& p = out.projectile;
    p.finishReason = finishReason;
    p.hitTilePresent = hitTileIndex >= 0;
    p.hitTile = std::max(hitTileIndex, 0);
    p.flagA = flagA;
    p.flagB = flagB;
    p.endOrArrival = row != nullptr && row->hasLifetime ? endTick : arrivalTick;
    p.aimX = aimX;
    p.aimY = aimY;
    p.progress = std::clamp(progress, 0, 1000);
    p.direction = ((direction % 360) + 360) % 360;
    p.isNew = isNew;
    p.startX = tickStartX;
    p.startY = tickStartY;
}

void GameObjectType2::fillRecord(ObjectRecord& out, const RecordContext& context) const {
    GameObject::fillRecord(out, context);
    out.common.visibility = std::min(visibilityCap, context.visibility);
    Type2Record& t = out.type2;
    t.stateFlag = stateFlag;
    t.progress = std::clamp(progress, 0, 127);
    t.secondPercent = std::clamp(secondPercent, 0, 127);
    t.hasFollowed = followedObject != nullptr;
    t.followedId = followedObject != nullptr ? followedObject->id : -1;
    t.stackCount = stackCount;
}

GameObjectType2::GameObjectType2(const ObjectRow* row) : GameObject(row) {
    if (row != nullptr) {
        rowValue = rowValueCopy = row->areaRowValue;
        if (row->zeroAreaValue) {
            areaValue = 0;
        }
    }
}

void GameObjectType2::onObjectRemoved(GameObject* removed, int32_t removedId) {
    if (followedObject == removed) {
        followedObject = nullptr;
    }
    if (sourceObject == removed) {
        sourceObject = nullptr;
    }
    GameObject::onObjectRemoved(removed, removedId);
}

void GameObjectType2::reset() {
    GameObject::reset();
    areaStartTick = 0;
    areaEndTick = kNoEnd;
    levelA = levelB = levelStart = 0;
    visibilityCap = 10;
    stateFlag = false;
    progress = secondPercent = 0;
    areaValue = 20;
    damage = secondValue = 0;
    finished = false;
    sourceKind = 0;
    sourceObject = followedObject = nullptr;
    fixedTargetId = 0;
    noKnockback = false;
    indexValue = -1;
    stackCount = 0;
    extraFlag = false;
    rowValue = rowValueCopy = 0;
    modifiers = {};
}

void GameObjectType2::tick() {
    const Battle* b = battle();
    const int32_t t = b != nullptr ? b->tick : 0;
    if (followedObject != nullptr) {
        x = followedObject->x;
        y = followedObject->y;
        z = 0;
    }
    if (int64_t{areaEndTick} - t < 10) {
        visibilityCap = static_cast<int32_t>(std::max<int64_t>(0, int64_t{areaEndTick} - t));
    }
    // Percent of the span, in single precision as the clients compute it; an empty span counts as complete.
    const int64_t span = int64_t{areaEndTick} - areaStartTick;
    if (span > 0) {
        const float percent = (100.0f / static_cast<float>(span)) * static_cast<float>(int64_t{t} - areaStartTick);
        progress = static_cast<int32_t>(std::clamp(percent, -2147483520.0f, 2147483520.0f));
    } else {
        progress = 100;
    }
    if (t >= areaEndTick) {
        finished = true;
        return;
    }
    // A lingering area with a damage value strikes the enemies inside it once a second.
    if (row != nullptr && !row->isBlastKind() && damage > 0 && row->size > 0 && t > areaStartTick &&
        (t - areaStartTick) % 20 == 0 && manager != nullptr && b != nullptr) {
        Battle* battle = manager->getBattle();
        const std::vector<CharacterObject*> characters = manager->characters();
        for (CharacterObject* c : characters) {
            const int64_t r = int64_t{row->size} + c->getRadius();
            const int64_t dx = int64_t{c->x} - x;
            const int64_t dy = int64_t{c->y} - y;
            if (c->isAlive() && (team == -1 || c->team != team) && dx * dx + dy * dy <= r * r) {
                battle->dealDamage(*c, damage, owner, team);
            }
        }
    }
}

void GameObjectType3::fillRecord(ObjectRecord& out, const RecordContext& context) const {
    GameObject::fillRecord(out, context);
    out.common.visibility = std::min(visibilityCap, context.visibility);
    const int32_t k = row != nullptr ? row->kind : 0;
    if (k == 5 || k == 7 || k == 8 || k == 11 || k == 13 || k == 24) {
        out.type3.values[0] = std::clamp(nextSpawnTick, 0, 16383);
        out.type3.values[1] = std::clamp(lastSpawnTick, 0, 16383);
        out.type3.values[2] = k == 24 ? std::clamp(cycleEnd, 0, 16383) : 0;
    } else if (k == 6 || k == 12 || k == 14 || k == 25 || k == 33 || k == 41) {
        // The fuse left and the whole fuse, in 50 ms steps.
        out.type3.values[0] = std::clamp(armed ? fuse / 50 : 0, 0, 63);
        out.type3.values[1] = std::clamp((row != nullptr ? row->fuseMs : 0) / 50, 0, 63);
    } else if (k == 32) {
        out.type3.values[0] = armed ? 1 : 0;
        out.type3.values[1] = std::clamp(fuse / 50, 0, 63);
    }
}

GameObject* createGameObjectOfType(const ObjectRow* row, int32_t objectType) {
    GameObject* object = createGameObject(row);
    if (object != nullptr && object->objectType() != objectType) {
        reportError(String::format("createGameObjectOfType: row %d makes an object of type %d, not %d", row->globalId,
                                   object->objectType(), objectType));
    }
    return object;
}

GameObject* createGameObject(const ObjectRow* row) {
    const int32_t table = row != nullptr ? row->table() : 0;
    switch (table) {
    case 6: return new ProjectileObject(row);
    case 16: return new CharacterObject(row);
    case 17: return new GameObjectType2(row);
    case 18: return new GameObjectType3(row);
    default:
        reportError(String::format("createGameObject: no object kind for a row of table %d", table));
        return nullptr;
    }
}

void writeObjectReference(ByteStream& stream, const GameObject* object) {
    const int32_t id = object != nullptr ? object->id : 0;
    if (id == 0) {
        stream.writeVarInt(0);
        return;
    }
    stream.writeVarInt(id / 1000000);
    stream.writeVarInt(id % 1000000);
}

bool isOwnedNonPlayer(const GameObject& object) {
    return object.owner >= 0 && (object.row == nullptr || object.row->kind != 0);
}

void adjustToLevel(GameObjectType2& object, int32_t level) {
    const int64_t d = (static_cast<int64_t>(object.levelB) - object.levelA) * (static_cast<int64_t>(level) - object.levelStart);
    if (d < -99 || d > 99) {
        const auto step = static_cast<int32_t>(std::clamp<int64_t>(d / 100, INT32_MIN, INT32_MAX));
        object.levelA -= step;
        object.levelB -= step;
        object.levelStart = level;
    }
}

} // namespace ql
