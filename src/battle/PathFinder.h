#pragma once

#include <cstdint>
#include <vector>

#include "core/MulDiv.h"

// Best-first search over the sub-tile grid of a TileMap (8 neighbours, straight steps 100, diagonal 141,
// teleporter pairs as optional extra edges), and the straight line walks that tell whether a direct move
// is possible. Work arrays are sized once per map and reused; a search allocates nothing. The cost of a
// node adds the estimates of every node on its way (the battle's tuning relies on this). Main thread only.

namespace ql {

class TileMap;

class PathFinder {
public:
    explicit PathFinder(TileMap* map);
    void release();

    // A path from start to goal (sub-tiles) for the size class; flags: bit 0 passSpecial, bits 8 and up
    // use teleporters. Result: getPathLength/getPathX/getPathY (index 0 the goal, the last the start) and
    // out = the reached goal, or (-1, -1).
    void findPath(int32_t sizeClass, IntPoint start, IntPoint goal, bool moveGoal, IntPoint& out, bool forceSearch,
                  bool passLow, int32_t flags, const std::vector<int32_t>* avoidList);
    void search(int32_t sizeClass, int32_t startIndex, int32_t goalIndex, bool passLow, int32_t flags);

    int32_t getPathLength() const { return listLength_; }
    int32_t getPathX(int32_t i) const;
    int32_t getPathY(int32_t i) const;
    IntPoint target() const { return target_; }
    int32_t closestReached() const;
    int32_t popOpenNode();

    bool firstBlockedOnLine(int32_t sizeClass, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t stopShort,
                            bool passLow, bool passSpecial, IntPoint& out);
    // flags: passLow in the low byte, passSpecial in the second byte.
    bool isLineWalkable(int32_t sizeClass, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t stopShort,
                        bool thick, int32_t flags);
    bool isThinLineWalkable(int32_t sizeClass, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t stopShort,
                            bool passLow, bool passSpecial);
    bool isLineWalkableSmall(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t stopShort, bool thick,
                             bool passLow);
    bool isSubTilePassable(int32_t sizeClass, int32_t x, int32_t y, bool passLow, int32_t flags) const;
    // Counts a line step and answers whether the sub-tile is blocked.
    bool isSubTileBlockedCounted(int32_t sizeClass, int32_t x, int32_t y, bool passLow, bool passSpecial);

    int32_t lineSteps() const { return lineSteps_; }
    int32_t openedCount() const { return opened_; }
    int32_t largestOpenCount() const { return largestOpen_; }
    int32_t searchCount() const { return searches_; }

private:
    int32_t estimate(int32_t x, int32_t y) const;
    int32_t openNeighbour(int32_t x, int32_t y, int32_t from, int32_t stepCost);
    void expand(int32_t node);
    void heapPush(int32_t node);

    TileMap* map_ = nullptr;
    int32_t lineSteps_ = 0;
    int32_t opened_ = 0;
    int32_t largestOpen_ = 0;
    int32_t searches_ = 0;
    std::vector<uint8_t> state_;
    std::vector<int32_t> list_;
    std::vector<int32_t> parent_;
    std::vector<int32_t> cost_;
    std::vector<int32_t> penalty_;
    std::vector<int32_t> estimate_;
    std::vector<int32_t> heap_;
    int32_t listLength_ = 0;
    bool useTeleporters_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t goalX_ = -1;
    int32_t goalY_ = 0;
    int32_t sizeClass_ = 0;
    bool passLow_ = false;
    bool passSpecial_ = false;
    IntPoint target_{0, 0};
};

} // namespace ql
