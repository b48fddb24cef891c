/*
 * Runs placed objects one battle tick at a time. tick() holds an object back until its revealTick,
 * moves it with whatever it is attached to, then hands it by row kind to spawnerStep, a small
 * chain countdown or waitingStep, and last counts down its lifetime. spawnerStep keeps the
 * schedule and dropObjects turns it into new objects, whose launch and landing points flightStep
 * reads later. waitingStep flies an object, arms it on a character, burns the fuse and calls act.
 * The pair armed and fuse is the shared end state: expire sets it and shouldRemove reads it, so
 * ending an object only marks it.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "battle/Battle.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"
#include "battle/PathFinder.h"
#include "core/BattleRandom.h"
#include "core/BitUtils.h"

// The placed objects of table 18: spawners that drop further objects on a schedule, thrown objects that
// fly in an arc to their landing point, and pick-ups and traps that arm on a character and act when their
// fuse runs out. The row kind selects the behaviour. Integer arithmetic only.

namespace ql {

namespace {

// The last tick a spawner may hold as its next drop; spawnerStep ends the schedule when the next
// one would lie beyond it.
constexpr int32_t kMaxSpawnTick = 16383;

// A tick worked out in 64 bits, kept to the range of a tick field (beyond it the tick never comes).
int32_t saturatedTick(int64_t tick) {
    return static_cast<int32_t>(std::clamp<int64_t>(tick, INT32_MIN, INT32_MAX));
}

bool objectKindOneOf(int32_t k, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), k) != set.end(); }

// Kinds whose armed fuse runs on even when the target is gone, and that arm on more than players.
bool isFuseKind(int32_t k) { return objectKindOneOf(k, {6, 12, 14, 25, 33, 41}); }
bool isSpawnerKind(int32_t k) { return objectKindOneOf(k, {5, 7, 8, 11, 13, 24}); }

// A missing object or row gives 0, which is also a kind that armOnNearest handles, so 0 alone does
// not prove that there is a row.
int32_t rowKindOf(const GameObject* object) { return object != nullptr && object->row != nullptr ? object->row->kind : 0; }

bool isAliveObject(const GameObject* object) { return object != nullptr && object->isAlive(); }

// The facing of a character (the direction it looks, in degrees); other objects face 0.
int32_t facingOf(const GameObject* object) {
    // The type test must come first, since only objects of type 0 may be cast to CharacterObject.
    return object != nullptr && object->objectType() == 0 ? static_cast<const CharacterObject*>(object)->facingAngle : 0;
}

} // namespace

// The remainder keeps the sign of a, so negative angles need one more turn: -30 gives -30 and then
// 330. The result is in 0 to 359.
int32_t normalizeAngle(int32_t a) {
    const int32_t r = a % 360;
    return r < 0 ? r + 360 : r;
}

// Blends along the shorter way round by moving b a full turn when the gap is over 180. From 350 to
// 10 at 500 permille, b becomes 370, the blend is 360 and the result 0. A gap of exactly 180 is
// left as it is.
int32_t lerpAngle(int32_t a, int32_t b, int32_t permille) {
    a = normalizeAngle(a);
    b = normalizeAngle(b);
    if (b - a > 180) {
        b -= 360;
    } else if (a - b > 180) {
        b += 360;
    }
    const int64_t blended = (int64_t{b} * permille + int64_t{a} * (1000 - permille)) / 1000;
    return normalizeAngle(static_cast<int32_t>(blended % 360));
}

GameObjectType3::GameObjectType3(const ObjectRow* newRow) : GameObject(newRow) {
    if (row == nullptr) {
        return;
    }
    // Kind 32 starts with its fuse filled but not armed, so the fuse does not burn until something
    // arms it.
    if (row->kind == 32) {
        fuse = row->fuseMs;
    }
    // For kind 14 the row's fuse time is the length of the flight; armOnNearest therefore gives it
    // a fuse of only 50, a single step.
    if (row->kind == 14) {
        flightLeft = flightTotal = row->fuseMs;
    }
    if (row->lifetimeTicks > 0) {
        lifetime = row->lifetimeTicks;
    }
}

// Puts back fixed starting values and does not read the row, so the fuse, flight time and lifetime
// that the constructor took from it are overwritten here.
void GameObjectType3::reset() {
    GameObject::reset();
    attackKind = spawnTick = damage = charge = 0;
    sourceObject = nullptr;
    modifiers = AttackModifiers{};
    armed = false;
    // Flight time falls by 50 a tick, so 750 lasts 15 ticks; the armDelay of 250 below lasts 5.
    flightLeft = flightTotal = 750;
    fuse = 0;
    visibilityCap = 0;
    target = link = nullptr;
    linkValue = 0;
    launchPoint = landPoint = IntVector3();
    revealTick = 0;
    // 1 marks a schedule that has not been worked out yet; spawnerStep fills it in on its first
    // call.
    nextSpawnTick = 1;
    lastSpawnTick = 0;
    armDelay = 250;
    active = true;
    teamMark = -1;
    chainState = chainCount = cycleFactor = cycleLength = cycleEnd = 0;
    chainNext = nullptr;
    attachedTo = nullptr;
    attachAngle = attachDistance = 0;
    announce = linkedCharacter = nullptr;
    announced = false;
    lifetime = activeTicks = 0;
    spare = 1;
}

// A burnt-out fuse counts only while armed, because an unarmed object normally rests with a fuse
// of 0. Kind 29 stays even after its fuse has run out.
bool GameObjectType3::shouldRemove() const { return armed && fuse <= 0 && rowKindOf(this) != 29; }

// Clears each pointer to the departing object, as a later tick would otherwise read through it.
// Clearing link also has an effect: a kind-43 object without a living link expires in its next
// waitingStep.
void GameObjectType3::onObjectRemoved(GameObject* removed, int32_t removedId) {
    (void)removedId;
    if (target == removed) {
        target = nullptr;
        // Losing the target disarms an ordinary object, which may then arm on someone else; fuse
        // kinds burn on without one.
        if (!isFuseKind(rowKindOf(this))) {
            armed = false;
        }
    }
    if (link == removed) {
        link = nullptr;
    }
    if (sourceObject == removed) {
        sourceObject = nullptr;
    }
    if (announce == removed) {
        announce = nullptr;
    }
    if (linkedCharacter == removed) {
        linkedCharacter = nullptr;
    }
    if (chainNext == removed) {
        chainNext = nullptr;
    }
    if (attachedTo == removed) {
        attachedTo = nullptr;
    }
}

// Keeps the present offset as a distance and an angle relative to the target's facing, so the
// object swings round as the target turns. An offset at 90 degrees from a character facing 30 is
// stored as 60; once the character faces 120, tick() places it at 180.
void GameObjectType3::attachTo(GameObject* target) {
    attachedTo = target;
    if (target == nullptr) {
        return;
    }
    const int64_t dx = int64_t{x} - target->x;
    const int64_t dy = int64_t{y} - target->y;
    // The cap keeps the product with the 1024-scaled sine and cosine in tick() within 32 bits:
    // 100000 * 1024 is 102400000.
    attachDistance = static_cast<int32_t>(std::min<int64_t>(isqrt64(dx * dx + dy * dy), 100000));
    attachAngle = normalizeAngle(fixedAtan2(static_cast<int32_t>(dx), static_cast<int32_t>(dy)) - facingOf(target));
}

// Returns the last object placed, or null when none was. The check for object type 3 is what makes
// the casts to GameObjectType3 further down valid.
GameObjectType3* spawnAreaObjects(const ObjectRow* row, int32_t x, int32_t y, int32_t count, int32_t limit,
                                  int32_t playerIndex, int32_t team, Battle& battle, int32_t damage, int32_t charge,
                                  GameObject* sourceObject, int32_t attackKind) {
    if (row == nullptr || row->objectType() != 3 || count <= 0) {
        return nullptr;
    }
    // Counts the player's type 3 objects of whatever row, not just those of the row being placed.
    int32_t owned = 0;
    for (GameObject* object : battle.objects.objects()) {
        owned += object->objectType() == 3 && object->owner == playerIndex ? 1 : 0;
    }
    // Expires objects in list order until one fewer than the limit is left: with 4 owned and a
    // limit of 3, two go. A limit below 1 counts as 1. Expiring only marks them, so the list does
    // not change under the loop.
    for (GameObject* object : battle.objects.objects()) {
        if (owned < std::max(limit, 1)) {
            break;
        }
        if (object->objectType() == 3 && object->owner == playerIndex) {
            static_cast<GameObjectType3*>(object)->expire();
            --owned;
        }
    }
    const int32_t w = battle.tileMap.widthUnits();
    const int32_t h = battle.tileMap.heightUnits();
    GameObjectType3* last = nullptr;
    for (int32_t n = 0; n < std::min(count, Battle::kMaxSpawnedAtOnce); ++n) {
        IntPoint at{x, y};
        int32_t radius = 0;
        // The radius starts at 0, so tries fall on the requested point itself; once that is free
        // but crowded, later ones fall on a circle of radius 200. If all 50 fail, the object is
        // put at x, y unchecked.
        for (int32_t attempt = 0; attempt < 50; ++attempt) {
            const int32_t angle = battle.rng.next(360);
            const IntPoint candidate{std::clamp(x + fixedRotateSecond(radius, 0, angle), 1, std::max(1, w - 2)),
                                     std::clamp(y + fixedRotate(radius, 0, angle), 1, std::max(1, h - 2))};
            if (!battle.tileMap.isSubTileFree(0, candidate.x / 100, candidate.y / 100, false, false)) {
                continue;
            }
            bool crowded = false;
            for (GameObject* object : battle.objects.objects()) {
                const int64_t dx = int64_t{object->x} - candidate.x;
                const int64_t dy = int64_t{object->y} - candidate.y;
                // Crowded means the same row and team less than 100 units away, compared as
                // squares (100 * 100 = 10000).
                crowded = crowded || (object->objectType() == 3 && object->row == row && object->team == team &&
                                      dx * dx + dy * dy < 10000);
            }
            if (crowded) {
                radius = radius == 0 ? 200 : radius;
                continue;
            }
            at = candidate;
            break;
        }
        GameObject* object = createGameObject(row);
        if (object == nullptr) {
            return last;
        }
        object->setPosition(at.x, at.y, 0);
        object->owner = playerIndex;
        object->team = team;
        auto* placed = static_cast<GameObjectType3*>(object);
        placed->attackKind = attackKind;
        placed->damage = damage;
        placed->charge = charge;
        placed->sourceObject = sourceObject;
        if (!battle.objects.add(object)) {
            return last;
        }
        last = placed;
    }
    return last;
}

// Sets the state that shouldRemove looks for, without destroying anything, so it can be called in
// the middle of a tick or a list walk.
void GameObjectType3::expire() {
    armed = true;
    fuse = 0;
    link = nullptr;
    if (rowKindOf(this) == 49) {
        team = -1; // a kind-49 object stops standing for its team at once
    }
    // The object it tells when it arms is done with it as well.
    if (announce != nullptr && announce->objectType() == 3) {
        static_cast<GameObjectType3*>(announce)->announced = true;
    }
}

// Records both ends of the flight for flightStep, which does the moving on later ticks.
void GameObjectType3::throwTo(int32_t fromX, int32_t fromY, int32_t height, int32_t toX, int32_t toY, int32_t toHeight) {
    setPosition(fromX, fromY, height);
    launchPoint = position();
    landPoint = IntVector3(toX, toY, toHeight);
}

void GameObjectType3::tick() {
    Battle* b = battle();
    if (b == nullptr || row == nullptr) {
        return;
    }
    const int32_t t = b->tick;
    visibilityCap = 10;
    // Leaving here also holds back activeTicks and the lifetime, so the time spent waiting is not
    // taken from the object's life.
    if (t < revealTick) {
        visibilityCap = 0;
        return; // it waits where it was left, attached or not
    }
    // Following comes before the behaviour step, so that step starts from this tick's position.
    // When the carrier dies the object stays where it last was.
    if (attachedTo != nullptr) {
        if (!attachedTo->isAlive()) {
            attachedTo = nullptr;
        } else {
            const int32_t a = attachAngle + facingOf(attachedTo);
            x = attachedTo->x + attachDistance * fixedCos(a) / 1024;
            y = attachedTo->y + attachDistance * fixedSin(a) / 1024;
        }
    }
    ++activeTicks;
    const int32_t k = row->kind;
    if (isSpawnerKind(k)) {
        spawnerStep(t);
    } else if (k == 37) {
        // State 1 lets five ticks pass and on the sixth clears itself and the chain behind it. The
        // walk ends at null, at this object or at one already cleared, so a ring cannot loop for
        // ever.
        if (chainState == 1) {
            if (chainCount < 5) {
                ++chainCount;
            } else {
                chainCount = 0;
                chainState = 0;
                for (GameObjectType3* next = chainNext; next != nullptr && next != this && next->chainState != 0;
                     next = next->chainNext) {
                    next->chainState = 0;
                }
            }
        } else if (chainState == 2) {
            expire();
        }
    } else if (k != 46 && k != 47) {
        waitingStep(t);
    }
    // A lifetime of 0 means no limit, and the test before the decrement keeps it from going
    // negative. A lifetime of 20 expires on the 20th tick after the reveal.
    if (lifetime > 0 && --lifetime == 0) {
        expire();
    }
}

// The fuse comes first, then the action, then flight and arming. An object armed on this tick
// therefore starts burning on the next: with a fuse of 250 it acts on the fifth tick after arming.
void GameObjectType3::waitingStep(int32_t t) {
    Battle* b = battle();
    const int32_t k = row->kind;
    if (armed && fuse > 0) {
        if (!isFuseKind(k) && !isAliveObject(target)) {
            armed = false;
            return;
        }
        fuse -= 50;
        // p runs from 0 to 1000 as the fuse burns. Heights are summed in thousandths: with a fuse
        // of 150 left out of 250, p is 400, the arc adds 600 * 400 = 240000 and the climb to 20000
        // adds 8000, giving z = 248.
        if (!isFuseKind(k) && k != 29 && target != nullptr) {
            // Rides towards the target along a small arc while the fuse burns.
            const int64_t p = std::min<int64_t>(1000, 1000 - int64_t{fuse} * 1000 / std::max(1, armDelay));
            const int64_t w = rowKindOf(target) == 6 ? -6 : -1;
            x = static_cast<int32_t>((target->x * p + launchPoint.x * (1000 - p)) / 1000);
            y = static_cast<int32_t>((target->y * p + launchPoint.y * (1000 - p)) / 1000);
            const int64_t h = (launchPoint.z + (p - 1000) * p * w + (int64_t{landPoint.z} - launchPoint.z) * p / 1000) / 1000;
            z = static_cast<int32_t>(std::clamp<int64_t>(h, 0, 3000));
        }
        // Kind 25 goes off early when an enemy comes within reach. The fuse is cut before the test
        // below, so it acts on this same tick.
        if (k == 25 && manager != nullptr) {
            for (const CharacterObject* c : manager->characters()) {
                const int64_t d = int64_t{c->getRadius()} + int64_t{row->triggerRadius} * 100 - 5;
                const int64_t dx = int64_t{c->x} - x;
                const int64_t dy = int64_t{c->y} - y;
                if (c->isAlive() && c->team != team && !c->isUntargetable() && std::llabs(dx) <= d && std::llabs(dy) <= d && dx * dx + dy * dy <= d * d) {
                    fuse = 0;
                    break;
                }
            }
        }
    }
    // act runs on each tick that finds the object armed with no fuse left, so the object has to be
    // taken out through shouldRemove before its next tick, or its effect would repeat.
    if (armed && fuse <= 0) {
        act(t);
        return;
    }
    if (!armed) {
        flightStep();
    }
    // Nothing arms in the air, but since flightStep has just run, an object can arm on the very
    // tick its flight ends. After the battle has ended only fuse kinds still arm.
    if (row->triggers && flightLeft == 0 && active && !armed && (!b->hasEnded() || isFuseKind(k))) {
        armOnNearest(t);
    }
    if (k == 4 && !armed && int64_t{t} >= int64_t{revealTick} + 16000) {
        expire();
    }
    if (k == 43 && !isAliveObject(link)) {
        expire();
    }
}

// A landing x of 0 stands for no flight: the object keeps its place, yet the time still runs down,
// so it cannot arm before then.
void GameObjectType3::flightStep() {
    flightLeft = flightLeft <= 50 ? 0 : flightLeft - 50;
    if (landPoint.x == 0) {
        return;
    }
    const int32_t k = row->kind;
    // p is the flown share in permille, and the first s permille form the main arc. With s = 700
    // and w = -6, p = 350 gives 350 * -350 * -6 = 735000, a rise of 735 after the division by
    // 1000.
    const int64_t p = std::min<int64_t>(1000, 1000 - int64_t{flightLeft} * 1000 / std::max(1, flightTotal));
    const int64_t s = k == 14 ? 1000 : 700;
    const int64_t r = k == 14 ? 0 : 300;
    const int64_t w = k == 25 || k == 12 || k == 14 ? -10 : -6;
    const int64_t q = p - s;
    int64_t h = 0;
    if (p <= s) {
        x = static_cast<int32_t>((int64_t{launchPoint.x} * (1000 - p) + int64_t{landPoint.x} * p) / 1000);
        y = static_cast<int32_t>((int64_t{launchPoint.y} * (1000 - p) + int64_t{landPoint.y} * p) / 1000);
        h = launchPoint.z + w * p * q + (int64_t{landPoint.z} - launchPoint.z) * p / s;
    } else {
        // The last part of the flight (r permille): a short bounce towards the landing point.
        const auto axis = [&](int64_t from, int64_t to) {
            const int64_t d = to - from;
            const int64_t a = (from * r + to * s) / 1000;
            const int64_t c = d * s / 1000 + from + d * r / 2000;
            return static_cast<int32_t>((a * (r - q) + c * q) / std::max<int64_t>(1, r));
        };
        x = axis(launchPoint.x, landPoint.x);
        y = axis(launchPoint.y, landPoint.y);
        h = landPoint.z + q * w * (q - r);
    }
    z = static_cast<int32_t>(std::clamp<int64_t>(h / 1000, 0, 3000));
}

void GameObjectType3::armOnNearest(int32_t t) {
    (void)t;
    if (manager == nullptr) {
        return;
    }
    const int32_t k = row->kind;
    if (k == 4) {
        return; // the gear queries of kind 4 never pass
    }
    CharacterObject* best = nullptr;
    int64_t bestDistance = INT64_MAX;
    // Keeps the nearest character that passes the filters for this kind; at equal distance the
    // earlier one in the list stays.
    for (CharacterObject* c : manager->characters()) {
        if (!c->isAlive() || c->x == kUnplaced) {
            continue;
        }
        // Ordinary objects see only characters of kind 0; fuse kinds also take kind 7 and rows
        // marked as trap targets.
        if (!(c->rowKind() == 0 || (isFuseKind(k) && (c->rowKind() == 7 || c->row->trapTarget > 0)))) {
            continue;
        }
        // Only thrown traps (12, 14, 25) catch what cannot be targeted.
        if (c->isUntargetable() && k != 12 && k != 14 && k != 25) {
            continue;
        }
        const bool hurt = c->hitPoints < c->maxHitPoints;
        const bool enemy = c->team != team;
        bool counts = true;
        switch (k) {
        case 0: counts = hurt; break;
        case 6: case 33: case 41: counts = enemy; break;
        case 31: counts = !enemy && !c->pickupBlocked; break;
        case 43: counts = c == link; break;
        case 44: counts = hurt && !enemy; break;
        case 45: counts = c->rowKind() == 0 || c->rowKind() == 21; break;
        default: break;
        }
        if (!counts) {
            continue;
        }
        const int64_t d = int64_t{c->getRadius()} + int64_t{row->triggerRadius} * 100;
        const int64_t dx = int64_t{c->x} - x;
        const int64_t dy = int64_t{c->y} - y;
        const int64_t squared = dx * dx + dy * dy;
        // Reach is the character's radius plus the trigger radius in hundreds of units, so a
        // radius of 30 and a trigger of 2 reach 230.
        if (std::llabs(dx) > d || std::llabs(dy) > d || squared > d * d || squared >= bestDistance) {
            continue;
        }
        best = c;
        bestDistance = squared;
    }
    if (best == nullptr) {
        return;
    }
    target = best;
    armed = true;
    fuse = k == 14 ? 50 : (isFuseKind(k) ? row->fuseMs : armDelay);
    // The ride in waitingStep starts from here. Both points are reused for it, with the end height
    // in thousandths, so 20000 is a height of 20.
    launchPoint = IntVector3(x, y, 0);
    landPoint.z = 20000;
    if (announce != nullptr && announce->objectType() == 3) {
        static_cast<GameObjectType3*>(announce)->announced = true;
    }
}

void GameObjectType3::act(int32_t t) {
    Battle* b = battle();
    const int32_t k = row->kind;
    auto* character = target != nullptr && target->objectType() == 0 ? static_cast<CharacterObject*>(target) : nullptr;
    // With a dead or missing character nothing is granted, but the object is used up all the same,
    // as armed and fuse stay as they are.
    if (character == nullptr || !character->isAlive()) {
        return;
    }
    if (k == 9 && b->lowLocalKind) {
        BattlePlayer* player = b->getPlayer(character->owner);
        const int32_t streak = player != nullptr ? player->statValue(kStatKillStreak, 0) : 0;
        // The boost stops once the stat reaches 99; without a player the streak reads as 0 and the
        // boost is given uncounted. Current and maximum hit points rise together, so 3000 of 4000
        // with a distance of 400 becomes 3400 of 4400.
        if (streak <= 98) {
            character->damageBonusPercent += row->count;
            character->hitPoints += row->distance;
            character->maxHitPoints += row->distance;
            character->hitPointGainTotal += row->distance;
            ++character->upgradeCount;
            if (player != nullptr) {
                player->addStat(kStatKillStreak, 1, 0);
            }
        }
        character->lastRevealTick = t;
    } else if (k == 3 && !b->hasEnded()) {
        if (BattlePlayer* player = b->getPlayer(character->owner)) {
            player->addScore(1);
            player->addStat(kStatPickups, 1, player->currentLoadout);
            if (teamMark >= 0) {
                player->addStat(player->team == teamMark ? 28 : 27, 1, player->currentLoadout);
            }
        }
        ++character->heldPoints;
        character->lastRevealTick = t;
    }
}

void GameObjectType3::spawnerStep(int32_t t) {
    Battle* b = battle();
    const int32_t k = row->kind;
    // First call only. Kinds 7, 8, 11 and 13 get the current tick and so drop at once, unless a
    // later tick was already set.
    if (nextSpawnTick == 1) {
        if (k == 24) {
            // The cycle and the factor are taken as they come: a cycle end already passed gives a
            // negative length. The products are worked out wide and kept to a tick's range.
            cycleLength = saturatedTick(int64_t{b->cycleEndTick} - t);
            const ObjectRow* area = nullptr;
            if (b->rowCache != nullptr) {
                area = b->cycleAreaRowId != 0 ? b->rowCache->find(b->cycleAreaRowId)
                                              : b->rowCache->findByName(17, kCycleAreaRow);
            }
            b->spawnArea(area, x, y, owner, team, 0);
            // For t = 100, a cycle end of 200 and a factor of 1, the length is 100, the next tick
            // 100 + 110 + 240 = 450 and the cycle end 550.
            nextSpawnTick = saturatedTick(t + (int64_t{cycleLength} + 10) * cycleFactor + 240);
            cycleEnd = saturatedTick(int64_t{nextSpawnTick} + cycleLength);
        } else if (k == 5) {
            b->nextInRange(180, 261); // not used; the draw keeps every device's generator in step
            nextSpawnTick = b->gameMode == 0 ? 40 : 400;
        } else {
            nextSpawnTick = t;
        }
        lastSpawnTick = t;
    }
    if (k == 7 || k == 8 || k == 11 || k == 13) {
        // The height shows the time left, 50 units a tick: 20 ticks ahead is 1000, and 60 or more
        // stay at 3000.
        z = std::clamp((nextSpawnTick - t) * 50, 0, 3000);
    }
    if (t != nextSpawnTick) {
        return;
    }
    if (k != 24) {
        dropObjects(t);
    }
    if (k == 24) {
        // Kind 24 fires in bursts without dropping anything here. With a length of 100 and a start
        // at 450 it fires at 450, 459, 468 and 477, then waits 200 ticks until 677.
        if (chainCount < 3) {
            if (chainCount == 0) {
                cycleEnd = saturatedTick(std::min<int64_t>(int64_t{cycleLength} + t, kMaxSpawnTick));
            }
            nextSpawnTick = t + 9;
            ++chainCount;
        } else {
            nextSpawnTick = saturatedTick(t + 2 * int64_t{cycleLength});
            chainCount = 0;
        }
    } else if (b->gameMode == 0) {
        // In mode 0 the drops of kind 5 come at 40 and 260, then every 140 ticks, or 100 with
        // lowLocalKind set.
        nextSpawnTick = t == 40 ? 260 : t + (b->lowLocalKind ? 100 : 140);
    } else {
        nextSpawnTick = t + 360;
    }
    if (nextSpawnTick > getModeDurationTicks(b->gameMode) - 20 || b->hasEnded() || nextSpawnTick > kMaxSpawnTick) {
        // 0 ends the schedule: the battle tick is already past it, and it differs from the 1 that
        // would start the set-up again.
        nextSpawnTick = 0;
    }
    lastSpawnTick = t > kMaxSpawnTick ? 0 : t;
    if (k == 7 || k == 8 || k == 11 || k == 13) {
        expire();
    }
}

void GameObjectType3::dropObjects(int32_t t) {
    Battle* b = battle();
    const int32_t k = row->kind;
    // What it drops: for kinds 8 and 11 the object of the owner's skin when it has one, else the row the
    // spawner was given, else the drop row of its kind by name.
    const ObjectRow* dropRow = nullptr;
    if (k == 8 || k == 11) {
        if (const CharacterSkin* skin = b->skinOf(owner); skin != nullptr) {
            dropRow = skin->finishObject;
        }
    }
    if (dropRow == nullptr && b->rowCache != nullptr) {
        dropRow = row->dropRowId != 0 ? b->rowCache->find(row->dropRowId)
                                      : b->rowCache->findByName(18, spawnerDropRowName(k));
    }
    if (dropRow == nullptr || manager == nullptr) {
        return;
    }
    int32_t n = 1;
    int32_t lo = 450;
    int32_t hi = 900;
    int32_t spacing = 450;
    int32_t firstAngle = -1; // -1: random
    if (k == 7) {
        n = 2;
        lo = 300;
        hi = 600;
    } else if (k == 8 || k == 11 || k == 13) {
        n = std::clamp(row->count, 0, 16); // a count of 0 drops nothing
        lo = std::clamp(row->distance, 0, 1000) * 50;
        hi = std::clamp(row->distance, 0, 1000) * 100;
        spacing = k == 11 ? 0 : 600;
        firstAngle = k == 8 ? 20 : (k == 11 ? 0 : -1);
    } else if (k == 5) {
        int32_t existing = 0;
        for (const GameObject* object : manager->type3Objects()) {
            existing += rowKindOf(object) == 3 ? 1 : 0;
        }
        // s counts the pick-ups lying about plus both scores and steers the next spot. Odd and
        // even values point opposite ways: 4 gives 45 + 60 = 105 degrees and 5 gives 225 + 60 =
        // 285. With farDrops off, both lie at 900 - 300 = 600.
        const int32_t s = existing + b->teamScore(0) + b->teamScore(1);
        if (existing >= b->scoreTarget + 5 || s >= 29) {
            return;
        }
        lo = hi = 900 - 150 * ((b->farDrops ? 0 : 1) + (s % 16 < 8 ? 1 : 0));
        firstAngle = (s % 2 == 0 ? 45 : 225) + 30 * ((s % 8) / 2);
    }
    // Team 1 has its drop angles turned by half a circle, except in the listed modes.
    const bool flipped = team == 1 && !objectKindOneOf(b->gameMode, {6, 9, 14, 15, 28});
    const int32_t w = b->tileMap.widthUnits();
    const int32_t h = b->tileMap.heightUnits();
    PathFinder* finder = b->tileMap.pathFinder();
    // Kind 13 aims each drop at an enemy: the first one in reach and sight after the last one chosen,
    // then once more from the start.
    const std::vector<CharacterObject*>& characters = manager->characters();
    size_t searchFrom = 0;
    const auto aimAt = [&]() -> CharacterObject* {
        const std::vector<TeamMarker>* markers = b->getTeamMarkers(team);
        const size_t count = characters.size();
        for (size_t step = 0; step < count; ++step) {
            // The remainder wraps the search and also folds a searchFrom equal to count back to 0.
            // With a single enemy in sight, each drop goes to that one.
            const size_t index = (searchFrom + step) % count;
            CharacterObject* c = characters[index];
            const int64_t dx = int64_t{c->x} - x;
            const int64_t dy = int64_t{c->y} - y;
            if (c->isAlive() && c->team != team && !(c->isStatic && c->team == -1) && !c->isUntargetable() &&
                !(c->inCover && !c->revealed && c->carriedItem == nullptr) && dx * dx + dy * dy <= int64_t{hi} * hi &&
                manager->canSee(b->tileMap, x, y, markers, c->x, c->y, flipped, team)) {
                searchFrom = index + 1;
                return c;
            }
        }
        return nullptr;
    };
    std::vector<IntPoint> placed;
    for (int32_t i = 0; i < n; ++i) {
        IntPoint at{x, y};
        CharacterObject* aimed = k == 13 ? aimAt() : nullptr;
        bool found = aimed != nullptr;
        if (aimed != nullptr) {
            at = {aimed->x, aimed->y};
        }
        // Up to 200 tries; if none fits, the drop lands on the spawner's own position. An aimed
        // drop skips the loop and so makes no random draws.
        for (int32_t attempt = 0; attempt < 200 && !found; ++attempt) {
            int32_t d = hi;
            int32_t a = firstAngle;
            if (firstAngle < 0) {
                d = lo + b->random(hi - lo + 1);
                a = b->random(360);
            } else if (attempt > 0) {
                // A fixed first angle is tried exactly, at full distance and without a draw; each
                // later try turns 10 degrees further and draws a new distance.
                d = lo + b->random(hi - lo + 1);
                a = firstAngle + 10 * attempt;
            }
            if (flipped) {
                a = normalizeAngle(a - 180);
            }
            IntPoint p{x + fixedRotateSecond(d, 0, a), y + fixedRotate(d, 0, a)};
            p.x = std::clamp(p.x, 1, std::max(1, w - 2));
            p.y = std::clamp(p.y, 1, std::max(1, h - 2));
            bool ok = true;
            for (const IntPoint& q : placed) {
                const int64_t dx = int64_t{q.x} - p.x;
                const int64_t dy = int64_t{q.y} - p.y;
                if (dx * dx + dy * dy < int64_t{spacing} * spacing) {
                    ok = false;
                    break;
                }
            }
            // Kinds 11 and 13 may land anywhere inside the map. The others need a free tile and a
            // walkable straight line from the spawner, and without a path finder every try fails.
            if (ok && k != 11 && k != 13) {
                ok = b->tileMap.isSubTileFree(1, p.x / 100, p.y / 100, false, false) && finder != nullptr &&
                     finder->isLineWalkable(1, x / 100, y / 100, p.x / 100, p.y / 100, 0, false, 0);
            }
            if (ok) {
                at = p;
                found = true;
            }
        }
        placed.push_back(at);
        GameObject* drop = createGameObject(dropRow);
        if (drop == nullptr) {
            return;
        }
        const int32_t height = k == 11 ? 1200 : z;
        drop->owner = owner;
        drop->team = team;
        if (drop->objectType() == 3) {
            auto* thrown = static_cast<GameObjectType3*>(drop);
            thrown->throwTo(x, y, height, at.x, at.y, 0);
            // flightStep works in thousandths of height, so the plain value stored by throwTo is
            // replaced: 1200 becomes 1200000.
            thrown->launchPoint.z = height * 1000;
            thrown->link = link;
            thrown->linkValue = linkValue;
            // Staggers the drops: three of kind 13 appear at t, t + 4 and t + 8. Until then tick()
            // keeps each one hidden at its launch point.
            thrown->revealTick = t + i * (k == 13 ? 4 : 2);
        } else {
            drop->setPosition(at.x, at.y, 0);
        }
        // The next drop turns on by its share of the circle whether or not this one found room.
        if (firstAngle >= 0) {
            // Four drops of kind 8 start from 20, 110, 200 and 290 degrees. n is at least 1 inside
            // the loop, so the division holds.
            firstAngle = (firstAngle + 360 / n) % 360;
        }
        manager->add(drop);
    }
}

} // namespace ql
