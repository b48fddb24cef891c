#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/state/ClientBattleObject.h"

// The client's copy of the objects of one decoded battle snapshot, with the snapshot's per-mode values.
// A decode keeps the objects whose id and row come again, makes the new ones and drops the ones that went,
// telling the set's listener of each.

namespace ql {

struct BattleSnapshot;
struct BattlePlayerEntry;
class TileMap;
struct SnapshotPlayerRecord;

// Told by an object set of what its decodes change: objects that appear (after they are decoded) and go
// (before they are released), and tiles of the arena. Every operation does nothing by default.
class ObjectSetListener {
public:
    virtual ~ObjectSetListener() = default;
    // The set goes away before its listener: nothing of it may be reached again.
    virtual void detach() {}
    virtual void objectAdded(ClientBattleObject& /*object*/) {}
    virtual void objectRemoved(ClientBattleObject& /*object*/, int32_t /*id*/) {}
    virtual void tileChanged(int32_t /*column*/, int32_t /*row*/, bool /*redraw*/, bool /*flagA*/, bool /*flagB*/) {}
    virtual void tileChangedQuick(int32_t /*column*/, int32_t /*row*/) {}
    virtual void tileSpecial(int32_t /*column*/, int32_t /*row*/) {}
    virtual void tileKindChanged(int32_t /*kindRow*/, int32_t /*column*/, int32_t /*row*/) {}
};

// What a decode needs besides the snapshot: the game mode (which mode values it carries) and the arena's
// width in tiles (cell indices are column + row x width).
struct ObjectSetDecodeContext {
    int32_t gameMode = 0;
    int32_t mapWidth = 0;
    // The battle's player entries (by player index): a new character's gauge is set up from its owner's.
    const std::vector<std::unique_ptr<BattlePlayerEntry>>* players = nullptr;
    // The shown decode (`apply`) brings the arena's broken cells to the snapshot's: `map` is the arena the
    // snapshot's cell bits follow; `ownMap` the client's own copy of it that the decode may change (null
    // when the arena is the running battle's, which changes its cells itself). `flipped`: the view is
    // mirrored (its bottom row is an edge).
    bool apply = false;
    const TileMap* map = nullptr;
    TileMap* ownMap = nullptr;
    bool flipped = false;
};

class ObjectSet {
public:
    using DecodeContext = ObjectSetDecodeContext;

    ObjectSet() = default;
    ~ObjectSet();
    ObjectSet(const ObjectSet&) = delete;
    ObjectSet& operator=(const ObjectSet&) = delete;

    // Deletes the objects without telling the listener and resets the values (the listener stays).
    void clear();
    // Brings the objects to a decoded snapshot: records of an unknown type are skipped; an object whose
    // id and row come again is decoded in place; a new one is made, flagged new, decoded and announced
    // (then no longer new); one that is gone is announced, released and deleted. `ownPlayer` is the
    // viewer's own player record of the snapshot (null for a spectator): its super charge and ready bit.
    void fill(const BattleSnapshot& snapshot, int32_t snapshotTick, const SnapshotPlayerRecord* ownPlayer = nullptr,
              const DecodeContext& context = DecodeContext());
    ClientBattleObject* find(int32_t id) const;
    // A shot that a later snapshot shows just fired: when the set lacks it, a copy of it is added where it
    // was fired (and announced), so that it is drawn from there on. False when the set already has the id.
    bool addFiredShot(const ClientProjectileObject& later);
    int32_t size() const { return static_cast<int32_t>(objects.size()); }
    // The wave of game modes 10 and 18: the mode value of the first character (characters come first)
    // that passes the mode-item test; 0 when none does.
    int32_t waveIndex() const;

    // The listener told of the decodes' changes (null: one that does nothing). Not owned.
    void setListener(ObjectSetListener* newListener);
    ObjectSetListener* getListener() const { return listener_; }

    // The counter shown by the extra counter panel (the players or teams still in, in the survival modes).
    int32_t extraCount() const { return extraCount_; }
    void setExtraCount(int32_t value) { extraCount_ = value; }
    void clearExtraCount() { extraCount_ = 0; }
    // Per-team values of the objective mode: the first value for team 0, the second for any other team.
    int32_t teamCount(int32_t team) const { return teamCounts_[team == 0 ? 0 : 1]; }
    int32_t teamObjectiveCount(int32_t team) const { return teamObjectiveCounts_[team == 0 ? 0 : 1]; }
    void setTeamCount(int32_t team, int32_t value) { teamCounts_[team == 0 ? 0 : 1] = value; }
    void setTeamObjectiveCount(int32_t team, int32_t value) { teamObjectiveCounts_[team == 0 ? 0 : 1] = value; }
    // Mode 11: the largest mode counter among each side's objective characters (team 0, any other team).
    int32_t teamCounterMax(int32_t team) const { return teamCounterMax_[team == 0 ? 0 : 1]; }

    std::vector<std::unique_ptr<ClientBattleObject>> objects;
    std::vector<int32_t> changedTiles; // cells whose tile kind the battle changed, as the snapshot lists them
    std::vector<int32_t> specialTiles;
    int32_t ownObjectId = 0;
    int32_t secondObjectId = 0;
    int32_t team = -1; // the team the snapshot was written for (-1: a spectator's)
    int32_t tick = 0;
    // The viewer's marker value as this snapshot tells it (-1 for a spectator's).
    int32_t viewerMarkerValue = -1;
    // The snapshot carries the characters' paths (a snapshot without them leaves the paths as they are).
    bool pathsPresent = true;
    int32_t modeValueA = 100;
    int32_t modeValueB = 100;
    // The mode counters the objective widgets show: the tick of the next event (mode 14), the arena still
    // to take (mode 18), the damage burst counter (mode 13), the last goal tick of each side (mode 16), the
    // countdown of mode 29 (seconds) and mode 27's state.
    int32_t nextEventTick = 0;
    int32_t remainingArea = 0;
    int32_t mode13Count = 0;
    int32_t sideEventTicks[2] = {0, 0};
    int32_t mode29Countdown = 0;
    int32_t mode27Value = 0;
    // The two player indices whose characters the camera of game modes 27 and 28 looks at (-1: none); game
    // mode 28 sends its focus player, the second.
    int32_t modePlayerIndices[2] = {-1, -1};
    int32_t flowDirection = 0; // signed horizontal flow of the arena (0 none)
    int32_t viewRoll = 0;      // the roll of the battle camera, whole degrees (no record carries one yet: 0)
    bool running = true;
    // Game mode 11: the battle's final phase has begun (the third objective event).
    bool objectiveFlag = false;
    // Game modes 8 and 29: the battle's mode target value and flag.
    int32_t modeTargetValue = 0;
    bool modeTargetFlag = false;
    bool hasModePoint = false;
    int32_t modePointX = 0;
    int32_t modePointY = 0;
    int32_t windowFirstColumn = -1;
    int32_t windowFirstRow = -1;
    int32_t windowLastColumn = -1;
    int32_t windowLastRow = -1;
    bool hasOwnPlayer = false;
    int32_t ownSuperCharge = 0;
    bool ownSuperReady = false;
    // The snapshot's own values: the owner's statistic 47 (0 when absent), whether the viewer was named
    // leader (kept once set), the display value (0 when none), rule 16's value, the play-started flag and
    // start value (modes 5, 22, 23) and the traps in view.
    int32_t statistic47 = 0;
    bool leader = false;
    // The voice flag: set by the decode that first names the viewer leader (its player tops the battle's
    // ratings), cleared by the HUD when it has the own character's second voice say so.
    bool voiceFlag = false;
    int32_t displayValue = 0;
    int32_t rule16 = 0;
    bool playStarted = false;
    int32_t startValue = 0;
    struct Trap {
        int32_t owner = 0;
        int32_t column = 0;
        int32_t row = 0;
        int32_t team = 0;
    };
    std::vector<Trap> traps;
    // The window's cells (column + row x width) that the last applied decode found broken.
    std::vector<int32_t> emptyCells;

private:
    void decodeModeValues(const BattleSnapshot& snapshot, int32_t gameMode);
    void takeChangedTiles(const BattleSnapshot& snapshot, int32_t mapWidth, bool announce);
    // The cell bits of the window and the placed cells that went: broken cells are broken on the client's
    // map too and reported; cells that came back are restored.
    void applyCellStates(const BattleSnapshot& snapshot, const DecodeContext& context,
                         const std::vector<int32_t>& previousPlaced);

    ObjectSetListener* listener_ = nullptr;
    int32_t extraCount_ = 0;
    int32_t teamCounts_[2] = {0, 0};
    int32_t teamObjectiveCounts_[2] = {0, 0};
    int32_t teamCounterMax_[2] = {0, 0};
};

} // namespace ql
