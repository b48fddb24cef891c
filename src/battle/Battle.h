#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleInputMessage.h"
#include "battle/DebugCommand.h"
#include "battle/BattleObjectManager.h"
#include "battle/BattlePlayer.h"
#include "battle/ObjectRow.h"
#include "battle/TeamMarker.h"
#include "battle/TileMap.h"
#include "battle/BattleUtilities.h"
#include "core/MulDiv.h"
#include "core/BattleRandom.h"
#include "core/BitStream.h"

// One deterministic battle: a fixed-rate simulation of 50 ms ticks in integer arithmetic. It owns the
// objects, the arena, the player entries and the one random generator; every step checks the end rules,
// runs the tick body and writes one snapshot per viewing player. The same seed, configuration calls and
// inputs give the same snapshots on every device and compiler. Main thread only.

namespace ql {

class CharacterObject;
class GameObject;
class GameData;
class GameObjectType2;

// Receives the snapshots of a battle run on the device (the battle presentation wraps each one like a
// received snapshot message). Takes ownership of the stream.
class BattleListener {
public:
    virtual ~BattleListener() = default;
    virtual void deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) = 0;
};

// The listener a battle starts with: it drops every snapshot.
class DiscardingListener : public BattleListener {
public:
    void deliverSnapshot(int32_t, std::unique_ptr<BitStream>) override {}
};

// A battle rule's slot: its id, and the objects it spawns when its timer passes from 1 to 0.
struct BattleRule {
    int32_t id = 0;
    int32_t spawnX = 0;
    int32_t spawnY = 0;
    int32_t spawnTimer = 9999999;
    int32_t value = 0;
    int32_t reserved = 0;
    const ObjectRow* fallingRow = nullptr; // dropped from above at the spawn point
    const ObjectRow* guardRow = nullptr;   // a character scaled by the level
    const ObjectRow* bonusRow = nullptr;   // an object with a bonus value
    int32_t level = -1;                    // per mille factor of the guard
};

// An armed tile trap: an own projectile of kind 1 passing near it, or a neighbour going off, sets it off;
// it then strikes with a blast object and expires 4 ticks later, setting off its neighbours of the team.
struct Trap {
    int32_t owner = -1;
    int32_t team = 0;
    int32_t fuse = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t radius = 0;
    int32_t value = 0;
    bool triggered = false;
    // Checks the projectiles and runs the fuse; true when the trap expired this tick.
    bool update(Battle& battle);
    void trigger(Battle& battle, int32_t value);
};

// How a hit is taken: ignoreUntargetable lets it through while the target cannot be targeted; superCharge
// marks a super's hit for the charge gain; raw skips the battle-ended, state and reduction checks;
// recordDirection stores the hit's tick and direction; noSideEffects suppresses the last stand and the
// object a death leaves its drop owner (not the scattered items); countsForStats counts a player's hit;
// recordAttacker notes the attacker in the target's list.
struct DamageFlags {
    bool ignoreUntargetable = false;
    bool superCharge = false;
    bool raw = false;
    bool recordDirection = false;
    bool noSideEffects = false;
    bool countsForStats = false;
    bool recordAttacker = false;
};

// What a player's hit brings besides its damage: the super charge it gives (a super's own hit charges at
// the row's alternative rate), the object that struck and the row of the striking thing.
struct PlayerHit {
    int32_t charge = 0;
    bool superCharge = false;
    GameObject* attacker = nullptr;
    const ObjectRow* sourceRow = nullptr;
    // Whether the hit counts for the attacker's statistics.
    bool countsForStats = true;
};

// The battle configuration (the "BattleConfig" row of table 3, its IntValues in this order): the heal
// ratio a / b of the boss team of mode 7, the ratio c / d of heals with a source row under rule 4, and the
// super charge factors (percent) of the boss team of mode 7, of the scoring modes and under rule 13.
// A missing row or value keeps the neutral default.
struct BattleConfigRow {
    int32_t healRatio[2] = {1, 1};
    int32_t ruleHealRatio[2] = {1, 1};
    int32_t mode7ChargePercent = 100;
    int32_t scoringChargePercent = 100;
    int32_t rule13ChargePercent = 100;
    // The balance settings applyLevel adds to the characters of player entries in the modes of the mask
    // (bit m: mode m): a fixed damage bonus, a per-mille share of the level factor and a percentage of the
    // maximum as hit points.
    int32_t balanceAmount = 0;
    int32_t balancePercentA = 0;
    int32_t balancePercentB = 0;
    int32_t balanceModeMask = 0;
    bool balanceAppliesTo(int32_t mode, const CharacterObject& character) const;
    static BattleConfigRow fromTables();
};

class Battle {
public:
    static constexpr int32_t kTickMs = 50;
    static constexpr int32_t kLocalStreamCapacity = 1500;
    static constexpr int32_t kLeaderInterval = 260;
    // The most player slots a battle makes (far above any mode's count; a bad count cannot allocate more).
    static constexpr int32_t kMaxModePlayers = 256;
    // The most objects or characters one spawn makes at once (a ring, a batch of left objects, a death's
    // drops): far above any count the rows give, so that a bad count in the data cannot allocate without end.
    static constexpr int32_t kMaxSpawnedAtOnce = 100;
    // Mode 13: the ticks a destroyed placed object's tile waits before it is filled again.
    static constexpr int32_t kPlacementCountdown = 80;

    Battle(int32_t variant, int32_t gameMode, int32_t modePlayerCount);
    virtual ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // ---- configuration, in this order ----
    void setSeed(uint32_t seed);
    // The arena row and the game mode (a null row changes nothing): the player slots follow the mode.
    void setArena(const GameData* arenaRow, int32_t mode);
    // Builds the arena from a layout text (variant 0 has no map source: reported, the map stays empty).
    bool loadTileMap(const TileKindSet& kinds, std::string_view layoutText, const std::vector<std::string_view>& layers);
    // Builds the arena from the map source of the battle's variant (the arena row, the settings row, the
    // table-21 row at mapIndex, the built-in map or the custom map; BattleMapSource.h); a source that gives
    // no map is reported and leaves the map empty. Then wideArena = width above 21.
    bool loadTileMap(const TileKindSet& kinds, int32_t playerCount, int32_t mapIndex, int32_t option);
    // Adds the next player entry (null or a full battle: refused); returns its index or -1.
    int32_t addPlayer(std::unique_ptr<BattlePlayer> player);
    // Places a character of the row for the player at (x, y) and makes it the player's character.
    CharacterObject* placeCharacter(int32_t playerIndex, const ObjectRow* row, int32_t x, int32_t y);

    // ---- population and first placement (BattlePlacement.cpp) ----
    // A new entry with the loadout (team -1: a team of its own, the entry's index) and its first
    // character, not yet placed (setupInitialPlacement places it). Null when the battle is full or the
    // loadout has no character row. The creator values go to the entry unread (for the presentation).
    BattlePlayer* addPlayer(uint64_t accountId, const Loadout& loadout, int32_t team, const String& name, bool isBot,
                            const CreatorValues& creatorValues = {});
    // The character of a row for an entry: created, registered, levelled by the perk holder, turned to its
    // start direction, with the mode's start values (carried count, protection, starting charge, form).
    // Not placed. Null for a row that is not a character's.
    CharacterObject* spawnCharacter(const ObjectRow* row, const PerkHolder& perk, int32_t playerIndex, int32_t team,
                                    bool isBot);
    // Fills the mode's free player slots with bots (rows drawn from botCandidates, none of `excluded`,
    // the unlock level `level`; `reservedTeams` slots are held back). Returns how many were added.
    int32_t addBots(const std::vector<const GameData*>& excluded, int32_t level, int32_t reservedTeams);
    // The settings row's two update operations: its reference pass is run again (createReferences, then
    // finishReferences), so its parsed lists follow its cells. Nothing without a settings row.
    void refreshSettingsRow();
    // The bot's loadout when the battle's botGear switch is on: level 11, the character row's two gear rows
    // and its item rows (none with botGearWithoutItems); false (no holder) otherwise.
    bool makeBotPerkHolder(const ObjectRow* row, Loadout& out) const;
    // The skin a bot's loadout of the character row takes: the character's first skin entry that names
    // skin projectiles (table 23), its projectiles found in table 6; empty without one.
    CharacterSkin skinForCharacter(const ObjectRow* row) const;
    // The skin of the player's current loadout; null without a player, a loadout or a skin projectile.
    const CharacterSkin* skinOf(int32_t playerIndex) const;
    // Adds the bots (when asked), then gives every entry, the mode's extra objects and the map objects
    // their start positions, places them and refreshes the team markers.
    void setupInitialPlacement(bool addBotsFirst, const std::vector<const GameData*>& excluded, int32_t level,
                               int32_t reservedTeams);
    // A drawn marker tile of `code` inside the margin and the map half asked (0 any, 1 lower, 2 upper, 3
    // the middle row) and not within minDistance (players) or 150 units (other placed things) of the
    // first placedCount positions; after 300 tries the last draw. -1 when the map has no such marker.
    int32_t pickPlacementTile(int32_t code, int32_t placedCount, const std::vector<IntPoint>& positions,
                              int32_t minDistance, int32_t margin, int32_t half);
    // The tile of a respawn beside `anchor` (a living teammate): its own sub-tile when free, else the
    // nearest free sub-tile within 15 around it (column by column), else its own.
    int32_t spawnTileNear(const CharacterObject& anchor) const;
    // The rounded mean over the entries of their current loadout's level - 1 (0 without a perk holder).
    int32_t averageLoadoutLevel() const;

    // ---- running ----
    // One tick. `streams` holds one stream per viewer (rewound and overwritten); both may be null for a
    // battle run on the device, which makes its own streams and hands them to the listener.
    void step(std::vector<BitStream>* streams, BitStream* spectatorStream);
    void runTicks(int32_t n);
    void beginInputFrame();
    bool checkEnd();
    int32_t findLeader();
    int32_t teamScore(int32_t team) const;
    void forceEnd(int32_t result, int32_t playerIndex);
    // Ticks due after `seconds` more of real time.
    int32_t ticksDue(float seconds);
    int32_t random(int32_t n) { return rng.next(n); }
    int32_t* getRandom() { return &rng.state; }
    int32_t getPhase() const { return roundPhase; }
    bool hasPlayerObject(int32_t playerIndex) const;
    void setPlayerBot(int32_t playerIndex, bool value);
    void addTeamDamage(int32_t team, int32_t amount);
    // Mode 13: the player's damage per tick over the last window, and its burst value.
    void updateDamageWindow(BattlePlayer& player);
    static int32_t damageBurstValue(const std::vector<int32_t>& window);
    // Modes 6, 9 and 28: the periodic engagement awards, from the engagement score of each character.
    void updateAwards();
    int32_t engagementScore(const CharacterObject& character) const;
    // Mode 13: places the objects of the layout's marker tiles '0', '2', '3', '4' (rows in mapObjectRows).
    void placeMapObjects();
    int32_t nextInRange(int32_t a, int32_t b) { return a + rng.next(b - a); }
    // The damage the battle deals itself (zone damage); the damage rules of the characters replace it.
    virtual void applyDamage(CharacterObject& target, int32_t amount);
    // Exempt characters wear down what they carry: 1,000 damage to the carried character every 20 ticks
    // it stays the same. Each index keeps its own counters (the carried object's id and the ticks; -1 and
    // -1 without one). A grounded exempt character also marks a 300-unit avoid disc of its team around
    // itself, which the other teams' routes go round.
    void linkedObjectDamageTick(int32_t index = 0);
    struct LinkedDamageCounter {
        int32_t index = 0;
        int32_t characterId = 0;
        int32_t linkedId = -1;
        int32_t ticks = -1;
    };
    std::vector<LinkedDamageCounter> linkedDamageCounters;
    // Heals a living character by `amount` raised by its row's healing bonus, never above its maximum.
    // A healer (healerIndex >= 0) of a player character counts the rise in its statistics (healed
    // itself or another); fromAlly lowers the healer's share in the target's attacker list by the amount.
    // Returns the hit points gained, or -1 when the heal is refused: a target without hit points, of row
    // kind 6, or immune to the healer's source row.
    int32_t heal(CharacterObject& target, int32_t healerIndex, int32_t amount, bool fromAlly = false,
                 const ObjectRow* sourceRow = nullptr);

    // ---- combat, deaths and spawns (BattleCombat.cpp) ----
    // A hit of a player's object (sourcePlayer -1: none) on an enemy, through takeDamage (counted for the
    // statistics, the attacker recorded, the direction from the attacker). A friendly or dead target takes
    // nothing; returns the hit points the target lost. A source of kAnySourceTeam spares no team: its caller
    // has chosen its targets (a blast of no team hurts the characters of no team too).
    static constexpr int32_t kAnySourceTeam = INT32_MIN;
    int32_t dealDamage(CharacterObject& target, int32_t amount, int32_t sourcePlayer, int32_t sourceTeam,
                       const PlayerHit& hit = {});
    // The one way anything hurts a character: the checks of the flags, the double damage, immunity, the
    // environment share of the row, the reduction and the vulnerability; the attacker's hit marker and
    // super charge (`charge` when the target scores), the last stand of the target's gear, the charge the
    // target's player gains from the damage, the statistics of both players (characters, kind-6 and
    // kind-12 objects, other player objects, the mode-13 damage window, the team damage of kind-12
    // attackers), the attacker list, the hit points and the death. attackerIndex -1: no attacker. True
    // when the hit was applied.
    bool takeDamage(CharacterObject& target, int32_t attackerIndex, int32_t damage, int32_t charge, GameObject* attacker,
                    int32_t sourceX, int32_t sourceY, const ObjectRow* sourceRow, const DamageFlags& flags);
    // A hit without charge, attacker object or source row.
    bool takeDamage(CharacterObject& target, int32_t attackerIndex, int32_t damage, int32_t sourceX, int32_t sourceY,
                    const DamageFlags& flags);
    // Adds damage to the attacker's entry of the target's attacker list (appended when new; 16 at most).
    // The entry's timer becomes 2 when the attacker's main ability has an assist value above 1, else 0.
    static void recordAttacker(CharacterObject& target, int32_t attackerIndex, int32_t damage,
                               const GameObject* attacker = nullptr);
    // Hits without an attacker, and in variants 3 and 7 those of the battle's last player (the boss).
    bool isEnvironmentOrBoss(int32_t attackerIndex) const;
    // What a death brings about: the area the row leaves, the carried shots ending, the statistics, the kill
    // credit, the carried points scattered (noSideEffects: nothing for the drop owner).
    void processDeath(CharacterObject& victim, int32_t attackerIndex, const DamageFlags& flags, bool stepMarked = false);
    // The table-18 row the mode drops on deaths (modes 6, 9, 10, 14; 11; 27; 0); null for other modes.
    const ObjectRow* dropRowForMode(int32_t mode) const;
    // Throws `count` drops of the row from the victim to free places around it (three bands of distance,
    // 130 tries each; the victim's own place when all fail).
    void dropAround(const CharacterObject& victim, int32_t count, const ObjectRow* row);
    // The respawns of one tick: two seconds before an entry's return its spawn point is chosen and
    // queued (marked by a spawn effect object); once its delay has passed it comes back there with a
    // new character of its current loadout. Revivals (isAwaitingReturn) come back where they fell.
    void updateSpawns();
    // The tile index of the index-th tile (tile order) carrying the symbol; index -1 draws one; -1 when none.
    int32_t chooseMarkerTile(char symbol, int32_t index);
    // A drawn '1' marker tile with no regular character, no kind-9 area and no queued spawn point within
    // 2,700 units; after 51 draws the last one. -1 when the map has no such marker.
    int32_t pickFreeRespawnTile();
    // The winning team once ended: by last survivor (modes without respawn) or by team score; -1 a draw.
    int32_t winningTeam() const;
    bool respawnsInMode() const;
    ObjectRowCache* rowCache = nullptr;
    int32_t respawnDelayTicks = -1; // -1: the mode's delay
    // The respawn queue: the entries whose spawn point is chosen, with the points (parallel lists).
    std::vector<BattlePlayer*> respawnQueue;
    std::vector<int32_t> respawnQueueX;
    std::vector<int32_t> respawnQueueY;
    // The object that marks a chosen spawn point (null: none is made).
    const ObjectRow* spawnEffectRow = nullptr;
    BattleConfigRow config;

    // ---- player commands (BattleCommands.cpp) ----
    static constexpr int32_t kMaxQueuedBatches = 64;
    // Queues a batch of the player's commands (an unknown player or a full queue: refused, reported).
    bool queueCommands(int32_t playerIndex, std::vector<BattleInputCommand> batch);
    // Applies every queued batch in order, then empties the queue (step runs it first).
    void applyPendingCommands();
    void applyCommand(const BattleInputCommand& command, int32_t playerIndex);
    // Whether an item may be placed at (x, y): the tile and its left, upper and upper-left neighbours lie
    // in the map and are walkable.
    bool isItemSpotFree(int32_t x, int32_t y) const;
    // The surrender vote counts only when this is 2: in mode 9 the teams (0..4) still in the battle (an
    // entry alive, with its spawn point chosen or awaiting its return), in mode 6 the entries alive
    // rounded down to an even number.
    int32_t surrenderVoters() const;
    // The player's vote; once its whole team has voted, the team's standing characters fall.
    void applySurrenderVote(BattlePlayer& player);
    // Attack (kind 0) and super (kind 1) commands: the point (an offset unless aimed, the aimed
    // character's position, kept in the map and at least 100 units off), then the use, or only the aim
    // for a character holding an object (unless forced).
    // The super is ready for a command: a character of row kind 1 or 16, or a player's regular character
    // (row kind 0) whose player's charge is full.
    bool isSuperReadyForCommand(const CharacterObject& character) const;
    // The row kind of a held object that fixes the aim of its holder's attack commands: the point is taken
    // as given, not as an offset from the character.
    static constexpr int32_t kFixedAimHeldKind = 20;
    void applyAttackCommand(const BattleInputCommand& command, CharacterObject& character, BattlePlayer& player,
                            int32_t px, int32_t py);
    // Places the loadout's item of the slot (1..6) beside the character, towards `angle`; the player's
    // earlier item objects expire. Returns whether an item was placed.
    bool placeItem(CharacterObject& character, BattlePlayer& player, int32_t playerIndex, int32_t slot, int32_t angle);
    // Clears the idle counter of the object's own player entry, when it has one.
    void resetIdle(const GameObject& object);

    // ---- team markers (BattleCombat.cpp) ----
    // Refills every team's markers: one per player character (its view position is stored too), one per
    // other living team-owned character; run once per tick and after the first placement.
    void updateTeamMarkers();
    int32_t markerValueOf(const CharacterObject& character) const;

    // ---- debug commands (BattleDebug.cpp) ----
    // Applies a test command (end with a result, charge, damage, rules, pause, jump ahead); unknown codes
    // and missing players or characters change nothing.
    void applyDebugCommand(int32_t code, int32_t playerIndex);
    void applyDebugCommand(const DebugCommand& command) { applyDebugCommand(command.code, command.playerIndex); }
    // Stops the movement of every character that no human steers.
    void freezeComputerCharacters();
    // Adds a battle rule id once (at most 31 travel in a snapshot); returns whether it was new. With
    // `restricted` (rules from the map) only 1, 2, 3, 4, 13, 14 and 16 are taken.
    bool addRule(int32_t ruleId, bool restricted = false);
    bool hasRule(int32_t ruleId) const;
    int32_t getRuleValue(int32_t ruleId) const;
    BattleRule* findRule(int32_t ruleId);
    // Adds the map's rule ids (mapRuleIds), restricted.
    void addMapRules();

    // ---- the battle's location and its placed areas (BattleRules.cpp) ----
    // The location (table-47 row) of the battle: the one its mode and map pairing named, else the row
    // with the loaded map's name; null when neither is known.
    const GameData* getLocationRow() const;
    // A player's placed area: a disc of radiusSquared around (x, y) with its value and kind.
    struct PlacedArea {
        int32_t playerIndex = -1;
        int32_t value = 0;
        int32_t x = 0;
        int32_t y = 0;
        int64_t radiusSquared = 0;
        int32_t kind = 0;
    };
    // Places an area for the player. A player with a positive area range keeps one area per spot and
    // only areas of one positive kind besides the highest kind placed: an area of another positive kind
    // on the same spot is replaced (an area of no kind or of the same kind there keeps its place and
    // nothing is added); elsewhere an area of another positive kind goes unless its kind is the highest
    // placed by anyone.
    // Returns whether the area was added. At most kMaxPlacedAreas are kept (the oldest go first).
    bool placeArea(int32_t x, int32_t y, int32_t radius, int32_t playerIndex, int32_t value, int32_t kind);
    static constexpr size_t kMaxPlacedAreas = 256;
    std::vector<PlacedArea> placedAreas;
    const GameData* locationRow = nullptr;
    std::string locationName; // the loaded map's name
    // Counts the rule timers down; a timer passing from 1 to 0 spawns its rule's objects.
    void updateRuleTimers();
    // Runs the traps, last first; an expired trap sets off its team's neighbours and is removed.
    void updateTraps();
    // Arms a trap on a tile for a player (owner -1: none); returns false for a tile outside the map.
    bool armTrap(int32_t owner, int32_t team, int32_t column, int32_t row, int32_t radius, int32_t value);
    // The area object of the row at (x, y) for the owner and team, with its damage: added and started
    // (a blast strikes at once) with its second value; null when the row makes no area object.
    GameObjectType2* spawnArea(const ObjectRow* row, int32_t x, int32_t y, int32_t owner, int32_t team, int32_t damage,
                               int32_t secondValue = 0);
    // The two halves of spawnArea, for creators that hand the area more before it starts: the area made
    // and placed (not yet added), and the area added and started (null, and nothing added, for null).
    GameObjectType2* makeArea(const ObjectRow* row, int32_t x, int32_t y, int32_t owner, int32_t team, int32_t damage);
    GameObjectType2* startArea(GameObjectType2* area);

    // ---- queries ----
    int32_t getTick() const { return tick; }
    uint32_t getRandomSeed() const { return randomSeed; }
    TileMap& getTileMap() { return tileMap; }
    const TileMap& getTileMap() const { return tileMap; }
    bool hasEnded() const { return ended; }
    // The players that joined (the bound of getPlayer's index).
    int32_t getPlayerCount() const { return playerCount; }
    BattlePlayer* getPlayer(int32_t index) const;
    std::vector<TeamMarker>* getTeamMarkers(int32_t team);
    // The first free marker of the team's list, or a new one appended (x, y 0), marked filled; null for a
    // team without a list.
    TeamMarker* takeTeamMarker(int32_t team);
    CharacterObject* getPlayerCharacter(int32_t index) const;
    int32_t getIntroTicks() const;
    int32_t getGameMode() const { return gameMode; }
    int32_t getBaseTicks() const;
    const std::vector<BattlePlayer*>& playerList() const { return playerPointers_; }
    PathFinder* getPathFinder() { return tileMap.pathFinder(); }
    int32_t getPairValue(bool second, int32_t index) const;
    // Mode 19's listed players: in that mode the first placed-object list (`placedTiles`) holds player
    // indexes. False in every other mode and for a negative index.
    bool isModePlayer(int32_t playerIndex) const;
    // An object left the battle: placed map objects forget it (mode 14 only flags it).
    void removePlacedObject(int32_t id);

    BattleObjectManager objects;
    int32_t tick = 0;
    uint32_t randomSeed = 0;
    BattleRandom rng;
    // The listener of the battle's snapshots: the one set from outside (null: none), else the battle's own
    // default, which drops them. Only the current one hears a snapshot.
    void setListener(BattleListener* given) {
        outsideListener_ = given;
        listener_ = given != nullptr ? given : &defaultListener_;
    }
    BattleListener& getListener() const { return *listener_; }
    BattleListener* outsideListener() const { return outsideListener_; }
    float elapsedSeconds = 0.0f;
    int32_t playerCount = 0;
    int32_t viewerCount = 0;
    TileMap tileMap;
    std::vector<std::unique_ptr<BattlePlayer>> players;
    bool endRequested = false;
    bool ended = false;
    int32_t variant = 0;
    std::vector<std::vector<TeamMarker>> teamMarkers;
    int32_t leadDeadlineTick = 0;
    int32_t lastTeamTotals[2] = {0, 0};
    int32_t gameMode = 0;
    int32_t modePlayerCount = 0;
    int32_t scoreTarget = 10;
    int32_t leadHoldSeconds = 15;
    bool isLocal = false;
    // With isLocal: the player whose snapshot is handed to the listener (the device's own player).
    int32_t localViewer = 0;
    bool variant5EndRequested = false;
    bool forceEnded = false;
    bool playStarted = true;
    int32_t startValue = 0;
    int32_t mode27Value = 0;
    int32_t focusPlayer = -1;
    int32_t forcedWinnerTeam = -1;
    int32_t roundPhase = 0;
    int32_t endTick = 0;
    int32_t awardCounter = 0;
    int32_t overtimeValue = 0;
    bool wideArena = false;
    bool endCheckPaused = false;
    int32_t fastForwardTicks = 0;
    // Ability slots charge 16 times as fast (a test switch of the battle).
    bool fastCharge = false;
    // Mode 7: the team-1 character's ability charge times are scaled by 10 / this (0: they never charge).
    // Int constant 7 of table 3 when the constants are loaded.
    static constexpr int kBossChargeScaleConstant = 7;
    int32_t bossChargeScale = 10;
    std::vector<Trap> traps;
    std::vector<int32_t> ruleIds;
    std::vector<BattleRule> rules;
    std::vector<int32_t> mapRuleIds; // the rules the loaded map lists (loadTileMap)
    const ObjectRow* itemObjectRow = nullptr;
    const ObjectRow* modeDropRows[4] = {nullptr, nullptr, nullptr, nullptr}; // modes 6/9/10/14, 11, 27, 0 // the placed object of an item (table 18, kind 37)
    bool farDrops = false;                   // mode pick-ups drop farther from their spawner
    // Cycle spawners (kind 24): the end tick of their first cycle (two minutes in) and the area they fire
    // when they start (0: the table-17 row named kCycleAreaRow).
    int32_t cycleEndTick = 2400;
    int32_t cycleAreaRowId = 0;
    bool rulesChangedLate = false;
    int32_t displayValue = 0;
    int32_t modeTimer = 0;
    // Round modes (20: three rounds, 24: five): the round being played, the decided series (the battle is
    // over once a side has won a majority of the rounds or all are played) and each played round's result:
    // the winning team, or 100 for a draw.
    int32_t selectedIndex = 0;
    bool modeFlag = false;
    std::vector<int32_t> slotValues;
    int32_t roundPhaseTicks = 0; // ticks left in the current step of `roundPhase`
    int32_t modeTargetValue = 0;
    bool modeTargetFlag = false;
    int32_t goalCounters[2] = {0, 0};
    int32_t modeCounter = 0;
    // Set to 80 by every hit on a character of row kind 7, then counted down by the step.
    int32_t kind7Timer = 0;
    // The id of the last character of row kind 7 hit (0: none, or it died).
    int32_t kind7Id = 0;
    // Mode 10: the stage the battle reached; from stage 4 on, the big characters' losses are marked in
    // steps of 40,000 hit points (each step is handled like a death).
    int32_t stageCounter = 0;
    // The rule under which damage to team 0 is cut to a sixth (characters with teamZeroProtected excepted).
    static constexpr int32_t kRuleTeamZeroProtection = 6;
    bool finalPhase = false;
    int32_t mode29Countdown = 400;
    // Ticks between a player's emotes while the battle runs and after its end (from the global settings).
    int32_t emoteCooldownTicks = 60;
    int32_t emoteCooldownAfterEnd = 20;
    static constexpr const char* kEmoteCooldownSetting = "BATTLE_EMOTE_COOLDOWN_TICKS";
    static constexpr const char* kEmoteCooldownAfterEndSetting = "BATTLE_EMOTE_COOLDOWN_AFTER_END_TICKS";
    // The settings row's cool-down (60, after the end 20, without one).
    static int32_t emoteCooldownSetting(bool afterEnd);
    std::vector<int32_t> placedTiles;
    std::vector<int32_t> placedIds;
    std::vector<int32_t> placedFlags;
    std::vector<int32_t> pairValuesFirst;
    std::vector<int32_t> pairValuesSecond;
    const GameData* arenaRow = nullptr;
    // Row 0 of table 22. Variants 3 and 7 refresh it after adding their bots (`refreshSettingsRow`).
    GameData* settingsRow = nullptr;
    std::string customMap;                   // a layout built on the device (variant 5)
    bool commandFlag = false;
    // Set by the guided battle's guide once all its steps are done.
    bool guideFinished = false;
    bool lowLocalKind = false;
    int32_t creatorValue = 3;
    bool debugRun = false;
    bool debugBrain = false; // the battle debug switch: bots run the debug brain (a patrol near the own side)
    bool botGear = false;
    bool botGearWithoutItems = false;
    std::vector<int32_t> loadoutAdvanceIds;
    // The perk effect types each character got when it was made, by object id, for the whole battle: a
    // reader of the battle's snapshots learns them here (they are not sent), also for characters gone since.
    std::map<int32_t, std::vector<int32_t>> perkEffectTypesById;
    // The ability row of a form (a GlobalId of table 20) with its own alternates: the base row for form 0
    // or the base row's own id, else the table's row (kept in formRows once read); the base row when the
    // tables lack it.
    const AbilityRowInfo& formRowOf(const AbilityRowInfo& baseRow, int32_t form);
    std::map<int32_t, AbilityRowInfo> formRows;
    // What addBots draws from (the playable rows of table 16 as the bot pick sees them), the rows of the
    // low-end local battle (a cycle of three) and the one row of every bot of the debug run.
    std::vector<BotRowCandidate> botCandidates;
    std::vector<const ObjectRow*> fixedBotRows;
    const ObjectRow* debugBotRow = nullptr;
    // The rows the first players take, in player order, before any other choice (the battle's creator
    // names them).
    std::vector<const ObjectRow*> chosenBotRows;
    // The fixed rows of the first placement (null: nothing is placed for it): the mode's extra objects
    // on the centre tile, the objects on the '4' markers (and '0' markers in variant 5), the objects of
    // the 'm', '5' and '3' markers of variants 3 and 7, and the scattered objects of an arena that
    // enables them.
    const ObjectRow* extraObjectRow = nullptr;
    const ObjectRow* markerObjectRow = nullptr;
    const ObjectRow* variant5ObjectRow = nullptr;
    const ObjectRow* fixedMapObjectRows[3] = {nullptr, nullptr, nullptr};
    const ObjectRow* scatteredObjectRow = nullptr;
    // The objects the bots go for beyond the mode's drops: the mode's own objective (a table-16 row in
    // modes 3 and 15, a table-17 zone in modes 17, 23 and 26, a table-18 row in mode 29), the carried item of modes 5, 16, 21, 22 and
    // 23, the objects of rules 1 and 18, and one row every mode has. Null: none. The mode-22 objects
    // (ids) are where a bot carries its item in mode 22.
    const ObjectRow* modeObjectiveRow = nullptr;
    const ObjectRow* carriedItemRow = nullptr;
    const ObjectRow* ruleObjectiveRows[2] = {nullptr, nullptr};
    const ObjectRow* commonObjectiveRow = nullptr;
    std::vector<int32_t> mode22ObjectIds;
    // The pair of objects an ability of type 16 places (one at the user, one at its target); null: none.
    const ObjectRow* abilityPairRow = nullptr;
    // What a character with a drop value leaves at its death (a table-18 row; null: nothing).
    const ObjectRow* dropOwnerRow = nullptr;
    // The shot an attack with an ally-seeking projectile sends to its target (table 6 `ally_shot`).
    const ObjectRow* allyShotRow = nullptr;
    // The shot that replaces a character's own in the control step while its owner's gear of type 47 is
    // on (table 6 `gear_shot`; null: the shot stays).
    const ObjectRow* gearShotRow = nullptr;
    // The dash (table 20 GlobalId; 0: none) that bots never use against an enemy.
    int32_t botSkippedAbilityId = 0;
    // Mode 17: the objective total (table 48 Int2 of the mode's row) that the bots share out over the placed
    // map objects.
    int32_t objectiveTotal = 0;
    bool scatteredObjects = false;
    std::vector<int32_t> scatteredObjectIds;
    bool mode10RuleAdded = false;
    int32_t modeParameter = 0;
    int32_t mode29CountdownStart = 400;
    bool surrenderVoteEnabled = false;
    // Values of a device battle's setup kept by the battle: its setup flag, level setting (4 in a test
    // battle), start option, the list given at the start, and whether it is a test battle.
    bool setupFlag = false;
    int32_t battleLevel = 0;
    int32_t startOption = 0;
    std::vector<int32_t> startList;
    bool testBattle = false;
    int32_t ruleCount = 0;
    bool startDelayActive = true;
    // Queued input batches and the player index of each; applyPendingCommands applies them before a step.
    std::vector<std::vector<BattleInputCommand>> pendingCommands;
    std::vector<int32_t> pendingCommandPlayers;
    int32_t placementCountdown = 0;
    const ObjectRow* mapObjectRows[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<int32_t> teamDamage;
    int32_t damageWindowSeconds = 6;
    int32_t quietLimitSeconds = 3;

private:
    // The three fields of the listener, in this order: current (never null), outside, owned default.
    BattleListener* listener_ = &defaultListener_;
    BattleListener* outsideListener_ = nullptr;
    DiscardingListener defaultListener_;
    void tickBody();
    void endStatistics();
    void updatePlayers();
    void updateZoneDamage();
    // Round modes: ends a round when a side has no character left standing (or its time runs out), shows
    // its result, brings everyone back and starts the next one; decides the series.
    void updateRounds();
    int32_t roundWinner() const;
    // Decides the series: the side with more rounds won wins the battle (100: a draw); the battle ends at
    // once with `endNow`, else once the last result has shown, through forceEnd (endRoundSeries).
    void decideRoundSeries(bool endNow);
    void endRoundSeries();
    int32_t roundSeriesWinner = -1;
    void writeSnapshots(std::vector<BitStream>* streams, BitStream* spectatorStream, int32_t leaderIndex);

    std::vector<BattlePlayer*> playerPointers_;
};

// The tick before which a character's player does not count idle ticks: intro - 1 while the battle's start
// delay is active, else 0.
int32_t getStartDelay(const GameObject& object);

// How many ticks are due after a frame: the battle's clock.
struct BattleClock {
    static int32_t ticksDue(Battle& battle, float seconds) { return battle.ticksDue(seconds); }
};

} // namespace ql
