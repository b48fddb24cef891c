#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "core/Vector3.h"
#include "data/rows/Table27Data.h"
#include "ui/ClipWidget.h"

// One entry of the map editor's tile palette: a widget for one tile kind that shows, for every kind but
// the empty one, a small live 3-D view of the kind's models (one, two or four laid out like the tile) in
// place of the placeholder child of its clip.

namespace ql {

class ModelView;
class ModelViewportDisplay;
class MovieClip;
class Table27Data;
class Table47Data;

namespace tile_palette {
inline constexpr const char kPlaceholder[] = "preview_place";
inline constexpr float kCameraAngle = -1.57f;
inline constexpr float kFieldOfView = 50.0f;
inline constexpr float kNearPlane = 5.0f;
inline constexpr float kFarPlane = 95.0f;
inline constexpr float kCameraDistance = 50.0f;
// The kind shown with a raised look-at point and the steepest view (by model name), and the model file
// whose kinds are also seen steeply.
inline constexpr const char kRaisedModel[] = "pillar";
inline constexpr const char kSteepModelFile[] = "object_point";
inline constexpr const char kMissingModelFormat[] = "tile palette: no preview model for '%s'";
// The model name of the kinds shown by their own model file and part.
inline constexpr const char* kOwnModel = Table27Data::kOwnModelName;
// A model name without a folder or an extension is the model file models/<name>.qlm.
inline constexpr const char kModelFolder[] = "models/";
inline constexpr const char kModelExtension[] = ".qlm";
} // namespace tile_palette

// What the palette shows as model `index` of a kind: the model, the one part shown alone (empty: every
// part), a further part shown, the parts hidden by name, the turn in degrees, whether its animation
// stands at the start, and for the vine its played range (12 x 12: from 12 s to 12 s of its animation, the
// frame the map's vine shows) and the colour (ARGB) of its first part's second element.
struct PalettePreviewChoice {
    String model;
    String part;
    String alsoShown;
    String hidden;
    float rotation = 0.0f;
    bool held = false;
    // The played range in seconds (negative: the whole animation plays).
    float rangeStart = -1.0f;
    float rangeEnd = -1.0f;
    uint32_t elementColour = 0;
};

// How a kind's model name (and, for a few kinds, its kind name) picks model `index` from the tile-set row
// (may be null) in that game mode; false (nothing chosen) for a model name the palette does not know.
bool choosePalettePreview(const Table27Data& kind, const Table47Data* tileSet, int32_t gameMode, int32_t index,
                          PalettePreviewChoice& choice);
// The content file of a preview model name.
String paletteModelFile(const String& model);

// Where the models of a kind of that model count class stand: four on a unit square (class 4), two side
// by side (class 2), else one at the centre.
std::vector<Vector3> paletteModelPositions(int32_t countClass);
// The first turning value of the preview's viewport: 32 for two or four models, else 45.
float paletteTurnValue(int32_t countClass);

// Every part of the model is shown exactly when its node's name equals `name`; the part count.
int showOnlySubMesh(ModelView& model, const String& name);
// The first part of that name (every one with `all`) is shown or hidden; the model is marked changed when
// a value changed. Whether one changed.
bool setSubMeshVisible(ModelView& model, const String& name, bool visible, bool all);

class TilePaletteItem : public ScalableWidget {
public:
    // The kind's item on the palette item export; `tileSet` is the edited map's tile set (may be null).
    TilePaletteItem(const Table27Data* kind, const Table47Data* tileSet, int32_t gameMode = 0);
    ~TilePaletteItem() override;

    // Replaces the preview viewport (nothing for a null or empty kind, or without a placeholder).
    void buildPreview();
    // A new model instance for the kind's model `index`, its model loaded through the model viewport
    // services, with its turn in degrees (and the name of the model it shows in `chosenModel`); null
    // (logged) for a kind whose model name is not known.
    std::unique_ptr<ModelView> buildModel(int32_t index, float& angle, String* chosenModel = nullptr) const;
    // The models the preview shows, by name.
    const std::vector<String>& modelNames() const { return modelNames_; }

    ModelViewportDisplay* viewport() const { return viewport_.get(); }
    const Table27Data* kind() const { return kind_; }
    float cameraAngle() const { return cameraAngle_; }
    float turnValue() const { return turnValue_; }
    float tiltValue() const { return tiltValue_; }
    int32_t rebuilds = 0;

private:
    const Table27Data* kind_ = nullptr;
    const Table47Data* tileSet_ = nullptr;
    int32_t gameMode_ = 0;
    MovieClip* placeholder_ = nullptr;
    std::unique_ptr<ModelViewportDisplay> viewport_;
    std::vector<String> modelNames_;
    float cameraAngle_ = 0.0f;
    float turnValue_ = 0.0f;
    float tiltValue_ = 0.0f;
};

// The palette's kind is the empty one (symbol '.').
bool isEmptyPaletteKind(const Table27Data* kind);
// The preview models of these kinds stand still at the start of their animation: the objective ('8'),
// the block and the paired kinds.
bool holdsPreviewAnimation(int32_t symbol);

} // namespace ql
