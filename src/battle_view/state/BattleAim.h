#pragma once

#include <array>
#include <cstdint>

#include "battle_view/view/AimIndicators.h"
#include "core/MulDiv.h"

// Aiming an attack as the player sees it: the attack stick's drag becomes a target point in the arena's
// logic units (300 a tile), limited by the attack's reach and the map's border; the auto-aim target is the
// nearest enemy the attack can reach and see, held for a moment once the player fired at it. The
// simulation decides what the attack really does; everything here is presentation and input. Every
// division by a value that comes from a snapshot or a row is guarded. Main thread only.

namespace ql {

class ObjectSet;
class Sprite;
class ObjectRowCache;
class TileMap;
struct AbilityRowInfo;
class Table20Data;
class ProjectileData;
struct ObjectRow;
struct BattlePlayerEntry;
class ClientBattleObject;
class ClientCharacterObject;

// The aim-relevant columns of an attack row.
struct AimRules {
    int32_t kind = 0;        // the row's ability type (2 and 8 place something on the ground)
    int32_t rangeUnits = 0;  // the reach in range units (100 logic units); 0: unlimited
    int32_t aimDistance = 0; // per cent of the standard drag-to-distance mapping (0: 100)
    bool directional = false;        // the drag's length chooses the distance (a thrown or lobbed attack)
    bool ignoresMapBounds = false;
    bool passesWalls = false;         // the shot flies over walls: no line test for its target
    bool pullsBackFromBorder = false; // a full-range attack stops short of the border
    bool continuous = false;
    bool autoAim = true;
    int32_t flightKind = 0;      // the projectile's flight (0: a straight shot; no ability column carries it yet)
    bool lobbed = false;         // the projectile is thrown over the heads (a row aimed at a point)
    bool hasAimIndicator = true; // the aim shows its strips and sector while held
    int32_t spread = 0;
    int32_t areaRadiusUnits = 0; // the radius of what lands, in range units x 100 (0: none)
    bool placesCharacter = false; // the attack places a character (a summon row)
    int32_t patternKind = 0;     // the row's pattern (7: a row of shots side by side, 13 and 14 change the spread)
    int32_t shotCount = 0;       // shots of one use
    bool hasProjectile = false;
    int32_t projectileWidth = 0; // the projectile's hit radius (logic units)
    int32_t projectileSpeed = 0; // logic units per tick
    bool bounces = false;        // the projectile goes on off walls (its Bounces column)
    int32_t bounceRange = 0;     // what a bounce adds to the rest of the reach (its BounceRange column)
    // Which walls stop the projectile on the aim's path (its WallMode column): every wall that stops a
    // shot, or with kWallModeSolidOnly only the solid ones (breakable walls do not).
    static constexpr int32_t kWallModeSolidOnly = 1;
    int32_t wallMode = 0;
    bool straightLine = false; // its StraightLine column: the auto-aim uses the shot's line test
    bool linkedNoHeight = false;
    bool heals = false;           // its projectile heals: the auto-aim looks for hurt allies
    bool groundMarker = false;    // the projectile marks where it lands (the target marker shows there)
    int32_t throwSpeed = 0;       // the speed a thrown shot's path is drawn with (0: the standard)
    int32_t placementMode = 0;    // how the landing point is placed (below 1: from the flight kind, 99: none)
    bool aimsAlongMovement = false; // auto-aimed along the shooter's movement (or facing), not at an enemy
    int32_t zoneSize = -1;          // the size of the zone row the attack leaves (-1: no zone row)
    int32_t summonCount = -1;       // the attack's summon count when it names a summon row (-1: none)
    bool areaOnShooter = false;     // the projectile's area row is of area kind 1: the auto-aim takes the shooter
    bool projectileAreaRow = false; // the projectile names an area row the data has
    bool flatFlight = false;        // the projectile flies without losing range (its FlatFlight column)
    bool heavyFlight = false;       // the projectile falls steeply (its HeavyFlight column)
    int32_t projectileGravity = 0;  // the projectile's gravity (its Gravity column; the arc takes a share of it)
    bool widensByShooter = false;   // the strip adds the shooter's row AimWidth to the projectile's width
    int32_t areaGrowth = 0;         // the growth of the projectile's area row (its Growth column)
    int32_t minDistance = 0;        // the projectile's minimum distance (its MinDistance column)
    // How far the drawn path runs past the aimed point (logic units): the table-20 row's projectileValue
    // (its projectile's size by its length percent; 300 for the placing kinds without one). -1: no table-20
    // row, the path takes the placing kinds' 300 alone.
    int32_t extraLength = -1;
    bool superAttack = false;       // the character's super (its gadget row changes nothing of it)
    // What lands links to an area: the projectile's area row, an area radius, the zone row the attack
    // leaves or a character row it places (a summon row).
    bool hasAreaLink() const {
        return projectileAreaRow || areaRadiusUnits > 0 || zoneSize >= 0 || summonCount >= 0 || placesCharacter;
    }
    // The projectile's columns over these rules: its flight kind, hit radius, speed and wall flag (the
    // spread is the ability row's).
    void takeProjectile(const ObjectRow* projectile);
    // The projectile row's bounce and wall columns (null: unchanged).
    void takeWallColumns(const ProjectileData* shot);
    // The area row of the projectile (its first area) decides areaOnShooter (null rows: unchanged).
    void addProjectileArea(const ObjectRow* projectile, ObjectRowCache* rows);
    // The columns of an ability row (a row without ability gives the defaults).
    static AimRules fromRow(const AbilityRowInfo* row);
    // The same with the row's projectile (its flight kind, hit radius, speed and wall flag); null keeps the
    // ability's own columns. An ability row of the loaded data (table 20, found by the row's id) then gives
    // its aim columns: its flight kind, spread, area radius, throw speed, placement mode and aim-indicator
    // flag where set, and its projectile's ground-marker flag.
    static AimRules fromRows(const AbilityRowInfo* row, const ObjectRow* projectile);
    // The aim columns of a table-20 row over these rules (null: unchanged).
    void addAimColumns(const Table20Data* ability);
};

// The attack stick of this frame, in screen pixels.
struct AimStick {
    float point[2] = {0.0f, 0.0f};  // the smoothed finger
    float origin[2] = {0.0f, 0.0f}; // the stick's centre
    float deadZoneRadius = 0.0f;
    float viewScale = 1.0f; // the camera's zoom (the drag is divided by it)
    bool mirrored = false;  // the local team plays from the other end
};

// The point the drag aims at from (objectX, objectY): directional attacks scale the drag (less 0.8 of the
// dead zone), others keep only its direction at 500 pixels; pixels become logic units at 6.25 across and
// 8.333 down per pixel over the zoom, then the reach (range + reachBonus, in range units) and the map
// rectangle (1 .. size - 2) limit the point, unless the attack ignores the map's bounds.
// reachExtra: logic units added to the reach beyond the whole range units (a charge's rest below 100).
IntPoint aimTargetPoint(const AimStick& stick, int32_t objectX, int32_t objectY, const AimRules& rules,
                        int32_t reachBonusUnits, int32_t mapWidth, int32_t mapHeight, int32_t reachExtra = 0);

// Where the attack lands when aimed from (fromX, fromY) at (toX, toY) on a map of the given size (logic
// units): clamped onto the map, pulled onto the reach (rangeBonus in logic units), and for a full-range
// attack (pushToFullRange, or a border-stopping row without noWallPullBack) carried out to the reach and
// stopped 200 units (300 with largeMargins 2, none when pushed) before the border it would cross. Attacks
// that place something on the ground (kinds 2 and 8) keep 101 units off the border.
// With the arena given, an attack that places something on the ground (kind 2 or 8 of flight kind 1, 4, 8
// or 10, and a placement mode other than 99) is then placed by placeLandingPoint; `placed`, when given,
// tells which mode ran and whether the point moved.
struct LandingPlacement {
    int32_t mode = 0; // 0: no placement ran
    bool moved = false;
};
// placementScheme: the aiming player's (BattlePlayerEntry::placementScheme).
IntPoint computeLandingPoint(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t mapWidth,
                             int32_t mapHeight, const AimRules& rules, bool noWallPullBack, bool pushToFullRange,
                             int32_t rangeBonus, int32_t largeMargins, const TileMap* tileMap = nullptr,
                             LandingPlacement* placed = nullptr, int32_t placementScheme = 0);

// The placement mode of an attack's landing point: the row's own mode, or one derived from its flight kind
// (flight 1: 2, 4: 5, 8: 3, 10: 6), which a player whose scheme stops placements at walls
// (BattlePlayerEntry::kPlacementStopsAtWalls) replaces by 7; 0 when nothing is placed (not kind 2 or 8, a
// flight other than 1, 4, 8 or 10, or mode 99).
int32_t aimPlacementMode(const AimRules& rules, int32_t placementScheme = 0);

// Places a landing point aimed from (fromX, fromY) among the arena's tiles. A tile's roles, in the column
// order of its kind row: t1 destructible, t2 special obstacle, t3 blocks movement, t4 blocks lines. A tile
// stops when t3 is set and not both t4 and t1; it stops fully when t3 is set and t4 and t1 are clear; it is
// special when t2 and t3 or t4 are set. Modes 3, 4, 6 and 7 first stop the point 50 units before the nearest
// tile on the way that blocks them (its square widened by 100 units, 200 with largeMargins 2); mode 3 then
// goes on as mode 5. Modes 1, 2, 5, 6 and 8 then move a point whose 100-unit placement cell is blocked to
// the nearest free cell (ties to the one nearer the start; mode 1 keeps 3 cells from the start), or to the
// start's cell when none is free. Outside the map counts as a tile that blocks movement and has no kind.
IntPoint placeLandingPoint(int32_t fromX, int32_t fromY, IntPoint target, const TileMap& map, int32_t mode,
                           int32_t largeMargins);

// A screen point under the world layer in logic units: the layer's inverse transform, then 300 / 48 across
// and 300 / 36 down, mirrored on the other side's view. The clamped form keeps the point on the map.
void screenToLogic(const Sprite& worldLayer, float screenX, float screenY, bool mirrored, int32_t mapWidth,
                   int32_t mapHeight, int32_t& x, int32_t& y);
void screenToLogicClamped(const Sprite& worldLayer, float screenX, float screenY, bool mirrored, int32_t mapWidth,
                          int32_t mapHeight, int32_t& x, int32_t& y);

// Flights that rise and fall on their way (2, 3, 6, 9, 11 and 16).
bool isArcFlightKind(int32_t flightKind);

// What the area circle around the landing point rests on: the attack's kind and its links.
struct AimAreaInputs {
    int32_t kind = 0;
    bool groundMarker = false;   // the projectile marks the ground, or a kind-2 attack whose flight is not an arc
    bool hasAimIndicator = true;
    int32_t areaRowRadius = -1;  // the area row's radius (x 100 range units; -1: no area row)
    bool curved = false;         // the projectile flies curved (flight kind 6)
    int32_t zoneSize = -1;       // the zone row's size (-1: none)
    int32_t summonCount = -1;    // the attack's count column when it places a summon (-1: none)
    int32_t projectileAreaRadius = 0;
    int32_t spread = 0;
    int32_t distance = 0;        // logic units from the object to the landing point
    int32_t fixedRadius = 0;     // the fixed area radius a player modifier gives (0: none)
    // A projectile that flies without losing range (its flat flight) widens by its area row's growth over
    // the reach (rangeUnits); another widens by the spread from its minimum distance on.
    bool flatFlight = false;
    int32_t areaGrowth = 0;
    int32_t rangeUnits = 0;
    int32_t minDistance = 0;
};
// The circle's radius in range units; markerOnly is set when only the target marker is shown.
float aimAreaRadius(const AimAreaInputs& in, bool& markerOnly);

// The aim indicators of the controlled object's attack: while the drag is outside the dead zone the aim is
// shown (strips and sector when the attack has an aim indicator), the landing point is kept and the target
// marker or the area circle sits on it; back inside the dead zone everything is hidden. A new aim sets the
// fade to 0; it then rises toward 1 at 4 a second.
struct AimIndicators {
    bool aimShown = false;
    IntPoint landingPoint{0, 0};
    int32_t aimObjectPoint[3] = {0, 0, 0};
    float indicatorFade = 1.0f;
    bool markerShown = false, circleShown = false, sectorShown = false;
    int32_t stripsShown = 0;
    float markerScale = 0.0f, circleScale = 0.0f;
    float circleRadius = 0.0f; // world-layer units (16 per range unit)
    // The fixed area radius (x 100 range units) that the player's modifier 102 gives a ground-marking
    // attack (0: none); the battle manager sets it before each update.
    int32_t fixedAreaRadius = 0;
    // Counts for the status lines.
    int32_t aimsStarted = 0, framesShown = 0, markerFrames = 0, circleFrames = 0;
    // Frames whose landing point was placed among the tiles, how many of them moved it, the last mode.
    int32_t placementFrames = 0, placementMoves = 0, placementMode = 0;
    // What the battle manager's updateAimIndicators set this frame: the three strips, the sector and the
    // tints of the strips, the sector and the marker (or circle); stripsFrames counts the frames it ran.
    static constexpr int32_t kStrips = 3;
    std::array<AimStrip, kStrips> strips{};
    AimSectorShape sector;
    AimTint stripTint, sectorTint, markerTint;
    bool stripsSet = false;
    int32_t stripsFrames = 0;

    // Whether the attack's aim puts a marker (or a circle) at its landing point: a lobbed throw with an aim
    // indicator only when it links to an area (AimRules::hasAreaLink).
    static bool usesTargetMarker(const AimRules& rules);
    // One frame of the held aim. outside: the drag left the dead zone; newSuper: a super aim began this frame.
    // landing: the landing point; distance: its integer distance from the object.
    void update(bool outside, bool newSuper, const AimRules& rules, int32_t objectX, int32_t objectY,
                IntPoint landing, float dt);
    void hideAll();
};

// What the auto-aim search looks at besides the shooter: the shown set (characters first), the arena (null:
// no line tests, no view window, no clamping), the game mode and the local player's entry (its modifiers
// decide the secondary search; null: none).
struct AutoAimScene {
    const ObjectSet* set = nullptr;
    const TileMap* map = nullptr;
    int32_t gameMode = 0;
    const BattlePlayerEntry* entry = nullptr;
    // The rows the candidates' attacks fire (null: their projectiles are not looked up).
    ObjectRowCache* rows = nullptr;
};

// The flight kind of an attack (from its projectile row and its ability row); 0 for none.
int32_t attackFlightKind(const AbilityRowInfo* attack, ObjectRowCache* rows);

// The flight kind of the attack the character is locked in (its active attack's, from its projectile row
// and its ability row); 0 while no attack lock is set.
int32_t lockedFlightKind(const ClientCharacterObject& character, ObjectRowCache* rows);

// Whether the character is locked in an attack that flies in an arc (its active attack's flight kind, from
// its projectile row and its ability row): such an enemy is out of reach of the ordinary search.
bool isLockedInArcAttack(const ClientCharacterObject& character, ObjectRowCache* rows);

// What the player's overdrive gadget (its entry's table-23 gadget row, the modifier the entry carries, of
// gadget kind 23) does to the aim of an ordinary attack: mode 2 replaces the attack's projectile by the shot the row names (a table-6 row that
// makes a projectile; null: the attack keeps its own), mode 14 with a GadgetValue of 1 or more replaces its
// spread by that value, mode 16 with a positive GadgetValue lets the attack pass walls. A super attack, and an entry without such a row, keep everything.
inline constexpr int32_t kOverdriveGadgetKind = 23;
struct EntryAttackModifier {
    const ObjectRow* projectile = nullptr;
    bool passesWalls = false;
    int32_t spread = 0; // mode 14: the spread the attack takes instead of its own (0: its own)
};
EntryAttackModifier entryAttackModifier(const BattlePlayerEntry* entry, bool superAttack, ObjectRowCache* rows);

// A character whose row is a secondary target: the auto-aim's secondary search takes it, the ordinary one not.
bool isSecondaryAutoAimTarget(const ClientCharacterObject& character);

// The view window of a shooter of `team` is turned around for team 1, except in the game modes that play
// across (6, 9, 14, 15 and 28).
bool autoAimWindowSwapped(int32_t team, int32_t gameMode);

// The object the attack is aimed at for `shooter`, or null. Ordinary targets are living, shown enemies (a
// team other than `team`; in the secondary search those whose row is a secondary target, in the ordinary
// search the others) whose row is not linked nor of character kind 13 or 19, inside the shooter's view
// window and within reach + their own radius; a stunned enemy, or one locked in an arcing attack, counts only in
// the wide search. Without
// `wide`: pass 0 tests the line to the centre, pass 1 also the points 150 units left, right, up and down of
// it; `wide`: one pass, reach 40000, no line. The nearest wins (the earlier in the list on a tie). A
// secondary search takes the shooter itself when the entry's modifier 5 is present and it is hurt, and
// allows the own player's objects (modifier 6) and the team's main characters (modifier 24 or a kind-2
// attack). Attacks that place a character (not kind 2) or land on the shooter (kind 2 with flight kind 6
// or 9) or whose projectile's area row is of area kind 1 aim at the shooter. A heal search picks a hurt ally and, without one, the shooter when it is hurt.
// Whether the auto-aim tests the way to a target with the shot's line (every tile that stops shots) rather
// than the movement's: a kind-2 attack of flight kind 1, else a projectile with its StraightLine column or a
// wall mode.
bool autoAimUsesProjectileLine(const AimRules& rules);

const ClientBattleObject* findAutoAimTarget(const AutoAimScene& scene, const ClientCharacterObject& shooter,
                                            int64_t reach, bool ignoreWalls, bool projectileLine,
                                            const AimRules& attack, bool wide, bool secondary, int32_t team);

// The auto-aim target of the player's attack and its lock (`autoAimTarget`, `autoAimTargetId`,
// `autoAimLockTimer`, `autoAimRingAlpha`, `autoAimIsDefault` of the battle manager): a target the player
// fired at is held by id while `lockTimer` runs; otherwise findAutoAimTarget for ordinary, then secondary
// targets; then a kept point still within reach + 300 and in a clear line (or one beside it); then the wide
// search; last a default point 2000 units ahead of the shooter (no ring).
struct AutoAim {
    static constexpr float kRingAlpha = 0.7f;
    static constexpr int32_t kDefaultDistance = 2000;
    static constexpr int32_t kWideReach = 40000;
    static constexpr int32_t kKeptSlack = 300;
    static constexpr int32_t kSideOffset = 150;
    IntPoint target{-1, -1};
    int32_t targetId = 0;
    float lockTimer = -1.0f;
    float ringAlpha = -1.0f;
    bool isDefault = false;
    int32_t lockChanges = 0; // how often the chosen object changed (for the status lines)

    // One frame: lowers the lock timer by dt, then chooses the target for the shooter (an object of set).
    // map may be null (no line tests, no clamping). reachUnits: the attack's reach in logic units.
    void update(const ObjectSet& set, int32_t shooterId, int32_t shooterTeam, const AimRules& rules,
                int32_t reachUnits, const TileMap* map, float dt);
    // The same with the whole scene (game mode and the player entry).
    void update(const AutoAimScene& scene, int32_t shooterId, int32_t shooterTeam, const AimRules& rules,
                int32_t reachUnits, float dt);
    // A linked shooter aims at its mode's goal (the ring shows, nothing is locked).
    void aimAtPoint(IntPoint point);
    static constexpr int32_t kAlongMovementDistance = 900;
    // An attack that aims along the movement: the shooter's point plus (dx, dy) scaled to 900 units (integer
    // scaling; a zero direction aims at the shooter itself). No object is aimed at: no id and no lock; the
    // ring keeps its alpha.
    void aimAlongMovement(int32_t shooterX, int32_t shooterY, int32_t dx, int32_t dy);
    // Holds the current target for this long (a shot at it).
    void lock(float seconds);
    // No target and no ring (a row without auto-aim, input held).
    void clear();
};

} // namespace ql
