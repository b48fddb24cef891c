/*
 * Simulates a battle character tick by tick: its timers, abilities, movement, dashes and pushes,
 * and the snapshot that viewers receive. An order to walk goes through moveTo, which stores a path
 * together with its start and arrival ticks; placeOnPath later turns the current tick into a point
 * and height, and turnToStep derives the heading from that step. Ability use goes through useSlot,
 * which shares the busy test with moveTo, so a stunned, pushed or dashing character can start
 * neither. fillRecord reads the resulting state and squeezes it into the ranges of the record.
 * Time runs at 20 ticks per second, so 50 ms is one tick; distances use 100 units per sub-tile and
 * 300 per tile.
 */
#include "battle/CharacterObject.h"

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/BattleObjectManager.h"
#include "battle/GameModes.h"
#include "battle/PathFinder.h"
#include "battle/SnapshotRecords.h"
#include "battle/TileMap.h"
#include "core/BattleRandom.h"
#include "core/BitUtils.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

namespace {

// The differences are widened to 64 bits before subtracting, because two 32-bit coordinates can
// lie further apart than 32 bits hold. The result is a whole number, capped at INT32_MAX: from (0,
// 0) to (300, 400) gives 500.
int32_t segmentLength(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    return static_cast<int32_t>(std::min<int64_t>(isqrt64(dx * dx + dy * dy), INT32_MAX));
}

} // namespace

// Builds the ability slots and hit points from the data row; without a row the character gets
// neither. Slots come as a pair or not at all: if the first ability is present, a second slot is
// added even when the row has no second ability, and its ability pointer is then null. Code that
// walks the slots must expect that null.
CharacterObject::CharacterObject(const ObjectRow* newRow) : GameObject(newRow) {
    setActionState(4, -1);
    if (row != nullptr) {
        if (row->abilities[0].present()) {
            for (int32_t i = 0; i < 2; ++i) {
                abilities.emplace_back(row->abilities[i].present() ? &row->abilities[i] : nullptr, i);
            }
        }
        // This looks through the slots filled just above, so it has to come after them.
        hasType14Ability = hasAbilityOfType(14);
        // The debug switch gives type-0 characters four times their hit points.
        const int64_t start = battleDebugSwitch() && row->typeCode == 0 ? 4LL * row->hitpoints : row->hitpoints;
        // The start value is computed in 64 bits because four times the row's hit points may not
        // fit in 32; the clamp brings it back into range before the cast.
        hitPoints = maxHitPoints = baseHitPoints = static_cast<int32_t>(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
        isStatic = row->isStaticCharacter();
        lifeTicks = row->lifeTime > 0 ? row->lifeTime : 0;
        staysUnmarked = row->staysUnmarked;
        // The shot pattern (patternVariant, shotsPerVolley, attackSpread) stays at its reset value until an
        // attack begins (beginAttack), the meter until an ability grants it (AbilitySlot::activate).
    }
}

// Returns the character to a blank state that still keeps its data row. Hit points end at 0 and
// the slots are gone; filling them from the row is done in the constructor, not here. A new field
// needs a line here too, or its value survives the reset.
void CharacterObject::reset() {
    GameObject::reset();
    // Every own field back to its reset image (the base fields were reset above).
    moveAngle = 90;
    facingAngle = 90;
    stepTarget = {};
    stepWaypoint = {};
    pathStartCell = {};
    pathEndCell = {};
    actionState = 0;
    // A negative lock means unlocked, so the next setActionState call takes effect.
    actionLock = -1;
    lastAttackTick = -100;
    lastStepTick = -1;
    pathX.clear();
    pathY.clear();
    pathLength = 0;
    moveProgress = 0;
    lastFacingTick = -1;
    hitPoints = maxHitPoints = baseHitPoints = 0;
    corpseTicks = 5;
    lifeTicks = delayedDeathTick = spawnTick = 0;
    protectionStartTick = -999999;
    spawnProtected = false;
    reductionTicks = 0;
    reductionPercent = -1;
    protectTicks = 0;
    isStatic = false;
    // Unlike its neighbours this flag comes from the row, so a reset character behaves as its data
    // says even before anything else is set up.
    staysUnmarked = row != nullptr && row->staysUnmarked;
    healthEvents.clear();
    lastHitTick = lastHitAngle = lastDamagedTick = 0;
    immunities.clear();
    neutral = false;
    lastStandValue = 0;
    hitMarkers[0] = hitMarkers[1] = 0;
    vulnerableEndTick = vulnerablePercent = stateTimerEndTick = 0;
    clearAbilities();
    pendingAttack = PendingAttack();
    attackProjectile = nullptr;
    attackLevelDamage = extraReach = 0;
    aimOffset = {};
    siblings.clear();
    links.clear();
    revealOnAttack = true;
    hasType14Ability = false;
    attackHold = 0;
    attackFlag = false;
    attackCounter = -1;
    lastPerformTick = -100;
    superMode = false;
    superStreak = 0;
    knockOnHit = false;
    knockOnHitDistance = patternReach = patternShots = alternateSide = 0;
    markShots = offsetShooting = false;
    attackInterval = lastShotValue = travelAccumulator = abilityAttacks = supersUsed = 0;
    isBot = botSuspended = inDash = knockedBack = stunned = stunEndsOnDamage = false;
    dashKind = dashElapsed = dashSpeed = stunTicks = castTime = superUses = shotCycle = 0;
    dashTarget = nullptr;
    dashTargetLastPos = {};
    chargeLevel = -1;
    goal = BotGoal{};
    botRetreating = thinkNow = superSeen = superPending = false;
    scheduledThinkTick = 0;
    attackReadiness = meterKind = meterValue = meterMax = meterTimer = heldPoints = 0;
    weakened = inCover = revealed = false;
    chargeProgress = 0;
    chargeSide = false;
    // kUnplaced marks that no position has been noted yet, which makes the first chargeStep count
    // as standing still.
    chargeX = chargeY = kUnplaced;
    weakenEndTick = weakenPercent = overrideEndTick = growCount = upgradeCount = hitPointGainTotal = 0;
    overrideProjectile = overrideProjectile2 = nullptr;
    patternVariant = shotsPerVolley = attackSpread = shotIndex = lastCombatTick = 0;
    attackEndTick = -1;
    revealTicks = lastRevealTick = 0;
    carriedItem = nullptr;
    routesAroundBlockers = false;
    heldBy = nullptr;
    holdAngle = linkTicks = 0;
    linkSourceIndex = -1;
    markedX = markedY = 0;
    viewTargetX = viewTargetY = -1;
    viewTargetHold = 0;
    stepBlocked = abilityEvent = tickEvent = pickupBlocked = spawnFlag = queuedActivation = false;
    dropValue = dropOwnerId = 0;
    valueCountdown = flagCountdown = stickCountdown = zoneCounter = 0;
    wanderPointTimer = -1;
    wanderPoint = {};
    wanderInCover = false;
    target = nullptr;
    hasTarget = false;
    aimX = aimY = -1;
    allies.clear();
    perkEffects.clear();
    spinGoalAngle = spinAngle = -1;
    edgePlayerIndex = -1;
    knockbackImmune = pushEnded = overWallsPush = movedFlag = pushedNormally = false;
    pushTag = 0;
    bonusDamage = damageBonusPercent = 0;
    damageOverTime.clear();
    timedEffects.clear();
    markedTicks = linkHealthLimit = 0;
    attachedObject = nullptr;
    hazardTicks = hazardCooldown = meterGrowTick = invulnerableTicks = 0;
    lastRegenTick = -1;
    fullDamage = true;
    lastAttackerIndex = -1;
    attackers.clear();
    recentAttackers.clear();
    keepsRecentAttackers = teamZeroProtected = false;
    stealth[0] = stealth[1] = false;
    lastProjectileRow = lastAttackerRow = chargeOnHit = 0;
    lastHeight = 0;
    moveDirection = {};
    positionHistory = {};
    positionCount = 0;
    faceAwayWhilePushed = false;
    skipSpawnDelay = suppressAutoTarget = false;
    wanderTimer = 0;
    lastAbilityTick = -1;
    wanderCountdown = modeTotal = 0;
    dashLandingRow = nullptr;
    dashDamage[0] = dashDamage[1] = 0;
    homeX = homeY = leaderId = 0;
    isPet = uncounted = summoned = placedByMap = false;
    spawnTag = spawnValue = 0;
    knownEnemies.clear();
    knownEnemyTicks.clear();
    targetKnown = false;
    hasPerkRow = false;
    perkValues[0] = perkValues[1] = 0;
    abilityReadyFlag = true;
    queuedActivation = meterSpent = false;
}

// Without a battle the clock reads 0, so the timer methods below can be called on a character that
// belongs to no battle.
int32_t CharacterObject::currentTick() const {
    const Battle* b = battle();
    return b != nullptr ? b->tick : 0;
}

void CharacterObject::tick() {
    if (!isAlive()) {
        // A dead character runs none of the phases below; it only counts its corpse ticks down.
        // They start at 5 after a reset, and fillRecord reports the character as dying while the
        // count is above 0.
        --corpseTicks;
        abilityEvent = tickEvent = false; // the two presentation fields
        return;
    }
    // Every phase runs to the end of the tick, even after the character died in an earlier one: the tile,
    // the poison, the contact and the decay still hit it (the hit lands, and the blast's push follows), and
    // a heal is refused to it.
    countPlayTime();
    tickTimers();
    tickEffects();
    updateAbilities();
    tileEffects();
    regenerate();
    controlStep();
    delayedDeath();
    releaseAttachedObject();
    contactSelfDestruct();
    decay();
    // Life is tested again here because the phases above may have killed the character; unlike
    // them, the charge does not move on a dead one.
    if (isAlive()) {
        chargeStep();
    }
}

// Builds charge while the character stands and drains it while it moves, one point a tick, between
// 0 and the row's chargeTicks. With chargeTicks 40, ten ticks of standing give 10 and three ticks
// of moving bring that to 7. Movement is judged by comparing the position with the one noted on
// the last call, so a push counts as well as a walk.
void CharacterObject::chargeStep() {
    const int32_t full = row != nullptr ? row->chargeTicks : 0;
    if (full < 1) {
        return;
    }
    const bool moved = chargeX != kUnplaced && (x != chargeX || y != chargeY);
    chargeX = x;
    chargeY = y;
    chargeSide = moved;
    chargeProgress = std::clamp(chargeProgress + (moved ? -1 : 1), 0, full);
}

// Drops the pointers this character holds to an object that is going away, so that later ticks and
// records do not follow a dangling pointer. A new member that points at a battle object and
// outlives a tick belongs in this list.
void CharacterObject::onObjectRemoved(GameObject* removed, int32_t removedId) {
    (void)removedId;
    if (target == removed) {
        // The pointer and hasTarget change together; clearing one alone would leave a target
        // flagged that can't be read.
        target = nullptr;
        hasTarget = false;
    }
    if (carriedItem == removed) {
        carriedItem = nullptr;
    }
    if (heldBy == removed) {
        heldBy = nullptr;
    }
    if (attachedObject == removed) {
        attachedObject = nullptr;
    }
    if (dashTarget == removed) {
        dashTarget = nullptr;
    }
    siblings.erase(std::remove(siblings.begin(), siblings.end(), removed), siblings.end());
    // The link entry stays and loses just its object: its two numbers are still written by
    // fillRecord, and the other links keep their places.
    for (Link& link : links) {
        if (link.object == removed) {
            link.object = nullptr;
        }
    }
    // knownEnemies and knownEnemyTicks are parallel lists, so an entry leaves both at the same
    // index. Walking from the back keeps the indices still to be visited valid after an erase.
    for (size_t i = knownEnemies.size(); i-- > 0;) {
        if (knownEnemies[i] == removed) {
            knownEnemies.erase(knownEnemies.begin() + static_cast<std::ptrdiff_t>(i));
            knownEnemyTicks.erase(knownEnemyTicks.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Clears the marks that last a single tick and ages the health numbers. An event with timer 2 goes
// to 1, then 0, and is erased on the third call. fillRecord sends a number just while its timer is
// 0, so records have to be taken before this call, or the marks of the tick are lost.
void CharacterObject::postTick() {
    stepBlocked = false;
    hitMarkers[0] = hitMarkers[1] = 0;
    tickEvent = false;
    for (size_t i = healthEvents.size(); i-- > 0;) {
        if (healthEvents[i].timer > 0) {
            --healthEvents[i].timer;
        } else {
            healthEvents.erase(healthEvents.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Gives the owner's gadget if it is active, and null if there is no battle, no such player, no
// gadget or an idle one, so callers need a single null test.
const Gadget* CharacterObject::runningOwnerGadget() const {
    const Battle* b = battle();
    const BattlePlayer* player = b != nullptr ? b->getPlayer(owner) : nullptr;
    const Gadget* gadget = player != nullptr ? player->gadget.get() : nullptr;
    return gadget != nullptr && gadget->active ? gadget : nullptr;
}

// The common gate for moveTo and useSlot. A running gadget of the owner can hold the character
// too, and which of its two flags counts depends on whether the character is of row kind 0.
// botSuspended has no effect unless isBot is set.
bool CharacterObject::isBusy() const {
    if (const Gadget* gadget = runningOwnerGadget()) {
        if (rowKind() == 0 ? gadget->stopsPlayerCharacter : gadget->stopsOtherCharacters) {
            return true;
        }
    }
    return inDash || knockedBack || stunned || heldBy != nullptr || (isBot && botSuspended);
}

bool CharacterObject::hasActiveAbility(int32_t type) const {
    for (const AbilitySlot& slot : abilities) {
        if (slot.ability != nullptr && slot.ability->type == type && slot.activeTime > 0) {
            return true;
        }
    }
    return false;
}

// Looks at what the slots hold, whether running or not; hasActiveAbility above also requires
// active time left.
bool CharacterObject::hasAbilityOfType(int32_t type) const {
    return std::any_of(abilities.begin(), abilities.end(),
                       [type](const AbilitySlot& slot) { return slot.ability != nullptr && slot.ability->type == type; });
}

// Matches by address, not by content: the slots point into the data row, so a copy of an ability
// row finds nothing. useAbilityNamed therefore compares global ids first and then passes on the
// slot's own pointer.
AbilitySlot* CharacterObject::slotOf(const AbilityRowInfo* ability) {
    if (ability == nullptr) {
        return nullptr;
    }
    for (AbilitySlot& slot : abilities) {
        if (slot.ability == ability) {
            return &slot;
        }
    }
    return nullptr;
}

// Prefers the slot over the row, and falls back to the row when there are no slots, as after
// clearAbilities. The result is null when the row has no such ability.
const AbilityRowInfo* CharacterObject::firstAbility() const {
    if (!abilities.empty()) {
        return abilities[0].ability;
    }
    return row != nullptr && row->abilities[0].present() ? &row->abilities[0] : nullptr;
}

const AbilityRowInfo* CharacterObject::secondAbility() const {
    if (abilities.size() > 1) {
        return abilities[1].ability;
    }
    return row != nullptr && row->abilities[1].present() ? &row->abilities[1] : nullptr;
}

// Picks the second slot when the super can be used and the first otherwise. The pointer is null
// without slots, and the slot it points to may itself have no ability.
AbilitySlot* CharacterObject::currentAbilitySlot() {
    if (abilities.size() < 2) {
        return nullptr;
    }
    return canUseSuper() ? &abilities[1] : &abilities[0];
}

void CharacterObject::clearAbilities() {
    for (AbilitySlot& slot : abilities) {
        slot = AbilitySlot();
    }
    abilities.clear();
}

bool CharacterObject::useAbility(const AbilityRowInfo* ability, int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2) {
    AbilitySlot* slot = slotOf(ability);
    return slot != nullptr && useSlot(*slot, aimAtX, aimAtY, flag, flag2);
}

// Checks whether a use may start, then hands it to the slot. Abilities of type 0 and 2 can't be
// started again while they run; for other types a running slot is no obstacle here, and the slot
// decides. A cooldown, a cast under way or a busy character refuses the use before the slot is
// touched.
bool CharacterObject::useSlot(AbilitySlot& slot, int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2) {
    const AbilityRowInfo* ability = slot.ability;
    if (ability == nullptr || battle() == nullptr || (slot.activeTime > 0 && (ability->type == 0 || ability->type == 2)) ||
        slot.cooldown > 0 || castTime > 0 || isBusy()) {
        return false;
    }
    // A gadget can block abilities without making the character busy, so this flag needs its own
    // test.
    if (const Gadget* gadget = runningOwnerGadget(); gadget != nullptr && gadget->blocksAbilities) {
        return false;
    }
    // A slot that has no charge, or runs a use of another type, starts nothing: the use answers false, but
    // a spin still turns towards the new aim.
    const bool started = slot.use(*this, aimAtX, aimAtY, flag, flag2);
    // A goal of -1 tells spinStep to hold the current heading. Any earlier goal has to go, or the
    // spin would bend away from the new aim at once.
    if (ability->movementKind == 15) {
        // A spin sets off towards the aim and keeps turning by itself.
        spinGoalAngle = -1;
        spinAngle = fixedAtan2(aimAtX - x, aimAtY - y);
    }
    return started;
}

bool CharacterObject::useAbilityNamed(const String& name, int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2) {
    const GameData* named = DataTables::findInTable(name, 20, nullptr);
    if (named == nullptr) {
        return false;
    }
    for (AbilitySlot& slot : abilities) {
        if (slot.ability != nullptr && slot.ability->globalId == named->getGlobalId()) {
            return useAbility(slot.ability, aimAtX, aimAtY, flag, flag2);
        }
    }
    return false;
}

// A polite request: it is ignored while an earlier state holds the lock. After forceActionState(3,
// 5) a call here changes nothing until the lock has fallen below 0. Passing -1 as the lock sets a
// state that the next call may replace.
void CharacterObject::setActionState(int32_t state, int32_t lock) {
    if (actionLock < 0) {
        actionState = state;
        actionLock = lock;
    }
}

// Overrides any lock and sets its own, for states that must win over the current one.
void CharacterObject::forceActionState(int32_t state, int32_t lock) {
    actionState = state;
    actionLock = lock;
}

// Lasts 40 ticks, two seconds. A new call replaces both the end and the percentage, so a weaker
// effect overwrites a stronger one and nothing adds up.
void CharacterObject::setVulnerable(int32_t percent) {
    vulnerableEndTick = currentTick() + 40;
    vulnerablePercent = percent;
}

// Converts seconds to ticks: 3 seconds started at tick 100 end at tick 160, and the timer counts
// as running up to and including tick 159.
void CharacterObject::startStateTimer(int32_t seconds) { stateTimerEndTick = currentTick() + seconds * 20; }

bool CharacterObject::isStateTimerRunning() const { return currentTick() < stateTimerEndTick; }

// Sets both angles and notes the tick, which keeps turnToStep from replacing the heading while
// facingHeld is true.
void CharacterObject::faceAngle(int32_t angle) {
    moveAngle = facingAngle = angle;
    lastFacingTick = currentTick();
}

// Covers the tick of the last faceAngle call and the one after it: a turn at tick 100 holds at 100
// and 101. fillRecord applies the same window for facingRecent, so the two must change together.
bool CharacterObject::facingHeld() const { return lastFacingTick + 1 >= currentTick(); }

// Sorts the character by the room it needs. A carriable one is 0 or 2 and any other 1 or 2, and
// the limit of 200 falls differently: a radius of exactly 200 gives 2 for a carriable character,
// but 1 for another whose kind is neither 16 nor 1.
int32_t CharacterObject::sizeClass() const {
    if (row == nullptr) {
        return 1;
    }
    if (row->carriable) {
        return row->radius < 200 ? 0 : 2;
    }
    return row->radius > 200 || row->kind == 16 || row->kind == 1 ? 2 : 1;
}

// Adds up the same whole-number segment lengths that pathPositionAt walks through. Both must
// measure alike, or the walk would end short of the goal or run out of path. Fewer than two points
// give 0.
int32_t CharacterObject::computePathLength() const {
    int64_t total = 0;
    for (size_t i = 1; i < pathX.size(); ++i) {
        total += segmentLength(pathX[i - 1], pathY[i - 1], pathX[i], pathY[i]);
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Keeps the position at least one unit inside the map, so that dividing it by the tile size gives
// a valid cell; a map 6000 units wide allows x from 1 to 5998. Row kind 13 is exempt and may leave
// the map. The inner max keeps the clamp limits in order on a tiny map.
void CharacterObject::setPosition(int32_t newX, int32_t newY, int32_t height) {
    const Battle* b = battle();
    if (b != nullptr && b->tileMap.width() > 0 && rowKind() != 13) {
        newX = std::clamp(newX, 1, std::max(1, b->tileMap.widthUnits() - 2));
        newY = std::clamp(newY, 1, std::max(1, b->tileMap.heightUnits() - 2));
    }
    x = newX;
    y = newY;
    z = height;
}

// Pauses the walk for one tick by moving both ends of its time span. pathPositionAt measures from
// startTick, so progress stays the same while the clock advances. Once the arrival tick has passed
// there is nothing to hold.
void CharacterObject::holdPath() {
    if (arrivalTick >= currentTick()) {
        ++startTick;
        ++arrivalTick;
    }
}

void CharacterObject::setStraightPath(int32_t toX, int32_t toY) {
    Battle* b = battle();
    if (b != nullptr && b->tileMap.width() > 0) {
        toX = std::clamp(toX, 1, b->tileMap.widthUnits() - 2);
        toY = std::clamp(toY, 1, b->tileMap.heightUnits() - 2);
    }
    // Cells are sub-tiles of 100 units: x 1250 lies in cell 12.
    pathStartCell = {x / 100, y / 100};
    pathEndCell = {toX / 100, toY / 100};
    // Paths are stored backwards, with the goal at index 0 and the start at the end.
    // pathPositionAt, superAbilityPoint and the path in the record rely on this order.
    pathX = {toX, x};
    pathY = {toY, y};
    pathLength = computePathLength();
}

// Interrupts the running abilities so that a walk can begin, and tells whether any was stopped. A
// dash is left alone. Cast time and remaining burst shots are cleared only if a slot really was
// interrupted.
bool CharacterObject::cancelAbilitiesForMove() {
    if (inDash || abilities.empty()) {
        return false;
    }
    bool any = false;
    for (AbilitySlot& slot : abilities) {
        // The interrupt call stands first on purpose: with the operands swapped, the first success
        // would skip the call for the remaining slots.
        any = slot.interrupt(*this, true) || any;
    }
    if (any) {
        castTime = 0;
        burstShotsLeft = 0;
        knockOnHit = false;
    }
    return any;
}

// Starts a walk: it stops an ability that does not allow moving, keeps the goal on the map, builds
// the path and turns its length into a start and an arrival tick. The character itself does not
// move here. An order to a busy character is dropped, not queued.
void CharacterObject::moveTo(int32_t toX, int32_t toY, bool useSpeed, int32_t speed, bool retryNearest) {
    Battle* b = battle();
    if (isBusy() || b == nullptr || b->tileMap.width() == 0) {
        return;
    }
    if (const AbilityRowInfo* blocking = firstBlockingAbility(); blocking != nullptr && !blocking->keepsMoving) {
        cancelAbilitiesForMove();
    }
    TileMap& map = b->tileMap;
    toX = std::clamp(toX, 1, map.widthUnits() - 2);
    toY = std::clamp(toY, 1, map.heightUnits() - 2);
    if (isBot && b->gameMode == 11) {
        keepOutOfGuardReach(toX, toY);
    }
    // Clamped a second time because keepOutOfGuardReach may have replaced the goal. The first
    // clamp is needed as well, so that it works from a point on the map.
    toX = std::clamp(toX, 1, map.widthUnits() - 2);
    toY = std::clamp(toY, 1, map.heightUnits() - 2);
    // A spinning character steers itself; its order still times the path and makes the wander draws.
    if (isSpinning()) {
        setStraightPath(toX, toY);
    } else {
        setMovePath(toX, toY, stepTarget, map.pathFinder(), row != nullptr ? row->movementRule : 0, retryNearest);
    }
    pathLength = computePathLength();
    // A goal that needs no walking leaves the start and arrival ticks of the previous order
    // untouched and makes no random draws.
    if (pathLength < 1) {
        return;
    }
    const int32_t s = useSpeed ? speed : (row != nullptr ? row->speed : 0);
    // Speed is in units per second: 1500 units at speed 720 take 1500 x 20 / 720, cut to 41 ticks.
    // The product is formed in 64 bits because a long path times 20 can exceed 32.
    const int32_t duration = s > 0 ? static_cast<int32_t>(static_cast<int64_t>(pathLength) * 20 / s) : 0;
    startTick = b->tick;
    // At least one tick, even for a speed of 0 or a very short path, because pathPositionAt does
    // not move a character whose path spans no time.
    arrivalTick = b->tick + std::max(1, duration);
    // Picks a random point near the goal, once until the timer is negative again. In the open it
    // lies within 450 units of the goal on either axis (a draw of 0 to 900, less 450), and within
    // 150 units if the goal or the character is in a hiding tile. The two draws use the battle's
    // random sequence, so adding, dropping or swapping one changes the later draws.
    if (rowKind() == 0 && wanderPointTimer < 0) {
        wanderPointTimer = 10;
        const TileCell* goalCell = map.cellAtUnits(toX, toY);
        const TileCell* ownCell = map.cellAtUnits(x, y);
        wanderInCover = (goalCell != nullptr && goalCell->hides) || (ownCell != nullptr && ownCell->hides);
        const int32_t c = wanderInCover ? 0 : 1;
        const int32_t r1 = b->random(c != 0 ? 901 : 301);
        const int32_t r2 = b->random(c != 0 ? 901 : 301);
        wanderPoint.x = std::clamp(toX + r1 - 300 * c - 150, 1, map.widthUnits() - 2);
        wanderPoint.y = std::clamp(toY + r2 - 300 * c - 150, 1, map.heightUnits() - 2);
    }
}

void CharacterObject::placeOnPath(int32_t now) {
    // A spinning character steers itself (its path waypoint stays as it was); others take the point of the
    // path for this tick.
    IntPoint point;
    int32_t height = 0;
    if (isSpinning()) {
        height = spinStep(point);
    } else {
        height = pathPositionAt(now, point, stepWaypoint);
    }
    // stepTarget keeps the point as computed, while setPosition may still pull the stored position
    // back inside the map.
    stepTarget = point;
    setPosition(point.x, point.y, height);
}

// Derives the heading from the step just placed, so stepTarget must already be set and
// positionHistory[0] must hold where the character stood before. Without movement nothing changes,
// and the distance perks get nothing.
void CharacterObject::turnToStep() {
    const IntPoint& h = positionHistory[0];
    if (stepTarget.x == h.x && stepTarget.y == h.y) {
        return;
    }
    if (!facingHeld()) {
        // The heading of the step, 256 units long: from where the character stood, or from the path point
        // behind it when that is not the nearer of the two.
        const IntPoint& p = stepTarget;
        // This matters at corners. Standing at (0, 0) with the corner at (30, 0) and the step at
        // (30, 20), the corner is nearer to the step than the stand is, so the heading is taken
        // from the stand as (30, 20). Otherwise the path segment gives the steadier direction.
        const bool fromStand = saturatedSquaredDistance(p.x, p.y, stepWaypoint.x, stepWaypoint.y) <
                               saturatedSquaredDistance(p.x, p.y, h.x, h.y);
        int32_t dx = p.x - (fromStand ? h.x : stepWaypoint.x);
        int32_t dy = p.y - (fromStand ? h.y : stepWaypoint.y);
        moveAngle = fixedAtan2(dx, dy);
        scaleToLength(dx, dy, 256);
        moveDirection = {dx, dy};
        // A pushed character may keep its face to where it came from: a heading of 350 becomes
        // 170. moveDirection still holds the true direction of travel.
        if (knockedBack && faceAwayWhilePushed) {
            moveAngle = (moveAngle + 180) % 360;
        }
    }
    // Walking turns the character to its heading; walking with an ability running keeps its aim.
    if (actionState == 1) {
        facingAngle = moveAngle;
    }
    // The perks are credited with the straight distance between the two positions, not the length
    // along the path, so cutting a corner counts for less.
    const int64_t ddx = int64_t{stepTarget.x} - h.x;
    const int64_t ddy = int64_t{stepTarget.y} - h.y;
    applyDistancePerks(static_cast<int32_t>(std::min<int64_t>(isqrt64(ddx * ddx + ddy * ddy), INT32_MAX)));
}

void CharacterObject::stand() {
    // Standing: whatever dash or push was under way has ended (also one that never got a path).
    inDash = knockedBack = false;
    dashElapsed = 0;
    overWallsPush = pushEnded = knockbackImmune = false;
    dashTarget = nullptr;
}

// Shortens a goal that lies too close to a living enemy of row kind 6. The forbidden circle
// reaches rangeSubTiles x 100 + 300 units, or as far as the own team's living character of kind 12
// if that one is nearer, so the mover may go as close as it has. With a range of 24 the circle is
// 2700 units; with the escorted character 2000 units away it shrinks to 2000. If several
// characters match, the last one in the list counts.
void CharacterObject::keepOutOfGuardReach(int32_t& toX, int32_t& toY) const {
    if (manager == nullptr) {
        return;
    }
    const CharacterObject* guard = nullptr;
    const CharacterObject* escorted = nullptr;
    for (const CharacterObject* c : manager->characters()) {
        if (!c->isAlive()) {
            continue;
        }
        if (c->rowKind() == 6 && c->team != team) {
            guard = c;
        } else if (c->rowKind() == 12 && c->team == team) {
            escorted = c;
        }
    }
    const int64_t gx = guard != nullptr ? guard->x : 0;
    const int64_t gy = guard != nullptr ? guard->y : 0;
    // Without a guard the reach is 0, so the test below always returns and leaves the goal alone.
    const int64_t reach = guard != nullptr && guard->row != nullptr ? int64_t{guard->row->rangeSubTiles} * 100 + 300 : 0;
    const int64_t guardReach = reach * reach;
    const int64_t escortDistance = escorted != nullptr ? (escorted->x - gx) * (escorted->x - gx) + (escorted->y - gy) * (escorted->y - gy)
                                                       : 999999999;
    const int64_t destination = (toX - gx) * (toX - gx) + (toY - gy) * (toY - gy);
    if (destination >= escortDistance || destination >= guardReach) {
        return;
    }
    // Stop where the way to the destination enters the guard's circle.
    const int64_t radius = isqrt64(std::min(escortDistance, guardReach));
    IntPoint hit;
    // If no crossing is found, the goal stays as it was ordered.
    if (segmentCircleHit(x, y, toX, toY, static_cast<int32_t>(gx), static_cast<int32_t>(gy),
                         static_cast<int32_t>(std::min<int64_t>(radius, INT32_MAX)), hit)) {
        toX = hit.x;
        toY = hit.y;
    }
}

// Finds the point, the path point behind it and the height for tick t. Time becomes progress in
// thousandths, progress a distance, and the distance is walked off along the segments.
// moveProgress is overwritten on the way, so asking about another tick also changes that field.
int32_t CharacterObject::pathPositionAt(int32_t t, IntPoint& out, IntPoint& outWaypoint) {
    const int32_t d = arrivalTick - startTick;
    out = {x, y};
    outWaypoint = {x, y};
    // A path that takes no time has no progress to compute, and the division below would fail; the
    // character's own position is the answer.
    if (d == 0) {
        return 0;
    }
    // The added 1 makes the first tick already move: with start 100 and arrival 141, tick 100 has
    // covered 1 of 41 parts, which is 24 thousandths, or 36 units of a 1500-unit path. The goal is
    // reached at tick 140, and the minimum keeps the character there afterwards.
    const int64_t elapsed = std::min<int64_t>(static_cast<int64_t>(t) - startTick + 1, d);
    moveProgress = static_cast<int32_t>(elapsed * 1000 / d);
    const int64_t total = pathLength;
    const int64_t distance = total * moveProgress / 1000;
    int64_t before = 0;
    // (Without a segment the character stays where it is, but its height follows the rules below.)
    const size_t last = pathX.size() < 2 ? 0 : pathX.size() - 1;
    // Starts from the goal as the answer, which stands if the loop runs through the segments
    // without covering the distance.
    if (last > 0) {
        out = {pathX[0], pathY[0]};
        outWaypoint = {pathX[1], pathY[1]};
    }
    // Walks from the back of the lists, where the path starts. With segments of 300 and 400 and a
    // distance of 500, the first is passed whole and the point lies 200 into the second, halfway
    // along it. The length tests keep a segment of length 0 from dividing.
    for (size_t i = last; i > 0; --i) {
        const int32_t ax = pathX[i];
        const int32_t ay = pathY[i];
        const int32_t bx = pathX[i - 1];
        const int32_t by = pathY[i - 1];
        const int32_t length = segmentLength(ax, ay, bx, by);
        if (before + length >= distance) {
            const int64_t part = distance - before;
            out.x = length > 0 ? static_cast<int32_t>(ax + (static_cast<int64_t>(bx) - ax) * part / length) : ax;
            out.y = length > 0 ? static_cast<int32_t>(ay + (static_cast<int64_t>(by) - ay) * part / length) : ay;
            outWaypoint = {ax, ay};
            break;
        }
        before += length;
    }
    // A carriable character keeps the height it has; its vertical movement is not decided by the
    // path.
    if (row != nullptr && row->carriable) {
        return z;
    }
    // Only a push or one of these dash kinds leaves the ground, and only at a nonzero speed. A new
    // dash kind that should fly has to be added here as well as given its curve in arcHeight, or
    // it gets the default curve.
    if (!((inDash && (dashKind == 2 || dashKind == 3 || dashKind == 6 || dashKind == 8 || dashKind == 11 ||
                      dashKind == 16)) ||
          knockedBack) ||
        dashSpeed == 0) {
        return 0;
    }
    return arcHeight(knockedBack, dashKind, dashSpeed, total, distance);
}

// The curve is 0 at both ends and highest halfway. For dash kind 2 at speed 1000 over 1000 units,
// v is 100 and the whole time 10; at 500 units s is 5, and (-0.35 x 25 + 0.35 x 50) x 300 gives
// 2625. Kinds without a branch of their own use the first factor, which flattens as the path
// grows.
int32_t CharacterObject::arcHeight(bool knocked, int32_t kind, int32_t speed, int64_t total, int64_t covered) {
    // The arc k x s x s - k x T x s (scaled by 300) with s and T the covered and the whole distance over
    // the speed, in single-precision steps: the heights the battle's clients show depend on the rounding.
    if (speed == 0 || (!knocked && kind == 9)) {
        return 0;
    }
    // The length is held at 1 or more so that the divisions by root stay finite, as the lower
    // limits of v and whole do for theirs.
    const float root = static_cast<float>(std::max<int64_t>(isqrt64(std::max<int64_t>(total, 0)), 1)) * 40.0f;
    float k = -350.0f / root;
    if (knocked) {
        k = -250.0f / root;
    } else if (kind == 2) {
        k = -0.35f;
    } else if (kind == 3) {
        k = -200.0f / root;
    } else if (kind == 6) {
        k = -0.1f;
    } else if (kind == 11) {
        k = -0.2f;
    } else if (kind == 16) {
        k = -0.25f;
    }
    const float v = std::max(static_cast<float>(speed) * 0.1f, 0.1f);
    const float whole = std::max(static_cast<float>(total) / v, 0.1f);
    const float s = static_cast<float>(covered) / v;
    const float height = (k * s * s - k * whole * s) * 300.0f;
    // Clamped as a float first: a huge path must not turn into an out-of-range conversion.
    return static_cast<int32_t>(std::clamp(height, 0.0f, 3000.0f));
}

// Looks for a place where a character of this size can stand, and returns 1 with the point in out,
// or 0. A free starting point is returned unchanged. Otherwise tiles are searched in square rings
// around it, and the lowest score, the squared tile distance, wins. On failure out still holds the
// original point, so the return value must be checked.
int32_t CharacterObject::findWalkablePoint(int32_t sizeClass, int32_t px, int32_t py, const TileMap& map,
                                           IntPoint& out, bool requireClear) {
    out = {px, py};
    if (map.isSubTileFree(sizeClass, px / 100, py / 100, false, false)) {
        return 1;
    }
    if (map.width() == 0 || map.height() == 0) {
        return 0;
    }
    const int32_t tx = std::clamp(px / 300, 0, map.width() - 1);
    const int32_t ty = std::clamp(py / 300, 0, map.height() - 1);
    int64_t bestScore = INT64_MAX;
    IntPoint best{-1, -1};
    // The larger map side is enough rings to cover the whole map from any starting tile.
    const int32_t rings = std::max(map.width(), map.height());
    for (int32_t i = 0; i < rings; ++i) {
        for (int32_t j = tx - i; j <= tx + i; ++j) {
            for (int32_t k = ty - i; k <= ty + i; ++k) {
                // Only the border of the square is new in this ring; the inside was scored in
                // earlier rounds. The sub-tile tested is the middle one of the tile.
                if (std::max(std::abs(j - tx), std::abs(k - ty)) != i || map.getCell(j, k) == nullptr ||
                    !map.isSubTileFree(sizeClass, 3 * j + 1, 3 * k + 1, false, false)) {
                    continue;
                }
                int64_t score = static_cast<int64_t>(j - tx) * (j - tx) + static_cast<int64_t>(k - ty) * (k - ty);
                // Walks from the candidate back to the starting tile, closing the longer axis
                // first, and makes the score ten times worse if it meets ordinary ground on the
                // way. An offset of (2, 1) scores 5, or 50 with ground in between. The candidate
                // itself is not examined, since the walk steps before it looks.
                if (requireClear) {
                    int32_t cj = j;
                    int32_t ck = k;
                    while (cj != tx || ck != ty) {
                        if (std::abs(tx - cj) > std::abs(ty - ck)) {
                            cj += tx > cj ? 1 : -1;
                        } else {
                            ck += ty > ck ? 1 : -1;
                        }
                        const TileCell* cell = map.getCell(cj, ck);
                        // A cell without a tile kind is ordinary ground (kind number 0).
                        if (cell != nullptr && (cell->tile == nullptr || (cell->tile->kindNumber <= 0 && !cell->tile->isLowObstacle()))) {
                            score *= 10;
                            break;
                        }
                    }
                }
                // The strict comparison keeps the first of equal tiles, so the loop order decides
                // ties and has to stay the same for repeatable results.
                if (score < bestScore) {
                    bestScore = score;
                    best = {j, k};
                }
            }
        }
        // The plain search ends with the first ring that has a free tile. With requireClear it
        // goes on through ring 5, because a tile further out may beat a near one whose score was
        // multiplied. Tile 4 gives coordinate 1300, the start of its middle sub-tile.
        if (best.x >= 0 && (!requireClear || i >= 5)) {
            out = {(3 * best.x + 1) * 100, (3 * best.y + 1) * 100};
            return 1;
        }
    }
    // (With requireClear on a map of fewer than six rings, a tile found in the early rings is not taken.)
    return 0;
}

// Finds a point that lies reach units along the line towards the far point and side units off it.
// From (0, 0) towards (100, 0) with reach 50 and side 20, the left side gives (50, 20) and the
// other (50, -20). If both points coincide there is no direction, and the start is returned.
IntPoint findMuzzlePoint(int32_t x, int32_t y, int32_t farX, int32_t farY, bool leftSide, int32_t reach, int32_t side) {
    int64_t dx = int64_t{farX} - x;
    int64_t dy = int64_t{farY} - y;
    // Only the direction counts: a very long line is shortened (both axes halved) until its squares and
    // the products below stay well inside 64 bits, a short one lengthened (both doubled) so that the
    // whole-number length of the line is near its true length.
    while (std::llabs(dx) > (int64_t{1} << 30) || std::llabs(dy) > (int64_t{1} << 30)) {
        dx /= 2;
        dy /= 2;
    }
    while ((dx != 0 || dy != 0) && std::llabs(dx) < (int64_t{1} << 20) && std::llabs(dy) < (int64_t{1} << 20)) {
        dx *= 2;
        dy *= 2;
    }
    const int64_t length = isqrt64(dx * dx + dy * dy);
    if (length <= 0) return {x, y};
    const int64_t across = leftSide ? side : -int64_t{side};
    // Rounded to the nearest unit, halves away from zero.
    const auto place = [length](int64_t start, int64_t move) {
        const int64_t half = length / 2;
        const int64_t step = move >= 0 ? (move + half) / length : -((-move + half) / length);
        return static_cast<int32_t>(std::clamp<int64_t>(start + step, INT32_MIN, INT32_MAX));
    };
    return {place(x, dx * reach - dy * across), place(y, dy * reach + dx * across)};
}

// Rotates with fixed-point sines and cosines in which 1024 stands for 1, so (100, 0) turned by 90
// degrees becomes (0, 100). Both components are copied first, because v.x is overwritten before
// v.y is computed. The unsigned products wrap on overflow, where signed ones would be undefined.
void rotateVector(IntPoint& v, int32_t degrees) {
    const uint32_t c = static_cast<uint32_t>(fixedCos(degrees));
    const uint32_t s = static_cast<uint32_t>(fixedSin(degrees));
    const auto x = static_cast<uint32_t>(v.x);
    const auto y = static_cast<uint32_t>(v.y);
    v.x = static_cast<int32_t>(x * c - y * s) / 1024;
    v.y = static_cast<int32_t>(x * s + y * c) / 1024;
}

// Exact while the result stays below 2^31, that is up to about 46340 units. Beyond that it wraps
// and may be negative: 50000 units give -1794967296. turnToStep compares with the saturating
// variant instead, which keeps the order of large distances.
int32_t squaredDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const uint32_t dx = static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1);
    const uint32_t dy = static_cast<uint32_t>(y2) - static_cast<uint32_t>(y1);
    return static_cast<int32_t>(dx * dx + dy * dy);
}

// Slot order decides when two abilities run at once, so isSpinning sees a spin in the second slot
// only if the first slot is idle.
const AbilityRowInfo* CharacterObject::firstActiveAbility() const {
    for (const AbilitySlot& slot : abilities) {
        if (slot.activeTime > 0) {
            return slot.ability;
        }
    }
    return nullptr;
}

bool CharacterObject::isSpinning() const {
    const AbilityRowInfo* active = firstActiveAbility();
    return active != nullptr && active->movementKind == 15;
}

// Moves a spinning character one tick: it turns at most 10 degrees towards the goal angle,
// advances along the new heading and returns the height. It changes the angles as well as out, so
// it must run once per tick.
int32_t CharacterObject::spinStep(IntPoint& out) {
    const int32_t goal = spinGoalAngle >= 0 ? spinGoalAngle : spinAngle;
    // Brought into 0 to 359 to find the shorter way round: from 350 to a goal of 20 the difference
    // is 30, so the angle rises by 10 and wraps to 0. At exactly 180 it turns downwards.
    const int32_t difference = ((goal - spinAngle) % 360 + 360) % 360;
    const int32_t step = std::min(angleDifference(goal, spinAngle), 10);
    spinAngle = ((difference < 180 ? spinAngle + step : spinAngle - step) % 360 + 360) % 360;
    const AbilitySlot* active = nullptr;
    for (const AbilitySlot& slot : abilities) {
        if (slot.activeTime > 0) {
            active = &slot;
            break;
        }
    }
    const int32_t speed = active != nullptr && active->ability != nullptr ? active->ability->spinSpeed : 1;
    // The speed per second is divided by 20 for one tick, and the shift takes out the factor 1024
    // of the cosine: speed 800 at angle 0 moves 40 units.
    out.x = x + (static_cast<int32_t>(int64_t{speed} * fixedCos(spinAngle) / 20) >> 10);
    out.y = y + (static_cast<int32_t>(int64_t{speed} * fixedSin(spinAngle) / 20) >> 10);
    moveAngle = facingAngle = spinAngle;
    // Marks the facing as held, so turnToStep leaves the heading chosen here alone.
    lastFacingTick = currentTick();
    if (active == nullptr || active->ability == nullptr || active->ability->movementKind != 15) {
        return 0;
    }
    // c is the whole duration in ticks and d the ticks already run. The height climbs to 1500 over
    // the first 20 ticks, stays there, and falls during the last ones: with 9 ticks left it is
    // 1350, with 1 left 150. The climb is tested first, so an ability of 20 ticks or fewer never
    // reaches the descent.
    const int32_t c = active->ability->durationMs / 50;
    const int32_t d = c - active->activeTime / 50;
    const auto lerp = [](int32_t a, int32_t b, int32_t p) { return (b * p + (1000 - p) * a) / 1000; };
    if (d <= 20) {
        return lerp(0, 1500, d * 50 - 50);
    }
    if (c - 11 < d - 1) {
        return lerp(1500, 0, 1000 - (active->activeTime / 50) * 100);
    }
    return 1500;
}

// Team 0 has its edge at low y and team 1 at high y, and 1050 units are three and a half tiles.
// Only the stored path points are tested, which is enough because y along a straight segment never
// passes beyond its two ends. The player is the one in edgePlayerIndex, which need not be the
// owner.
bool CharacterObject::pathNearOwnEdge(const TileMap& map) const {
    const Battle* b = battle();
    const BattlePlayer* player = b != nullptr ? b->getPlayer(edgePlayerIndex) : nullptr;
    if (player == nullptr) {
        return false;
    }
    for (const int32_t py : pathY) {
        if ((player->team == 0 && py <= 1050) || (player->team == 1 && py >= map.heightUnits() - 1050)) {
            return true;
        }
    }
    return false;
}

bool CharacterObject::hasOwnedCompanions() const {
    if (manager == nullptr) {
        return false;
    }
    for (const GameObject* object : manager->objects()) {
        if (object == this || object->owner != owner) {
            continue;
        }
        if (object->objectType() == 0) {
            return true;
        }
        // A shot that leaves a ring of characters where it ends counts already.
        if (object->objectType() == 1) {
            // The object type was tested just above, which is what makes this cast valid.
            const auto* shot = static_cast<const ProjectileObject*>(object);
            if (shot->spawnCount > 0 && !shot->ringDisabled) {
                return true;
            }
        }
    }
    return false;
}

IntPoint CharacterObject::superAbilityPoint() const {
    // The front of the path is the goal, so a dash of kind 13 reports where it will land. In other
    // cases the point follows an object, and (-1, -1) means there is none; fillRecord recognises
    // that by x not being above 0.
    if (inDash && dashKind == 13 && !pathX.empty() && !pathY.empty()) {
        return {pathX.front(), pathY.front()};
    }
    if (manager != nullptr) {
        // The first living object of row kind 5 that came from this character, of whatever type: a shot
        // it fired, or an area or placed object it left.
        for (const GameObject* object : manager->objects()) {
            if (object->row == nullptr || object->row->kind != 5 || object->shouldRemove()) {
                continue;
            }
            const int32_t type = object->objectType();
            const bool fromThis =
                (type == 1 && id != 0 && static_cast<const ProjectileObject*>(object)->shooterId == id) ||
                (type == 2 && static_cast<const GameObjectType2*>(object)->sourceObject == this) ||
                (type == 3 && static_cast<const GameObjectType3*>(object)->sourceObject == this);
            if (fromThis) {
                return {object->x, object->y};
            }
        }
    }
    return {-1, -1};
}

// Writes the state as one viewer may see it. Values are clamped to the span of their record field,
// so an outsized value is sent as the nearest limit instead of spoiling the record. Angles are
// brought into 0 to 359, so -90 is sent as 270. The character itself is not changed, and the same
// tick can be recorded for several viewers.
void CharacterObject::fillRecord(ObjectRecord& out, const RecordContext& context) const {
    GameObject::fillRecord(out, context);
    CharacterRecord& c = out.character;
    const int32_t tick = context.tick;
    const int32_t mode = context.mode;
    c.actionState = std::clamp(actionState, 0, 7);
    c.facingAngle = ((facingAngle % 360) + 360) % 360;
    c.moveAngle = ((moveAngle % 360) + 360) % 360;
    c.busy = isBusy();
    c.facingRecent = tick <= lastFacingTick + 1;
    c.carrying = (row != nullptr && row->carryFlag && growCount > 0) || (mode == 19 && context.ownerInModePlayers);
    c.attackReadiness = std::clamp(attackReadiness, -63, 63);
    c.knockedBack = knockedBack;
    c.stunned = stunned;
    c.stunEndsOnDamage = stunEndsOnDamage;
    c.stickActive = stickCountdown > 0;
    c.spawnFlag = spawnFlag;
    c.lifeTicks = std::clamp(lifeTicks, 0, 511);
    c.hitMarkers[0] = hitMarkers[0];
    c.hitMarkers[1] = hitMarkers[1];
    c.flags[1] = rowKind() == 19 && tick > context.introTicks;
    // The third status flag is the server's to set; a dash travels as its own bit (inDash).
    c.flags[2] = false;
    c.weakened = weakened;
    // The record holds at most eight links.
    c.links.clear();
    for (size_t i = 0; i < links.size() && i < 8; ++i) {
        c.links.emplace_back(std::clamp(links[i].second, 0, 15), std::clamp(links[i].first, 0, 15));
    }
    c.hitPoints = hitPoints;
    c.maxHitPoints = maxHitPoints;
    c.heldByViewer = heldBy != nullptr && heldBy->owner == context.viewerIndex && heldBy->objectType() == 0 &&
                     heldBy->row != nullptr && heldBy->row->kind == 0;
    c.holdAngle = ((holdAngle % 360) + 360) % 360;
    // What the score means depends on the mode: modes 15 and 3 leave out the first two points, so
    // 5 held points show as 3 and 1 shows as 0, while the next group shows the owner's kill
    // streak.
    if (mode == 15 || mode == 3) {
        c.score = std::max(0, heldPoints - 2);
    } else if (mode == 6 || mode == 9 || mode == 10 || mode == 14) {
        c.score = context.ownerKillStreak;
    } else {
        c.score = heldPoints;
    }
    c.hasBuff = buffValue > 0;
    c.buff = std::clamp(buffValue, 0, 8191);
    c.buffMax = c.buff;
    c.pickupBlocked = pickupBlocked;
    c.dying = !isAlive() && corpseTicks > 0; // fell, and is still shown falling
    c.abilityReady = abilityReadyFlag;
    c.healingEffects = static_cast<int32_t>(
        std::count_if(timedEffects.begin(), timedEffects.end(), [](const TimedEffect& e) { return e.kind == 9; }));
    c.growing = growCount > 0;
    // Row kind 8 has a wider counter, up to 31 against 7 for the others; growCounterMode beside it
    // stays at 7 for both.
    c.growCounter = std::clamp(growCount, 0, rowKind() == 8 ? 31 : 7);
    c.growCounterMode = std::clamp(growCount, 0, 7);
    c.steeredLink = linkTicks > 0 && context.ownerTeamOverridden;
    c.linkSourceIndex = std::clamp(linkSourceIndex, -15, 15);
    c.stepBlocked = stepBlocked;
    c.hasCarriedItem = carriedItem != nullptr;
    // The marked position is for the own team; other viewers get zeros, so that it does not give
    // anything away.
    c.markX = context.sameTeam ? markedX : 0;
    c.markY = context.sameTeam ? markedY : 0;
    c.carriedSerial = carriedItem != nullptr ? carriedItem->id % 1000000 : 0;
    c.castTime50 = std::max(0, castTime / 50);
    c.superAiming = superAiming;
    c.inDash = inDash;
    c.spawnProtected = spawnProtected;
    c.flagCountdown = flagCountdown > 0;
    c.statusAny = inDash || spawnProtected || stepBlocked || superAiming || queuedActivation || flagCountdown > 0;
    c.queuedActivation = queuedActivation;
    c.hasViewHold = viewTargetHold > 0;
    c.viewX = viewTargetX;
    c.viewY = viewTargetY;
    c.superUses = std::clamp(superUses, -3, 3);
    c.chargeLevel = chargeLevel;
    c.ownedCompanions = hasOwnedCompanions();
    // Sends which third of the meter is reached: with a maximum of 90, a value of 59 gives 1 and
    // 60 gives 2. A full meter would give 3, which the clamp turns into 2. The test for a maximum
    // of 0 prevents a division by zero.
    if (row != nullptr && row->characterClass == 1 && meterMax != 0) {
        c.meterThird = std::clamp(meterValue * 3 / meterMax, 0, 2);
    }
    c.hasValueCountdown = valueCountdown > 0;
    c.valueCountdown = std::clamp(valueCountdown, 0, 15);
    c.dashElapsed = std::clamp(dashElapsed, 0, 255);
    c.dashKind = std::clamp(dashKind, 0, 31);
    const IntPoint superPoint = superAbilityPoint();
    c.hasSuperPoint = superPoint.x > 0;
    c.superPointX = superPoint.x;
    c.superPointY = superPoint.y;
    // The meter kind decides both scale and limit: some kinds are sent in steps of 50, kind 5
    // sends a quarter of its timer, and 8 and 9 go out unscaled. A spent meter sends a fixed
    // number in place of its value, and that number differs between kinds 1 and 7 and the default.
    switch (meterKind) {
    case 1:
    case 7: c.meterValue = meterSpent ? 255 : std::max(0, meterValue / 50); break;
    case 5: c.meterValue = std::clamp(meterTimer / 4, 0, 2047); break;
    case 8: c.meterValue = std::clamp(meterValue, 0, 1023); break;
    case 9: c.meterValue = std::clamp(meterValue, 0, 7); break;
    default: c.meterValue = meterSpent ? 1023 : std::clamp(meterValue / 50, 0, 1023); break;
    }
    c.perkEffects.clear();
    for (const PerkEffect& effect : perkEffects) {
        c.perkEffects.push_back({effect.type, effect.active, std::clamp(effect.displayValue, 0, 1023)});
    }
    // 0 means nothing carried, 1 an item of team 0 and 2 an item of any other team.
    c.carriedObject = carriedItem == nullptr ? 0 : (carriedItem->team == 0 ? 1 : 2);
    c.tickEvent = tickEvent;
    c.heldPoints = std::clamp(heldPoints, 0, 127);
    c.botSuspended = botSuspended;
    c.shotCycle = std::clamp(shotCycle, 0, 7);
    c.spawnProtectedMode14 = spawnProtected;
    c.reductionActive = reductionTicks > 0;
    c.inCover = inCover;
    c.lastHitAngle = ((lastHitAngle % 360) + 360) % 360;
    c.protectedFlag = protectTicks > 0;
    c.revealed = revealed;
    c.healthNumbers.clear();
    for (const HealthEvent& event : healthEvents) {
        // A spectator (viewer -1) is sent the numbers of no player's doing and those of an unowned character.
        if (event.timer == 0 && (event.sourcePlayer == context.viewerIndex || owner == context.viewerIndex) &&
            c.healthNumbers.size() < 31) {
            c.healthNumbers.push_back(event.amount);
        }
    }
    c.slots.clear();
    for (const AbilitySlot& slot : abilities) {
        AbilitySlotRecord record;
        record.activeTime = std::max(0, slot.activeTime / 50);
        record.activated = slot.activated;
        record.cooldown = std::max(0, slot.cooldown / 50);
        const bool flag = slot.ability != nullptr && slot.ability->chargeFlag;
        // A slot whose ability has chargeFlag sends its charge in steps of 20, so 100 goes out as
        // 5; others send it as it is. Slots without an ability are still written, which keeps the
        // slot positions in the record.
        record.charge = std::clamp(flag ? slot.charge / 20 : slot.charge, 0, 4095);
        record.variantRow = slot.ability != nullptr ? slot.ability->globalId % 1000000 : 0;
        c.slots.push_back(record);
    }
    c.positionUpdatesMod3 = context.ownerPositionUpdates % 3;
    // The path is sent only while the walk is under way and has at least one segment, in its
    // stored order with the goal first. In the other case it is cleared, so a reused record does
    // not show an old path.
    if (!pathX.empty() && arrivalTick >= tick && pathX.size() >= 2) {
        out.path.clear();
        for (size_t i = 0; i < pathX.size() && i < pathY.size(); ++i) {
            out.path.push_back({pathX[i], pathY[i]});
        }
    } else {
        out.path.clear();
    }
}

} // namespace ql
