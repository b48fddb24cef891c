#pragma once

#include <cstdint>
#include <vector>

#include "battle/AttackModifiers.h"
#include "battle/BattleGeometry.h"
#include "battle/ObjectRow.h"
#include "data/ProjectileFlight.h"

// Everything on the battlefield: characters, projectiles and the two further object kinds made from
// tables 17 and 18. An object is made from its data row (createGameObject), placed and given an owner and
// a team by its creator, then numbered and owned by the BattleObjectManager, which ticks it once per tick
// in id order and removes it when shouldRemove() says so. Each object keeps one visibility value (0..10)
// per player slot for the snapshots.

namespace ql {

class Battle;
class BattleObjectManager;
class CharacterObject;
class ByteStream;
struct ObjectRecord;
struct RecordContext;

class GameObject {
public:
    static constexpr int32_t kUnplaced = 2147483647;

    explicit GameObject(const ObjectRow* row);
    virtual ~GameObject() = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Stores the manager and sizes the visibility array to the player slots of the battle's mode.
    virtual void attachToManager(BattleObjectManager* manager);
    virtual void reset();
    virtual void tick() {}
    virtual bool shouldRemove() const { return !isAlive(); }
    virtual int32_t objectType() const = 0;
    // Another object left the battle: forget every pointer to it.
    virtual void onObjectRemoved(GameObject* removed, int32_t removedId) {
        (void)removed;
        (void)removedId;
    }
    virtual int32_t getRadius() const { return 0; }
    virtual int32_t getPercent() const { return 100; }
    virtual bool isAlive() const { return true; }
    // Runs when the next input frame begins (after the tick's snapshots).
    virtual void postTick() {}
    // Runs once when spawnObject has placed and added the object (battle rules hook in here).
    virtual void onSpawned() {}
    // The snapshot record of this object: the common part, then the kind's own fields.
    virtual void fillRecord(ObjectRecord& out, const RecordContext& context) const;

    // Back to the initial state, at the unplaced position, with newRow as the row (a kind takes its own
    // values from the row again).
    virtual void init(const ObjectRow* newRow);
    // value = clamp(value + delta, 0, 10) for the player slot; 0 for a slot outside the array.
    int32_t addVisibility(int32_t player, int32_t delta);
    int32_t visibilityFor(int32_t player) const;
    Battle* battle() const;
    void setPosition(int32_t newX, int32_t newY, int32_t newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    // The logic position and the height as one point.
    IntVector3 position() const { return {x, y, z}; }

    int32_t id = 0;
    const ObjectRow* row = nullptr;
    BattleObjectManager* manager = nullptr;
    int32_t startTick = -1;
    int32_t arrivalTick = -1;
    std::vector<int32_t> visibility;
    int32_t x = kUnplaced;
    int32_t y = kUnplaced;
    int32_t z = 0;
    int32_t owner = 0;
    int32_t team = 0;
    int32_t spareCounter = 10;
    // The look drawn for an object the first placement scatters over the map (0..3; 0 for the others).
    int32_t variant = 0;

    // The object's side: its team, or its owning player's overriding team when that player has one.
    int32_t getSideValue() const;
    // The value at `index` (1 to 3) of the owner's perk when that perk is of `type`, else -1.
    int32_t ownerGearValue(int32_t type, int32_t index) const;
    // Turns the object to `angle` (degrees). Only characters keep a facing; other objects are left as
    // they are.
    void faceTo(int32_t angle);
    // Turns the object to its side's start direction: 270 degrees (up the map), 90 for team 1.
    void faceStartDirection();
    // Turns the object to its row's start angle (0 included).
    void faceRowStartAngle();
};

// A projectile: flies from its launch to its target along the flight of data/ProjectileFlight.h and
// finishes on arrival. The projectile behaviour (hits, spread, curves) builds on this record.
// Why a projectile ended (its snapshot record sends it; a tile stop also sends the tile).
enum FinishReason : int32_t {
    kFinishFlying = 0,
    kFinishArrived = 1,   // at the aim point, or its lifetime ended
    kFinishStopped = 2,   // by the map's edge or a shield
    kFinishHitObject = 3,
    kFinishHitTile = 4,   // hitTileIndex holds the cell
    kFinishCancelled = 5, // by its shooter
};

class ProjectileObject : public GameObject {
public:
    explicit ProjectileObject(const ObjectRow* row);
    // The base init, then the row's flight values.
    void init(const ObjectRow* newRow) override;
    // Starts the flight at the battle's tick from the current position to (targetX, targetY).
    void launch(int32_t targetX, int32_t targetY, int32_t tick, int32_t durationTicks);
    // The launch of a shot that `owner` is credited with and that leaves from `source`, set up by
    // setUpProjectileLaunch (data/ProjectileLaunch.h) from the shot's row: the start (startX = -1: on the
    // source, moved towards the aim by 200 units, 50 when the owner fires it itself, none from a
    // projectile) clamped to the map, the start height (the source's, plus the owner's muzzle height, 700
    // more for a shooter of type 1 or 16 with a shot of Flag20, or 300 from other sources), the flight time
    // (the row's fixed ticks, else 20 x the distance (18,000 for a fixed range) over the row's speed in
    // units per second less speedAdjust, rounded; a delayed row waits its delay on top), the event tick
    // and the secondary row. damage and charge are the two amounts the shot carries, attackKind its launch
    // value.
    void launch(int32_t startX, int32_t startY, GameObject* owner, GameObject& source, int32_t aimX, int32_t aimY,
                int32_t tick, int32_t damage, int32_t charge, int32_t speedAdjust, int32_t attackKind);
    // What a character's firing code gives a shot it has just fired, from the shot's row: the explosion
    // damage, own-heal amount, fixed damage, execute pair, ring tag, area value, the hold on the
    // character it stops on, the curve angle and a transforming row's values (carried, grow or ring off,
    // the spawn count and the two grow values). Reflected and chained shots do not take them.
    void takeFiringValues();
    int32_t objectType() const override { return 1; }
    // A finished projectile stays five more ticks (the snapshots carry its last state), then goes.
    bool shouldRemove() const override { return finishReason != 0 && ticksSinceFinished > 5; }
    void tick() override;
    void fillRecord(ObjectRecord& out, const RecordContext& context) const override;
    // Forgets its shooter and its target when they leave the battle.
    void onObjectRemoved(GameObject* removed, int32_t removedId) override;
    // The sweep of this tick's path (lengthened by 20 units): the nearest of the tiles crossed (walls,
    // and soft or breakable tiles, which a shot may break instead), the shields, the solid characters
    // (kinds 13, 19) and the characters it acts on stops the shot; a piercing shot hurts the enemies it
    // passes and flies on; the map's border stops it at the path's end (a row that may leave the map flies
    // on, without damage unless the row keeps it). Characters in hitIds are passed. Returns 0 when nothing
    // stopped the shot, 1 for a tile, shield, solid object or the border, 2 for a hit object; the caller
    // finishes the shot.
    int32_t collide();
    // The share (percent) of the row's hit radius at a flight progress of 0..1000: from the start
    // percentage to the end percentage (each 0 read as 100).
    int32_t hitRadiusPercent(int32_t atProgress) const;
    // Where the flight is at a local tick (the battle tick + timeOffset): the point in `out`, the height
    // returned.
    int32_t pathPosition(int32_t localTick, IntPoint& out) const;
    // Moves the projectile along its flight to the local tick; true when the flight is over.
    bool moveStep();
    // Whether the projectile sweeps its path at all: it is not homing, ground-targeted, attached to its
    // target or of row kind 10 (those act only where they end).
    bool canCollide() const;
    // Runs the projectile the row's fast-forward ticks ahead of the battle clock (right after firing).
    void fastForward();
    // The further runs of the tick in one battle tick: a row's RepeatCount (above 1) runs the flight that
    // many ticks of its own per battle tick, each a tick ahead of the last (the clock offset grows), until
    // the shot finishes; the object manager calls it right after the ordinary tick.
    void repeatTicks();
    // Hands a hit on the object `id` to the shots fired with this one: they pass it for `cooldown` ticks.
    void shareHit(int32_t id, int32_t cooldown);
    // Counts the re-hit cooldowns down; an object whose cooldown runs out may be hit again.
    void updateHitCooldowns();
    int32_t timeOffset = 0;
    // The character a homing shot flies to (0: none).
    int32_t targetId = 0;
    // Copied from the attack that fired it (the character's secondary attack for its ring shots).
    AttackModifiers modifiers;
    // The objects hit, each with its re-hit cooldown (one entry per object: the list is never longer than
    // the objects the battle holds).
    std::vector<int32_t> hitIds;
    std::vector<int32_t> hitCooldowns;
    std::vector<int32_t> siblingIds;
    // Ends the flight with the reason (1 arrived, 2 hit a character, 3 hit a wall); the row's finish area
    // appears where it ended.
    void finish(int32_t reason);
    // The push of a character this projectile hit (the row's push amount from the row's origin).
    void pushTarget(CharacterObject& target);
    // A hit on the character: `amount` of damage and `chargeAmount` for the attacker's charge, from the
    // shooter out of the position at the start of the tick (a super's shot charges as such; the hits of a
    // kind-3 row with a no-stats value do not count), followed by the push.
    void strike(CharacterObject& target, int32_t amount, int32_t chargeAmount);
    // The ring of characters a finished shot leaves (the row's ring row, ringCount of them): one on the
    // spot, or evenly around it at 600 units, the first behind the shot's side of the map. Returns how
    // many were made. A ring character of class 5 gets a secondary attack (giveRingSecondaryAttack).
    int32_t spawnCharacterRing();
    // A class-5 ring character's secondary attack: its shots' finish leaves one object of its row's linked
    // row (linked), at most 10 of the player's, with the damage of that row scaled by the player's
    // character's damage percentage (0 without a character), and no charge.
    void giveRingSecondaryAttack(CharacterObject& character, const ObjectRow* linked) const;
    // What a transforming shot does to the character it reaches instead of damage: it grows it (bonus
    // damage + spawnCount + spawnParam2; hit points, maximum and base all spawnParam1 + spawnParam3 + the
    // maximum) or, with ringDisabled, deals it its own hit points (from no player, the shot's row as the
    // source) and leaves the ring row's characters in its place, with the shot's spawn values and ring
    // flags. The shot then ends.
    void transformTarget(CharacterObject& character);
    bool carried = false;
    // 1 an ordinary shot, 2 a super's shot (its hits do not charge the super); the character that fired it
    // (0: none).
    int32_t shotKind = 1;
    // Set by the launch: the tick of the shot's delayed event (its row's Int3 in milliseconds after the
    // launch; left as it was for a row without one) and, for a row naming a Table17Row3, that row with the
    // two amounts, the launch value and a counter from 0.
    int32_t eventTick = 0;
    int32_t secondaryRowId = 0;
    int32_t secondaryAmount1 = 0;
    int32_t secondaryAmount2 = 0;
    int32_t secondaryValue = 0;
    int32_t secondaryCounter = 0;
    // Set on the shots of the sweeping attack patterns (the shooter's markShots); a kind-18 shooter's sweep
    // shots carry its owner's perk-124 value (-1: none).
    bool marked = false;
    int32_t ownerPerkValue = -1;
    int32_t shooterId = 0;
    // The shooter's id while it is in the battle, else 0.
    int32_t shooterObjectId() const;
    bool cancelled = false;
    bool grow = false;
    bool ringDisabled = false;
    int32_t spawnCount = 0;
    int32_t spawnParam1 = 0;
    int32_t spawnParam2 = 0;
    int32_t spawnParam3 = 0;

    int32_t finishReason = kFinishFlying; // a FinishReason
    int32_t finishTicks = 0;
    int32_t ticksSinceFinished = 0;
    int32_t hitTileIndex = -1;
    int32_t hitShieldAngle = -1; // the facing of the shield that stopped the shot
    bool flagA = false;
    bool flagB = false;
    int32_t endTick = 0;
    int32_t aimX = 0;
    int32_t aimY = 0;
    int32_t progress = 0;
    int32_t direction = 0;
    bool isNew = true;
    int32_t tickStartX = 0;
    int32_t tickStartY = 0;
    ProjectileFlightValues flightValues;
    ProjectileFlight flight;
    bool flying = false;
    // Damage of a hit on an enemy character (0: the projectile hits nothing on its way).
    int32_t damage = 0;
    // The launch: where the flight began, the aim it was given (the aim point turns about the start from it
    // when the shot curves) and the launch height.
    IntPoint startPoint;
    IntPoint launchAimPoint;
    int32_t startHeight = 0;
    // Where the projectile was at the start of this tick and of the tick before.
    IntPoint previousPosition;
    IntPoint olderPosition;
    // Added to progress each tick: 1000 / the flight's ticks (0 for a flight of no ticks).
    int32_t progressStep = 0;
    // Degrees by which the aim has turned about the start at the end of the flight (0: straight).
    int32_t curveAngle = 0;
    // Turns the aim about the start by curveAngle x progress / 1000 and heads for it (a curving shot).
    void curve();
    // The table-18 objects the shot leaves where it ends (taken from its row at the launch; used once) and
    // the only finish reason that leaves them (0: any). The attack's own spawn row takes its place.
    const ObjectRow* finishSpawnRow = nullptr;
    int32_t finishSpawnReason = 0;
    // The second amount a hit hands to the damage with `damage` (the attacker's charge gain), and the tag
    // its firing code gave it.
    int32_t charge = 0;
    int32_t launchTag = 0;
    // Set by the firing code: a heal for its player's own objects that are no player characters (in place
    // of damage), the damage of the standard explosion left where it ends, a fixed damage (negative: the
    // magnitude is what piercing hits on enemies deal, without charge or push), whether allies are
    // pierced, the tag, flags and int handed to its ring characters and finish areas, the pointer handed to
    // the second finish area, the execute pair (executeBonus more damage on a character at or below
    // executeThreshold percent of its maximum) and whether a hit holds the character (state 6).
    int32_t ownHealAmount = 0;
    int32_t explosionDamage = 0;
    int32_t fixedDamage = 0;
    bool piercesAllies = false;
    int32_t ringTag = 0;
    GameObject* secondAreaPointer = nullptr;
    bool areaFlag = false;
    int32_t areaInt = 0;
    int32_t executeThreshold = 0;
    int32_t executeBonus = 0;
    bool sticksToTarget = false;
    // Above 0 with a row of kind 3: the shot's hits do not count for its attacker's statistics.
    int32_t noStatsValue = 0;
    // The chained shot's row in place of the row's own (null: the row's), and the character row of the
    // ring left where it ends (taken from the row at the launch).
    const ObjectRow* chainedRow = nullptr;
    const ObjectRow* ringCharacterRow = nullptr;
    // What stopped it: the side of the obstacle (1 top, 2 right, 3 left, 4 bottom; 0 none), whether a tile
    // stop struck near the tile's middle, and whether a solid object stopped it in the current sweep.
    int32_t hitSide = 0;
    bool hitNearTileCentre = false;
    bool stoppedBySolid = false;
    // Back to the state of a new projectile (the base reset first).
    void reset() override;
};

// The shots of one attack, just launched: with the row's shared hits they know each other (a hit on an
// object is passed to the others); then each runs its row's fast-forward ticks ahead.
void linkSiblingShots(const std::vector<ProjectileObject*>& shots);

// Timed area objects (table 17): an area that acts from its start tick to its end tick, may ride along
// with another object, fades out over its last 10 ticks and reports its progress in percent. Rows of the
// blast kinds strike once when they appear (onSpawned): damage, knockback and broken tiles around them.
class GameObjectType2 : public GameObject {
public:
    explicit GameObjectType2(const ObjectRow* row);
    int32_t objectType() const override { return 2; }
    void reset() override;
    void tick() override;
    bool shouldRemove() const override { return finished; }
    void fillRecord(ObjectRecord& out, const RecordContext& context) const override;
    void onObjectRemoved(GameObject* removed, int32_t removedId) override;
    // Sets the start and end ticks from the row's lifetime; a blast strikes.
    void onSpawned() override;
    // The blast: damage to the enemies in reach, their knockback, and broken tiles.
    void strike();
    // What the blast takes from a character it strikes: its damage, plus for kind 14 a share of the
    // character's base hit points (at most 2,000 from a character on no team).
    int32_t damageTo(const CharacterObject& c) const;

    int32_t areaStartTick = 0;
    int32_t areaEndTick = 0; // an area its creator never started is over at its first tick
    int32_t visibilityCap = 10;
    bool stateFlag = false;
    int32_t progress = 0;
    int32_t secondPercent = 0;
    int32_t areaValue = 20;
    int32_t damage = 0;       // the blast's damage (set by its creator)
    int32_t secondValue = 0;
    // Handed over by the shot that left it: the attacker's charge gain that goes with the damage, the
    // shot's area flag and area value, and the hits the area has left (a standard explosion has none).
    int32_t charge = 0;
    bool areaFlag = false;
    int32_t areaInt = 0;
    int32_t remainingHits = 1;
    bool finished = false;
    int32_t sourceKind = 0;
    GameObject* sourceObject = nullptr;
    GameObject* followedObject = nullptr;
    // An object its spawner hands along (BattleObjectManager::spawnObject); not owned, forgotten when it
    // leaves the battle.
    GameObject* extra = nullptr;
    int32_t fixedTargetId = 0; // a blast that strikes only this character (0: everyone in reach)
    bool noKnockback = false;
    bool sparesSpecialTiles = false; // the blast breaks destructible tiles only
    int32_t indexValue = -1;
    int32_t stackCount = 0;
    bool extraFlag = false;
    // Taken from the row when the object is made (0 after a reset); its creator reads them.
    int32_t rowValue = 0;
    int32_t rowValueCopy = 0;
    // Handed over by the shot that left it: the direction (degrees) and speed (units per tick) of a shot
    // whose lifetime ran out, and for the second area of a shot the pointer and the two values its firing
    // code gave the shot.
    int32_t moveDirection = 0;
    int32_t moveSpeed = 0;
    GameObject* secondPointer = nullptr;
    int32_t secondParamA = 0;
    int32_t secondParamB = 0;
    // The attack's modifiers that the area carries on (a copy of its projectile's, the replacement row free
    // again); cleared otherwise.
    AttackModifiers modifiers;
};

// Spawners, thrown objects, triggers and fuses (table 18): waits for its reveal tick, flies in an arc to
// its landing point, arms on a character that comes near and acts when its fuse runs out.
class GameObjectType3 : public GameObject {
public:
    explicit GameObjectType3(const ObjectRow* row);
    int32_t objectType() const override { return 3; }
    void reset() override;
    void tick() override;
    bool shouldRemove() const override;
    void fillRecord(ObjectRecord& out, const RecordContext& context) const override;
    void onObjectRemoved(GameObject* removed, int32_t removedId) override;
    // Ends the object: the manager removes it after this tick.
    void expire();
    // Places the object at (x, y, height) and starts a flight from there to the landing point.
    void throwTo(int32_t fromX, int32_t fromY, int32_t height, int32_t toX, int32_t toY, int32_t toHeight);
    // Sticks the object to `target`: it keeps its distance and its angle to the target's facing as the
    // target moves and turns, until the target is gone. Null detaches.
    void attachTo(GameObject* target);
    GameObject* attachedTo = nullptr;
    int32_t attachAngle = 0;    // 0..359, relative to the target's facing
    int32_t attachDistance = 0; // units

    bool armed = false;
    int32_t flightLeft = 750;
    int32_t flightTotal = 750;
    int32_t fuse = 0;
    int32_t visibilityCap = 0;
    GameObject* target = nullptr;
    GameObject* link = nullptr;
    int32_t linkValue = 0;
    // The flight's two ends: where the object was thrown from and where it lands. The flight reads their z
    // in thousandths of a unit of height. No flight while the landing x is 0.
    IntVector3 launchPoint;
    IntVector3 landPoint;
    int32_t revealTick = 0;
    int32_t nextSpawnTick = 1;
    int32_t lastSpawnTick = 0;
    int32_t armDelay = 250;
    bool active = true;
    int32_t teamMark = -1;
    int32_t chainState = 0;
    int32_t chainCount = 0;
    int32_t cycleFactor = 0;
    int32_t cycleLength = 0;
    int32_t cycleEnd = 0;
    GameObjectType3* chainNext = nullptr;
    GameObject* announce = nullptr;
    bool announced = false;
    GameObject* linkedCharacter = nullptr;
    int32_t lifetime = 0;
    int32_t activeTicks = 0;
    int32_t spare = 1;
    // The kind of attack whose shot left it (0: none) and the tick it was left at; the shot's damage and
    // charge, the object credited with it (the shooter) and, on the last one a shot leaves, a copy of the
    // shot's modifiers.
    int32_t attackKind = 0;
    int32_t spawnTick = 0;
    int32_t damage = 0;
    int32_t charge = 0;
    GameObject* sourceObject = nullptr;
    AttackModifiers modifiers;

private:
    void spawnerStep(int32_t t);
    void dropObjects(int32_t t);
    void waitingStep(int32_t t);
    void flightStep();
    void armOnNearest(int32_t t);
    void act(int32_t t);
};

// Places `count` objects of a table-18 row around (x, y) for a player: first the player's oldest
// type-3 objects are expired while it has `limit` or more; each new one stands on a free sub-tile away
// from its row's others of the team (50 tries on the battle's generator, else at (x, y)). Returns the last
// object made, or null.
// Each object gets the damage, the charge, the source object and the attack kind handed over.
GameObjectType3* spawnAreaObjects(const ObjectRow* row, int32_t x, int32_t y, int32_t count, int32_t limit,
                                  int32_t playerIndex, int32_t team, Battle& battle, int32_t damage = 0,
                                  int32_t charge = 0, GameObject* sourceObject = nullptr, int32_t attackKind = 0);

// a mod 360 in 0..359.
int32_t normalizeAngle(int32_t a);
// From a to b by permille, the shorter way round, normalised.
int32_t lerpAngle(int32_t a, int32_t b, int32_t permille);

// The object of the row's table (6 projectile, 16 character, 17 type 2, 18 type 3), not yet placed,
// numbered or attached; null (reported) for a row of any other table.
GameObject* createGameObject(const ObjectRow* row);
// createGameObject, reporting a row whose object is not of the type asked for. The object is returned all
// the same; the battle's callers test the row's type first, so a mismatched object is never treated as the
// type asked for.
GameObject* createGameObjectOfType(const ObjectRow* row, int32_t objectType);

// ByteStream::writeGlobalId of the object's id (varint kind, varint serial), or a single varint 0 for none.
void writeObjectReference(ByteStream& stream, const GameObject* object);

// The object has an owner player and its row is not a regular player character (kind other than 0).
bool isOwnedNonPlayer(const GameObject& object);

// adjustToLevel of a type-2 object: when (areaEndTick - areaStartTick) x (level - progress) leaves
// -99..99, both ticks drop by that / 100 and progress = level.
void adjustToLevel(GameObjectType2& object, int32_t level);

} // namespace ql
