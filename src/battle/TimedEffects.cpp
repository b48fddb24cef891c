#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/CharacterObject.h"
#include "core/BitUtils.h"

// Effects that act over time on a character: damage every second, healing every second, a damage boost
// taken away at the end, and a shot at the nearest enemy when an effect ends.

namespace ql {

namespace {

constexpr int32_t kEffectPeriod = 20; // ticks: one second

} // namespace

ProjectileObject* fireProjectile(CharacterObject& from, const ObjectRow* shot, int32_t aimX, int32_t aimY, int32_t damage) {
    Battle* b = from.battle();
    if (b == nullptr || from.manager == nullptr) {
        return nullptr;
    }
    ProjectileObject* projectile = fireProjectile(-1, -1, &from, from, shot, aimX, aimY, damage, 0, 0, false, 0, *b, 0, 1);
    if (projectile != nullptr) {
        projectile->takeFiringValues();
        projectile->fastForward();
    }
    return projectile;
}

IntPoint spreadAimPoint(int32_t fromX, int32_t fromY, const ObjectRow& shot, int32_t aimX, int32_t aimY, int32_t spread,
                        bool perpendicularSpread, Battle& battle) {
    const ObjectRow* row = &shot;
    const int64_t dx = int64_t{aimX} - fromX;
    const int64_t dy = int64_t{aimY} - fromY;
    const int32_t d = static_cast<int32_t>(std::clamp<int64_t>(isqrt64(dx * dx + dy * dy), 0, INT32_MAX));
    // The spread distance: fixed for a fixed-range row, else grown with the distance to the aim (at least
    // the row's least distance for a shot at the ground).
    const int64_t over = row->groundTargeted && d < row->minSprayDistance ? row->minSprayDistance : d;
    const int64_t s = std::min<int64_t>(row->fixedSpray ? int64_t{std::abs(spread)} * 3 : int64_t{std::abs(spread)} * over / 300,
                                        1000000);
    if (s >= 3) {
        int64_t px = aimX;
        int64_t py = aimY;
        if (perpendicularSpread) {
            int32_t sx = static_cast<int32_t>(-dy);
            int32_t sy = static_cast<int32_t>(dx);
            if (scaleToLength(sx, sy, static_cast<int32_t>(s)) != 0) {
                px += spread < 0 ? -sx : sx;
                py += spread < 0 ? -sy : sy;
            }
        } else {
            const int32_t n = static_cast<int32_t>(s);
            px += 2 * int64_t{battle.random(n)} - (n - 1); // x first
            py += 2 * int64_t{battle.random(n)} - (n - 1);
        }
        if (row->groundTargeted && battle.tileMap.width() > 0) {
            aimX = static_cast<int32_t>(std::clamp<int64_t>(px, 1, std::max(1, battle.tileMap.widthUnits() - 2)));
            aimY = static_cast<int32_t>(std::clamp<int64_t>(py, 1, std::max(1, battle.tileMap.heightUnits() - 2)));
        } else {
            // Only the direction changes: the aim keeps its distance.
            int32_t vx = static_cast<int32_t>(std::clamp<int64_t>(px - fromX, -1000000, 1000000));
            int32_t vy = static_cast<int32_t>(std::clamp<int64_t>(py - fromY, -1000000, 1000000));
            // (A deviation back onto the source leaves no direction: the aim is the source itself.)
            scaleToLength(vx, vy, d);
            aimX = fromX + vx;
            aimY = fromY + vy;
        }
    }
    return {aimX, aimY};
}

ProjectileObject* fireProjectile(int32_t startX, int32_t startY, GameObject* owner, GameObject& source, const ObjectRow* row,
                                 int32_t aimX, int32_t aimY, int32_t damage, int32_t charge, int32_t spread,
                                 bool perpendicularSpread, int32_t speedAdjust, Battle& battle, int32_t launchTag,
                                 int32_t attackKind) {
    if (row == nullptr) {
        return nullptr;
    }
    if (owner != nullptr && owner->owner >= 0) {
        if (BattlePlayer* player = battle.getPlayer(owner->owner)) {
            player->addToCounter(damage / -5); // every shot lowers the running counter by a fifth of its damage
        }
    }
    GameObject* made = createGameObjectOfType(row, 1);
    if (made == nullptr || made->objectType() != 1) {
        // A row of another kind has been reported by createGameObjectOfType; its object is no projectile,
        // so nothing is fired.
        delete made;
        return nullptr;
    }
    auto* projectile = static_cast<ProjectileObject*>(made);
    projectile->owner = source.owner;
    projectile->team = source.team;
    const IntPoint aim = spreadAimPoint(source.x, source.y, *row, aimX, aimY, spread, perpendicularSpread, battle);
    aimX = aim.x;
    aimY = aim.y;
    projectile->setPosition(source.x, source.y, 0);
    projectile->launchTag = launchTag;
    if (!battle.objects.add(projectile)) {
        return nullptr;
    }
    projectile->launch(startX, startY, owner, source, aimX, aimY, battle.tick, damage, charge, speedAdjust, attackKind);
    return projectile;
}

bool DamageOverTime::tick(CharacterObject& character) {
    const int32_t before = countdown;
    --countdown;
    if (before > 1) {
        return false;
    }
    if (Battle* b = character.battle()) {
        // The effect's hit gets through while the character cannot be targeted; it records its attacker
        // and a direction (from the map's corner: the effect has no position of its own).
        DamageFlags flags;
        flags.ignoreUntargetable = true;
        flags.superCharge = superCharge;
        flags.recordDirection = true;
        flags.recordAttacker = true;
        GameObject* attacker = character.manager != nullptr ? character.manager->findPositiveId(attackerId) : nullptr;
        b->takeDamage(character, attackerIndex, damage, charge, attacker, 0, 0, nullptr, flags);
    }
    countdown = kEffectPeriod;
    const int32_t left = repetitions;
    --repetitions;
    return left < 2;
}

bool TimedEffect::tick(CharacterObject& character) {
    --remaining;
    Battle* b = character.battle();
    if (kind == 9 && remaining % kEffectPeriod == 0 && b != nullptr) {
        b->heal(character, value, amount, value >= 0 && value != character.owner, sourceRow);
    }
    if (remaining <= 0) {
        end(character);
    }
    if (kind == 2 && remaining + 1 == startValue && character.damageBonusPercent < value) {
        character.damageBonusPercent += value;
    }
    return remaining <= 0;
}

void TimedEffect::end(CharacterObject& character) {
    Battle* b = character.battle();
    if (kind == 2) {
        character.damageBonusPercent = std::max(0, character.damageBonusPercent - value);
        return;
    }
    if (kind != 13 || b == nullptr || character.manager == nullptr || b->rowCache == nullptr) {
        return;
    }
    CharacterObject* best = nullptr;
    int64_t bestDistance = int64_t{range} * range;
    for (CharacterObject* other : character.manager->characters()) {
        if (other == &character || !other->isAlive() || other->team == team || other->isUntargetable() ||
            other->spawnProtected || other->rowKind() == 13 || other->rowKind() == 19) {
            continue;
        }
        const int64_t dx = int64_t{other->x} - character.x;
        const int64_t dy = int64_t{other->y} - character.y;
        const int64_t d = dx * dx + dy * dy;
        if (d < bestDistance) {
            best = other;
            bestDistance = d;
        }
    }
    if (best == nullptr) {
        return;
    }
    // The shot leaves the character, fired by the effect's player's character with the effect's damage and
    // charge; its hits do not count for the statistics while its no-stats value is set.
    CharacterObject* shooter = b->getPlayerCharacter(playerIndex);
    if (ProjectileObject* shot = fireProjectile(-1, -1, shooter, character, b->rowCache->find(projectileRowId), best->x,
                                                best->y, amount, value, 0, false, 0, *b, 0, 1)) {
        shot->owner = playerIndex;
        shot->team = team;
        shot->targetId = best->id;
        shot->noStatsValue = damageBonus + 1;
    }
}

void CharacterObject::tickEffects() {
    for (size_t i = 0; i < damageOverTime.size() && isAlive();) {
        if (damageOverTime[i].tick(*this)) {
            damageOverTime.erase(damageOverTime.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < timedEffects.size() && isAlive();) {
        if (timedEffects[i].tick(*this)) {
            timedEffects.erase(timedEffects.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Battle::linkedObjectDamageTick(int32_t index) {
    const std::vector<CharacterObject*> characters = objects.characters();
    // Counters of characters that left the battle go with them.
    std::erase_if(linkedDamageCounters, [&](const LinkedDamageCounter& counter) {
        return counter.index == index && std::none_of(characters.begin(), characters.end(), [&](const CharacterObject* c) {
                   return c->id == counter.characterId;
               });
    });
    for (CharacterObject* c : characters) {
        if (c->row == nullptr || !c->row->exempt) {
            continue;
        }
        // A grounded exempt object stands in the other teams' way: their routes go round a 300-unit disc
        // around it (its own team's do not).
        if (c->row->exemptGround && c->isAlive()) {
            tileMap.markDisc(c->x, c->y, 300, c->team);
        }
        auto it = std::find_if(linkedDamageCounters.begin(), linkedDamageCounters.end(), [&](const LinkedDamageCounter& counter) {
            return counter.index == index && counter.characterId == c->id;
        });
        if (it == linkedDamageCounters.end()) {
            linkedDamageCounters.push_back({index, c->id, -1, -1});
            it = linkedDamageCounters.end() - 1;
        }
        CharacterObject* linked = c->carriedItem;
        if (linked == nullptr) {
            it->linkedId = -1;
            it->ticks = -1;
            continue;
        }
        if (it->linkedId != linked->id) {
            it->linkedId = linked->id;
            it->ticks = 0;
        }
        if (++it->ticks >= kEffectPeriod) {
            it->ticks = 0;
            DamageFlags flags;
            flags.recordAttacker = true;
            flags.recordDirection = true;
            takeDamage(*linked, -1, 1000, 0, nullptr, c->x, c->y, nullptr, flags);
        }
    }
}

} // namespace ql
