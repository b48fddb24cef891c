#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "battle/BattleGeometry.h"
#include "battle/MapLayout.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "core/MulDiv.h"

// The arena of one battle: a grid of cells 300 units a side, each split into 3 x 3 sub-tiles of 100
// units. Answers the ground questions of the simulation (which sub-tiles a mover of a size class may
// enter, teleporter partners, route waypoints, the view window of a viewer, straight-line tests) and
// carries the changes of the ground during a battle (broken, regrown and placed tiles, avoid marks,
// blocking rectangles), applied once per tick by tick(). Integer arithmetic only; main thread only.

namespace ql {

class BattleObjectManager;
class PathFinder;

// The six reaches of a viewer's window, in sub-tiles (game configuration).
struct ViewWindowSettings {
    int32_t horizontalReach = 43;
    int32_t reachTowardRow0 = 30;
    int32_t reachTowardLastRow = 30;
    int32_t horizontalSlack = 6;
    int32_t slackTowardLastRow = 6;
    int32_t slackTowardRow0 = 6;
};
ViewWindowSettings& viewWindowSettings();
// Copies the six reaches from the first six int constants of table 3 into viewWindowSettings() (every
// TileMap does so when it is made); without a loaded table 3 the values stay as they are.
void loadViewWindowSettings();

// Told of a cell that the presentation's regrowth showed again, so that the view redraws it.
class TileListener {
public:
    virtual ~TileListener() = default;
    virtual void tileRestored(int32_t column, int32_t row) = 0;
};

class TileMap {
public:
    TileMap();
    ~TileMap();
    TileMap(const TileMap&) = delete;
    TileMap& operator=(const TileMap&) = delete;

    // A blank width x height map of the empty kind (sizes clamped to 0..MapLayout::kMaxSide).
    void initBlank(const TileKindSet& kinds, int32_t width, int32_t height);
    // Builds the map from a layout text and its route layer texts (one per 'Q' of the layout, the rest
    // ignored; one that holds no rows is dropped). A layout's faults never refuse it (see
    // MapLayout::parseShifted; a clipped grid is reported); false, with the error reported and the map
    // left blank 0 x 0, only when the text holds no rows. The no-build cells are listed column by column.
    bool load(const TileKindSet& kinds, std::string_view layoutText, const std::vector<std::string_view>& layers,
              int32_t gameMode);
    // Frees everything; the sizes become 0.
    void release();
    // Frees the route layers: their layouts and their waypoint lists (routeCount becomes 0); the cells stay.
    void clearRouteLayers();

    // ---- sizes and cells ----
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t widthUnits() const { return width_ * 300; }
    int32_t heightUnits() const { return height_ * 300; }
    int32_t subWidth() const { return width_ * 3; }
    int32_t subHeight() const { return height_ * 3; }
    int32_t cellCount() const { return width_ * height_; }
    TileCell* getCell(int32_t column, int32_t row);
    const TileCell* getCell(int32_t column, int32_t row) const;
    TileCell* cellAtIndex(int32_t index);
    const TileCell* cellAtIndex(int32_t index) const;
    // The cell nearest the logic point (x, y), 300 units a tile: a point off the map is clamped onto its
    // edge cells; null only for an empty map.
    TileCell* cellAtUnits(int32_t x, int32_t y);
    const TileCell* cellAtUnits(int32_t x, int32_t y) const;
    // The cell holding the logic point (x, y), 300 units a tile, rounded down so that points left of or
    // above the map fall outside it; null outside the map. (cellAtUnits instead clamps the point in.)
    const TileCell* cellUnderPoint(int32_t x, int32_t y) const;
    const TileKindSet* kinds() const { return kinds_; }
    const MapLayout& layout() const { return layout_; }
    // The loaded layout's extras (its row's column 2), kept with the layout until the next load.
    void setLayoutExtras(std::vector<MapLayoutExtra> extras) { layout_.setExtras(std::move(extras)); }
    PathFinder* pathFinder() { return pathFinder_.get(); }
    bool hasF() const { return hasF_; }

    // ---- sub-tiles ----
    bool isSubTileFree(int32_t sizeClass, int32_t sx, int32_t sy, bool passLow, bool passSpecial) const;
    int32_t subTileCost(int32_t sizeClass, int32_t sx, int32_t sy, bool passLow, bool passSpecial) const;
    void blockSubTile(int32_t sizeClass, int32_t sx, int32_t sy, bool low, bool special, bool rect);
    void rebuildMasks();
    bool findNearestFreeSubTile(int32_t sizeClass, int32_t sx, int32_t sy, int32_t targetX, int32_t targetY,
                                IntPoint& out, const std::vector<int32_t>* excluded);

    // ---- teleporters, routes, special queries ----
    void pairTeleporters();
    const IntPoint* findTeleportPartner(int32_t column, int32_t row) const;
    const std::vector<IntPoint>& teleporterPairs() const { return teleporters_; }
    int32_t routeCount() const { return static_cast<int32_t>(routes_.size()); }
    const std::vector<IntPoint>& route(int32_t layer) const;
    const std::vector<int32_t>& noBuildCells() const { return noBuildCells_; }
    int32_t countSolidDestructibleWalls() const;
    // True only for number 17 and the second cached kind, when a cell of that kind lies closer than
    // `distance` cells to (column, row).
    bool isSpecialTileNear(const TileKind* kind, int32_t column, int32_t row, int32_t distance, int32_t number) const;
    bool isNearLowObstacle(int32_t x, int32_t y) const;
    // The centres of the chain of 'b' cells starting next to the cell under (x, y) (ends trimmed when
    // three or more).
    void traceTileChain(int32_t x, int32_t y, std::vector<IntPoint>& out) const;

    // ---- view window ----
    int32_t viewExtentLeft(int32_t viewerX) const;
    int32_t viewExtentRight(int32_t viewerX) const;
    int32_t viewExtentTop(int32_t viewerY, bool mirrored) const;
    int32_t viewExtentBottom(int32_t viewerY, bool mirrored) const;
    // The same reaches in units (x 100).
    int32_t viewExtentLeftUnits(int32_t viewerX) const { return 100 * viewExtentLeft(viewerX); }
    int32_t viewExtentRightUnits(int32_t viewerX) const { return 100 * viewExtentRight(viewerX); }
    int32_t viewExtentTopUnits(int32_t viewerY, bool mirrored) const { return 100 * viewExtentTop(viewerY, mirrored); }
    int32_t viewExtentBottomUnits(int32_t viewerY, bool mirrored) const {
        return 100 * viewExtentBottom(viewerY, mirrored);
    }
    bool isInViewWindow(int32_t viewerX, int32_t viewerY, int32_t x, int32_t y, int32_t marginX, int32_t marginTop,
                        int32_t marginBottom, bool mirrored) const;

    // ---- line tests ----
    bool isLineClear(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    bool isLineClearOfSolidWalls(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    bool isLineClearOfLowObstacles(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    bool isLineClearIgnoringSpecial(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    bool isLineClearOfPlainWalls(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    bool isLineClearToArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w) const;
    int32_t findNearestLineHit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, IntPoint& out, bool includeLow,
                               bool useInset, bool solidOnly, bool includeSpecial) const;
    bool isSeenAcrossHides(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t radius, bool circle) const;
    bool isLineWalkable(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t stopShort, bool thick, bool passLow);

    // ---- changes ----
    void placeTile(const TileKind* kind, int32_t column, int32_t row, int32_t owner);
    void removePlacedCell(TileCell* cell);
    void breakTile(int32_t column, int32_t row, int32_t mode);
    // Breaks the tiles whose cell centre lies within radius units of (x, y): in mode 0 destructible tiles,
    // in mode 1 special blocking ones too; then the passage fix runs around each broken blocker.
    void breakTilesInRadius(int32_t x, int32_t y, int32_t radius, int32_t mode);
    bool restoreInRadius(int32_t x, int32_t y, int32_t radius, bool testOnly);
    bool fixPassages(int32_t cellIndex, int32_t radius, int32_t mode);
    bool fixPassagesAround(int32_t cellIndex, int32_t mode);
    // Fills the gaps next to (column, row) with a blocking kind; a kind that does not block movement is
    // refused (it could never end the fill).
    bool fillGaps(const TileKind* kind, int32_t column, int32_t row, int32_t owner);
    void markSubTile(int32_t sx, int32_t sy, int32_t value);
    void markDisc(int32_t x, int32_t y, int32_t radius, int32_t value);
    void compactMarks();
    void collectAvoidMarks(int32_t team, std::vector<int32_t>& out) const;
    void addBlockRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void clearBlockRects();
    // Queues a change of one tile for the caller that applies queued changes; outside the grid nothing.
    void queueTileChange(int32_t column, int32_t row, int32_t value);
    // Puts a cell in the changed-cells list with its value: an entry of the same cell takes the value,
    // else it is appended; outside the grid nothing.
    void putChangedCell(int32_t column, int32_t row, int32_t value);
    // The presentation's regrowth of open special cells by frame time: each cell that came back is told to
    // the listener (may be null), in cell order. Not part of the simulation (the battle's own regrowth is
    // tick()).
    void updateRegrowTimers(TileListener* listener, float seconds);
    // The once-per-tick update (objects may be null: nothing stands in the way of regrowth then).
    void tick(const BattleObjectManager* objects);

    const std::vector<TileCell*>& placedCells() const { return placedCells_; }
    const std::vector<IntRect>& blockRects() const { return blockRects_; }
    const std::vector<int32_t>& changedIndices() const { return changedIndices_; }
    const std::vector<int32_t>& changedValues() const { return changedValues_; }
    const std::vector<uint8_t>& changedMarks() const { return changedMarks_; }
    int32_t avoidMarkCount() const { return static_cast<int32_t>(markIndices_.size()); }
    bool isChanged() const { return changed_; }
    void setChanged() { changed_ = true; }

private:
    enum class LineRule { Lines, SolidWalls, LowObstacles, IgnoringSpecial, PlainWalls };
    bool lineClear(int32_t x0, int32_t y0, int32_t x1, int32_t y1, LineRule rule) const;
    void obstacleBox(int32_t c, int32_t r, int32_t inset, bool (*extends)(const TileCell*), int32_t& left,
                     int32_t& top, int32_t& right, int32_t& bottom) const;
    bool blocksAt(int32_t c, int32_t r) const;
    bool isDestroyable(const TileCell* cell, int32_t mode) const;
    bool isFree(int32_t c, int32_t r) const;
    void breakCell(TileCell* cell);
    void tickCell(TileCell& cell, const BattleObjectManager* objects);
    int32_t reach(int32_t v, int32_t m, int32_t k, int32_t size, int32_t direction) const;

    const TileKindSet* kinds_ = nullptr;
    std::vector<TileCell> cells_;
    std::vector<TileCell*> placedCells_;
    std::vector<TileCell*> specialCells_;
    std::vector<std::vector<IntPoint>> routes_;
    std::unique_ptr<PathFinder> pathFinder_;
    MapLayout layout_;
    std::vector<MapLayout> layerLayouts_;
    std::vector<int32_t> noBuildCells_;
    std::vector<IntPoint> teleporters_;
    std::vector<IntRect> blockRects_;
    int32_t rectsAdded_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool changed_ = false;
    bool hasF_ = false;
    std::vector<int32_t> markIndices_;
    std::vector<int32_t> markValues_;
    std::vector<uint8_t> markFresh_;
    std::vector<int32_t> changedIndices_;
    std::vector<int32_t> changedValues_;
    std::vector<uint8_t> changedMarks_;
    ViewWindowSettings view_;
};

// The wall edge along one side (0 left, 1 right, 2 toward row 0, 3 toward the last row) of cell (column,
// row), in world units before the view projects it: false when the neighbour on that side is missing or
// stops the edge; otherwise the ends (x0 - extend h, y0 - extend l) and (x1 + extend f, y1 + extend g), each
// end extended by 0, 1 or 2 steps by the cells around the corner.
bool buildWallEdgeLine(const TileMap& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t extend, int32_t side,
                       int32_t column, int32_t row, IntPoint& start, IntPoint& end);

// The segment against the border rectangle of the map (1 .. W - 2 by 1 .. H - 2 with `inner`, else
// 96 .. W - 97 by 96 .. H - 97, in units): sides tried top (4), left (2), bottom (1), right (3); the first
// crossed gives its code and the crossing in out; none gives 0 and out = (0, 0).
int32_t borderHit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileMap& map, bool inner, IntPoint& out);
// The nearer of the first tile hit and the border hit (out.x must be -1 on entry); 0 when neither.
int32_t findNearestObstacleHit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileMap& map, IntPoint& out,
                               bool includeLow, bool useInset, bool solidOnly, bool includeSpecial);
// The side that at least two of three parallel segments, 50 units apart, agree on.
int32_t findNearestObstacleHitWide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileMap& map, IntPoint& out,
                                   bool includeLow, bool useInset, bool solidOnly, bool includeSpecial);

// Whether a thing of the size class (1: 100 units, 2: 200 units) at the sub-tile (sx, sy) would touch a
// blocked sub-tile: kind 1 is walking (low obstacles block), any other kind passes low obstacles. A
// sub-tile outside the map counts as blocked.
bool isNearBlockedSubtile(int32_t sx, int32_t sy, int32_t kind, const TileMap& map, int32_t sizeClass);

// A tile map kept outside a battle (the map editing screen's): resetBlank releases and deletes the old map
// and makes a new blank one of the size. Never without a map once reset.
class TileMapHolder {
public:
    void resetBlank(const TileKindSet& kinds, int32_t width, int32_t height);
    TileMap* map() { return map_.get(); }
    const TileMap* map() const { return map_.get(); }

private:
    std::unique_ptr<TileMap> map_;
};

} // namespace ql
