/*
 * Keeps the battle arena as a grid of 300-unit tiles, each split into 3 by 3 sub-tiles, and
 * answers movement, line and view questions about it. load parses a layout, has initBlank build
 * the cells, then derives routes, teleporter pairs and the cells that need ticking. Tile changes
 * act on cells at once, while the block masks catch up when changed_ makes tick call rebuildMasks.
 * The isLineClear family uses boxes around tiles, not masks, and the free functions add the map
 * border. specialCells_ and placedCells_ point into cells_, so cells_ must keep its size while
 * they hold entries.
 */
#include "battle/TileMap.h"

#include <algorithm>
#include <memory>

#include "battle/BattleObjectManager.h"
#include "battle/CharacterObject.h"
#include "battle/PathFinder.h"
#include "core/BattleRandom.h"
#include "core/BitUtils.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/DataTable03.h"

namespace ql {

namespace {

// A missing cell counts as blocking, so obstacleBox stretches a wall at the map's edge outward
// instead of leaving a strip between wall and border.
bool blocksLinesRule(const TileCell* c) { return c == nullptr || (c->tile != nullptr && c->tile->blocksLines); }
bool solidWallRule(const TileCell* c) { return c == nullptr || (c->tile != nullptr && c->tile->isSolidWall()); }

// Integer division drops toward zero, so -299 to -1 come out as tile 0; the lower bound admits
// just the values whose v / 300 is a real tile index. With size 10, 2999 passes (tile 9) and 3000
// does not.
bool onMap(int32_t v, int32_t size) { return v >= -299 && v / 300 < size; }

} // namespace

// One object shared by all maps and created on the first call. Each TileMap copies it on
// construction, so a later load does not reach maps that already exist.
ViewWindowSettings& viewWindowSettings() {
    static ViewWindowSettings settings;
    return settings;
}

void loadViewWindowSettings() {
    const DataTable03* constants = DataTable03::cast(DataTables::getTable3());
    if (constants == nullptr) {
        return; // no constants loaded: the values stay as they are
    }
    ViewWindowSettings& s = viewWindowSettings();
    // The two vertical pairs are read in opposite order: constants 2 and 3 are row 0 then last
    // row, 5 and 6 are last row then row 0. Mixing them up would pair a reach with the slack of
    // the other direction.
    s.horizontalReach = constants->getIntConstant(1);
    s.reachTowardRow0 = constants->getIntConstant(2);
    s.reachTowardLastRow = constants->getIntConstant(3);
    s.horizontalSlack = constants->getIntConstant(4);
    s.slackTowardLastRow = constants->getIntConstant(5);
    s.slackTowardRow0 = constants->getIntConstant(6);
}

// Loading before the copy gives the new map the constants as the table holds them now. Without a
// table it takes whatever the shared settings held last.
TileMap::TileMap() {
    loadViewWindowSettings();
    view_ = viewWindowSettings();
}

// Defined here, where PathFinder is a complete type, because the unique pointer to it needs that
// to delete it. It does not call release().
TileMap::~TileMap() = default;

// clear() alone would keep the memory, so shrink_to_fit asks for it back. Both lists go together,
// since entry i of one belongs to entry i of the other.
void TileMap::clearRouteLayers() {
    layerLayouts_.clear();
    layerLayouts_.shrink_to_fit();
    routes_.clear();
    routes_.shrink_to_fit();
}

// Takes the map back to size 0, after which getCell returns null for any position. The pointer
// lists and the path finder must go along with the cells they refer to. kinds_ and view_ keep
// their values.
void TileMap::release() {
    cells_.clear();
    placedCells_.clear();
    specialCells_.clear();
    clearRouteLayers();
    if (pathFinder_) {
        pathFinder_->release();
    }
    pathFinder_.reset();
    layout_ = MapLayout();
    noBuildCells_.clear();
    teleporters_.clear();
    blockRects_.clear();
    rectsAdded_ = 0;
    width_ = height_ = 0;
    changed_ = false;
    hasF_ = false;
    markIndices_.clear();
    markValues_.clear();
    markFresh_.clear();
    changedIndices_.clear();
    changedValues_.clear();
    changedMarks_.clear();
}

// Starts from release(), so nothing of an earlier map survives. The map keeps the address of
// kinds, not a copy, so the set must outlive the map. A negative size is clamped to 0 and gives a
// map without cells.
void TileMap::initBlank(const TileKindSet& kinds, int32_t width, int32_t height) {
    release();
    kinds_ = &kinds;
    width_ = std::clamp(width, 0, MapLayout::kMaxSide);
    height_ = std::clamp(height, 0, MapLayout::kMaxSide);
    // Cells lie row by row: tile (c, r) is element c + r * width_, so on a map 10 wide (3, 2) is
    // element 23. The vector is not resized again before the next release(), which keeps pointers
    // to its cells valid.
    cells_.resize(static_cast<size_t>(width_ * height_));
    for (int32_t r = 0; r < height_; ++r) {
        for (int32_t c = 0; c < width_; ++c) {
            cells_[static_cast<size_t>(c + r * width_)].init(kinds.empty(), c, r, this);
        }
    }
    // Created last, when the size and the cells it can ask this map for are in place.
    pathFinder_ = std::make_unique<PathFinder>(this);
}

// Returns false only when the layout cannot be parsed, and the map is then empty, whatever it held
// before. True does not mean the text was free of errors: those are reported and loading goes on.
bool TileMap::load(const TileKindSet& kinds, std::string_view layoutText, const std::vector<std::string_view>& layers,
                   int32_t gameMode) {
    MapLayout layout;
    String error;
    // A layout's faults are no reason to refuse the arena: it is built from what the layout holds (a
    // layout without rows holds no map).
    if (!layout.parseShifted(layoutText, error)) {
        reportError(error);
        release();
        return false;
    }
    if (!error.isEmpty()) {
        reportError(error);
    }
    // Must come before layout_ is set, because initBlank calls release(), which replaces layout_
    // with an empty one.
    initBlank(kinds, layout.width(), layout.height());
    layout_ = std::move(layout);
    for (int32_t r = 0; r < height_; ++r) {
        for (int32_t c = 0; c < width_; ++c) {
            // A symbol without a kind of its own becomes the empty kind, so an unknown character
            // leaves open ground.
            const TileKind* kind = kinds.bySymbol(layout_.symbolAt(c, r));
            cells_[static_cast<size_t>(c + r * width_)].setBaseTile(kind != nullptr ? kind : kinds.empty());
        }
    }
    // Route layers: one per 'Q' of the main layout; waypoints 0, 1, 2 ... until a number no cell holds.
    const int32_t layerCount = std::min<int32_t>(layout_.countSymbol('Q'), static_cast<int32_t>(layers.size()));
    // Supplied layers beyond the number of 'Q' symbols are ignored, and a 'Q' without a supplied
    // layer gets no route.
    for (int32_t i = 0; i < layerCount; ++i) {
        MapLayout layer;
        String layerError;
        const bool parsed = layer.parseShifted(layers[static_cast<size_t>(i)], layerError);
        if (!layerError.isEmpty()) {
            reportError(String::format("route layer %d: ", static_cast<int>(i)) + layerError);
        }
        if (!parsed) {
            continue; // a route layer that did not load is dropped: the later ones move down
        }
        std::vector<IntPoint> points;
        // Each number is searched for row by row and the first cell holding it wins, so a repeated
        // number adds one point only. A gap ends the route: with cells numbered 0, 1 and 3 it has
        // two points.
        for (int32_t number = 0;; ++number) {
            bool found = false;
            for (int32_t index = 0; index < layer.width() * layer.height() && !found; ++index) {
                const int32_t c = index % layer.width();
                const int32_t r = index / layer.width();
                if (MapLayout::waypointNumber(layer.symbolAt(c, r)) == number) {
                    points.push_back({c, r});
                    found = true;
                }
            }
            if (!found) {
                break;
            }
        }
        // Pushed even when no cell holds waypoint 0, as an empty route. Pushing to both lists here
        // keeps routes_ and layerLayouts_ matched by index.
        routes_.push_back(std::move(points));
        layerLayouts_.push_back(std::move(layer));
    }
    if (gameMode == 2 || gameMode == 8 || gameMode == 11) {
        // Column by column, each from the top row down: the guard cell, then its right, left, lower and
        // upper neighbours that lie on the map (a cell on the border has no neighbour beyond it).
        for (int32_t c = 0; c < width_; ++c) {
            for (int32_t r = 0; r < height_; ++r) {
                const int32_t s = layout_.symbolAt(c, r);
                if (s != '8' && s != '5') {
                    continue;
                }
                // Guard cells that touch put the same index in more than once. tick only searches
                // this list, so repeats change nothing.
                noBuildCells_.push_back(c + r * width_);
                const int32_t offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& offset : offsets) {
                    const int32_t nc = c + offset[0];
                    const int32_t nr = r + offset[1];
                    if (nc >= 0 && nc < width_ && nr >= 0 && nr < height_) {
                        noBuildCells_.push_back(nc + nr * width_);
                    }
                }
            }
        }
    }
    // Gathers the cells that tick has to visit by what they hold after loading: those that regrow,
    // or whose tile has a lifetime or a hazard. Tiles put down later reach tick through
    // placedCells_ instead.
    for (TileCell& cell : cells_) {
        const TileKind* t = cell.tile;
        if (cell.regrows || (t != nullptr && (t->lifetimeTicks > 0 || t->hazard > 0))) {
            specialCells_.push_back(&cell);
        }
    }
    pairTeleporters();
    hasF_ = layout_.hasSymbol('F');
    // Comes after the base tiles are set, since the masks are derived from the tile of each cell
    // and reach into its neighbours.
    rebuildMasks();
    return true;
}

// Null stands for "off the map", and callers lean on it: blocksAt and the line rules treat it as a
// wall, isFree as not free.
TileCell* TileMap::getCell(int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        return nullptr;
    }
    return &cells_[static_cast<size_t>(column + row * width_)];
}

const TileCell* TileMap::getCell(int32_t column, int32_t row) const {
    return const_cast<TileMap*>(this)->getCell(column, row);
}

TileCell* TileMap::cellAtIndex(int32_t index) {
    if (index < 0 || index >= cellCount()) {
        return nullptr;
    }
    return &cells_[static_cast<size_t>(index)];
}

const TileCell* TileMap::cellAtIndex(int32_t index) const { return const_cast<TileMap*>(this)->cellAtIndex(index); }

const TileCell* TileMap::cellUnderPoint(int32_t x, int32_t y) const {
    // Rounds down instead of toward zero, so a point just left of or above the map gives tile -1,
    // and getCell then returns null. For example -1 and -300 both give -1, and -301 gives -2.
    const auto tileOf = [](int32_t v) { return v >= 0 ? v / 300 : -1 - (-1 - v) / 300; };
    return getCell(tileOf(x), tileOf(y));
}

// Unlike cellUnderPoint, pulls a point outside the map to the nearest cell along the border. Null
// comes back for a map without cells.
TileCell* TileMap::cellAtUnits(int32_t x, int32_t y) {
    if (width_ == 0 || height_ == 0) {
        return nullptr;
    }
    // The inner max keeps the upper bound from dropping below 1, as std::clamp needs ordered
    // bounds.
    x = std::clamp(x, 1, std::max(1, widthUnits() - 2));
    y = std::clamp(y, 1, std::max(1, heightUnits() - 2));
    return getCell(x / 100 / 3, y / 100 / 3);
}

const TileCell* TileMap::cellAtUnits(int32_t x, int32_t y) const {
    return const_cast<TileMap*>(this)->cellAtUnits(x, y);
}

// A layer out of range gives a shared empty route instead of failing. The reference points into
// routes_, so it does not last beyond the next load or release.
const std::vector<IntPoint>& TileMap::route(int32_t layer) const {
    static const std::vector<IntPoint> kNone;
    if (layer < 0 || layer >= routeCount()) {
        return kNone;
    }
    return routes_[static_cast<size_t>(layer)];
}

// ---- sub-tiles ----

namespace {

// The mask bit of sub-tile (sx mod 3, sy mod 3) for a size class (a negative one counts as small); none
// for a class whose bits lie outside the 64-bit mask.
uint64_t subTileBit(int32_t sizeClass, int32_t sx, int32_t sy) {
    const int32_t k = std::max(sizeClass, 0);
    if (k > 6) {
        return 0;
    }
    // Needs sx and sy of 0 or more, since the remainder of a negative number is negative; callers
    // check the sign first. Each class takes nine bits: sub-tile (4, 5) for class 1 is 1 + 3 * 2 +
    // 9 = bit 16, and class 6 ends at bit 62.
    return uint64_t{1} << ((sx % 3) + 3 * (sy % 3) + 9 * k);
}

} // namespace

// Solid tiles and block rectangles stop everyone, while low and special ones can be waived by
// their flags. Off the map nothing is free. The answer comes from the masks, so a tile changed
// since the last rebuildMasks may not show yet.
bool TileMap::isSubTileFree(int32_t sizeClass, int32_t sx, int32_t sy, bool passLow, bool passSpecial) const {
    if (sx < 0 || sy < 0 || sx / 3 >= width_ || sy / 3 >= height_) {
        return false;
    }
    const TileCell& cell = cells_[static_cast<size_t>(sx / 3 + (sy / 3) * width_)];
    // For a class above 6 this is 0, so none of the mask tests below can hit.
    const uint64_t mask = subTileBit(sizeClass, sx, sy);
    if ((cell.solidMask & mask) != 0 || (cell.rectMask & mask) != 0) {
        return false;
    }
    if (!passLow && (cell.lowMask & mask) != 0) {
        return false;
    }
    return passSpecial || (cell.specialMask & mask) == 0;
}

// The blocked cost is the largest int32_t value, so a caller must test for it before adding to it.
int32_t TileMap::subTileCost(int32_t sizeClass, int32_t sx, int32_t sy, bool passLow, bool passSpecial) const {
    return isSubTileFree(sizeClass, sx, sy, passLow, passSpecial) ? 0 : INT32_MAX;
}

// The flags rank rect, low, special, and with none set the bit goes to the solid mask. The choice
// matters because isSubTileFree can waive the low and special masks but not the other two.
void TileMap::blockSubTile(int32_t sizeClass, int32_t sx, int32_t sy, bool low, bool special, bool rect) {
    TileCell* cell = getCell(sx / 3, sy / 3);
    // The sign test is needed besides the null test: -1 / 3 is 0, so a sub-tile just outside the
    // map would otherwise land in a real cell.
    if (cell == nullptr || sx < 0 || sy < 0) {
        return;
    }
    uint64_t& mask = rect ? cell->rectMask : low ? cell->lowMask : special ? cell->specialMask : cell->solidMask;
    // Blocked for this class and every larger one up to large; a class above large for itself alone.
    const int32_t first = std::max(sizeClass, 0);
    // Class 0 sets the bit for 0, 1 and 2, class 1 for 1 and 2, and class 4 for 4 alone.
    for (int32_t k = first; k <= std::max(first, 2); ++k) {
        mask |= subTileBit(k, sx, sy);
    }
}

// Recomputes the masks from the current tiles. Larger classes are kept further from walls: one
// ring of sub-tiles around a blocking tile is closed to class 1 and up, a second ring to class 2.
// The map border then gets the same treatment inwards.
void TileMap::rebuildMasks() {
    for (TileCell& cell : cells_) {
        cell.resetMasks();
    }
    const int32_t sw = subWidth();
    const int32_t sh = subHeight();
    for (int32_t r = 0; r < height_; ++r) {
        for (int32_t c = 0; c < width_; ++c) {
            const TileCell& cell = cells_[static_cast<size_t>(c + r * width_)];
            if (cell.tile == nullptr || !cell.tile->blocksMovement) {
                continue;
            }
            const bool low = cell.tile->isLowObstacle();
            // A tile that is both low and special goes into the low mask only, so passLow decides
            // about it.
            const bool special = !low && cell.tile->isSpecialBlocking();
            // The tile's own sub-tiles are 3c to 3c + 2. For c = 2 that is 6 to 8, the inner ring
            // lies at 5 and 9 and the outer at 4 and 10. Clamping drops the parts of the rings
            // that fall off the map.
            const int32_t xa = std::max(3 * c - 2, 0);
            const int32_t xb = std::min(3 * c + 4, sw - 1);
            const int32_t ya = std::max(3 * r - 2, 0);
            const int32_t yb = std::min(3 * r + 4, sh - 1);
            for (int32_t x = xa; x <= xb; ++x) {
                for (int32_t y = ya; y <= yb; ++y) {
                    // The outer ring is tested first, because its sub-tiles can also match the
                    // inner ring's condition on the other axis. The tile's own nine sub-tiles
                    // match neither branch.
                    if (x == 3 * c - 2 || x == 3 * c + 4 || y == 3 * r - 2 || y == 3 * r + 4) {
                        blockSubTile(2, x, y, low, special, false);
                    } else if (x == 3 * c - 1 || x == 3 * c + 3 || y == 3 * r - 1 || y == 3 * r + 3) {
                        blockSubTile(1, x, y, low, special, false);
                    }
                }
            }
        }
    }
    for (int32_t x = 0; x < sw; ++x) {
        for (int32_t y = 0; y < sh; ++y) {
            // The outermost sub-tiles of the map are closed to classes 1 and 2, the next ring to
            // class 2 alone, and class 0 is not held back here. With all flags false these bits
            // are solid, so passLow and passSpecial do not open them.
            if (x == 0 || y == 0 || x == sw - 1 || y == sh - 1) {
                blockSubTile(1, x, y, false, false, false);
            } else if (x == 1 || y == 1 || x == sw - 2 || y == sh - 2) {
                blockSubTile(2, x, y, false, false, false);
            }
        }
    }
}

// Searches a square of 20 sub-tiles each way around (sx, sy) for the free one at the smallest
// straight distance. Equal distances keep the first found, going column by column. The start
// itself wins at distance 0 if it passes the tests. On failure out is the start, so only the
// return value tells the two cases apart.
bool TileMap::findNearestFreeSubTile(int32_t sizeClass, int32_t sx, int32_t sy, int32_t targetX, int32_t targetY,
                                     IntPoint& out, const std::vector<int32_t>* excluded) {
    int64_t best = INT64_MAX;
    bool found = false;
    const int32_t xa = std::max(sx - 20, 0);
    const int32_t xb = std::min(sx + 20, subWidth() - 1);
    const int32_t ya = std::max(sy - 20, 0);
    const int32_t yb = std::min(sy + 20, subHeight() - 1);
    for (int32_t x = xa; x <= xb; ++x) {
        for (int32_t y = ya; y <= yb; ++y) {
            const int64_t d = static_cast<int64_t>(x - sx) * (x - sx) + static_cast<int64_t>(y - sy) * (y - sy);
            // The cheap distance and mask tests come first, so the line walk below runs only for
            // candidates that would beat the best one.
            if (d >= best || !isSubTileFree(sizeClass, x, y, false, false)) {
                continue;
            }
            // A targetX of -1 turns this test off. Otherwise a candidate must also have a walkable
            // line to the target.
            if (targetX != -1 && pathFinder_ && !pathFinder_->isLineWalkable(0, x, y, targetX, targetY, 0, false, 0)) {
                continue;
            }
            // excluded holds sub-tile indices in this form, x + y * subWidth(), not tile indices.
            const int32_t index = x + y * subWidth();
            if (excluded != nullptr && std::find(excluded->begin(), excluded->end(), index) != excluded->end()) {
                continue;
            }
            best = d;
            out.set(x, y);
            found = true;
        }
    }
    if (!found) {
        out.set(sx, sy);
    }
    return found;
}

// ---- teleporters and special queries ----

void TileMap::pairTeleporters() {
    teleporters_.clear();
    bool paired[4] = {false, false, false, false};
    for (int32_t c = 0; c < width_; ++c) {
        for (int32_t r = 0; r < height_; ++r) {
            const int32_t s = layout_.symbolAt(c, r);
            // The range test has to stand before paired[s - 'c'], or other symbols would index
            // outside the array.
            if (s < 'c' || s > 'f' || paired[s - 'c']) {
                continue;
            }
            bool found = false;
            for (int32_t c2 = c; c2 < width_ && !found; ++c2) {
                for (int32_t r2 = 0; r2 < height_ && !found; ++r2) {
                    if ((c2 != c || r2 != r) && layout_.symbolAt(c2, r2) == s) {
                        teleporters_.push_back({c, r});
                        teleporters_.push_back({c2, r2});
                        paired[s - 'c'] = true;
                        found = true;
                    }
                }
            }
        }
    }
}

// Relies on the order pairTeleporters leaves: index 2 leads to 3, and 3 back to 2. Null means that
// the cell belongs to no pair. The pointer goes into teleporters_ and ends with the next load or
// release.
const IntPoint* TileMap::findTeleportPartner(int32_t column, int32_t row) const {
    const auto count = static_cast<int32_t>(teleporters_.size());
    for (int32_t i = 0; i < count; ++i) {
        if (teleporters_[static_cast<size_t>(i)].x == column && teleporters_[static_cast<size_t>(i)].y == row) {
            const int32_t partner = i % 2 == 0 ? i + 1 : i - 1;
            return partner >= 0 && partner < count ? &teleporters_[static_cast<size_t>(partner)] : nullptr;
        }
    }
    return nullptr;
}

// Looks at the base kind and not at the current tile, so a wall that has been broken is still
// counted as long as it stays the cell's base.
int32_t TileMap::countSolidDestructibleWalls() const {
    int32_t n = 0;
    for (const TileCell& cell : cells_) {
        const TileKind* b = cell.baseTile;
        if (b != nullptr && b->blocksMovement && b->blocksLines && b->destructible && b->kindNumber <= 0) {
            ++n;
        }
    }
    return n;
}

// Answers true only for the set's special kind together with number 17; other combinations return
// before the cells are searched.
bool TileMap::isSpecialTileNear(const TileKind* kind, int32_t column, int32_t row, int32_t distance,
                                int32_t number) const {
    if (number != 17 || kind == nullptr || kinds_ == nullptr || kind != kinds_->special()) {
        return false;
    }
    for (const TileCell& cell : cells_) {
        const int32_t dc = cell.column - column;
        const int32_t dr = cell.row - row;
        // The distance is a whole number of tiles, rounded down, and must be below the limit. With
        // distance 3, an offset of (2, 2) counts (root of 8 gives 2) and (3, 0) does not.
        if (cell.tile == kind && isqrt64(int64_t{dc} * dc + int64_t{dr} * dr) < distance) {
            return true;
        }
    }
    return false;
}

bool TileMap::isNearLowObstacle(int32_t x, int32_t y) const {
    const int32_t c0 = x / 300;
    const int32_t r0 = y / 300;
    for (int32_t c = c0 - 1; c <= c0 + 1; ++c) {
        for (int32_t r = r0 - 1; r <= r0 + 1; ++r) {
            const TileCell* cell = getCell(c, r);
            if (cell == nullptr || cell->tile == nullptr || !cell->tile->isLowObstacle()) {
                continue;
            }
            const int64_t dx = static_cast<int64_t>(tileCentre(c)) - x;
            const int64_t dy = static_cast<int64_t>(tileCentre(r)) - y;
            // 160000 is 400 squared. The 3 by 3 block of tiles is enough for that: with centres in
            // mid-tile, one two tiles away is more than 450 units off.
            if (dx * dx + dy * dy <= 160000) {
                return true;
            }
        }
    }
    return false;
}

// Walks from the point's cell along 'b' symbols of the layout and appends the centre of each cell
// it steps to, but not of the start. Neighbours are tried right, down, left, up, so that order
// decides at a fork. It reads the layout, so broken or placed tiles have no effect.
void TileMap::traceTileChain(int32_t x, int32_t y, std::vector<IntPoint>& out) const {
    static constexpr int32_t kDc[4] = {1, 0, -1, 0};
    static constexpr int32_t kDr[4] = {0, 1, 0, -1};
    if (width_ == 0 || height_ == 0) {
        return;
    }
    int32_t c = std::clamp(x / 300, 0, width_ - 1);
    int32_t r = std::clamp(y / 300, 0, height_ - 1);
    int32_t prevC = -1;
    int32_t prevR = -1;
    const size_t start = out.size();
    // A chain visits each cell at most once more than its length allows: bound the walk by the grid.
    for (int32_t steps = 0; steps < cellCount(); ++steps) {
        bool moved = false;
        for (int32_t i = 0; i < 4 && !moved; ++i) {
            const int32_t nc = c + kDc[i];
            const int32_t nr = r + kDr[i];
            // A neighbour outside the grid is no chain cell (and no read of the layout).
            const bool inside = nc >= 0 && nr >= 0 && nc < layout_.width() && nr < layout_.height();
            // Only the cell just left is barred, which stops the walk from turning back. A closed
            // loop is therefore walked round until the step limit.
            if (inside && layout_.symbolAt(nc, nr) == 'b' && (nc != prevC || nr != prevR)) {
                out.push_back({tileCentre(nc), tileCentre(nr)});
                prevC = c;
                prevR = r;
                c = nc;
                r = nr;
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    // With three or more new points the first and the last are dropped: five become the middle
    // three, while two stay as they are. Points already in out before the call are not touched.
    if (out.size() - start >= 3) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(start));
        out.pop_back();
    }
}

// ---- view window ----

int32_t TileMap::reach(int32_t v, int32_t m, int32_t k, int32_t size, int32_t direction) const {
    if (v < m) {
        return m + direction * std::max(0, m - v - k);
    }
    if (v >= size - m) {
        // The + 1 makes both ends alike, as the last index is size - 1. With the same numbers v =
        // 59 shifts by 59 - 40 - 5 + 1 = 15, just as v = 0 does.
        return m - direction * std::max(0, v - (size - m) - k + 1);
    }
    return m;
}

int32_t TileMap::viewExtentLeft(int32_t viewerX) const {
    return reach(viewerX / 100, view_.horizontalReach, view_.horizontalSlack, subWidth(), -1);
}

int32_t TileMap::viewExtentRight(int32_t viewerX) const {
    return reach(viewerX / 100, view_.horizontalReach, view_.horizontalSlack, subWidth(), 1);
}

// For a mirrored viewer the top and bottom settings trade places. Reach and slack must be swapped
// together, here and in viewExtentBottom.
int32_t TileMap::viewExtentTop(int32_t viewerY, bool mirrored) const {
    const int32_t m = mirrored ? view_.reachTowardLastRow : view_.reachTowardRow0;
    const int32_t k = mirrored ? view_.slackTowardLastRow : view_.slackTowardRow0;
    return reach(viewerY / 100, m, k, subHeight(), -1);
}

int32_t TileMap::viewExtentBottom(int32_t viewerY, bool mirrored) const {
    const int32_t m = mirrored ? view_.reachTowardRow0 : view_.reachTowardLastRow;
    const int32_t k = mirrored ? view_.slackTowardRow0 : view_.slackTowardLastRow;
    return reach(viewerY / 100, m, k, subHeight(), 1);
}

// Extents count sub-tiles, hence the factor 100, while positions and margins are in units. Margins
// widen the window, and a point exactly on its edge is inside.
bool TileMap::isInViewWindow(int32_t viewerX, int32_t viewerY, int32_t x, int32_t y, int32_t marginX,
                             int32_t marginTop, int32_t marginBottom, bool mirrored) const {
    const int64_t left = static_cast<int64_t>(viewerX) - marginX - 100 * viewExtentLeft(viewerX);
    const int64_t right = static_cast<int64_t>(viewerX) + marginX + 100 * viewExtentRight(viewerX);
    const int64_t top = static_cast<int64_t>(viewerY) - marginTop - 100 * viewExtentTop(viewerY, mirrored);
    const int64_t bottom = static_cast<int64_t>(viewerY) + marginBottom + 100 * viewExtentBottom(viewerY, mirrored);
    return left <= x && x <= right && top <= y && y <= bottom;
}

// ---- line tests ----

void TileMap::obstacleBox(int32_t c, int32_t r, int32_t inset, bool (*extends)(const TileCell*), int32_t& left,
                          int32_t& top, int32_t& right, int32_t& bottom) const {
    left = extends(getCell(c - 1, r)) ? 300 * c - 1 : 300 * c + inset;
    right = extends(getCell(c + 1, r)) ? 300 * c + 301 : 300 * c + 300 - inset;
    top = extends(getCell(c, r - 1)) ? 300 * r - 1 : 300 * r + inset;
    bottom = extends(getCell(c, r + 1)) ? 300 * r + 301 : 300 * r + 300 - inset;
}

// Shared by the isLineClear variants, where the rule decides which tiles count as obstacles. An
// endpoint off the map makes the line not clear. Tiles are read directly, so a change counts at
// once, without waiting for the masks.
bool TileMap::lineClear(int32_t x0, int32_t y0, int32_t x1, int32_t y1, LineRule rule) const {
    if (!onMap(x0, width_) || !onMap(x1, width_) || !onMap(y0, height_) || !onMap(y1, height_)) {
        return false;
    }
    // Tests the tiles in the rectangle spanned by the two ends, not just those the line crosses;
    // segmentHitsBox settles the rest.
    const int32_t ca = std::min(x0 / 300, x1 / 300);
    const int32_t cb = std::max(x0 / 300, x1 / 300);
    const int32_t ra = std::min(y0 / 300, y1 / 300);
    const int32_t rb = std::max(y0 / 300, y1 / 300);
    for (int32_t c = ca; c <= cb; ++c) {
        for (int32_t r = ra; r <= rb; ++r) {
            const TileCell* cell = getCell(c, r);
            if (cell == nullptr || cell->tile == nullptr) {
                continue;
            }
            const TileKind& t = *cell->tile;
            bool obstacle = false;
            bool (*extends)(const TileCell*) = blocksLinesRule;
            switch (rule) {
            case LineRule::Lines: obstacle = t.blocksLines; break;
            case LineRule::SolidWalls:
                obstacle = t.isSolidWall();
                // Here a wall grows only toward other solid walls. The remaining rules grow a box
                // toward whatever blocks lines, even if that neighbour is no obstacle under the
                // rule itself.
                extends = solidWallRule;
                break;
            case LineRule::LowObstacles: obstacle = t.isLowObstacle(); break;
            case LineRule::IgnoringSpecial: obstacle = t.blocksLines && !t.isSpecialBlocking(); break;
            case LineRule::PlainWalls: obstacle = t.blocksLines && t.kindNumber <= 0; break;
            }
            if (!obstacle) {
                continue;
            }
            int32_t left, top, right, bottom;
            obstacleBox(c, r, t.lineInset, extends, left, top, right, bottom);
            if (segmentHitsBox(x0, y0, x1, y1, left, top, right, bottom)) {
                return false;
            }
        }
    }
    return true;
}

bool TileMap::isLineClear(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return lineClear(x0, y0, x1, y1, LineRule::Lines);
}
bool TileMap::isLineClearOfSolidWalls(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return lineClear(x0, y0, x1, y1, LineRule::SolidWalls);
}
bool TileMap::isLineClearOfLowObstacles(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return lineClear(x0, y0, x1, y1, LineRule::LowObstacles);
}
bool TileMap::isLineClearIgnoringSpecial(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return lineClear(x0, y0, x1, y1, LineRule::IgnoringSpecial);
}
bool TileMap::isLineClearOfPlainWalls(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return lineClear(x0, y0, x1, y1, LineRule::PlainWalls);
}

// True as soon as one of five lines is clear: to the point itself or to a point w units to its
// right, left, below or above.
bool TileMap::isLineClearToArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w) const {
    // The sum is made in 64 bits so that a large w cannot overflow. Clamping to the map matters
    // because lineClear refuses any end outside it.
    const auto cx = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 1, std::max(1, widthUnits() - 2))); };
    const auto cy = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 1, std::max(1, heightUnits() - 2))); };
    return isLineClear(x0, y0, x1, y1) || isLineClear(x0, y0, cx(int64_t{x1} + w), y1) ||
           isLineClear(x0, y0, cx(int64_t{x1} - w), y1) || isLineClear(x0, y0, x1, cy(int64_t{y1} + w)) ||
           isLineClear(x0, y0, x1, cy(int64_t{y1} - w));
}

// Returns the side code of the box struck closest to the start, or 0. out is written only on a
// hit, which findNearestObstacleHit depends on to recognise a miss. At equal distance the tile
// found first stays.
int32_t TileMap::findNearestLineHit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, IntPoint& out, bool includeLow,
                                    bool useInset, bool solidOnly, bool includeSpecial) const {
    const int32_t cx0 = x0 / 100 / 3;
    const int32_t cx1 = x1 / 100 / 3;
    const int32_t cy0 = y0 / 100 / 3;
    const int32_t cy1 = y1 / 100 / 3;
    // Compared with squared distances, so hits more than about 31,600 units from the start are not
    // reported.
    int64_t best = 999999999;
    int32_t result = 0;
    // One tile more on each side, because the boxes without inset reach 95 units into the
    // neighbouring tiles and can be struck by a line that never enters their own tile.
    const int32_t ca = std::max(std::min(cx0, cx1) - 1, 0);
    const int32_t cb = std::min(std::max(cx0, cx1) + 1, width_ - 1);
    const int32_t ra = std::max(std::min(cy0, cy1) - 1, 0);
    const int32_t rb = std::min(std::max(cy0, cy1) + 1, height_ - 1);
    for (int32_t c = ca; c <= cb; ++c) {
        for (int32_t r = ra; r <= rb; ++r) {
            const TileCell* cell = getCell(c, r);
            if (cell == nullptr || cell->tile == nullptr) {
                continue;
            }
            const TileKind& t = *cell->tile;
            // useInset switches between what blocks lines and what blocks movement. solidOnly
            // overrides both and makes includeLow irrelevant, but special blocking tiles still
            // need includeSpecial, as the next test shows.
            bool obstacle = solidOnly ? t.isSolidWall()
                                      : ((useInset ? t.blocksLines : t.blocksMovement) && (includeLow || !t.isLowObstacle()));
            if (t.isSpecialBlocking() && !includeSpecial) {
                obstacle = false;
            }
            if (!obstacle) {
                continue;
            }
            int32_t left, top, right, bottom;
            if (useInset) {
                obstacleBox(c, r, t.lineInset, blocksLinesRule, left, top, right, bottom);
            } else {
                // For movement the tile grows by 95 units on each side, whatever stands next to
                // it: column 2 covers 505 to 995.
                left = 300 * c - 95;
                right = 300 * c + 395;
                top = 300 * r - 95;
                bottom = 300 * r + 395;
            }
            IntPoint p;
            const int32_t side = segmentRectangleSide(x0, y0, x1, y1, left, top, right, bottom, p);
            if (side == 0) {
                continue;
            }
            const int64_t dx = static_cast<int64_t>(p.x) - x0;
            const int64_t dy = static_cast<int64_t>(p.y) - y0;
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                out = p;
                result = side;
            }
        }
    }
    return result;
}

// Asks whether b is visible from a. b is in view if it is off the map or its tile does not hide;
// otherwise the two tiles must be close enough. The tile under a plays no part beyond its
// position.
bool TileMap::isSeenAcrossHides(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t radius, bool circle) const {
    if (!onMap(bx, width_) || !onMap(by, height_)) {
        return true;
    }
    const TileCell* cell = getCell(bx / 300, by / 300);
    if (cell == nullptr || !cell->hides) {
        return true;
    }
    const int64_t dc = std::llabs(static_cast<int64_t>(bx / 300) - ax / 300);
    const int64_t dr = std::llabs(static_cast<int64_t>(by / 300) - ay / 300);
    if (dc > radius || dr > radius) {
        return false;
    }
    if (circle) {
        return static_cast<int64_t>(radius) * radius >= dc * dc + dr * dr;
    }
    // Within the square already tested, this removes just the four corners. With radius 2, an
    // offset of (2, 1) is seen (3 < 4) and (2, 2) is not. With radius 0 even the same tile fails
    // here, while the circle test accepts it.
    return dc + dr < 2 * static_cast<int64_t>(radius);
}

bool TileMap::isLineWalkable(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t stopShort, bool thick,
                             bool passLow) {
    return pathFinder_ ? pathFinder_->isLineWalkableSmall(x0, y0, x1, y1, stopShort, thick, passLow) : false;
}

// ---- changes ----

void TileMap::placeTile(const TileKind* kind, int32_t column, int32_t row, int32_t owner) {
    TileCell* cell = getCell(column, row);
    if (cell == nullptr || kind == nullptr) {
        return;
    }
    cell->setTile(kind);
    cell->owner = owner;
    // A cell is listed once however often it is built on; a second entry would make tick count
    // down its lifetime twice as fast.
    if (std::find(placedCells_.begin(), placedCells_.end(), cell) == placedCells_.end()) {
        placedCells_.push_back(cell);
    }
    changed_ = true;
}

// The cell is touched only after it was found in the list, so null or a cell that was never placed
// is ignored. The entry goes before restore() runs.
void TileMap::removePlacedCell(TileCell* cell) {
    const auto it = std::find(placedCells_.begin(), placedCells_.end(), cell);
    if (it == placedCells_.end()) {
        return;
    }
    placedCells_.erase(it);
    if (cell->baseTile != nullptr && cell->baseTile->restoresBase) {
        cell->restore();
    }
}

bool TileMap::isDestroyable(const TileCell* cell, int32_t mode) const {
    return cell != nullptr && cell->isDestroyable(mode);
}

// Not simply "no wall": a cell off the map is not free, and one without a tile is. blocksAt is its
// exact opposite.
bool TileMap::isFree(int32_t c, int32_t r) const {
    const TileCell* cell = getCell(c, r);
    return cell != nullptr && (cell->tile == nullptr || !cell->tile->blocksMovement);
}

bool TileMap::blocksAt(int32_t c, int32_t r) const {
    const TileCell* cell = getCell(c, r);
    return cell == nullptr || (cell->tile != nullptr && cell->tile->blocksMovement);
}

// The cell must not be null. Marks the masks as outdated without asking whether the tile blocked,
// and starts no passage repair, since fixPassages calls it from within one.
void TileMap::breakCell(TileCell* cell) {
    cell->destroy();
    changed_ = true;
}

// Breaks destructible and special blocking tiles whatever the mode is; mode is only passed on to
// the passage repair.
void TileMap::breakTile(int32_t column, int32_t row, int32_t mode) {
    TileCell* cell = getCell(column, row);
    if (cell == nullptr || cell->tile == nullptr || (!cell->tile->destructible && !cell->tile->isSpecialBlocking())) {
        return;
    }
    // Read before destroy(), which changes the tile. Losing a tile that did not block movement
    // opens no passage and leaves the masks right, so both steps are skipped.
    const bool blocked = cell->tile->blocksMovement;
    cell->destroy();
    if (blocked) {
        fixPassagesAround(column + row * width_, mode);
        changed_ = true;
    }
}

void TileMap::breakTilesInRadius(int32_t x, int32_t y, int32_t radius, int32_t mode) {
    // Enough tiles each way to cover the radius from any point within the tile: 700 units give 3.
    // The exact test below uses tile centres. Clamping to the map is why getCell needs no null
    // check in the loop.
    const int32_t e = radius / 300 + 1;
    std::vector<int32_t> noted;
    const int32_t ca = std::max(x / 300 - e, 0);
    const int32_t cb = std::min(x / 300 + e, width_ - 1);
    const int32_t ra = std::max(y / 300 - e, 0);
    const int32_t rb = std::min(y / 300 + e, height_ - 1);
    for (int32_t c = ca; c <= cb; ++c) {
        for (int32_t r = ra; r <= rb; ++r) {
            TileCell* cell = getCell(c, r);
            if (cell->tile == nullptr) {
                continue;
            }
            // Mode 0 breaks destructible tiles only; mode 1 special blocking ones too.
            const bool eligible = cell->tile->destructible || (mode != 0 && cell->tile->isSpecialBlocking());
            const int64_t dx = static_cast<int64_t>(tileCentre(c)) - x;
            const int64_t dy = static_cast<int64_t>(tileCentre(r)) - y;
            if (!eligible || dx * dx + dy * dy > static_cast<int64_t>(radius) * radius) {
                continue;
            }
            const bool blocked = cell->tile->blocksMovement;
            cell->destroy();
            if (blocked) {
                noted.push_back(c + r * width_);
                changed_ = true;
            }
        }
    }
    // Runs after all breaks. Inside the loop above, passages would be judged against walls that
    // this same call is about to remove, and extra walls could fall.
    for (const int32_t index : noted) {
        fixPassagesAround(index, mode);
    }
}

// Brings back emptied cells whose centre is within the radius and whose base is a real kind. With
// testOnly it answers at the first such cell and changes nothing, without trying whether restore()
// would succeed.
bool TileMap::restoreInRadius(int32_t x, int32_t y, int32_t radius, bool testOnly) {
    const int32_t e = radius / 300 + 1;
    bool any = false;
    const int32_t ca = std::max(x / 300 - e, 0);
    const int32_t cb = std::min(x / 300 + e, width_ - 1);
    const int32_t ra = std::max(y / 300 - e, 0);
    const int32_t rb = std::min(y / 300 + e, height_ - 1);
    for (int32_t c = ca; c <= cb; ++c) {
        for (int32_t r = ra; r <= rb; ++r) {
            TileCell* cell = getCell(c, r);
            if (!cell->empty || cell->baseTile == nullptr || cell->baseTile == kinds_->empty()) {
                continue;
            }
            const int64_t dx = static_cast<int64_t>(tileCentre(c)) - x;
            const int64_t dy = static_cast<int64_t>(tileCentre(r)) - y;
            if (dx * dx + dy * dy > static_cast<int64_t>(radius) * radius) {
                continue;
            }
            if (testOnly) {
                return true;
            }
            if (cell->restore()) {
                any = true;
                if (cell->baseTile->blocksMovement) {
                    changed_ = true;
                }
            }
        }
    }
    return any;
}

// Opens spots around a cell that are too tight to walk through, by breaking destroyable tiles up
// to radius + 1 tiles away. It works in three steps: diagonal contacts, corridors one tile wide,
// and map corners. Each break is visible to the checks after it, so the scan order affects which
// tiles fall. Returns whether anything broke.
bool TileMap::fixPassages(int32_t cellIndex, int32_t radius, int32_t mode) {
    if (width_ == 0 || cellIndex < 0 || cellIndex >= cellCount()) {
        return false;
    }
    const int32_t col = cellIndex % width_;
    const int32_t row = cellIndex / width_;
    const int32_t ca = std::max(col - radius - 1, 0);
    const int32_t cb = std::min(col + radius + 1, width_ - 1);
    const int32_t ra = std::max(row - radius - 1, 0);
    const int32_t rb = std::min(row + radius + 1, height_ - 1);
    bool broke = false;
    // Returns true on success, so the || chains below stop at the first tile that breaks and each
    // check opens one tile at most.
    const auto tryBreak = [&](int32_t c, int32_t r) {
        TileCell* cell = getCell(c, r);
        if (isDestroyable(cell, mode)) {
            breakCell(cell);
            broke = true;
            return true;
        }
        return false;
    };
    // Diagonal contacts.
    for (int32_t c = ca; c <= cb; ++c) {
        for (int32_t r = ra; r <= rb; ++r) {
            if (!isDestroyable(getCell(c, r), mode)) {
                continue;
            }
            const int32_t dc[4] = {-1, 1, -1, 1};
            const int32_t dr[4] = {-1, -1, 1, 1};
            for (int32_t i = 0; i < 4; ++i) {
                const int32_t nc = c + dc[i];
                const int32_t nr = r + dr[i];
                // blocksAt also says true off the map, so the null test is needed to keep the
                // border from counting as a diagonal contact.
                if (getCell(nc, nr) == nullptr || !blocksAt(nc, nr)) {
                    continue;
                }
                // Two blocking cells touch only at a corner when both cells they share are free.
                // With walls at (4, 4) and (5, 5) and free cells at (4, 5) and (5, 4), the first
                // one breaks if it can.
                if (isFree(c, nr) && isFree(nc, r)) {
                    breakCell(getCell(c, r));
                    broke = true;
                    break;
                }
            }
        }
    }
    // Narrow passages.
    for (int32_t c = ca; c <= cb; ++c) {
        for (int32_t r = ra; r <= rb; ++r) {
            if (!isFree(c, r)) {
                continue;
            }
            const bool l = isFree(c - 1, r);
            const bool rr = isFree(c + 1, r);
            // The cell is part of a horizontal way. It is wide enough if the row above or the row
            // below is free along the same stretch; if neither is, one tile is broken, trying the
            // row above first. The vertical check below does the same with columns.
            if (l || rr) {
                const bool above = isFree(c, r - 1) && (!l || isFree(c - 1, r - 1)) && (!rr || isFree(c + 1, r - 1));
                const bool below = isFree(c, r + 1) && (!l || isFree(c - 1, r + 1)) && (!rr || isFree(c + 1, r + 1));
                if (!above && !below) {
                    if (tryBreak(c, r - 1) || (l && tryBreak(c - 1, r - 1)) || (rr && tryBreak(c + 1, r - 1)) ||
                        tryBreak(c, r + 1) || (l && tryBreak(c - 1, r + 1)) || (rr && tryBreak(c + 1, r + 1))) {
                        // After a break the vertical check is skipped for this cell.
                        continue;
                    }
                }
            }
            const bool u = isFree(c, r - 1);
            const bool d = isFree(c, r + 1);
            if (u || d) {
                const bool leftOpen = isFree(c - 1, r) && (!u || isFree(c - 1, r - 1)) && (!d || isFree(c - 1, r + 1));
                const bool rightOpen = isFree(c + 1, r) && (!u || isFree(c + 1, r - 1)) && (!d || isFree(c + 1, r + 1));
                if (!leftOpen && !rightOpen) {
                    (void)(tryBreak(c - 1, r) || (u && tryBreak(c - 1, r - 1)) || (d && tryBreak(c - 1, r + 1)) ||
                           tryBreak(c + 1, r) || (u && tryBreak(c + 1, r - 1)) || (d && tryBreak(c + 1, r + 1)));
                }
            }
        }
    }
    // Corners.
    const bool corner = (col == 0 || col == width_ - 1) && (row == 0 || row == height_ - 1);
    const TileCell* self = getCell(col, row);
    // In a map corner there is no room on two sides, so once the corner cell is empty its three
    // neighbours are broken too, as far as they can be. On a map one tile wide col2 is off the
    // map, and tryBreak ignores it.
    if (corner && self->empty) {
        const int32_t col2 = col == 0 ? 1 : width_ - 2;
        const int32_t row2 = row == 0 ? 1 : height_ - 2;
        tryBreak(col, row2);
        tryBreak(col2, row);
        tryBreak(col2, row2);
    }
    return broke;
}

// Each repair can leave a new tight spot further out, so the search widens by one tile per pass
// for as long as passes break something, up to radius 9. The result tells only about the first
// pass.
bool TileMap::fixPassagesAround(int32_t cellIndex, int32_t mode) {
    const bool first = fixPassages(cellIndex, 0, mode);
    if (first) {
        for (int32_t radius = 1; radius <= 9 && fixPassages(cellIndex, radius, mode); ++radius) {
        }
    }
    return first;
}

// Closes gaps around (column, row) too small to be useful, and repeats this around every cell it
// fills. The first look places nothing on the start cell itself. Returns false for an unusable
// kind or a start off the map, and true otherwise, even if nothing was filled.
bool TileMap::fillGaps(const TileKind* kind, int32_t column, int32_t row, int32_t owner) {
    // More than a formality: a filled cell must read as blocked, or the same gap would be found
    // and pushed again without end.
    if (kind == nullptr || !kind->blocksMovement) {
        reportError(String("TileMap::fillGaps: the kind does not block movement; nothing filled"));
        return false;
    }
    if (getCell(column, row) == nullptr) {
        return false;
    }
    std::vector<int32_t> stack{column + row * width_};
    while (!stack.empty()) {
        const int32_t index = stack.back();
        stack.pop_back();
        const int32_t c = index % width_;
        const int32_t r = index / width_;
        bool b[5][5];
        for (int32_t dc = -2; dc <= 2; ++dc) {
            for (int32_t dr = -2; dr <= 2; ++dr) {
                // Off the map counts as blocked, so a gap of one tile toward the border is closed
                // as well: from column 1, column -1 is blocked, and column 0 is filled if free.
                b[dc + 2][dr + 2] = blocksAt(c + dc, r + dr);
            }
        }
        const auto B = [&](int32_t dc, int32_t dr) { return b[dc + 2][dr + 2]; };
        const auto fill = [&](int32_t dc, int32_t dr) {
            // Updating b along with the map lets the rules below see tiles filled a moment ago.
            // The rules call this only for cells that read as free, which are on the map, so the
            // pushed index is valid.
            placeTile(kind, c + dc, r + dr, owner);
            stack.push_back((c + dc) + (r + dr) * width_);
            b[dc + 2][dr + 2] = true;
        };
        // These four close a single free tile between the cell and a blocked one two tiles away in
        // a straight line.
        if (B(-2, 0) && !B(-1, 0)) fill(-1, 0);
        if (B(2, 0) && !B(1, 0)) fill(1, 0);
        if (B(0, -2) && !B(0, -1)) fill(0, -1);
        if (B(0, 2) && !B(0, 1)) fill(0, 1);
        // The same along the diagonals, but only if the straight cells two away are free;
        // otherwise the rules above have already closed that side.
        if (B(-2, -2) && !B(-1, -1) && !B(-2, 0) && !B(0, -2)) fill(-1, -1);
        if (B(2, -2) && !B(1, -1) && !B(0, -2) && !B(2, 0)) fill(1, -1);
        if (B(-2, 2) && !B(-1, 1) && !B(-2, 0) && !B(0, 2)) fill(-1, 1);
        if (B(2, 2) && !B(1, 1) && !B(2, 0) && !B(0, 2)) fill(1, 1);
        // Two blocked cells meeting at a corner with both shared cells free leave a diagonal slit;
        // filling the horizontal neighbour turns it into a solid joint.
        if (B(-1, -1) && !B(0, -1) && !B(-1, 0)) fill(-1, 0);
        if (B(1, -1) && !B(0, -1) && !B(1, 0)) fill(1, 0);
        if (B(-1, 1) && !B(-1, 0) && !B(0, 1)) fill(-1, 0);
        if (B(1, 1) && !B(1, 0) && !B(0, 1)) fill(1, 0);
    }
    return true;
}

void TileMap::markSubTile(int32_t sx, int32_t sy, int32_t value) {
    if (sx < 0 || sy < 0 || sx >= subWidth() || sy >= subHeight()) {
        return;
    }
    // Index, value and fresh flag are kept in three lists of equal length, so all three must grow
    // and shrink together.
    markIndices_.push_back(sx + sy * subWidth());
    markValues_.push_back(value);
    markFresh_.push_back(1);
}

void TileMap::markDisc(int32_t x, int32_t y, int32_t radius, int32_t value) {
    const int32_t cx = x / 100;
    const int32_t cy = y / 100;
    // A negative radius marks nothing; the walk covers only the part of the disc on the map.
    const int64_t g = radius / 100;
    if (g < 0) {
        return;
    }
    const int64_t i0 = std::max<int64_t>(int64_t{cx} - g, 0);
    const int64_t i1 = std::min<int64_t>(int64_t{cx} + g, int64_t{subWidth()} - 1);
    const int64_t j0 = std::max<int64_t>(int64_t{cy} - g, 0);
    const int64_t j1 = std::min<int64_t>(int64_t{cy} + g, int64_t{subHeight()} - 1);
    for (int64_t i = i0; i <= i1; ++i) {
        for (int64_t j = j0; j <= j1; ++j) {
            if ((cx - i) * (cx - i) + (cy - j) * (cy - j) <= g * g) {
                markSubTile(static_cast<int32_t>(i), static_cast<int32_t>(j), value);
            }
        }
    }
}

// Ages the marks by one step. New marks are appended, so those already aged form the front of the
// lists and can be cut off in one piece; the rest lose their fresh flag. A mark thus survives the
// first call after it was made and goes with the second.
void TileMap::compactMarks() {
    if (markIndices_.empty()) {
        return;
    }
    size_t p = 0;
    while (p < markFresh_.size() && markFresh_[p] == 0) {
        ++p;
    }
    std::fill(markFresh_.begin(), markFresh_.end(), 0);
    const auto n = static_cast<std::ptrdiff_t>(p);
    markIndices_.erase(markIndices_.begin(), markIndices_.begin() + n);
    markValues_.erase(markValues_.begin(), markValues_.begin() + n);
    markFresh_.erase(markFresh_.begin(), markFresh_.begin() + n);
}

// Reports marks that have been through one compactMarks, so a mark made during this tick shows up
// only after the next one. Marks whose value equals team are left out, and those with value -1
// reach any team other than -1.
void TileMap::collectAvoidMarks(int32_t team, std::vector<int32_t>& out) const {
    for (size_t i = 0; i < markIndices_.size(); ++i) {
        if (markFresh_[i] == 0 && markValues_[i] != team) {
            out.push_back(markIndices_[i]);
        }
    }
}

// Coordinates are sub-tiles, and x1 and y1 are exclusive. The block goes into rectMask and works
// at once, without a rebuild, but tick clears it, so a lasting rectangle must be added again after
// each tick. Class 0 is not stopped, as the bits start at class 1.
void TileMap::addBlockRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (width_ == 0 || height_ == 0) {
        return;
    }
    x0 = std::clamp(x0, 0, subWidth() - 1);
    x1 = std::clamp(x1, 0, subWidth() - 1);
    y0 = std::clamp(y0, 0, subHeight() - 1);
    y1 = std::clamp(y1, 0, subHeight() - 1);
    if (x0 >= x1 && y0 >= y1) {
        return; // empty both ways; a rectangle empty one way only is still listed (its clear covers its cells)
    }
    blockRects_.push_back({x0, y0, x1, y1});
    ++rectsAdded_;
    for (int32_t x = x0; x < x1; ++x) {
        for (int32_t y = y0; y < y1; ++y) {
            markSubTile(x, y, -1);
            blockSubTile(1, x, y, false, false, true);
        }
    }
}

// Clears the mask of whole tiles, so a rectangle touching part of a tile frees all of it.
// Rectangles added since the last call stay listed for one more round: with two old and one new,
// the list shrinks from three to one, and the next call drops that one.
void TileMap::clearBlockRects() {
    for (const IntRect& rect : blockRects_) {
        for (int32_t c = rect.x0 / 3; c <= rect.x1 / 3; ++c) {
            for (int32_t r = rect.y0 / 3; r <= rect.y1 / 3; ++r) {
                if (TileCell* cell = getCell(c, r)) {
                    cell->rectMask = 0;
                }
            }
        }
    }
    const auto n = static_cast<std::ptrdiff_t>(blockRects_.size()) - rectsAdded_;
    if (n > 0) {
        blockRects_.erase(blockRects_.begin(), blockRects_.begin() + n);
    }
    rectsAdded_ = 0;
}

// Appends without looking for an earlier entry, so a cell can appear several times, in the order
// of its changes. putChangedCell keeps one entry by overwriting the value instead.
void TileMap::queueTileChange(int32_t column, int32_t row, int32_t value) {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) {
        return;
    }
    changedIndices_.push_back(column + row * width_);
    changedValues_.push_back(value);
    changedMarks_.push_back(1);
}

void TileMap::putChangedCell(int32_t column, int32_t row, int32_t value) {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) {
        return;
    }
    const int32_t index = column + row * width_;
    const auto found = std::find(changedIndices_.begin(), changedIndices_.end(), index);
    if (found != changedIndices_.end()) {
        // Only the value changes; the entry keeps its place and its mark.
        changedValues_[static_cast<size_t>(found - changedIndices_.begin())] = value;
        return;
    }
    changedIndices_.push_back(index);
    changedValues_.push_back(value);
    changedMarks_.push_back(1);
}

// One step for a single cell: count down its lifetime, mark the surroundings of a hazard and let
// an emptied tile grow back. An expired lifetime is only counted here; tick acts on it, and only
// for placed cells.
void TileMap::tickCell(TileCell& cell, const BattleObjectManager* objects) {
    if (cell.tile != nullptr && cell.tile->lifetimeTicks >= 1) {
        --cell.lifetimeLeft;
    }
    if (cell.hazard >= 1) {
        markDisc(tileCentre(cell.column), tileCentre(cell.row), 300, -1);
    }
    if (cell.regrows && cell.empty) {
        --cell.regrowTicks;
        // While something is in the way the counter stays at 0 or below, so the test is repeated
        // each tick and the tile returns on the first one with room.
        if (cell.regrowTicks <= 0) {
            bool blocked = false;
            // Only a tile that blocks movement could trap someone, so other kinds grow back
            // without looking at the characters.
            if (cell.baseTile != nullptr && cell.baseTile->blocksMovement && objects != nullptr) {
                const int64_t cx = tileCentre(cell.column);
                const int64_t cy = tileCentre(cell.row);
                for (GameObject* object : objects->objects()) {
                    // Depends on the characters, type 0, standing first in the list: the scan ends
                    // at the first other object. The cast below is valid only after this test.
                    if (object->objectType() != 0) {
                        break;
                    }
                    const auto* ch = static_cast<const CharacterObject*>(object);
                    if (!ch->isAlive()) {
                        continue;
                    }
                    const int64_t dx = ch->x - cx;
                    const int64_t dy = ch->y - cy;
                    bool nearDestination = false;
                    if (!ch->pathX.empty()) {
                        const int64_t px = ch->pathX.front() - cx;
                        const int64_t py = ch->pathY.front() - cy;
                        // Below 90001 means at most 300 units, as 300 squared is 90000. Looking at
                        // the first path point keeps the tile from growing where a character is
                        // heading.
                        nearDestination = px * px + py * py < 90001;
                    }
                    // A living character in a dash holds the tile back wherever it is on the map.
                    if (ch->inDash || dx * dx + dy * dy < 90001 || nearDestination) {
                        blocked = true;
                        break;
                    }
                }
            }
            if (!blocked) {
                cell.setTile(cell.baseTile);
            }
        }
    }
    cell.rectMask = 0;
}

// A second regrow clock, in seconds, for cells flagged openSpecial; tickCell counts ticks in a
// field of its own. The listener may be null, and it hears of a cell after the tile is back.
void TileMap::updateRegrowTimers(TileListener* listener, float seconds) {
    for (TileCell& cell : cells_) {
        if (!cell.openSpecial || !cell.regrows || !cell.empty) {
            continue;
        }
        cell.regrowSecondsLeft -= seconds;
        if (!(cell.regrowSecondsLeft > 0.0f)) { // a NaN frame time ends the wait too
            cell.regrowSecondsLeft = 0.0f;
            cell.setTile(cell.baseTile);
            if (listener != nullptr) {
                listener->tileRestored(cell.column, cell.row);
            }
        }
    }
}

void TileMap::tick(const BattleObjectManager* objects) {
    // Both clean-ups come before the cells tick. Hazard cells add marks below, and running
    // compactMarks after them would age those marks at once.
    clearBlockRects();
    compactMarks();
    for (TileCell* cell : specialCells_) {
        tickCell(*cell, objects);
    }
    // Runs by index because breakTile can shorten placedCells_ during the loop, which would break
    // an iterator.
    for (size_t i = 0; i < placedCells_.size(); ++i) {
        TileCell* cell = placedCells_[i];
        tickCell(*cell, objects);
        const int32_t index = cell->column + cell->row * width_;
        const bool noBuild = std::find(noBuildCells_.begin(), noBuildCells_.end(), index) != noBuildCells_.end();
        // lifetimeTicks has to be tested as well, since tickCell counts down timed kinds only;
        // lifetimeLeft says nothing about the others.
        const bool expired = cell->tile != nullptr && cell->tile->lifetimeTicks > 0 && cell->lifetimeLeft <= 0;
        if (noBuild || expired) {
            // A break takes the cell out of the list: the next cell moves into this position and waits
            // for the next update.
            breakTile(cell->column, cell->row, 1);
        }
    }
    // However many tiles changed since the last tick, the masks are rebuilt once, at the end, so
    // they include the breaks made just above.
    if (changed_) {
        rebuildMasks();
        changed_ = false;
    }
}

// Finds where a segment crosses the border frame. Sides are tried top, left, bottom, right, and
// the first crossing is returned, not the nearest. On a miss out becomes (0, 0), so the returned
// code has to be checked, not the point.
int32_t borderHit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileMap& map, bool inner, IntPoint& out) {
    const int32_t w = map.widthUnits();
    const int32_t h = map.heightUnits();
    // The outer value goes with the boxes findNearestLineHit grows by 95: such a box at column -1
    // would end at -300 + 395 = 95, and the frame stands one unit further in.
    const int32_t left = inner ? 1 : 96;
    const int32_t top = inner ? 1 : 96;
    const int32_t right = inner ? w - 2 : w - 97;
    const int32_t bottom = inner ? h - 2 : h - 97;
    struct Side {
        int32_t ax, ay, bx, by, code;
    };
    const Side sides[4] = {
        {left, top, right, top, 4},
        {left, top, left, bottom, 2},
        {left, bottom, right, bottom, 1},
        {right, top, right, bottom, 3},
    };
    for (const Side& side : sides) {
        IntPoint p;
        if (segmentIntersection(x0, y0, x1, y1, side.ax, side.ay, side.bx, side.by, p)) {
            out = p;
            return side.code;
        }
    }
    out = {0, 0};
    return 0;
}

// Combines tiles and border and returns the side code of the nearer hit, with its point in out.
// out must come in with x = -1: findNearestLineHit leaves it alone on a miss, and that is how a
// missing tile hit is recognised. With no hit at all the result is 0.
int32_t findNearestObstacleHit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileMap& map, IntPoint& out,
                               bool includeLow, bool useInset, bool solidOnly, bool includeSpecial) {
    const int32_t t = map.findNearestLineHit(x0, y0, x1, y1, out, includeLow, useInset, solidOnly, includeSpecial);
    IntPoint p;
    const int32_t b = borderHit(x0, y0, x1, y1, map, useInset, p);
    const bool tilePoint = out.x != -1;
    const bool borderPoint = b != 0;
    if (!tilePoint && borderPoint) {
        out = p;
        return b;
    }
    if (tilePoint && !borderPoint) {
        return t;
    }
    if (!tilePoint) {
        return 0;
    }
    const int64_t dt = (int64_t{out.x} - x0) * (int64_t{out.x} - x0) + (int64_t{out.y} - y0) * (int64_t{out.y} - y0);
    const int64_t db = (int64_t{p.x} - x0) * (int64_t{p.x} - x0) + (int64_t{p.y} - y0) * (int64_t{p.y} - y0);
    // At equal distance the border wins.
    if (dt < db) {
        return t;
    }
    out = p;
    return b;
}

// Tests the line together with a parallel one about 50 units to either side, and lets the majority
// choose the side code: the centre's code stands unless both outer lines agree on another. out is
// the point of the centre line in each case, and must come in with x = -1 here too.
int32_t findNearestObstacleHitWide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileMap& map, IntPoint& out,
                                   bool includeLow, bool useInset, bool solidOnly, bool includeSpecial) {
    const int32_t px = fixedRotateSecond(x1 - x0, y1 - y0, 90);
    const int32_t py = fixedRotate(x1 - x0, y1 - y0, 90);
    const int32_t length = approxLength(px, py);
    int32_t ox = px;
    int32_t oy = py;
    // Guards the division for a line without length, whose offsets are then used unscaled.
    if (length >= 1) {
        ox = static_cast<int32_t>(int64_t{px} * 50 / length);
        oy = static_cast<int32_t>(int64_t{py} * 50 / length);
    }
    const int32_t t = findNearestObstacleHit(x0, y0, x1, y1, map, out, includeLow, useInset, solidOnly, includeSpecial);
    IntPoint s{-1, -1};
    const int32_t u = findNearestObstacleHit(x0 + ox, y0 + oy, x1 + ox, y1 + oy, map, s, includeLow, useInset, solidOnly,
                                             includeSpecial);
    // Two equal codes already decide the vote, so the third line is not needed.
    if (u == t) {
        return t;
    }
    const int32_t w = findNearestObstacleHit(x0 - ox, y0 - oy, x1 - ox, y1 - oy, map, s, includeLow, useInset, solidOnly,
                                             includeSpecial);
    return w == u ? u : t;
}

namespace {

// A cell stops a wall edge when it is missing, or blocks lines without being special blocking.
bool stopsEdge(const TileCell* cell) {
    return cell == nullptr || (cell->tile != nullptr && cell->tile->blocksLines && !cell->tile->isSpecialBlocking());
}

// 2 when the cell beyond stops, else 1 when the cell beside is missing or a plain line blocker, else 0.
int32_t edgeExtension(const TileCell* beyond, const TileCell* beside) {
    if (stopsEdge(beyond)) {
        return 2;
    }
    return stopsEdge(beside) ? 1 : 0;
}

} // namespace

// Builds the line along one side of a cell: 0 left, 1 right, 2 top, 3 bottom. False means that
// side is not a valid number or the neighbour there also stops, so no edge is exposed; start and
// end are then left unwritten. The given ends must run top to bottom or left to right, as the
// lengthening assumes that order.
bool buildWallEdgeLine(const TileMap& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t extend, int32_t side,
                       int32_t column, int32_t row, IntPoint& start, IntPoint& end) {
    const int32_t nc = side == 0 ? column - 1 : side == 1 ? column + 1 : column;
    const int32_t nr = side == 2 ? row - 1 : side == 3 ? row + 1 : row;
    if (side < 0 || side > 3 || stopsEdge(map.getCell(nc, nr))) {
        return false;
    }
    int32_t l = 0, g = 0, h = 0, f = 0;
    // Each end grows by extend times 0, 1 or 2, depending on what stands past it. On the left side
    // with extend 10, a stopping cell diagonally above moves the start up by 20, and a wall
    // directly below the cell alone moves the end down by 10.
    if (side <= 1) {
        l = edgeExtension(map.getCell(nc, row - 1), map.getCell(column, row - 1));
        g = edgeExtension(map.getCell(nc, row + 1), map.getCell(column, row + 1));
    } else {
        h = edgeExtension(map.getCell(column - 1, nr), map.getCell(column - 1, row));
        f = edgeExtension(map.getCell(column + 1, nr), map.getCell(column + 1, row));
    }
    start = {x0 - extend * h, y0 - extend * l};
    end = {x1 + extend * f, y1 + extend * g};
    return true;
}

// Replaces the whole object, so pointers to the old map or its cells end here. release() is called
// by hand because the defaulted destructor does not run it. The new map also picks up fresh view
// settings.
void TileMapHolder::resetBlank(const TileKindSet& kinds, int32_t width, int32_t height) {
    if (map_) {
        map_->release();
    }
    map_ = std::make_unique<TileMap>();
    map_->initBlank(kinds, width, height);
}

} // namespace ql
