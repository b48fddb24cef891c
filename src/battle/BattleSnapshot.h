#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "battle/BattleGeometry.h"
#include "battle/SnapshotRecords.h"

// The per-viewer battle snapshot: what one player may see of the battle at one tick, as plain values, with
// the writer (encodeBattleSnapshot, from a running battle) and the reader (decodeBattleSnapshot, from
// untrusted bytes) of its bit-stream form. The layout is a wire format shared with the game server: every
// width, order and condition is fixed. The reader checks every count against the bits left, stops on a
// short stream and reports the snapshot as unusable (it is dropped whole, nothing half-applied).

namespace ql {

class BattleObjectManager;
class BattlePlayer;
class BitStream;
class ObjectRowCache;
class TileMap;
struct TeamMarker;

struct SnapshotGadgetRecord {
    int32_t a = 0;
    int32_t b = 0;
    bool active = false;
    int32_t tick = 0;
    int32_t value = 0;
};

struct SnapshotPlayerRecord {
    int32_t loadout = 0;
    bool hasPickedItem = false;
    int32_t pickedItemRow = 0;
    bool alive = false;
    bool superReady = false;
    bool hasTeamOverride = false;
    int32_t teamOverride = -1;
    bool hasControlled = false;
    int32_t controlledId = 0;
    int32_t spectateTarget = 0;
    SnapshotGadgetRecord gadget;
    bool hasGadget = false; // the player's loadout has a gadget: its record and level are in the snapshot
    int32_t gadgetLevel = 0;
    bool starFlag = false;
    int32_t counterValue = 0;
    bool emoteCooling = false;
    bool itemCooling = false;
    bool hasEmote = false;
    int32_t emote = -1;
    int32_t emoteTick = -1;
    // the viewer's own block
    int32_t superCharge = 0;
    bool chargeOverflow = false;
    bool noRespawn = false;
    int32_t kills = 0;
    bool hasHit = false;
    int32_t hitLevel = 0;
    int32_t hitTick = 0;
    // score and kills
    bool hasScore = false;
    int32_t score = 0;
    int32_t deathTick = -1;
    bool hasKillList = false;
    std::vector<std::pair<int32_t, int32_t>> killList; // (victim player index, count)
};

struct SnapshotTrap {
    int32_t column = 0;
    int32_t row = 0;
    int32_t team = 0;
    int32_t owner = 0;
};

struct BattleSnapshot {
    int32_t characterId = 0;
    int32_t controlledObjectId = 0;
    bool hasRules = false;
    std::vector<int32_t> ruleIds;
    bool hasStat47 = false;
    int32_t stat47 = 0;
    std::vector<SnapshotPlayerRecord> players; // one per present player slot, in slot order
    // mode section A
    int32_t leadDeadlineTick = 0;
    std::vector<std::pair<int32_t, int32_t>> pairValues;
    int32_t modePlayers[2] = {0, 0};
    int32_t modeTimer = 0;
    bool phaseActive = false;
    bool phaseOutside = false;
    int32_t selectedIndex = 0;
    bool modeFlag = false;
    std::vector<int32_t> slotValues;
    bool leader = false;
    int32_t markerValue = -1;
    // The team the snapshot was written for (-1: a spectator's); not on the wire, the reader takes it
    // from its layout (SnapshotLayout::localTeam).
    int32_t viewerTeam = -1;
    // map window
    bool clamped[4] = {false, false, false, false}; // left, top, right, bottom
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    std::vector<uint8_t> cellStates; // one per state-carrying cell of the window, column-major
    // Writing: the cells' states come from the layout's map as the window is walked (cellStates unused).
    bool cellStatesFromMap = false;
    std::vector<std::pair<int32_t, int32_t>> placedCells; // (cell index, kind number)
    std::vector<IntRect> blockRects;
    std::vector<SnapshotTrap> traps;
    // battle values
    int32_t rule16 = 0;
    int32_t displayValue = 0; // as sent: 0, or the value + 90
    int32_t endTick = 0;
    bool playStarted = false;
    int32_t startValue = 0;
    std::vector<int32_t> modeValues; // mode section B, in wire order
    // objects
    bool paths = false;
    std::vector<ObjectRecord> objects;
    // mode 7 trailer (written by the battle step after the encoder)
    bool hasTrailer = false;
    int32_t trailerX = 0;
    int32_t trailerY = 0;
};

// What the layout depends on besides the snapshot's own fields.
struct SnapshotLayout {
    struct Slot {
        int32_t index = 0;      // the player's id
        bool hasGadget = false; // the player has a gadget (with its current loadout, `loadout`)
        // Which of the player's loadouts (by the snapshot's loadout index) have a gadget, when known: a
        // snapshot that names another loadout than `loadout` (the player respawned with the next one) has
        // the gadget record of that loadout.
        bool knowsLoadouts = false;
        int32_t loadout = 0;
        std::array<bool, 4> loadoutGadgets{};
    };
    int32_t mode = 0;
    bool wideMap = false;
    int32_t modePlayerCount = 6;
    int32_t introTicks = 182;
    const TileMap* map = nullptr; // which cells of the window carry a state bit
    std::vector<Slot> slots;      // the present player slots, in slot order
    int32_t localPlayerIndex = -1;
    int32_t localTeam = -1; // the local player's team (-1: a spectator's view)
    int32_t localCharacterId = 0; // filled from the snapshot's header while reading
    // The perk effect types of a character by object id (the client's own objects know them); none when
    // empty.
    std::function<void(int32_t, std::vector<int32_t>&)> perkEffectTypes;
};

// Writes the snapshot (the mode-7 trailer included when present in the mode).
void writeBattleSnapshot(BitStream& stream, BattleSnapshot& snapshot, const SnapshotLayout& layout);
// The mode-7 trailer: a bit, and when 1 the point as uint:15 x, uint:16 y.
void writeSnapshotTrailer(BitStream& stream, bool present, int32_t x, int32_t y);
// Reads a snapshot; false when the stream ran short, a count did not fit the bits left, or an object's data
// row is unknown (its record cannot be read): the caller drops the whole snapshot.
bool readBattleSnapshot(BitStream& stream, BattleSnapshot& snapshot, const SnapshotLayout& layout,
                        ObjectRowCache& rows, bool withTrailer);

// The snapshot of one viewer (null: a spectator snapshot over the whole map), written into the stream.
// Changes the viewer's view state and every object's visibility value for the viewer. Returns bit 0 set
// when, in mode 7, the viewer saw the team-1 player character.
int32_t encodeBattleSnapshot(BattleObjectManager& objects, BitStream& stream, TileMap& map, BattlePlayer* viewer,
                             const std::vector<BattlePlayer*>& players, const std::vector<TeamMarker>* markers,
                             int32_t tick, int32_t leadDeadlineTick, int64_t modeAndLeader);

// The layout a reader of the battle's snapshots needs (mode, map, player slots, local player, and the perk
// effects of the battle's characters); it refers to the map and the battle, which must outlive it.
SnapshotLayout snapshotLayoutOf(const BattleObjectManager& objects, const TileMap& map,
                                const std::vector<BattlePlayer*>& players, int32_t localPlayerIndex);

// Bytes to decoded values for the client battle state: reads the stream as a snapshot.
bool decodeBattleSnapshot(BitStream& stream, const SnapshotLayout& layout, ObjectRowCache& rows,
                          BattleSnapshot& out);

} // namespace ql
