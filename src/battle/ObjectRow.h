#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "data/ProjectileFlight.h"

// What the simulation and the snapshot records read of the data row an object is made from: the row's
// GlobalId (its table tells the object kind: 6 projectile, 16 character, 17 type 2, 18 type 3) and the
// column roles, copied once into plain fields. Objects keep a pointer to their ObjectRow; the rows live in
// an ObjectRowCache for the length of a battle (or a client session).
//
// Column roles of table 16 (CharacterData): Kind the row kind, Hitpoints, Int2 speed (units per second),
// Int3 radius (units), Int4 main attack range (sub-tiles), Int19 life time (ticks); Table20Row1/2 the two
// abilities. Roles that no column carries yet stay 0 and are filled by the code that adds them.

namespace ql {

class GameData;
class Table20Data;

struct AbilityRowInfo {
    int32_t globalId = 0; // 0: no ability
    // Up to three alternate forms of the row (GlobalIds, 0: none; in order, no gaps; the row's
    // AlternateForm1-3): a character of row kind 11 takes one of them or the row's base form at its spawn.
    int32_t alternateForms[3] = {0, 0, 0};
    int32_t type = 0;
    int32_t kind = 0;
    int32_t streak = 0;
    int32_t chargeColumn = 0;
    bool chargeFlag = false;
    bool hasVariant = false;
    // The most uses a slot stores; as many as keep the slot's charge (thousandths) within 32 bits.
    static constexpr int32_t kMaxUses = INT32_MAX / 1000;
    int32_t uses = 0;
    int32_t movementKind = 0;
    int32_t spinSpeed = 0;
    int32_t durationMs = 0;
    // Table 20: Int1 the shots of one use (a use without projectile is a dash), Int2 the reach in units,
    // the projectile row (0: none).
    int32_t shots = 0;
    int32_t reach = 0;
    int32_t projectileId = 0;
    // Kind 10 rows: Int3 the time (ms, here in ticks) for which the ability's projectile replaces the main
    // attack's shots instead of being fired.
    int32_t overrideTicks = 0;
    // The slot step's columns (see objectRowFromData for the column of each): Int3 the active time (ms),
    // Int4 the range (sub-tiles), Int5 the cooldown (ms), Int6 the charge time of one use (ms), Int7 the
    // uses, Int8 the damage, Int9 the duration step (ms), Int10 the damage per level (per 20 levels), Int11
    // the cast time (ms), Int12 the cooldown after an interruption (ms), Int13 the size, Int14 the attack
    // interval (ms), Int16 the sub-type, Int17 the speed value, Int18 the follow-up, Int20 the knock-back
    // distance of a swing's hits; Flag1 aims at the point, Flag2 performs the attack at once, Flag3 waits
    // 500 ms after the cooldown before charging, Flag4 consumes every stored use, Flag5 instant, Flag6
    // keeps moving, Flag7 the lock flag; Projectile2 the second projectile, Table18Row the spawned row.
    int32_t rangeSubTiles = 0;
    int32_t cooldownMs = 0;
    int32_t chargeTimeMs = 0;
    int32_t damage = 0;
    int32_t levelDamage = 0;
    int32_t durationStepMs = 0;
    int32_t castTimeMs = 0;
    int32_t interruptCooldownMs = 0;
    int32_t size = 0;
    int32_t attackIntervalMs = 0;
    int32_t subType = 0;
    int32_t speedValue = 0;
    int32_t followUp = 0;
    int32_t knockDistance = 0;
    bool aimsAtPoint = false;
    bool performsAttack = false;
    bool chargeDelayFlag = false;
    bool consumesCharges = false;
    // OneBarCharge: the stored uses charge as one bar (the ammunition bar shows their sum).
    bool chargesAsOneBar = false;
    // MustAim: no auto-aim, a tap does not fire the attack.
    bool mustBeAimed = false;
    // FiresWhileHolding: its character fires it while holding an object (other rows need a forced
    // command); AimsAbsolutely: a command's point is a place on the map, not an offset from the character.
    bool firesWhileHolding = false;
    bool aimsAbsolutely = false;
    bool instant = false;
    bool keepsMoving = false;
    bool lockFlag = false;
    bool continuous = false; // fires again while it is aimed (Table20Data::isContinuous)
    int32_t projectile2Id = 0;
    int32_t spawnedRowId = 0;
    // Character: the row a character of type 2 sub-type 16 becomes; Int19 the value it takes with it.
    int32_t linkedCharacterId = 0;
    int32_t value = 0;
    // Int24: above 1, the hits of a character whose main ability this is keep its attacker entries
    // counting for assists a little longer (the entry's timer starts at 2).
    int32_t assist = 0;
    // Int21: the damage percentage of the streak attack (Int15 streak uses after the last, the `streak`
    // column, read for rows of type 0 only); Projectile3 the streak attack's projectile. Int23: the charge
    // type (`kind`; 13: the charge level narrows the attack's spread).
    int32_t streakDamagePercent = 0;
    int32_t streakProjectileId = 0;
    // The status an attack ability (type 0) leaves on its user at each use: StatusKind 2 a damage boost of
    // StatusValue percent, 13 a parting shot of the ability's projectile and damage at the nearest enemy
    // within StatusValue units when the status ends; StatusTime its length (ms). Kind 0: none.
    int32_t statusKind = 0;
    // Table 20 Variant (0, 1 or 2) and VariantPercent: under shot pattern 11 the variant picks the shot (0 the
    // projectile, else Projectile2; a skin's first or second projectile first) and adds variant x percent of
    // the damage.
    int32_t variant = 0;
    int32_t variantPercent = 0;
    int32_t statusTimeMs = 0;
    int32_t statusValue = 0;
    // Int29: ability type 7, the share of damage (percent) the character shrugs off while it is active.
    int32_t reductionPercent = 0;
    // Int27: ability type 14 (a shield), the time (ms) after a reflected shot before it reflects again.
    int32_t reflectCooldownMs = 0;
    // Int28: how the character faces while the ability runs; 2 keeps its heading on its facing (the
    // step does not turn it).
    int32_t facing = 0;
    // Int22: the wait (seconds) of the super when its character comes back (33 % of it before the round
    // starts).
    int32_t respawnWaitSeconds = 0;
    bool present() const { return globalId != 0; }
};

struct ObjectRow {
    int32_t globalId = 0;
    const GameData* data = nullptr;
    int32_t kind = 0; // the row kind column
    // A projectile's motion kind (table 6 KindCode, the flight's kind too): 1 never moves backwards, 3 a
    // volley's shots share the aim, 6 lands on the point aimed at, 8 tied to the shooter and the target, 10
    // hits only its target, 11 waits before it moves, 12 moved by its shooter. Its `kind` is another column.
    int32_t motionKind = 0;

    // ---- characters (table 16) ----
    int32_t hitpoints = 0;
    int32_t typeCode = 0; // CharacterData::getTypeCode
    int32_t speed = 0;
    int32_t radius = 0;
    int32_t rangeSubTiles = 0;
    int32_t lifeTime = 0;
    int32_t characterClass = 0;
    // Characters (table 16): Int12 the regeneration (player characters: a percentage of the maximum each
    // second, 13 when not above 0; others: hit points, negative poisons), Int13 the decay (thousandths of
    // the maximum lost each second), Int14 the share (percent, 0 read as 100) of environment damage taken.
    int32_t regeneration = 0;
    int32_t decay = 0;
    int32_t environmentDamagePercent = 0;
    // Characters (table 16), the damage and charge columns: Int33 the super charge rate of the player's
    // hits (percent; 0: the player's super never charges), Int34 the rate of the hits of its super's own
    // attacks, Int35 the charge (percent of the base hit points taken) its player gains from damage taken
    // (0: none), Int37 the damage a class-13 character that is no player's character shrugs off (percent),
    // Int38 the bonus on healing it receives (percent), Flag8 it takes double damage. Rows made by code
    // charge at 100 % and charge nothing from a super's own hits unless they say otherwise.
    int32_t chargeRate = 100;
    int32_t altChargeRate = 0;
    int32_t damageTakenChargePercent = 0;
    int32_t class13ReductionPercent = 0;
    int32_t healingBonusPercent = 0;
    // Int50: the share (percent) of the full super charge a new character's player starts with.
    int32_t startChargePercent = 0;
    bool doubleDamage = false;
    // Table 16: Flag9 a death of the character takes its player's revival away.
    bool noReset = false;
    // Table 16 Flag7: every activation of the character's second ability counts on its player
    // (BattlePlayer::activationCount).
    bool countsActivations = false;
    int32_t meterKind = 0;
    int32_t rangedColumn = 0;
    // Table 16 ChargeTime: the ticks a character of the row takes to charge fully while it stands (0: it
    // does not charge).
    static constexpr int32_t kMaxChargeTicks = 1023;
    int32_t chargeTicks = 0;
    bool hasAttack = false;
    bool largeHealth = false;
    bool kind15Flag = false;
    bool linkedRow = false;
    bool carryFlag = false;
    bool headingRow = false;
    bool twoHeading = false;
    bool specialFlag = false;
    bool meterThird = false;
    bool carriable = false; // names a table-60 row
    // Table 16: Flag9 never a target (searches skip it, bots rank it lower), Flag10 a fighter (bots that
    // look for players take it too), Flag11 area melee (a strike without projectile hits every enemy in
    // reach).
    bool neverTarget = false;
    bool fighterFlag = false;
    // Table 16 TrapTarget: above 0, the traps of the enemy-catching kinds arm on a character of the row
    // even when it is not a player character.
    int32_t trapTarget = 0;
    // Table 16 Flag6: a character of the row never shows on its team's markers.
    bool staysUnmarked = false;
    bool areaMelee = false;
    // Table 16: the secondary attack its ring shots carry: Table17Row2 the area they leave where they end
    // (in place of their own), Int21 that area's damage, Int22 a share (percent) of the target's health
    // that a hit deals. 0: none.
    int32_t secondaryAreaRowId = 0;
    int32_t secondaryAreaDamage = 0;
    int32_t secondaryHealthPercent = 0;
    // Exempt objects (a row with the exempt reference) take pushes their own way; the ground flag of the
    // exempt row keeps them in place.
    bool exempt = false;
    bool exemptGround = false;
    AbilityRowInfo abilities[2];
    // Table 16: Projectile (0: none), Int6 the damage of one hit, Int5Ms the reload time of the main attack.
    int32_t projectileId = 0;
    int32_t damage = 0;
    int32_t reloadMs = 0;
    // Table 16: Text6 the attack kind ("Burst" 1, "Paired" 2, "Swing" 3, "Ring" 4; others 0), Int7 the extra
    // shots of that kind, Int8 its spread (units sideways for paired shots, degrees for swings).
    int32_t attackKind = 0;
    int32_t shotCount = 0;
    int32_t spread = 0;
    // Table 16 Int40: how far sideways (units) the shots of offset shooting start, the side alternating
    // shot by shot (0: the shots start at the character).
    int32_t sideOffset = 0;
    // Table 16: Int9 the pattern variant of the main attack's shots (1, 2, 3, 6 sweep the aim sideways over
    // the spread, 9 jitters it, 14 fires volleys of 1, 2, 3 shots in turn), Int10 the shots of one volley
    // (0: the attack kind's Int7).
    int32_t patternVariant = 0;
    int32_t shotsPerVolley = 0;
    // Table 16: LinkedCharacter, the row a character summons (0: none); PlacementHeight, the height
    // (units, 0 to kMaxPlacementHeight) at which a summoned character of the row is placed.
    int32_t summonRowId = 0;
    // Table 16 Int44 of the LinkedCharacter row: in mode 22 the time does not run out while the first
    // living character of a linking row carries more than this.
    int32_t linkedCarryLimit = 0;
    static constexpr int32_t kMaxPlacementHeight = 3000;
    // Table 16 MoveRule: the path finder's movement rule of the character (0 walks, and low obstacles stop
    // it; any other value passes over them).
    int32_t movementRule = 0;
    int32_t placementHeight = 0;
    // Table 16: the character's two gear rows (the first two table-62 rows that list it, in table order)
    // and its item rows (Table29Row; GlobalIds, 0: none), which a bot with gear takes.
    int32_t gearRowIds[2] = {0, 0};
    int32_t itemRowIds[2] = {0, 0};
    // Table 16 Int39: the facing (degrees) a character of the row takes where it is placed or comes back;
    // 0 keeps the start direction of its team.
    int32_t startAngle = 0;
    // Table 16 Int43: what an object of kind 20 drops when it falls (its carried items do not count).
    int32_t dropCount = 0;

    // ---- projectiles (table 6) ----
    bool offMap = false;
    bool hitTileFlag = false;
    // In modes 10 and 18 a shot whose row is map-clamped is fully seen at once, unless the row's second
    // visibility flag is set.
    bool mapClamped = false;
    bool secondVisibilityFlag = false;
    bool aimed = false;
    bool hasLifetime = false;
    int32_t directionMode = 0;
    // Table 6: Int1 the speed (units per second: 20 ticks; the row's own value, or its template's when it
    // names one), Int5 the hit radius, RepeatCount how many ticks of its flight the shot runs in one battle
    // tick (0 and 1: one; the template row's value when the row has none).
    int32_t flightSpeed = 0;
    int32_t hitRadius = 0;
    // The hit radius in percent at the start and at the end of the flight (Percent1, Percent2; 0 read as 100).
    int32_t radiusStartPercent = 0;
    int32_t radiusEndPercent = 0;
    int32_t repeatCount = 0;
    // Table 6: Int3 the push of a hit (knockback strength; 0 none), Int4 its origin (0 the launch point,
    // 1 the launch point moved by the target's offset from the aim, 2 a random point beside the target).
    int32_t pushAmount = 0;
    int32_t pushOriginMode = 0;
    // Table 6: Int6 the ticks a fresh shot runs ahead of the battle clock (fast-forward, at most 40);
    // Flag4 shared hits (the shots fired together never hit one object twice); Flag5 homing, Flag6
    // ground-targeted, Flag7 attached to its target: such shots hit nothing on the way and act only where
    // they end.
    int32_t fastForwardTicks = 0;
    // Table 6: Int7 the buff a class-10 character's second ability gives its character, Int8 its kind.
    int32_t allyBuff = 0;
    int32_t buffKind = 0;
    // Table 6: Int40 the stick value (above 0: a character the shot stops on is stuck, state 6); Flag20 a
    // carrier (it reaches only its own target and deals no damage there).
    int32_t stickValue = 0;
    bool carrier = false;
    // Table 6: what a character's firing code gives each shot of the row it fires (the firing code copies
    // them into the shot; shots made otherwise, reflected or chained, carry none): Int34 the damage of the
    // standard explosion where it ends, Int35 the healing of its own player's objects (not characters) it
    // reaches, Int36 a fixed damage (negative: its piercing hits on enemies deal the magnitude, no charge,
    // no push), Int37 and Int38 the execute pair (Int38 more damage on a character at or below Int37
    // percent of its maximum), Int39 the tag and Int48 the value handed to its ring characters and finish
    // areas, Flag23 it holds the character it stops on (state 6).
    int32_t shotExplosionDamage = 0;
    int32_t shotOwnHeal = 0;
    int32_t shotFixedDamage = 0;
    int32_t shotExecuteThreshold = 0;
    int32_t shotExecuteBonus = 0;
    int32_t shotRingTag = 0;
    int32_t shotAreaValue = 0;
    bool shotHoldsTarget = false;
    bool sharedHits = false;
    // Table 6: the keyword Pierce, the shot passes through the characters it hits.
    bool piercing = false;
    bool homing = false;
    bool groundTargeted = false;
    bool attachedToTarget = false;
    // Table 6: Flag12 and Flag13, the two bot flags: when a bot may fire an ability's shot (A: only with
    // the target in the open; B: with the target in the open or seen).
    bool botFlagA = false;
    bool botFlagB = false;
    // Table 6: Flag14 flat damage (a weakened shooter's shots keep their full damage); ArcFlag, the flight's
    // fixed-range flag, also fixes the spray (the jitter of a sprayed attack and the spread of a shot do
    // not grow with the distance: 3 x |spread|), and Int31 the least distance (units) the spray of a shot
    // for the point is reckoned over.
    bool flatDamage = false;
    bool fixedSpray = false;
    int32_t minSprayDistance = 0;
    // Table 6 Int40: the reveal value of the shot, which its shooter keeps as lastShotValue.
    int32_t revealValue = 0;
    // Table 6 AllySeeking: an attack with the shot sends the battle's fixed ally shot to its target instead.
    bool allySeeking = false;
    // The ring of characters the shot leaves where it ends (0: none) and how many (at least 1). No sample
    // column carries them yet; rows made by code set them.
    int32_t ringRowId = 0;
    int32_t ringCount = 0;
    // A transforming shot (0 none, 1 grows the character it reaches by growHitPoints and growDamage, 2
    // replaces it by the ring row's characters). Set by code, like the ring.
    int32_t transformKind = 0;
    int32_t growHitPoints = 0;
    int32_t growDamage = 0;
    // Table 6: Int9 the lifetime (ms; a shot that has one ends when it runs out, wherever it is), Flag8 a
    // fixed height (the shot keeps its launch height and its shooter's code places it), Int10 the curve
    // (degrees by which the aim turns about the launch point over the whole flight; 0 straight).
    int32_t lifetimeMs = 0;
    bool fixedHeight = false;
    int32_t curveAngle = 0;
    // Table 6: Table18Row the objects a shot leaves where it ends (0: none), Int11 the only finish reason
    // for which it leaves them (0: any).
    int32_t finishSpawnRowId = 0;
    int32_t finishSpawnReason = 0;
    // Table 6: Flag9 a returning shot (its shooter can call it back; one of kind 6 gives the shooter's first
    // ability one use back when it is called back).
    bool returns = false;
    // The flight values of the row (its arc, flight kind and delay) that the flight path is computed from.
    ProjectileFlightValues flightValues;
    // Table 6, the hit sweep's columns: Int12 the re-hit time (ticks) of a piercing shot (0: each object
    // once), Int13 the ally amount (the shot reaches allies), Int14 the own-class value (it reaches its
    // player's class-8 objects, which take it as their damage), Int15 the bonus charge (percent) of its
    // hits, Int16 the link value of a linking shot; Flag16 a wall right behind the shooter is passed, Flag17 flies over walls, Flag18
    // breaks soft tiles, Flag19 breaks every breakable tile near its path, Flag21 glances off solid objects,
    // Flag22 keeps its damage at the map's edge; OtherProjectile the chained shot (a carrier that has one
    // sweeps for everyone), Character the character made at the aim point when the shot ends.
    int32_t rehitTicks = 0;
    int32_t allyAmount = 0;
    int32_t ownClassValue = 0;
    int32_t bonusChargePercent = 0;
    int32_t linkValue = 0;
    bool wallBehindShooter = false;
    bool fliesOverWalls = false;
    bool breaksSoftTiles = false;
    bool breaksEverything = false;
    bool deflects = false;
    bool keepsDamageAtEdge = false;
    int32_t chainedRowId = 0;
    int32_t characterAtAimId = 0;
    // Table 6 Multiplier (the row's own cell): the ability description names a multiplier of 1.5 for the
    // shot (describeAbility). No sample column yet.
    bool multiplier = false;
    // Table 6 Int47: a fixed flight time in ticks (0: from the distance and the speed; the template's value
    // when the row names one), and the id of its Table17Row3 (0: none), the secondary row its shots carry.
    // Table 16 Int21: the height above its feet at which the character's own shots start.
    int32_t fixedFlightTicks = 0;
    int32_t secondaryShotRowId = 0;
    int32_t muzzleHeight = 0;
    // Characters: the link entry (the row's table-23 entry of kind 3): Amount the damage a linking shot of
    // the character deals to what it cannot link, Int1 the value a linked character takes.
    int32_t linkDamage = 0;
    int32_t linkEntryValue = 0;

    // ---- types 2 and 3 (tables 17, 18) ----
    bool coarsePosition = false;
    bool ownerOnly = false;
    bool alwaysVisible = false;
    int32_t modeColumn = 0;
    int32_t shapeColumn = 0;
    int32_t sightRange = 0;
    // Table 17: Int2 the lifetime (ms), Int3 the size (radius, units), Int4 the knockback strength, Int5 the
    // damage percentage of the base hit points (kind 14), Int6 the falloff distance; Flag1 the blast needs
    // a clear line, Flag2 breaks destructible tiles only (a blast breaks the special blocking ones otherwise).
    int32_t durationMs = 0;
    int32_t size = 0;
    int32_t knockback = 0;
    int32_t percent = 0;
    int32_t falloff = 0;
    bool needsLine = false;
    bool breaksTiles = false;
    // Table 17: Int4 read unchanged (the two row values of the area object), Flag5 the area's value starts
    // at 0 instead of 20.
    int32_t areaRowValue = 0;
    bool zeroAreaValue = false;
    // Table 17 Flag6 (on the row or on its Table17Row): a trap area (kind 5) left by a shot stays at the
    // height where the shot ended instead of the ground.
    bool keepsShotHeight = false;
    // The row's base value: table 17 Int7, table 18 Int2 (the value of a bonus object, the second value of
    // a trap's blast).
    int32_t baseValue = 0;
    // Table 18 (kind: the behaviour code of the row's name): Int1 the count, Int2 the distance (x 50 units
    // for the drops of spawners), the value, the fuse (ms; kind 32 and the kinds that arm with the row's
    // fuse) and the flight time (ms, kind 14), Int3 the lifetime (ticks, when above 0), Int4 the trigger
    // radius (x 100 units), Flag1 the trigger flag. dropRowId: the row a spawner drops (its Table17Row
    // names no table-18 row, so the battle's configuration gives it).
    int32_t count = 0;
    int32_t distance = 0;
    int32_t triggerRadius = 0;
    int32_t fuseMs = 0;
    int32_t lifetimeTicks = 0;
    bool triggers = false;
    int32_t dropRowId = 0;
    // Projectiles (Table17Row1) and characters (Table17Row1): the area object made where they end.
    int32_t areaRowId = 0;
    // Projectiles (Table17Row2): a second area made where they end, after the first, with the damage and
    // the charge scaled by secondAreaPercent (table 6 Int49) when that is above 0.
    int32_t secondAreaRowId = 0;
    int32_t secondAreaPercent = 0;

    int32_t table() const { return globalId / 1000000; }
    int32_t rowIndex() const { return globalId % 1000000; }
    // 0 character, 1 projectile, 2 type 2, 3 type 3; -1 for any other table.
    int32_t objectType() const;
    // A character of the row stands still for good: no attack, no speed, and not of kind 7 (its snapshot
    // record sends the short static part).
    bool isStaticCharacter() const;
    // Rows of table 17 whose objects strike at once when they appear (kinds 0, 7, 14, 16, 23, 26, 34).
    bool isBlastKind() const;
};

// The roles of a data row (tables 6, 16, 17 and 18; other tables give only the id). Battle
// Int2 speed (units per second), Int3 radius, Int4 range (sub-tiles of 100 units), Int5Ms reload, Int6 damage.
// The battle's view of one attack row of table 20 (its slot step's columns), as a character's abilities
// hold it; objectRowFromData makes a character's two abilities with it.
AbilityRowInfo abilityRowFromData(const Table20Data& row);
ObjectRow objectRowFromData(const GameData& row);

// ObjectRows by GlobalId: rows added by hand (tests, tools) or made from the loaded tables on first use.
class ObjectRowCache {
public:
    const ObjectRow* add(const ObjectRow& row);
    // The row of the id: an added one, else one made from the loaded tables; null when there is none.
    const ObjectRow* find(int32_t globalId);
    const ObjectRow* fromData(const GameData* row);
    // The row of a table found by its name: one named with nameRow, else the loaded table's; null when
    // there is none.
    void nameRow(int32_t table, const std::string& name, int32_t globalId);
    const ObjectRow* findByName(int32_t table, const std::string& name);

private:
    std::map<int32_t, ObjectRow> rows_;
    std::map<std::pair<int32_t, std::string>, int32_t> names_;
};

// The rows the battle reaches by name: the standard explosion a shot leaves where it ends (table 17; a
// super's shot leaves the other one), and the character of a ring that a player's ring gear replaces
// (table 16).
inline constexpr const char* kShotExplosionRow = "shot_explosion";
inline constexpr const char* kSuperShotExplosionRow = "super_explosion";
inline constexpr const char* kGearRingCharacterRow = "gear_ring_character";
// The blast of a tile trap going off (table 17), unless its owner's item names another.
inline constexpr const char* kTrapBlastRow = "trap_blast";
// The area a cycle spawner (table 18, kind 24) fires when it starts (table 17), unless the battle names
// another.
inline constexpr const char* kCycleAreaRow = "cycle_area";
// The row a spawner (table 18) drops when neither its own row nor, for kinds 8 and 11, its owner's skin
// gives one: each spawner kind has its own (table 18).
inline const char* spawnerDropRowName(int32_t kind) {
    switch (kind) {
    case 5: return "mine_drop";
    case 7: return "bush_drop";
    case 8: return "rock_drop";
    case 11: return "pit_drop";
    case 13: return "portal_drop";
    default: return "spawner_drop";
    }
}

} // namespace ql
