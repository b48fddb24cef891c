/*
 * Target selection scans the manager's character list once and keeps the lowest squared-distance
 * score, with cheap rejections placed before the sight tests. On its paced turns periodicActions
 * gets a goal from periodicTarget, uses the first ability if canAttack agrees, then orders a move,
 * and also runs autoAbility for characters whose owner is -1. creatureFollow moves the kinds that
 * periodicActions leaves alone, so one character is not steered by both. Positions are in map
 * units, query ranges in hundreds of units and times in battle ticks. The acting methods return
 * early without a battle, and the tick fields they write pace later calls.
 */
#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleObjectManager.h"
#include "battle/BattleUtilities.h"
#include "battle/CharacterObject.h"
#include "battle/GameObject.h"
#include "battle/TileCell.h"
#include "battle/TileMap.h"

// How a character picks and checks its targets, and the small automatic behaviours of creatures: the
// ability use of owner-less characters, the wander of creatures and the follow of pets, and the object a
// dash leaves where it lands.

namespace ql {

namespace {

// Widens to 64 bits before subtracting, so neither the difference nor the squares can overflow for
// 32-bit positions. Callers compare squares and need no root.
int64_t squaredDistanceBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    return dx * dx + dy * dy;
}

// Turns a range in hundreds of units into a squared distance: 35 becomes 3500 units, then
// 12250000. The clamp makes a negative range zero and keeps the square at or below 10^14.
int64_t rangeSquared(int32_t range) {
    const int64_t r = int64_t{std::clamp(range, 0, 100000)} * 100;
    return r * r;
}

// Visible to searchers: out of cover, revealed, carrying an item.
bool outOfHiding(const CharacterObject& c) { return !c.inCover || c.revealed || c.carriedItem != nullptr; }

} // namespace

// True also for the dead and for those about to die, so this says nothing about being a valid
// target. In canSeeTarget it settles the matter alone only when throughCover is set; otherwise a
// clear line is still needed.
bool CharacterObject::isAlwaysVisible() const {
    const int32_t kind = rowKind();
    return kind == 6 || kind == 11 || kind == 12 || kind == 20 || carriedItem != nullptr || !isAlive() ||
           delayedDeathTick > 0 || inDash || revealTicks > 0;
}

// The window includes its far edge: with 20 ticks at tick 100, a hit at tick 80 still counts and
// one at 79 does not. A knockback alone does not reveal a character that sits unrevealed in cover.
bool CharacterObject::isRevealed(int32_t ticks) const {
    const int32_t now = currentTick();
    return (knockedBack && (!inCover || revealed)) || lastHitTick >= now - ticks || lastAttackTick >= now - ticks ||
           lastRevealTick >= now - ticks || revealTicks > 0;
}

// Support is read from the data row: either its projectile carries a positive allyBuff, or the row
// is class 6 with negative regeneration. Without a battle or row cache only the second test can
// succeed.
bool CharacterObject::targetsAllies() const {
    if (row == nullptr) {
        return false;
    }
    const Battle* b = battle();
    const ObjectRow* shot = b != nullptr && b->rowCache != nullptr && row->projectileId != 0 ? b->rowCache->find(row->projectileId)
                                                                                           : nullptr;
    return (shot != nullptr && shot->allyBuff > 0) || (row->characterClass == 6 && row->regeneration < 0);
}

// With throughCover the answer comes from the always-visible rule, a recent reveal (kind 0
// searchers only) or isVisibleTo. Without it, canSee is asked first, and a target marked visible
// gets a second chance through a plain clear-line test.
bool CharacterObject::canSeeTarget(const CharacterObject& other, bool throughCover) const {
    Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return false;
    }
    const bool flipped = flippedView();
    std::vector<TeamMarker>* markers = b->getTeamMarkers(team);
    bool visible = false;
    if (other.isAlwaysVisible()) {
        if (throughCover) {
            return true;
        }
        visible = true;
    } else if (rowKind() == 0) {
        // The 20-tick reveal memory applies only when the searcher is of kind 0; other kinds
        // depend on the map tests.
        const bool revealedNow = other.isRevealed(20);
        if (throughCover) {
            return revealedNow || manager->isVisibleTo(b->tileMap, x, y, markers, other.x, other.y, flipped, team);
        }
        visible = revealedNow;
    } else if (throughCover) {
        return manager->isVisibleTo(b->tileMap, x, y, markers, other.x, other.y, flipped, team);
    }
    if (manager->canSee(b->tileMap, x, y, markers, other.x, other.y, flipped, team)) {
        return true;
    }
    return visible && b->tileMap.isLineClear(x, y, other.x, other.y);
}

// Checks run from cheap to costly: life and team, kind, distance, then sight. alliesOnly flips the
// team rule and also waives the hiding test. A target exactly at the range passes, so range 3
// accepts a distance of 300 units.
bool CharacterObject::canAttack(const CharacterObject& other, int32_t range, bool requireKind0, bool ignoreSight,
                                bool throughCover, bool alliesOnly) const {
    if (!other.isAlive() || (alliesOnly ? other.team != team : other.team == team)) {
        return false;
    }
    if (requireKind0 && other.rowKind() != 0) {
        return false;
    }
    if (squaredDistanceBetween(x, y, other.x, other.y) > rangeSquared(range)) {
        return false;
    }
    // Skips the hiding test as well as the sight test, so a target in cover is accepted here.
    if (ignoreSight) {
        return true;
    }
    return (outOfHiding(other) || alliesOnly) && canSeeTarget(other, throughCover);
}

// Returns the accepted character with the lowest score, or null. Scores start as squared
// distances, and the starting bestScore also caps the search at about 31600 units however large
// the range is.
CharacterObject* CharacterObject::findTarget(const TargetQuery& query) const {
    const Battle* b = battle();
    if (b == nullptr || manager == nullptr) {
        return nullptr;
    }
    bool ignoreSight = query.ignoreSight;
    // In mode 8, a modeTotal of 500 or more drops the sight rules and, for a searcher with owner
    // -1, puts kind 6 targets ahead of everything else.
    const bool modeTotalRule = b->gameMode == 8 && modeTotal >= 500;
    if (modeTotalRule) {
        ignoreSight = true;
    }
    const int64_t reach = rangeSquared(query.range);
    const bool flipped = flippedView();
    const int32_t w = b->tileMap.widthUnits();
    const int32_t h = b->tileMap.heightUnits();
    CharacterObject* best = nullptr;
    int64_t bestScore = 999999999;
    for (CharacterObject* c : manager->characters()) {
        // The searcher itself passes the team rule only as a hurt ally (a healer may pick itself).
        if (c->x == kUnplaced) {
            continue;
        }
        const int32_t kind = c->rowKind();
        // Inside this switch, continue moves on to the next character while break only leaves the
        // switch and lets the candidate through.
        switch (query.filter) {
        case 2: if (kind != 0 && kind != 16 && kind != 1) continue; break;
        case 3: if (kind != 6) continue; break;
        case 4: if (kind == 6) continue; break;
        case 5:
            if (!((c->row != nullptr && c->row->speed > 0) || kind == 7) || isDashKindInSet(*c)) {
                continue;
            }
            break;
        default: break;
        }
        // Allies must be of kind 0 and below full health, unless anyHealth asks for healthy ones
        // too.
        if (query.alliesOnly) {
            if (c->team != team || kind != 0 || (c->hitPoints >= c->maxHitPoints && !query.anyHealth)) {
                continue;
            }
        } else if (c->team == team) {
            continue;
        }
        if (!c->isAlive() || (c->isStatic && c->team == -1) || (c->row != nullptr && c->row->neverTarget) || kind == 19 ||
            kind == 13 || c->isUntargetable() ||
            c->spawnProtected) {
            continue;
        }
        if (!(outOfHiding(*c) || rowKind() == 6 || query.alliesOnly)) {
            continue;
        }
        if (!ignoreSight && !b->tileMap.isInViewWindow(x, y, c->x, c->y, 0, 0, 0, flipped)) {
            continue;
        }
        // Reach is tested on the true distance, before any penalty below, so a penalty changes the
        // preference and never the range.
        int64_t score = squaredDistanceBetween(x, y, c->x, c->y);
        if (score > reach) {
            continue;
        }
        // For searchers with owner -1, targets of other kinds than 0 cost extra: 360000 is 600
        // squared, 1440000 is 1200 squared. A kind 7 target at 300 units scores 450000 and loses
        // to a kind 0 target at 600 units, which scores 360000.
        if (owner == -1 && kind != 0) {
            if (modeTotalRule && kind == 6) {
                score = 0;
            } else {
                score += rowKind() == 16 || rowKind() == 1 ? 1440000 : 360000;
            }
        }
        // Ties keep the character found earlier in the list. Testing the score here spares the
        // costlier sight and line tests for candidates that could not win anyway.
        if (score >= bestScore) {
            continue;
        }
        if (!ignoreSight && !canSeeTarget(*c, query.throughCover)) {
            continue;
        }
        if (query.exclude != nullptr &&
            std::find(query.exclude->begin(), query.exclude->end(), c->id) != query.exclude->end()) {
            continue;
        }
        if (query.clearLines) {
            // Requires a clear line from four points 200 units around the searcher, not just from
            // its centre. The points are clamped into the map, and the inner max keeps the clamp
            // bounds in order on a tiny map.
            const IntPoint from[4] = {{x + 200, y}, {x - 200, y}, {x, y + 200}, {x, y - 200}};
            bool clear = true;
            for (const IntPoint& p : from) {
                clear = clear && b->tileMap.isLineClear(std::clamp(p.x, 1, std::max(1, w - 2)),
                                                        std::clamp(p.y, 1, std::max(1, h - 2)), c->x, c->y);
            }
            if (!clear) {
                continue;
            }
        }
        best = c;
        bestScore = score;
    }
    return best;
}

void CharacterObject::autoAbility() {
    Battle* b = battle();
    if (b == nullptr || row == nullptr || !row->abilities[0].present() || firstBlockingAbility() != nullptr) {
        return;
    }
    TargetQuery query;
    query.range = 35;
    query.clearLines = true;
    const CharacterObject* p = findTarget(query);
    const int32_t now = b->tick;
    // At least 120 ticks must pass between uses and 20 after spawning.
    if (p == nullptr || now < lastAbilityTick + 120 || now < spawnTick + 20) {
        return;
    }
    const int32_t w = b->tileMap.widthUnits();
    const int32_t h = b->tileMap.heightUnits();
    const int32_t px = std::clamp(p->x + b->nextInRange(-100, 100), 1, std::max(1, w - 2));
    const int32_t py = std::clamp(p->y + b->nextInRange(-100, 100), 1, std::max(1, h - 2));
    const uint8_t options[4] = {1, 1, 1, 1};
    // The tick is stored only on success, so a refused use may be tried again on the next call
    // without waiting.
    if (useAbilityOfType(2, nullptr, nullptr, nullptr, px, py, true, options)) {
        lastAbilityTick = now;
    }
}

// creatureFollow skips this same set of kinds and the same flag; keep the two in step when adding
// a kind, or both will give it move orders.
bool CharacterObject::hasPeriodicActions() const {
    const int32_t kind = rowKind();
    return row != nullptr && (kind == 3 || kind == 8 || kind == 11 || kind == 12 || kind == 20 || row->kind15Flag);
}

// Sight is ignored here because this picks where to go, not what may be hit; periodicActions
// applies canAttack before using an ability. The kind 20 branch reads manager directly, so callers
// must have checked it.
CharacterObject* CharacterObject::periodicTarget(int32_t wholeMap) const {
    const int32_t kind = rowKind();
    TargetQuery query;
    query.ignoreSight = true;
    query.throughCover = true;
    query.alliesOnly = targetsAllies();
    query.range = wholeMap;
    if (kind == 8) {
        query.range = 24;
        return findTarget(query);
    }
    if (kind == 20) {
        // Its last attacker anywhere on the map, else the player character nearest to its home.
        if (lastAttackerIndex >= 0) {
            for (CharacterObject* c : manager->characters()) {
                if (c->owner == lastAttackerIndex) {
                    if (c->isAlive() && c->rowKind() == 0 && !c->inCover) {
                        return c;
                    }
                    // Only the first character with the attacker's index is considered; if it is
                    // dead, hidden or not of kind 0, the search falls through to the home area.
                    break;
                }
            }
        }
        CharacterObject* nearest = nullptr;
        // This is 500 units squared, measured from home rather than from the current position. The
        // comparison accepts equals, so the later of two equally near characters wins.
        int64_t best = 250000;
        for (CharacterObject* c : manager->characters()) {
            const int64_t dx = int64_t{c->x} - homeX;
            const int64_t dy = int64_t{c->y} - homeY;
            if (c != this && c->rowKind() == 0 && dx * dx + dy * dy <= best) {
                nearest = c;
                best = dx * dx + dy * dy;
            }
        }
        return nearest;
    }
    // Filter 3 lets only kind 6 characters through, and they must be on another team.
    if (kind == 12) {
        query.filter = 3;
        query.alliesOnly = false;
    }
    if (kind == 3 && battle() != nullptr && battle()->gameMode == 29) {
        // The nearest player character or kind-21 character out of cover (the first of equals), when it
        // is near enough; else the last kind-21 character, whatever its state.
        CharacterObject* nearest = nullptr;
        CharacterObject* fallback = nullptr;
        int64_t best = INT64_MAX;
        for (CharacterObject* c : manager->characters()) {
            const int32_t k = c->rowKind();
            if (k == 21) {
                fallback = c;
            }
            if (c == this || !c->isAlive() || (k != 0 && k != 21) || c->inCover) {
                continue;
            }
            const int64_t d = squaredDistanceBetween(x, y, c->x, c->y);
            if (d < best) {
                nearest = c;
                best = d;
            }
        }
        const int64_t limit = row != nullptr ? int64_t{row->rangeSubTiles} * 300 : 0;
        return nearest != nullptr && best < limit ? nearest : fallback;
    }
    return findTarget(query);
}

void CharacterObject::periodicActions() {
    Battle* b = battle();
    // nextThinkTick holds the tick of the last run, so a run at tick 100 allows the next one at
    // 111.
    if (b == nullptr || manager == nullptr || !hasPeriodicActions() || b->tick <= nextThinkTick + 10 ||
        b->endCheckPaused) {
        return;
    }
    const int32_t now = b->tick;
    const int32_t kind = rowKind();
    const int32_t w = b->tileMap.widthUnits();
    const int32_t h = b->tileMap.heightUnits();
    // Towards (px, py), off by up to 300 units each way (kind 12 exactly there).
    const auto moveNear = [&](int32_t px, int32_t py, bool scatter) {
        if (scatter) {
            px += b->nextInRange(-300, 300);
            py += b->nextInRange(-300, 300);
        }
        moveTo(std::clamp(px, 1, std::max(1, w - 2)), std::clamp(py, 1, std::max(1, h - 2)), false, 0);
    };
    // Twice the map height in hundreds of units: a height of 9000 gives 180, which is 18000 units.
    const int32_t wholeMap = 2 * (h / 100);
    if (CharacterObject* p = periodicTarget(wholeMap)) {
        const AbilityRowInfo* first = firstAbility();
        const ObjectRow* abilityShot = first != nullptr && b->rowCache != nullptr ? b->rowCache->find(first->projectileId) : nullptr;
        // The target was chosen without regard to sight, so it is checked again for range and,
        // except for kind 6, for visibility. The move that follows is ordered whether or not the
        // ability was used.
        if (first != nullptr && !abilities.empty() && abilities[0].cooldown <= 0 &&
            canAttack(*p, first->rangeSubTiles, false, kind == 6, abilityShot != nullptr && abilityShot->aimed, targetsAllies())) {
            useAbility(first, p->x, p->y, false, false);
        }
        moveNear(p->x, p->y, kind != 12);
    } else {
        // A supporter goes to an ally out of its reach; a guard goes home; a supporter with nobody to go to
        // (or already in reach) stands.
        CharacterObject* ally = nullptr;
        if (targetsAllies()) {
            TargetQuery query;
            query.range = wholeMap;
            query.ignoreSight = query.throughCover = true;
            // periodicTarget accepts only hurt allies for a supporter, so reaching this point may
            // just mean that nobody is hurt. anyHealth then finds the nearest ally to stay near.
            query.alliesOnly = query.anyHealth = true;
            ally = findTarget(query);
            const ObjectRow* shot = rowProjectile();
            // The extra 2 adds 200 units of slack. An ally in range but not visible still counts
            // as out of reach and is approached, unless this is kind 6.
            if (ally != nullptr && canAttack(*ally, row->rangeSubTiles + 2, false, kind == 6, shot != nullptr && shot->aimed, true)) {
                ally = nullptr;
            }
        }
        if (ally != nullptr) {
            moveNear(ally->x, ally->y, true);
        } else if (kind == 20) {
            moveNear(homeX, homeY, true);
        } else if (targetsAllies() && !isBusy()) {
            // Setting both ticks just before now ends the current movement.
            startTick = arrivalTick = now - 1;
        }
    }
    if (owner == -1) {
        autoAbility();
    }
    nextThinkTick = now;
}

void CharacterObject::creatureFollow() {
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return;
    }
    // The test uses the value before the decrement: after a reset to 20, nineteen calls only count
    // down and the twentieth acts.
    const int32_t before = wanderCountdown--;
    const int32_t kind = rowKind();
    if (before > 1 || kind == 3 || kind == 11 || kind == 8 || kind == 12 || kind == 20 || row->kind15Flag) {
        return;
    }
    const int32_t w = b->tileMap.widthUnits();
    const int32_t h = b->tileMap.heightUnits();
    const auto clampX = [&](int32_t v) { return std::clamp(v, 1, std::max(1, w - 2)); };
    const auto clampY = [&](int32_t v) { return std::clamp(v, 1, std::max(1, h - 2)); };
    // A leader id of 0 means no leader, and an id that no longer resolves is treated the same way,
    // so the creature goes back to wandering.
    const GameObject* leader = leaderId != 0 && manager != nullptr ? manager->findPositiveId(leaderId) : nullptr;
    if (leader == nullptr) {
        const int32_t span = kind == 5 ? 3000 : 300;
        const int32_t dx = b->rng.next(2 * span + 1) - span;
        const int32_t dy = b->rng.next(2 * span + 1) - span;
        moveTo(clampX(x + dx), clampY(y + dy), false, 0);
    } else if (kind == 2) {
        const TileCell* cell = b->tileMap.getCell(leader->x / 300, leader->y / 300);
        const bool cover = cell != nullptr && cell->hides;
        // Cells are 300 units wide, so the spread is half a cell beside a leader in a hiding cell
        // and one and a half cells in the open. A null cell counts as open.
        const int32_t span = cover ? 150 : 450;
        const int32_t dx = b->rng.next(2 * span + 1) - span;
        const int32_t dy = b->rng.next(2 * span + 1) - span;
        if (cover) {
            botMove(clampX(leader->x + dx), clampY(leader->y + dy), false, true, false, false);
        } else {
            moveTo(clampX(leader->x + dx), clampY(leader->y + dy), false, 0);
        }
    }
    wanderCountdown = 20;
}

// Needs inDash still set and x, y already at the landing point, since the object is placed there.
void CharacterObject::landDash() {
    Battle* b = battle();
    if (b == nullptr || !inDash || dashLandingRow == nullptr) {
        return;
    }
    GameObject* object = createGameObject(dashLandingRow);
    if (object == nullptr) {
        return;
    }
    object->setPosition(x, y, 0);
    object->owner = owner;
    object->team = team;
    // Whatever lands gets the dash's modifiers, its damage pair and the character as its creator.
    if (object->objectType() == 1) {
        auto* shot = static_cast<ProjectileObject*>(object);
        shot->modifiers = dashModifiers;
        shot->damage = dashDamage[0];
        shot->charge = dashDamage[1];
        shot->shooterId = id;
    } else if (object->objectType() == 2) {
        auto* area = static_cast<GameObjectType2*>(object);
        area->modifiers = dashModifiers;
        area->damage = dashDamage[0];
        area->secondValue = dashDamage[1];
        area->sourceKind = 2;
        area->sourceObject = this;
    } else if (object->objectType() == 3) {
        auto* placed = static_cast<GameObjectType3*>(object);
        placed->modifiers = dashModifiers;
        placed->damage = dashDamage[0];
        placed->charge = dashDamage[1];
        placed->sourceObject = this;
    }
    // Everything above is filled in before the object joins the battle, so onSpawned sees its
    // final position, team and damage. It runs only if the add succeeds.
    if (b->objects.add(object)) {
        object->onSpawned();
    }
}

} // namespace ql
