#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Rotated tile slots: a tile picture drawn in several orientations. Each slot is a loaded resource turned
// by a number of quarter turns and placed by an anchor (u, v in the cell, 0 .. 1). The fillers below take
// a list of resource names and append, for each name whose resource is loaded, one slot to each of the
// target's lists with the list's fixed turn and anchor. A name that is not registered or did not load
// adds no slot (a slot never holds a null resource). Main thread only.

namespace ql {

class ResourcePayload;

struct TileSlot {
    ResourcePayload* resource = nullptr;
    int32_t quarterTurn = 0; // 0 to 3
    int32_t flag = 0;
    float anchorU = 0.5f;
    float anchorV = 0.5f;
};

using TileSlotList = std::vector<TileSlot>;

// The turns of the four-list targets: most take 3, 2, 1, 0; one layout starts at 2.
inline constexpr std::array<int32_t, 4> kTileTurnsDescending = {3, 2, 1, 0};
inline constexpr std::array<int32_t, 4> kTileTurnsFromTwo = {2, 1, 0, 3};

// Four lists with the given turns, each anchored at the centre (0.5, 0.5), with `flag` on every slot.
// Returns the number of names that added slots.
int addTurnedTileSlots(const std::vector<std::string>& names, std::array<TileSlotList, 4>& lists,
                       const std::array<int32_t, 4>& turns = kTileTurnsDescending, int32_t flag = 0);

// Four centred lists turned 3, 2, 1, 0, then four edge lists turned 0, 3, 2, 1 anchored at the middle of
// the edges (0.5, 1), (1, 0.5), (0.5, 0), (0, 0.5). A mirrored view exchanges the first and the third edge
// anchors (top and bottom change places).
int addTurnedAndEdgeTileSlots(const std::vector<std::string>& names, std::array<TileSlotList, 8>& lists,
                              bool mirroredView);

// Eight quarter-cell lists turned 2, 1, 0, 3, 0, 3, 2, 1 anchored at the quarter points (0.25, 0.75),
// (0.75, 0.75), (0.75, 0.25), (0.25, 0.25), twice. A mirrored view exchanges v = 0.25 and v = 0.75.
int addCornerTileSlots(const std::vector<std::string>& names, std::array<TileSlotList, 8>& lists,
                       bool mirroredView);

} // namespace ql
