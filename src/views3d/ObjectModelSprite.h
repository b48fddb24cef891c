#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/ActionSequence.h"
#include "core/Matrix4.h"
#include "core/String.h"
#include "ui/DisplayObject.h"

// The 3-D models of one game object shown inside the 2-D display list: a sprite holding a Scene3DLayer
// whose children are one 3-D view per model entry. Each frame the sprite tests whether its rectangle is on
// the screen (every ancestor visible, the top one the stage root, the rectangle inside the safe area); only
// then is its layer shown and its camera placed: one of two built-in framings (orthographic, a camera
// tilted 41.4 degrees over the models; perspective, an eye 105 units in front) or a named camera of the
// last entry's model. Each entry is placed by its placement matrix and, without a named camera, scaled by
// the scale its data row gives for the sprite's scale mode. Switching the animation sets every entry's
// mixer and bound clip. Main thread.

namespace ql {

class AnimationMixer;
class Material;
class ModelResource;
class MovieClip;
class Scene3DLayer;
class Scene3DModelView;
class Scene3DView;
class Task;
class ql3dContext;
struct Scene3DDrawSettings;

// The scales a game object's data row gives its models: one per scale mode (index 1 to 6; modes 1, 2, 3,
// 5 and 6 are read, and only a value above 0 counts) and the default that serves every other case.
struct ObjectModelRowScales {
    std::array<float, 7> modeScale{};
    float defaultScale = 1.0f;
    // The row's model has a spinner node (the entry's stored spinner name) that turns while it is shown.
    bool specialFlag = false;
    // The scale of that mode: its own value when above 0, else the default.
    float scaleFor(int32_t mode) const;
};

// One model of the sprite: its data row (may be null), the 3-D view in the layer, the animation mixer over
// the view's pose, the clip now shown and the clips bound to animation ids.
struct ObjectModelEntry {
    struct ClipBinding {
        int32_t animationId = 0;
        MovieClip* clip = nullptr;
    };

    ObjectModelEntry();
    ~ObjectModelEntry();

    // The spinner node every entry turns when its row's flag is set.
    static constexpr const char* kSpinnerNodeName = "step_turn";

    // Collects the last frame's skinning (waits for its task, then finishes every skinned part), turns the
    // spinner node of a flagged row, advances the mixer over the view's pose by dt, prepares the skinned
    // parts and posts their CPU skinning to the worker pool; then the bound clip of the heaviest playing
    // animation (else of the mixer's current id) becomes the current one, restarted at its first frame.
    void update(float dt);
    // Waits for the pending skinning task, however long it takes, and finishes its parts; false when none.
    bool finishSkinning();
    // The duration in seconds of that animation of the model (0 when the mixer has none of that id).
    float animationDuration(int32_t id) const;
    Scene3DModelView* modelView() const;

    const ObjectModelRowScales* row = nullptr;
    std::unique_ptr<Scene3DView> view;
    std::unique_ptr<AnimationMixer> mixer;
    MovieClip* currentClip = nullptr;
    std::vector<ClipBinding> bindings;
    // Clip switches made by update.
    int clipSwitches = 0;
    // The device the skinned parts' output buffers are made on (may be null).
    std::shared_ptr<ql3dContext> device;
    // The spinner's time: only grows while the row's flag is set.
    float spinTime = 0.0f;
    // The skinning task of the last update (null when none) and its answer, run when it is collected.
    std::shared_ptr<Task> skinningTask;
    std::shared_ptr<std::function<void()>> skinningCompletion;
    // Parts prepared by the last update, and skinning results collected so far.
    int skinnedParts = 0;
    int skinningsCollected = 0;
};

// The stored camera names of the models: index 0 to 2; any other index is reported and yields the fallback.
String getStoredCameraName(int32_t index);

class ObjectModelSprite : public Sprite {
public:
    // A view of width x height points; its layer's target is as many pixels.
    ObjectModelSprite(float width, float height, bool orthographic, std::shared_ptr<ql3dContext> device);
    ~ObjectModelSprite() override;

    // A model entry of that resource placed by `placement` (the row may be null; it must outlive the
    // sprite). Its view hangs in the layer; the model's own cameras are not looked through unless named.
    ObjectModelEntry& addEntry(ModelResource& model, const Scene3DDrawSettings& settings,
                               const ObjectModelRowScales* row, const Matrix4& placement);
    // The same for a view made elsewhere (it must show a model through a Scene3DModelView to be placed).
    ObjectModelEntry& addEntry(std::unique_ptr<Scene3DView> view, const ObjectModelRowScales* row,
                               const Matrix4& placement);
    // The model's animation from `startFrame` to `endFrame` (negative: its end) as id `id` of the entry's
    // mixer; false when the view has no pose to drive.
    bool addAnimation(ObjectModelEntry& entry, int32_t id, float startFrame, float endFrame);

    // Places the camera and the models and advances every entry by dt.
    void updateCamera(float dt);
    // Shows the layer and places the camera when on screen; hides the layer otherwise.
    void update(float dt);
    bool isOnScreen() const;
    // Every entry's mixer switches to the animation and its bound clip; t = that animation's duration in
    // the first entry's model x factor; when t > 0 the camera is placed with the models advanced by t, and
    // the layer's next draw renders them into its target. Without entries nothing happens.
    void setAnimation(int32_t id, float factor);

    Scene3DLayer* layer() const { return layer_.get(); }
    const std::vector<std::unique_ptr<ObjectModelEntry>>& entries() const { return entries_; }

    int32_t scaleMode = 0;
    bool orthographic = true;
    float width = 0.0f;
    float height = 0.0f;
    float sizeScale = 0.0f; // height / 768
    Matrix4 projection;
    std::vector<Matrix4> placements;
    int32_t cameraName = 0;
    // Points to pixels (the stage's scale; 1 off the stage).
    float contentScale = 1.0f;

    // What the sprite did: frames found on screen, camera placements, animation renders asked of the layer.
    int onScreenFrames = 0;
    int cameraUpdates = 0;
    int animationRenders = 0;
    // Whether the last camera placement looked through a named model camera.
    bool usedNamedCamera = false;

private:
    std::shared_ptr<ql3dContext> device_;
    std::unique_ptr<Scene3DLayer> layer_;
    std::vector<std::unique_ptr<ObjectModelEntry>> entries_;
};

// A command that switches a sprite's animation when stepped (factor 0: nothing is rendered) and is finished.
class SetAnimationCommand final : public UiAction {
public:
    SetAnimationCommand() = default;
    // Clears both fields.
    ~SetAnimationCommand() override;
    bool step(float dt) override;
    // The next command runs in the same frame.
    bool isInstant() const override { return true; }

    ObjectModelSprite* target = nullptr;
    int32_t animationId = 0;
};

} // namespace ql
