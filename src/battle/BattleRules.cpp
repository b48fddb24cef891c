/*
 * Keeps the battle's rule list and steps the timers and fuses that put objects into play without a
 * player's command. A rule whose timer runs out creates up to three objects at its point, while a
 * trap that goes off sends a blast through spawnArea. An area passes through makeArea, which fills
 * it, and startArea, which adds it to objects and calls onSpawned. Blast kinds strike inside that
 * last call, so their values must be set before startArea. Rules, traps and placed areas live in
 * vectors of the battle that these methods change in place.
 */
#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleUtilities.h"
#include "battle/BattleGeometry.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"
#include "battle/TileCell.h"
#include "core/BitUtils.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"

// What the battle creates on its own: rule spawns on timers, tile traps that go off in chains, and the
// start of area objects, with the immediate strike of blasts.

namespace ql {

namespace {

constexpr int32_t kRule16Value = 140;
// Counted in trap updates. The update that triggers a trap already takes one off, so a trap set
// off by a shot expires three updates later.
constexpr int32_t kTrapFuseAfterTrigger = 4;
constexpr int32_t kFallStartHeight = 400;
// A share-of-health blast takes at most this much from a character on no team.
constexpr int64_t kTeamlessBlastDamageCap = 2000;

// The rule ids a map may bring in; addRule asks this for restricted calls alone.
bool allowedFromMap(int32_t id) {
    switch (id) {
    case 1: case 2: case 3: case 4: case 13: case 14: case 16: return true;
    default: return false;
    }
}

int32_t signOf(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

} // namespace

// Adds a rule at most once and returns whether it was added. ruleIds, rules and ruleCount grow
// together here and have to stay in step. A restricted call also refuses ids outside the map list.
bool Battle::addRule(int32_t ruleId, bool restricted) {
    if (restricted && (ruleId > 16 || !allowedFromMap(ruleId))) {
        return false;
    }
    if (hasRule(ruleId)) {
        return false;
    }
    ruleIds.push_back(ruleId);
    BattleRule rule;
    rule.id = ruleId;
    if (ruleId == 16) {
        rule.value = kRule16Value;
    }
    rules.push_back(rule);
    ++ruleCount;
    // A rule added after tick 1 came after the start of the battle, and the flag records that.
    if (tick > 1) {
        rulesChangedLate = true;
    }
    return true;
}

// Gives 0 both for an absent rule and for one whose value is 0, so the result can't tell whether
// the rule is active.
int32_t Battle::getRuleValue(int32_t ruleId) const {
    for (const BattleRule& rule : rules) {
        if (rule.id == ruleId) {
            return rule.value;
        }
    }
    return 0;
}

// The pointer leads into the rules vector: a later addRule may move the elements, so don't keep it
// across one.
BattleRule* Battle::findRule(int32_t ruleId) {
    for (BattleRule& rule : rules) {
        if (rule.id == ruleId) {
            return &rule;
        }
    }
    return nullptr;
}

// A row set directly wins over the name. Null when there is neither a row nor a name, or when
// table 47 or the name in it isn't found.
const GameData* Battle::getLocationRow() const {
    if (locationRow != nullptr) {
        return locationRow;
    }
    DataTable* locations = locationName.empty() ? nullptr : DataTables::getTable(47);
    return locations != nullptr ? locations->findByNameSilent(String(locationName.c_str())) : nullptr;
}

// Records an area and returns false when it is refused. For a player with an areaRange above 0,
// the new area is first checked against that player's earlier ones; other callers go straight to
// the capacity check.
bool Battle::placeArea(int32_t ax, int32_t ay, int32_t radius, int32_t playerIndex, int32_t value, int32_t kind) {
    const BattlePlayer* player = getPlayer(playerIndex);
    if (player != nullptr && player->areaRange > 0) {
        // The highest kind among the placed areas of all players, taken before the new one is
        // added. With kinds 1 and 2 of this player elsewhere and a new kind 3, highest is 2: kind
        // 1 is removed and kind 2 stays.
        int32_t highest = 0;
        for (const PlacedArea& area : placedAreas) {
            highest = std::max(highest, area.kind);
        }
        bool add = true;
        // Walks from the back, so that erasing an entry doesn't shift those still to be visited.
        for (size_t i = placedAreas.size(); i-- > 0;) {
            const PlacedArea& area = placedAreas[i];
            if (area.playerIndex != playerIndex) {
                continue;
            }
            if (area.x == ax && area.y == ay) {
                // On the same spot, an area without a positive kind or of the same kind refuses
                // the new one; one of another positive kind gives way to it.
                if (area.kind <= 0 || area.kind == kind) {
                    add = false;
                    continue;
                }
                placedAreas.erase(placedAreas.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (area.kind > 0 && kind > 0 && area.kind != kind && area.kind != highest) {
                placedAreas.erase(placedAreas.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (!add) {
            return false;
        }
    }
    // New areas are appended, so the front entry is the oldest and makes room at the limit.
    if (placedAreas.size() >= kMaxPlacedAreas) {
        placedAreas.erase(placedAreas.begin());
    }
    // The radius is kept squared, in 64 bits; a negative one counts as 0.
    const int64_t r = std::max(0, radius);
    placedAreas.push_back(PlacedArea{playerIndex, value, ax, ay, r * r, kind});
    return true;
}

void Battle::addMapRules() {
    for (const int32_t id : mapRuleIds) {
        addRule(id, true);
    }
}

void Battle::updateRuleTimers() {
    for (size_t i = 0; i < rules.size(); ++i) {
        BattleRule& rule = rules[i];
        if (rule.spawnTimer <= 0) {
            continue;
        }
        // Fires on the call that finds the timer at 1 and leaves it at 0, so the rule spawns once
        // until the timer is set again. A timer of 3 fires on the third call.
        if (rule.spawnTimer-- != 1) {
            continue;
        }
        const int32_t sx = rule.spawnX;
        const int32_t sy = rule.spawnY;
        if (rule.fallingRow != nullptr) {
            if (GameObject* object = createGameObject(rule.fallingRow)) {
                object->setPosition(sx, sy, 0);
                object->owner = -1;
                object->team = -1;
                if (objects.add(object) && object->objectType() == 3) {
                    // Dropped from high above the point (the flight reads heights in thousandths).
                    auto* falling = static_cast<GameObjectType3*>(object);
                    falling->throwTo(sx, sy, kFallStartHeight, sx, sy, 0);
                    falling->launchPoint.z = kFallStartHeight * 1000;
                }
            }
        }
        // The type is checked on the row before the object is created, which is what makes the
        // cast below valid.
        if (rule.guardRow != nullptr && rule.guardRow->objectType() == 0) {
            auto* guard = static_cast<CharacterObject*>(createGameObject(rule.guardRow));
            if (guard != nullptr) {
                guard->setPosition(sx, sy, 0);
                guard->owner = -1;
                guard->team = -1;
                guard->faceRowStartAngle();
                guard->spawnTick = tick;
                const int64_t level = rule.level;
                if (level > 0) {
                    // The level is in thousandths of the row's values, and the result is rounded
                    // to the nearest 1000. Level 1500 with 3000 hit points gives 4500, which
                    // becomes 5000. A level of 0 or less leaves the created character's hit points
                    // and damage as they are.
                    const int64_t hp = ((level * rule.guardRow->hitpoints / 1000 + 500) / 1000) * 1000;
                    guard->hitPoints = guard->maxHitPoints = guard->baseHitPoints =
                        static_cast<int32_t>(std::clamp<int64_t>(hp, 0, 100000000));
                    // Only the part of the level beyond 1000 becomes bonus damage, in steps of 50:
                    // level 1500 with damage 430 gives 215, which becomes 200.
                    guard->bonusDamage = static_cast<int32_t>(
                        std::clamp<int64_t>((((level - 1000) * rule.guardRow->damage / 1000 + 25) / 50) * 50, -1000000, 1000000));
                }
                objects.add(guard);
            }
        }
        if (rule.bonusRow != nullptr) {
            if (GameObject* bonus = createGameObject(rule.bonusRow)) {
                bonus->setPosition(sx, sy, 0);
                bonus->owner = -1;
                bonus->team = -1;
                int64_t value = rule.bonusRow->baseValue;
                if (isGameMode10Or18(gameMode)) {
                    // Worth more the further the big character got; it belongs to the defenders' side.
                    for (const GameObject* object : objects.objects()) {
                        // Relies on the object list holding its characters (type 0) first: the
                        // first other object ends the search.
                        if (object->objectType() != 0) {
                            break;
                        }
                        const auto* c = static_cast<const CharacterObject*>(object);
                        if (c->isAlive() && (c->rowKind() == 1 || c->rowKind() == 16)) {
                            // Only the first living match counts; a modeTotal of 3 adds 1500.
                            value += int64_t{500} * c->modeTotal;
                            break;
                        }
                    }
                    bonus->team = 1;
                }
                const auto v = static_cast<int32_t>(std::clamp<int64_t>(value, -100000000, 100000000));
                if (bonus->objectType() == 2) {
                    static_cast<GameObjectType2*>(bonus)->damage = v;
                    static_cast<GameObjectType2*>(bonus)->secondValue = 0;
                } else if (bonus->objectType() == 3) {
                    static_cast<GameObjectType3*>(bonus)->linkValue = v;
                }
                // onSpawned runs only for an object the list accepted. For an area it sets the
                // start and end ticks and lets a blast strike, so the value must be stored before
                // this.
                if (objects.add(bonus)) {
                    bonus->onSpawned();
                }
            }
        }
    }
}

// Returns false for a tile outside the map. Several traps may be armed on one tile, since nothing
// here looks for an earlier one.
bool Battle::armTrap(int32_t owner, int32_t team, int32_t column, int32_t row, int32_t radius, int32_t value) {
    if (column < 0 || row < 0 || column >= tileMap.width() || row >= tileMap.height()) {
        return false;
    }
    Trap trap;
    trap.owner = owner;
    trap.team = team;
    trap.column = column;
    trap.row = row;
    trap.radius = std::clamp(radius, 0, 3000);
    trap.value = value;
    traps.push_back(trap);
    return true;
}

// Returns true on the one update in which the fuse reaches 0; updateTraps then sets off the
// neighbours and removes the trap. An untriggered trap looks for a shot of its own owner near its
// tile centre.
bool Trap::update(Battle& battle) {
    if (!triggered) {
        const int64_t cx = tileCentre(column);
        const int64_t cy = tileCentre(row);
        for (GameObject* object : battle.objects.projectiles()) {
            const auto* shot = static_cast<ProjectileObject*>(object);
            // Lobbed shots pass over the trap.
            if (shot->row == nullptr || shot->row->kind != 1 || shot->owner != owner || shot->row->groundTargeted) {
                continue;
            }
            // The squared distance is held against the plain sum of the two radii, so a shot has to come
            // very close to the tile centre.
            const int64_t dx = shot->x - cx;
            const int64_t dy = shot->y - cy;
            // With a trap radius of 300 and a hit radius of 100, the shot must be less than 20
            // units from the centre, as 20 * 20 is 400.
            if (dx * dx + dy * dy < int64_t{radius} + shot->row->hitRadius) {
                trigger(battle, shot->damage);
                break;
            }
        }
    }
    // Also reached in the update that has just triggered the trap.
    if (fuse > 0) {
        return --fuse == 0;
    }
    return false;
}

void Trap::trigger(Battle& battle, int32_t blastValue) {
    // A trap goes off once. This ends the chain between neighbours, which would otherwise keep
    // setting each other off and restarting their fuses.
    if (triggered) {
        return;
    }
    if (TileCell* cell = battle.tileMap.cellAtIndex(column + row * battle.tileMap.width())) {
        const std::vector<TileCell*>& placed = battle.tileMap.placedCells();
        // Only a cell on the placed list is destroyed; another tile at this position stays.
        if (std::find(placed.begin(), placed.end(), cell) != placed.end()) {
            cell->destroy();
        }
    }
    // An item of the owner's (the one picked up, else the loadout's first) that names a blast replaces
    // the fixed one.
    const ObjectRow* blastRow = battle.rowCache != nullptr ? battle.rowCache->findByName(17, kTrapBlastRow) : nullptr;
    if (const BattlePlayer* player = battle.getPlayer(owner)) {
        int32_t item = player->pickedItemRow;
        if (item == 0) {
            const Loadout* loadout = player->currentLoadoutEntry();
            item = loadout != nullptr && !loadout->itemRows.empty() ? loadout->itemRows.front() : 0;
        }
        const ObjectRow* itemRow = item != 0 && battle.rowCache != nullptr ? battle.rowCache->find(item) : nullptr;
        const ObjectRow* named = itemRow != nullptr && battle.rowCache != nullptr ? battle.rowCache->find(itemRow->areaRowId) : nullptr;
        if (named != nullptr && named->isBlastKind()) {
            blastRow = named;
        }
    }
    battle.spawnArea(blastRow, tileCentre(column), tileCentre(row), owner, team, blastValue,
                     blastRow != nullptr ? blastRow->baseValue : 0);
    fuse = kTrapFuseAfterTrigger;
    triggered = true;
}

void Battle::updateTraps() {
    // Runs backwards because expired traps are erased on the way. A trap set off by a neighbour at
    // a higher index is updated later in this same pass and loses its first fuse step now; one at
    // a lower index sets off traps that wait for the next pass.
    for (size_t i = traps.size(); i-- > 0;) {
        if (i >= traps.size() || !traps[i].update(*this)) {
            continue;
        }
        // A copy, so that the values stay valid whatever the triggered blasts do to the vector.
        const Trap expired = traps[i];
        for (Trap& other : traps) {
            // Reaches the eight tiles around and the trap's own, for the same team. The expired
            // trap matches too, but its triggered flag makes that call do nothing.
            if (other.team == expired.team && std::abs(other.column - expired.column) <= 1 &&
                std::abs(other.row - expired.row) <= 1) {
                // A chained blast deals the value of the trap that expired, whereas a trap hit by
                // a shot deals the shot's damage.
                other.trigger(*this, expired.value);
            }
        }
        traps.erase(traps.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

GameObjectType2* Battle::spawnArea(const ObjectRow* row, int32_t x, int32_t y, int32_t owner, int32_t team, int32_t damage,
                                   int32_t secondValue) {
    if (row == nullptr || row->objectType() != 2) {
        return nullptr;
    }
    GameObjectType2* area = makeArea(row, x, y, owner, team, damage);
    if (area != nullptr) {
        // Set between making and starting the area, because a blast strikes within startArea.
        area->secondValue = secondValue;
    }
    return startArea(area);
}

// Builds an area that isn't in the battle yet, so a caller can still change its fields before
// handing it to startArea. Null for a row that isn't of type 2; negative damage becomes 0.
GameObjectType2* Battle::makeArea(const ObjectRow* row, int32_t x, int32_t y, int32_t owner, int32_t team, int32_t damage) {
    if (row == nullptr || row->objectType() != 2) {
        return nullptr;
    }
    auto* area = static_cast<GameObjectType2*>(createGameObject(row));
    if (area == nullptr) {
        return nullptr;
    }
    area->setPosition(x, y, 0);
    area->owner = owner;
    area->team = team;
    area->damage = std::max(0, damage);
    area->areaValue = std::max(0, damage);
    return area;
}

GameObjectType2* Battle::startArea(GameObjectType2* area) {
    // Accepts null, so a failed makeArea can be passed straight on. An area the list refuses never
    // gets onSpawned.
    if (area == nullptr || !objects.add(area)) {
        return nullptr;
    }
    area->onSpawned();
    return area;
}

void GameObjectType2::onSpawned() {
    const Battle* b = battle();
    const int32_t t = b != nullptr ? b->tick : 0;
    areaStartTick = t;
    // One tick is 50 ms and the remainder is dropped: 1020 ms lasts 20 ticks.
    areaEndTick = t + (row != nullptr ? std::max(0, row->durationMs) / 50 : 0);
    if (row != nullptr && row->isBlastKind()) {
        strike();
    }
}

// Hits each character in reach once: filters by side, target and distance, deals the damage, then
// pushes, and finally breaks tiles. Does nothing until the area has a manager.
void GameObjectType2::strike() {
    Battle* b = battle();
    if (b == nullptr || manager == nullptr || row == nullptr) {
        return;
    }
    const int32_t radius = row->size;
    CharacterObject* ownerCharacter = b->getPlayerCharacter(owner);
    // Blasts of other kinds deal no damage but still push characters and break tiles.
    const bool dealsDamage = row->kind == 0 || row->kind == 14 || row->kind == 23 || row->kind == 34;
    // The side the blast is on: its owner's overriding team when the owner has one.
    const BattlePlayer* ownerPlayer = b->getPlayer(owner);
    const int32_t side = ownerPlayer != nullptr && ownerPlayer->teamOverride != -1 ? ownerPlayer->teamOverride : team;
    // The list may grow while we strike (deaths leave objects behind): walk a copy.
    const std::vector<CharacterObject*> characters = manager->characters();
    for (CharacterObject* c : characters) {
        if (!c->isAlive() || (side != -1 && c->team == side) || c->spawnProtected) {
            continue;
        }
        // A fixed target limits the blast to that one character and also lifts the untargetable
        // check below, though not the exclusion of row kinds 13 and 19.
        if (fixedTargetId != 0 ? c->id != fixedTargetId : false) {
            continue;
        }
        if (c->rowKind() == 13 || c->rowKind() == 19 || (fixedTargetId == 0 && c->isUntargetable())) {
            continue;
        }
        // The character's own radius less 50 extends the reach: a blast of 300 reaches a character
        // of radius 120 up to 370 from centre to centre.
        const int64_t r = int64_t{radius} + c->getRadius() - 50;
        const int64_t dx = int64_t{c->x} - x;
        const int64_t dy = int64_t{c->y} - y;
        if (r < 0 || std::llabs(dx) > r || std::llabs(dy) > r || dx * dx + dy * dy > r * r) {
            continue;
        }
        // This blast's own tile breaking comes after the loop, so a wall it is about to destroy
        // still shields those behind it.
        if (row->needsLine && !b->tileMap.isLineClear(x, y, c->x, c->y)) {
            continue;
        }
        if (dealsDamage && c != ownerCharacter) {
            // The blast has chosen its targets above (a blast of no team spares no one).
            b->dealDamage(*c, damageTo(*c), owner, Battle::kAnySourceTeam);
        }
        // Perk 46 keeps the owner's blasts of side value 2 from pushing.
        const bool perkStopsPush = side == 2 && ownerPlayer != nullptr && ownerPlayer->perkValue(46, 1) != -1;
        int32_t strength = c != ownerCharacter && !noKnockback && !perkStopsPush ? row->knockback : 0;
        if (strength != 0 && row->falloff > 0) {
            const int64_t d = isqrt64(dx * dx + dy * dy) - row->falloff;
            // Within six times the strength beyond the falloff distance, the push depends on the
            // distance. With strength 200 and falloff 500, a character at 800 gets 300 / 6 = 50,
            // one at 560 gets the minimum 150 / 6 = 25, and one at 200 gets -50. From 1700 on the
            // full 200 applies; exactly at 500 there is no push.
            if (d < 6 * std::llabs(int64_t{strength})) {
                // Inside the falloff distance the push turns into a pull.
                strength = static_cast<int32_t>((signOf(d) * std::max<int64_t>(150, std::llabs(d))) / 6 * signOf(strength));
            }
        }
        // A character the blast has just killed is still pushed.
        if (strength != 0) {
            knockback(*c, x, y, strength, true, false, false, false, 0, false, false, false, 0, 0);
        }
    }
    // Special blocking tiles go too, unless the row or the blast spares them.
    b->tileMap.breakTilesInRadius(x, y, radius, row->breaksTiles || sparesSpecialTiles ? 0 : 1);
}

// The area's plain damage plus, for kind 14, a share of base hit points, so the share doesn't
// shrink as the character loses health. Percentages run from 0 to 1000.
int32_t GameObjectType2::damageTo(const CharacterObject& c) const {
    int64_t share = 0;
    if (row != nullptr && row->kind == 14) {
        // A share of the character's base hit points: the blast's own percentage, else its row's.
        const int64_t percent = std::clamp(modifiers.healthPercent > 0 ? modifiers.healthPercent : row->percent, 0, 1000);
        share = int64_t{std::max(0, c.baseHitPoints)} * percent / 100;
        // The cap holds for the share alone. With damage 500 and 30 percent of 8000, a character
        // on a team takes 2900 and a teamless one 2000 + 500 = 2500.
        if (c.team == -1) {
            share = std::min(share, kTeamlessBlastDamageCap);
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{damage} + share, 0, 10000000));
}

} // namespace ql
