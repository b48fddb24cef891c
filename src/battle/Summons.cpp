/*
 * Settles how many characters of a row may appear from the cap and those the owner already has,
 * then finds a place for each, fills in its fields and adds it to the battle's objects. Callers
 * get the first character made, or null when none was. summonFromCharacter derives the arguments
 * of such a call from the summoning character. Places are drawn from the battle's generator, so
 * changing the number or order of draws shifts later rolls.
 */
#include <algorithm>

#include "battle/Battle.h"
#include "battle/CharacterObject.h"
#include "battle/GameObject.h"
#include "battle/TileMap.h"
#include "core/BattleRandom.h"
#include "core/BitUtils.h"

// Characters that abilities, projectiles and deaths bring into the battle for a player: summoned
// creatures, pets and turrets, placed around a point with the battle's generator.

namespace ql {

namespace {

constexpr int32_t kPlacementAttempts = 20;
constexpr int64_t kSameRowSpacing = 150; // no two summons of one row closer than this

// Counts the owner's characters of the row itself and of the row that it summons in turn. There is
// no test for being alive, so the dead count for as long as they stay listed.
bool countsTowardCap(const CharacterObject& c, const ObjectRow* row, int32_t summonRowId, int32_t owner) {
    return c.owner == owner && c.row != nullptr && (c.row == row || (summonRowId != 0 && c.row->globalId == summonRowId)) &&
           !c.placedByMap && !c.uncounted;
}

} // namespace

CharacterObject* spawnCharacter(const ObjectRow* row, int32_t x, int32_t y, int32_t radius, int32_t count, int32_t cap,
                                int32_t bonus, int32_t extraHitPoints, Battle& battle, int32_t owner, int32_t team,
                                int32_t leaderId, bool replace, int32_t spawnTag, int32_t spawnValue, bool spawnFlag,
                                bool copyOwnerHealth) {
    // The created object is cast to CharacterObject below without a check, so only rows of object
    // type 0 may pass.
    if (row == nullptr || row->objectType() != 0) {
        return nullptr;
    }
    CharacterObject* ownerCharacter = battle.getPlayerCharacter(owner);
    if (row->kind == 18 && (ownerCharacter == nullptr || !ownerCharacter->isAlive())) {
        return nullptr; // a pet needs its living owner
    }
    if (cap > 0) {
        int32_t counted = 0;
        for (const CharacterObject* c : battle.objects.characters()) {
            counted += countsTowardCap(*c, row, row->summonRowId, owner) ? 1 : 0;
        }
        if (replace) {
            // The oldest first: the characters come in id order.
            const std::vector<CharacterObject*> characters = battle.objects.characters();
            // Stops one below the cap: with cap 3 and 3 counted, one character is hit and the loop
            // ends at 2. It walks its own copy of the list, so changes to the battle's list during
            // a hit cannot upset the iteration.
            for (CharacterObject* c : characters) {
                if (counted < cap) {
                    break;
                }
                if (countsTowardCap(*c, row, row->summonRowId, owner)) {
                    // A character that died earlier in this tick still counts and goes first. The kill
                    // is an ordinary hit of its own hit points with no attacker: one that is protected or
                    // shielded lives on, and the count drops all the same.
                    if (c->isAlive()) {
                        battle.takeDamage(*c, -1, c->hitPoints, c->x, c->y, DamageFlags{});
                    }
                    --counted;
                }
            }
        } else {
            // With cap 3 and 2 counted, a request for 4 becomes 1; at or over the cap the result
            // is zero or negative and the call ends below.
            count = std::min(count, cap - counted);
        }
    }
    // Counts come from the data: one call makes at most the battle's bound of characters made at once.
    count = std::min(count, Battle::kMaxSpawnedAtOnce);
    if (count < 1) {
        return nullptr;
    }
    const TileMap& map = battle.tileMap;
    // The lower bound of 101 keeps std::clamp valid on tiny maps, where the upper limit would
    // otherwise fall below the lower one.
    const int32_t maxX = std::max(101, map.widthUnits() - 101);
    const int32_t maxY = std::max(101, map.heightUnits() - 101);
    CharacterObject* first = nullptr;
    for (int32_t n = 0; n < count; ++n) {
        IntPoint place{x, y};
        bool found = false;
        for (int32_t attempt = 0; attempt < kPlacementAttempts && !found; ++attempt) {
            const int32_t angle = battle.random(360);
            // The sine and cosine are scaled by 1024: radius 300 with a cosine of 512 moves x by
            // 150. The 64-bit product cannot overflow.
            IntPoint candidate{std::clamp(x + static_cast<int32_t>(int64_t{radius} * fixedCos(angle) / 1024), 101, maxX),
                               std::clamp(y + static_cast<int32_t>(int64_t{radius} * fixedSin(angle) / 1024), 101, maxY)};
            bool crowded = false;
            for (const CharacterObject* c : battle.objects.characters()) {
                const int64_t dx = int64_t{c->x} - candidate.x;
                const int64_t dy = int64_t{c->y} - candidate.y;
                if (c->row == row && c->isAlive() && dx * dx + dy * dy < kSameRowSpacing * kSameRowSpacing) {
                    crowded = true;
                    break;
                }
            }
            if (map.isSubTileFree(1, candidate.x / 100, candidate.y / 100, false, false) && !crowded) {
                place = candidate;
                found = true;
            } else if (crowded && radius == 0) {
                // At radius 0 each attempt tests the same point, so crowding there could never
                // clear. 151 lies just beyond the spacing of 150, and it stays in force for the
                // remaining attempts and the later characters of this call.
                radius = 151;
            }
        }
        if (!found) {
            place = {x, y};
            // Applies only while the radius is still 0, that is when the point was blocked but not
            // crowded. If no walkable point turns up, the owner's last listed character of kind 0
            // gives the place.
            if (radius == 0) {
                IntPoint walkable;
                if (CharacterObject::findWalkablePoint(1, x, y, map, walkable, false) != 0) {
                    place = walkable;
                } else {
                    for (const CharacterObject* c : battle.objects.characters()) {
                        if (c->owner == owner && c->rowKind() == 0) {
                            place = {c->x, c->y};
                        }
                    }
                }
            }
        }
        auto* c = static_cast<CharacterObject*>(createGameObject(row));
        if (c == nullptr) {
            break;
        }
        c->owner = owner;
        c->team = team;
        c->homeX = place.x;
        c->homeY = place.y;
        if (row->damage > 0 || row->abilities[0].present()) {
            c->bonusDamage += bonus;
        }
        const int32_t hp = saturateToInt32(int64_t{c->maxHitPoints} + extraHitPoints);
        c->hitPoints = c->maxHitPoints = c->baseHitPoints = hp;
        const GameObject* leader = battle.objects.findPositiveId(leaderId);
        // The angle runs from the leader to the place, so the newcomer faces away from its leader.
        const int32_t facing = leader != nullptr ? normalizeAngle(fixedAtan2(place.x - leader->x, place.y - leader->y))
                                                 : (team == 1 ? 90 : 270);
        c->moveAngle = c->facingAngle = facing;
        c->spawnTick = battle.tick;
        c->leaderId = leaderId;
        // Characters made without a cap are marked so that later capped calls leave them out of
        // their count.
        c->uncounted = cap < 1;
        c->isPet = row->kind == 18;
        if (!battle.objects.add(c)) {
            continue;
        }
        c->setPosition(place.x, place.y, row->placementHeight);
        c->summoned = true;
        c->spawnTag = spawnTag;
        c->spawnValue = spawnValue;
        c->spawnFlag = spawnFlag;
        // Only the current hit points are copied; the maximum keeps the value computed above.
        if (copyOwnerHealth && ownerCharacter != nullptr && ownerCharacter->isAlive()) {
            c->hitPoints = ownerCharacter->hitPoints;
        }
        if (first == nullptr) {
            first = c;
        }
    }
    return first;
}

CharacterObject* summonFromCharacter(CharacterObject& character) {
    Battle* b = character.battle();
    if (b == nullptr || character.row == nullptr || character.rowKind() != 0 || b->rowCache == nullptr ||
        character.row->summonRowId == 0) {
        return nullptr;
    }
    const ObjectRow* summon = b->rowCache->find(character.row->summonRowId);
    // With replace false and cap 1, nothing appears while an earlier summon still counts. The
    // summon gains what the character has above its row's hit points: 4200 against 4000 gives 200
    // extra.
    return spawnCharacter(summon, character.x, character.y, 0, 1, 1, 0, character.maxHitPoints - character.row->hitpoints, *b,
                          character.owner, character.team, character.id, false, 0, 0, character.spawnFlag, true);
}

} // namespace ql
