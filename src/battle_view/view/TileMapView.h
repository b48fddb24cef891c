#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "ui/MeshShape.h"

// The one view of an arena's tile map, in a battle and in the map editor.
//
// A full build (buildForBattle / buildForEditor) visits every cell row by row and records the visual of
// each cell that shows one in the view's layer set (five layers: 0 base scenery, 1 and 2 cell visuals,
// 3 decorations and cell visuals, 4 conditional scenery, with a slot per cell), then adds the
// environment models named by the arena's tile-set row (table 47) around the map. Until the models are
// loaded into the 3-D layers the same cells are drawn as flat quads in world-layer units (a tile is
// 300 x 0.16 wide and 300 x 0.12 high): the floor in one quad, then one quad per tile that is not floor,
// coloured by what the tile does.
//
// Where the map lies on the screen (an offset and a scale in points per tile) and the conversions between
// screen points and map units (300 units a tile). Positions outside the map are clamped to
// 1 … tiles × 300 − 2 on each axis, so that a touch beside the map edits its edge.
//
// Its 3-D camera looks at the focus position (logic units) from a fixed pitch through a perspective of 15
// degrees on the 1024 x 576 reference screen, widened on screens taller than 16:9 so that the horizontal
// extent stays; worldToScreen places 2D elements over logic positions through it.

namespace ql {

class BatchRenderer;
class Table27Data;
class Table47Data;
class TileMap;
struct TileKind;

// One visual the view placed: a model at a logic position (units) turned by whole degrees, in a layer.
// Cell visuals know their cell; environment models have column and row -1.
struct TileMapVisual {
    String model;
    String part; // the one part shown (empty: every part)
    String partsEndingWith; // when set: only the parts whose names end with it are shown
    const TileKind* kind = nullptr; // the kind the cell held when the visual was made
    // The display set the visual shows: 1 as built, 0 destroyed (sets 2 to 4 are the layer set's).
    int32_t displaySet = 1;
    int32_t layer = 3;
    int32_t column = -1;
    int32_t row = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t rotation = 0;
    bool detail = true;
    bool registered = false;
    bool marker = false; // the editor's empty-cell marker
    std::vector<String> alsoShown; // parts shown besides `part`
    String hiddenPrefix; // when set: the parts whose names begin with it are hidden
    bool held = false; // stopped at the start of its animation
    bool playing = false;
    float loopStart = -1.0f; // the loop range of its animation (-1: the whole animation)
    float loopEnd = -1.0f;
    uint32_t elementColour = 0; // when set: the colour of the second element of its first part (ARGB)
    // What the per-frame tinting sets: shown or not, the animation time, the lit state and the colour
    // transform (multiply and add, red, green, blue, 0 to 255).
    bool visible = true;
    float time = 0.0f;
    bool lit = true;
    std::array<int32_t, 3> multiply{255, 255, 255};
    std::array<int32_t, 3> add{0, 0, 0};

    void setTint(const std::array<int32_t, 3>& times, const std::array<int32_t, 3>& plus) {
        multiply = times;
        add = plus;
    }
};

// The view's layer set: five layers of visuals and a slot per cell (the index of the cell's visual in
// its layer, -1 when the cell shows nothing).
class CellStore {
public:
    static constexpr int32_t kLayerCount = 5;
    struct Slot {
        int32_t layer = -1;
        int32_t index = -1;
    };

    // Clears every layer and gives the map width × height empty slots (negative sizes: none).
    void resize(int32_t width, int32_t height);
    // Appends a visual to its layer (layers outside 0..4 go to layer 3) and, when it has a cell inside the
    // map, records it in that cell's slot (a later visual on the same cell replaces the earlier one).
    void place(const TileMapVisual& visual);
    // The visual of a cell; null outside the map or when the cell shows nothing.
    const TileMapVisual* cellVisual(int32_t column, int32_t row) const;
    TileMapVisual* cellVisual(int32_t column, int32_t row);
    // The lit state of the cell's visual (nothing outside the map or on a cell without one).
    void setCellLit(int32_t column, int32_t row, bool lit);
    // The cell's visual switches to display set 0 … 4; false when nothing changed (no visual, a set out of
    // range, or the set already shown).
    bool setCellDisplaySet(int32_t column, int32_t row, int32_t set);
    // Removes the cell's visual from its layer (the later entries move down) and indexes the cells again;
    // false when the cell had none.
    bool removeCellVisual(int32_t column, int32_t row);
    const std::vector<TileMapVisual>& layer(int32_t kind) const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t visualCount() const;

private:
    void rebuildCellIndex();

    std::vector<TileMapVisual> layers_[kLayerCount];
    std::vector<Slot> slots_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// The home values the environment's rules read (values 17 and 75 of the home model, taken by every build
// while a home model exists and kept for the builds without one). Whether the map is shown turned round
// is the battle's `battleMirrored`.
struct TileMapViewSettings {
    int32_t homeValue17 = 0;
    int32_t homeValue75 = 0;
};
TileMapViewSettings& tileMapViewSettings();

class TileMapView : public MeshSprite {
public:
    static constexpr int32_t kUnitsPerTile = 300;
    static constexpr float kTileWidth = 48.0f;
    static constexpr float kTileHeight = 36.0f;
    static constexpr int32_t kMaxTiles = 128 * 128;
    // The separator of the model names in one environment text.
    static constexpr char kModelNameSeparator = ',';
    // The model the editor shows on an empty cell.
    static const String& emptyCellMarkerModel();

    explicit TileMapView(const TileMap* map = nullptr) : map_(map) {}
    void setMap(const TileMap* map) { map_ = map; }
    const TileMap* map() const { return map_; }
    // Screen points of the map's top-left corner, and points per tile (at least 1).
    void setPlacement(float left, float top, float pointsPerTile);
    // The map position under a screen point, clamped into the map; false without a map.
    bool screenToMap(float x, float y, int32_t& mapX, int32_t& mapY) const;
    // The cell of a map position (rounded down: positions left of or above the map give negative cells).
    static void cellOf(int32_t mapX, int32_t mapY, int32_t& column, int32_t& row) {
        column = mapX >= 0 ? mapX / kUnitsPerTile : -1 - (-1 - mapX) / kUnitsPerTile;
        row = mapY >= 0 ? mapY / kUnitsPerTile : -1 - (-1 - mapY) / kUnitsPerTile;
    }
    bool tileFlag = true; // tiles are drawn (the editor's view always shows them)
    // The orientation value of an edited cell (the editor's link of the cell; -1 when it has none).
    std::function<int32_t(int32_t column, int32_t row)> cellOrientation;
    int32_t orientationAt(int32_t column, int32_t row) const {
        return cellOrientation ? cellOrientation(column, row) : -1;
    }

    // Full builds from the map: every visual of the view is replaced. The editor's build skips 'y' cells
    // while the editor's game mode is 11 and marks empty cells when the view may be edited.
    void buildForBattle(const TileMap* map, const Table47Data* tileSetRow, bool viewOnly);
    void buildForEditor(const TileMap* map, const Table47Data* tileSetRow, bool viewOnly, int32_t gameMode);
    // The environment models of the tile-set row around the map (the last step of both builds).
    void buildEnvironment();
    // The visual of one cell with the caller's pre-set rotation, layer, size and flags (any may change);
    // false when the cell shows nothing.
    bool createCellVisual(const TileKind* kind, int32_t column, int32_t row, TileMapVisual& visual,
                          float& size) const;
    // The graphic kind whose cells join their neighbours (8-neighbour pieces on layer 1), and the prefix of
    // its part names.
    static const String& blobCategory();
    static const String& blobPartPrefix();
    // The name of the tile row whose cells show pieces of a path.
    static const String& pathKindName();
    // Follows the cells of the map built for a battle whose kind changed since: a destructible tile gone
    // shows its destroyed look, any other change gets the new kind's visual; the flat tiles are drawn
    // again when any cell changed. Returns the cells that changed.
    int32_t refreshChangedCells();
    // The destroyed look of the cell's visual: display set 0 and only its parts ending with the destroyed
    // suffix shown; false when the cell has no visual.
    bool showCellDestroyed(int32_t column, int32_t row);
    static const String& destroyedPartSuffix();
    // The text of a kind that chooses its visual (empty: the cell shows nothing).
    static const String& categoryText(const TileKind* kind);
    // The tile-set group letter (of Table47Data::tileGroupOf) whose models show the category; 0 when none.
    static char categoryGroup(const String& category);
    // The stored category texts and kind names that choose a cell's visual rule (see createCellVisual).
    static const String& objectCategory();
    static const String& registeredKindName();
    static const String& joinedKindName();

    // The editor's ghosts: up to kGhostCount picked tiles shown where the touch carries them, each with
    // its kind's visual at a position (units) and a height; hidden ghosts keep their place.
    static constexpr int32_t kGhostCount = 4;
    struct Ghost {
        bool exists = false;
        bool visible = false;
        TileMapVisual visual;
        float height = 0.0f;
    };
    // Makes ghost i (0 .. kGhostCount - 1; others: nothing) with the visual of the kind at the cell.
    void createGhost(int32_t i, const TileKind* kind, int32_t column, int32_t row);
    void moveGhost(int32_t i, float x, float y, float height);
    void setGhostVisible(int32_t i, bool visible);
    void removeGhost(int32_t i);
    // Ghost i; an empty one for an index out of range.
    const Ghost& ghost(int32_t i) const;

    const CellStore& layers() const { return layers_; }
    CellStore& layers() { return layers_; }
    const Table47Data* tileSetRow() const { return tileSetRow_; }
    bool viewOnly() const { return viewOnly_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // One bit per cell the last build visited.
    const std::vector<bool>& cellDirty() const { return cellDirty_; }
    int32_t wallTiles() const { return walls_; }
    int32_t otherTiles() const { return others_; }

    // Sets the camera up for the screen size (points) of the popup layer; whether the inverse exists.
    bool updateCamera();
    bool updateCamera(float width, float height);
    // The screen point of a logic position (y negated; behind the camera: on the border of the screen).
    void worldToScreen(int32_t x, int32_t y, int32_t z, float& px, float& py) const;
    // The same in the batch renderer's target (its size, scale and insets).
    void worldToBatchScreen(int32_t x, int32_t y, int32_t z, float& px, float& py, const BatchRenderer& batch) const;
    // Scene units per logic unit for a view scale s.
    static float unitsPerLogicX(float s) { return 6.25f / s; }
    static float unitsPerLogicY(float s) { return 8.333333f / s; }

    Matrix4 cameraProjection;
    Matrix4 cameraView;
    Matrix4 cameraViewProjection;
    Matrix4 cameraInverseViewProjection;
    Vector3 cameraEye;
    Vector3 cameraTarget;
    float pixelScale = 1.0f;
    float screenWidth = 1024.0f;
    float screenHeight = 576.0f;
    float zoom = 1.0f;
    const Vector2* focusObject = nullptr; // logic position followed; null: the map's origin
    float cameraPitchDegrees = 40.0f;
    bool cameraLocked = false;

    // ---- the battle's per-frame tile refresh (TileMapViewBattle.cpp) ----
    // The tile layer's colour eases toward dark (55, 55, 85 over 6 frames) while darkened, full colour
    // (255 over 40 frames) while playing, else a dim blue (140, 140, 255 over 10 frames); the add terms
    // ease toward 0. The pulse (pulse > 0) adds to the written red term. The sparkle counter restarts
    // with a period of 200 to 499 frames drawn from `random`, the highlight timer counts down, and the
    // cycling phase follows the battle tick (per 6 s: 3 s phase 2, 2 s phase 0, 1 s phase 1).
    void updateBattleTiles(bool playing, bool darkened, int32_t tick, float pulse, float dt, int (*random)());
    // The cycling tiles' phase at a battle tick.
    static int32_t cyclePhaseAt(int32_t tick);
    std::array<float, 3> layerAdd{0.0f, 0.0f, 0.0f};
    std::array<float, 3> layerMultiply{255.0f, 255.0f, 255.0f};
    float easeFrames = 40.0f;
    int32_t sparkleCounter = 0;
    int32_t sparklePeriod = 200;
    float sparkleSoundTimer = 0.0f;
    float highlightTimer = 0.0f;
    int32_t cyclePhase = -1;
    int32_t cyclePhaseChanges = 0; // phase changes since the build (each restarts the cycling tiles)
    // The colour transform written last: add terms then multipliers, red, green, blue, as bytes.
    std::array<uint8_t, 6> layerColour{0, 0, 0, 255, 255, 255};

private:
    Vector2 cameraNdc(int32_t x, int32_t y, int32_t z) const;
    void beginBuild(const TileMap* map, const Table47Data* tileSetRow, bool viewOnly);
    void visitCells(bool editor, int32_t gameMode);
    // The visual of the cell as the build makes it (with the caller's rotation); false when none.
    bool makeCellVisual(const TileKind* kind, int32_t column, int32_t row, TileMapVisual& visual) const;
    void buildTileQuads();
    // The visual of a placed object (a kind whose own columns name its model, part and turn).
    void createObjectVisual(const TileKind& kind, const Table27Data& kindRow, int32_t column, int32_t row,
                            TileMapVisual& visual, float& size) const;
    static void addEnvironmentModels(const String& names, std::vector<String>& list);

    const TileMap* map_;
    const Table47Data* tileSetRow_ = nullptr;
    bool viewOnly_ = false;
    bool editorBuild_ = false; // the editor keeps each cell's look; a battle varies
    int32_t editorGameMode_ = 0; // the game-mode kind of the map being edited
    mutable int32_t cycleCounter_ = 0; // the next variant of a cycling group in a battle build
    int32_t width_ = 0;
    int32_t height_ = 0;
    CellStore layers_;
    std::array<Ghost, kGhostCount> ghosts_{};
    std::vector<bool> cellDirty_;
    std::vector<const TileKind*> cellKinds_; // the kind of each cell at the build or the last refresh
    int32_t walls_ = 0;
    int32_t others_ = 0;
    float left_ = 0.0f;
    float top_ = 0.0f;
    float pointsPerTile_ = 16.0f;
};

} // namespace ql
