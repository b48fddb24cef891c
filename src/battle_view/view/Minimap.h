#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// The arena minimap: a flat miniature of an arena's layout grid drawn from exports of the minimap clip
// file — a checkered floor, one symbol per special tile, the tiles themselves, team markers, the markers
// of the game mode and, in mode 26, the pieces of the track.
//
// Cell (c, r) sits at (cellSize x c, cellSize x (r - topSkip)); rows above topSkip (8 in mode 22, 4 in
// mode 23) and as many at the bottom are not drawn. Every symbol is made by the symbol maker from an
// export name (a missing export gives null and is skipped), scaled by symbolScale, placed and added as a
// child; the minimap owns them. Tile symbols start at scale 0 and pop in as a wave from the centre
// (update); marker symbols keep their size.

namespace ql {

class TileCodeGrid;
class TileMap;

// What a tile set (its table-47 row) gives the minimap: the export-name prefix of its tile symbols and the
// names of its mode symbols.
struct MinimapTileSet {
    String prefix;
    String centreSymbol; // mode 0 and mode 5 centre
    String modeSymbol;   // modes 2 and 8
    String sideSymbolA;  // mode 5, cell (6, 2)
    String sideSymbolB;  // mode 5, cell (6, 30)
};

class Table47Data;
// The minimap symbols a tile-set row names; all empty without a row.
MinimapTileSet minimapTileSetOf(const Table47Data* tileSet);

// Makes a new symbol of the clip file's export; null when the file has no such export.
using MinimapSymbolMaker = std::function<std::unique_ptr<DisplayObject>(const String& exportName)>;
// Makes the tile symbol of a cell that is not an 'a' kind (the shared tile symbol selector); may give null.
using MinimapTileSelector =
    std::function<std::unique_ptr<DisplayObject>(int32_t column, int32_t row, const TileCodeGrid& grid)>;

// The stored export names of the minimap clip file.
namespace minimap_exports {
inline constexpr const char kFloor[] = "minimap_floor";
inline constexpr const char kUpperSuffix[] = "_up";
inline constexpr const char kRightSuffix[] = "_right";
inline constexpr const char kTeamOneFirst[] = "minimap_team1";
inline constexpr const char kTeamOneSecond[] = "minimap_team1_b";
inline constexpr const char kTeamTwoMode7[] = "minimap_team2_mode7";
inline constexpr const char kTeamTwoMode10[] = "minimap_team2_mode10";
inline constexpr const char kTeamTwoMode18[] = "minimap_team2_mode18";
inline constexpr const char kTeamTwoOther[] = "minimap_team2";
inline constexpr const char kTrackStraight[] = "minimap_track_straight";
inline constexpr const char kTrackCorner[] = "minimap_track_corner";
inline constexpr const char kTrackEnd[] = "minimap_track_end";
inline constexpr const char kTrackCap[] = "minimap_track_cap";
inline constexpr const char kTrackTop[] = "_top";
inline constexpr const char kTrackBottom[] = "_bottom";
} // namespace minimap_exports

class ArenaMinimap : public Sprite {
public:
    ~ArenaMinimap() override;

    // Builds the minimap of `grid` (a layout of tile codes) for the game mode, pixelWidth x pixelHeight
    // pixels, with symbols of symbolSize pixels. A grid without cells gives an empty minimap.
    static std::unique_ptr<ArenaMinimap> create(const MinimapTileSet& tileSet, int32_t mode, const TileCodeGrid& grid,
                                                float pixelWidth, float pixelHeight, float symbolSize,
                                                const MinimapSymbolMaker& makeSymbol,
                                                const MinimapTileSelector& selectTile = {});

    // The pop-in animation, every frame while the popup shows.
    void update(float dt);

    const std::vector<DisplayObject*>& tileSymbols() const { return tileSymbols_; }
    const std::vector<DisplayObject*>& markerSymbols() const { return markerSymbols_; }
    float cellSize() const { return cellSize_; }
    float symbolScale() const { return symbolScale_; }
    int32_t topSkip() const { return topSkip_; }
    float timer() const { return timer_; }
    bool done() const { return done_ != 0; }

    // Rows not drawn at the top (and at the bottom) in the mode.
    static int32_t topSkipForMode(int32_t mode);

private:
    ArenaMinimap() = default;
    DisplayObject* place(const String& exportName, float x, float y, bool tile);
    DisplayObject* adopt(std::unique_ptr<DisplayObject> symbol, float x, float y, bool tile);
    void placeTrack(const TileCodeGrid& grid);

    std::vector<std::unique_ptr<DisplayObject>> owned_;
    std::vector<DisplayObject*> tileSymbols_;
    std::vector<DisplayObject*> markerSymbols_;
    MinimapSymbolMaker makeSymbol_;
    float cellSize_ = 0.0f;
    float symbolScale_ = 0.0f;
    int32_t layoutWidth_ = 0;
    int32_t layoutHeight_ = 0;
    float pixelWidth_ = 0.0f;
    float pixelHeight_ = 0.0f;
    int32_t topSkip_ = 0;
    float timer_ = -0.05f;
    float speed_ = 1.5f;
    uint8_t done_ = 0;
};

// Which half of the arena the track through (column, row) leads to: walks along 'b' cells (never back)
// to an '8' end; 1 when that end lies in the top half, 0 when not, -1 when no walk reaches an end.
int32_t trackSide(const TileCodeGrid& grid, int32_t column, int32_t row);

// The frame (1 to 8) of the map info popup that holds the minimap of the mode; `entryType` is the type of
// the map source's entry, `hasQ` whether the layout holds a 'Q' tile.
int32_t minimapFrameFor(int32_t mode, int32_t entryType, bool hasQ);

// The layout grid of a battle's map: every cell holds the symbol of the kind the layout gave it.
TileCodeGrid minimapGridOf(const TileMap& map);

// Symbols made from the exports of the main clip file (null where the file lacks the export).
MinimapSymbolMaker mainClipMinimapSymbols();

// The shared tile symbol selector on the tile set's prefix (the tile clip file's connected pieces).
MinimapTileSelector tileGraphicMinimapSelector(const String& prefix);

// The minimap of a battle's map in the mode, pixelWidth wide (its height in proportion), from the main
// clip file and the tile selector, popped in at 60 frames a second (at most 600 frames); `frames` (may be
// null) receives the frames it took.
std::unique_ptr<ArenaMinimap> popInMapMinimap(const TileMap& map, int32_t mode, float pixelWidth, int32_t* frames,
                                              const Table47Data* tileSet = nullptr);

} // namespace ql
