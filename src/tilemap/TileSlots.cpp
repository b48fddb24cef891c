/*
 * Turns a list of resource names into slots by pairing each loaded resource with a table of turns
 * and anchors, one table entry per target list. The three public fillers differ only in the table
 * they build and how a mirrored view alters it; tileSlotsAppend does the appending for all of
 * them. Lists are extended and not cleared, so a second call with the same names adds their slots
 * again.
 */
#include "tilemap/TileSlots.h"

#include <utility>

#include "data/ResourceRegistry.h"

namespace ql {
namespace {

// The part of a slot fixed by its list; entry i of a table belongs to list i.
struct TileSlotShape {
    int32_t quarterTurn;
    float anchorU;
    float anchorV;
};

template <size_t N>
int tileSlotsAppend(const std::vector<std::string>& names, std::array<TileSlotList, N>& lists,
                    const std::array<TileSlotShape, N>& shapes, int32_t flag) {
    int added = 0;
    ResourceRegistry& registry = ResourceRegistry::instance();
    for (const std::string& name : names) {
        ResourcePayload* resource = registry.getLoadedData(name);
        if (resource == nullptr) {
            continue;
        }
        // A loaded name goes into every list in the same pass, so lists that start at equal length
        // stay equal, and one index means the same resource in each.
        for (size_t i = 0; i < N; ++i) {
            lists[i].push_back({resource, shapes[i].quarterTurn, flag, shapes[i].anchorU, shapes[i].anchorV});
        }
        ++added;
    }
    return added;
}

} // namespace

int addTurnedTileSlots(const std::vector<std::string>& names, std::array<TileSlotList, 4>& lists,
                       const std::array<int32_t, 4>& turns, int32_t flag) {
    std::array<TileSlotShape, 4> shapes{};
    for (size_t i = 0; i < 4; ++i) {
        shapes[i] = {turns[i], 0.5f, 0.5f};
    }
    return tileSlotsAppend(names, lists, shapes, flag);
}

int addTurnedAndEdgeTileSlots(const std::vector<std::string>& names, std::array<TileSlotList, 8>& lists,
                              bool mirroredView) {
    std::array<TileSlotShape, 8> shapes = {{{3, 0.5f, 0.5f},
                                            {2, 0.5f, 0.5f},
                                            {1, 0.5f, 0.5f},
                                            {0, 0.5f, 0.5f},
                                            {0, 0.5f, 1.0f},
                                            {3, 1.0f, 0.5f},
                                            {2, 0.5f, 0.0f},
                                            {1, 0.0f, 0.5f}}};
    // Only the anchors change places, not the turns: list 4 goes from v 1.0 to 0.0 and list 6 the
    // other way. Both have u 0.5, so the second swap leaves the values as they are.
    if (mirroredView) {
        std::swap(shapes[4].anchorV, shapes[6].anchorV);
        std::swap(shapes[4].anchorU, shapes[6].anchorU);
    }
    return tileSlotsAppend(names, lists, shapes, 0);
}

int addCornerTileSlots(const std::vector<std::string>& names, std::array<TileSlotList, 8>& lists,
                       bool mirroredView) {
    std::array<TileSlotShape, 8> shapes = {{{2, 0.25f, 0.75f},
                                            {1, 0.75f, 0.75f},
                                            {0, 0.75f, 0.25f},
                                            {3, 0.25f, 0.25f},
                                            {0, 0.25f, 0.75f},
                                            {3, 0.75f, 0.75f},
                                            {2, 0.75f, 0.25f},
                                            {1, 0.25f, 0.25f}}};
    if (mirroredView) {
        // The turns stay with their lists here too; list 0 keeps turn 2 and moves from (0.25,
        // 0.75) to (0.25, 0.25).
        for (TileSlotShape& shape : shapes) {
            shape.anchorV = 1.0f - shape.anchorV; // 0.25 and 0.75 change places
        }
    }
    return tileSlotsAppend(names, lists, shapes, 0);
}

} // namespace ql
