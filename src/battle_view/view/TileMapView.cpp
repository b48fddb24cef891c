/*
 * Turns a tile map into records to draw: cell visuals, the scenery around the map, carried ghosts
 * and flat colour quads, and updates them as cells change. A build resets shared state in
 * beginBuild, places the cells, drops the traced path directions, then adds scenery and quads; the
 * later refreshes compare the map with the cell kinds recorded during that build. CellStore owns
 * the visuals in layers and hands out place orders, which keep naming a visual while indexes and
 * addresses shift. The camera functions share one view-projection matrix, and the draw layers hold
 * display objects in a call-order and a sorted group each.
 */
#include "battle_view/view/TileMapView.h"

#include "app/GameInstance.h"
#include "data/rows/Table29Data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/BattleViewShapes.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/Minimap.h"
#include "battle_view/view/TileCellShapes.h"
#include "battle_view/view/VisualAnchor.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table66Data.h"
#include "datatools/TileGraphic.h"
#include "home/HomeModel.h"
#include "render/BatchRenderer.h"
#include "tilemap/TileRules.h"
#include "ui/PopupManager.h"
#include "views3d/VertexListSet.h"

namespace ql {

namespace {

// Returned by reference for a layer number out of range, so it has to live as long as the program.
const std::vector<TileMapVisual> kTileMapViewNoLayer;

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
// An empty prefix matches every text.
bool tileViewStartsWith(const String& text, const String& prefix) {
    return text.view().substr(0, prefix.view().size()) == prefix.view();
}

// The length is compared first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool tileViewEndsWith(const String& text, const String& suffix) {
    const std::string_view t = text.view();
    const std::string_view s = suffix.view();
    return t.size() >= s.size() && t.substr(t.size() - s.size()) == s;
}

bool tileViewContains(const std::vector<String>& names, const String& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

namespace {

// Renews the rule of that text, or adds it.
void tileViewAskRule(std::vector<TileMapVisual::PartRule>& rules, const String& text, uint64_t order) {
    // Renewing the entry keeps one rule per text, so asking again and again does not grow the
    // list, and the fresh order lets the rule win over what was asked in between.
    for (TileMapVisual::PartRule& rule : rules) {
        if (rule.text == text) {
            rule.order = order;
            return;
        }
    }
    rules.push_back({text, order});
}

} // namespace

// The operations of one visual share this counter. It is raised before use, because partShown
// reads order 0 as no operation at all.
void TileMapVisual::hidePart(const String& name) { tileViewAskRule(hiddenParts, name, ++partOperations); }

void TileMapVisual::hidePartsWithPrefix(const String& prefix) {
    tileViewAskRule(hiddenPartPrefixes, prefix, ++partOperations);
}

void TileMapVisual::hidePartsWithSuffix(const String& suffix) {
    tileViewAskRule(hiddenPartSuffixes, suffix, ++partOperations);
}

// Keeps one state per exact name and renews its order. hidePart as operation 1 followed by
// setPartVisible(name, true) as operation 2 leaves the part shown; in the reverse order it is
// hidden.
void TileMapVisual::setPartVisible(const String& name, bool shown) {
    const uint64_t order = ++partOperations;
    for (PartState& state : partStates) {
        if (state.name == name) {
            state.shown = shown;
            state.order = order;
            return;
        }
    }
    partStates.push_back({name, shown, order});
}

// Of the parts that start with the prefix, only the one named `shown` stays visible. With
// "column_" and "column_2", column_2 shows, column_0 is hidden, and a part named base is not
// touched. A later call for the same prefix replaces the choice.
void TileMapVisual::showNumberedPart(const String& prefix, const String& shown) {
    const uint64_t order = ++partOperations;
    for (NumberedParts& parts : numberedParts) {
        if (parts.prefix == prefix) {
            parts.shown = shown;
            parts.order = order;
            return;
        }
    }
    numberedParts.push_back({prefix, shown, order});
}

// Settles visibility when asked instead of storing it per part, so operations may come before the
// model's part names are known. Operations outrank the look fields, which count only for a part
// that no operation reaches.
bool TileMapVisual::partShown(const String& name) const {
    // The latest operation that reaches the part decides; without any, the look.
    uint64_t latest = 0;
    bool shown = true;
    const auto consider = [&](uint64_t order, bool value) {
        // Orders within one visual are unique, so the sequence in which the lists are scanned
        // below does not affect the answer.
        if (order > latest) {
            latest = order;
            shown = value;
        }
    };
    for (const PartState& state : partStates) {
        if (state.name == name) consider(state.order, state.shown);
    }
    for (const NumberedParts& parts : numberedParts) {
        // An empty prefix would match every part and hide all but one, so it is left out.
        if (!parts.prefix.isEmpty() && tileViewStartsWith(name, parts.prefix)) consider(parts.order, name == parts.shown);
    }
    for (const PartRule& rule : hiddenParts) {
        if (rule.text == name) consider(rule.order, false);
    }
    for (const PartRule& rule : hiddenPartPrefixes) {
        if (tileViewStartsWith(name, rule.text)) consider(rule.order, false);
    }
    for (const PartRule& rule : hiddenPartSuffixes) {
        if (tileViewEndsWith(name, rule.text)) consider(rule.order, false);
    }
    if (latest > 0) return shown;
    // The look fields are tried from strongest to weakest: a hidden prefix, then the suffix
    // filter, then the single part with its companions. `alsoShown` counts only when `part` is
    // set, and a visual with none of these fields shows all its parts.
    if (!hiddenPrefix.isEmpty() && tileViewStartsWith(name, hiddenPrefix)) return false;
    if (!partsEndingWith.isEmpty()) return tileViewEndsWith(name, partsEndingWith);
    if (!part.isEmpty()) return name == part || tileViewContains(alsoShown, name);
    return true;
}

// Any operation left behind would outrank the suffix filter in partShown, so all of them are
// cleared together with the other look fields. The operation counter is not reset, and operations
// asked afterwards still take effect over the filter.
void showOnlyPartsEndingWith(TileMapVisual& visual, const String& suffix) {
    visual.part = String();
    visual.alsoShown.clear();
    visual.hiddenPrefix = String();
    visual.hiddenParts.clear();
    visual.hiddenPartPrefixes.clear();
    visual.hiddenPartSuffixes.clear();
    visual.partStates.clear();
    visual.numberedParts.clear();
    visual.partsEndingWith = suffix;
}

TileMapViewSettings& tileMapViewSettings() { return homeEntryValues(); }

// Returns null outside the map. The index is also checked against the array itself, so a highlight
// array that does not match the size is not read past its end.
const CellStore::CellHighlight* CellStore::cellHighlight(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        return nullptr;
    }
    const size_t i = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width_);
    return i < highlights_.size() ? &highlights_[i] : nullptr;
}

CellStore::CellHighlight* CellStore::cellHighlight(int32_t column, int32_t row) {
    return const_cast<CellHighlight*>(static_cast<const CellStore&>(*this).cellHighlight(column, row));
}

// Returns how many highlights are still running after the step. One whose elapsed time reaches its
// duration, equality included, is put back to the default value and is not counted.
int32_t CellStore::updateHighlights(float dt) {
    int32_t running = 0;
    for (CellHighlight& highlight : highlights_) {
        if (highlight.mode == 0) {
            continue;
        }
        highlight.elapsed += dt;
        if (highlight.elapsed >= highlight.duration) {
            highlight = CellHighlight{};
        } else {
            ++running;
        }
    }
    return running;
}

// A strong request leaves a running strong pulse alone, while a plain request replaces whatever is
// running. `flag` matters only for a plain highlight, where it selects the duration. The counter
// goes up only when a highlight is started.
void TileMapView::highlightCell(int32_t column, int32_t row, bool flag, bool strong) {
    CellStore::CellHighlight* highlight = layers_.cellHighlight(column, row);
    if (highlight == nullptr) {
        return;
    }
    if (strong) {
        if (highlight->mode == 3) {
            return; // the pulse already running goes on
        }
        *highlight = CellStore::CellHighlight{3, kStrongHighlightTime, 0.0f};
    } else {
        *highlight = CellStore::CellHighlight{1, flag ? kFlagHighlightTime : kPlainHighlightTime, 0.0f};
    }
    ++highlightedCells;
}

// Empties the layers even when the size stays the same, because a rebuild places everything again.
// Place orders keep counting up across the call, so an order from before it finds nothing instead
// of naming a new visual.
void CellStore::resize(int32_t width, int32_t height) {
    for (auto& layer : layers_) {
        layer.clear();
    }
    specialParts_.fill(SpecialPart{}); // they named models of the layers just cleared
    const int32_t oldWidth = width_;
    const int32_t oldHeight = height_;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // The product is formed in 64 bits, since two large 32-bit sides could overflow before the
    // comparison. A map above the limit becomes an empty grid.
    if (int64_t{width_} * height_ > TileMapView::kMaxTiles) {
        width_ = height_ = 0;
    }
    // Running highlights survive a rebuild of the same size; a changed size gives the indexes
    // another meaning, so they start afresh.
    if (width_ != oldWidth || height_ != oldHeight) {
        highlights_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), CellHighlight{});
    }
    slots_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Slot{});
    refreshList_.clear();
    refreshAll_ = false;
    conditionalRefreshes_ = 0;
    // Layer 3 is the one makeCellVisual starts each cell with, so room for one visual per cell
    // saves repeated growth while the map is visited.
    layers_[3].reserve(slots_.size());
}

// Stores a copy and returns its place order, the handle to keep: a later place or removal can move
// the visual in memory. An unknown layer number falls back to 3. A visual on a map cell takes over
// that cell's slot from an earlier one, which stays in its layer; one outside the map gets no
// slot.
uint64_t CellStore::place(const TileMapVisual& visual) {
    const int32_t kind = visual.layer >= 0 && visual.layer < kLayerCount ? visual.layer : 3;
    std::vector<TileMapVisual>& layer = layers_[kind];
    layer.push_back(visual);
    layer.back().layer = kind;
    const uint64_t order = nextPlaceOrder_++;
    layer.back().placeOrder = order;
    if (visual.column >= 0 && visual.column < width_ && visual.row >= 0 && visual.row < height_) {
        slots_[static_cast<size_t>(visual.row) * static_cast<size_t>(width_) + static_cast<size_t>(visual.column)] =
            Slot{kind, static_cast<int32_t>(layer.size()) - 1};
    }
    if (visual.remembersSpecialParts) {
        rememberSpecialParts(visual, kind, static_cast<int32_t>(layer.size()) - 1);
    }
    return order;
}

// The returned pointer holds only until its layer grows or shrinks, so callers look the order up
// again instead of keeping the address.
TileMapVisual* CellStore::placed(uint64_t order) {
    // Every layer keeps its visuals in the order they were placed (removals keep the rest in order).
    for (auto& layer : layers_) {
        const auto at = std::lower_bound(layer.begin(), layer.end(), order,
                                         [](const TileMapVisual& v, uint64_t o) { return v.placeOrder < o; });
        if (at != layer.end() && at->placeOrder == order) {
            return &*at;
        }
    }
    return nullptr;
}

const TileMapVisual* CellStore::placed(uint64_t order) const {
    return const_cast<CellStore*>(this)->placed(order);
}

// The first model to bring a special part keeps the slot; later models with a part of the same
// name do not replace it. The entry stores positions (layer, index, part index), so removeAt has
// to correct it whenever the layer closes up.
void CellStore::rememberSpecialParts(const TileMapVisual& visual, int32_t layer, int32_t index) {
    if (!visual.model.endsWith(String(kSpecialModelSuffix))) {
        return;
    }
    for (size_t p = 0; p < visual.partNames.size(); ++p) {
        for (size_t k = 0; k < specialParts_.size(); ++k) {
            if (!specialParts_[k].filled() && visual.partNames[p] == kSpecialPartNames[k]) {
                specialParts_[k] = SpecialPart{layer, index, static_cast<int32_t>(p)};
            }
        }
    }
}

// An index out of range gets an unfilled entry, so callers need to test only filled().
const CellStore::SpecialPart& CellStore::specialPart(int32_t k) const {
    static const SpecialPart none;
    return k >= 0 && k < static_cast<int32_t>(specialParts_.size()) ? specialParts_[static_cast<size_t>(k)] : none;
}

// Null means either a cell outside the map or a slot without a visual, which is marked by a
// negative layer. If several visuals were placed on the cell, the one placed last is returned.
const TileMapVisual* CellStore::cellVisual(int32_t column, int32_t row) const {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) {
        return nullptr;
    }
    const Slot& slot =
        slots_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)];
    return slot.layer >= 0 ? &layers_[slot.layer][static_cast<size_t>(slot.index)] : nullptr;
}

TileMapVisual* CellStore::cellVisual(int32_t column, int32_t row) {
    return const_cast<TileMapVisual*>(static_cast<const CellStore&>(*this).cellVisual(column, row));
}

// An empty cell answers 0, the same as a cell that shows its first variant.
int32_t CellStore::cellVariant(int32_t column, int32_t row) const {
    const TileMapVisual* visual = cellVisual(column, row);
    return visual != nullptr ? visual->variant : 0;
}

// `registered` follows `lit` in both directions, and the place of the visual is queued because the
// change moves it from one drawing group to the other. A cell without a visual is left out
// silently.
void CellStore::setCellLit(int32_t column, int32_t row, bool lit) {
    if (TileMapVisual* visual = cellVisual(column, row)) {
        visual->lit = lit;
        visual->registered = lit; // a lit visual is drawn with the registered ones
        queueRefresh(visual->x, visual->y);
    }
}

// True means that the set really changed: a missing visual, a set out of range and the set already
// in use all answer false. Only a registered visual queues a redraw of its place.
bool CellStore::setCellDisplaySet(int32_t column, int32_t row, int32_t set) {
    TileMapVisual* visual = cellVisual(column, row);
    if (visual == nullptr || set < 0 || set >= kLayerCount || visual->displaySet == set) {
        return false;
    }
    visual->displaySet = set;
    if (visual->registered) {
        queueRefresh(visual->x, visual->y);
    }
    return true;
}

// On a 20 by 30 map the list takes 600 + 64 = 664 positions; the next request sets refreshAll_ and
// is not stored.
void CellStore::queueRefresh(float x, float y) {
    // The list is bounded: once it holds more positions than the map has cells (and a margin for the
    // ghosts), the next refresh draws everything instead.
    if (refreshList_.size() < slots_.size() + 64) {
        refreshList_.push_back({x, y});
    } else {
        refreshAll_ = true;
    }
}

// Hands the queue over and leaves it empty, so each request is served once. `everything` has to be
// read with the result: when it is true, the returned positions are only part of what needs
// drawing.
std::vector<std::array<float, 2>> CellStore::takeRefreshList(bool& everything) {
    everything = refreshAll_;
    refreshAll_ = false;
    std::vector<std::array<float, 2>> taken;
    taken.swap(refreshList_);
    return taken;
}

bool CellStore::removeCellVisual(int32_t column, int32_t row) {
    if (cellVisual(column, row) == nullptr) {
        return false;
    }
    // Copied, not referenced: removeAt rebuilds slots_, and a reference would change its meaning
    // during the call.
    const Slot slot = slots_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)];
    removeAt(slot.layer, slot.index);
    return true;
}

bool CellStore::remove(uint64_t order) {
    const TileMapVisual* visual = placed(order);
    if (visual == nullptr) {
        return false;
    }
    // place wrote the layer it settled on back into the visual, so this field names the vector
    // that really holds it and the pointer difference below is its index.
    const std::vector<TileMapVisual>& layer = layers_[visual->layer];
    removeAt(visual->layer, static_cast<int32_t>(visual - layer.data()));
    return true;
}

// Erasing shifts the later visuals down and keeps their order, which the binary search in placed
// depends on; filling the gap with the last element would break it. The shift also makes stored
// indexes stale, so the special parts and the cell slots are corrected before returning.
void CellStore::removeAt(int32_t kind, int32_t index) {
    std::vector<TileMapVisual>& layer = layers_[kind];
    layer.erase(layer.begin() + index);
    // The special parts keep naming their models: those after it in the layer moved down by one, and a
    // slot of the removed model is empty again.
    for (SpecialPart& special : specialParts_) {
        if (special.layer != kind) {
            continue;
        }
        if (special.index == index) {
            special = SpecialPart{};
        } else if (special.index > index) {
            --special.index;
        }
    }
    rebuildCellIndex();
}

// Rebuilds the slots from the layers instead of patching them. After a removal, an earlier visual
// on the same cell, possibly in another layer, becomes the cell's visual again.
void CellStore::rebuildCellIndex() {
    // Entries in the order they were placed, whatever their layer: a later one on a cell takes its slot.
    std::fill(slots_.begin(), slots_.end(), Slot{});
    std::vector<std::pair<uint64_t, Slot>> placed;
    for (int32_t kind = 0; kind < kLayerCount; ++kind) {
        const std::vector<TileMapVisual>& layer = layers_[kind];
        for (size_t i = 0; i < layer.size(); ++i) {
            const TileMapVisual& v = layer[i];
            if (v.column >= 0 && v.column < width_ && v.row >= 0 && v.row < height_) {
                placed.push_back({v.placeOrder, Slot{kind, static_cast<int32_t>(i)}});
            }
        }
    }
    // The layers were gathered one after another, so only this sort brings visuals of different
    // layers into placing order. With orders 4 in layer 3 and 9 in layer 1 on one cell, 9 is
    // written last and keeps the slot.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, slot] : placed) {
        const TileMapVisual& v = layers_[slot.layer][static_cast<size_t>(slot.index)];
        slots_[static_cast<size_t>(v.row) * static_cast<size_t>(width_) + static_cast<size_t>(v.column)] = slot;
    }
}

const std::vector<TileMapVisual>& CellStore::layer(int32_t kind) const {
    return kind >= 0 && kind < kLayerCount ? layers_[kind] : kTileMapViewNoLayer;
}

// Counts everything in the layers, so ghosts and scenery are included besides the cells.
int32_t CellStore::visualCount() const {
    size_t n = 0;
    for (const auto& layer : layers_) {
        n += layer.size();
    }
    return static_cast<int32_t>(n);
}

const String& TileMapView::emptyCellMarkerModel() {
    static const String name("editor_empty_cell");
    return name;
}

// An empty text stands for no category, which callers test instead of null. The cast is unchecked:
// the row of a tile kind has to be a Table27Data.
const String& TileMapView::categoryText(const TileKind* kind) {
    static const String none;
    if (kind == nullptr || kind->row == nullptr) {
        return none;
    }
    return static_cast<const Table27Data*>(kind->row)->getKindName();
}

const String& TileMapView::blobCategory() {
    static const String name("Water");
    return name;
}

const String& TileMapView::pathKindName() {
    static const String name("path");
    return name;
}

const String& TileMapView::blobPartPrefix() {
    static const String prefix("water_");
    return prefix;
}

namespace {

// How a category of tile kinds chooses its visual from its group of the tile-set row.
enum class TileVisualRule {
    PickWithParity, // a variant of the group, two-variant sets alternating with variant 0
    Pick,           // a variant of the group by the cell hash (random in a battle)
    PickNoRotation, // model and part of a variant, never turned
    Checker,        // the group's single model, one of two parts on alternate cells
    Cycle,          // in a battle the variants in build order, in the editor by the cell hash; layer 1
    Blob,           // joined to its neighbours: a piece of the 8-neighbour set, layer 1
};

struct TileVisualCategory {
    const char* category;
    TileVisualRule rule;
    char group;
};

// The first matching category wins.
constexpr TileVisualCategory kTileVisualCategories[] = {
    {"Wall", TileVisualRule::PickWithParity, 'A'}, {"Fence", TileVisualRule::PickWithParity, 'B'},
    {"Bush", TileVisualRule::Pick, 'C'},           {"Crate", TileVisualRule::Pick, 'D'},
    {"Ground", TileVisualRule::Checker, 'E'},      {"Sand", TileVisualRule::Checker, 'F'},
    {"Grass", TileVisualRule::Cycle, 'G'},         {"Tree", TileVisualRule::Pick, 'H'},
    {"Rock", TileVisualRule::Pick, 'I'},           {"Water", TileVisualRule::Blob, 'J'},
    {"Mud", TileVisualRule::PickNoRotation, 'N'},
};

} // namespace

// "Water" gives 'J'; a category that is not in the table, such as the objects', gives 0.
char TileMapView::categoryGroup(const String& category) {
    for (const TileVisualCategory& rule : kTileVisualCategories) {
        if (category == rule.category) return rule.group;
    }
    return 0;
}

namespace {

// The parts of the checkerboard groups: odd cells (column + row) and the others.
constexpr const char* kTileCheckerOddPart = "floor_odd";
constexpr const char* kTileCheckerEvenPart = "floor_even";
// The parts of the joined kind: always its base, and its joins to the cell above and to the right.
constexpr const char* kTileJoinedBasePart = "base";
constexpr const char* kTileJoinedUpPart = "join_up";
constexpr const char* kTileJoinedSidePart = "join_side";
constexpr char kTileJoinedGroup = 'L';
constexpr char kTileEdgeGroup = 'M';
// The placed objects' stored texts.
constexpr const char* kTileObjectMode17Model = "objective_mode17";
constexpr const char* kTileObjectLinkedPrefix = "objective_";
constexpr const char* kTileObjectUpperFrom = "_blue";
constexpr const char* kTileObjectUpperTo = "_red";
constexpr const char* kTileObjectMirrorFrom = "_left";
constexpr const char* kTileObjectMirrorTo = "_right";
constexpr const char* kTileObjectMarkerPart = "marker";
constexpr const char* kTileObjectMarkerFormat = "marker_%d";
constexpr const char* kTileObjectHiddenPrefix = "editor_";
constexpr const char* kTileObjectPhasedModel = "shrub";
constexpr const char* kTileObjectPhasedAlternative = "shrub_alt";
// The two kinds drawn on layer 1 whatever their row says (the mode-5 objects).
constexpr int32_t kTileLayerKindA = '6';
constexpr int32_t kTileLayerKindB = '7';
constexpr const char* kTileUnknownCategoryFormat = "tile map view: no visual for tile category '%.100s'";

} // namespace

const String& TileMapView::objectCategory() {
    static const String name("Object");
    return name;
}

const String& TileMapView::registeredKindName() {
    static const String name("cached_042");
    return name;
}

const String& TileMapView::joinedKindName() {
    static const String name("pillar");
    return name;
}

const String& TileMapView::edgeKindName() {
    static const String name("ledge");
    return name;
}

const String& TileMapView::ownSideSuffix() {
    static const String suffix("_own");
    return suffix;
}

const String& TileMapView::otherSideSuffix() {
    static const String suffix("_other");
    return suffix;
}

void TileMapView::edgePartName(const TileKind* kind, int32_t column, int32_t row, String& name,
                               int32_t& rotation) const {
    tile_cells::edgePiece(tile_cells::edgeMask(map_, kind, column, row), name, rotation);
    appendSideSuffix(name, column, row);
}

// Leaves the name alone outside the map and in other game modes. In the editor the own side is 0,
// so edge_end becomes edge_end_own where the track leads to the bottom half, and edge_end_other
// where it leads to the top or nowhere.
void TileMapView::appendSideSuffix(String& name, int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        return;
    }
    const int32_t gameMode = editorBuild_ ? editorGameMode_ : battleGameMode;
    if (gameMode != kSideSuffixGameMode) {
        return;
    }
    // The side of the map the track at the cell leads to (1 the top half, 0 the bottom, -1 none).
    const int32_t side = trackSide(minimapGridOf(*map_), column, row);
    const int32_t own = editorBuild_ ? 0 : localTeam;
    name = name + (side == own ? ownSideSuffix() : otherSideSuffix());
}

// Chooses model, part, turn and layer for a kind on a cell; false means that nothing should be
// placed, and the visual may be partly filled by then. Though const, it changes state outside the
// visual: cycling variants advance cycleCounter_, and a path kind records directions in the
// process-wide map. The result can therefore depend on the order in which cells are asked for.
bool TileMapView::createCellVisual(const TileKind* kind, int32_t column, int32_t row, TileMapVisual& visual,
                                   float& size) const {
    const String& category = categoryText(kind);
    if (category.isEmpty()) {
        return false;
    }
    // A group pick shows model[v] of its group (no model without the group or variant); the path kind,
    // whose rule names no model, shows the model of its category.
    visual.model = String();
    visual.column = column;
    visual.row = row;
    // Distance in tiles from the cell's corner to the model's centre: 0.5 for a single tile.
    // createObjectVisual raises it to 1 for kinds that stand on the corner shared by 2 x 2 tiles.
    size = 0.5f;
    // A battle draws its variants from rand(); the editor uses the cell hash, so a cell that is
    // drawn again during editing keeps its look.
    const bool random = !editorBuild_;
    const Table27Data* kindRow = kind->row != nullptr ? static_cast<const Table27Data*>(kind->row) : nullptr;
    const String& kindName = kindRow != nullptr ? kindRow->getName() : category;
    // Without a tile-set row the group is -1 and its count 0. The count checks before useVariant
    // are therefore also what keeps the row from being used while null.
    const auto groupOf = [&](char letter) { return tileSetRow_ != nullptr ? Table47Data::tileGroupOf(letter) : -1; };
    const auto groupCount = [&](int group) { return group >= 0 ? tileSetRow_->getGroupCount(group) : 0; };
    // Variant v of a group: its model, the part shown alone and, when it has a step, a turn by it.
    const auto useVariant = [&](int group, int32_t v, bool turn) {
        visual.model = tileSetRow_->getGroupModel(group, v);
        visual.part = tileSetRow_->getGroupPart(group, v);
        visual.variant = v;
        const int32_t step = tileSetRow_->getGroupStep(group, v);
        // A variant with a step replaces the turn set by makeCellVisual, including the 180 of a
        // mirrored battle; a variant without one keeps it.
        if (turn && step != 0) {
            visual.rotation = tile_cells::pickRotation(step, column, row, random);
        }
    };
    // The category rules, each a pick from its group of the tile-set row.
    const auto applyRule = [&](const TileVisualCategory& rule) {
        const int group = groupOf(rule.group);
        const int32_t count = groupCount(group);
        switch (rule.rule) {
        case TileVisualRule::PickWithParity:
            // With no variants the model stays empty, but the rule still counts as applied and the
            // cell gets its visual.
            if (count > 0) {
                useVariant(group, tile_cells::pickVariantWithParity(count, column, row, random), true);
            }
            break;
        case TileVisualRule::Pick:
        case TileVisualRule::PickNoRotation:
            if (count > 0) {
                useVariant(group, tile_cells::pickVariant(count, column, row, random),
                           rule.rule == TileVisualRule::Pick);
            }
            // The other groups that share this branch keep the value the caller set.
            if (rule.group == 'D') {
                visual.registered = kindName == registeredKindName();
            }
            break;
        case TileVisualRule::Checker:
            if (count > 0) {
                visual.model = tileSetRow_->getGroupModel(group, 0);
            }
            // Column 3 and row 4 sum to 7, an odd cell, and show floor_odd; the four cells around
            // it have even sums and show floor_even.
            visual.part = String(((column + row) & 1) != 0 ? kTileCheckerOddPart : kTileCheckerEvenPart);
            break;
        case TileVisualRule::Cycle: {
            // With three variants a battle gives 0, 1, 2, 0 and so on over the cells of this rule
            // in visiting order. The counter starts at 0 in beginBuild and runs on afterwards, so
            // a cell shown again during the battle takes the next variant, not its earlier one.
            int32_t v = 0;
            if (editorBuild_) {
                v = tile_cells::pickVariant(count, column, row, false);
            } else {
                v = count >= 2 ? cycleCounter_ % count : 0;
                ++cycleCounter_;
            }
            if (count > 0) {
                useVariant(group, v, true);
            }
            visual.layer = 1;
            break;
        }
        case TileVisualRule::Blob: {
            // Joined to the neighbours of the same kind; the border value says whether the map's edge
            // counts as more of it.
            if (count > 0) {
                visual.model = tileSetRow_->getGroupModel(group, tile_cells::pickVariant(count, column, row, random));
            }
            // A missing tile-set row counts the outside as the same kind, so a pond at the border
            // is drawn as if it went on beyond the map.
            const bool outside = tileSetRow_ == nullptr || tileSetRow_->getBorderValue() != 0;
            String piece;
            int32_t rotation = 0;
            tile_cells::blobPartName(map_, kind, column, row, piece, rotation, outside, !editorBuild_);
            visual.part = blobPartPrefix() + piece;
            visual.rotation = rotation;
            visual.layer = 1;
            break;
        }
        }
    };
    // The first matching rule wins: the ten group categories, then the kinds known by name, then the
    // group without turns, then the placed objects.
    const TileVisualCategory* matched = nullptr;
    for (const TileVisualCategory& rule : kTileVisualCategories) {
        if (category == rule.category) {
            matched = &rule;
            break;
        }
    }
    // The rule without turns is held back until the kinds known by name have been tried, so a kind
    // of that category with a name of its own gets its own look.
    if (matched != nullptr && matched->rule != TileVisualRule::PickNoRotation) {
        applyRule(*matched);
        return true;
    }
    if (kindName == pathKindName()) {
        // A piece of the path through the cell, turned the way the path runs.
        visual.model = category;
        // The trace has to come before the direction is read. In a row-by-row build the first cell
        // of a path traces onwards from its right and lower neighbours, and most later cells then
        // find their direction already recorded.
        tile_cells::tracePathFrom(map_, kind, column, row, !editorBuild_);
        // A cell the trace did not reach enters the directions with 0 (a later trace stops there).
        const int32_t d = tile_cells::pathDirections()[{column, row}];
        const auto has = [&](int32_t dx, int32_t dy) {
            return tile_cells::cellHasTile(map_, kind, column + dx, row + dy, false, !editorBuild_) ? 1 : 0;
        };
        // The bit order is the one pathPiece expects, up 8 and left 4, which is the reverse of
        // those two in edgeMask. A cell with path on both sides gives 4 + 2 = 6, the level
        // straight piece.
        const int32_t m = has(0, -1) * 8 + has(-1, 0) * 4 + has(1, 0) * 2 + has(0, 1);
        // In the editor and on odd cells the first piece is certain. The test stops there, so only
        // the even cells of a battle draw a random number to choose between the two.
        const bool firstStraight = editorBuild_ || ((column + row) & 1) != 0 || (tile_cells::cellRandom() & 1) != 0;
        tile_cells::pathPiece(m, d, firstStraight, visual.part, visual.rotation);
        return true;
    }
    if (kindName == joinedKindName()) {
        // Its base, joined to the same kind one row up and one column right (down and left when turned).
        const int group = groupOf(kTileJoinedGroup);
        if (groupCount(group) > 0) {
            visual.model = tileSetRow_->getGroupModel(group, 0);
        }
        // Cell (5, 5) asks for its kind at (5, 4) and (6, 5); in a mirrored battle it asks at (5,
        // 6) and (4, 5), because the turned model points its joins the other way.
        const int32_t turn = battleMirrored ? -1 : 1;
        visual.part = String(kTileJoinedBasePart);
        if (tile_cells::cellHasTile(map_, kind, column, row - turn, false, !editorBuild_)) {
            visual.alsoShown.emplace_back(kTileJoinedUpPart);
        }
        if (tile_cells::cellHasTile(map_, kind, column + turn, row, false, !editorBuild_)) {
            visual.alsoShown.emplace_back(kTileJoinedSidePart);
        }
        return true;
    }
    if (kindName == edgeKindName()) {
        // The edge piece of the single model of group M; without that model the cell shows nothing.
        const int group = groupOf(kTileEdgeGroup);
        if (groupCount(group) <= 0 || tileSetRow_->getGroupModel(group, 0).isEmpty()) {
            return false;
        }
        visual.model = tileSetRow_->getGroupModel(group, 0);
        edgePartName(kind, column, row, visual.part, visual.rotation);
        visual.layer = 0;
        return true;
    }
    if (matched != nullptr) {
        applyRule(*matched);
        return true;
    }
    if (category == objectCategory() && kindRow != nullptr) {
        createObjectVisual(*kind, *kindRow, column, row, visual, size);
        return true;
    }
    char line[160];
    std::snprintf(line, sizeof line, kTileUnknownCategoryFormat, category.c_str());
    debugLog(line);
    return false;
}

// The steps overwrite one another on purpose of order: the kind's own model first, then the
// editor's changes by symbol, then the special looks, and last the part name and rotation step of
// the data row, which win over what the symbol chose.
void TileMapView::createObjectVisual(const TileKind& kind, const Table27Data& kindRow, int32_t column, int32_t row,
                                     TileMapVisual& visual, float& size) const {
    // The kind's model name, which the generic name turns into its own model file.
    const String& model = kindRow.ownModel();
    if (!model.isEmpty()) {
        visual.model = model;
    }
    // Collected here and applied after the special looks, so that a held object ends up stopped at
    // time 0 even if a look set its own time.
    bool held = false;
    if (editorBuild_) {
        switch (kind.symbol) {
        case '8':
            // The objective: the mode's own model, the model of the location's linked object, or its
            // upper-half colour on modes with two sides.
            held = true;
            if (editorGameMode_ == 17) {
                visual.model = String(kTileObjectMode17Model);
            } else if (editorGameMode_ != 11 && !linkedObjectModel.isEmpty()) {
                visual.model = String(kTileObjectLinkedPrefix) + linkedObjectModel;
            } else if (editorGameMode_ != 11 && row < height_ / 2) {
                visual.model = model.replace(String(kTileObjectUpperFrom), String(kTileObjectUpperTo));
            }
            break;
        case 'K': {
            // A block of 2 x 2 tiles, standing at the shared corner; odd orientations show the mirrored piece.
            held = true;
            size = 1.0f;
            // Orientation 5 gives a turn of -(5 / 2) * 90 = -180 and, being odd, the mirrored
            // model. A negative orientation is taken as 0.
            const int32_t o = std::max(0, orientationAt(column, row));
            visual.rotation = -(o / 2) * 90;
            if ((o & 1) != 0) {
                visual.model = model.replace(String(kTileObjectMirrorFrom), String(kTileObjectMirrorTo));
            }
            break;
        }
        case 'g': {
            // A numbered marker: the marker part and, for values up to 9, the number v + 1.
            const int32_t v = orientationAt(column, row);
            // A value of 3 shows marker and marker_4. Outside 0 to 9 the marker appears without a
            // number.
            visual.part = String(kTileObjectMarkerPart);
            if (v >= 0 && v <= 9) {
                char number[16];
                std::snprintf(number, sizeof number, kTileObjectMarkerFormat, v + 1);
                visual.alsoShown.emplace_back(number);
            }
            break;
        }
        case 'c':
        case 'd':
        case 'e':
        case 'f':
            held = true;
            size = 1.0f;
            break;
        case 'y':
            size = 1.0f;
            // Hides the parts whose names begin with this prefix through the look field, so an
            // explicit setPartVisible on the visual could still show one.
            visual.hiddenPrefix = String(kTileObjectHiddenPrefix);
            break;
        default:
            break;
        }
    }
    if (model == kTileObjectPhasedModel) {
        // Two looks and two detail levels spread over the map by the cell hash.
        const int32_t k2 = tile_cells::pickVariant(2, column, row, false);
        // Both picks come from the same hash, so they are linked. Hash 8 gives 0 and 0: the
        // alternative model with its detail setting kept. Hash 6 gives 0 and 2: the alternative
        // without detail. Hash 5 gives 1 and 1: the own model without detail.
        const int32_t k4 = tile_cells::pickVariant(4, column, row, false);
        visual.model = k2 != 0 ? model : String(kTileObjectPhasedAlternative);
        if (k4 != 0) {
            visual.detail = false;
        }
        // Each one starts at its own point of its animation.
        const int32_t duration = modelDuration ? modelDuration(visual.model) : 0;
        // The check also keeps the modulo from dividing by zero when the length is unknown. The
        // start point is random in the editor as well, unlike the look above it.
        if (duration > 0) {
            visual.start = static_cast<float>(tile_cells::cellRandom() % duration);
            visual.time = visual.start;
        }
    } else if (kind.symbol == 'v') {
        // Stopped on the frame that shows the tint of the tile set.
        visual.loopStart = 12.0f;
        visual.loopEnd = 12.0f;
        visual.playing = true;
        visual.time = 12.0f;
        if (tileSetRow_ != nullptr) {
            // Each channel is clamped to one byte so that it cannot spill into its neighbour when
            // packed as alpha, red, green, blue. A tint of 255, 128, 0 becomes 0xFFFF8000.
            const auto channel = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
            visual.elementColour = 0xFF000000u | channel(tileSetRow_->getTintRed()) << 16 |
                                   channel(tileSetRow_->getTintGreen()) << 8 | channel(tileSetRow_->getTintBlue());
        }
    } else if (kindRow.getFlagLayer1() || kind.symbol == kTileLayerKindA || kind.symbol == kTileLayerKindB) {
        visual.layer = 1;
    }
    if (held) {
        visual.held = true;
        visual.playing = false;
        visual.time = 0.0f;
    }
    // The row's part stands alone, so companions added above, such as a marker's number, are
    // dropped with the part they belonged to.
    if (!kindRow.getPartName().isEmpty()) {
        visual.part = kindRow.getPartName();
        visual.alsoShown.clear();
    }
    // A rotation step replaces any turn chosen so far, including the one taken from an
    // orientation.
    if (kindRow.getRotationStep() != 0) {
        visual.rotation = tile_cells::pickRotation(kindRow.getRotationStep(), column, row, !editorBuild_);
    }
}

// Puts the state shared by both kinds of build back to its start, with battle settings as the
// default, so the editor build sets its own values afterwards. It has to run before cells are
// visited: the variant counter, random seed, layer size and dirty flags are all set here.
void TileMapView::beginBuild(const TileMap* map, const Table47Data* tileSetRow, bool viewOnly) {
    map_ = map;
    tileSetRow_ = tileSetRow;
    editorBuild_ = false;
    editorGameMode_ = 0;
    cycleCounter_ = 0;
    cyclingParts_.clear();
    partCycles = 0;
    viewOnly_ = viewOnly;
    width_ = map != nullptr ? map->width() : 0;
    height_ = map != nullptr ? map->height() : 0;
    // A missing or oversized map leaves a size of 0 by 0, which makes the later loops over the
    // cells do nothing instead of needing their own checks.
    if (width_ <= 0 || height_ <= 0 || int64_t{width_} * height_ > kMaxTiles) {
        width_ = height_ = 0;
    }
    // The game's detail level decides the environment's extras.
    if (const GameInstance* game = GameInstance::current()) {
        detailLevel = game->detailLevel;
    }
    // Must go together with addedModels, whose entries hold indexes into the list of anchors
    // released here.
    releaseEffectAnchors();
    addedModels.clear();
    environmentModels_.clear();
    // Variants outside the editor differ between battles.
    std::srand(variantSeed_ >= 0 ? static_cast<unsigned>(variantSeed_) : static_cast<unsigned>(std::time(nullptr)));
    // The ghosts a touch carries stay under the finger: the cleared layer takes them again.
    std::array<TileMapVisual, kGhostCount> carried{};
    // The copies are taken before resize clears the layers, since the ghosts live there beside the
    // cells. A ghost whose visual can no longer be found gives up its slot.
    for (size_t i = 0; i < ghosts_.size(); ++i) {
        const TileMapVisual* visual = ghosts_[i].exists ? layers_.placed(ghosts_[i].model) : nullptr;
        if (visual != nullptr) {
            carried[i] = *visual;
        } else {
            ghosts_[i] = Ghost{};
        }
    }
    layers_.resize(width_, height_);
    for (size_t i = 0; i < ghosts_.size(); ++i) {
        if (ghosts_[i].exists) {
            // Placing again hands out a new order; the old one no longer finds anything.
            ghosts_[i].model = layers_.place(carried[i]);
        }
    }
    cellDirty_.clear();
    cellDirty_.reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

// Sets the defaults that the rules in createCellVisual may override, then the position. A single
// tile in column 4 is centred at 4.5 tiles, a 2 x 2 one at 5, the corner its four cells share. A
// false result means that the visual should not be placed.
bool TileMapView::makeCellVisual(const TileKind* kind, int32_t column, int32_t row, TileMapVisual& visual) const {
    visual.rotation = battleMirrored ? 180 : 0;
    visual.layer = 3;
    visual.detail = true;
    visual.registered = false;
    float size = 0.5f;
    if (categoryText(kind).isEmpty() || !createCellVisual(kind, column, row, visual, size)) {
        return false;
    }
    visual.kind = kind;
    visual.column = column;
    visual.row = row;
    visual.scale = size;
    // True for the 2 x 2 kinds of an editor build, the only ones with a size above 0.5 there.
    visual.editorHidden = editorBuild_ && size > 0.5f;
    visual.x = (static_cast<float>(column) + size) * kUnitsPerTile;
    visual.y = (static_cast<float>(row) + size) * kUnitsPerTile;
    return true;
}

// Walks row by row from the top left. Path tracing, which looks right and down, and variants given
// out in build order both depend on that sequence. The kind of each cell is recorded even if
// nothing is drawn for it: this is the baseline that the refresh functions compare the map with.
void TileMapView::visitCells(bool editor, int32_t gameMode) {
    cellKinds_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), nullptr);
    reportedBroken_.clear();
    for (int32_t row = 0; row < height_; ++row) {
        for (int32_t column = 0; column < width_; ++column) {
            const TileCell* cell = map_->getCell(column, row);
            const TileKind* kind = cell != nullptr ? cell->tile : nullptr;
            // Appended in visiting order, so the index is row * width + column only because
            // beginBuild emptied the list.
            cellDirty_.push_back(true);
            cellKinds_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)] = kind;
            if (kind == nullptr || (editor && kind->symbol == 'y' && gameMode == 11)) {
                continue;
            }
            placeCellVisual(kind, column, row, editor);
        }
    }
    if (editor) {
        // Stays at -1 when no callback is set. refreshEditorCells uses the same value in that
        // case, so a missing callback does not make each cell look changed.
        cellLinks_.assign(cellKinds_.size(), -1);
        if (cellOrientation) {
            for (int32_t row = 0; row < height_; ++row) {
                for (int32_t column = 0; column < width_; ++column) {
                    cellLinks_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)] =
                        cellOrientation(column, row);
                }
            }
        }
    } else {
        cellLinks_.clear();
    }
}

// Places the cell's look or, in an editor that is not just for viewing, a marker on cells of the
// map's empty kind. Other kinds that yield no visual leave the cell bare.
void TileMapView::placeCellVisual(const TileKind* kind, int32_t column, int32_t row, bool editor) {
    TileMapVisual visual;
    if (makeCellVisual(kind, column, row, visual)) {
        layers_.place(visual);
    } else if (editor && !viewOnly_ && categoryText(kind).isEmpty() && map_->kinds() != nullptr &&
               kind == map_->kinds()->empty()) {
        visual.model = emptyCellMarkerModel();
        visual.kind = kind;
        visual.column = column;
        visual.row = row;
        visual.layer = 3;
        visual.rotation = battleMirrored ? 180 : 0;
        visual.detail = false;
        visual.marker = true;
        visual.held = true; // stopped at the start of its animation
        visual.x = (static_cast<float>(column) + 0.5f) * kUnitsPerTile;
        visual.y = (static_cast<float>(row) + 0.5f) * kUnitsPerTile;
        layers_.place(visual);
    }
}

bool TileMapView::affectsNeighbours(const TileKind* kind) {
    const Table27Data* row = kind != nullptr ? static_cast<const Table27Data*>(kind->row) : nullptr;
    return row != nullptr && row->getAffectsNeighbours();
}

// Returns the number of cells drawn again, 0 when nothing changed, or -1 when the caller has to do
// a full build. It works in separate passes: find the edited cells and those around them, drop
// path directions, then redraw. Each pass must finish before the next starts, because a redrawn
// cell reads its neighbours.
int32_t TileMapView::refreshEditorCells() {
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    // The recorded kinds and links describe one editor build of one size; against anything else
    // the comparison below would have no meaning.
    if (!editorBuild_ || map_ == nullptr || map_->width() != width_ || map_->height() != height_ ||
        cellKinds_.size() != count || cellLinks_.size() != count) {
        return -1;
    }
    const auto index = [&](int32_t column, int32_t row) {
        return static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column);
    };
    // The changed cells and their rings. The traced path directions are kept across these edits: only a
    // cell where a path tile was placed gives up its direction, and its visual traces the path afresh from
    // there; the redrawn path cells around keep theirs.
    std::vector<bool> redraw(count, false);
    // Kept apart from `redraw`: an edited path cell loses its direction, while a neighbour that is
    // merely drawn again keeps it.
    std::vector<bool> edited(count, false);
    bool changed = false;
    for (int32_t row = 0; row < height_; ++row) {
        for (int32_t column = 0; column < width_; ++column) {
            const TileCell* cell = map_->getCell(column, row);
            const TileKind* kind = cell != nullptr ? cell->tile : nullptr;
            const int32_t link = cellOrientation ? cellOrientation(column, row) : -1;
            const size_t i = index(column, row);
            if (kind == cellKinds_[i] && link == cellLinks_[i]) {
                continue;
            }
            changed = true;
            edited[i] = true;
            redraw[i] = true;
            // The cells around are drawn again only when the old or the new kind's look follows its
            // neighbours, or a 2x2 tile was placed or taken away (undone, cleared): the eight around a 1x1
            // tile, the twelve around a 2x2 one.
            const bool ring = affectsNeighbours(kind) || affectsNeighbours(cellKinds_[i]) || isLargeTileKind(kind) ||
                              isLargeTileKind(cellKinds_[i]);
            // A 2 x 2 tile at (5, 5) covers columns and rows 5 and 6, so offsets -1 to 2 reach 4
            // to 7: sixteen cells, of which twelve lie around it. For a single tile, -1 to 1
            // reaches nine, of which eight lie around it.
            const int32_t far = isLargeTileKind(kind) || isLargeTileKind(cellKinds_[i]) ? 2 : 1;
            // The baseline moves on only after the old kind has been used for the ring; a tile
            // that was taken away needs its neighbours redrawn just as a placed one does.
            cellKinds_[i] = kind;
            cellLinks_[i] = link;
            for (int32_t dy = -1; dy <= far && ring; ++dy) {
                for (int32_t dx = -1; dx <= far; ++dx) {
                    const int32_t c = column + dx;
                    const int32_t r = row + dy;
                    if (c >= 0 && c < width_ && r >= 0 && r < height_) {
                        redraw[index(c, r)] = true;
                    }
                }
            }
        }
    }
    if (!changed) {
        return 0;
    }
    // Read before any visual is removed, for comparison with the state after the redraw.
    const bool hadLayer1 = !layers_.layer(1).empty();
    for (int32_t row = 0; row < height_; ++row) {
        for (int32_t column = 0; column < width_; ++column) {
            const size_t i = index(column, row);
            const TileKind* kind = cellKinds_[i];
            // All edited path cells lose their directions before the first redraw. Otherwise a
            // trace started at one of them would stop at an old direction still stored in the
            // next.
            if (edited[i] && kind != nullptr && kind->symbol == 'N') {
                tile_cells::pathDirections().erase({column, row});
            }
        }
    }
    int32_t shown = 0;
    for (int32_t row = 0; row < height_; ++row) {
        for (int32_t column = 0; column < width_; ++column) {
            const size_t i = index(column, row);
            if (!redraw[i]) {
                continue;
            }
            // The old visual goes first. A cell whose kind is now null, or hidden in this mode,
            // stays empty and still counts as redrawn.
            layers_.removeCellVisual(column, row);
            const TileKind* kind = cellKinds_[i];
            if (kind != nullptr && !(kind->symbol == 'y' && editorGameMode_ == 11)) {
                placeCellVisual(kind, column, row, true);
            }
            if (i < cellDirty_.size()) {
                cellDirty_[i] = true;
            }
            ++shown;
        }
    }
    // The conditional scenery stands only around maps with layer-1 cells: its coming or going is a
    // full build.
    if (hadLayer1 != !layers_.layer(1).empty()) {
        return -1;
    }
    cellsShownAnew += shown;
    buildTileQuads();
    return shown;
}

bool TileMapView::ghostHighlighted(const TileKind* kind) {
    return kind != nullptr && kind->viewFlag;
}

// Builds the look the kind would have on the given cell, where the ghost starts; a look that
// follows neighbours is thus fixed from that place and is not worked out again while it is moved.
void TileMapView::createGhost(int32_t i, const TileKind* kind, int32_t column, int32_t row) {
    if (i < 0 || i >= kGhostCount || kind == nullptr) {
        return;
    }
    // A kind without a category (a kind with no data row has none) has no look to carry.
    if (categoryText(kind).isEmpty()) {
        return;
    }
    TileMapVisual visual;
    visual.rotation = 0;
    visual.layer = 3;
    visual.detail = false;
    visual.registered = false;
    float size = 0.5f;
    if (createCellVisual(kind, column, row, visual, size)) {
        visual.kind = kind;
        storeGhost(visual, i, column, row, ghostHighlighted(kind), true, visual.rotation);
    }
    if (kind->symbol == 'N') {
        // The carried path piece no longer belongs to the path it was traced in.
        tile_cells::pathDirections().erase({column, row});
    }
}

// Takes over slot `i` and replaces its earlier ghost. The visual is copied and adjusted, so the
// caller's own is unchanged.
void TileMapView::storeGhost(const TileMapVisual& visual, int32_t i, int32_t column, int32_t row, bool highlight,
                             bool lit, int32_t rotation) {
    if (i < 0 || i >= kGhostCount) {
        return;
    }
    Ghost& ghost = ghosts_[static_cast<size_t>(i)];
    if (ghost.exists) {
        layers_.remove(ghost.model); // the slot's earlier ghost leaves the layer
    }
    TileMapVisual placed = visual;
    placed.layer = 3;
    // With no cell of its own the ghost gets no slot in the cell index, so it neither hides the
    // visual of the cell beneath it nor is taken away when that cell is redrawn.
    placed.column = placed.row = -1; // a ghost belongs to no cell
    placed.x = (static_cast<float>(column) + 0.5f) * kUnitsPerTile;
    placed.y = (static_cast<float>(row) + 0.5f) * kUnitsPerTile;
    placed.rotation = rotation;
    placed.lit = lit;
    placed.visible = true;
    placed.time = 0.0f; // its animation starts again
    ghost = Ghost{};
    ghost.exists = true;
    ghost.model = layers_.place(placed);
    ghost.highlight = highlight;
    ghost.highlightTime = highlight ? kGhostHighlightTime : 0.0f;
    ghost.elapsed = 0.0f;
    // Queued so that the starting place is drawn with the ghost on it.
    layers_.queueRefresh(placed.x, placed.y);
}

void TileMapView::moveGhost(int32_t i, float x, float y, float offset, float height) {
    TileMapVisual* visual = i >= 0 && i < kGhostCount && ghosts_[static_cast<size_t>(i)].exists
                                ? layers_.placed(ghosts_[static_cast<size_t>(i)].model)
                                : nullptr;
    if (visual == nullptr) {
        return;
    }
    // The place being left is queued before the coordinates change; afterwards it would be lost
    // and the ghost's last picture would remain there.
    layers_.queueRefresh(visual->x, visual->y);
    visual->x = x + offset;
    visual->y = y + offset;
    ghosts_[static_cast<size_t>(i)].height = height;
}

void TileMapView::setGhostVisible(int32_t i, bool visible) {
    TileMapVisual* visual = i >= 0 && i < kGhostCount && ghosts_[static_cast<size_t>(i)].exists
                                ? layers_.placed(ghosts_[static_cast<size_t>(i)].model)
                                : nullptr;
    if (visual == nullptr) {
        return;
    }
    if (visual->visible && !visible) {
        // The place it stood on is drawn again without it.
        layers_.queueRefresh(visual->x, visual->y);
    }
    visual->visible = visible;
}

// The slot is cleared even when its visual is already gone from the layers. The place is queued
// before the removal, because the pointer is no longer valid after it.
void TileMapView::removeGhost(int32_t i) {
    if (i < 0 || i >= kGhostCount) {
        return;
    }
    Ghost& ghost = ghosts_[static_cast<size_t>(i)];
    if (const TileMapVisual* visual = ghost.exists ? layers_.placed(ghost.model) : nullptr) {
        layers_.queueRefresh(visual->x, visual->y);
        layers_.remove(ghost.model);
    }
    ghost = Ghost{};
}

const TileMapView::Ghost& TileMapView::ghost(int32_t i) const {
    static const Ghost none;
    return i >= 0 && i < kGhostCount ? ghosts_[static_cast<size_t>(i)] : none;
}

const TileMapVisual* TileMapView::ghostVisual(int32_t i) const {
    const Ghost& slot = ghost(i);
    return slot.exists ? layers_.placed(slot.model) : nullptr;
}

const String& TileMapView::destroyedPartSuffix() {
    static const String suffix("_destroyed");
    return suffix;
}

// Keeps the cell's visual and narrows it to its destroyed parts at full opacity. False means that
// there was no visual to change, which destroyCellAs takes as its sign to stop.
bool TileMapView::showCellDestroyed(int32_t column, int32_t row) {
    TileMapVisual* visual = layers_.cellVisual(column, row);
    if (visual == nullptr) {
        return false;
    }
    visual->alpha = 1.0f;
    showOnlyPartsEndingWith(*visual, destroyedPartSuffix());
    layers_.setCellDisplaySet(column, row, 0);
    return true;
}

const String& TileMapView::neighbourJoinKindName() {
    static const String name("hedge");
    return name;
}

const String& TileMapView::neighbourSidePart() {
    static const String name("join_side");
    return name;
}

const String& TileMapView::neighbourUpPart() {
    static const String name("join_up");
    return name;
}

// Tries the effect name with the tile set's own prefix first and falls back to the plain name. A
// positive hold counter suppresses the effect. The result is true, and the counter raised, only
// when the effect layer really started one.
bool TileMapView::startCellEffect(const TileKind* kind, bool withPrefix, int32_t column, int32_t row) {
    if (kind == nullptr || kind->row == nullptr) {
        return false;
    }
    const String& name = static_cast<const Table27Data*>(kind->row)->getEffectName();
    if (name.isEmpty()) {
        return false;
    }
    const Table07Data* effect = nullptr;
    if (withPrefix && tileSetRow_ != nullptr && !tileSetRow_->getString1().isEmpty()) {
        effect = DataTables::findInTableAs<Table07Data>(tileSetRow_->getString1() + name, 7, nullptr);
    }
    if (effect == nullptr) {
        effect = DataTables::findInTableAs<Table07Data>(name, 7, nullptr);
    }
    if (effect == nullptr || effectLayer == nullptr || (effectHoldCounter != nullptr && *effectHoldCounter > 0)) {
        return false;
    }
    if (effectLayer->spawn(effect, kUnitsPerTile * column + 100, kUnitsPerTile * row + 100, 0, false, false, nullptr,
                           0) == nullptr) {
        return false;
    }
    ++destructionEffects;
    return true;
}

// Works out which kind is breaking and leaves the rest to destroyCellAs. The map may already have
// moved on when the call arrives, so the kind of the visual is preferred: it still tells what was
// standing there. True means that the cell exists, not that something was visible on it.
bool TileMapView::destroyCell(int32_t column, int32_t row, bool quiet, bool withBaseEffect, bool neighbourParts) {
    const TileCell* cell = map_ != nullptr && column >= 0 && column < width_ && row >= 0 && row < height_
                               ? map_->getCell(column, row)
                               : nullptr;
    if (cell == nullptr) {
        return false;
    }
    // The broken kind: the one the cell's visual shows, else the cell's own; a cell the map already
    // shows broken (no destructible kind left) counts as its base kind.
    const TileMapVisual* visual = layers_.cellVisual(column, row);
    const TileKind* broken = cell->tile;
    if (visual != nullptr && visual->kind != nullptr) {
        broken = visual->kind;
    } else if ((broken == nullptr || !broken->destructible) && cell->baseTile != nullptr) {
        broken = cell->baseTile;
    }
    destroyCellAs(column, row, broken, cell->baseTile, quiet, withBaseEffect, neighbourParts);
    return true;
}

// One of two effects can play. Normally it is the broken kind's, with the tile-set prefix, before
// the visual changes and unless `quiet`. With `withBaseEffect` it is the base kind's, without the
// prefix, after the change, and `quiet` has no say. Without a visual the second effect is not
// reached.
void TileMapView::destroyCellAs(int32_t column, int32_t row, const TileKind* broken, const TileKind* base,
                                bool quiet, bool withBaseEffect, bool neighbourParts) {
    ++destroyedCells;
    if (!quiet && !withBaseEffect) {
        startCellEffect(broken, true, column, row);
    }
    if (!showCellDestroyed(column, row)) {
        return;
    }
    const Table27Data* brokenRow = broken != nullptr ? static_cast<const Table27Data*>(broken->row) : nullptr;
    if (neighbourParts && brokenRow != nullptr && brokenRow->getName() == neighbourJoinKindName()) {
        // The neighbours joined toward the broken cell: the one before it in the row, the one below it.
        const int32_t h = battleMirrored ? -1 : 1;
        // The battle reading looks at the base kind, so a neighbour that is itself broken still
        // matches.
        if (tile_cells::cellHasTile(map_, broken, column - h, row, false, true)) {
            // Hides just the join on the neighbour's side; the neighbour's other parts are left as
            // they are. At h = 1 and broken column 6 this is the visual in column 5.
            if (TileMapVisual* side = layers_.cellVisual(column - h, row)) side->hidePart(neighbourSidePart());
        }
        if (tile_cells::cellHasTile(map_, broken, column, row + h, false, true)) {
            if (TileMapVisual* below = layers_.cellVisual(column, row + h)) below->hidePart(neighbourUpPart());
        }
    }
    if (withBaseEffect) {
        startCellEffect(base, false, column, row);
    }
}

// Replaces the cell's visual; a null kind, or one without a look, leaves the cell empty. The
// counter rises in each of these cases.
void TileMapView::showCellVisual(int32_t column, int32_t row, const TileKind* kind) {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) {
        return;
    }
    layers_.removeCellVisual(column, row);
    TileMapVisual visual;
    if (kind != nullptr && makeCellVisual(kind, column, row, visual)) {
        layers_.place(visual);
    }
    ++cellsShownAnew;
}

void TileMapView::refreshBattleCell(int32_t column, int32_t row) {
    const TileCell* cell = map_ != nullptr && column >= 0 && column < width_ && row >= 0 && row < height_
                               ? map_->getCell(column, row)
                               : nullptr;
    if (cell == nullptr) {
        return;
    }
    showCellVisual(column, row, cell->tile);
    // Moving the baseline along keeps the next refreshChangedCells from finding this cell changed
    // and building it a second time.
    if (cellKinds_.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
        cellKinds_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)] = cell->tile;
    }
}

// Breaks the cell at once and leaves a mark for refreshChangedCells, which will later see the kind
// change and would otherwise play the destruction again with its default values.
bool TileMapView::reportCellBroken(int32_t column, int32_t row, bool quiet, bool withBaseEffect, bool neighbourParts) {
    if (!destroyCell(column, row, quiet, withBaseEffect, neighbourParts)) {
        return false;
    }
    ++cellReports;
    if (followsCellKinds()) {
        // A build empties these marks, so the first report brings them to the size of the map;
        // existing marks are kept.
        reportedBroken_.resize(cellKinds_.size(), false);
        reportedBroken_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)] = true;
    }
    return true;
}

bool TileMapView::reportCellBrokenQuickly(int32_t column, int32_t row) {
    return reportCellBroken(column, row, true, false, false);
}

// Shows the cell as the map has it now, without any destruction. False for a cell outside the map
// leaves everything untouched.
bool TileMapView::reportCellState(int32_t column, int32_t row) {
    if (map_ == nullptr || column < 0 || column >= width_ || row < 0 || row >= height_ ||
        map_->getCell(column, row) == nullptr) {
        return false;
    }
    refreshBattleCell(column, row);
    ++cellReports;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column);
    if (index < reportedBroken_.size()) {
        reportedBroken_[index] = false; // it shows its kind again: the change pass has nothing left to break
    }
    return true;
}

// Compares the map with the recorded kinds and gives each differing cell either a destruction or a
// new visual. Returns the number of differing cells, including those already handled by a report,
// or 0 when the map does not match the size of the build.
int32_t TileMapView::refreshChangedCells() {
    if (map_ == nullptr || map_->width() != width_ || map_->height() != height_ ||
        cellKinds_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
        return 0;
    }
    int32_t changed = 0;
    for (int32_t row = 0; row < height_; ++row) {
        for (int32_t column = 0; column < width_; ++column) {
            const TileCell* cell = map_->getCell(column, row);
            const TileKind* kind = cell != nullptr ? cell->tile : nullptr;
            // A reference into the baseline, so the assignment further down updates the record
            // itself.
            const TileKind*& was =
                cellKinds_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)];
            if (kind == was) {
                continue;
            }
            ++changed;
            // A destructible kind giving way to nothing, or to a kind one can pass, counts as
            // broken. One that turns into another blocking kind is a plain change and is shown
            // anew.
            const bool destroyed = was != nullptr && was->destructible && (kind == nullptr || !kind->blocksMovement);
            // Saved before the next line overwrites the record, because the effect and the join
            // test need the old kind.
            const TileKind* broken = was;
            was = kind;
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column);
            // The mark is used up whether or not the change is a destruction; left in place, it
            // would swallow a later one on the same cell.
            if (at < reportedBroken_.size() && reportedBroken_[at]) {
                reportedBroken_[at] = false;
                if (destroyed) {
                    continue; // a report broke it already, with its own values
                }
            }
            if (destroyed) {
                // Tested before the destruction. A visual that was there now shows its destroyed
                // parts and must stay; a cell without one goes on and gets the visual of its new
                // kind.
                const bool shown = layers_.cellVisual(column, row) != nullptr;
                destroyCellAs(column, row, broken, cell != nullptr ? cell->baseTile : nullptr, false, false, true);
                if (shown) {
                    continue;
                }
            }
            showCellVisual(column, row, kind);
        }
    }
    // Taking the list empties it, so the queued places are used here only as a sign that the quads
    // need rebuilding even if no kind changed.
    bool everything = false;
    const bool queued = !layers_.takeRefreshList(everything).empty() || everything;
    if (changed > 0 || queued) {
        buildTileQuads();
    }
    return changed;
}

// The cells come before the environment because the conditional scenery asks whether any cell
// landed on layer 1. The traced directions serve only while the cells are placed; left behind,
// they would be taken for this path's directions in the next build.
void TileMapView::buildForBattle(const TileMap* map, const Table47Data* tileSetRow, bool viewOnly) {
    beginBuild(map, tileSetRow, viewOnly);
    for (int32_t i = 0; i < kDefaultSkins; ++i) {
        String name;
        if (tileSetRow != nullptr) {
            name = tileSetRow->getStringByColumnName(String::format("DefaultSkin%d", i + 1));
        }
        defaultSkins[static_cast<size_t>(i)] = name.isEmpty() ? nullptr : DataTables::findInTable(name, 29, tileSetRow);
    }
    visitCells(false, 0);
    tile_cells::pathDirections().clear();
    buildEnvironment();
    buildTileQuads();
}

// The two editor fields are set after beginBuild, which resets them, and before the cells are
// visited, since they decide variants, markers and skipped kinds.
void TileMapView::buildForEditor(const TileMap* map, const Table47Data* tileSetRow, bool viewOnly,
                                 int32_t gameMode) {
    beginBuild(map, tileSetRow, viewOnly);
    editorBuild_ = true;
    editorGameMode_ = gameMode;
    visitCells(true, gameMode);
    tile_cells::pathDirections().clear();
    buildEnvironment();
    buildTileQuads();
}

// Splits a list of names at the separator. With S as the separator, " a S S b " adds a and b: the
// blanks are trimmed and the empty middle piece is dropped. An empty text adds nothing. The names
// are appended, so several lists can be gathered in one vector.
void TileMapView::addEnvironmentModels(const String& names, std::vector<String>& list) {
    std::string_view rest = names.view();
    while (true) {
        const size_t cut = rest.find(kModelNameSeparator);
        const std::string_view piece = rest.substr(0, cut);
        // Each name without the white space (and control bytes) around it; an empty piece names no model.
        String name = String(piece.data(), static_cast<int>(piece.size())).trim();
        if (!name.isEmpty()) {
            list.push_back(std::move(name));
        }
        if (cut == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(cut + 1);
    }
}

// Gathers the base on layer 0, the decorations on layer 3 and the conditional scenery on layer 4,
// then places them in that sequence. The extras, the part rows and the numbering follow, because
// they act on visuals that are already placed. Without a tile-set row there is no scenery.
void TileMapView::buildEnvironment() {
    if (tileSetRow_ == nullptr) {
        return;
    }
    const TileMapViewSettings& settings = tileMapViewSettings();
    // The base scenery: the view-only variant in home mode 2 when the row has one.
    const String& nameA = tileSetRow_->getEnvNameA();
    const String& nameB = tileSetRow_->getEnvNameB();
    const String& base = settings.homeValue17 == 2 && viewOnly_ && !nameA.isEmpty() ? nameA : nameB;
    std::vector<String> base0;
    std::vector<String> decorations3;
    std::vector<String> conditional4;
    addEnvironmentModels(base, base0);
    for (int i = 0; i < tileSetRow_->getNames1Count(); ++i) {
        addEnvironmentModels(tileSetRow_->getDecorationModel(i), decorations3);
    }
    // Decided by the standard environment name even when the view-only scenery was chosen as the
    // base.
    addNamedDecorations(nameB, decorations3);
    // Conditional scenery only around maps whose cells use layer 1.
    if (!layers_.layer(1).empty()) {
        for (int i = 0; i < tileSetRow_->getNames2Count(); ++i) {
            addEnvironmentModels(tileSetRow_->getConditionalModel(i), conditional4);
        }
    }
    const bool flipped = battleMirrored;
    environmentModels_.clear();
    const auto placeAll = [&](const std::vector<String>& models, int32_t layer) {
        for (const String& model : models) {
            TileMapVisual visual;
            visual.model = model;
            visual.layer = layer;
            // A model whose origin is the map's corner covers the same area after a half turn only
            // if it is moved to the opposite corner.
            visual.x = flipped ? static_cast<float>(width_) * kUnitsPerTile : 0.0f;
            visual.y = flipped ? static_cast<float>(height_) * kUnitsPerTile : 0.0f;
            visual.rotation = flipped ? 180 : 0;
            // Has to be filled before place, which stores a copy and looks through these names for
            // the special parts.
            if (modelPartNames) {
                visual.partNames = modelPartNames(model);
            }
            // The scenery's special parts (of models named with the special suffix) are remembered.
            visual.remembersSpecialParts = true;
            environmentModels_.push_back(layers_.place(visual));
        }
    };
    placeAll(base0, 0);
    placeAll(decorations3, 3);
    placeAll(conditional4, 4);
    applyEnvironmentExtras();
    if (!conditional4.empty()) {
        layers_.refreshConditionalLayer();
    }
    applyPartRows();
    // Runs over the visuals in the layers, so numbered parts start with column 0 and row 0 showing
    // until numberParts is called with other values.
    numberParts(0, 0);
}

namespace {

// The environment names with extra decorations by the home's values: N1 with value 75 above 0, N2 always
// (its snow variant while value 17 is 3), N3 and N4 while value 17 is 3, N5 while it is 4.
constexpr const char* kTileEnvLights = "meadow_b";
constexpr const char* kTileEnvLightsModel = "meadow_lights";
constexpr const char* kTileEnvSeasons = "canyon_b";
constexpr const char* kTileEnvSeasonsSnow = "canyon_snow";
constexpr const char* kTileEnvSeasonsLeaves = "canyon_leaves";
constexpr const char* kTileEnvHarbour = "harbour_b";
constexpr const char* kTileEnvHarbourSnow = "harbour_snow";
constexpr const char* kTileEnvCastle = "castle_b";
constexpr const char* kTileEnvCastleSnow = "castle_snow";
constexpr const char* kTileEnvDesert = "desert_b";
constexpr const char* kTileEnvDesertLanterns = "desert_lanterns";

// The formats of the numbered parts.
constexpr const char* kTileColumnPartFormat = "column_%d";
constexpr const char* kTileRowPartFormat = "row_%d";

} // namespace

// Adds one model at most, since an environment name matches a single branch; a name not listed
// adds none.
void TileMapView::addNamedDecorations(const String& envName, std::vector<String>& decorations) const {
    const TileMapViewSettings& settings = tileMapViewSettings();
    const char* extra = nullptr;
    if (envName == kTileEnvLights) {
        extra = settings.homeValue75 > 0 ? kTileEnvLightsModel : nullptr;
    } else if (envName == kTileEnvSeasons) {
        extra = settings.homeValue17 == 3 ? kTileEnvSeasonsSnow : kTileEnvSeasonsLeaves;
    } else if (envName == kTileEnvHarbour) {
        extra = settings.homeValue17 == 3 ? kTileEnvHarbourSnow : nullptr;
    } else if (envName == kTileEnvCastle) {
        extra = settings.homeValue17 == 3 ? kTileEnvCastleSnow : nullptr;
    } else if (envName == kTileEnvDesert) {
        extra = settings.homeValue17 == 4 ? kTileEnvDesertLanterns : nullptr;
    }
    if (extra != nullptr) {
        decorations.emplace_back(extra);
    }
}

// In each rule come the environment, whether detail level 2 is required, a player character with
// whether it must be absent, and the game mode, where -1 accepts any. After the action follow the
// part name, the added model's character and skin, the extra name, the animation and whether the
// model stays attached.
const std::vector<TileMapView::EnvironmentExtra>& TileMapView::environmentExtras() {
    using A = EnvironmentExtra::Action;
    // The meadow's extras: the archer's banner on the flag pole at full detail, the knight's crest shown
    // or the plain banner kept, the mage's torches put out, and the warden watching a game of mode 23.
    static const std::vector<EnvironmentExtra> rules = {
        {"meadow_b", true, nullptr, false, -1, A::Anchored, "flag_anchor", "archer", "bow", "flag_spark", 3, false},
        {"meadow_b", true, "knight", false, -1, A::Anchored, "gate_anchor", "knight", "sword", nullptr, 16, true},
        {"meadow_b", false, "knight", false, -1, A::ShowPart, "crest_knight", nullptr, nullptr, nullptr, -1, false},
        {"meadow_b", false, "knight", true, -1, A::HidePart, "crest_knight", nullptr, nullptr, nullptr, -1, false},
        {"meadow_b", false, "mage", false, -1, A::HidePrefix, "torch_", nullptr, nullptr, nullptr, -1, false},
        {"meadow_b", true, nullptr, false, 23, A::ModelView, nullptr, "warden", "warden_signature",
         "warden_signature_idle", -1, false},
    };
    return rules;
}

// Runs through the rules in table order, and several may apply. A rule that hides or shows parts
// works through the numbered operations of the models, so a later rule wins over an earlier one
// for the same part.
void TileMapView::applyEnvironmentExtras() {
    if (tileSetRow_ == nullptr) {
        return;
    }
    const String& environment = tileSetRow_->getEnvNameB();
    // The rules add models to the layers while they run: the environment models are looked up by their
    // place order each time, never held by address.
    const std::vector<uint64_t>& models = environmentModels_;
    using A = EnvironmentExtra::Action;
    for (const EnvironmentExtra& rule : environmentExtras()) {
        if (environment != rule.environment || (rule.detailTwo && detailLevel != 2) ||
            (rule.gameMode != -1 && battleGameMode != rule.gameMode)) {
            continue;
        }
        // The rule is skipped when presence equals `absent`. With `absent` false and the character
        // among the players, true differs from false and the rule applies; without the character
        // both are false and it does not.
        if (rule.character != nullptr &&
            tileViewContains(playerCharacters, String(rule.character)) == rule.absent) {
            continue;
        }
        const String name = rule.name != nullptr ? String(rule.name) : String();
        switch (rule.action) {
        case A::Anchored:
            addAnchoredModel(models, name, String(rule.modelCharacter), String(rule.skin),
                             rule.extra != nullptr ? String(rule.extra) : String(), rule.animation, rule.attach);
            break;
        case A::ModelView: {
            // A model view of the layer set from the character, skin and animation rows, and the outfit row
            // the skin names; at the map's far corner turned round when flipped, else at the origin.
            const GameData* character = DataTables::findInTable(String(rule.modelCharacter), 16, nullptr);
            const auto* skin = dynamic_cast<const Table29Data*>(DataTables::findInTable(String(rule.skin), 29, nullptr));
            const GameData* animation = DataTables::findInTable(String(rule.extra), 24, nullptr);
            // All three rows are needed, or nothing is placed. The outfit is optional and only
            // leaves its name empty.
            if (character == nullptr || skin == nullptr || animation == nullptr) {
                break;
            }
            const GameData* outfit = DataTables::findInTable(skin->getString1(), 30, nullptr);
            TileMapVisual visual;
            visual.model = character->getName();
            visual.layer = 3;
            visual.x = battleMirrored ? static_cast<float>(width_) * kUnitsPerTile : 0.0f;
            visual.y = battleMirrored ? static_cast<float>(height_) * kUnitsPerTile : 0.0f;
            visual.rotation = battleMirrored ? 180 : 0;
            AddedModel added;
            added.model = layers_.place(visual);
            added.character = character->getName();
            added.skin = skin->getName();
            added.animationRow = animation->getName();
            added.outfit = outfit != nullptr ? outfit->getName() : String();
            addedModels.push_back(added);
            break;
        }
        case A::ShowPart:
            forEachEnvironmentModel([&](TileMapVisual& model) { model.setPartVisible(name, true); });
            break;
        case A::HidePart:
            forEachEnvironmentModel([&](TileMapVisual& model) { model.hidePart(name); });
            break;
        case A::HidePrefix:
            forEachEnvironmentModel([&](TileMapVisual& model) { model.hidePartsWithPrefix(name); });
            break;
        }
    }
    // Comes after the rules, so its operation is the latest one and also hides a part with this
    // suffix that a rule has just shown.
    if (detailLevel == 0) {
        const String suffix(kLowDetailSuffix);
        forEachEnvironmentModel([&](TileMapVisual& model) { model.hidePartsWithSuffix(suffix); });
    }
}

// An effect started on an anchored model stands on that model: where the layer set has it now (logic units
// to tiles), the start height up.
class AnchoredModelAnchor final : public EffectAnchor {
public:
    // Holds the model's place order, not its address, because the layers may move their visuals
    // while the effect runs. If the model is gone, the position falls back to 0. The layer set is
    // held by reference and has to outlive the anchor.
    AnchoredModelAnchor(const CellStore& layers, uint64_t model, float height)
        : layers_(layers), model_(model), height_(height) {}
    float effectX() const override {
        const TileMapVisual* visual = layers_.placed(model_);
        return visual != nullptr ? visual->x / static_cast<float>(BattleEffectList::kLogicPerTile) : 0.0f;
    }
    float effectDepth() const override {
        const TileMapVisual* visual = layers_.placed(model_);
        return visual != nullptr ? visual->y / static_cast<float>(BattleEffectList::kLogicPerTile) : 0.0f;
    }
    float effectHeight() const override { return height_ / static_cast<float>(BattleEffectList::kLogicPerTile); }

private:
    const CellStore& layers_;
    uint64_t model_;
    float height_;
};

TileMapView::TileMapView(const TileMap* map) : map_(map) {}

// The effect layer still knows the anchors by address, so they are detached before the members are
// destroyed.
TileMapView::~TileMapView() { releaseEffectAnchors(); }

// Detaching has to come before the list is cleared, since clearing deletes the anchors. Without an
// effect layer there is nothing to detach from.
void TileMapView::releaseEffectAnchors() {
    if (effectLayer != nullptr) {
        for (const auto& anchor : effectAnchors_) {
            effectLayer->detachAnchor(anchor.get(), -1);
        }
    }
    effectAnchors_.clear();
}

// Null for an index out of range and for a model added without a running effect, marked by a
// negative effectAnchor.
const EffectAnchor* TileMapView::anchoredModelAnchor(size_t added) const {
    if (added >= addedModels.size() || addedModels[added].effectAnchor < 0) {
        return nullptr;
    }
    return effectAnchors_[static_cast<size_t>(addedModels[added].effectAnchor)].get();
}

// Finds the first environment model that has the anchor part and adds a character's model with
// that part's rotation and scale, optionally with an effect. False means that the part or one of
// the two rows was not found, and then nothing has been placed. A missing effect does not count as
// a failure.
bool TileMapView::addAnchoredModel(const std::vector<uint64_t>& models, const String& anchorName,
                                   const String& characterName, const String& effectRowName,
                                   const String& effectName, int32_t animation, bool attach) {
    const TileMapVisual* anchor = nullptr;
    for (const uint64_t order : models) {
        const TileMapVisual* model = layers_.placed(order);
        if (model != nullptr && tileViewContains(model->partNames, anchorName)) {
            anchor = model;
            break;
        }
    }
    const GameData* character = DataTables::findInTable(characterName, 16, nullptr);
    const GameData* skin = DataTables::findInTable(effectRowName, 29, nullptr);
    if (anchor == nullptr || character == nullptr || skin == nullptr) {
        return false;
    }
    // The anchor part's rotation and scale: its transform without the move.
    Matrix4 pose = modelPartPose ? modelPartPose(anchor->model, anchorName) : Matrix4::identity();
    // Elements 12 to 14 hold the move. Cleared, they leave the part's rotation and scale.
    pose.m[12] = pose.m[13] = pose.m[14] = 0.0f;
    Matrix4 transform;
    // The half turn about the vertical is written as a scale of -1 on x and y. The move to the far
    // corner has a negative y because the world's y runs against the map's rows.
    if (battleMirrored) {
        transform = transform * Matrix4::fromTranslation(static_cast<float>(width_) * kUnitsPerTile,
                                                         -static_cast<float>(height_) * kUnitsPerTile, 0.0f) *
                    Matrix4::fromScale({-1.0f, -1.0f, 1.0f});
    }
    // The two uniform scales cancel, 300 * 0.0033333334 being about 1, and since the pose has no
    // move left, the product keeps just its rotation and scale.
    transform = transform * Matrix4::fromScale({300.0f, 300.0f, 300.0f}) * pose *
                Matrix4::fromScale({0.0033333334f, 0.0033333334f, 0.0033333334f});
    // Everything the anchor gives is read before the layer set grows.
    const uint64_t anchorOrder = anchor->placeOrder;
    TileMapVisual visual;
    visual.model = character->getName();
    visual.layer = 3;
    visual.playing = animation >= 0;
    visual.time = 0.0f;
    // Where the transform puts the model's origin (the world's y runs up, the map's down).
    visual.x = transform.m[12];
    // The pose adds no move, so this is 0 normally and the map's full height when mirrored: the
    // stored -height changes sign here.
    visual.y = -transform.m[13];
    AddedModel added;
    added.model = layers_.place(visual);
    added.character = character->getName();
    added.skin = skin->getName();
    added.animation = animation;
    // Without `attach` the entry carries no anchor, and followAnchors leaves the model where it
    // was put.
    added.anchorModel = attach ? anchorOrder : AddedModel::kNoAnchor;
    added.anchorPart = attach ? anchorName : String();
    added.transform = transform;
    const Table07Data* effect =
        effectName.isEmpty() ? nullptr : DataTables::findInTableAs<Table07Data>(effectName, 7, nullptr);
    if (effect != nullptr) {
        const Vector3 size = modelSize ? modelSize(visual.model) : Vector3{};
        // The mean of the three extents: 90, 120 and 150 give 120. It serves as the height at
        // which the effect starts; a result that is not finite becomes 0.
        const float height = (size.x + size.y + size.z) / 3.0f;
        added.effect = effectName;
        added.effectSize = std::isfinite(height) ? height : 0.0f;
        if (effectLayer != nullptr) {
            // The anchor must exist before spawn, which is given its address. It is kept only if
            // an effect started; otherwise it is deleted at the end of the block. Holding it by
            // unique_ptr keeps that address the same when the list grows.
            auto on = std::make_unique<AnchoredModelAnchor>(layers_, added.model, added.effectSize);
            if (effectLayer->spawn(effect, static_cast<int32_t>(visual.x), static_cast<int32_t>(visual.y),
                                   static_cast<int32_t>(added.effectSize), false, false, on.get(),
                                   effect->isFollow() ? 1u : 0u) != nullptr) {
                ++anchoredEffects;
                added.effectAnchor = static_cast<int32_t>(effectAnchors_.size());
                effectAnchors_.push_back(std::move(on));
            }
        }
    }
    addedModels.push_back(added);
    return true;
}

// Copies position and visibility from each anchor model to the model attached to it and returns
// how many were updated. Both are looked up by place order each time, and a pair with one side
// missing is skipped.
int32_t TileMapView::followAnchors() {
    int32_t followed = 0;
    for (const AddedModel& added : addedModels) {
        if (added.anchorModel == AddedModel::kNoAnchor) {
            continue;
        }
        const TileMapVisual* anchor = layers_.placed(added.anchorModel);
        TileMapVisual* model = layers_.placed(added.model);
        if (anchor == nullptr || model == nullptr) {
            continue;
        }
        model->x = anchor->x;
        model->y = anchor->y;
        model->visible = anchor->visible;
        ++followed;
    }
    return followed;
}

const String& TileMapView::columnPartPrefix() {
    static const String prefix("column_");
    return prefix;
}

const String& TileMapView::rowPartPrefix() {
    static const String prefix("row_");
    return prefix;
}

// Column 2 and row 3 show column_2 and row_3 and hide the other parts with these two prefixes.
// Calling it again with new numbers replaces the choice, because the prefixes stay the same.
void TileMapView::numberParts(int32_t column, int32_t row) {
    char columnText[32];
    char rowText[32];
    std::snprintf(columnText, sizeof columnText, kTileColumnPartFormat, column);
    std::snprintf(rowText, sizeof rowText, kTileRowPartFormat, row);
    const String shownColumn(columnText);
    const String shownRow(rowText);
    layers_.forEachVisual([&](TileMapVisual& visual) {
        visual.showNumberedPart(columnPartPrefix(), shownColumn);
        visual.showNumberedPart(rowPartPrefix(), shownRow);
    });
}

// Writes to visuals whose model name is one of the two score keys; index 0 holds the own score, 1
// the other side's. The texts are also kept in shownScores, whether or not such a model is placed.
void TileMapView::showScores(int32_t own, int32_t enemy) {
    shownScores[0] = String::valueOf(own);
    shownScores[1] = String::valueOf(enemy);
    const String ownKey(kOwnScoreKey), enemyKey(kEnemyScoreKey);
    layers_.forEachVisual([&](TileMapVisual& visual) {
        if (visual.model == ownKey || visual.model == enemyKey) {
            visual.scoreText = shownScores[visual.model == ownKey ? 0 : 1];
            ++scoreTextsWritten;
        }
    });
}

// Goes through the table's rows that are linked to the current tile set. Code 0 registers a cycle
// for updateParts, while the other codes hide parts at once, depending on whether the row's
// character is among the players. The old cycles are dropped first, even if no table is found.
void TileMapView::applyPartRows() {
    cyclingParts_.clear();
    const DataTable* table = DataTables::getTable(66);
    if (table == nullptr || tileSetRow_ == nullptr) {
        return;
    }
    // Only the environment models: the models the extras added keep their parts.
    const auto onEnvironment = [&](const auto& apply) { forEachEnvironmentModel(apply); };
    for (int i = 0; i < table->rowCount(); ++i) {
        const Table66Data* row = DataTables::getRowAs<Table66Data>(66, i);
        if (row == nullptr || row->linkedTable47Row.get() != tileSetRow_) {
            continue;
        }
        const String& character = row->getText1();
        const bool among = !character.isEmpty() && tileViewContains(playerCharacters, character);
        switch (row->keywordCode) {
        case 0:
            cyclingParts_.push_back(CyclingParts{row, 0, 0.0f});
            break;
        case 1:
        case 3:
            // Code 1 hides the parts when the character is among the players, code 3 when it is
            // not. An empty character text counts as not among them, so such a row with code 3
            // always hides its parts.
            if (among == (row->keywordCode == 1)) {
                onEnvironment([&](TileMapVisual& visual) {
                    for (const String& part : row->parts) visual.hidePart(part);
                });
            }
            break;
        case 2:
            if (among) {
                onEnvironment([&](TileMapVisual& visual) {
                    for (const String& part : row->parts) visual.hidePartsWithPrefix(part);
                });
            }
            break;
        default:
            break;
        }
    }
}

// Shows one part of the row's list at a time. The timer starts at 0, so the first update already
// switches. With three names and a value of 500, the parts 0, 1, 2 and 0 again follow at steps of
// half a second.
void TileMapView::cycleParts(CyclingParts& entry, float dt) {
    if (entry.row == nullptr) {
        return;
    }
    // A time step that is not finite counts as 0; subtracting it would leave the timer unusable
    // for good.
    entry.timer -= std::isfinite(dt) ? dt : 0.0f;
    if (entry.timer > 0.0f) {
        return;
    }
    // Set afresh, not added to, so time that ran past the end is not carried over and one update
    // switches at most once.
    entry.timer = static_cast<float>(entry.row->getInt1()) / 1000.0f;
    const Array<String>& names = entry.row->parts;
    const int32_t n = names.count();
    if (n <= 0) {
        return;
    }
    entry.index = std::clamp(entry.index, 0, n - 1);
    layers_.forEachVisual([&](TileMapVisual& visual) {
        for (int32_t k = 0; k < n; ++k) {
            // Sets the state of each name in the list, so exactly one of them is on and the one
            // shown before goes off.
            visual.setPartVisible(names[k], k == entry.index);
        }
    });
    entry.index = entry.index + 1 >= n ? 0 : entry.index + 1;
    ++partCycles;
}

// The cycles come first, then the attached models take over the position and visibility their
// anchors have now.
void TileMapView::updateParts(float dt) {
    for (CyclingParts& entry : cyclingParts_) {
        cycleParts(entry, dt);
    }
    followAnchors();
}

// Rebuilds the flat picture: one quad for the whole floor, then one for each cell that blocks,
// hides or harms. Plain cells get none and let the floor show through. The floor has to be added
// first for that. Both exits reserve the scratch space for the strips there are.
void TileMapView::buildTileQuads() {
    clearStrips();
    walls_ = others_ = 0;
    if (width_ <= 0 || height_ <= 0) {
        reserveScratch();
        return;
    }
    const float width = static_cast<float>(width_) * kTileWidth;
    const float height = static_cast<float>(height_) * kTileHeight;
    ShapeStrip& floor = addStrip(4);
    floor.rgba = {0.16f, 0.36f, 0.16f, 1.0f};
    setShapeQuad(floor, 0.0f, 0.0f, width, height);
    for (int32_t row = 0; row < height_; ++row) {
        for (int32_t column = 0; column < width_; ++column) {
            const TileCell* cell = map_->getCell(column, row);
            const TileKind* kind = cell != nullptr ? cell->tile : nullptr;
            if (kind == nullptr || (!kind->blocksMovement && !kind->hides && kind->hazard == 0)) {
                continue;
            }
            ShapeStrip& tile = addStrip(4);
            // Blocking is tested first, so a cell that both blocks and hides is drawn and counted
            // as a wall. Of the rest, hiding wins over a hazard.
            if (kind->blocksMovement) {
                tile.rgba = kind->destructible ? std::array<float, 4>{0.55f, 0.40f, 0.25f, 1.0f}
                                               : std::array<float, 4>{0.45f, 0.45f, 0.50f, 1.0f};
                ++walls_;
            } else {
                tile.rgba = kind->hides ? std::array<float, 4>{0.10f, 0.55f, 0.20f, 1.0f}
                                        : std::array<float, 4>{0.60f, 0.20f, 0.60f, 1.0f};
                ++others_;
            }
            const float x = static_cast<float>(column) * kTileWidth;
            const float y = static_cast<float>(row) * kTileHeight;
            setShapeQuad(tile, x, y, x + kTileWidth, y + kTileHeight);
        }
    }
    reserveScratch();
}

void TileMapView::setPlacement(float left, float top, float pointsPerTile) {
    left_ = left;
    top_ = top;
    // screenToMap divides by this value, so anything below 1 or not finite becomes 1.
    pointsPerTile_ = std::isfinite(pointsPerTile) && pointsPerTile >= 1.0f ? pointsPerTile : 1.0f;
}

// With 40 points per tile, a touch 100 points right of the left edge lies at 2.5 tiles, given in
// map units. A touch beside the map is moved to its border, from 1 up to the full size less 2, and
// still answers true; false is kept for a missing map or a coordinate that is not finite.
bool TileMapView::screenToMap(float x, float y, int32_t& mapX, int32_t& mapY) const {
    if (map_ == nullptr || map_->width() < 1 || map_->height() < 1 || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    const double unitsX = (static_cast<double>(x) - left_) / pointsPerTile_ * kUnitsPerTile;
    const double unitsY = (static_cast<double>(y) - top_) / pointsPerTile_ * kUnitsPerTile;
    const double maxX = static_cast<double>(map_->width()) * kUnitsPerTile - 2.0;
    const double maxY = static_cast<double>(map_->height()) * kUnitsPerTile - 2.0;
    mapX = static_cast<int32_t>(std::clamp(std::floor(unitsX), 1.0, maxX));
    mapY = static_cast<int32_t>(std::clamp(std::floor(unitsY), 1.0, maxY));
    return true;
}

bool TileMapView::updateCamera() {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    return updateCamera(width, height);
}

// Recomputes pixel scale, field of view and matrices for a screen size. It has to run before the
// projection functions can give current results. The return value tells whether the combined
// matrix could be inverted.
bool TileMapView::updateCamera(float width, float height) {
    // Before the screen is known (no stage yet) the last size stands, the reference screen at first.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        width = screenWidth;
        height = screenHeight;
    }
    screenWidth = width;
    screenHeight = height;
    const float r = height / width;
    float fov = 15.0f;
    // A 1024 by 576 screen has the ratio 0.5625 and keeps 15 degrees at scale 1. At 1024 by 768
    // the ratio is 0.75, and the vertical angle widens to about 19.9 degrees, so the same width of
    // the arena stays in view.
    if (r / 0.5625f > 1.0f) {
        pixelScale = width / 1024.0f;
        fov = 2.0f * std::atan((r / 0.5625f) * 0.1316525f) * 180.0f / 3.1415927f;
    } else {
        pixelScale = height / 576.0f;
    }
    // A locked camera keeps its position and matrices; the screen size and pixel scale above are
    // still updated.
    if (!cameraLocked) {
        cameraFieldOfView = fov;
        const Vector2 logic = focusObject != nullptr ? *focusObject : Vector2{};
        // A focus at (160, 120) gives the target (-1000, 1000 - 280) = (-1000, 720).
        const float tx = logic.x / -0.16f;
        const float ty = logic.y / 0.12f - 280.0f;
        // Zoom 0 gives a distance of 1.496 * 18750 = 28050, zoom 1 gives 0.796 * 18750 = 14925.
        const float d = (zoom * -0.7f + 1.496f) * 18750.0f;
        const float a = cameraPitchDegrees / 180.0f * 3.1415927f;
        // The pitch splits the distance: its cosine is the height above the ground, its sine the
        // shift towards smaller y. A pitch of 0 would put the eye straight above the target.
        cameraEye = {tx, ty - d * std::sin(a), d * std::cos(a)};
        cameraTarget = {tx, ty, 0.0f};
        cameraProjection = Matrix4::perspective(fov, width / height, 1000.0f, 30000.0f);
        cameraView = Matrix4::lookAt(cameraEye, cameraTarget, {0.0f, 0.0f, 1.0f});
        cameraViewProjection = cameraProjection * cameraView;
    }
    // invert works in place, so it gets a copy and the forward matrix stays available for
    // cameraNdc.
    cameraInverseViewProjection = cameraViewProjection;
    return cameraInverseViewProjection.invert();
}

// Projects a map position to the range -1 to 1 on screen, with y negated because the map's rows
// run down. The sign of w tells whether the point lies in front of the camera; w = 0 has no
// projection and answers a point to the left of the screen.
Vector2 TileMapView::cameraNdc(int32_t x, int32_t y, int32_t z) const {
    const Vector4 v = cameraViewProjection.transformVector4Copy(
        {static_cast<float>(x), -static_cast<float>(y), static_cast<float>(z), 1.0f});
    if (v.w > 0.0f) {
        return {v.x / v.w, v.y / v.w};
    }
    if (v.w < 0.0f) {
        // Behind the camera: mirrored, then pushed out to the border so that it never lands on the screen.
        Vector2 ndc{-v.x / v.w, -v.y / v.w};
        const float m = std::max(std::fabs(ndc.x), std::fabs(ndc.y));
        if (m < 1.0f) {
            // A mirrored point (0.2, -0.5) has m = 0.5 and becomes (0.4, -1), on the border in the
            // same direction. A point at the very centre has no direction and goes to the left,
            // outside.
            ndc = m > 0.0f ? ndc * (1.0f / m) : Vector2{-2.0f, 0.0f};
        }
        return ndc;
    }
    return {-2.0f, 0.0f};
}

// Maps -1..1 to pixels, with y turned over because pixels count downwards. On a 1024 by 576 screen
// (0.5, 0.5) becomes 768, 144. The size is cut to whole pixels, as in screenToGround, so the two
// agree.
void TileMapView::worldToScreen(int32_t x, int32_t y, int32_t z, float& px, float& py) const {
    const Vector2 ndc = cameraNdc(x, y, z);
    px = (ndc.x + 1.0f) * 0.5f * static_cast<float>(static_cast<int32_t>(screenWidth));
    py = (1.0f - ndc.y) * 0.5f * static_cast<float>(static_cast<int32_t>(screenHeight));
}

// The reverse of worldToScreen for points on the ground: it sends a ray through the pixel and
// takes the place where height is 0. False means that the ray misses the ground or that the input
// or matrix cannot be used; the outputs are then left unwritten.
bool TileMapView::screenToGround(float px, float py, float& mapX, float& mapY) const {
    const float w = static_cast<float>(static_cast<int32_t>(screenWidth));
    const float h = static_cast<float>(static_cast<int32_t>(screenHeight));
    if (!std::isfinite(px) || !std::isfinite(py) || !(w > 0.0f) || !(h > 0.0f)) {
        return false;
    }
    Matrix4 inverse = cameraViewProjection;
    if (!inverse.invert()) {
        return false;
    }
    const float nx = px / w * 2.0f - 1.0f;
    const float ny = 1.0f - py / h * 2.0f;
    // Depth -1 is the near plane and 1 the far one; both points need the division by w before they
    // are real positions.
    const Vector4 n = inverse.transformVector4Copy({nx, ny, -1.0f, 1.0f});
    const Vector4 f = inverse.transformVector4Copy({nx, ny, 1.0f, 1.0f});
    if (n.w == 0.0f || f.w == 0.0f) {
        return false;
    }
    const Vector3 a{n.x / n.w, n.y / n.w, n.z / n.w};
    const Vector3 b{f.x / f.w, f.y / f.w, f.z / f.w};
    // The ray from the near plane through the far one meets z = 0 in front of the eye.
    const float dz = b.z - a.z;
    // The comparison is negated so that a NaN fails it too. A ray almost level with the ground
    // would otherwise divide by nearly zero.
    if (!(std::fabs(dz) > 1e-6f) || !std::isfinite(dz)) {
        return false;
    }
    // Heights of 100 near and -300 far give t = -100 / -400 = 0.25, a quarter of the way. A
    // negative t lies behind the near plane and is refused, while one above 1, beyond the far
    // plane, is accepted.
    const float t = -a.z / dz;
    if (!(t >= 0.0f) || !std::isfinite(t)) {
        return false;
    }
    const float x = a.x + (b.x - a.x) * t;
    const float y = a.y + (b.y - a.y) * t;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    // World y runs against the map's rows.
    mapX = x;
    mapY = -y;
    return true;
}

// Like worldToScreen, but in the batch's own size and relative to its inset corner. The insets are
// divided by the scale to bring them to the same units; a scale of 0 is read as 1.
void TileMapView::worldToBatchScreen(int32_t x, int32_t y, int32_t z, float& px, float& py,
                                     const BatchRenderer& batch) const {
    const Vector2 ndc = cameraNdc(x, y, z);
    const float scale = batch.scale() != 0.0f ? batch.scale() : 1.0f;
    px = (ndc.x + 1.0f) * 0.5f * static_cast<float>(batch.width()) - batch.insetLeft() / scale;
    py = (1.0f - ndc.y) * 0.5f * static_cast<float>(batch.height()) - batch.insetTop() / scale;
}

// Each layer owns two neighbouring groups: layer 2 uses index 4 for call order and 5 for
// depth-sorted objects. A layer number out of range is moved to the nearest valid one.
Sprite& TileMapView::drawLayer(int32_t layer, uint8_t flag) {
    const int32_t shown = std::clamp(layer, 0, kDrawLayers - 1);
    if (!drawLayersAttached_) {
        // The layers go over the tiles once something is to be drawn in them, lowest first; in each layer
        // the call-order group lies under the sorted one.
        for (DrawLayerGroup& group : drawLayers_) addChild(&group);
        drawLayersAttached_ = true;
    }
    return drawLayers_[static_cast<size_t>(shown * 2 + (flag == kDepthSorted ? 1 : 0))];
}

// A bad layer number is reported, but the object is still added, to the nearest layer.
void TileMapView::addToLayer(DisplayObject* object, int32_t layer, uint8_t flag) {
    if (layer < 0 || layer >= kDrawLayers) {
        reportError(String::format("tile map view: no draw layer %d", layer));
    }
    if (object == nullptr) return;
    drawLayer(layer, flag).addChild(object);
}

// Looks only at direct children of the groups; an object nested deeper, or not in them at all,
// answers false and stays where it is.
bool TileMapView::removeFromLayers(DisplayObject* object) {
    if (object == nullptr) return false;
    for (DrawLayerGroup& group : drawLayers_) {
        if (object->getParent() == &group) {
            group.removeChild(object);
            return true;
        }
    }
    return false;
}

// Orders the sorted group of each layer and leaves the call-order groups alone. Objects that are
// not a VisualHolder get the key 0 and are ranked among the others by it. Nothing happens before
// the layers are attached.
void TileMapView::sortDrawLayers() {
    std::vector<std::pair<float, DisplayObject*>> order;
    for (int32_t layer = 0; layer < kDrawLayers && drawLayersAttached_; ++layer) {
        DrawLayerGroup& group = drawLayers_[static_cast<size_t>(layer * 2 + 1)];
        order.clear();
        for (int i = 0; i < group.getNumChildren(); ++i) {
            DisplayObject* child = group.getChildAt(i);
            const auto* holder = dynamic_cast<const VisualHolder*>(child);
            order.emplace_back(holder != nullptr ? holder->sortKey() : 0.0f, child);
        }
        // The farther one (smaller key) first; equal keys keep their order.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Filling the positions from the front means that a child once placed is not shifted by
        // the moves after it.
        for (size_t i = 0; i < order.size(); ++i) group.moveChildToIndex(order[i].second, static_cast<int>(i));
    }
}

// Takes the groups off their parent but leaves their contents inside, so the objects come back
// when the groups are attached again.
void TileMapView::detachLayers() {
    for (auto group = drawLayers_.rbegin(); group != drawLayers_.rend(); ++group) {
        if (Sprite* parent = group->getParent()) parent->removeChild(&*group);
    }
    drawLayersAttached_ = false;
}

// Adding the groups again puts them above children that were added to the view in the meantime, in
// the same order among themselves.
void TileMapView::restackLayers() {
    detachLayers();
    for (DrawLayerGroup& group : drawLayers_) addChild(&group);
    drawLayersAttached_ = true;
}

int32_t TileMapView::drawLayerObjects() const {
    int32_t n = 0;
    for (const DrawLayerGroup& group : drawLayers_) n += group.getNumChildren();
    return n;
}

} // namespace ql
