#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/Scene3DView.h"
#include "views3d/SceneOverlayRenderer.h"

// The battle's scene as a display object: a Scene3DView whose content is a world view's frame, drawn at
// the view's place in the display list into the screen's pass, inside the view's clip box. Its camera
// matrices (setCameraMatrices) are the battle camera's; the arena's nodes hang in the world view's layers.
// The battle's root (BattleViewLayers) makes it as the child above its 2D background layer. Main thread,
// except the frame task it runs on the worker pool inside its own draw.

namespace ql {

class DrawList;
class SceneOffscreenPass;
class Task;
class VertexListMeshLayer;
class VertexListSet;
class WorldView;
class WorldViewContent;

class BattleSceneView : public Scene3DView {
public:
    // A world view of the screen's pixel size, turned when the local player plays from the other side
    // (battleMirrored, read here).
    BattleSceneView(float screenWidth, float screenHeight);
    BattleSceneView(float screenWidth, float screenHeight, bool mirrored);
    // Waits for its frame task, then takes its effect layer off the ground's list (the world may outlive
    // the view) before the effect sets go.
    ~BattleSceneView() override;
    BattleSceneView(const BattleSceneView&) = delete;
    BattleSceneView& operator=(const BattleSceneView&) = delete;
    WorldView& world() { return *world_; }
    const std::shared_ptr<WorldView>& worldPointer() const { return world_; }
    // One frame of the world at the view's place (see WorldViewContent); the world's camera takes the pixel
    // size of the frame's target first.
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;
    // The world view answers every touch as a hit without becoming a target itself, so that its parent
    // stays among the targets (the battle's input is read by its own controls).
    bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) override;
    // The world-space overlay: up to 10 sprites, owned but no child, drawn over the world with the view's
    // transform.
    Sprite& overlay() { return overlay_; }
    // The battle's two effect vertex-list sets (7 lists each, their own batch renderer): made with the first
    // frame that has a device, null before.
    VertexListSet* effectSet(int i) const;
    static constexpr int kOverlayCapacity = 10;
    static constexpr int kChildCapacity = 4;
    // The offscreen pass the world is drawn into when shown as a picture (see WorldViewContent): its size
    // is the game instance's pass-size setting, given before the first frame on a device; null before.
    void setOffscreenPassSize(int32_t size);
    void setShownAsPicture(bool picture);
    const SceneOffscreenPass* offscreenPass() const;
    // Frames the world was drawn through the offscreen pass.
    int32_t pictureFrames() const;
    // The overlay renderer of 2D objects lying on the floor (layer 0, drawn before the world's models) or
    // over the scene (layer 1, after them), and the pass that gives it this frame's draws: run at the start
    // of every visible draw; the renderer finishes its batches at the end of it.
    SceneOverlayRenderer overlayRenderer;
    std::function<void(BattleSceneView&, float)> overlayPass;

    // The effect layer: list 4 of the first effect set drawn among the items of the ground layer's opaque
    // list (world layer 3), interleaved by sort key. It is made with the first frame after the effect sets,
    // and walks the ground list only in frames whose list 4 holds strips: otherwise the list draws its own
    // way (its runs of like items instanced). Null before it is made.
    static constexpr int kEffectLayerScene = 3;
    static constexpr size_t kEffectLayerList = 4;
    const VertexListMeshLayer* effectLayer() const { return effectLayer_.get(); }
    // Frames in which the effect layer was on the ground list (the world draws that list in frames whose
    // ground layer holds nodes).
    int32_t effectLayerFrames = 0;

    // The battle's work of the frame (its sight update): the draw posts it to the worker pool as it begins
    // and waits for it before returning (bounded by the world view's task limits, late waits reported and
    // counted). One still running from an earlier frame is not posted again.
    std::function<void()> frameTask;
    // Whether no frame task is running now (what it works on may be used).
    bool frameTaskDone() const;
    // Waits for a frame task still running; past the world view's limit it is reported and waited for all
    // the same, since the task works on what the caller is about to change.
    void settleFrameTask();
    int32_t frameTasksRun = 0;
    int32_t frameTasksLate = 0;

    // Where the battle camera stands and the point it looks at (render-world units), given with its
    // matrices every frame; zero until then.
    Vector3 cameraEye, cameraTarget;
    // The outline object the battle presentation sets (owned) and the draw list it makes for it (owned);
    // reset and the destructor let both go.
    std::shared_ptr<void> outlineObject;
    std::unique_ptr<DrawList> outlineList;

    // Puts the view to its neutral state: a frame task still running waited for, the battle's hooks let go
    // (frame task, overlay pass, the world's effect host: the world may outlive the view), the counters 0
    // and both camera matrices identity (the eye and target zero). The constructor starts from it; the
    // destructor and the battle's root, as it lets go of the view, call it.
    void reset();

private:
    // Puts the effect layer on the ground list for this frame, or takes it off (see effectLayer).
    void placeEffectLayer();
    void removeEffectLayer();

    std::shared_ptr<WorldView> world_;
    std::shared_ptr<WorldViewContent> content_;
    Sprite overlay_;
    std::shared_ptr<Task> frameTask_;
    std::unique_ptr<VertexListMeshLayer> effectLayer_;
    // The list the effect layer is installed on (not owned; null: none).
    DrawList* effectLayerList_ = nullptr;
};

} // namespace ql
