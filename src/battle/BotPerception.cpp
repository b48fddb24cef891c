/*
 * Perception runs as plain scans over the manager's character, object and projectile lists, with
 * nothing cached between calls except the enemy memory. perceiveEnemies feeds noteEnemy, which
 * fills two parallel vectors, one of enemies and one of their countdowns. bestEnemy starts again
 * from the full character list and consults a memory only through the list its caller passes in.
 * Without a battle or manager the scans return early, with null where they have a result.
 */
#include <algorithm>

#include "battle/Battle.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/TileMap.h"
#include "core/BitUtils.h"

// What a bot sees before it decides: enemies in its view window that are not hidden, a short memory of
// them, the most attractive enemy, the nearest objective object and the nearest incoming projectile. No
// random draws; only the memory changes.

namespace ql {

namespace {

// The countdown also runs in the call that sees the enemy, so 4 becomes 3 at once. Left unseen,
// the entry goes 2, 1, 0 and is dropped in the third later call.
constexpr int32_t kEnemyMemory = 4;

bool isVisibleCharacter(const CharacterObject& c) { return !c.inCover || c.revealed || c.carriedItem != nullptr; }

// Each coordinate is divided before subtracting, so positions within one sub-tile count as equal:
// x of 100 and 199 are 0 apart, while 199 and 200 are 1 apart.
int64_t subTileDistanceSquared(const GameObject& a, const GameObject& b) {
    const int64_t dx = int64_t{a.x / 100} - b.x / 100;
    const int64_t dy = int64_t{a.y / 100} - b.y / 100;
    return dx * dx + dy * dy;
}

} // namespace

bool CharacterObject::isUntargetable() const {
    if (isSpinning()) {
        return true;
    }
    // The inDash test has to come first because endDash leaves dashKind at its last value.
    if (inDash && (dashKind == 2 || dashKind == 3 || dashKind == 6 || dashKind == 8 || dashKind == 11 || dashKind == 16)) {
        return true;
    }
    return (row != nullptr && row->carriable) || overWallsPush || invulnerableTicks > 0 || protectTicks > 0;
}

bool CharacterObject::isPlayerSide() const { return rowKind() == 0 || owner != -1; }

bool CharacterObject::flippedView() const {
    const Battle* b = battle();
    return team == 1 && b != nullptr && !isSpecialBattleKind(b->gameMode);
}

// A repeated sighting only restarts the countdown, so an enemy has at most one entry. Both vectors
// must grow and shrink together, as they are matched by index.
void CharacterObject::noteEnemy(CharacterObject* enemy) {
    if (enemy == nullptr || enemy == this) {
        return;
    }
    for (size_t i = 0; i < knownEnemies.size(); ++i) {
        if (knownEnemies[i] == enemy) {
            knownEnemyTicks[i] = kEnemyMemory;
            return;
        }
    }
    knownEnemies.push_back(enemy);
    knownEnemyTicks.push_back(kEnemyMemory);
}

void CharacterObject::perceiveEnemies() {
    const Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return;
    }
    const TileMap& map = b->tileMap;
    const bool flipped = flippedView();
    std::vector<TeamMarker>* markers = const_cast<Battle*>(b)->getTeamMarkers(team);
    for (CharacterObject* c : manager->characters()) {
        if (c == this || !c->isAlive() || c->team == team || c->x == kUnplaced) {
            continue;
        }
        // Teamless characters are remembered only in award modes; bestEnemy applies a different
        // rule to them.
        if (c->team == -1 && !isAwardMode(b->gameMode)) {
            continue;
        }
        if (!map.isInViewWindow(x, y, c->x, c->y, 0, 0, 0, flipped) || !isVisibleCharacter(*c) ||
            !manager->isVisibleTo(map, x, y, markers, c->x, c->y, flipped, team)) {
            continue;
        }
        noteEnemy(c);
    }
    // Going backwards keeps erasing correct, since only entries already visited shift down. An
    // empty list skips the loop.
    for (size_t i = knownEnemies.size(); i-- > 0;) {
        if (--knownEnemyTicks[i] <= 0) {
            knownEnemies.erase(knownEnemies.begin() + static_cast<std::ptrdiff_t>(i));
            knownEnemyTicks.erase(knownEnemyTicks.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// The lowest score wins. Distance and hit points raise it and held points lower it. A kind 0 enemy
// 12 sub-tiles away and within ability range, with 3200 hit points, no held points, no carried
// item and no neverTarget flag, scores 12 + 20 + 20 - 50 = 2.
CharacterObject* CharacterObject::bestEnemy(bool onlyPlayers, bool ignoreSight, bool acceptKnown,
                                            const std::vector<CharacterObject*>& known) {
    // Cleared before the early return, so it ends up true exactly when an enemy is returned.
    targetKnown = false;
    const Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return nullptr;
    }
    const TileMap& map = b->tileMap;
    const bool flipped = flippedView();
    std::vector<TeamMarker>* markers = const_cast<Battle*>(b)->getTeamMarkers(team);
    // With no first ability the range is 0, and an enemy one sub-tile away or farther takes the 30
    // point penalty.
    const int32_t abilityRange = row != nullptr && row->abilities[0].present() ? row->abilities[0].rangeSubTiles : 0;
    CharacterObject* best = nullptr;
    int64_t bestScore = INT64_MAX;
    for (CharacterObject* c : manager->characters()) {
        if (!c->isAlive() || c->team == team || c->rowKind() == 19 || c->rowKind() == 13 || !isVisibleCharacter(*c) ||
            c->spawnProtected || c->isUntargetable() || c->x == kUnplaced) {
            continue;
        }
        if (c->team == -1 && !isZoneMode(b->gameMode) && (c->row == nullptr || c->row->damage <= 0)) {
            continue;
        }
        if (onlyPlayers && !(c->rowKind() == 0 || c->rowKind() == 16 || c->rowKind() == 1 ||
                             (c->row != nullptr && c->row->fighterFlag))) {
            continue;
        }
        if (!map.isInViewWindow(x, y, c->x, c->y, 0, 0, 0, flipped)) {
            continue;
        }
        const int64_t d = isqrt64(subTileDistanceSquared(*this, *c));
        int64_t score = d - c->heldPoints;
        if (c->rowKind() == 6) {
            score += c->hitPoints / 1200;
        } else {
            score += c->hitPoints / 160;
            if (c->rowKind() != 0 && c->rowKind() != 12 && c->rowKind() != 20) {
                score += 20;
            }
        }
        score += c->row != nullptr && c->row->neverTarget ? 20 : 0;
        score += c->carriedItem == nullptr ? 20 : 0;
        score += abilityRange < d ? 30 : 0;
        score -= 50;
        // Sight is tested only for a candidate that would win, and one that fails it leaves
        // bestScore alone, so it cannot shut out a worse but visible enemy. On equal scores the
        // earlier one stays.
        if (score >= bestScore) {
            continue;
        }
        const bool take = ignoreSight || (acceptKnown && std::find(known.begin(), known.end(), c) != known.end()) ||
                          manager->canSee(map, x, y, markers, c->x, c->y, flipped, team);
        if (take) {
            best = c;
            bestScore = score;
            targetKnown = true;
        }
    }
    return best;
}

GameObject* CharacterObject::objectiveObject(const std::vector<const ObjectRow*>& rows, int32_t forTeam) const {
    const Battle* b = battle();
    if (b == nullptr || manager == nullptr || rows.empty()) {
        return nullptr;
    }
    const bool flipped = flippedView();
    GameObject* best = nullptr;
    int64_t bestDistance = INT64_MAX;
    for (GameObject* object : manager->objects()) {
        // Rows are matched by pointer, so the caller must pass the same row objects the battle
        // uses.
        if (std::find(rows.begin(), rows.end(), object->row) == rows.end()) {
            continue;
        }
        const int32_t type = object->objectType();
        bool counts = false;
        if (type == 0) {
            const auto* c = static_cast<const CharacterObject*>(object);
            counts = c->carriedItem == nullptr && !(b->gameMode == 16 && c->team == forTeam);
        } else if (type == 2) {
            counts = !((b->gameMode == 23 || b->gameMode == 26) && object->team != forTeam);
            if (b->gameMode == 17) {
                // A placed map object counts while the team's share of it stays below its part of the mode's
                // objective total; objects the battle did not place always count.
                const auto placed = std::find(b->placedIds.begin(), b->placedIds.end(), object->id);
                if (placed != b->placedIds.end()) {
                    const auto n = static_cast<int32_t>(b->placedIds.size());
                    const auto k = static_cast<int32_t>(placed - b->placedIds.begin());
                    // n is at least 1 here because the id was found. With a total of 90 and three
                    // placed objects, each stops counting once its value reaches 30.
                    counts = counts && b->getPairValue(forTeam != 0, k) < b->objectiveTotal / n;
                }
            }
        } else if (type == 3) {
            const int32_t k = object->row != nullptr ? object->row->kind : 0;
            // Kind 31 counts only for forTeam and while pickup is not blocked, kind 43 only for
            // the same owner.
            counts = !(k == 31 && (object->team != forTeam || pickupBlocked)) && !(k == 43 && object->owner != owner);
        }
        // Type 2 objects qualify from anywhere on the map; the others must be in the view window.
        if (!counts || (type != 2 && !b->tileMap.isInViewWindow(x, y, object->x, object->y, 0, 0, 0, flipped))) {
            continue;
        }
        const int64_t d = subTileDistanceSquared(*this, *object);
        if (d < bestDistance) {
            best = object;
            bestDistance = d;
        }
    }
    return best;
}

// Distance alone decides, whichever way the projectile flies. A negative reach is refused early,
// since squaring would turn it positive.
GameObject* CharacterObject::incomingProjectile(int32_t reach) const {
    if (manager == nullptr || reach < 0) {
        return nullptr;
    }
    GameObject* best = nullptr;
    // The extra 1 lets the strict comparison accept a projectile exactly at reach: for 300, an
    // offset of (180, 240) gives 90000, below 90001.
    int64_t bestDistance = int64_t{reach} * reach + 1;
    for (GameObject* p : manager->projectiles()) {
        const int64_t dx = int64_t{p->x} - x;
        const int64_t dy = int64_t{p->y} - y;
        // This box test is only a first cut; an offset of (300, 300) passes it at reach 300 but
        // fails the circle below.
        if (p->team == team || std::llabs(dx) > reach || std::llabs(dy) > reach) {
            continue;
        }
        const int64_t d = dx * dx + dy * dy;
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace ql
