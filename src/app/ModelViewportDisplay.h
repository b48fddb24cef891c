#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "scene3d/ModelHolder.h"
#include "ui/Scene3DView.h"

// The 3-D model viewports of the 2D screens: a display object that shows a `ModelViewport` (its camera
// and model instances) at its place in a clip, made by createModelViewport from a model row. What draws
// the viewport and what loads a row's model stand above this library: the client installs them at
// start-up (setModelViewportServices); without them a viewport is made and set up but draws nothing and
// its instances carry no model. Main thread only.
namespace ql {

class CharacterData;
class ModelMaterial;
class Table29Data;

namespace model_viewport {
// The camera every screen viewport is seen through.
inline constexpr float kFieldOfView = 20.0f; // vertical, degrees
inline constexpr float kNearPlane = 10.5f;
inline constexpr float kFarPlane = 199.5f;
inline constexpr float kEyeX = 0.0f;
inline constexpr float kEyeY = 5.0f;
inline constexpr float kEyeZ = 105.0f;
inline constexpr int kCameraFlag = 2; // the camera is fixed: kept as set
// The window the image is kept to: mode 2, the window alone (the whole screen).
inline constexpr int kRenderAreaKind = 2;
// The size of the viewport's effect cards: mode 0 (not divided by the distance), scale 2.
inline constexpr uint32_t kCardSizeMode = 0;
inline constexpr float kCardSize = 2.0f;
inline constexpr const char kName[] = "model_viewport";
// The lit instance's temporary light material: its name is this base followed by the material's defines.
inline constexpr const char kLightMaterialName[] = "viewport_light";
inline constexpr int32_t kLightMaterialMode = 4;
// A lit instance's red factor (green, blue and alpha stay 1).
inline constexpr float kLitRedFactor = 0.7f;
} // namespace model_viewport

// The screen window of a viewport's image, in bottom-up pixels (left, bottom, right, top).
struct ModelViewportArea {
    int kind = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

class ModelViewportDisplay : public Scene3DView {
public:
    explicit ModelViewportDisplay(std::shared_ptr<ModelViewport> viewport);
    const std::shared_ptr<ModelViewport>& viewport() const { return viewport_; }
    // The rectangle the viewport covers in its own space (also its clip rectangle).
    void setLocalBounds(const QuadRect& bounds);
    const QuadRect& localBounds() const { return localBounds_; }
    ModelViewportArea renderArea;
    // The two turning parameters screens give the view: the turn (degrees) the view is shown at and the
    // tilt (degrees) of its camera; 0 until a screen sets them.
    float turnParameter = 0.0f;
    float tiltParameter = 0.0f;

    // The 3-D side's operations, for the screens that hold the display object.
    int setAnimation(int id, int frame, float blend = -1.0f) { return viewport_->setAnimation(id, frame, blend); }
    int playAnimation(int id, float timeFactor) { return viewport_->playAnimation(id, timeFactor); }
    // One frame of the viewport (ModelHolder::update) and of the view's own play time.
    void update(float dt);
    // Set for a viewport no screen updates: each draw of it, while visible, runs one frame of the viewport
    // with the draw's frame time before the scene is drawn (the view's play time advances in the draw
    // anyway). A measuring pass updates nothing.
    bool updateOnDraw = false;
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    ModelView* firstModel() const { return viewport_->firstModel(); }

private:
    std::shared_ptr<ModelViewport> viewport_;
    QuadRect localBounds_{0, 0, 0, 0};
};

// What the client installs. Each may be empty.
struct ModelViewportServices {
    // The screen's size in pixels (0 when unknown).
    std::function<int()> screenWidth;
    std::function<int()> screenHeight;
    // The content that draws the display's viewport (null: nothing drawn).
    std::function<std::shared_ptr<IScene3DContent>(ModelViewportDisplay& display)> makeContent;
    // Gives a new instance the model of the row (`light`: a material the lit instance is drawn with; null
    // without lighting). False when the row's model could not be had: the instance stays empty.
    std::function<bool(ModelView& instance, const Table29Data* modelRow, const CharacterData* dataRow,
                       const ModelMaterial* light)>
        loadModel;
    // Gives a new instance the model of a content file (a path inside the content folder). False when the
    // file could not be had: the instance stays empty.
    std::function<bool(ModelView& instance, const String& file)> loadModelFile;
    // Appends the content of every model viewport alive to `out`, under the viewports' registry lock;
    // every rendered frame takes this snapshot as it begins.
    std::function<void(std::vector<IScene3DContent*>& out)> snapshotViewports;
};
void setModelViewportServices(ModelViewportServices services);
const ModelViewportServices& modelViewportServices();

// The data row a model row's instance reads (its display scales): `dataRow`, else the character the row's
// model definition belongs to (null when it has none).
const CharacterData* modelDataRowOf(const Table29Data* modelRow, const CharacterData* dataRow);

// The model file a viewport loads for the row: its model definition's file without the list of parts
// after a colon. Empty without one, and for a name that would leave the content folder (absolute, with
// "..", a back slash), which is reported.
String viewportModelFile(const Table29Data* modelRow);

// Adds a model instance of the row to the viewport at `position`, turned `rotation` degrees about z, and
// loads its model through the installed services. `visible` false adds it hidden. The instance.
ModelView* addViewportModel(ModelViewport& viewport, const Table29Data* modelRow, const CharacterData* dataRow,
                            const ModelMaterial* light, const Vector3& position, float rotation, bool visible);

// The instance takes the display scale of `kind` from the data row at once (kind 0: none).
void applyModelKind(ModelView& instance, const CharacterData* dataRow, int kind);

// A new viewport (owned by the caller) of width x height centred on its position, showing one instance of
// the model row of the given kind, seen through the screens' fixed camera (Matrix4::perspective at the
// aspect width / height: the identity for a size that gives no positive aspect). With `lighting` the instance
// is drawn with a light material and a red factor of 0.7. `visible` is the instance's visibility.
std::unique_ptr<ModelViewportDisplay> createModelViewport(int kind, const Table29Data* modelRow,
                                                          const CharacterData* dataRow, bool lighting, bool visible,
                                                          float width, float height);

} // namespace ql
