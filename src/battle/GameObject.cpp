#include "battle/GameObject.h"

#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/BattleObjectManager.h"
#include "battle/BattleUtilities.h"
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
#include "data/ProjectileLaunch.h"
#include "core/String.h"

namespace ql {

namespace {

// A row the battle asks for by name; a name the data lacks is reported and gives no row.
const ObjectRow* namedRow(ObjectRowCache& rows, int32_t table, const char* name) {
    const ObjectRow* row = rows.findByName(table, name);
    if (row == nullptr) {
        reportError(String::format("createGameObject: no row named %s in table %d", name, table));
    }
    return row;
}

} // namespace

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

int32_t GameObject::getSideValue() const {
    const Battle* b = battle();
    const BattlePlayer* player = b != nullptr && owner >= 0 ? b->getPlayer(owner) : nullptr;
    return player != nullptr && player->teamOverride != -1 ? player->teamOverride : team;
}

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
    // The curve and the transform values start at 0: the firing code sets them (takeFiringValues), so a
    // shot that no firing code launches, a reflected one, flies straight and transforms nothing.
    if (row != nullptr) {
        flightValues = row->flightValues;
    }
}

void ProjectileObject::init(const ObjectRow* newRow) {
    GameObject::init(newRow); // (its reset clears the flight values)
    if (row != nullptr) {
        flightValues = row->flightValues;
    }
}

void ProjectileObject::reset() {
    GameObject::reset();
    timeOffset = 0;
    targetId = 0;
    modifiers = AttackModifiers{};
    hitIds.clear();
    hitCooldowns.clear();
    siblingIds.clear();
    carried = false;
    shotKind = 1;
    eventTick = secondaryRowId = secondaryAmount1 = secondaryAmount2 = secondaryValue = secondaryCounter = 0;
    marked = false;
    ownerPerkValue = -1;
    shooterId = 0;
    cancelled = grow = ringDisabled = false;
    spawnCount = spawnParam1 = spawnParam2 = spawnParam3 = 0;
    finishReason = kFinishFlying;
    finishTicks = ticksSinceFinished = 0;
    hitTileIndex = -1;
    hitShieldAngle = -1;
    flagA = flagB = false;
    endTick = aimX = aimY = progress = direction = 0;
    isNew = true;
    tickStartX = tickStartY = 0;
    flightValues = ProjectileFlightValues{};
    flight = ProjectileFlight{};
    flying = false;
    damage = 0;
    startPoint = launchAimPoint = previousPosition = olderPosition = IntPoint{};
    startHeight = progressStep = curveAngle = 0;
    finishSpawnRow = nullptr;
    finishSpawnReason = charge = launchTag = 0;
    ownHealAmount = explosionDamage = fixedDamage = 0;
    piercesAllies = false;
    ringTag = 0;
    secondAreaPointer = nullptr;
    areaFlag = false;
    areaInt = executeThreshold = executeBonus = 0;
    sticksToTarget = false;
    noStatsValue = 0;
    chainedRow = ringCharacterRow = nullptr;
    hitSide = 0;
    hitNearTileCentre = stoppedBySolid = false;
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
    if (ringCharacterRow == nullptr && row != nullptr && row->ringRowId != 0 && b != nullptr && b->rowCache != nullptr) {
        ringCharacterRow = b->rowCache->find(row->ringRowId);
        if (spawnCount == 0) {
            spawnCount = row->ringCount; // the row's ring, unless the firing code counts it itself
        }
    }
    flying = true;
    isNew = true;
}

void ProjectileObject::launch(int32_t startX, int32_t startY, GameObject* owner, GameObject& source, int32_t aimX,
                              int32_t aimY, int32_t tick, int32_t damageAmount, int32_t chargeAmount, int32_t speedAdjust,
                              int32_t attackKind) {
    const bool ownShot = owner == &source;
    shooterId = owner != nullptr ? owner->id : 0;
    shotKind = attackKind;

    ProjectileLaunchRequest request;
    request.fromX = startX;
    request.fromY = startY;
    request.launcher.x = source.x;
    request.launcher.y = source.y;
    request.launcher.height = source.z;
    request.launcher.objectType = source.objectType();
    request.shooterIsLauncher = ownShot;
    if (ownShot && source.objectType() == 0 && source.row != nullptr) {
        request.shooterRow.present = true;
        request.shooterRow.int21 = source.row->muzzleHeight;
        request.shooterRow.typeCode = source.row->typeCode;
    }
    request.targetX = aimX;
    request.targetY = aimY;
    request.startTick = tick;
    request.amount1 = damageAmount;
    request.amount2 = chargeAmount;
    request.speedReduction = speedAdjust;
    request.launchValue = attackKind;
    const Battle* b = battle();
    // A battle without a map (tests of single objects) keeps the start inside the int range only.
    const bool mapped = b != nullptr && b->tileMap.width() > 0;
    request.mapWidthUnits = mapped ? std::max(3, b->tileMap.widthUnits()) : INT32_MAX;
    request.mapHeightUnits = mapped ? std::max(3, b->tileMap.heightUnits()) : INT32_MAX;

    ProjectileLaunchRow shotRow;
    shotRow.flight = flightValues;
    if (row != nullptr) {
        shotRow.flight.speed = row->flightSpeed;
        shotRow.int47 = row->fixedFlightTicks;
        shotRow.groundTargeted = row->groundTargeted;
        shotRow.hasSecondaryRow = row->secondaryShotRowId != 0;
    }
    ProjectileLaunchState state;
    state.startX = startPoint.x;
    state.startY = startPoint.y;
    state.eventTick = eventTick;
    setUpProjectileLaunch(shotRow, request, state);

    damage = state.amount1; // as given: the hits test for a damage above 0 themselves
    charge = state.amount2;
    eventTick = state.eventTick;
    if (state.hasSecondaryRow) {
        secondaryRowId = row->secondaryShotRowId;
        secondaryAmount1 = state.secondaryAmount1;
        secondaryAmount2 = state.secondaryAmount2;
        secondaryValue = state.secondaryValue;
        secondaryCounter = state.secondaryCounter;
    }
    this->owner = source.owner;
    const BattlePlayer* player = b != nullptr ? b->getPlayer(source.owner) : nullptr;
    team = player != nullptr && player->teamOverride != -1 ? player->teamOverride : source.team;
    setPosition(state.positionX, state.positionY, state.positionHeight);
    launch(aimX, aimY, tick, state.flight.endTick - state.flight.startTick);
}

void ProjectileObject::takeFiringValues() {
    if (row == nullptr) {
        return;
    }
    explosionDamage = row->shotExplosionDamage;
    ownHealAmount = row->shotOwnHeal;
    fixedDamage = row->shotFixedDamage;
    executeThreshold = row->shotExecuteThreshold;
    executeBonus = row->shotExecuteBonus;
    ringTag = row->shotRingTag;
    areaInt = row->shotAreaValue;
    sticksToTarget = row->shotHoldsTarget;
    curveAngle = row->curveAngle;
    if (row->transformKind != 0) {
        carried = true;
        grow = row->transformKind == 1;
        ringDisabled = row->transformKind == 2;
        spawnCount = row->ringCount;
        spawnParam1 = row->growHitPoints;
        spawnParam2 = row->growDamage;
    }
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
// A piercing shot hits each object once (its row has no re-hit time of its own).
constexpr int32_t kPiercedHitTicks = 99999;
} // namespace

int32_t ProjectileObject::hitRadiusPercent(int32_t atProgress) const {
    // A percentage below 1 is unset (100).
    const int32_t start = row != nullptr ? std::max(row->radiusStartPercent, 0) : 0;
    const int32_t end = row != nullptr ? std::max(row->radiusEndPercent, 0) : 0;
    return interpolatedPercent(start, end, std::clamp(atProgress, 0, 1000));
}

int32_t ProjectileObject::collide() {
    Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return 0;
    }
    TileMap& map = b->tileMap;
    const bool mapLoaded = map.width() > 0;
    const int32_t w = map.widthUnits();
    const int32_t h = map.heightUnits();
    // Points clamped to the map keep one unit off its border.
    const auto clampX = [&](int64_t v) {
        return mapLoaded ? static_cast<int32_t>(std::clamp<int64_t>(v, 1, std::max(1, w - 2))) : static_cast<int32_t>(v);
    };
    const auto clampY = [&](int64_t v) {
        return mapLoaded ? static_cast<int32_t>(std::clamp<int64_t>(v, 1, std::max(1, h - 2))) : static_cast<int32_t>(v);
    };
    const bool overWalls = modifiers.flyOverWalls == 1 || (modifiers.flyOverWalls < 0 && row != nullptr && row->fliesOverWalls);
    // This tick's path, lengthened by 20 units so that a fast shot cannot step over a target between two
    // ticks; the stop nearest to its start wins (a later one only when strictly nearer).
    const int32_t x0 = clampX(tickStartX);
    const int32_t y0 = clampY(tickStartY);
    int32_t ex = x - tickStartX;
    int32_t ey = y - tickStartY;
    const int32_t stepLength = scaleToLength(ex, ey, 20);
    int32_t x1 = stepLength > 0 ? clampX(int64_t{x} + ex) : x;
    int32_t y1 = stepLength > 0 ? clampY(int64_t{y} + ey) : y;
    const auto distance2 = [&](const IntPoint& p) {
        const int64_t dx = int64_t{p.x} - x0;
        const int64_t dy = int64_t{p.y} - y0;
        return dx * dx + dy * dy;
    };
    enum class Stop { None, Tile, Solid, Object, Shield };
    Stop stop = Stop::None;
    int64_t best = 999999999;
    IntPoint stopPoint;
    int32_t stopSide = 0;
    int32_t stopTile = -1;
    bool stopNearCentre = false;
    int32_t breakColumn = -1;
    int32_t breakRow = -1;
    CharacterObject* hit = nullptr;
    CharacterObject* solidObject = nullptr;
    int32_t reach = row != nullptr ? static_cast<int32_t>(int64_t{row->hitRadius} * hitRadiusPercent(progress) / 100) : 0;
    const bool carrier = row != nullptr && row->carrier;
    if (carrier && chainedRow == nullptr && row->chainedRowId == 0) {
        // A carrier only reaches its own target (a big one a little sooner).
        const auto* target = targetId != 0 ? static_cast<const CharacterObject*>(manager->getObjectByIdOfType(targetId, 0)) : nullptr;
        if (target == nullptr) {
            return 0;
        }
        if (target->sizeClass() == 2) {
            reach += 150;
        }
    }
    auto* shooter = shooterId != 0 ? static_cast<CharacterObject*>(manager->getObjectByIdOfType(shooterId, 0)) : nullptr;
    // The tiles around the path: walls stop the shot (unless it flies over them); a shot that breaks soft
    // tiles breaks them, and breakable tiles break under any shot that touches them.
    const bool breaksSoft = row != nullptr && row->breaksSoftTiles;
    const bool breaksAll = row != nullptr && row->breaksEverything;
    const int32_t spread = breaksSoft ? 0 : 1;
    if (mapLoaded) {
        const auto isWall = [&](int32_t c, int32_t r) {
            const TileCell* cell = map.getCell(c, r);
            return cell == nullptr || (cell->tile != nullptr && cell->tile->blocksLines);
        };
        const auto exists = [&](int32_t c, int32_t r) { return map.getCell(c, r) != nullptr; };
        const int32_t s = (reach + 150) / 300 + 1;
        const int32_t tx0 = (x0 / 100) / 3;
        const int32_t ty0 = (y0 / 100) / 3;
        const int32_t tx1 = (x1 / 100) / 3;
        const int32_t ty1 = (y1 / 100) / 3;
        const int64_t near2 = int64_t{reach + 150} * (reach + 150);
        for (int32_t c = std::max(0, std::min(tx0, tx1) - s); c <= std::min(map.width() - 1, std::max(tx0, tx1) + s); ++c) {
            for (int32_t r = std::max(0, std::min(ty0, ty1) - s); r <= std::min(map.height() - 1, std::max(ty0, ty1) + s); ++r) {
                const TileCell* cell = map.getCell(c, r);
                if (cell == nullptr || cell->tile == nullptr) {
                    continue;
                }
                const TileKind& kind = *cell->tile;
                const bool wall = kind.blocksLines;
                const bool breakable = kind.isSpecialBlocking(); // intact while it shows: a broken cell shows the empty kind
                if (!((wall && !overWalls) || (breaksSoft && kind.soft) || breakable)) {
                    continue;
                }
                const int32_t cx = c * 300 + 150;
                const int32_t cy = r * 300 + 150;
                if (row != nullptr && row->wallBehindShooter && shooter != nullptr) {
                    // A wall right behind the shooter is passed when the shot flies away from it (towards its
                    // aim as it stands now: a curving shot turns its aim).
                    const auto sign = [](int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
                    const int32_t sy = sign(int64_t{shooter->y} - cy);
                    const int32_t sx = sign(int64_t{shooter->x} - cx);
                    const bool alongY = sy == sign(int64_t{aimY} - startPoint.y) && sy == sign(int64_t{startPoint.y} - cy);
                    const bool alongX = sx == sign(int64_t{aimX} - startPoint.x) && sx == sign(int64_t{startPoint.x} - cx);
                    if ((alongY && exists(c, r + sy) && !isWall(c, r + sy)) || (alongX && exists(c + sx, r) && !isWall(c + sx, r))) {
                        continue;
                    }
                }
                const int32_t e = kind.lineInset;
                const bool leftBlocked = isWall(c - 1, r);
                const bool rightBlocked = isWall(c + 1, r);
                const int32_t left = leftBlocked ? c * 300 - 1 : c * 300 + e;
                const int32_t right = rightBlocked ? c * 300 + 301 : c * 300 + 300 - e;
                const int32_t top = isWall(c, r - 1) ? r * 300 - 1 : r * 300 + e;
                const int32_t bottom = isWall(c, r + 1) ? r * 300 + 301 : r * 300 + 300 - e;
                IntPoint at;
                const int32_t side = segmentRectangleSide(x0, y0, x1, y1, left, top, right, bottom, at);
                const auto nearEnough = [&] {
                    const int64_t dx = int64_t{cx} - x0;
                    const int64_t dy = int64_t{cy} - y0;
                    return breaksAll && dx * dx + dy * dy <= near2;
                };
                bool candidate = false;
                bool remember = false;
                if (!breaksSoft || (kind.spreading && wall && !kind.soft)) {
                    if (side != 0) {
                        stoppedBySolid = false;
                        if (breakable) {
                            map.breakTile(c, r, spread);
                            continue;
                        }
                        candidate = true;
                    } else if (reach > 100 && breakable && nearEnough()) {
                        map.breakTile(c, r, spread);
                        continue;
                    }
                } else if (side != 0) {
                    stoppedBySolid = false;
                    if (wall && !breakable) {
                        candidate = true;
                        remember = !breaksAll;
                    } else {
                        map.breakTile(c, r, spread);
                        continue;
                    }
                } else if (reach > 100 && nearEnough()) {
                    map.breakTile(c, r, spread);
                    continue;
                }
                if (!candidate || distance2(at) >= best) {
                    continue;
                }
                best = distance2(at);
                stopPoint = at;
                stop = Stop::Tile;
                stopSide = side;
                stopTile = c + r * map.width();
                breakColumn = remember ? c : -1;
                breakRow = remember ? r : -1;
                const int64_t dx = int64_t{at.x} - cx;
                const int64_t dy = int64_t{at.y} - cy;
                stopNearCentre = kind.nearCentre && (dx * dx + dy * dy <= 166 * 166 || (at.x >= cx && rightBlocked) ||
                                                     (at.x < cx && leftBlocked));
            }
        }
    }
    // The characters: enemies that can be targeted. A piercing shot hurts every one it passes at once and
    // flies on; blast-immune kinds (13, 19) are solid and stop any shot that does not fly over walls.
    const bool pierces = modifiers.piercing == 1 || (modifiers.piercing < 0 && row != nullptr && row->piercing);
    // Friends: a shot with a buff for allies (or its player's ally gear) reaches the player characters of
    // its own team, those with the gear passing through them.
    const int32_t allyBuffValue = row != nullptr ? row->allyBuff : 0;
    const int32_t allyAmount = row != nullptr ? row->allyAmount : 0;
    const int32_t gear56 = shotKind == 2 ? std::max(0, ownerGearValue(56, 1)) : 0;
    const int32_t gear62 = shotKind != 2 && ownerGearValue(62, 1) >= 0 ? 1 : 0;
    const BattlePlayer* ownerPlayer = b->getPlayer(owner);
    const auto sideOf = [](const CharacterObject& c) { return c.getSideValue(); };
    const auto isPlayerCharacter = [&](const CharacterObject& c) { return c.rowKind() == 0 && b->getPlayer(c.owner) != nullptr; };
    // Shields: an enemy holding an active type-14 ability raises a line across its facing, 100 v units
    // ahead of it and r + 50 v to either side (v the ability's size).
    CharacterObject* shieldOwner = nullptr;
    AbilitySlot* shieldSlot = nullptr;
    int32_t stopAngle = -1;
    for (CharacterObject* holder : manager->characters()) {
        if (!holder->isAlive() || holder->x == kUnplaced || sideOf(*holder) == team || !holder->hasActiveType14Ability()) {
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
                stopTile = -1;
                stopAngle = f;
                stoppedBySolid = false;
                shieldOwner = holder;
                shieldSlot = &slot;
            }
            break;
        }
    }
    if (stop != Stop::None && (stopPoint.x != x0 || stopPoint.y != y0)) {
        // Nothing behind the wall or the shield is reached.
        x1 = stopPoint.x;
        y1 = stopPoint.y;
    }
    // Only a shot that can act on characters looks for them: one with damage, one that reaches friends (an
    // ally amount or an ally buff), one of the marking, kind-7 or linking kinds, or one that transforms
    // what it reaches.
    const bool actsOnObjects = damage != 0 || (row != nullptr && (row->kind == 5 || row->kind == 7 || row->kind == 12 ||
                                                                  row->transformKind != 0)) ||
                               allyBuffValue > 0 || allyAmount > 0;
    const int32_t motion = row != nullptr ? row->motionKind : 0;
    bool solidSeen = false;
    for (CharacterObject* candidate : actsOnObjects ? manager->characters() : std::vector<CharacterObject*>{}) {
        if (!candidate->isAlive() || candidate->x == kUnplaced ||
            std::find(hitIds.begin(), hitIds.end(), candidate->id) != hitIds.end()) {
            continue;
        }
        const int32_t kind = candidate->rowKind();
        const bool solid = kind == 13 || kind == 19;
        const bool notTarget = motion == 10 && candidate->id != targetId;
        const bool ally = sideOf(*candidate) == team && !solid;
        const bool reachesAlly = ally && allyAmount > 0 && !notTarget;
        const bool ownClass = ally && candidate->row != nullptr && candidate->row->characterClass == 8 && candidate->owner == owner &&
                              row != nullptr && row->ownClassValue > 0;
        const bool enemy = !ally && (allyAmount == 0 || fixedDamage < 0) && allyBuffValue < 1 && !notTarget;
        const bool ownHeal = candidate->owner == owner && ownHealAmount > 0 && !isPlayerCharacter(*candidate);
        const bool buffsAlly = ally && (gear56 > 0 || gear62 > 0 || fixedDamage > 0 || allyBuffValue > 0) &&
                               isPlayerCharacter(*candidate) && candidate->id != shooterId;
        if (!(enemy || reachesAlly || ownHeal || buffsAlly || ownClass) || (allyAmount <= 0 && candidate->isUntargetable())) {
            continue;
        }
        if (solid && (solidSeen || stoppedBySolid || overWalls)) {
            continue;
        }
        const int32_t r = static_cast<int32_t>(std::min<int64_t>(int64_t{reach} + candidate->getRadius(), 100000));
        IntPoint at;
        bool touched = false;
        int32_t side = 0;
        if (solid) {
            side = segmentRectangleSide(x0, y0, x1, y1, candidate->x - r, candidate->y - r, candidate->x + r, candidate->y + r, at);
            touched = side != 0;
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
        const bool piercingRule = pierces || (ally && piercesAllies);
        const bool pierced = !solid && (piercingRule || (ally && (gear56 > 0 || gear62 > 0)));
        if (pierced && (row == nullptr || row->transformKind == 0)) {
            const int32_t cooldown = row != nullptr && row->rehitTicks > 0 ? row->rehitTicks : kPiercedHitTicks;
            hitIds.push_back(candidate->id);
            hitCooldowns.push_back(cooldown);
            if (row != nullptr && row->sharedHits) {
                shareHit(candidate->id, cooldown);
            }
            if (enemy) {
                if (fixedDamage < 0) {
                    // A fixed hit: its magnitude, no charge, not counted, and no push.
                    DamageFlags flags;
                    flags.recordDirection = true;
                    flags.recordAttacker = true;
                    b->takeDamage(*candidate, owner, -fixedDamage, 0, manager->findPositiveId(shooterId), previousPosition.x,
                                  previousPosition.y, row, flags);
                } else {
                    strike(*candidate, damage, charge);
                }
            }
            continue;
        }
        const int64_t d = distance2(at);
        if (d < best) {
            best = d;
            stopPoint = at;
            stop = solid ? Stop::Solid : Stop::Object;
            hit = solid ? nullptr : candidate;
            solidObject = solid ? candidate : nullptr;
            stopTile = -1;
            if (solid) {
                solidSeen = true;
                stoppedBySolid = true;
                stopSide = side;
                if (row != nullptr && row->deflects && mapLoaded) {
                    // A glancing shot stops 100 units out of the side it met.
                    const int32_t ox = side == 2 ? 100 : side == 3 ? -100 : 0;
                    const int32_t oy = side == 1 ? -100 : side == 4 ? 100 : 0;
                    stopPoint = {std::clamp(at.x + ox, 1, std::max(1, w - 2)), std::clamp(at.y + oy, 1, std::max(1, h - 2))};
                }
            }
        }
    }
    if (stop == Stop::None) {
        // The map's border stops the shot at the end of its path, unless the row lets it fly off the map
        // (it then deals no more damage, unless the row keeps it).
        if (mapLoaded && (x1 <= 1 || x1 >= w - 2 || y1 <= 1 || y1 >= h - 2)) {
            hitSide = x1 <= 1 ? 2 : x1 >= w - 2 ? 3 : y1 <= 1 ? 4 : 1;
            hitTileIndex = -1;
            if (row != nullptr && row->offMap) {
                if (!row->keepsDamageAtEdge) {
                    damage = 0;
                }
                return 0;
            }
            x = std::clamp(x1, 1, std::max(1, w - 2));
            y = std::clamp(y1, 1, std::max(1, h - 2));
            stoppedBySolid = false;
            return 1;
        }
        return 0;
    }
    x = stopPoint.x;
    y = stopPoint.y;
    const auto breakRemembered = [&] {
        if (breakColumn >= 0) {
            map.breakTile(breakColumn, breakRow, spread);
        }
    };
    if (stop != Stop::Object) {
        hitSide = stopSide;
        hitTileIndex = stopTile;
        hitShieldAngle = stopAngle;
        hitNearTileCentre = stopNearCentre;
    }
    // Objects of kinds 32 and 40 left by the shot stick to what it stopped on (a solid object or a hit
    // object; kind 40 only a hit object), in place of the rest of the hit.
    const auto attachSpawn = [&](CharacterObject* target, bool objectHit) {
        const int32_t k = finishSpawnRow != nullptr ? finishSpawnRow->kind : 0;
        if (target == nullptr || !(k == 32 || (k == 40 && objectHit))) {
            return false;
        }
        if (k == 32 && objectHit && shotKind == 1) {
            for (GameObject* object : manager->type3Objects()) {
                auto* placed = static_cast<GameObjectType3*>(object);
                if (placed->row != nullptr && placed->row->kind == 32 && placed->attackKind == 1 && placed->attachedTo == target) {
                    placed->expire();
                }
            }
        }
        // The firing code's count and per-player limit (a count of 0 leaves nothing).
        GameObjectType3* placed = spawnAreaObjects(finishSpawnRow, x, y, spawnCount, spawnParam1, owner, team, *b,
                                                   damage, charge, manager->findPositiveId(shooterId), shotKind);
        if (placed != nullptr) {
            placed->attachTo(target);
            placed->spawnTick = b->tick;
            placed->modifiers = modifiers;
            if (k == 40 && modifiers.attachedDurationTicks > 0) {
                placed->fuse = modifiers.attachedDurationTicks;
            }
        }
        finishSpawnRow = nullptr;
        if (k == 40) {
            modifiers.spawnRow = nullptr;
        }
        return true;
    };
    if (stop == Stop::Tile || stop == Stop::Solid) {
        if (stop == Stop::Solid) {
            attachSpawn(solidObject, false);
        }
        breakRemembered();
        return 1;
    }
    if (stop == Stop::Shield) {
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
            // Fired by the shield's owner from the end of the path, as a reflected attack (kind 4).
            fireProjectile(x1, y1, shieldOwner, *shieldOwner, back, x1 + dx, y1 + dy, reflectedDamage, 0, 0, false, 0, *b, 0, 4);
            shieldSlot->reflectTimer = ability.reflectCooldownMs;
        }
        breakRemembered();
        return 1;
    }
    if (row != nullptr && row->transformKind != 0) {
        transformTarget(*hit);
        return 2;
    }
    // The hit: the push from where the shot started, the buff a friend gets, the stick, the class-10
    // shooter's rule, the link, then the damage, which a row with a finish area leaves to its area and a
    // carrier never deals. The player's own objects that are no player characters are healed instead when
    // the shot carries a heal for them.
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
    if (sticksToTarget || (row != nullptr && row->stickValue > 0)) {
        hit->actionState = 6; // the shot sticks to it
    }
    // The objects a class-10 shooter's ordinary shot leaves at its finish are not left on objects of kinds
    // 4, 6, 10, 13, 19 and double-damage rows (the attack's own spawn row still is).
    const int32_t hitKind = hit->rowKind();
    if (shotKind != 2 && shooter != nullptr && shooter->isAlive() && shooter->row != nullptr &&
        shooter->row->characterClass == 10 &&
        (hitKind == 4 || hitKind == 6 || hitKind == 10 || hitKind == 13 || hitKind == 19 ||
         (hit->row != nullptr && hit->row->doubleDamage))) {
        finishSpawnRow = nullptr;
    }
    bool linkCleared = false;
    if (row != nullptr && row->kind == 12 && shooter != nullptr && shooter->isAlive()) {
        // A linking shot: what is no player's character takes the shooter's link damage; a character whose
        // player is linked already is set free (both sides); any other is linked to the shooter, healed in
        // full and steered for the row's link time.
        BattlePlayer* hitPlayer = b->getPlayer(hit->owner);
        if (hitPlayer == nullptr || !isPlayerCharacter(*hit)) {
            if (shooter->row != nullptr && shooter->row->linkDamage > 0) {
                DamageFlags flags;
                flags.superCharge = true;
                b->takeDamage(*hit, owner, shooter->row->linkDamage, 0, shooter, previousPosition.x, previousPosition.y, row, flags);
            }
        } else if (hitPlayer->teamOverride != -1) {
            hit->clearLink();
            shooter->clearLink();
            linkCleared = true;
        } else {
            const int32_t now = b->tick;
            for (CharacterObject* side : {shooter, hit}) {
                side->startTick = side->arrivalTick = now - 1; // both stop
                side->linkTicks = row->linkValue;
            }
            hitPlayer->teamOverride = shooter->team;
            hit->linkSourceIndex = shooter->owner;
            hit->linkHealthLimit = shooter->row != nullptr ? shooter->row->linkEntryValue : 0;
            b->heal(*hit, owner, std::max(0, hit->maxHitPoints - hit->hitPoints), false, row);
        }
    }
    if (row != nullptr && row->kind == 5 && shooter != nullptr) {
        // A marking shot: its shooter remembers what it hit last, and where.
        shooter->lastShotHitId = hit->id;
        shooter->lastShotHitPoint = {hit->x, hit->y};
    }
    if (attachSpawn(hit, true) || linkCleared) {
        return 2;
    }
    if ((row == nullptr || row->areaRowId == 0) && !carrier && damage > 0 && (hit->row == nullptr || !hit->row->exempt)) {
        if (hit->owner == owner && ownHealAmount > 0) {
            b->heal(*hit, owner, ownHealAmount, true, row);
        } else {
            // The shot's damage and charge, with the execute bonus on a weakened character, the row's bonus
            // charge and the attack's share of health; the player's own class-8 objects take the row's
            // own-class damage without charge instead.
            int64_t amount = damage;
            int64_t gain = charge;
            if (executeBonus > 0 && !(hit->neutral && hit->team == -1)) {
                const int64_t share = hit->maxHitPoints != 0 ? int64_t{hit->hitPoints} * 100 / hit->maxHitPoints : 0;
                if (share <= executeThreshold) {
                    amount += executeBonus;
                }
            }
            if (row != nullptr && row->bonusChargePercent != 0) {
                gain += gain * row->bonusChargePercent / 100;
            }
            if (modifiers.healthPercent > 0) {
                // A share of the target's health, never less than the shot's own damage, when someone fired
                // it; such a hit charges exactly one hit's worth.
                if (manager->findPositiveId(shooterId) != nullptr) {
                    const int32_t least = static_cast<int32_t>(std::clamp<int64_t>(amount, 0, 10000000));
                    amount = percentHealthDamage(modifiers.healthPercent, least, false, modifiers.healthPercentUp,
                                                 modifiers.healthPercentDown, modifiers.healthLevel, *hit);
                    if (modifiers.healthFlat >= 0) {
                        amount += modifiers.healthFlat;
                    }
                }
                gain = BattlePlayer::kSuperChargePerHit;
            }
            if (hit->owner == owner && hit->row != nullptr && hit->row->characterClass == 8) {
                amount = row != nullptr ? row->ownClassValue : 0;
                gain = 0;
            }
            strike(*hit, static_cast<int32_t>(std::clamp<int64_t>(amount, 0, 10000000)),
                   static_cast<int32_t>(std::clamp<int64_t>(gain, -10000000, 10000000)));
        }
    }
    return 2;
}

void ProjectileObject::strike(CharacterObject& target, int32_t amount, int32_t chargeAmount) {
    Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return;
    }
    // From the shooter (credited, its player charged by chargeAmount), out of where the shot stood at the
    // start of the tick.
    DamageFlags flags;
    flags.superCharge = shotKind == 2;
    flags.recordDirection = true;
    flags.recordAttacker = true;
    flags.countsForStats = !(noStatsValue > 0 && row != nullptr && row->kind == 3);
    b->takeDamage(target, owner, amount, chargeAmount, manager->findPositiveId(shooterId), previousPosition.x, previousPosition.y,
                  row, flags);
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
    // A shot whose lifetime ran out hands its areas the direction and speed of its last step.
    const bool lifetimeOver = b != nullptr && endTick != 0 && b->tick + timeOffset == endTick;
    // Each area left here is the shooter's (with the kind of attack that fired the shot) and carries a copy
    // of the modifiers, its replacement row free again, the shot's area flag and value, and its share of
    // the damage and of the charge; it starts once it has all of them.
    const auto leaveArea = [&](const ObjectRow* areaRow, bool secondPass) {
        GameObjectType2* area = b->makeArea(areaRow, x, y, owner, team, 0);
        if (area == nullptr) {
            return;
        }
        if (areaRow->kind == 5 && areaRow->keepsShotHeight) {
            area->setPosition(x, y, z);
        }
        area->sourceObject = manager != nullptr ? manager->findPositiveId(shooterId) : nullptr;
        area->sourceKind = shotKind;
        area->extraFlag = true;
        area->modifiers = modifiers;
        area->modifiers.areaRowUsed = false;
        if (areaFlag) {
            area->areaFlag = true;
        }
        if (areaInt != 0) {
            area->areaInt = areaInt;
        }
        int64_t v = damage;
        int64_t w = charge;
        if (secondPass && row != nullptr && row->secondAreaPercent > 0) {
            w = w * row->secondAreaPercent / 100;
            v = v * row->secondAreaPercent / 100;
        }
        if (modifiers.areaDamage > 0) {
            // The attack gives its areas a damage of its own, which charges nothing.
            v = modifiers.areaDamage;
            w = 0;
        }
        if (row != nullptr && row->bonusChargePercent != 0) {
            w += w * row->bonusChargePercent / 100;
        }
        area->damage = area->areaValue = static_cast<int32_t>(std::clamp<int64_t>(v, 0, 10000000));
        area->charge = static_cast<int32_t>(std::clamp<int64_t>(w, 0, 10000000));
        if (!b->objects.add(area)) {
            return;
        }
        if (lifetimeOver) {
            const int32_t m = x - previousPosition.x;
            const int32_t o = y - previousPosition.y;
            area->moveDirection = fixedAtan2(m, o);
            area->moveSpeed = static_cast<int32_t>(isqrt64(int64_t{m} * m + int64_t{o} * o));
        }
        if (secondPass) {
            area->secondPointer = secondAreaPointer;
            area->secondParamA = spawnParam2;
            area->secondParamB = spawnParam3;
        }
        area->onSpawned();
    };
    if (b != nullptr && modifiers.areaRow != nullptr && !modifiers.areaRowUsed) {
        // The attack's own area takes the place of the row's (once).
        modifiers.areaRowUsed = true;
        leaveArea(modifiers.areaRow, false);
    } else if (b != nullptr && row != nullptr && row->areaRowId != 0 && b->rowCache != nullptr) {
        leaveArea(b->rowCache->find(row->areaRowId), false);
    }
    if (b != nullptr && row != nullptr && row->secondAreaRowId != 0 && b->rowCache != nullptr) {
        leaveArea(b->rowCache->find(row->secondAreaRowId), true);
    }
    if ((ringCharacterRow != nullptr || (row != nullptr && row->ringRowId != 0)) && !ringDisabled) {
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
    if (b != nullptr && spawnRow != nullptr && spawnRow->kind == 41) {
        // The player's skin may leave objects of its own in place of kind 41.
        if (const CharacterSkin* skin = b->skinOf(owner); skin != nullptr && skin->finishObject != nullptr) {
            spawnRow = skin->finishObject;
        }
    }
    if (b != nullptr && spawnRow != nullptr && spawnRow->objectType() == 3) {
        // spawnCount of them (none for 0), a player keeping fewer than spawnParam1 (older ones expire).
        GameObjectType3* placed = spawnAreaObjects(
            spawnRow, x, y, spawnCount, spawnParam1, owner, team, *b, damage, charge,
            manager != nullptr ? manager->findPositiveId(shooterId) : nullptr, shotKind);
        if (placed != nullptr) {
            placed->spawnTick = b->tick;
            placed->modifiers = modifiers;
        }
    }
    if (b != nullptr && explosionDamage > 0 && b->rowCache != nullptr) {
        // The standard explosion (a super's shot leaves its own kind) with the shot's explosion damage.
        const ObjectRow* blast = nullptr;
        if (const CharacterSkin* skin = shotKind != 2 ? b->skinOf(owner) : nullptr; skin != nullptr && skin->explosion != nullptr) {
            blast = skin->explosion; // the player's skin explodes its own way
        } else {
            blast = namedRow(*b->rowCache, 17, shotKind == 2 ? kSuperShotExplosionRow : kShotExplosionRow);
        }
        if (GameObjectType2* area = b->makeArea(blast, x, y, owner, team, explosionDamage)) {
            area->sourceObject = manager != nullptr ? manager->findPositiveId(shooterId) : nullptr;
            area->sourceKind = 3;
            area->extraFlag = true;
            area->charge = 0;
            area->remainingHits = 0;
            b->startArea(area);
        }
    }
    if (b != nullptr && row != nullptr && row->characterAtAimId != 0 && b->rowCache != nullptr) {
        // The row's character stands up at the aim point.
        const ObjectRow* standing = b->rowCache->find(row->characterAtAimId);
        if (standing != nullptr && standing->objectType() == 0) {
            auto* character = static_cast<CharacterObject*>(createGameObject(standing));
            character->setPosition(aimX, aimY, 0);
            character->homeX = aimX;
            character->homeY = aimY;
            character->owner = owner;
            character->team = team;
            b->objects.add(character);
        }
    }
}

int32_t ProjectileObject::shooterObjectId() const {
    return manager != nullptr && shooterId != 0 && manager->findPositiveId(shooterId) != nullptr ? shooterId : 0;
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
        } else if (ringDisabled) {
            const int32_t atX = character.x;
            const int32_t atY = character.y;
            // The character takes its own hit points from no player, through every check of the damage
            // (a protected or immune one survives it) and, when it falls, the whole death.
            DamageFlags flags;
            flags.superCharge = shotKind == 2;
            flags.recordDirection = true;
            b->takeDamage(character, -1, character.hitPoints, 0, nullptr, x, y, row, flags);
            const ObjectRow* ring = ringCharacterRow;
            if (ring == nullptr && row != nullptr && b->rowCache != nullptr) {
                ring = b->rowCache->find(row->ringRowId);
            }
            // Its replacements, the shot's spawn count of them (none for 0), take the shot's spawn values and
            // ring flags and follow the shooter, as the shot's ring does.
            spawnCharacter(ring, atX, atY, 0, spawnCount, spawnParam1, spawnParam2, spawnParam3, *b, owner, team,
                           shooterObjectId(), flagB, ringTag, areaInt, flagA, false);
        }
    }
    finishReason = kFinishArrived;
    finishTicks = 1;
    flying = false;
}

void ProjectileObject::giveRingSecondaryAttack(CharacterObject& character, const ObjectRow* linked) const {
    Battle* b = battle();
    if (b == nullptr || linked == nullptr) {
        return;
    }
    // The linked row's characters, one at a time and at most 10 of the player's, where the character's
    // attack shots end; their bonus damage the player's character's damage percentage (100 and its bonus)
    // of the linked row's damage (for class 6 its fixed value, the further int column), no extra hit points.
    int32_t value = 0;
    if (const CharacterObject* own = b->getPlayerCharacter(owner)) {
        const int64_t base = linked->characterClass == 6 ? linked->regeneration : linked->damage;
        value = saturateToInt32((100 + int64_t{own->damageBonusPercent}) * base / 100);
    }
    AttackModifiers& m = character.secondaryAttack;
    m.ringRow = linked;
    m.ringCount = 1;
    m.ringCap = 10;
    m.ringBonus = value;
    m.ringExtraHitPoints = 0;
}

int32_t ProjectileObject::spawnCharacterRing() {
    Battle* b = battle();
    if (b == nullptr) {
        return 0;
    }
    const ObjectRow* ring = ringCharacterRow;
    if (ring == nullptr && row != nullptr && b->rowCache != nullptr) {
        ring = b->rowCache->find(row->ringRowId);
    }
    if (ownerGearValue(68, 1) >= 0 && b->rowCache != nullptr) {
        // The player's ring gear replaces the ring's character.
        ring = namedRow(*b->rowCache, 16, kGearRingCharacterRow);
    }
    if (ring == nullptr || ring->objectType() != 0) {
        return 0;
    }
    // spawnCount characters (none for 0) 360 / spawnCount degrees apart on a circle of 600 around the end,
    // one at the end itself; a count past kMaxSpawnedAtOnce makes that many, the first ones of the circle.
    if (spawnCount <= 0) {
        return 0;
    }
    const int32_t n = std::min(spawnCount, Battle::kMaxSpawnedAtOnce);
    const int32_t radius = spawnCount > 1 ? 600 : 0;
    const int32_t step = 360 / spawnCount;
    const int32_t base = team == 1 && !isSpecialBattleKind(b->gameMode) ? 0 : 180;
    // The shooter (a player's turret as much as its character) leads them.
    const int32_t leaderId = shooterObjectId();
    int32_t made = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t a = base + i * step;
        const int32_t px = x - radius * fixedSin(a) / 1024;
        const int32_t py = y + radius * fixedCos(a) / 1024;
        // The ring's values: the cap and the two bonuses, then the replace flag, the tag, the int and the
        // second flag the firing code gave the shot.
        CharacterObject* character = spawnCharacter(ring, px, py, 0, 1, spawnParam1, spawnParam2, spawnParam3, *b, owner, team,
                                                    leaderId, flagB, ringTag, areaInt, flagA, false);
        if (character == nullptr) {
            continue;
        }
        ++made;
        if (ring->characterClass == 5 && ring->summonRowId != 0 && b->rowCache != nullptr) {
            giveRingSecondaryAttack(*character, b->rowCache->find(ring->summonRowId));
        }
    }
    return made;
}

void ProjectileObject::pushTarget(CharacterObject& target) {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || row->pushAmount == 0) {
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
    // The attack's stronger push moves half as fast again.
    knockback(target, ox, oy, row->pushAmount, false, false, false, false, 0, false, false, false, ownerGearValue(88, 1),
              modifiers.strongerPush ? 50 : 0);
}

int32_t ProjectileObject::pathPosition(int32_t localTick, IntPoint& out) const {
    return flightPosition(flightValues, flight, localTick, out);
}

bool ProjectileObject::moveStep() {
    const Battle* b = battle();
    const int32_t motion = row != nullptr ? row->motionKind : 0;
    const GameObject* shooter = shooterId != 0 && manager != nullptr ? manager->getObjectByIdOfType(shooterId, 0) : nullptr;
    if (motion == 8 && (shooter == nullptr || !shooter->isAlive())) {
        return true; // tied to its shooter, which is gone
    }
    const int32_t now = (b != nullptr ? b->tick : 0) + timeOffset;
    if (now > flight.endTick) {
        return true;
    }
    IntPoint at{x, y};
    int32_t height = startHeight; // placed by its shooter's code with the fixed height or when tied (kind 8)
    if (!((row != nullptr && row->fixedHeight) || motion == 8)) {
        height = pathPosition(now, at);
    }
    if (row != nullptr && row->groundTargeted && b != nullptr && b->tileMap.width() > 0) {
        const int32_t w = b->tileMap.widthUnits();
        const int32_t h = b->tileMap.heightUnits();
        if (at.x < 2 || at.x >= w - 2 || at.y < 2 || at.y >= h - 2) {
            // A shot at the ground ends at the map's edge.
            setPosition(std::clamp(at.x, 1, std::max(1, w - 2)), std::clamp(at.y, 1, std::max(1, h - 2)), height);
            return true;
        }
    }
    // A shot that does not move keeps its height too: one moved by its shooter (kind 12), and one of kind 1
    // that the path would take backwards along the aim.
    if (motion == 12) {
        if (shooter == nullptr) {
            return true; // moved by its shooter, which is gone
        }
    } else if (motion == 1) {
        const int64_t along = (int64_t{at.x} - x) * (int64_t{launchAimPoint.x} - startPoint.x) +
                              (int64_t{at.y} - y) * (int64_t{launchAimPoint.y} - startPoint.y);
        if (along > 0) {
            setPosition(at.x, at.y, height);
        }
    } else {
        setPosition(at.x, at.y, height);
    }
    if (now != flight.endTick) {
        return false;
    }
    if (now == flight.endTick && row != nullptr && row->homing && targetId != 0 && manager != nullptr) {
        // A homing shot waits for a target that cannot be targeted now: its arrival moves a tick later.
        const GameObject* target = manager->getObjectByIdOfType(targetId, 0);
        if (target != nullptr && static_cast<const CharacterObject*>(target)->isUntargetable()) {
            ++flight.endTick;
            arrivalTick = flight.endTick;
            return false;
        }
    }
    return true;
}

bool ProjectileObject::canCollide() const {
    return row == nullptr || !(row->homing || row->groundTargeted || row->attachedToTarget || row->kind == 10);
}

void ProjectileObject::fastForward() {
    // Every step runs, also after the shot finished in one of them (it then counts its ticks as finished).
    const int32_t n = row != nullptr ? row->fastForwardTicks : 0;
    for (int32_t i = 0; i < n; ++i) {
        ++timeOffset;
        tick();
        isNew = true;
    }
}

void ProjectileObject::repeatTicks() {
    const int32_t n = row != nullptr ? row->repeatCount : 0;
    for (int32_t i = 1; i < n && finishReason == kFinishFlying && flying; ++i) {
        ++timeOffset;
        tick();
    }
}

void ProjectileObject::shareHit(int32_t hitId, int32_t cooldown) {
    if (manager == nullptr) {
        return;
    }
    // Every sibling that still exists holds the hit for the cooldown. An id it holds already keeps one
    // entry, with the longer of the two cooldowns: it stays held exactly as long as with a second entry,
    // and the list never holds an id twice (so it holds at most one entry per character).
    for (const int32_t sibling : siblingIds) {
        auto* other = static_cast<ProjectileObject*>(manager->getObjectByIdOfType(sibling, 1));
        if (other == nullptr || other == this) {
            continue;
        }
        const auto held = std::find(other->hitIds.begin(), other->hitIds.end(), hitId);
        if (held == other->hitIds.end()) {
            other->hitIds.push_back(hitId);
            other->hitCooldowns.push_back(cooldown);
        } else {
            int32_t& kept = other->hitCooldowns[static_cast<size_t>(held - other->hitIds.begin())];
            kept = std::max(kept, cooldown);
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
    isNew = false; // the snapshot carries the previous position only for a fresh or just run-ahead shot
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
        updateHitCooldowns();
        keepOnMap();
        return;
    }
    if (!flying) {
        return;
    }
    olderPosition = previousPosition;
    previousPosition = {x, y};
    curve();
    bool arrived = moveStep();
    progress = std::min(progress + progressStep, 1000);
    int32_t reason = kFinishArrived;
    if (b != nullptr && canCollide()) {
        const int32_t stopped = collide();
        if (stopped != 0) {
            reason = stopped == 2 ? kFinishHitObject : hitTileIndex == -1 ? kFinishStopped : kFinishHitTile;
            arrived = true;
        }
    }
    if (row != nullptr && row->kind == 8) {
        // Tied to its target: it heads for it, and dies with it when it has no end tick of its own.
        const GameObject* target = targetId != 0 && manager != nullptr ? manager->getObjectByIdOfType(targetId, 0) : nullptr;
        if (target != nullptr) {
            direction = fixedAtan2(target->x - x, target->y - y);
        } else if (endTick == 0) {
            finish(reason);
            updateHitCooldowns();
            keepOnMap();
            return;
        }
    }
    if (endTick != 0) {
        // A shot with a lifetime passes through what it hits and ends only when the lifetime runs out.
        arrived = now == endTick;
    }
    if (arrived) {
        finish(reason);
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
    // A shot that was never launched has no arrival tick (-1): the field is unsigned and its readers take
    // 0 for none, so none goes as 0.
    p.endOrArrival = std::max(row != nullptr && row->hasLifetime ? endTick : arrivalTick, 0);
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
    if (extra == removed) {
        extra = nullptr;
    }
    GameObject::onObjectRemoved(removed, removedId);
}

void GameObjectType2::reset() {
    GameObject::reset();
    areaStartTick = 0;
    areaEndTick = 0;
    visibilityCap = 10;
    stateFlag = false;
    progress = secondPercent = 0;
    areaValue = 20;
    damage = secondValue = charge = 0;
    areaFlag = false;
    areaInt = 0;
    remainingHits = 1;
    finished = false;
    sourceKind = 0;
    sourceObject = followedObject = extra = nullptr;
    fixedTargetId = 0;
    noKnockback = false;
    sparesSpecialTiles = false;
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
    // The span moves back by one tick per hundred of (end - start) x (level - progress), and the progress
    // field takes the level.
    const int64_t d = (static_cast<int64_t>(object.areaEndTick) - object.areaStartTick) *
                      (static_cast<int64_t>(level) - object.progress);
    if (d < -99 || d > 99) {
        // Wrapping int32 steps, as the fields are int32: an area without an end keeps a defined value.
        const auto step = static_cast<uint32_t>(static_cast<uint64_t>(d / 100));
        object.areaStartTick = static_cast<int32_t>(static_cast<uint32_t>(object.areaStartTick) - step);
        object.areaEndTick = static_cast<int32_t>(static_cast<uint32_t>(object.areaEndTick) - step);
        object.progress = level;
    }
}

} // namespace ql
