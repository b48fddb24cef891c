#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "battle/AbilitySlot.h"
#include "battle/GameObject.h"
#include "core/MulDiv.h"

// Every fighter of a battle (a player's character, a bot, a creature, a turret, a carried item ...), told
// apart by its row kind. Holds hit points, the action state, a path with its start and arrival ticks, two
// ability slots and the many short timers that the snapshot record sends. This is the kernel of the
// character: construction, reset, removal, the shared queries, movement along a path and the record; the
// control step, targeting, attacks and the bot brain build on it through tick() and the public fields.

namespace ql {

class BattlePlayer;
struct Gadget;
class ProjectileObject;
class CharacterObject;
class GameObjectType2;
class PathFinder;
class TileMap;

// v turned by degrees: ((x cos - y sin) / 1024, (x sin + y cos) / 1024).
void rotateVector(IntPoint& v, int32_t degrees);
// The muzzle of a shot from (x, y) toward (farX, farY): `reach` units along the line and `side` units
// across it, on its left (leftSide: the side a positive turn takes the line to) or on its right. The start
// itself for a line of no length.
IntPoint findMuzzlePoint(int32_t x, int32_t y, int32_t farX, int32_t farY, bool leftSide, int32_t reach, int32_t side);
// (x2 - x1)² + (y2 - y1)² in wrapping 32-bit arithmetic.
int32_t squaredDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);


// An effect of the owner's perks on the character: its type and the value the snapshot shows.
struct PerkEffect {
    int32_t type = 0;
    bool active = false;
    int32_t displayValue = 0;
    int32_t percent = 0; // the perk row's first value (a percentage for most types; seconds for type 11)
};

// Damage dealt again every 20 ticks (one second) for a number of repetitions. The attacker is kept by id:
// it may leave the battle before the last repetition.
struct DamageOverTime {
    int32_t countdown = 1; // ticks to the next application
    int32_t repetitions = 0;
    int32_t damage = 0;
    int32_t charge = 0;
    int32_t attackerId = 0;
    int32_t attackerIndex = -1;
    int32_t attackerTeam = -1;
    bool superCharge = false;
    // Applies the damage when the countdown runs out; true when the last repetition has been applied.
    bool tick(CharacterObject& character);
};

// A timed effect: kind 2 a temporary damage boost (taken away at the end), kind 9 healing every second,
// kind 13 a shot at the nearest enemy when the effect ends.
struct TimedEffect {
    int32_t kind = 0;
    int32_t remaining = 0; // ticks
    int32_t startValue = 0;
    int32_t amount = 0;
    int32_t value = 0; // kind 9: the healer's player index; kind 2: the boost
    int32_t range = 0;
    int32_t damageBonus = 0;
    int32_t playerIndex = -1;
    int32_t team = -1;
    const ObjectRow* sourceRow = nullptr;
    int32_t projectileRowId = 0; // kind 13: the shot's row (table 6)
    // One tick of the effect; true when it has finished (and been ended).
    bool tick(CharacterObject& character);
    void end(CharacterObject& character);
};

// A shot of a sweeping pattern: where it flies and its sideways deviation (a signed spread).
struct SweepShot {
    IntPoint aim;
    int32_t lateral = 0;
};

struct HealthEvent {
    int32_t amount = 0;
    int32_t sourcePlayer = -1;
    int32_t timer = 0;
};

class CharacterObject : public GameObject {
public:
    explicit CharacterObject(const ObjectRow* row);

    void reset() override;
    void tick() override;
    bool shouldRemove() const override { return !isAlive() && corpseTicks < 1; }
    int32_t objectType() const override { return 0; }
    void onObjectRemoved(GameObject* removed, int32_t removedId) override;
    int32_t getRadius() const override { return row != nullptr ? row->radius : 0; }
    bool isAlive() const override { return hitPoints > 0; }
    void postTick() override;
    void fillRecord(ObjectRecord& out, const RecordContext& context) const override;

    // ---- shared queries ----
    bool isBusy() const;
    // The owner's gadget while it runs (null: none, or idle).
    const Gadget* runningOwnerGadget() const;
    bool hasActiveAbility(int32_t type) const;
    // The shield form: false at once for characters without an ability of type 14 (hasType14Ability).
    bool hasActiveType14Ability() const { return hasType14Ability && hasActiveAbility(14); }
    // Some slot holds an ability of the type (active or not).
    bool hasAbilityOfType(int32_t type) const;
    // The slot holding the ability row; null when none does.
    AbilitySlot* slotOf(const AbilityRowInfo* ability);
    // The row of slot 0 (slot 1), or the row's first (second) ability reference when that slot does not
    // exist; null when neither names one.
    const AbilityRowInfo* firstAbility() const;
    const AbilityRowInfo* secondAbility() const;
    // The slot of the second ability while the super may be used (canUseSuper), else the first; null for a
    // character without its two slots.
    AbilitySlot* currentAbilitySlot();
    // Every slot back to an empty slot (costUses 1), then none left.
    void clearAbilities();
    // Uses the ability row's slot toward (x, y): false without a slot for the row, while that slot runs an
    // ability of type 0 or 2, cools down, while casting, while the owner's gadget blocks or while busy, and
    // when the slot starts nothing (AbilitySlot::use); a spin (movement kind 15) turns to the aim all the same.
    bool useAbility(const AbilityRowInfo* ability, int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2);
    // useAbility on the slot itself.
    bool useSlot(AbilitySlot& slot, int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2);
    // useAbility with the ability row (table 20) of that name; false when no row carries it.
    bool useAbilityNamed(const String& name, int32_t aimAtX, int32_t aimAtY, bool flag, bool flag2);
    void setActionState(int32_t state, int32_t lock);
    void forceActionState(int32_t state, int32_t lock);
    void setVulnerable(int32_t percent);
    void startStateTimer(int32_t seconds);
    bool isStateTimerRunning() const;
    void faceAngle(int32_t angle);
    bool facingHeld() const;
    int32_t currentTick() const;
    // Size class for paths: 2 for radius above 200 or kinds 16 and 1, else 1 (carriables 0 or 2).
    int32_t sizeClass() const;
    int32_t rowKind() const { return row != nullptr ? row->kind : 0; }

    // ---- movement ----
    // The move order: a path to (x, y) and its start and arrival ticks. Draws two numbers of the battle's
    // generator on the first successful order of a player character. A blocking ability that does not
    // keep moving is stopped first. With retryNearest an unreachable destination becomes the nearest
    // reachable sub-tile; without it such an order leaves no path.
    void moveTo(int32_t x, int32_t y, bool useSpeed, int32_t speed, bool retryNearest = false);
    // Stops every running ability for a move (not while dashing); when any stopped, the cast time, the
    // rest of a burst and the knock of the next swing are dropped. True when any stopped.
    bool cancelAbilitiesForMove();
    void setStraightPath(int32_t x, int32_t y);
    // Position (and waypoint) on the path at a tick; returns the height.
    int32_t pathPositionAt(int32_t t, IntPoint& out, IntPoint& outWaypoint);
    // The height of a jump, dash or knock-back arc after `covered` of `total` units at `speed` (the dash
    // speed; 0 gives no arc); in [0, 3000].
    static int32_t arcHeight(bool knocked, int32_t kind, int32_t speed, int64_t total, int64_t covered);
    // Places the character, clamped into the map (row kind 13 excepted).
    void setPosition(int32_t newX, int32_t newY, int32_t height);
    void holdPath();
    // Sum of the integer lengths of the path's segments.
    int32_t computePathLength() const;
    static int32_t findWalkablePoint(int32_t sizeClass, int32_t x, int32_t y, const TileMap& map, IntPoint& out,
                                     bool requireClear);
    bool hasOwnedCompanions() const;
    // The point a super of ability kind 5 shows: the first path point while dashing with dash kind 13,
    // else the position of the first living object of row kind 5 that this character is the source of;
    // (-1, -1) when there is none.
    IntPoint superAbilityPoint() const;
    // The first active ability moves the character by spinning (movement kind 15).
    bool isSpinning() const;
    // One step of the spinning movement into out; returns the height of the tick.
    int32_t spinStep(IntPoint& out);
    // Whether a point of the path lies within 1,050 units of the own edge of the player at edgePlayerIndex.
    bool pathNearOwnEdge(const TileMap& map) const;
    // Bots of mode 11: a destination inside the enemy guard's reach (and nearer to it than the own escorted
    // object) moves back to where the way there enters that reach.
    void keepOutOfGuardReach(int32_t& toX, int32_t& toY) const;
    int32_t spawnSizeClass() const { return sizeClass(); }

    // ---- pushes and move paths (Knockback.cpp) ----
    // A path over the sub-tiles to (toX, toY) as waypoints (destination first, the current position last);
    // outPoint = the centre of the route's first cell. With retryNearest an unreachable destination
    // becomes the nearest reachable sub-tile. Returns whether the destination was snapped off a wall.
    bool setMovePath(int32_t toX, int32_t toY, IntPoint& outPoint, PathFinder* finder, int32_t movementRule,
                     bool retryNearest);
    void clearWaypoints();
    // Keeps the destination waypoint away from the blocked neighbours of its sub-tile.
    bool snapDestination(PathFinder* finder);
    // Every living character carrying this one lets go.
    void releaseHolders();
    // The character this one carries goes free.
    void releaseCarried();
    // Waypoints to (toX, toY) or through `points` (last first), the current position last, and the move
    // ticks at `speed` units per second.
    void setWaypoints(int32_t toX, int32_t toY, int32_t speed, const std::vector<IntPoint>* points);
    // The living character of the same player farthest from this one; null when none.
    CharacterObject* farthestOwnObject() const;
    // Advances the damage-over-time and timed effects; finished ones are removed.
    void tickEffects();

    // ---- the tick's phases (CharacterTick.cpp) ----
    // The per-tick timers: the marked point, the life time, the view target, the meter, the hazard cool-down,
    // invulnerability, the charge level and the link.
    void tickTimers();
    // The tile under the character: a damaging tile hurts from the 20th tick on, more each second after six;
    // a blast tile ('v') strikes and pushes every 20 ticks in the even 60-tick windows.
    void tileEffects();
    // Regeneration (or poison, for a negative amount) every 20 ticks out of combat.
    void regenerate();
    // The amount of one regeneration step: the row's column (for player characters a share of the maximum).
    int32_t regenerationAmount() const;
    // Releases the attached object of an ability whose linked row is of kind 18.
    void releaseAttachedObject();
    // The row's decay: thousandths of the maximum hit points lost every second.
    void decay();
    // One tick of the row's charge (chargeProgress, chargeSide); nothing for rows that do not charge.
    void chargeStep();
    // The ability meter's step of the tick, by meterKind.
    void updateMeter();
    // One more tick of play on the owner's statistics (player characters after the intro).
    void countPlayTime();
    // At delayedDeathTick the character dies and leaves its death object.
    void delayedDeath();
    // The death object of the row (table 17) at the character's place, in its team, owned by the character
    // as an attack of kind 2; its damage is the character's own (with its bonuses) when the row moves (a
    // speed above 0, or any speed but 0 for a death in a hit), else the death object's.
    void leaveDeathObject(bool diedOfHit = false);
    // A moving character with a death object dies when an enemy comes within its contact reach.
    void contactSelfDestruct();
    // The link of a linking shot: ends when its time runs out or the steered character is worn down.
    void updateLink();
    void clearLink();

    // ---- targeting (CharacterTargeting.cpp) ----
    // What findTarget accepts: range in sub-tiles; filter 1 any, 2 player characters and rows of kind 16 or
    // 1, 3 row kind 6 only, 4 any but row kind 6, 5 moving rows and kind 7 (not in certain dashes).
    struct TargetQuery {
        int32_t range = 0;
        int32_t filter = 1;
        bool ignoreSight = false;
        bool throughCover = false;
        const std::vector<int32_t>* exclude = nullptr;
        bool clearLines = false;
        bool alliesOnly = false;
        bool anyHealth = false;
    };
    // The nearest acceptable character (squared distance, owner-less searchers prefer player characters);
    // the first of equals stays; null when none.
    CharacterObject* findTarget(const TargetQuery& query) const;
    bool canAttack(const CharacterObject& other, int32_t range, bool requireKind0, bool ignoreSight, bool throughCover,
                   bool alliesOnly) const;
    bool canSeeTarget(const CharacterObject& other, bool throughCover) const;
    // Hit, attacking or revealed within `ticks` ticks (or pushed out of cover).
    bool isRevealed(int32_t ticks) const;
    bool isAlwaysVisible() const;
    // The row's attack heals or supports allies.
    bool targetsAllies() const;
    // An owner-less character's ability use at a target in clear line, at most every 120 ticks.
    void autoAbility();
    // Rows of kind 3, 8, 11, 12 and 20 (and with the kind-15 flag) seek their target across the map (kind 8
    // within 24 sub-tiles, kind 12 the guards, kind 20 its last attacker or whoever comes near its home) and
    // use their first ability on it, some 11 ticks apart.
    bool hasPeriodicActions() const;
    CharacterObject* periodicTarget(int32_t wholeMap) const;
    void periodicActions();
    // Creatures wander around where they stand; pets follow their leader (every 20 ticks).
    void creatureFollow();
    // The object a dash leaves where it lands.
    void landDash();

    // ---- what a bot knows (BotPerception.cpp) ----
    // Out of reach of attacks: spinning, in an arcing dash, a carriable item, pushed over walls, protected.
    bool isUntargetable() const;
    // Player characters and characters with an owner.
    bool isPlayerSide() const;
    // The team's flipped view (team 1 outside the special battle kinds).
    bool flippedView() const;
    // Remembers the enemy for 4 more perceptions.
    void noteEnemy(CharacterObject* enemy);
    // Notes the visible enemies in the view window, then ages the memory (0: forgotten).
    void perceiveEnemies();
    // The enemy with the lowest threat score (distance, health, kind); null when none qualifies.
    CharacterObject* bestEnemy(bool onlyPlayers, bool ignoreSight, bool acceptKnown,
                               const std::vector<CharacterObject*>& known);
    // The nearest object of the listed rows for the team (type-2 objects regardless of view).
    GameObject* objectiveObject(const std::vector<const ObjectRow*>& rows, int32_t forTeam) const;
    // The nearest projectile of another team within `reach` units.
    GameObject* incomingProjectile(int32_t reach) const;
    std::vector<CharacterObject*> knownEnemies;
    std::vector<int32_t> knownEnemyTicks;
    bool targetKnown = false;
    // Objects linked to the character, each with the two values its snapshot record sends (0 to 15 each,
    // the second first). A link outlives its object: the object pointer goes null when it leaves.
    struct Link {
        GameObject* object = nullptr;
        int32_t first = 0;
        int32_t second = 0;
    };
    std::vector<Link> links;

    // ---- combat (CharacterCombat.cpp) ----
    // Reload, ability charge, the bot brain, the automatic target and the main attack of one tick; it runs
    // also for a character that died earlier in the tick.
    void controlStep();
    // What the owner's running gadget leaves on the shots an attack just created: kind 23 (outside a
    // super) by subtype — 9, 10, 12 its four values as the shots' spawn values; 2 its attack length as the
    // life of what they leave; 3 piercing, 7 a stronger push, 11 flight over walls. The gadget is spent
    // after subtypes 3, 7, 11 (and 2 without an attack length), and in a super after kind 31 subtype 3.
    void markShotsByGadget(Gadget* gadget, const std::vector<ProjectileObject*>& shots) const;
    // Still appearing at `now`: within the spawn delay after spawnTick (19 ticks, or the start delay for
    // characters placed before the battle), player characters placed later excepted.
    bool isAppearing(int32_t now) const;
    // actionState = state when the lock has run out, or at once when forced (then locked for 2 ticks).
    void setStateForcedBy(int32_t state, bool force);
    // A held character stays beside its holder: a character (at the angle from its heading) or a shot.
    void holdInPlace();
    // The step of this tick: the character placed at its path's point (or its spin's).
    void placeOnPath(int32_t now);
    // After a step that moved it: the heading (unless the facing is held), the facing of a walker and the
    // distance perks.
    void turnToStep();
    // A character that does not step this tick: its dash or push is over.
    void stand();
    // The blow of a landing dash on the enemies around it (once: the blow's damage is spent).
    void dashBlow();
    // The ability row of the first slot whose use is running; null when none runs.
    const AbilityRowInfo* firstActiveAbility() const;
    // The target a character picks by itself: row kind 20 its last attacker in reach, others through
    // findTarget (allies for rows that support them; throughCover: the shot aims at the point).
    CharacterObject* automaticTarget(bool throughCover);
    // A character standing without firing: creatures wander or follow, turrets turn; the state shows idle
    // (casting while the main ability runs).
    void standWithoutTarget(bool mainActive, bool lockFlag);
    // The control step's attack at (aimX, aimY) at `target`: the main attack slot, else the row's own
    // attack; `ownShot` keeps the row's own projectile (no skin or gear substitution).
    void controlAttack(bool ownShot);
    // The nearest living enemy at any distance; null when none.
    CharacterObject* nearestEnemy() const;
    // The ordinary attack at (aimX, aimY): through the main attack slot when the first ability row is an
    // attack (type 0), else the row's own attack (rowAttack) at the target. True when something started.
    bool attack(int32_t aimAtX, int32_t aimAtY, bool flag = false, bool flag2 = false);
    // The row's own attack at (aimX, aimY): the row's damage with the bonuses, the damage column as the second
    // value while fullDamage holds, the row's projectile (the owner's skin may replace it unless
    // ownProjectile), its spread, shot count and attack kind, through the full attack below. True when it
    // fired (the reload had passed).
    bool rowAttack(CharacterObject* victim, int32_t aimAtX, int32_t aimAtY, bool ownProjectile);
    // The row's own projectile (no override, no skin); null when it has none.
    const ObjectRow* rowProjectile() const;
    // One attack with the values given (an ability's stored attack): the override rows, the shot cycle of
    // variant 14, the reload (attackReloadTicks), the weakening, then the shots (a count of 2 or more fires
    // a volley across the spread; variants 9 and 12 move the aim of a single shot for the point: jittered,
    // or along the heading) or, without projectile, a swing
    // (attack kind 3) or a melee strike. Returns the last projectile made, or null.
    ProjectileObject* attack(CharacterObject* victim, int32_t aimAtX, int32_t aimAtY, int32_t damage, int32_t secondValue,
                             const ObjectRow* projectile, int32_t spread, bool weakenedNow, int32_t count, int32_t kind);
    // The reload of an attack in ticks: an active type-0 ability's attack interval, the cast time while
    // casting, the first ability's interval for attack rows, else max(1, the row's reload).
    int32_t attackReloadTicks() const;
    // ---- abilities (AbilitySlot.cpp, CharacterCombat.cpp) ----
    // The tick's ability step: the attack hold runs down by 50 ms, then every slot's update.
    void updateAbilities();
    // Stores a pending main attack: the projectile row, the point at reach (range value + reach x 100
    // units towards the target; ground-targeted rows keep the target point), the damages, the shot count
    // (packedA) and spread (valueB, also attackSpread), the character row's shot pattern (patternVariant,
    // shotsPerVolley), the flags (kAttackSuper: the second ability's attack).
    void beginAttack(int32_t aimAtX, int32_t aimAtY, int32_t levelDamage, int32_t reachSubTiles, int32_t rangeValue,
                     int32_t baseDamage, int32_t damageValue, int32_t packedA, int32_t valueB, const ObjectRow* projectile,
                     int32_t packedFlags, int32_t flags);
    // Fires the pending main attack from the current position (once per tick).
    void performAttack();
    static constexpr int32_t kAttackSuper = 1;
    static constexpr int32_t kAttackMainSlot = 2;
    // The row of the first slot still in its cast (activated with a cast time) or active; null when none.
    const AbilityRowInfo* firstBlockingAbility() const;
    // Clears the cast and dash state and stops every running ability before a new use.
    void prepareAbilityUse();
    // lastCombatTick = the battle's tick.
    void markCombatTick();
    // The first ability row is the main attack (type 0).
    bool hasMainAttackSlot() const;
    // The slot of the super: the second ability, or the first when it is not an attack; -1 for none.
    int32_t superSlot() const;
    // The super may be used: its slot can be used and the owner's super charge is full (characters
    // without a player, and rows of kind 1 and 16, need only the slot).
    bool isSuperReady() const;
    // Uses the super towards (x, y); the owner's super charge is spent. False when it is not ready.
    // flag: the use's first flag (a class-10 character's second ability then buffs it).
    bool useSuper(int32_t aimAtX, int32_t aimAtY, bool flag = false, bool flag2 = false);
    // The character-side effects of ability types 1 and 2: the slot's projectile in volleys towards the
    // slot's target, and a dash to a point with a blow on landing. The dash (of the ability's movement
    // kind) follows the nearest living enemy within kDashTargetReach of its point: when that one moves more
    // than kDashFollowSlack units away from where it stood, the dash breaks off (see followDash).
    void fireAbilityVolley(const AbilitySlot& slot);
    void startDash(int32_t toX, int32_t toY, int32_t kind = 0);
    // The dash state of one control step: the target's move breaks the dash off (the path stops, the
    // character heads for the walkable point kDashFollowDistance short of the target, nothing lands);
    // while the dash runs the character counts as fighting and dashElapsed counts its ticks (0..255).
    void followDash(int32_t now);
    // The dash is over: no target, no landing object, no blow.
    void endDash();
    static constexpr int32_t kDashTargetReach = 300;
    static constexpr int32_t kDashFollowSlack = 150;
    static constexpr int32_t kDashFollowDistance = 300;
    // Stops the character, lets go of what holds it, ends its carried shots and forgets its held object.
    void cancelOwnedProjectiles();
    // Perks 77 and 78: every `value 1` units walked give super charge (77) or ability charge (78).
    void applyDistancePerks(int32_t walked);
    // The pending main attack of beginAttack.
    struct PendingAttack {
        IntPoint point;
        int32_t baseDamage = 0;
        int32_t damageValue = 0;
        int32_t packedA = 0;
        int32_t valueB = 0;
        int32_t packedFlags = 0;
        int32_t flags = 0;
        int32_t startTick = 0;
        bool pending = false;
    };
    PendingAttack pendingAttack;
    // The pending attack's projectile row (null: a swing or strike), the level part of its damage, its aim
    // point minus the position (re-aimed from where the character stands when it fires) and the units its
    // range adds to the reach (patternReach sub-tiles).
    const ObjectRow* attackProjectile = nullptr;
    int32_t attackLevelDamage = 0;
    IntPoint aimOffset;
    int32_t extraReach = 0;
    // The projectiles of the last volley that know each other (forgotten when they leave the battle).
    std::vector<ProjectileObject*> siblings;
    int32_t attackHold = 0;    // ms during which activations only hold the cooldowns
    bool attackFlag = false;   // a main attack is running
    int32_t attackCounter = -1;
    int32_t lastPerformTick = -100;
    bool superMode = false;    // the running attack belongs to the second ability
    int32_t superStreak = 0;
    bool knockOnHit = false;   // the next swing knocks its targets back
    int32_t knockOnHitDistance = 0;
    int32_t patternReach = 0;  // sub-tiles; variant 12 aims this far along the heading
    int32_t patternShots = 0;  // shots of the stored attack (0: one)
    int32_t alternateSide = 0;
    bool markShots = false;
    bool offsetShooting = false;
    int32_t attackInterval = 0; // ms between the shots of an active type-0 ability
    int32_t lastShotValue = 0;
    int32_t travelAccumulator = 0;
    int32_t abilityAttacks = 0; // attacks performed through the ability slots
    int32_t supersUsed = 0;
    // The point an ability aimed at (x, y) acts on: abilityTarget from the character's position with the
    // slot's reach and the character's size class.
    IntPoint computeAbilityTarget(int32_t slot, int32_t aimAtX, int32_t aimAtY) const;
    // useAbility on the slot of that index (the main attack 0, the second ability 1).
    bool useAbility(int32_t slot, int32_t aimAtX, int32_t aimAtY, bool flag = false, bool flag2 = false);
    bool isAbilityReady(int32_t slot) const;

    // ---- the bot brain (BotBrain.cpp) ----
    // The four goals a bot weighs: 0 fight, 1 retreat, 2 unused, 3 the mode's objective.
    struct BotGoal {
        int32_t score[4] = {0, 0, 0, 0};
        IntPoint point[4];
    };
    // One think of a bot under its difficulty's pace: perceive, weigh the goals, move and use abilities.
    void runBotBrain();
    // Steps of a think past the pace: the evaluation of the four goals, the decision and its dispatch.
    void thinkAndAct(int32_t tick);
    // The brain of the battle's debug switch: a patrol point near the own side and the abilities at it.
    void runDebugBrain();
    // The owner's bot level when set (not -1), else the battle's creator value.
    int32_t botDifficulty() const;
    // Player characters: the owner's super charge is full; others: row kinds 16 and 1.
    bool canUseSuper() const;
    // Uses the last slot (walking back from the super) of the ability type that qualifies under the bots'
    // rules; options b0..b3 are open line, low line clear, the super allowed, use the slot directly. True
    // when a slot qualified (used or held back one think by superPending).
    bool useAbilityOfType(int32_t type, const AbilityRowInfo* onlyRow, const AbilityRowInfo* exceptRow,
                          const AbilityRowInfo* exceptRow2, int32_t aimAtX, int32_t aimAtY, bool flag,
                          const uint8_t (&options)[4]);
    // A move toward (x, y) that prefers a cover tile within 3 tiles; false when the point is nearer than
    // 200 units (nothing ordered).
    bool botMove(int32_t toX, int32_t toY, bool useAbilities, bool coverNearBot, bool needClearLine,
                 bool searchAroundBot);
    // A bot carrying an item in modes 5, 16, 21 and 22 runs its errand instead of its goals (to the own
    // goal line, to a drop point of the own half, to the other team's object, away from the enemies);
    // false in other modes.
    bool runCarryErrand(int32_t t);
    // A way out: for eight directions `distance` long from a random start, the point opposite the first
    // whose line is free, else opposite the longest free run (the position itself when none has any).
    // True when all eight were blocked. One draw.
    bool openDirectionPoint(int32_t distance, IntPoint& out);
    // The carrier's look for a shot at the goal (ball mode): nothing with another character within 450
    // units; else the first of seven goal-line points it can see, or (a draw in three) of three rows of
    // points ahead of it. False when none was found.
    bool shotProbe(IntPoint& out);
    // A free sub-tile at the view reach around the character, out in sub-tiles ((-1, -1) and false when
    // none of twenty directions gives one). One draw.
    bool freeSubTileAround(IntPoint& out);
    // The abilities a bot uses against a chosen enemy.
    void useAbilitiesOn(CharacterObject& enemy, bool seen, bool inOpen, bool lowLineClear, bool superAllowed);
    // Tries ability types 2, 1 and 3 at the point clamped into the view window.
    bool abilitiesAt(int32_t atX, int32_t atY);
    // The hurt (at most half health) ally player character in view with the fewest hit points; may be the
    // bot itself; null when none.
    CharacterObject* weakestAlly() const;
    // Now and then an emote for the owner, from draws of a sequence of the owner's own.
    void chooseEmote();
    BotGoal goal;
    bool botRetreating = false;
    bool thinkNow = false;
    bool superSeen = false;
    bool superPending = false;
    int32_t scheduledThinkTick = 0;
    // The further shots of an attack of kind `kind` with `count` shots after the first: a burst (one shot
    // every 3 ticks, from the control step), count - 1 shots at the aim deviated sideways by -spread and
    // +spread in turn (kind 2), or count - 1 shots around the aim (kind 4, a ring). Their shots of `shot`
    // carry `damage` and `charge`. The last of them, or null; each is also appended to `fired` when given.
    ProjectileObject* attackPattern(int32_t aimAtX, int32_t aimAtY, int32_t kind, int32_t count, int32_t spread,
                                    const ObjectRow* shot, int32_t damage, int32_t charge,
                                    std::vector<ProjectileObject*>* fired = nullptr);
    // One shot of the projectile row towards (aimX, aimY) with the damage given, flying `reach` units (0:
    // the row's range); the projectile, or null. It is fired by fireProjectile with `charge` and `spread`
    // (sideways with `perpendicular`, else at random). With `volley` it is appended to it and the caller
    // links the volley (linkSiblingShots).
    ProjectileObject* fireShotOf(const ObjectRow* shot, int32_t aimAtX, int32_t aimAtY, int32_t damage, int32_t reach = 0,
                                 const AttackModifiers* modifiers = nullptr, std::vector<ProjectileObject*>* volley = nullptr,
                                 const IntPoint* origin = nullptr, int32_t charge = 0, int32_t spread = 0,
                                 bool perpendicular = false);
    // One hit of a strike without projectile: takeDamage with the character's owner as attacker index, the
    // character as attacker (on record), its position as the source, the super flag of superMode; `applied`
    // (when given) tells whether the hit was applied.
    void strike(CharacterObject& victim, int32_t damage, int32_t charge, bool* applied = nullptr);
    // The secondary attack of the ring shots: secondaryAttack, completed from the row's secondary columns.
    AttackModifiers ringShotModifiers() const;
    // A strike without projectile: the row's damage to the target in reach, or (swing) to every enemy in
    // the cone towards the aim.
    // damage < 0: the row's damage (attackDamage()). A swing with knockOnHit pushes every target it hurt
    // by knockOnHitDistance, then clears knockOnHit; it also breaks the special obstacles in its cone.
    // Rows with the area-melee flag strike every enemy in reach. `charge` is the super charge a hit gives.
    void melee(CharacterObject* victim, int32_t damage = -1, int32_t charge = 0);
    void swing(int32_t aimAtX, int32_t aimAtY, int32_t width, int32_t damage = -1, int32_t charge = 0);
    // The facing of an attack, and the heading too for characters that stop to attack (a blocking
    // ability that does not keep moving, or no blocking ability on a row that is not a player character).
    void faceAttack(int32_t aimAtX, int32_t aimAtY);
    // After an attack: the bots of the other teams learn where the visible attacker stands.
    void revealToBots();
    int32_t burstShotsLeft = 0;
    int32_t burstNextTick = 0;
    IntPoint burstAim;
    // Pattern 9's aim of the shot shotIndex: jittered by a generator of its own seeded by the index, the
    // jitter growing with the distance (from the least spray distance for a shot of `shot` for the point,
    // fixed for a fixed spray), clamped into the map.
    IntPoint jitteredAim(int32_t aimAtX, int32_t aimAtY, int32_t spread, const ObjectRow* shot) const;
    // Patterns 1, 2, 3 and 6: the shot shotIndex of the volley of shotsPerVolley: its sideways deviation
    // (handed to fireProjectile) and its aim, which moves to a reach of D + e (every third shot) or D - e
    // (e = D x spread / 450) for a shot for the point or of motion kind 6.
    SweepShot sweepShot(int32_t aimAtX, int32_t aimAtY, int32_t spread, const ObjectRow& shot) const;
    // Pattern 14's volley size steps 0, 1, 2 (0, 1, 2, 3 when the owner has perk 150), then starts over.
    void advanceShotCycle();
    // A weakening: the character's attacks lose `percent` % of their damage for `ticks` ticks (a later,
    // longer or stronger weakening replaces it).
    void weaken(int32_t percent, int32_t ticks);
    // The projectile rows that replace the main attack's (first) and the abilities' (second) shots for
    // `ticks` ticks; null rows replace nothing.
    void overrideShots(const ObjectRow* first, const ObjectRow* second, int32_t ticks);
    // outgoingDamage() less the weakening while it lasts; a positive damage stays at least 1.
    int32_t attackDamage() const;
    int32_t weakenEndTick = 0;
    int32_t weakenPercent = 0;
    const ObjectRow* overrideProjectile = nullptr;
    const ObjectRow* overrideProjectile2 = nullptr;
    int32_t overrideEndTick = 0;
    // The pattern of the main attack (from the row when the character is made): variant, shots of one
    // volley, spread (units sideways).
    int32_t patternVariant = 0;
    int32_t shotsPerVolley = 0;
    int32_t attackSpread = 0;
    int32_t shotIndex = 0;       // calls that fired in the current attack
    int32_t attackEndTick = -1;  // the attack pose lasts until this tick
    int32_t lastCombatTick = 0;  // the last tick the character attacked
    // The damage of one hit: the row's damage and the bonus damage, raised by damageBonusPercent.
    int32_t outgoingDamage() const;
    // The projectile row of the main attack (null: the character cannot shoot).
    const ObjectRow* attackRow() const;

    static constexpr int32_t kFullCharge = 1000;
    int32_t nextThinkTick = 0;
    int32_t dashBlowDamage = 0;
    bool superAiming = false;
    int32_t markedTicks = 0; // the marked point (markedX, markedY) is kept while above 1
    // The row's charge (ObjectRow::chargeTicks): chargeProgress rises by one a tick while the character
    // stands, up to the row's charge ticks, and falls by one a tick while it moves; chargeSide is set while
    // it falls. chargeX, chargeY: where the last charge step found the character.
    int32_t chargeProgress = 0;
    bool chargeSide = false;
    int32_t chargeX = kUnplaced;
    int32_t chargeY = kUnplaced;

    // Heading, path and step
    int32_t moveAngle = 90;
    int32_t facingAngle = 90;
    IntPoint stepTarget;
    IntPoint stepWaypoint;
    IntPoint pathStartCell;
    IntPoint pathEndCell;
    int32_t actionState = 0;
    int32_t actionLock = -1;
    int32_t lastAttackTick = -100;
    int32_t lastStepTick = -1;
    std::vector<int32_t> pathX;
    std::vector<int32_t> pathY;
    int32_t pathLength = 0;
    int32_t moveProgress = 0;
    int32_t lastFacingTick = -1;
    // Vitality
    int32_t hitPoints = 0;
    int32_t maxHitPoints = 0;
    int32_t baseHitPoints = 0;
    int32_t corpseTicks = 5;
    int32_t lifeTicks = 0;
    int32_t delayedDeathTick = 0;
    int32_t spawnTick = 0;
    int32_t protectionStartTick = -999999;
    bool spawnProtected = false;
    int32_t reductionTicks = 0;
    int32_t reductionPercent = -1;
    int32_t protectTicks = 0;
    bool isStatic = false;
    // Never shown as a team marker (the row's stays-unmarked flag; a rule may set it too).
    bool staysUnmarked = false;
    std::vector<HealthEvent> healthEvents;
    // The tick of the last hit that told its direction (lastHitAngle), and of the last damage of any kind.
    int32_t lastHitTick = 0;
    int32_t lastDamagedTick = 0;
    // The object a marking shot of the character (projectile kind 5) last hit and where it stood then (id
    // 0: none; kept by id, so an object that has left the battle leaves no reference).
    int32_t lastShotHitId = 0;
    IntPoint lastShotHitPoint;
    // Hits of these (player index, source row) pairs neither hurt nor heal the character (null row: any).
    struct Immunity {
        int32_t playerIndex = -1;
        const ObjectRow* sourceRow = nullptr;
    };
    std::vector<Immunity> immunities;
    bool isImmuneTo(int32_t playerIndex, const ObjectRow* sourceRow) const {
        return std::any_of(immunities.begin(), immunities.end(), [&](const Immunity& i) {
            return i.playerIndex == playerIndex && i.sourceRow == sourceRow;
        });
    }
    // Hits on a neutral character count for no one's scores or super charge.
    bool neutral = false;
    // The gear value of the last stand that saved the character (0: none).
    int32_t lastStandValue = 0;
    int32_t lastHitAngle = 0;
    int32_t hitMarkers[2] = {0, 0};
    int32_t vulnerableEndTick = 0;
    int32_t vulnerablePercent = 0;
    int32_t stateTimerEndTick = 0;
    // Attacking from cover ends the running abilities of type 3 (beginAttack).
    bool revealOnAttack = true;
    // Some slot holds an ability of type 14 (set when the slots are made).
    bool hasType14Ability = false;
    // Abilities and combat
    std::vector<AbilitySlot> abilities;
    bool isBot = false;
    bool botSuspended = false;
    bool inDash = false;
    int32_t dashKind = 0;
    int32_t dashElapsed = 0;
    int32_t dashSpeed = 0;
    bool knockedBack = false;
    bool stunned = false;
    bool stunEndsOnDamage = false;
    int32_t stunTicks = 0;
    int32_t castTime = 0;
    int32_t superUses = 0;
    int32_t chargeLevel = -1;
    int32_t shotCycle = 0;
    int32_t attackReadiness = 0;
    int32_t meterKind = 0;
    int32_t meterValue = 0;
    // A kind-5 meter's timer: milliseconds since the character's last attack began (kept by the meter step,
    // at most kMeterTimerMax; its snapshot sends it in quarters).
    int32_t meterTimer = 0;
    static constexpr int32_t kMeterTimerMax = 2047 * 4;
    int32_t meterMax = 0;
    // The character's carried count: the items or points it holds in the mode (two from its spawn in the
    // modes that start with them, one more per pick-up, seven at most from kills). Its death scores or
    // scatters them, and the upkeep and the end statistics count them.
    int32_t heldPoints = 0;
    bool weakened = false;
    // Visibility and links
    bool inCover = false;
    bool revealed = false;
    int32_t revealTicks = 0;
    int32_t lastRevealTick = 0;
    CharacterObject* carriedItem = nullptr;
    // A player character that routes round the other teams' blocking cells as the computer's characters do.
    bool routesAroundBlockers = false;
    GameObject* heldBy = nullptr;
    int32_t holdAngle = 0;
    int32_t linkTicks = 0;
    int32_t linkSourceIndex = -1;
    int32_t markedX = 0;
    int32_t markedY = 0;
    // At or below this share of its hit points (percent) a steered character's link ends.
    int32_t linkHealthLimit = 0;
    // An object the character carries for an ability (released by the tick when the second ability
    // links a row of kind 18).
    GameObjectType2* attachedObject = nullptr;
    int32_t viewTargetX = -1;
    int32_t viewTargetY = -1;
    int32_t viewTargetHold = 0;
    // The tile effects: consecutive ticks on a damaging tile, and the ticks before a blast tile strikes again.
    int32_t hazardTicks = 0;
    int32_t hazardCooldown = 0;
    // Regeneration: the tick of the last healing step; the tick the meter of a class-1 row last grew.
    int32_t lastRegenTick = -1;
    int32_t meterGrowTick = 0;
    // Ticks during which nothing can target or hurt the character.
    int32_t invulnerableTicks = 0;
    // The attacks pass the damage column on as their second value.
    bool fullDamage = true;
    // The player index of the last attacker (-1: none), and who hurt the character and by how much (for
    // assists): player index, damage sum, timer.
    int32_t lastAttackerIndex = -1;
    struct AttackerEntry {
        int32_t playerIndex = -1;
        int32_t damage = 0;
        int32_t timer = 0;
    };
    std::vector<AttackerEntry> attackers;
    // The players that hit the character with a direction in the last few ticks (timer counted down by
    // the tick, 0 drops the entry). Kept when keepsRecentAttackers is set, and for player characters in
    // modes 6, 9 and 28.
    struct RecentAttacker {
        int32_t playerIndex = -1;
        int32_t timer = 0;
    };
    std::vector<RecentAttacker> recentAttackers;
    bool keepsRecentAttackers = false;
    // Exempt from the damage cut of team 0 under the protection rule.
    bool teamZeroProtected = false;
    // The hidden pair: while both are set, the first is dropped by any hit of 1 or more.
    bool stealth[2] = {false, false};
    // Hits on the character give their attacker more charge by the attacker's gear (type 114) when above 0.
    int32_t chargeOnHit = 0;
    // What last hurt the character: the piercing projectile row, the attacker's row (row index + 1; 0 none).
    int32_t lastProjectileRow = 0;
    int32_t lastAttackerRow = 0;
    // The height of the previous tick, and the heading of the last step (length 256).
    int32_t lastHeight = 0;
    IntPoint moveDirection;
    // The positions of the last four ticks, the newest first (positionCount of them filled).
    std::array<IntPoint, 4> positionHistory{};
    int32_t positionCount = 0;
    // While pushed, the character faces away from where it is pushed to.
    bool faceAwayWhilePushed = false;
    // The control step's switches: no appearing delay; no automatic target.
    bool skipSpawnDelay = false;
    bool suppressAutoTarget = false;
    // A turret with damage turns to a random facing now and then (ms since the last turn).
    int32_t wanderTimer = 0;
    // Creatures: the last automatic ability use, the ticks to the next wander or follow, the mode total.
    int32_t lastAbilityTick = -1;
    int32_t wanderCountdown = 0;
    int32_t modeTotal = 0;
    // The object a dash leaves where it lands, and its damage pair.
    const ObjectRow* dashLandingRow = nullptr;
    int32_t dashDamage[2] = {0, 0};
    // The character a dash follows, and where it stood when last followed.
    CharacterObject* dashTarget = nullptr;
    IntPoint dashTargetLastPos;
    // Other state
    bool stepBlocked = false;
    // One-tick flags for the snapshot: the two presentation fields a dead character's tick clears.
    // abilityEvent is cleared by the step while no main ability runs and no dash goes on.
    bool abilityEvent = false;
    bool tickEvent = false;
    // At its death the character leaves an object of the battle's drop-owner row carrying dropValue, owned
    // by the object of id dropOwnerId (0 and 0: nothing).
    int32_t dropValue = 0;
    int32_t dropOwnerId = 0;
    bool pickupBlocked = false;
    bool spawnFlag = false;
    int32_t valueCountdown = 0;
    int32_t flagCountdown = 0;
    int32_t stickCountdown = 0;
    int32_t zoneCounter = 0;
    // The form a character of row kind 11 took at its spawn (a GlobalId; 0: none chosen).
    int32_t currentForm = 0;
    int32_t wanderPointTimer = -1;
    IntPoint wanderPoint;
    bool wanderInCover = false;
    CharacterObject* target = nullptr;
    bool hasTarget = false;
    // The point the next attack of the control step aims at (-1, -1: none yet).
    int32_t aimX = -1;
    int32_t aimY = -1;
    std::vector<CharacterObject*> allies;
    std::vector<PerkEffect> perkEffects;
    int32_t spinGoalAngle = -1;
    int32_t spinAngle = -1;
    int32_t edgePlayerIndex = -1;
    // Pushes (knockedBack is the being-pushed flag)
    bool knockbackImmune = false;
    bool pushEnded = false;
    bool overWallsPush = false;
    int32_t pushTag = 0;
    bool movedFlag = false;
    bool pushedNormally = false;
    // Damage modifiers and timed effects
    int32_t bonusDamage = 0;
    // What the character's ring shots carry (from its row's secondary attack), and what its dash carries.
    AttackModifiers secondaryAttack;
    AttackModifiers dashModifiers;
    // The buff of a class-10 character's second ability: its amount, kind and the tick it was raised.
    int32_t buffValue = 0;
    int32_t buffKind = 0;
    int32_t buffTick = -1;
    // The value a character that replaced another (ability type 2, sub-type 16) took from the ability.
    int32_t bonusValue = 0;
    int32_t growCount = 0; // times a transforming shot grew the character: the grow counter of its record
    int32_t upgradeCount = 0; // boosts (aura pickups) the character took this life
    int32_t hitPointGainTotal = 0; // hit points the boosts added to the maximum this life
    int32_t damageBonusPercent = 0;
    std::vector<DamageOverTime> damageOverTime;
    std::vector<TimedEffect> timedEffects;
    // Summons
    int32_t homeX = 0;
    int32_t homeY = 0;
    int32_t leaderId = 0;
    bool isPet = false;
    bool uncounted = false;
    bool summoned = false;
    bool placedByMap = false;
    int32_t spawnTag = 0;
    int32_t spawnValue = 0;
    // The loadout perk as applyLevel found it: whether the loadout names a perk, and the two values a
    // perk of type 28 hands the character.
    bool hasPerkRow = false;
    int32_t perkValues[2] = {0, 0};
    // Flags the snapshot shows: the ability-ready flag (set at the start, cleared by the first ability
    // use), the second ability's activation waiting to be carried out, and a full kind-1 meter spent by the
    // main attack (until the meter grows again).
    bool abilityReadyFlag = true;
    bool queuedActivation = false;
    bool meterSpent = false;
};

// Places up to `count` characters of the row around (x, y) for the owner and team, keeping the owner's
// counted characters of the row (and its summon row) under `cap` (cap < 1: no cap, the new ones are not
// counted); with `replace` the oldest are killed to make room, else the count shrinks. Each gets its team,
// owner, facing (away from the leader), hit points and summoning values. Returns the first one, or null.
CharacterObject* spawnCharacter(const ObjectRow* row, int32_t x, int32_t y, int32_t radius, int32_t count, int32_t cap,
                                int32_t bonus, int32_t extraHitPoints, Battle& battle, int32_t owner, int32_t team,
                                int32_t leaderId, bool replace, int32_t spawnTag, int32_t spawnValue, bool spawnFlag,
                                bool copyOwnerHealth);
struct PerkHolder;
// The loadout's level and perk on a new character: every level above 1 adds a twentieth of the row's hit
// points (maximum, current and base) and raises the main attack's and the super's ability level. By the
// perk's type: 28 hands the character the perk's first two values, 29 adds its first value to the
// character's total, 51 to the maximum and current hit points; the other types 2..159 become a perk effect
// of the character. Where the mode's balance rule reaches the character, the battle's balance settings
// add a fixed damage bonus and (rows of kind 2 aside) hit points that grow with the level.
void applyLevel(CharacterObject& character, const PerkHolder& holder);
// The form a character of row kind 11 takes at its spawn: one of the form row's alternates or its base
// form, drawn on the battle's generator (one draw of 1 + the alternates); stored as the character's
// currentForm and returned. A row without a battle or without alternates keeps its base form (no draw).
int32_t chooseAlternateForm(CharacterObject& character, const AbilityRowInfo& formRow);

// A player character's summon: one character of its row's summon row at its position, with its extra
// maximum hit points and its health.
CharacterObject* summonFromCharacter(CharacterObject& character);

// Whether hits on the object count for its attacker's super charge and scores: player characters, rows of
// kind 7, and every object in modes 8, 10, 18, 29 and 30, unless the object is a neutral character.
bool isScoringTarget(const GameObject* object);

// Super charge for a hit on `target` (or, fromDamageTaken, for damage the target took) to `player`: at
// least 1 for a positive amount. A super's own hits (superCharge) charge at the row's alternative rate.
// The attacker's type-6 perk effect scales it (the target's when there is no attacker).
void chargeAttacker(const CharacterObject* target, int32_t amount, bool superCharge, bool fromDamageTaken, BattlePlayer* player,
                    const GameObject* attacker);

// Fires a projectile of the row from the character at (aimX, aimY) with the damage given (owner and team the
// character's); null when the row is not a projectile row or the object was refused.
ProjectileObject* fireProjectile(CharacterObject& from, const ObjectRow* shot, int32_t aimX, int32_t aimY, int32_t damage);
// The full form: a projectile credited to `owner` (may be null) that leaves from `source` (its position,
// player index and team; startX, startY the start point, -1 for the source's position). The shot's player
// loses damage / 5 of its shot counter. The aim deviates by the spread (a signed amount): sideways by it
// with perpendicularSpread, else by two draws of the battle's generator (x first); a spread under 3
// units changes nothing. speedAdjust slows (positive) the flight; launchTag and attackKind are stored.
ProjectileObject* fireProjectile(int32_t startX, int32_t startY, GameObject* owner, GameObject& source, const ObjectRow* row,
                                 int32_t aimX, int32_t aimY, int32_t damage, int32_t charge, int32_t spread,
                                 bool perpendicularSpread, int32_t speedAdjust, Battle& battle, int32_t launchTag,
                                 int32_t attackKind);

// One shot of a volley of `count` shots (k from 0) fired from `from` at `aim`: where it leaves (`origin`) and
// where it flies (`aim`). Ordinary volleys fan the shots across the spread by their `lateral` deviation
// (motion kind 3 keeps them on the aim); pattern 5 pulls every odd shot back along its line to (v - v / 4) / v of the distance, v the shot's
// speed; pattern 7 fires parallel shots from origins twice the shot's radius apart beside the shooter;
// pattern 8 spreads the origins so that the outer lines meet the aim at the spread's angle (degrees).
struct VolleyShot {
    IntPoint origin;
    IntPoint aim;
    int32_t lateral = 0; // the sideways deviation handed to fireProjectile (ordinary volleys)
};
VolleyShot volleyShot(int32_t variant, int32_t k, int32_t count, IntPoint from, IntPoint aim, int32_t spread,
                      const ObjectRow& shot);

// The point an ability used from (x, y) towards (aimX, aimY) acts on: the aim brought within `range`
// units and into the map (1 to its size in units - 2), then adjusted by the ability's type: a dash along
// the ground (type 2 of sub-type 1 without a projectile) lands where a character of `sizeClass` can stand,
// the point going back towards (x, y) a sub-tile at a time (to (x, y) when no point of the way is free).
IntPoint abilityTarget(int32_t x, int32_t y, int32_t aimX, int32_t aimY, const TileMap& map,
                       const AbilityRowInfo& ability, int32_t range, int32_t sizeClass);

// Half the cone of a swing of `width` (width x 0.008 radians in whole degrees, truncated, halved) plus 10
// degrees.
int32_t swingHalfCone(int32_t width);

// The aim of a shot of the row from (fromX, fromY) at (aimX, aimY) deviated by the spread (a signed
// amount): sideways by it with perpendicularSpread, else by two draws of the battle's generator (x first);
// a spread under 3 units changes nothing. Only a ground-targeted shot's aim moves; others keep its distance.
IntPoint spreadAimPoint(int32_t fromX, int32_t fromY, const ObjectRow& shot, int32_t aimX, int32_t aimY, int32_t spread,
                        bool perpendicularSpread, Battle& battle);

// Pushes the character away from (originX, originY) by `amount` (negative: pulls towards it): the end
// point stops short of walls (or, over walls, is the nearest standable sub-tile), and the move runs
// along a path at a speed from the amount.
void knockback(CharacterObject& character, int32_t originX, int32_t originY, int32_t amount, bool keepSpeed,
               bool overWalls, bool shortPush, bool forced, int32_t tag, bool halfSpeed, bool strong, bool override,
               int32_t unused, int32_t extraPercent);
// A push by `amount` along the direction (dx, dy) (the character's heading for the zero vector); `arc` is
// handed to knockback's unused value.
void knockbackAlong(int32_t dx, int32_t dy, CharacterObject& character, int32_t amount, int32_t arc = 0);
// Walks the sub-tile line from (x0, y0) to (x1, y1) (units): when it meets a blocked sub-tile, out = the
// centre of the last free one and true; else out = (-1, -1) and false.
bool lineStopPoint(int32_t sizeClass, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileMap& map,
                   IntPoint& out, int32_t movementRule, int32_t flag);
// From route cell `index`, the last index reachable in a straight walkable line.
int32_t skipStraightRun(int32_t index, int32_t sizeClass, int32_t count, PathFinder& finder, int32_t rule);
// Sum of the lengths between consecutive route cells (sub-tiles of 100 units); 0 for fewer than 2.
int32_t routeLength(const std::vector<IntPoint>& route);
// Scales the vector so that |component `axis`| becomes length (no change when that component is 0).
void scaleToAxis(int32_t* vector, int32_t components, int32_t axis, int32_t length);
int32_t daysFromSeconds(int32_t seconds);

} // namespace ql
