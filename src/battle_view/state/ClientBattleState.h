#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/LogicListener.h"
#include "core/BattleRandom.h"
#include "core/String.h"
#include "net/BattleSetup.h"
#include "net/FieldTable.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/state/OwnCharacterObject.h"

// The client's view of one battle: the buffer of received snapshot messages (at most five, in tick order),
// the playback clock that runs 55 ms behind the newest snapshot, the three decoded object sets (the one
// shown, and the earlier and later snapshots it is blended from) and the outcome. Online the snapshots come
// from the server; a battle run on the device hands its snapshots in through the same message type.
// Main thread only.

namespace ql {

class PathFinder;
class TileMap;
class GameData;
class Table48Data;

class Message24109;
struct BattleSnapshot;
struct SnapshotLayout;

// A player of the battle as the client knows it: from the battle's setup (index, team, name), then from
// every shown snapshot (score, alive, the tick of the last death).
struct BattlePlayerEntry {
    int32_t index = -1;
    int32_t team = -1;
    String name;
    int32_t score = 0;
    // The score the HUD shows: taken from score while the snapshot buffer was just flushed, or while unset (-1).
    int32_t displayedScore = -1;
    int32_t secondValue = 0; // the tick of the last death, -1 none (breaks score ties: earlier is behind)
    bool present = true;     // the snapshots still list the player
    bool alive = true;
    bool flagged = false;    // carries the mode's flag (the snapshot's star)
    int32_t characterId = 0; // the player's character in the shown set, 0 when unknown
    const GameData* nameRow = nullptr; // shown with the name (the setup's extra row), null none
    // From the snapshots: the team override (-1 none), the object the player controls (0 none), whom it
    // spectates, its small counter, its last emote and the tick of it (-1 none), the emote and item
    // cool-down bits, its vote (-1 none, 1 for, 0 against), its gadget's level and, for the local player,
    // the super charge, the overflow and no-respawn flags and the last hit (level, tick).
    int32_t loadout = 0;
    int32_t pickedItemRow = 0; // GlobalId, 0 none
    int32_t kills = 0;         // the local player's statistic 2
    int32_t teamOverride = -1;
    int32_t controlledObjectId = 0;
    int32_t spectateTarget = 0;
    int32_t counterValue = 0;
    int32_t lastEmote = -1;
    int32_t lastEmoteTick = -1;
    bool emoteCooling = false;
    bool itemCooling = false;
    int32_t emoteVote = -1;
    int32_t gadgetLevel = 0;
    int32_t superCharge = 0;
    // A snapshot changed superCharge; the super meter reads and clears it (so it is mutable on a shown entry).
    mutable bool chargeChanged = false;
    bool superReady = false; // the super can be used (the snapshot's ready byte)
    // The player's character runs with a speed bonus: taken from the player's own character (row kind 0)
    // of each shown set (applyPlayerSpeedBoosts); what a player character's speed-boost query reads.
    bool speedBoosted = false;
    bool shieldUp = false;   // the player's character holds its shield up
    // The gadget's record as the snapshot carries it: uses left, its state and whether it runs.
    int32_t gadgetUses = 0;
    int32_t gadgetState = 0;
    bool gadgetActive = false;
    bool gadgetRecorded = false; // a snapshot brought the gadget's record (until then its state is unknown)
    // The gadget's use in progress and the value at which it is done (the record's third and fourth
    // values; 0 when it sends none).
    int32_t gadgetProgress = 0;
    int32_t gadgetFullValue = 0;
    // The player's special: its gadget record. The counter counts the uses seen (it grows as the uses left
    // fall); the direction is the one the player's own last use carried, as an object angle (0..359; -1:
    // none, and always for other players, whose inputs the client does not see). The special is charged
    // while the player has a gadget with a use left that may be used now (no use runs, no cool-down).
    int32_t specialCounter = 0;
    int32_t specialDirection = -1;
    bool specialCharged() const { return gadgetRow != nullptr && gadgetUses > 0 && !gadgetActive && !itemCooling; }
    // The gadget's data row (a table-23 gadget entry; null: the player has no gadget, or the client does not
    // know which) and its kind (0 none).
    const GameData* gadgetRow = nullptr;
    int32_t gadgetKind = 0;
    // The gadget of each of the player's loadouts (by the snapshots' loadout index; null and 0: none), when
    // the client knows them (a battle on the device); empty otherwise.
    std::vector<const GameData*> loadoutGadgetRows;
    std::vector<int32_t> loadoutGadgetKinds;
    // The snapshots named another loadout (`loadout`): the gadget becomes that loadout's, afresh (no record
    // of it yet, no use seen). Without the loadouts' gadgets the row and kind stay.
    void refreshLoadout();
    bool chargeOverflow = false;
    bool noRespawn = false;
    // The last hit marker: a mark of the same tick replaces it only with a stronger level (0..3).
    int32_t hitLevel = 0;
    int32_t hitTick = 0;
    void markHit(int32_t level, int32_t tick);
    // The local player's charge toward the game mode's objective and its maximum (game mode 0: the
    // pickups its character holds, and the score a team must reach; 0 elsewhere).
    int32_t modeCharge = 0;
    int32_t modeChargeMax = 0;
    // The player's stats that the view reads (perk values by stat id; absent: -1), the items of its
    // current character (at most two) and the charge and range values of its loadout (-1: none).
    std::vector<std::pair<int32_t, int32_t>> stats;
    std::vector<int32_t> itemIds;
    // The kills of the shown snapshot's tick: (victim player index, kind), a kind below 0 for no killer.
    std::vector<std::pair<int32_t, int32_t>> killList;
    int32_t extraCharges = -1;
    int32_t chargeReduction = -1;
    int32_t rangeBonus = -1;
    // The data rows of the entry's characters (one per loadout) and the one it plays first; the intro
    // panel shows their portraits.
    std::vector<const GameData*> characterRows;
    int32_t selectedCharacter = 0;
    const GameData* selectedCharacterRow() const {
        return selectedCharacter >= 0 && selectedCharacter < static_cast<int32_t>(characterRows.size())
                   ? characterRows[static_cast<size_t>(selectedCharacter)]
                   : nullptr;
    }
    // The skins (table-29 rows) the player shows: the one it chose for the battle at its setup, and the
    // one of each character entry (its loadout's first presentation row, beside characterRows); null: none,
    // the character's own. The current entry is the loadout the snapshots name (else the selected one).
    const GameData* chosenSkin = nullptr;
    std::vector<const GameData*> characterSkins;
    int32_t currentCharacter() const {
        return loadout >= 0 && loadout < static_cast<int32_t>(characterRows.size()) ? loadout : selectedCharacter;
    }
    // Without the rows of its loadouts (an online battle's entry) the character of the selected record.
    const GameData* currentCharacterRow() const {
        const int32_t current = currentCharacter();
        if (characterRows.empty()) return selectedRecordSent ? selectedRecord.characterRow : nullptr;
        return current >= 0 && current < static_cast<int32_t>(characterRows.size())
                   ? characterRows[static_cast<size_t>(current)]
                   : nullptr;
    }
    const GameData* currentCharacterSkin() const {
        const int32_t current = currentCharacter();
        return current >= 0 && current < static_cast<int32_t>(characterSkins.size())
                   ? characterSkins[static_cast<size_t>(current)]
                   : nullptr;
    }
    // The badge of each character entry (its loadout's second presentation row, beside characterRows; null:
    // none), shown on its character's status clip with the row's value.
    std::vector<const GameData*> characterBadges;
    const GameData* currentCharacterBadge() const {
        const int32_t current = currentCharacter();
        return current >= 0 && current < static_cast<int32_t>(characterBadges.size())
                   ? characterBadges[static_cast<size_t>(current)]
                   : nullptr;
    }
    // The player's marker over its characters: its flag is the snapshot's star flag (flagged) and its count
    // the snapshot's counter value; the marker shows while the flag is set and the count is positive.
    bool carriesMarker() const { return flagged && counterValue > 0; }
    // The player's own rank rows (table 58; entry i for rank i + 1, null or missing: the default rank row).
    std::vector<const GameData*> rankRows;
    const GameData* ownRankRow(int32_t rank) const {
        return rank >= 1 && rank <= static_cast<int32_t>(rankRows.size()) ? rankRows[static_cast<size_t>(rank - 1)] : nullptr;
    }
    // The selected character's record as the battle's setup gave it: the character's data row, the emotes
    // the player chose for it (table-53 rows, at most five; empty: none chosen) and its pins (rows that
    // name a clip, at most five); `selectedRecordSent` is false when the setup carried none. The emote
    // panel reads it with the entry's mute flag.
    struct SelectedCharacterRecord {
        const GameData* characterRow = nullptr;
        std::vector<const GameData*> emoteRows;
        std::vector<const GameData*> pinRows;
    };
    SelectedCharacterRecord selectedRecord;
    bool selectedRecordSent = false;
    bool emotesMuted = false;
    // The player's kill streak as the snapshots tell it (each kill of its record adds one, a fall ends it)
    // and the rank star it last reached: starCount 1 to kRankStars (0 none) at snapshot tick starTick (-1
    // none). Its main character's rank row shows that star for a while.
    static constexpr int32_t kRankStars = 5;
    int32_t killStreak = 0;
    int32_t starTick = -1;
    int32_t starCount = 0;
    int32_t stat(int32_t id) const {
        for (const auto& [key, value] : stats) {
            if (key == id) return value;
        }
        return -1;
    }
    // The second values of the stats that have two (by stat id; absent: -1).
    std::vector<std::pair<int32_t, int32_t>> secondStats;
    int32_t secondStat(int32_t id) const {
        for (const auto& [key, value] : secondStats) {
            if (key == id) return value;
        }
        return -1;
    }
    // How the player's aimed ground attacks are placed when their row names no placement mode: 0 by their
    // flight (kPlacementByFlight), kPlacementStopsAtWalls stopped before the first wall on their way. The
    // player's choice, given at the battle's setup.
    static constexpr int32_t kPlacementByFlight = 0;
    static constexpr int32_t kPlacementStopsAtWalls = 2;
    int32_t placementScheme = kPlacementByFlight;
};

// A map given by value (a layout made on the device, or one a replay carries): its layout text and the
// location row it names by table and row index.
struct BattleMapData {
    String layout;
    int32_t locationTable = 47;
    int32_t locationIndex = -1;
};

class PlayerState;

class ClientBattleState {
public:
    // The battle presentation's listener (the battle manager while it is entered).
    LogicListenerSlot listenerSlot;

    static constexpr int32_t kMaxSnapshots = 5;
    static constexpr int32_t kJumpTicks = 20;        // a gap this large (either way) empties the buffer
    static constexpr float kStallSeconds = 0.5f;
    static constexpr int32_t kTickMs = 50;
    static constexpr int32_t kPlaybackLagMs = 55;
    static constexpr int32_t kMaxTick = 1 << 24;    // about 9 days of ticks: larger ticks are refused

    // Decodes a buffered snapshot into a set; `apply` is true for the set that is shown (player entries,
    // scores, outcome). False: the snapshot is unusable and the set is left empty.
    using Decoder = std::function<bool(const Message24109&, ObjectSet&, bool apply)>;

    ClientBattleState();
    ~ClientBattleState();
    ClientBattleState(const ClientBattleState&) = delete;
    ClientBattleState& operator=(const ClientBattleState&) = delete;

    // Player entries: n empty (null) entries, then filled in order; the shown snapshot updates them.
    void resetPlayers(int32_t n);
    void appendPlayer(std::unique_ptr<BattlePlayerEntry> entry);
    int32_t getPlayerCount() const { return playerCount; }
    // The entry, or null for an index outside the entries.
    const BattlePlayerEntry* player(int32_t index) const;
    BattlePlayerEntry* player(int32_t index);
    // Takes the players' values of an applied snapshot (slots as the layout lists them).
    void applySnapshotPlayers(const BattleSnapshot& snapshot, const SnapshotLayout& layout);
    // What every entry reads off the player's main character in the shown set (the first character of row
    // kind 0 with the entry's index as its owner): the speed-boost byte (a speed bonus), the shield (an
    // ability of type 14 running) and, for the local player in game mode 0, its mode charge.
    void applyPlayerSpeedBoosts(const ObjectSet& set);
    // The players' kill streaks and rank stars from the kills and falls of the snapshot of `tick`.
    void countRankStars(const BattleSnapshot& snapshot, const SnapshotLayout& layout, int32_t tick);
    // The players' values that every decode stores, shown or not: loadout, picked item, team override,
    // controlled object, counter value and the local player's kills.
    void takeSnapshotPlayerValues(const BattleSnapshot& snapshot, const SnapshotLayout& layout);

    // The viewer's own character in the shown set, or null.
    ClientCharacterObject* getLocalCharacter() const;
    int32_t getDisplayTick() const { return displayTick; }
    int32_t getTick() const { return tick; }
    int32_t getLocalPlayerIndex() const { return localPlayerIndex; }
    int32_t getLocalTeam() const { return localTeam; }
    const std::vector<int32_t>& getActiveModifiers() const { return activeModifiers; }
    // Copies the list (null is ignored).
    void setActiveModifiers(const std::vector<int32_t>* list);
    bool hasModifier(int32_t id) const;
    void setGameMode(int32_t mode);
    // Guided and training battles note on the intro panel that nothing is at stake.
    void setBattleType(int32_t type) {
        battleType = type;
        introNotesShown = type == 5 || type == 8;
    }
    void setRandomSeed(int32_t seed);
    // The event row of the battle (null is ignored); its GlobalId, 0 without one.
    void setEventRow(const GameData* row);
    int32_t eventRowId() const;
    // A map given by value (null is ignored): the event row is forgotten, the old map data deleted.
    void setMapData(std::unique_ptr<BattleMapData> data);
    // The arena's location row: the event row's location when an event row is set, else the row the map
    // data names, else the location the battle's start gave; null when none is known.
    const GameData* getLocationRow() const;
    // The row the location row refers to (its music row), or null.
    const GameData* getLocationSubRow() const;
    // The battle's game-mode row of table 48, the one row the screen reads the mode's texts, sounds and
    // music from and the tile build its flag: the one the event row names when it names one (the event
    // chose the mode), else the row offering gameMode (Int1); null when there is none.
    const Table48Data* getModeRow() const;
    // Whether the arena's tiles are built view-only: the mode row is present and disabled (Flag1).
    bool buildsViewOnly() const;
    // The home's sum over the player's characters (0 without the player's home state).
    int32_t sumOwnedCharacterValues() const;

    // How far the shown playback lags the running time, in ms; remembers the largest.
    int32_t playbackDelay();
    // Team scores: the first slotCount counters of the team when the mode counts by slot, else the sum of
    // the scores of the team's players.
    int32_t getTeamScore(int32_t team) const;
    int32_t getTeamCounter(int32_t team, int32_t slot) const;
    // Grows the team's counters to slot + 1 (zeroes) and stores; slots from 0 to kMaxTeamSlots - 1.
    void setTeamCounter(int32_t team, int32_t slot, int32_t value);
    bool teamHasFlaggedPlayer(int32_t team) const;
    // The next player a watching viewer follows (see the definition for the order); teammatesOnly: only
    // the viewer's team, not the viewer.
    void selectNextWatchedPlayer(bool teammatesOnly);
    // The character of the watched player in the shown set, or null.
    ClientCharacterObject* watchedCharacter() const;
    // The local player's rank among the players by score (1 the best); by score, then the earlier
    // second value, then the lower index.
    int32_t localRankByScore() const;
    int32_t localRankByScoreAndTime() const;

    // Takes the message into the buffer; false when it is refused (older than the newest, a part of a
    // snapshot, or a tick out of range): a refused message is cleared and deleted here.
    bool addSnapshot(std::unique_ptr<Message24109> message);
    // Once a frame: elapsed is the battle mode's running time, dt the frame time (seconds).
    void update(float elapsed, float dt);

    void setDecoder(Decoder decoder) { decoder_ = std::move(decoder); }
    int32_t bufferedCount() const { return static_cast<int32_t>(snapshots.size()); }
    int32_t bufferedTick(int32_t index) const;
    int32_t newestTick() const { return snapshots.empty() ? -1 : bufferedTick(bufferedCount() - 1); }
    // Blend weight of the later snapshot this frame, thousandths.
    int32_t laterWeight() const { return laterWeight_; }
    // The outcome as the player reads it: "won", "lost", "draw", or in the modes ranked by placing
    // (survival, free for all) "placed N"; "-" while undecided.
    String outcomeText() const;
    // The outcome is known, the running state of the modes that have one ended, or the mode says it is over.
    bool isBattleOver() const;
    // The placing modes (6, 9, 14, 15, 28: the outcome is the local player's place).
    static bool isPlacingMode(int32_t gameMode);
    // The local side won: the outcome is 0 (victory), or first place in a placing mode.
    bool localSideWon() const { return battleOutcome == (isPlacingMode(gameMode) ? 1 : 0); }
    // The round modes (20 and 24): the round being played (0 first), whether the round is over (the
    // players wait between rounds) and whether its result is being shown.
    int32_t currentRoundIndex() const { return modeSelectedIndex; }
    bool roundOver() const { return modePhaseActive; }
    bool roundResultShown() const { return modePhaseOutside; }
    // A move order of the player: the own character's prediction starts walking it at the next frame.
    void setPendingMove(int32_t x, int32_t y);
    // An aim order of the own character (a pending move is dropped: the character stops to aim).
    void setAim(bool active, int32_t x, int32_t y);

    std::vector<std::unique_ptr<Message24109>> snapshots;
    std::unique_ptr<ObjectSet> currentSet;
    std::unique_ptr<ObjectSet> earlierSet;
    std::unique_ptr<ObjectSet> laterSet;
    int32_t displayTick = 0;
    int32_t tick = 0;
    bool isLocalBattle = false;
    bool hasSetup = false; // the battle's setup arrived (device battle created or online start taken)
    bool displayReady = false; // the battle can be shown: set with its setup, once its arena and players are taken
    bool setupTestFlag = false; // a test battle on the device
    bool playing = false;
    bool pendingMove = false;
    int32_t clockOffsetMs = 0;
    float elapsedSeconds = 0.0f;
    int32_t playbackMs = 0;
    int32_t earlierSnapshotMs = 0;
    int32_t firstClockOffsetMs = -1;
    // From the shown snapshots: the lead deadline tick (mode 0), the viewer's marker value (taken while
    // still -1) and the battle's end tick (0 until the mode sends one).
    int32_t leadDeadlineTick = 0;
    int32_t markerValue = -1;
    int32_t endTick = 0; // the battle's end tick from the snapshots: 0 while the battle runs
    // The tick the shown time counts down to: the end tick once the battle has one, else the end of the
    // mode's time limit (0, no count, when the limit lies beyond 65,535 ticks, as with the debug switch).
    int32_t countdownEndTick() const;
    // The mode's own values of the shown snapshots: the two pair lists (mode 17), the two mode players
    // (mode 19), and the round values of modes 20 and 24 (timer, phase bits, selected index, flag, slot
    // values).
    std::vector<int32_t> modePairsFirst;
    std::vector<int32_t> modePairsSecond;
    std::vector<int32_t> modePlayers;
    int32_t modeTimer = 0;
    bool modePhaseActive = false;
    bool modePhaseOutside = false;
    int32_t modeSelectedIndex = 0;
    bool modeRoundFlag = false;
    std::vector<int32_t> modeSlotValues;
    int32_t localPlayerIndex = -1;
    int32_t localTeam = -1;
    int32_t watchedPlayerIndex = -1;
    // The own index and the second index the battle start gave the set-up. A watched battle has neither
    // (-1); in the special kinds (isUnmirroredMode) its second index is the viewed player while no list
    // watch runs. viewedPlayer: the player a watched battle was started for (-1 in a played one);
    // viewValue: the start's view value (its replay's last tick for view mode 2).
    int32_t setupOwnIndex = -1;
    int32_t setupSecondIndex = -1;
    // Every value of the battle start (20559) as the set-up took it, in the message's order: the battle
    // kind, the own index, the side value, the player count, the int pairs, the second int list, the start
    // tick, the six further ints (the first two the view mode and value), the four bytes, the map row, the
    // profile summary (when it came) and the four trailing ints, and a copy of each participant. A device
    // battle keeps its own set-up here: its kind, its seed, its own index 0, its battle type, the player
    // count, its game-mode row, its participants and its start tick.
    struct StartValues {
        int32_t battleKind = 0;
        int32_t ownIndex = -1;
        int32_t side = -1;
        int32_t playerCount = 0;
        std::vector<BattleSetup> participants;
        // Only a device battle's set-up has these (a battle start carries no seed or mode row).
        uint32_t seed = 0;
        int32_t battleType = 0;
        const GameData* modeRow = nullptr;
        std::vector<std::pair<int32_t, int32_t>> pairs;
        std::vector<int32_t> values;
        int32_t startTick = 0;
        std::array<int64_t, 6> ints{};
        std::array<bool, 4> flags{};
        int32_t mapRow = 0;
        bool hasProfile = false;
        FieldRecord profile;
        std::array<int64_t, 4> trailing{};
    } startValues;
    int32_t viewedPlayer = -1;
    int32_t viewValue = 0;
    int32_t viewerKind = 0; // 1 and 2: the battle is watched (a spectator, a replay), not played
    int32_t ownObjectId = -1;
    int32_t followedObjectId = 0;
    bool pendingMoveTurn = true;
    int32_t battleOutcome = -1; // -1 not decided; 0 won, 1 lost, 2 a draw
    int32_t gameMode = 0;
    int32_t battleType = 0;   // 5 a guided battle, 8 a training battle
    // The intro panel's notes (shown while set) and the count they show (shown above 0).
    bool introNotesShown = false;
    int32_t introNoteCount = 0;
    int32_t modeTuningA = 0;
    int32_t modeTuningB = 0;
    int32_t randomSeed = 0;
    BattleRandom randomState;
    const GameData* eventRow = nullptr;
    std::unique_ptr<BattleMapData> mapData;
    const GameData* mapDefinition = nullptr; // the battle's map settings (row 0 of table 22), not owned
    const GameData* locationRow = nullptr;   // the location the battle's start gave, not owned
    const PlayerState* playerState = nullptr; // the local player's home state, not owned
    std::vector<std::unique_ptr<BattlePlayerEntry>> players;
    int32_t playerCount = 0;
    std::vector<int32_t> activeModifiers; // battle modifier ids in force (14 raises the movement speed)
    // The battle's presentation options as its setup gave them (ids; 17 dresses the event's character in
    // the event's skin). The simulation never sees them.
    std::vector<int32_t> battleOptions;
    bool hasBattleOption(int32_t id) const {
        for (const int32_t option : battleOptions) {
            if (option == id) return true;
        }
        return false;
    }
    std::vector<int32_t> roundResults;    // per round: the winning team, 100 a draw, -1 not played
    static constexpr int32_t kMaxTeamSlots = 64;
    std::vector<int32_t> teamCounters[2];
    int32_t slotCount = 0;
    int32_t maxPlaybackDelay = 0;
    int32_t stageValue = 0;
    bool overFlag = false;
    int32_t replayEndTick = 0;
    int32_t startTick = 0; // the tick the server's battle start names (the set-up's start tick)
    int32_t rewardMultiplier = 0;
    bool leaveAllowed = false;
    // Set at an online battle's start when the player came into it from a room of the home; with the home's
    // room it decides whether a player may leave (exitButtonAllowed).
    bool roomFlag = false;
    bool ownSpecialMove = false;
    int32_t decodedEarlierTick = -1;
    int32_t decodedLaterTick = -1;
    int32_t snapshotValue = 0;
    bool snapshotFlag = false;
    int32_t lastSnapshotTick = -1;
    int32_t missedTicks = 0;
    // While above 0, broken tiles change their look without starting their destruction effects.
    int32_t destroyEffectsHeld = 0;
    int32_t jumpFromX = -1;
    int32_t jumpFromY = -1;
    float stallTimer = 0.0f;
    // 1 until a jump of the snapshot ticks resynchronises the queue, which sets it to 0.5.
    float playbackSpeed = 1.0f;
    bool receiving = false;
    int32_t pendingMoveX = 0;
    int32_t pendingMoveY = 0;
    OwnCharacterObject ownCharacter; // the prediction of the own character

    // The arena's map the own character's moves are planned on (searched by a path finder of the view's
    // own, never the simulation's); null: straight moves.
    void setPathMap(TileMap* map);
    bool hasPathMap() const { return pathFinder_ != nullptr; }

private:
    void decodePair(const Message24109& earlier, const Message24109& later);
    void blend();
    void predictOwnCharacter(float dt);

    Decoder decoder_;
    int32_t laterWeight_ = 0;
    std::unique_ptr<PathFinder> pathFinder_;
};

} // namespace ql
