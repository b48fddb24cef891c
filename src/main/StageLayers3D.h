#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Matrix4.h"

// The offline stage's 3-D layers, model card and native banner: the sample model through two 3-D layers of
// the display list (one rendered into its target and composited as a quad, one drawn straight into the
// frame), a card of its mesh rendered into the card batch's atlas and fitted to the camera each frame, and a
// message banner with a button over the root view, faded in and pressed once.

namespace ql {
class Material;
class Mesh;
class ModelResource;
class Sprite;
class ql3dContext;
struct Scene3DDrawSettings;
} // namespace ql

struct StageLayers3DSummary {
    bool built = false;
    int offscreenRenders = 0;
    int compositeQuads = 0;
    int directDraws = 0;
    int quadWidth = 0, quadHeight = 0;
    int atlasWidth = 0, atlasHeight = 0;
    size_t cardsDrawn = 0;
    size_t cardsFitted = 0;
    bool bannerBuilt = false;
    int bannerWidth = 0, bannerHeight = 0;
    float bannerAlpha = 0.0f;
    int bannerPresses = 0;
    size_t objectModels = 0;
    int objectSkinnedParts = 0;    // parts the first entry skinned on the CPU each frame
    int objectSkinsCollected = 0;  // results collected (and finished) at the next update
    int objectSkinsFinished = 0;   // finished results of the first skinned part, its box valid or not
    bool objectSkinBoxValid = false;
    uint32_t objectSkinnedDraws = 0; // draws of the object layer from a part's skinned vertices
    float objectSpinTime = 0.0f;    // the flagged row's spinner time
    bool objectSpinnerFound = false; // whether the model has the spinner node
    int objectOnScreenFrames = 0;
    int objectLayerRenders = 0;
    int32_t objectAnimation = -1;
    int objectCommandsLeft = 0;
    bool objectAnimated = false;
    // Prints ", a 3-D layer ..." (nothing when not built).
    void print() const;
};

class StageLayers3D {
public:
    StageLayers3D();
    ~StageLayers3D();
    StageLayers3D(const StageLayers3D&) = delete;
    StageLayers3D& operator=(const StageLayers3D&) = delete;

    // Hangs both layers on `root` (their views made by the view factory for `model`, seen through view and
    // projection) and makes the card of `mesh` drawn with `material`; the banner over a root view of the
    // stage's size.
    void setup(ql::Sprite& root, ql::ModelResource& model, const ql::Scene3DDrawSettings& settings,
               const ql::Matrix4& view, const ql::Matrix4& projection, std::shared_ptr<ql::Mesh> mesh,
               ql::Material* material, std::shared_ptr<ql::ql3dContext> device, float stageWidth, float stageHeight);
    // Before each frame's draw: the card atlas rendered and the card fitted; the banner faded in and its
    // button pressed on the third frame.
    void frame(int index);
    // Takes everything off the stage and fills the summary.
    void finish(ql::Sprite& root, StageLayers3DSummary& out);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
