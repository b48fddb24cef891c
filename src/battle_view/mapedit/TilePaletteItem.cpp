/*
 * Turns a tile kind's names into the models that stand for it in the map editor's palette, and
 * builds the small 3-D view that shows them. choosePalettePreview is the decision table: it fills
 * a PalettePreviewChoice from the model name, kind name, symbol, tile set and game mode.
 * buildModel carries that choice out on a new ModelView, and buildPreview calls it once per
 * position of paletteModelPositions, so a position's index is also the model index. The
 * constructor has to find the clip's placeholder first, because buildPreview takes its size and
 * place from it and does nothing without it.
 */
#include "battle_view/mapedit/TilePaletteItem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/ModelViewportDisplay.h"
#include "battle_view/view/MapScreenClips.h"
#include "battle_view/view/TileMapView.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "models/ModelResource.h"
#include "scene3d/ModelHolder.h"
#include "tilemap/TileRules.h"
#include "ui/MovieClip.h"

namespace ql {

// The order of the positions matters: buildPreview hands each index on as the model index, and the
// pond's corner turns in choosePalettePreview are tied to it.
std::vector<Vector3> paletteModelPositions(int32_t countClass) {
    if (countClass == 4) return {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    if (countClass == 2) return {{-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}};
    return {{0.0f, 0.0f, 0.0f}};
}

float paletteTurnValue(int32_t countClass) { return countClass == 4 || countClass == 2 ? 32.0f : 45.0f; }

// A part without a node counts as not matching and is hidden, so a name that no part bears hides
// the whole model. The result is the number of parts in the draw list, not the number shown.
int showOnlySubMesh(ModelView& model, const String& name) {
    std::vector<DrawListPart>& parts = model.drawList.parts;
    for (DrawListPart& part : parts) {
        const bool visible = part.node != nullptr && part.node->name == name;
        if (part.visible != visible) {
            part.visible = visible;
            model.node.updateTransform(true);
        }
    }
    return static_cast<int>(parts.size());
}

bool setSubMeshVisible(ModelView& model, const String& name, bool visible, bool all) {
    bool changed = false;
    for (DrawListPart& part : model.drawList.parts) {
        if (part.node == nullptr || part.node->name != name) continue;
        if (part.visible != visible) {
            part.visible = visible;
            changed = true;
        }
        // Without `all` the search ends at the first part of that name even if it already had the
        // wanted value; the result is then false and the transform is left alone.
        if (!all) break;
    }
    if (changed) model.node.updateTransform(true);
    return changed;
}

bool holdsPreviewAnimation(int32_t symbol) {
    return symbol == tile_chars::kEight || symbol == tile_chars::kBlock || isPairedChar(symbol);
}

bool isEmptyPaletteKind(const Table27Data* kind) { return kind == nullptr || kind->getSymbol() == '.'; }

namespace {

// Model names that show variant `index` (wrapping) of a group of the tile set: its model and its part.
struct GroupPreview {
    const char* modelName;
    char group;
};
constexpr GroupPreview kGroupPreviews[] = {
    {"tile_wall", 'A'},  {"tile_fence", 'B'}, {"tile_bush", 'C'}, {"tile_crate", 'D'},
    {"tile_grass", 'G'}, {"tile_tree", 'H'},  {"tile_rock", 'I'}, {"tile_mud", 'N'},
};
// Names (model names, then kind names) that show the first model of a group with one part of their own.
struct PartPreview {
    const char* name;
    char group;
    const char* part;
};
constexpr PartPreview kFloorPreviews[] = {{"tile_ground", 'E', "floor_even"}, {"tile_sand", 'F', "floor_even"}};
// The water: a corner piece of the pond, turned so that four of them close it.
constexpr const char* kPondModel = "tile_water";
constexpr char kPondGroup = 'J';
constexpr const char* kPondPartPrefix = "water_";
constexpr const char* kPondPartPiece = "corner";
constexpr const char* kPondPartSuffix = "_outer";
// The raised kind: its base, and on its first model its upward join.
constexpr char kRaisedGroup = 'L';
constexpr const char* kRaisedPart = "base";
constexpr const char* kRaisedFirstPart = "join_up";
// Compared with the kind name, unlike the floor table above, which is compared with the model
// name.
constexpr PartPreview kKindPreviews[] = {{"hedge", 'A', "hedge"}, {"path", 'E', "path_straight"}};
// The ledge: the first model and part of its group.
constexpr const char* kLedgeModel = "tile_ledge";
constexpr char kLedgeGroup = 'M';
// Exceptions of the kinds shown by their own model.
constexpr int32_t kObjectiveOwnMode = 17;
constexpr const char* kObjectiveModeModel = "objective_mode17";
constexpr const char* kObjectiveModePart = "base";
constexpr const char* kObjectivePrefix = "objective_";
constexpr const char* kMarkerPart = "marker";
constexpr const char* kHiddenEditorPart = "editor_marker";
constexpr float kVineRange = 12.0f; // seconds: start and end of the vine's played range

// Gives the model name of a group's variant and, if `part` is given, writes its part name. Without
// a tile set, for a letter that has no group, or for an empty group, the result is an empty string
// and `part` keeps its value.
const String& groupModel(const Table47Data* tileSet, char letter, int32_t index, String* part) {
    // Static because a reference to it is returned and has to outlive the call.
    static const String none;
    const int group = tileSet != nullptr ? Table47Data::tileGroupOf(letter) : -1;
    const int count = group >= 0 ? tileSet->getGroupCount(group) : 0;
    if (count <= 0) return none;
    // Wraps a large index and takes a negative one as the first variant: in a group of 3, index 4
    // gives 1 and index -2 gives 0.
    const int v = index >= 0 ? index % count : 0;
    if (part != nullptr) *part = tileSet->getGroupPart(group, v);
    return tileSet->getGroupModel(group, v);
}

// Clamps before the cast, so that a value out of range cannot spill into the neighbouring colour
// channels once shifted: 300 becomes 255 and -5 becomes 0.
uint32_t tintChannel(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

} // namespace

// The tests run from the model name tables over the special kinds to the kinds with their own
// model, and the first match returns. True can still come with an empty model name when the tile
// set lacks the group, so the caller has to check for that as well.
bool choosePalettePreview(const Table27Data& kind, const Table47Data* tileSet, int32_t gameMode, int32_t index,
                          PalettePreviewChoice& choice) {
    choice = PalettePreviewChoice();
    const int32_t symbol = kind.getSymbol();
    choice.held = holdsPreviewAnimation(symbol);
    const String& modelName = kind.getModelName();
    const String& kindName = kind.getName();
    for (const GroupPreview& entry : kGroupPreviews) {
        if (modelName == entry.modelName) {
            // The index is passed on here, so a kind shown with two or four models gets successive
            // variants of its group.
            choice.model = groupModel(tileSet, entry.group, index, &choice.part);
            return true;
        }
    }
    for (const PartPreview& entry : kFloorPreviews) {
        if (modelName == entry.name) {
            // Variant 0 for each position; the part is a fixed one, so the group's own part name
            // is not asked for.
            choice.model = groupModel(tileSet, entry.group, 0, nullptr);
            choice.part = String(entry.part);
            return true;
        }
    }
    if (modelName == kPondModel) {
        choice.model = groupModel(tileSet, kPondGroup, 0, nullptr);
        choice.part = String(kPondPartPrefix) + String(kPondPartPiece) + String(kPondPartSuffix);
        // Follows the order of paletteModelPositions: (-0.5, -0.5) turns by 270 degrees, (0.5,
        // -0.5) by 180, (-0.5, 0.5) by 0 and (0.5, 0.5) by 90.
        choice.rotation = index == 0 ? 270.0f : index == 1 ? 180.0f : index == 2 ? 0.0f : 90.0f;
        return true;
    }
    if (kindName == tile_palette::kRaisedModel) {
        choice.model = groupModel(tileSet, kRaisedGroup, 0, nullptr);
        choice.part = String(kRaisedPart);
        if (index == 0) choice.alsoShown = String(kRaisedFirstPart);
        return true;
    }
    for (const PartPreview& entry : kKindPreviews) {
        if (kindName == entry.name) {
            choice.model = groupModel(tileSet, entry.group, 0, nullptr);
            choice.part = String(entry.part);
            return true;
        }
    }
    if (modelName == kLedgeModel) {
        choice.model = groupModel(tileSet, kLedgeGroup, 0, &choice.part);
        return true;
    }
    if (modelName != tile_palette::kOwnModel) {
        return false;
    }
    choice.model = kind.getModelFile();
    choice.part = kind.getPartName();
    if (symbol == tile_chars::kEight) {
        // The mode's own model wins over the tile set's. It replaces the part too, while the tile
        // set's objective model keeps the part name taken from the kind.
        if (gameMode == kObjectiveOwnMode) {
            choice.model = String(kObjectiveModeModel);
            choice.part = String(kObjectiveModePart);
        } else if (tileSet != nullptr && !tileSet->getObjectiveModel().isEmpty()) {
            choice.model = String(kObjectivePrefix) + tileSet->getObjectiveModel();
        }
    } else if (symbol == 'g') {
        choice.part = String(kMarkerPart);
    } else if (symbol == tile_chars::kY) {
        choice.hidden = String(kHiddenEditorPart);
    } else if (symbol == 'v') {
        choice.rangeStart = kVineRange;
        choice.rangeEnd = kVineRange;
        if (tileSet != nullptr) {
            // The alpha is full, so the colour is never 0, the value by which buildModel knows
            // that there is none. Red 300, green 128 and blue -5 give 0xFFFF8000.
            choice.elementColour = 0xFF000000u | tintChannel(tileSet->getTintRed()) << 16 |
                                   tintChannel(tileSet->getTintGreen()) << 8 | tintChannel(tileSet->getTintBlue());
        }
    }
    return true;
}

// A name with a slash or a dot is taken as a file path already and passes unchanged, as does an
// empty one; "tile_wall" becomes "models/tile_wall.qlm".
String paletteModelFile(const String& model) {
    const std::string name = model.c_str();
    if (name.empty() || name.find('/') != std::string::npos || name.find('.') != std::string::npos) return model;
    return String(tile_palette::kModelFolder) + model + String(tile_palette::kModelExtension);
}

TilePaletteItem::TilePaletteItem(const Table27Data* kind, const Table47Data* tileSet, int32_t gameMode)
    : kind_(kind), tileSet_(tileSet), gameMode_(gameMode) {
    setExportName(String(map_screen_clips::kPaletteItemExport));
    setClip(createMapScreenClip(String(map_screen_clips::kPaletteItemExport)));
    if (MovieClip* clip = getClip()) {
        placeholder_ = clip->findMovieClip(tile_palette::kPlaceholder);
        // Hidden but kept: buildPreview still reads its size and position.
        if (placeholder_ != nullptr) placeholder_->setVisible(false);
        if (kind_ != nullptr) clip->setTextFieldText("label", kind_->getKindName());
    }
}

TilePaletteItem::~TilePaletteItem() {
    // The display hangs in the clip but belongs to this item, so it leaves its parent before the
    // member's destruction frees it.
    if (viewport_ != nullptr) viewport_->removeFromParent();
}

std::unique_ptr<ModelView> TilePaletteItem::buildModel(int32_t index, float& angle, String* chosenModel) const {
    angle = 0.0f;
    if (kind_ == nullptr) return nullptr;
    PalettePreviewChoice choice;
    // An unknown model name and a known one whose tile-set group is empty end the same way:
    // logged, and no model.
    if (!choosePalettePreview(*kind_, tileSet_, gameMode_, index, choice) || choice.model.isEmpty()) {
        debugLog(String::format(tile_palette::kMissingModelFormat, kind_->getModelName().c_str()));
        return nullptr;
    }
    auto model = std::make_unique<ModelView>();
    model->node.view = model.get();
    const ModelViewportServices& services = modelViewportServices();
    if (services.loadModelFile) services.loadModelFile(*model, paletteModelFile(choice.model));
    if (chosenModel != nullptr) *chosenModel = choice.model;
    angle = choice.rotation;
    // The order counts: showOnlySubMesh hides everything else, so the further part can be switched
    // on only after it, and parts hidden by name come last.
    if (!choice.part.isEmpty()) showOnlySubMesh(*model, choice.part);
    if (!choice.alsoShown.isEmpty()) setSubMeshVisible(*model, choice.alsoShown, true, false);
    if (!choice.hidden.isEmpty()) setSubMeshVisible(*model, choice.hidden, false, true);
    // The vine: the second element of its first part in the tile set's colour.
    if (choice.elementColour != 0) model->elementColours.push_back({0, 1, choice.elementColour});
    if (choice.held) {
        model->clock.time = 0.0f; // stopped at the start of its animation
        model->clock.speed = 0.0f;
    }
    if (choice.rangeStart >= 0.0f) {
        // It plays from the start of its range; a range of no length holds that moment.
        model->clock.time = choice.rangeStart;
        // Written as a negation so that a range end that is not a number also stops the clock. For
        // the vine's 12 to 12 the speed becomes 0 at 12 seconds.
        if (!(choice.rangeEnd > choice.rangeStart)) model->clock.speed = 0.0f;
    }
    return model;
}

void TilePaletteItem::buildPreview() {
    namespace tp = tile_palette;
    // Leaves before the old viewport is touched, so `rebuilds` and an existing preview stay as
    // they are.
    if (isEmptyPaletteKind(kind_) || placeholder_ == nullptr) return;
    // 1. The previous viewport goes.
    if (viewport_ != nullptr) {
        viewport_->removeFromParent();
        viewport_.reset();
    }
    // 2. A viewport over the placeholder's rectangle, told the screen's size.
    const float w = placeholder_->getWidth();
    const float h = placeholder_->getHeight();
    auto display = std::make_unique<ModelViewportDisplay>(std::make_shared<ModelViewport>());
    // Centred on the display's own origin: a placeholder of 80 x 60 gives -40, -30, 40, 30.
    display->setLocalBounds({-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f});
    const ModelViewportServices& services = modelViewportServices();
    // Without the size services the screen counts as 0 x 0.
    const int screenWidth = services.screenWidth ? services.screenWidth() : 0;
    const int screenHeight = services.screenHeight ? services.screenHeight() : 0;
    display->renderArea = {model_viewport::kRenderAreaKind, 0, 0, screenWidth, screenHeight};
    ModelViewport& viewport = *display->viewport();
    viewport.setViewportSize(static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    // 3. The camera looks down on the tile from the side the angle gives.
    cameraAngle_ = tp::kCameraAngle;
    const bool raised = kind_->getModelName() == String(tp::kRaisedModel);
    const int32_t symbol = kind_->getSymbol();
    const bool objective = symbol == tile_chars::kEight;
    const bool steep = objective || symbol == tile_chars::kY || isPairedChar(symbol) ||
                       kind_->getModelFile() == String(tp::kSteepModelFile);
    const float lookZ = raised ? 0.2f : objective ? 0.3f : 0.0f;
    const Matrix4 projection = Matrix4::perspective(tp::kFieldOfView, 1.0f, tp::kNearPlane, tp::kFarPlane);
    // The angle of -1.57 radians puts the eye near (0.04, -50, 50), which looks down at about 45
    // degrees. The tile is then about 70.7 units away, between the near plane at 5 and the far
    // plane at 95.
    const Matrix4 view = Matrix4::lookAt({tp::kCameraDistance * std::cos(cameraAngle_),
                                          tp::kCameraDistance * std::sin(cameraAngle_), tp::kCameraDistance},
                                         {0.0f, 0.0f, lookZ}, {0.0f, 0.0f, 1.0f});
    viewport.setCamera(projection, view, model_viewport::kCameraFlag);
    // The two calls take the matrices in opposite order: projection first for the viewport, view
    // first for the display.
    display->setCameraMatrices(view, projection);
    // 4. The models laid out like the tile, by the kind's model count class.
    const int32_t countClass = kind_->getModelCount();
    const std::vector<Vector3> positions = paletteModelPositions(countClass);
    modelNames_.clear();
    for (size_t i = 0; i < positions.size(); ++i) {
        float angle = 0.0f;
        String name;
        std::unique_ptr<ModelView> model = buildModel(static_cast<int32_t>(i), angle, &name);
        // A model that could not be chosen leaves its place empty, so modelNames_ can be shorter
        // than the positions and its indices need not match them.
        if (model == nullptr) continue;
        modelNames_.push_back(name);
        model->node.setPosition(positions[i].x, positions[i].y, positions[i].z);
        model->node.setRotationZ(angle);
        // One update after both the position and the turn are set; the model is moved into the
        // viewport right after.
        model->node.updateTransform(true);
        viewport.views.push_back(std::move(model));
    }
    // 5. The turning parameters.
    turnValue_ = paletteTurnValue(countClass);
    // The raised kind wins over the steep ones.
    tiltValue_ = raised ? 45.0f : steep ? 35.0f : 0.0f;
    display->turnParameter = turnValue_;
    display->tiltParameter = tiltValue_;
    // 6. In the placeholder's place.
    display->setPosition(placeholder_->getX(), placeholder_->getY());
    // Ownership goes to the member first; the clip is given the bare pointer, which the destructor
    // and the next rebuild take out again.
    viewport_ = std::move(display);
    addChildToClip(viewport_.get());
    ++rebuilds;
}

} // namespace ql
