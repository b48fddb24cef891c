#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/MulDiv.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "home/HomeModel.h"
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

class ClientBattleState;
class ObjectRowCache;
class ClientBattleObject;

class BatchRenderer;
class BattleEffectList;
class AnchoredModelAnchor;
class EffectAnchor;
class Table27Data;
class Table66Data;
class Table47Data;
class GameData;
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
    // The variant of its tile-set group the visual shows (0: the first, or a kind without variants).
    int32_t variant = 0;
    bool detail = true;
    bool registered = false;
    bool marker = false; // the editor's empty-cell marker
    float scale = 0.5f;  // where in its cell it stands: 0.5 the centre, 1 the corner a 2x2 tile shares
    // A visual above the one-cell scale (a 2x2 tile) is flagged hidden while the map editor builds it.
    bool editorHidden = false;
    std::vector<String> alsoShown; // parts shown besides `part`
    String hiddenPrefix; // when set: the parts whose names begin with it are hidden
    bool held = false; // stopped at the start of its animation
    bool playing = false;
    float loopStart = -1.0f; // the loop range of its animation (-1: the whole animation)
    float loopEnd = -1.0f;
    bool playsOnce = false; // the range plays once and stops on its last frame (else it loops)
    float start = 0.0f; // where its animation starts (a phase of its own for some models)
    // Its model's part names in model order, when known, and whether the layer set remembers its special
    // parts when it is placed (CellStore::rememberSpecialParts).
    std::vector<String> partNames;
    bool remembersSpecialParts = false;
    uint64_t placeOrder = 0; // set by the layer set: the order in which its visuals were placed
    uint32_t elementColour = 0; // when set: the colour of the second element of its first part (ARGB)
    // What the per-frame tinting sets: shown or not, the animation time, the lit state and the colour
    // transform (multiply and add, red, green, blue, 0 to 255).
    bool visible = true;
    float time = 0.0f;
    bool lit = true;
    std::array<int32_t, 3> multiply{255, 255, 255};
    std::array<int32_t, 3> add{0, 0, 0};

    float alpha = 1.0f; // the alpha multiplier of its colour transform
    // What later part operations asked, applied over the look above: parts hidden by name, by prefix and
    // by suffix, parts set shown or hidden by name, and numbered parts (of the parts starting with a
    // prefix only the one of that name shows). Of the operations that reach a part, the latest decides,
    // as it would on the model's own parts: each carries the count of operations made when it was last
    // asked (`order`). Asking the same again only renews it, so the lists stay as long as their names.
    struct PartRule {
        String text; // the part's name, or the prefix or suffix of the names it reaches
        uint64_t order = 0;
    };
    struct PartState {
        String name;
        bool shown = true;
        uint64_t order = 0;
    };
    struct NumberedParts {
        String prefix;
        String shown;
        uint64_t order = 0;
    };
    std::vector<PartRule> hiddenParts;
    std::vector<PartRule> hiddenPartPrefixes;
    std::vector<PartRule> hiddenPartSuffixes;
    std::vector<PartState> partStates;
    std::vector<NumberedParts> numberedParts;
    uint64_t partOperations = 0;
    // A score text of the arena (a visual whose model is one of TileMapView's score keys): the score it
    // shows, empty until the scores were shown.
    String scoreText;

    void setTint(const std::array<int32_t, 3>& times, const std::array<int32_t, 3>& plus) {
        multiply = times;
        add = plus;
    }
    void hidePart(const String& name);
    void hidePartsWithPrefix(const String& prefix);
    void hidePartsWithSuffix(const String& suffix);
    void setPartVisible(const String& name, bool visible);
    // Of the parts starting with `prefix`, only the one named `shown` is visible.
    void showNumberedPart(const String& prefix, const String& shown);
    // Whether the model's part of that name is drawn.
    bool partShown(const String& name) const;
};

// Every part of the visual becomes visible exactly when its name ends with `suffix` (earlier part
// operations no longer count).
void showOnlyPartsEndingWith(TileMapVisual& visual, const String& suffix);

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
    // map, records it in that cell's slot (a later visual on the same cell replaces the earlier one). Returns
    // its place order, which names it for as long as it stays (placed).
    uint64_t place(const TileMapVisual& visual);
    // The visual of that place order; null once it left the layers (or never was).
    TileMapVisual* placed(uint64_t order);
    const TileMapVisual* placed(uint64_t order) const;
    // The visual of a cell; null outside the map or when the cell shows nothing.
    const TileMapVisual* cellVisual(int32_t column, int32_t row) const;
    TileMapVisual* cellVisual(int32_t column, int32_t row);
    // The tile-set variant the cell's visual shows; 0 outside the map or on a cell without one.
    int32_t cellVariant(int32_t column, int32_t row) const;
    // The four special parts: for a placed model whose name ends with kSpecialModelSuffix, each of its
    // parts (in order) named kSpecialPartNames[k] fills slot k with {the model's layer and index there, the
    // part's index} while that slot is empty; a filled slot keeps its first model. Run by place for a
    // visual that asks for it (`remembersSpecialParts`, with its model's part names in `partNames`).
    static constexpr const char* kSpecialModelSuffix = "_special";
    static constexpr const char* kSpecialPartNames[4] = {"special_1", "special_2", "special_3", "special_4"};
    struct SpecialPart {
        int32_t layer = -1;
        int32_t index = -1; // the model's index in its layer
        int32_t part = -1;  // the part's index in the model
        bool filled() const { return layer >= 0; }
    };
    void rememberSpecialParts(const TileMapVisual& visual, int32_t layer, int32_t index);
    const SpecialPart& specialPart(int32_t k) const;
    // The lit state of the cell's visual, its registered mark the same, and its position queued for
    // refresh (nothing outside the map or on a cell without one).
    void setCellLit(int32_t column, int32_t row, bool lit);
    // The cell's visual switches to display set 0 … 4; false when nothing changed (no visual, a set out of
    // range, or the set already shown). A registered visual's position is queued for refresh.
    bool setCellDisplaySet(int32_t column, int32_t row, int32_t set);
    // Positions (units) whose drawing must be made again, in the order they were queued; taken by the
    // layer's next refresh (`everything`: too many were queued, the whole layer set is drawn again).
    void queueRefresh(float x, float y);
    const std::vector<std::array<float, 2>>& refreshList() const { return refreshList_; }
    bool refreshesEverything() const { return refreshAll_; }
    std::vector<std::array<float, 2>> takeRefreshList(bool& everything);
    // The conditional layer (4) is drawn anew on the next refresh.
    void refreshConditionalLayer() { ++conditionalRefreshes_; }
    int32_t conditionalRefreshes() const { return conditionalRefreshes_; }
    // Calls f on every visual of the five layers.
    template <class F>
    void forEachVisual(F&& f) {
        for (auto& layer : layers_) {
            for (TileMapVisual& visual : layer) f(visual);
        }
    }
    // Removes the cell's visual from its layer (the later entries move down) and indexes the cells again;
    // the special parts follow their models (a slot of the removed model is emptied). False when the cell
    // had none.
    bool removeCellVisual(int32_t column, int32_t row);
    // Removes the visual of that place order from its layer in the same way; false when none has it.
    bool remove(uint64_t order);
    const std::vector<TileMapVisual>& layer(int32_t kind) const;
    // A cell's timed highlight: mode 0 none, 1 a placement's flash, 3 the strong pulse; it runs for
    // `duration` seconds. Highlights stay across builds of a map of the same size.
    struct CellHighlight {
        int32_t mode = 0;
        float duration = 0.0f;
        float elapsed = 0.0f;
    };
    // The cell's highlight; null outside the map.
    const CellHighlight* cellHighlight(int32_t column, int32_t row) const;
    CellHighlight* cellHighlight(int32_t column, int32_t row);
    // Runs every highlight on by dt seconds; one that has run its time ends (mode 0). Returns those running.
    int32_t updateHighlights(float dt);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t visualCount() const;

private:
    void rebuildCellIndex();
    void removeAt(int32_t layer, int32_t index);

    std::vector<TileMapVisual> layers_[kLayerCount];
    std::array<SpecialPart, 4> specialParts_{};
    std::vector<Slot> slots_;
    std::vector<CellHighlight> highlights_;
    std::vector<std::array<float, 2>> refreshList_;
    bool refreshAll_ = false;
    int32_t conditionalRefreshes_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint64_t nextPlaceOrder_ = 0;
};

// The home values the environment's rules read (values 17 and 75 of the home model, kept from the moment
// the home screen was last entered: homeEntryValues). Whether the map is shown turned round is the
// battle's `battleMirrored`.
using TileMapViewSettings = HomeEntryValues;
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

    // The seed of the looks a battle's cells draw at random (-1, the default: the time, so that they
    // differ between battles); a run that must repeat itself fixes it.
    static void setVariantSeed(int64_t seed) { variantSeed_ = seed; }

    explicit TileMapView(const TileMap* map = nullptr);
    // The effects started on anchored models forget them.
    ~TileMapView() override;
    TileMapView(const TileMapView&) = delete;
    TileMapView& operator=(const TileMapView&) = delete;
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
    // The arena's default skins (table-29 rows named by its location row's DefaultSkin1 to DefaultSkin3;
    // null: none): worn by the characters that the character visual gives them when their players give
    // them no skin. Set by every battle build.
    static constexpr int32_t kDefaultSkins = 3;
    std::array<const GameData*, kDefaultSkins> defaultSkins{};
    // The orientation value of an edited cell (the editor's link of the cell; -1 when it has none).
    std::function<int32_t(int32_t column, int32_t row)> cellOrientation;
    int32_t orientationAt(int32_t column, int32_t row) const {
        return cellOrientation ? cellOrientation(column, row) : -1;
    }
    // The whole seconds of a model's animation (unset, or 0: the model has none).
    std::function<int32_t(const String& model)> modelDuration;
    // A model's three size values (unset: 0 each).
    std::function<Vector3(const String& model)> modelSize;
    // A model's part names in model order (unset: not known); the environment models take theirs as they
    // are placed.
    std::function<std::vector<String>(const String& model)> modelPartNames;
    // The rotation and scale of a model's named part (its transform; a translation in it is not used). Unset:
    // the identity.
    std::function<Matrix4(const String& model, const String& part)> modelPartPose;
    // The model text of the linked object row of the location being edited (empty: the location has
    // none): the editor's objective tiles show "objective_" followed by it on modes other than 11 and 17.
    String linkedObjectModel;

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
    // After an edit of the map built for the editor: each cell whose kind or orientation changed since the
    // build shows its visual again (an empty cell its marker), with its eight neighbours when the old or
    // the new kind affects its neighbours (or a 2x2 tile was placed), and the flat tiles are drawn again.
    // The traced path directions are kept: only the changed cells and the redrawn path cells lose theirs.
    // Returns the cells shown anew; -1 when only a full buildForEditor shows the edit (another map size,
    // layer 1 filled or emptied, no editor build).
    int32_t refreshEditorCells();
    // The kind's look follows its neighbours (its data row's flag).
    static bool affectsNeighbours(const TileKind* kind);
    // The destroyed look of the cell's visual: display set 0 and only its parts ending with the destroyed
    // suffix shown; false when the cell has no visual.
    bool showCellDestroyed(int32_t column, int32_t row);
    static const String& destroyedPartSuffix();
    // A cell of the battle's map broke. With neither `quiet` nor `withBaseEffect` the effect row of the
    // broken kind starts at (300 column + 100, 300 row + 100) units (the tile set's destruction prefix put
    // before the kind's effect name is looked up first). Then, when the cell has a visual: it shows its
    // destroyed look; with `neighbourParts` the joins of the neighbouring cells of the same joined kind
    // toward it are hidden; with `withBaseEffect` the effect of the cell's base kind starts instead.
    // Effects start only on the effect layer, and not while the hold counter is above 0. The broken kind is the one the cell's visual was made for (else the
    // cell's own; a cell the map already shows broken counts as its base kind). False outside the map.
    bool destroyCell(int32_t column, int32_t row, bool quiet, bool withBaseEffect, bool neighbourParts);
    // The cell shows the visual of the battle cell's current kind (its old visual goes).
    void refreshBattleCell(int32_t column, int32_t row);
    // The battle decode's reports of one cell, passed on by the arena's object-set listener. A broken cell
    // breaks at once as destroyCell does with the report's three values, and the change pass then takes the
    // cell's next kind as already shown (no second effect). A quick report (many cells broke in one
    // snapshot) shows the destroyed look only: no effect, the neighbours keep their joins. A state report
    // (the cell regrew, its timer ran out) shows the cell's current kind. False outside the map.
    bool reportCellBroken(int32_t column, int32_t row, bool quiet, bool withBaseEffect, bool neighbourParts);
    bool reportCellBrokenQuickly(int32_t column, int32_t row);
    bool reportCellState(int32_t column, int32_t row);
    int32_t cellReports = 0; // reports of cells on the map since the view was made
    // The view keeps the kind each cell shows and its change pass redraws what the map changed (with the
    // destruction effects of broken cells).
    bool followsCellKinds() const { return !cellKinds_.empty(); }
    // The cell shows the visual of the kind (none for a null kind or one that shows nothing).
    void showCellVisual(int32_t column, int32_t row, const TileKind* kind);
    // A placed tile's flash on its cell: strong, the mode-3 pulse of kStrongHighlightTime; else mode 1 for
    // kFlagHighlightTime when the flag is set, kPlainHighlightTime when not. A running mode-3 highlight is
    // not started again by another strong one. Nothing outside the map.
    static constexpr float kStrongHighlightTime = 1.2666667f;
    static constexpr float kFlagHighlightTime = 0.73333335f;
    static constexpr float kPlainHighlightTime = 0.26666668f;
    void highlightCell(int32_t column, int32_t row, bool flag, bool strong);
    int32_t highlightedCells = 0; // highlights started since the view was made
    // The effect layer the battle's destruction effects start on (null outside a battle), the battle
    // state's counter that holds them back while above 0, and what the view started.
    BattleEffectList* effectLayer = nullptr;
    const int32_t* effectHoldCounter = nullptr;
    int32_t destructionEffects = 0;
    int32_t destroyedCells = 0;
    int32_t cellsShownAnew = 0;
    // The kind whose broken cells hide the joins of their neighbours, and the two join parts.
    static const String& neighbourJoinKindName();
    static const String& neighbourSidePart();
    static const String& neighbourUpPart();

    // ---- part rules of the environment (table 66) ----
    // The characters of the battle's players (empty outside a battle), read by the environment build.
    std::vector<String> playerCharacters;
    // A table-66 row that shows its listed parts one at a time, each for the row's period.
    struct CyclingParts {
        const Table66Data* row = nullptr;
        int32_t index = 0;
        float timer = 0.0f;
    };
    const std::vector<CyclingParts>& cyclingParts() const { return cyclingParts_; }
    // One step of an entry: after its period, the next listed part is the one shown on every visual.
    void cycleParts(CyclingParts& entry, float dt);
    // Every frame: cycleParts for each entry, then every anchored model hung on its anchor follows it
    // (followAnchors).
    void updateParts(float dt);
    // Each attached anchored model stands where its anchoring model stands and shows while it shows; one
    // whose anchor left the layers stays where it was. How many followed.
    int32_t followAnchors();
    int32_t partCycles = 0; // parts switched by cycleParts since the build
    // Of the parts starting with the column and row prefixes, only those numbered `column` and `row`
    // show (on every visual of the five layers).
    void numberParts(int32_t column, int32_t row);
    // The arena's score texts: every visual of the five layers whose model is kOwnScoreKey shows own,
    // every one with kEnemyScoreKey shows enemy (shownScores keeps both texts; scoreTextsWritten counts
    // the visuals written).
    static constexpr const char* kOwnScoreKey = "score_text_own";
    static constexpr const char* kEnemyScoreKey = "score_text_enemy";
    void showScores(int32_t own, int32_t enemy);
    String shownScores[2];
    int32_t scoreTextsWritten = 0;
    static const String& columnPartPrefix();
    static const String& rowPartPrefix();
    // Every model named by the environment's name rules (the stored environment names and their extra
    // decorations); added to the decorations' list after the row's own.
    void addNamedDecorations(const String& envName, std::vector<String>& decorations) const;

    // ---- the environment's extras by detail level ----
    // The detail level the build reads (0 low, 1 medium, 2 high: the game's, 2 without a game) and the
    // battle's game-mode kind (battleGameMode); the players' characters are playerCharacters.
    int32_t detailLevel = 2;
    // One rule of the fixed sequence the environment build runs after placing its models: it holds for the
    // environment name (the tile set's envNameB), at detail level 2 only when `detailTwo`, in a battle of
    // game mode `gameMode` only when that is not -1, and, when `character` is given, while that character
    // is (or, with `absent`, is not) among the players' characters.
    struct EnvironmentExtra {
        enum class Action { Anchored, ModelView, ShowPart, HidePart, HidePrefix };
        const char* environment;
        bool detailTwo;
        const char* character;
        bool absent;
        int32_t gameMode;
        Action action;
        // Anchored: the anchor part, the character (table 16), the skin (table 29), the effect row (table 7,
        // null: none), the animation (-1: none) and whether the model hangs on the anchor. Model view: the
        // character, the skin and the animation row (table 24). Parts: the part name or prefix in `name`.
        const char* name;
        const char* modelCharacter;
        const char* skin;
        const char* extra;
        int32_t animation;
        bool attach;
    };
    static const std::vector<EnvironmentExtra>& environmentExtras();
    // At detail level 0 every part of every environment model whose name ends with it is hidden.
    static constexpr const char* kLowDetailSuffix = "_detail";
    // What the extras added: the anchored models and the model views (layer 3 visuals of no cell, in order).
    struct AddedModel {
        String character;
        String skin;
        String animationRow; // a model view's table-24 row
        String outfit;       // a model view's table-30 row (named by its skin row's text column)
        int32_t animation = -1;
        uint64_t model = 0; // the place order of its visual in the layer set
        // The place order of the environment model holding the anchor (kNoAnchor: not attached).
        static constexpr uint64_t kNoAnchor = ~uint64_t{0};
        uint64_t anchorModel = kNoAnchor;
        String anchorPart;
        Matrix4 transform;
        String effect;           // the effect row started on it (empty: none)
        float effectSize = 0.0f; // a third of the sum of the model's three size values: where it started
        int32_t effectAnchor = -1; // what its effect follows (see anchoredModelAnchor; -1: none started)
    };
    std::vector<AddedModel> addedModels;
    int32_t anchoredEffects = 0; // effects started on anchored models since the view was made
    // What an effect started on an anchored model follows: that model (null: no such effect).
    const EffectAnchor* anchoredModelAnchor(size_t added) const;
    // Appends the model names of one environment text: split at kModelNameSeparator, each piece without
    // the white space around it; empty pieces name nothing.
    static void addEnvironmentModels(const String& names, std::vector<String>& list);
    // The environment models of the last build (base scenery, decorations, conditional scenery, in that
    // order), by place order; the extras and the part rows act on these alone.
    const std::vector<uint64_t>& environmentModels() const { return environmentModels_; }
    template <class F>
    void forEachEnvironmentModel(F&& f) {
        for (const uint64_t order : environmentModels_) {
            if (TileMapVisual* model = layers_.placed(order)) f(*model);
        }
    }
    // One extra animated model at the first environment model with a part named `anchorName` (none:
    // nothing, false): the character and skin rows by name, placed in the layer set (hanging on the anchor
    // when `attach`), its animation from 0 when not -1; its transform the identity, flipped (translated by
    // (width x 300, -height x 300, 0), scaled by (-1, -1, 1)) when the view is, then scaled by 300, turned
    // and scaled by the anchor part's rotation and scale (modelPartPose), and scaled by 1/300; the effect
    // row `effectName` (when given) started on the model, a third of the sum of its size values (modelSize)
    // up, with the row's follow flag, on the effect layer (none outside a battle). The models are place
    // orders of the layer set.
    bool addAnchoredModel(const std::vector<uint64_t>& models, const String& anchorName,
                          const String& characterName, const String& effectRowName, const String& effectName,
                          int32_t animation, bool attach);
    void applyEnvironmentExtras();
    // The text of a kind that chooses its visual (empty: the cell shows nothing).
    static const String& categoryText(const TileKind* kind);
    // The tile-set group letter (of Table47Data::tileGroupOf) whose models show the category; 0 when none.
    static char categoryGroup(const String& category);
    // The stored category texts and kind names that choose a cell's visual rule (see createCellVisual).
    static const String& objectCategory();
    static const String& registeredKindName();
    static const String& joinedKindName();
    // The kind whose cells show the 4-neighbour edge piece of group M (layer 0).
    static const String& edgeKindName();
    // The edge piece of the cell (from the neighbours holding the kind) and its rotation, with the side
    // suffix added.
    void edgePartName(const TileKind* kind, int32_t column, int32_t row, String& name, int32_t& rotation) const;
    // In the game-mode kind kSideSuffixGameMode, a cell of the map gets the own-side suffix when its side
    // is the local team (0 in the editor), else the other-side suffix; elsewhere the name stays.
    static constexpr int32_t kSideSuffixGameMode = 26;
    void appendSideSuffix(String& name, int32_t column, int32_t row) const;
    static const String& ownSideSuffix();
    static const String& otherSideSuffix();
    // The game-mode kind of the battle shown and the local player's team (read by appendSideSuffix in a
    // battle; a cell's side is the half of the map its track leads to, trackSide).
    int32_t battleGameMode = 0;
    int32_t localTeam = 0;

    // The editor's ghosts: up to kGhostCount picked tiles shown where the touch carries them, each a
    // model of layer 3 (no cell of its own) with its kind's visual at a position (units) and a height;
    // hidden ghosts keep their place. The part operations over the five layers reach them as they reach
    // every other model, and a full build while a ghost is carried places it again.
    static constexpr int32_t kGhostCount = 4;
    // A highlighted ghost pulses over kGhostHighlightTime seconds.
    static constexpr float kGhostHighlightTime = 0.26666668f;
    struct Ghost {
        bool exists = false;
        uint64_t model = 0; // the place order of its visual in layer 3 (CellStore::placed)
        float height = 0.0f;
        bool highlight = false;
        float highlightTime = 0.0f;
        float elapsed = 0.0f;
    };
    // Makes ghost i (0 .. kGhostCount - 1; others: nothing) with the kind's visual at the cell, unturned;
    // nothing for a kind of the tile table whose category text is empty (a kind made without a row gets a
    // ghost without a model). A ghost of the path kind takes its cell out of the path directions.
    void createGhost(int32_t i, const TileKind* kind, int32_t column, int32_t row);
    // Ghost slot i holds the visual at the centre of the cell with the rotation and lit state; a
    // highlighted one pulses over kGhostHighlightTime. Its animation starts again and its place is
    // queued for refresh.
    void storeGhost(const TileMapVisual& visual, int32_t i, int32_t column, int32_t row, bool highlight, bool lit,
                    int32_t rotation);
    // Ghost i moves to (x + offset, y + offset) units at the height; its old place is queued for refresh.
    // Nothing for an empty slot.
    void moveGhost(int32_t i, float x, float y, float offset, float height);
    void moveGhost(int32_t i, float x, float y, float height) { moveGhost(i, x, y, 0.0f, height); }
    // The kind whose ghosts pulse while carried (the stored highlighted kinds of the editor).
    static bool ghostHighlighted(const TileKind* kind);
    // Shows or hides ghost i; hiding a shown ghost queues its place for refresh. Nothing for an empty slot.
    void setGhostVisible(int32_t i, bool visible);
    // Ghost i goes: its place is queued for refresh and the slot is emptied.
    void removeGhost(int32_t i);
    // Ghost i; an empty one for an index out of range.
    const Ghost& ghost(int32_t i) const;
    // The visual of ghost i in layer 3 (shown or not: its `visible`); null for an empty slot.
    const TileMapVisual* ghostVisual(int32_t i) const;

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
    // The other way: the ground point (z 0, in map units) seen at a screen point (points of the popup
    // layer), through the inverse of the camera. False (x and y untouched) when the camera has no inverse,
    // the point is not finite or its ray runs along the ground or away from it.
    bool screenToGround(float px, float py, float& mapX, float& mapY) const;
    // The focus position under which updateCamera looks at the map point (mapX, mapY) (the camera
    // target is (focus x / -0.16, focus y / 0.12 - 280), a map point's y negated).
    static Vector2 focusLookingAt(float mapX, float mapY) { return {-0.16f * mapX, 0.12f * (280.0f - mapY)}; }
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
    float cameraFieldOfView = 15.0f; // degrees, vertical (updateCamera)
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
    // The screen shake: for `seconds` the view is thrown 18 x strength world-layer units along a fresh
    // random direction every frame (updateShake, with the frame's time); then the offset is 0 again. A
    // stronger or longer shake replaces a running one; non-finite or non-positive values start none.
    void startShake(float strength, float seconds);
    void updateShake(float dt, int (*random)());
    float shakeTimer = 0.0f;
    float shakeStrength = 0.0f;
    float shakeOffset[2] = {0.0f, 0.0f};
    // While set the view holds its frame: the battle's presentation timers stand still.
    bool holdFrame = false;
    std::array<float, 3> layerAdd{0.0f, 0.0f, 0.0f};
    std::array<float, 3> layerMultiply{255.0f, 255.0f, 255.0f};
    float easeFrames = 40.0f;
    int32_t sparkleCounter = 0;
    int32_t sparklePeriod = 200;
    float sparkleSoundTimer = 0.0f;
    float highlightTimer = 0.0f;
    int32_t cyclePhase = -1;
    int32_t cyclePhaseChanges = 0; // phase changes since the build (each restarts the cycling tiles)
    bool cycleRestartPending = false; // a phase change the next overlay refresh restarts the cycling tiles for
    // Sparkle waves (refreshOverlayTiles, in a battle of a game-mode kind other than 0): a sparkle tile of
    // the window flashes (the strong cell highlight) when its index (mirrored: row x 5 + column x 3 +
    // counter; else (width - column) x 3 + counter + (height - row) x 5) is a multiple of the period; the
    // first flash after 2 s without one calls sparkleSound.
    std::function<void()> sparkleSound;
    int32_t tileSparkles = 0;    // sparkle flashes started
    int32_t sparkleSounds = 0;   // and the sounds they played
    int32_t cyclingRestarts = 0; // cycling tiles restarted by a phase change
    // A cycling tile's frame range for the phase: 2 frames 10 to 12 once, 1 frames 0 to 10 looping, 0
    // frames 12 to 20 once, from the first frame.
    static void restartCyclingVisual(TileMapVisual& visual, int32_t phase);
    // The colour transform written last: add terms then multipliers, red, green, blue, as bytes.
    std::array<uint8_t, 6> layerColour{0, 0, 0, 255, 255, 255};

    // ---- the battle's overlay tiles (hiding cells): opaque away from a friendly sight source ----
    // What the overlay refresh looks at: the battle state (its set, own object, local team and player
    // entries), the watched object of a spectator, whether the player plays (every character counts as
    // friendly and the whole map is refreshed), whether the intro runs or a mode's end shows (the whole map
    // too) and the mirrored side.
    struct OverlaySight {
        const ClientBattleState* state = nullptr;
        const ClientBattleObject* watched = nullptr;
        bool playing = false;
        bool wholeMap = false;
        bool mirrored = false;
        // The rows the characters' attacks fire (a reveal radius may hang on their flight; null: none looked up).
        ObjectRowCache* rows = nullptr;
    };
    // Once a frame after updateBattleTiles: the viewer point follows the own object (else the watched one,
    // whose team then counts), the overlays of the refreshed window turn opaque at 2 a second and those
    // near a friendly sight source (a living character of the main kinds, 2 tiles by |dx| + |dy| < 4 or the
    // entry's modifiers 11 and 10; a sight object of row kind 29 or 30, its row radius / 300 tiles round)
    // fade toward 0.3 at 4 a second, once per frame however many sources reach them.
    void refreshOverlayTiles(const OverlaySight& sight, float dt);
    // The view window's reach from viewerPoint in tiles toward -x, +x, up and down (+ 1 each; a tall screen
    // adds 5 up and 3 down, the other way round on the mirrored side); 0 without a map.
    int32_t windowLeft() const;
    int32_t windowRight() const;
    int32_t windowUp(bool mirrored) const;
    int32_t windowDown(bool mirrored) const;
    IntPoint viewerPoint{0, 0};
    int32_t viewerTeam = -1;
    // A tall screen shows more than 700 points between its top and bottom safe-area insets (a content scale
    // of 0 counts as 0.1).
    static bool isTallScreen(float heightPixels, float insetTop, float insetBottom, float contentScale) {
        const float scale = contentScale != 0.0f ? contentScale : 0.1f;
        return (heightPixels - insetTop - insetBottom) / scale > 700.0f;
    }
    bool tallScreen = false;
    bool highlightOwn = false;          // the running highlight is the viewer's team's
    int32_t highlightsStarted = 0;      // highlights a player's table-29 modifier started
    std::vector<uint8_t> litTiles;      // per cell (column + row x width): revealed this frame
    int32_t overlayTilesRefreshed = 0;  // overlay cells refreshed by the last frame
    int32_t overlayTilesLit = 0;        // and revealed by a sight source
    int64_t overlayReveals = 0;         // reveals since the build (for the status lines)

    // ---- the battle's draw layers: what the battle's visuals show over the tiles ----
    // Seven layers drawn over the tiles in their order (0 lowest, 6 on top), in the tiles' units (48 a tile
    // across, 36 down: the visual holders' view points). Each layer has two groups: flag 0 (kDepthSorted)
    // objects are ordered by their holders' draw-order key once a frame (sortDrawLayers), the nearer one
    // over the farther; flag 1 (kInCallOrder) objects keep the order they were added in and lie under the
    // layer's sorted group (ground marks, status rings). A layer outside 0..6 is reported and the object goes
    // to the nearest layer; an object added again moves to its new place.
    static constexpr int32_t kDrawLayers = 7;
    static constexpr uint8_t kDepthSorted = 0;
    static constexpr uint8_t kInCallOrder = 1;
    void addToLayer(DisplayObject* object, int32_t layer, uint8_t flag);
    // Takes the object out of the draw layers; false when it stood in none.
    bool removeFromLayers(DisplayObject* object);
    void sortDrawLayers();
    // The group a layer's objects of that flag stand in (layer clamped to 0..6, a flag other than 0 is 1).
    Sprite& drawLayer(int32_t layer, uint8_t flag);
    // The objects the draw layers hold.
    int32_t drawLayerObjects() const;
    // Takes the draw layers' groups out of the view, the top one first (each that stands in a parent).
    // The next object added to a layer puts them up again.
    void detachLayers();
    // Takes the groups out, then adds them again as the view's last children, lowest first: whatever was
    // added to the view since the layers went up (a marker, a late tile) ends up under them again.
    void restackLayers();

private:
    static inline int64_t variantSeed_ = -1;
    // A draw layer's group: showing or hiding it (the world layer does each frame) reaches no further than
    // itself, so that what the visuals hide inside their holders stays hidden.
    class DrawLayerGroup final : public Sprite {
    public:
        void setVisible(bool visible) override { DisplayObject::setVisible(visible); }
    };
    std::array<DrawLayerGroup, kDrawLayers * 2> drawLayers_;
    bool drawLayersAttached_ = false;
    Vector2 cameraNdc(int32_t x, int32_t y, int32_t z) const;
    void beginBuild(const TileMap* map, const Table47Data* tileSetRow, bool viewOnly);
    void visitCells(bool editor, int32_t gameMode);
    // The visual of the cell as the build makes it (with the caller's rotation); false when none.
    bool makeCellVisual(const TileKind* kind, int32_t column, int32_t row, TileMapVisual& visual) const;
    void buildTileQuads();
    // The visual of a placed object (a kind whose own columns name its model, part and turn).
    void createObjectVisual(const TileKind& kind, const Table27Data& kindRow, int32_t column, int32_t row,
                            TileMapVisual& visual, float& size) const;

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
    std::vector<CyclingParts> cyclingParts_;
    std::vector<uint64_t> environmentModels_;
    // The anchored models' effect anchors (they live until the effects forgot them).
    std::vector<std::unique_ptr<AnchoredModelAnchor>> effectAnchors_;
    void releaseEffectAnchors();
    void applyPartRows();
    void destroyCellAs(int32_t column, int32_t row, const TileKind* broken, const TileKind* base, bool quiet,
                       bool withBaseEffect, bool neighbourParts);
    bool startCellEffect(const TileKind* kind, bool withPrefix, int32_t column, int32_t row);
    std::vector<bool> cellDirty_;
    std::vector<const TileKind*> cellKinds_; // the kind of each cell at the build or the last refresh
    std::vector<bool> reportedBroken_; // cells a report broke since the last change pass
    std::vector<int32_t> cellLinks_;         // in the editor, the orientation of each cell likewise
    void placeCellVisual(const TileKind* kind, int32_t column, int32_t row, bool editor);
    int32_t walls_ = 0;
    int32_t others_ = 0;
    float left_ = 0.0f;
    float top_ = 0.0f;
    float pointsPerTile_ = 16.0f;
};

} // namespace ql
