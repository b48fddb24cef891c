/*
 * Finds a route over the sub-tile grid of a TileMap, by a straight line when one is clear and
 * otherwise by a best-first search. findPath drives it: it sets penalties, settles the goal, tries
 * isLineWalkable, then lets search spread from the start through expand and openNeighbour while a
 * heap hands back the cheapest open node. The route stays in list_, goal first and start last, and
 * is read with getPathX and getPathY until the next findPath. The node arrays are reused from call
 * to call, so one finder serves one request at a time.
 */
#include "battle/PathFinder.h"

#include <algorithm>
#include <cstdlib>

#include "battle/TileMap.h"
#include "core/BitUtils.h"

namespace ql {

namespace {
// Same unit as the step costs (100 for a straight step), so an avoided sub-tile weighs as much as
// 1000 extra straight steps but stays passable when no other way exists.
constexpr int32_t kAvoidPenalty = 100000;
constexpr uint8_t kNew = 0;
constexpr uint8_t kOpen = 1;
constexpr uint8_t kClosed = 2;
int32_t sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
// Takes the sum in 64 bits and clamps only its upper end, so a long, heavily penalised route
// cannot wrap to a negative cost and jump to the top of the heap.
int32_t addSaturated(int64_t a) { return a > INT32_MAX ? INT32_MAX : static_cast<int32_t>(a); }
} // namespace

// A null map gives a grid of size 0, which findPath answers with failure. list_ has one place more
// than the grid because search may fill n entries and findPath then appends the start.
PathFinder::PathFinder(TileMap* map) : map_(map) {
    width_ = map != nullptr ? map->subWidth() : 0;
    height_ = map != nullptr ? map->subHeight() : 0;
    const auto n = static_cast<size_t>(width_ * height_);
    state_.assign(n, kNew);
    list_.assign(n + 1, 0);
    parent_.assign(n, -1);
    cost_.assign(n, 0);
    penalty_.assign(n, 0);
    estimate_.assign(n, -1);
    heap_.reserve(n);
}

// With the width at 0, findPath fails before it touches the emptied arrays, and the path getters
// return -1.
void PathFinder::release() {
    state_.clear();
    list_.clear();
    parent_.clear();
    cost_.clear();
    penalty_.clear();
    estimate_.clear();
    heap_.clear();
    width_ = height_ = 0;
    listLength_ = 0;
    goalX_ = -1;
}

// Entries are sub-tile indices, x + y * width: with a width of 60, entry 125 is x 5, y 2. An index
// outside the path gives -1.
int32_t PathFinder::getPathX(int32_t i) const {
    return i >= 0 && i < listLength_ && width_ > 0 ? list_[static_cast<size_t>(i)] % width_ : -1;
}

int32_t PathFinder::getPathY(int32_t i) const {
    return i >= 0 && i < listLength_ && width_ > 0 ? list_[static_cast<size_t>(i)] / width_ : -1;
}

// Diagonal distance to the goal at a tenth of the step costs (10 straight, 14 diagonal). For dx 5
// and dy 2 it is 50 + 8 = 58, the same as two diagonals (28) and three straight steps (30).
// Teleporters are not considered.
int32_t PathFinder::estimate(int32_t x, int32_t y) const {
    const int32_t dx = std::abs(goalX_ - x);
    const int32_t dy = std::abs(goalY_ - y);
    if (dy < dx) {
        return 10 * dx + 4 * dy;
    }
    if (dx < dy) {
        return 10 * dy + 4 * dx;
    }
    return 14 * dx;
}

// A binary min-heap of node indices ordered by cost_. A node's cost must be set before it is
// pushed and must not change while it is in the heap.
void PathFinder::heapPush(int32_t node) {
    heap_.push_back(node);
    size_t a = heap_.size() - 1;
    while (a > 0) {
        const size_t parent = (a - 1) / 2;
        if (cost_[static_cast<size_t>(heap_[a])] < cost_[static_cast<size_t>(heap_[parent])]) {
            std::swap(heap_[a], heap_[parent]);
            a = parent;
        } else {
            break;
        }
    }
}

// Moves the last leaf to the root and sinks it below its cheaper children. The node is closed
// here, so it is expanded once; -1 means that nothing is left to expand.
int32_t PathFinder::popOpenNode() {
    if (heap_.empty()) {
        return -1;
    }
    const int32_t top = heap_.front();
    heap_.front() = heap_.back();
    heap_.pop_back();
    size_t a = 0;
    const size_t n = heap_.size();
    while (true) {
        size_t choice = a;
        const size_t left = 2 * a + 1;
        const size_t right = 2 * a + 2;
        if (right < n && cost_[static_cast<size_t>(heap_[right])] < cost_[static_cast<size_t>(heap_[choice])]) {
            choice = right;
        }
        if (left < n && cost_[static_cast<size_t>(heap_[left])] < cost_[static_cast<size_t>(heap_[choice])]) {
            choice = left;
        }
        if (choice == a) {
            break;
        }
        std::swap(heap_[a], heap_[choice]);
        a = choice;
    }
    state_[static_cast<size_t>(top)] = kClosed;
    return top;
}

// Returns 1 when the sub-tile is open after the call and 0 when it is outside the grid, closed or
// impassable; expand uses this to decide on diagonals. A node that is already open keeps its first
// parent and cost, so the heap order stays valid.
int32_t PathFinder::openNeighbour(int32_t x, int32_t y, int32_t from, int32_t stepCost) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    const int32_t index = x + y * width_;
    const auto i = static_cast<size_t>(index);
    const int32_t c = map_->subTileCost(sizeClass_, x, y, passLow_, passSpecial_);
    if (state_[i] == kClosed || c == INT32_MAX) {
        return 0;
    }
    if (state_[i] == kOpen) {
        return 1;
    }
    state_[i] = kOpen;
    if (listLength_ < static_cast<int32_t>(list_.size())) {
        list_[static_cast<size_t>(listLength_++)] = index;
    }
    parent_[i] = from;
    const int32_t e = estimate(x, y);
    // The parent's cost already contains its own estimate, so estimates add up along the route.
    // The value is a key for the heap order, not the length of the route.
    cost_[i] = addSaturated(int64_t{stepCost} + c + penalty_[i] + e + cost_[static_cast<size_t>(from)]);
    estimate_[i] = e;
    heapPush(index);
    largestOpen_ = std::max(largestOpen_, static_cast<int32_t>(heap_.size()));
    ++opened_;
    return 1;
}

void PathFinder::expand(int32_t node) {
    const int32_t x = node % width_;
    const int32_t y = node / width_;
    const int32_t up = openNeighbour(x, y - 1, node, 100);
    const int32_t down = openNeighbour(x, y + 1, node, 100);
    const int32_t left = openNeighbour(x - 1, y, node, 100);
    const int32_t right = openNeighbour(x + 1, y, node, 100);
    // A diagonal is tried only when both straight neighbours beside it are open, so a route does
    // not cut across a blocked corner.
    if (left != 0 && up != 0) {
        openNeighbour(x - 1, y - 1, node, 141);
    }
    if (left != 0 && down != 0) {
        openNeighbour(x - 1, y + 1, node, 141);
    }
    if (down != 0 && right != 0) {
        openNeighbour(x + 1, y + 1, node, 141);
    }
    if (up != 0 && right != 0) {
        openNeighbour(x + 1, y - 1, node, 141);
    }
    if (useTeleporters_) {
        // A tile is three sub-tiles wide, hence the division. The jump leads to the partner tile's
        // first sub-tile and costs one straight step, however far away it is.
        if (const IntPoint* partner = map_->findTeleportPartner(x / 3, y / 3)) {
            openNeighbour(3 * partner->x, 3 * partner->y, node, 100);
        }
    }
}

// Leaves the route in list_ from the goal back to the node after the start, or an empty list when
// there is none. The flags are those of findPath, with bit 0 as the special pass.
void PathFinder::search(int32_t sizeClass, int32_t startIndex, int32_t goalIndex, bool passLow, int32_t flags) {
    ++searches_;
    listLength_ = 0;
    const int32_t n = width_ * height_;
    if (n == 0 || startIndex < 0 || startIndex >= n || goalIndex < 0 || goalIndex >= n) {
        return;
    }
    sizeClass_ = sizeClass;
    passLow_ = passLow;
    passSpecial_ = (flags & 1) != 0;
    goalX_ = goalIndex % width_;
    goalY_ = goalIndex / width_;
    heap_.clear();
    std::fill(state_.begin(), state_.end(), kNew);
    std::fill(cost_.begin(), cost_.end(), 0);
    std::fill(estimate_.begin(), estimate_.end(), -1);
    list_[0] = startIndex;
    listLength_ = 1;
    // parent_ is not cleared between searches. Resetting these two is enough: nodes opened now get
    // a new parent, the trace stops at the start, and an unreached goal is recognised by its -1.
    parent_[static_cast<size_t>(startIndex)] = -1;
    parent_[static_cast<size_t>(goalIndex)] = -1;
    expand(startIndex);
    // During the search listLength_ counts opened nodes. The start is dropped from it here, so 0
    // means that the start has no usable neighbour.
    list_[0] = list_[static_cast<size_t>(listLength_ - 1)];
    --listLength_;
    state_[static_cast<size_t>(startIndex)] = kClosed;
    if (listLength_ == 0) {
        return;
    }
    while (state_[static_cast<size_t>(goalIndex)] != kClosed) {
        const int32_t node = popOpenNode();
        if (node < 0) {
            break;
        }
        expand(node);
    }
    listLength_ = 0;
    if (parent_[static_cast<size_t>(goalIndex)] == -1 || state_[static_cast<size_t>(goalIndex)] != kClosed) {
        return;
    }
    for (int32_t node = goalIndex; node >= 0 && parent_[static_cast<size_t>(node)] != -1 && listLength_ < n;
         node = parent_[static_cast<size_t>(node)]) {
        list_[static_cast<size_t>(listLength_++)] = node;
    }
}

// Gives the closed node with the lowest estimate, the lowest index winning ties, or -1. It reads
// what the last search left behind; a findPath that ended with a straight line or an early failure
// does not refresh it.
int32_t PathFinder::closestReached() const {
    int32_t best = -1;
    for (size_t i = 0; i < state_.size(); ++i) {
        if (state_[i] == kClosed && estimate_[i] >= 0 && (best < 0 || estimate_[i] < estimate_[static_cast<size_t>(best)])) {
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

void PathFinder::findPath(int32_t sizeClass, IntPoint start, IntPoint goal, bool moveGoal, IntPoint& out,
                          bool forceSearch, bool passLow, int32_t flags, const std::vector<int32_t>* avoidList) {
    lineSteps_ = 0;
    opened_ = 0;
    largestOpen_ = 0;
    listLength_ = 0;
    target_ = goal;
    useTeleporters_ = static_cast<uint8_t>(flags >> 8) != 0; // the byte above the pass flags
    const bool passSpecial = (flags & 1) != 0;
    std::fill(penalty_.begin(), penalty_.end(), 0);
    if (avoidList != nullptr) {
        for (const int32_t index : *avoidList) {
            if (index >= 0 && index < static_cast<int32_t>(penalty_.size())) {
                penalty_[static_cast<size_t>(index)] = kAvoidPenalty;
            }
            // The straight-line test knows nothing of penalties, so any entry in the list forces
            // the search.
            forceSearch = true;
        }
    }
    const auto fail = [&] {
        listLength_ = 0;
        target_ = {-1, -1};
        out = {-1, -1};
    };
    // Only the start's bounds are checked, not whether it is free: a blocked start fails the line
    // test, but the search can still lead out of it.
    if (width_ == 0 || start.x < 0 || start.y < 0 || start.x >= width_ || start.y >= height_) {
        fail();
        return;
    }
    if (!map_->isSubTileFree(sizeClass, goal.x, goal.y, passLow, passSpecial) && moveGoal) {
        const int64_t dx = int64_t{goal.x} - start.x;
        const int64_t dy = int64_t{goal.y} - start.y;
        // The square reaches just past the start: from (4, 2) to (10, 10) the distance is 10, so r
        // is 11. Among its free sub-tiles the nearest to the goal wins, then the nearest to the
        // start.
        const auto r = static_cast<int32_t>(std::min<int64_t>(isqrt64(dx * dx + dy * dy) + 1, 4 * (width_ + height_)));
        int64_t bestGoal = INT64_MAX;
        int64_t bestStart = INT64_MAX;
        bool found = false;
        for (int32_t x = std::max(goal.x - r, 0); x <= std::min(goal.x + r, width_ - 1); ++x) {
            for (int32_t y = std::max(goal.y - r, 0); y <= std::min(goal.y + r, height_ - 1); ++y) {
                if (!map_->isSubTileFree(sizeClass, x, y, passLow, passSpecial)) {
                    continue;
                }
                const int64_t dg = (int64_t{x} - goal.x) * (x - goal.x) + (int64_t{y} - goal.y) * (y - goal.y);
                const int64_t ds = (int64_t{x} - start.x) * (x - start.x) + (int64_t{y} - start.y) * (y - start.y);
                if (dg < bestGoal || (dg == bestGoal && ds < bestStart)) {
                    bestGoal = dg;
                    bestStart = ds;
                    target_ = {x, y};
                    found = true;
                }
            }
        }
        if (!found) {
            fail();
            return;
        }
    }
    if (!map_->isSubTileFree(sizeClass, target_.x, target_.y, passLow, passSpecial)) {
        fail();
        return;
    }
    // isLineWalkable lays out its flags differently from findPath: the low byte is passLow and the
    // next one passSpecial, so both together are 0x101.
    const int32_t lineFlags = (passLow ? 1 : 0) | (passSpecial ? 0x100 : 0);
    if (!forceSearch && isLineWalkable(sizeClass, start.x, start.y, target_.x, target_.y, 0, true, lineFlags)) {
        list_[0] = target_.x + target_.y * width_;
        list_[1] = start.x + start.y * width_;
        listLength_ = 2;
        out = target_;
        return;
    }
    search(sizeClass, start.x + start.y * width_, target_.x + target_.y * width_, passLow, flags);
    if (listLength_ == 0) {
        fail();
        return;
    }
    if (listLength_ < static_cast<int32_t>(list_.size())) {
        list_[static_cast<size_t>(listLength_++)] = start.x + start.y * width_;
    }
    out = target_;
}

bool PathFinder::isSubTileBlockedCounted(int32_t sizeClass, int32_t x, int32_t y, bool passLow, bool passSpecial) {
    ++lineSteps_;
    return !map_->isSubTileFree(sizeClass, x, y, passLow, passSpecial);
}

// Steps along one axis at a time, so it tests every sub-tile the line crosses: (0,0) to (2,1)
// visits (0,0), (1,0), (1,1), (2,1). The last stopShort of them are left untested, and out is
// written only when one is blocked.
bool PathFinder::firstBlockedOnLine(int32_t sizeClass, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    int32_t stopShort, bool passLow, bool passSpecial, IntPoint& out) {
    const int64_t dx = std::llabs(int64_t{x1} - x0);
    const int64_t dy = std::llabs(int64_t{y1} - y0);
    int64_t x = x0;
    int64_t y = y0;
    int64_t n = dx + dy + 1;
    int64_t e = dx - dy;
    // Beyond the grid every sub-tile is blocked: a walk never needs more steps than the grid holds.
    while (n > stopShort) {
        if (isSubTileBlockedCounted(sizeClass, static_cast<int32_t>(x), static_cast<int32_t>(y), passLow, passSpecial)) {
            out = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
            return true;
        }
        if (e <= 0) {
            y += y0 < y1 ? 1 : -1;
            e += 2 * dx;
        } else {
            x += x0 < x1 ? 1 : -1;
            e -= 2 * dy;
        }
        --n;
    }
    return false;
}

bool PathFinder::isThinLineWalkable(int32_t sizeClass, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    int32_t stopShort, bool passLow, bool passSpecial) {
    IntPoint out;
    return !firstBlockedOnLine(sizeClass, x0, y0, x1, y1, stopShort, passLow, passSpecial, out);
}

bool PathFinder::isLineWalkable(int32_t sizeClass, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t stopShort,
                                bool thick, int32_t flags) {
    const bool passLow = (flags & 0xFF) != 0;
    const bool passSpecial = ((flags >> 8) & 0xFF) != 0;
    if (!isThinLineWalkable(sizeClass, x0, y0, x1, y1, stopShort, passLow, passSpecial)) {
        return false;
    }
    if (!thick) {
        return true;
    }
    // The side lines run one sub-tile off the middle one: for (0,0) to (4,2) they are (1,0) to
    // (4,1) and (0,1) to (3,2). On a horizontal or vertical line they fall on the same row or
    // column and add no width.
    const int32_t sx = sign(x1 - x0);
    const int32_t sy = sign(y1 - y0);
    return isThinLineWalkable(sizeClass, x0 + sx, y0, x1, y1 - sy, stopShort, passLow, passSpecial) &&
           isThinLineWalkable(sizeClass, x0, y0 + sy, x1 - sx, y1, stopShort, passLow, passSpecial);
}

bool PathFinder::isLineWalkableSmall(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t stopShort, bool thick,
                                     bool passLow) {
    return isLineWalkable(0, x0, y0, x1, y1, stopShort, thick, passLow ? 1 : 0);
}

// The same test openNeighbour applies, with the special pass in bit 0 as in findPath.
bool PathFinder::isSubTilePassable(int32_t sizeClass, int32_t x, int32_t y, bool passLow, int32_t flags) const {
    return map_->subTileCost(sizeClass, x, y, passLow, (flags & 1) != 0) != INT32_MAX;
}

} // namespace ql
