#include "views3d/BattleSceneView.h"

#include "core/Task.h"
#include "render/DrawList.h"
#include "views3d/MeshLayer.h"
#include "views3d/VertexListSet.h"
#include "views3d/WorldView.h"

namespace ql {

BattleSceneView::BattleSceneView(float screenWidth, float screenHeight)
    : BattleSceneView(screenWidth, screenHeight, battleMirrored) {}

BattleSceneView::BattleSceneView(float screenWidth, float screenHeight, bool mirrored)
    : world_(std::make_shared<WorldView>(screenWidth, screenHeight, mirrored)) {
    content_ = std::make_shared<WorldViewContent>(world_);
    setContent(content_);
    // Room for the battle's few children above the world, and for the overlay's sprites, so that adding
    // them moves no list.
    reserveChildren(kChildCapacity);
    overlay_.reserveChildren(kOverlayCapacity);
    reset();
}

BattleSceneView::~BattleSceneView() {
    reset();
    // The mesh layer reads effect set 1, which goes with the content; the world may be held elsewhere.
    removeEffectLayer();
    effectLayer_.reset();
}

VertexListSet* BattleSceneView::effectSet(int i) const {
    return i == 0 || i == 1 ? content_->effectSets[static_cast<size_t>(i)].get() : nullptr;
}

void BattleSceneView::setOffscreenPassSize(int32_t size) { content_->offscreenPassSize = size; }

void BattleSceneView::setShownAsPicture(bool picture) { content_->showAsPicture = picture; }

const SceneOffscreenPass* BattleSceneView::offscreenPass() const { return content_->offscreenPass(); }

int32_t BattleSceneView::pictureFrames() const { return content_->pictureFrames; }

void BattleSceneView::removeEffectLayer() {
    // A list the world has made again since is gone: only the current one can still hold the layer.
    DrawList* ground = world_->drawList(kEffectLayerScene);
    if (effectLayerList_ != nullptr && effectLayerList_ == ground) {
        ground->setFirstCustomSubmitter(nullptr);
    }
    effectLayerList_ = nullptr;
}

void BattleSceneView::placeEffectLayer() {
    VertexListSet* set = effectSet(0);
    if (set != nullptr && effectLayer_ == nullptr) {
        effectLayer_ = std::make_unique<VertexListMeshLayer>(*set, kEffectLayerList);
    }
    const MeshBatchSink* strips = set != nullptr ? set->list(kEffectLayerList) : nullptr;
    DrawList* ground = world_->drawList(kEffectLayerScene);
    if (effectLayer_ == nullptr || ground == nullptr || strips == nullptr || strips->strips().empty()) {
        removeEffectLayer();
        return;
    }
    // Its plain strips are drawn under the world's camera of the frame.
    effectLayer_->mesh().camera = &world_->frameViewProjection();
    if (effectLayerList_ != ground) {
        removeEffectLayer();
        ground->setFirstCustomSubmitter(effectLayer_.get());
        effectLayerList_ = ground;
    }
    ++effectLayerFrames;
}

bool BattleSceneView::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                           uint32_t flags, float dt) {
    content_->frameDt = dt;
    if (frameTask && frameTaskDone() && isVisible() && !context.measuring) {
        frameTask_ = WorkerPool::getInstance()->post(frameTask);
        frameTask_->setName("battle frame task");
    }
    if (!context.measuring) {
        placeEffectLayer();
        // The world's camera is of the screen's pixel size (the cards are sized by it), whatever size the
        // view was made for.
        const QuadRect& screen = context.viewport;
        if (screen.right - screen.left >= 1.0f && screen.bottom - screen.top >= 1.0f) {
            world_->camera.viewportWidth = screen.right - screen.left;
            world_->camera.viewportHeight = screen.bottom - screen.top;
        }
    }
    bool any = false;
    const bool overlaid = isVisible();
    if (overlaid) {
        if (overlayPass) {
            overlayPass(*this, dt);
        }
        overlayRenderer.drawEntries();
        any = overlayRenderer.flushLayer(0, context, parentMatrix, parentColour, flags, dt);
    }
    any = Scene3DView::draw(context, parentMatrix, parentColour, flags, dt) || any;
    if (frameTask_ != nullptr) {
        const WorldTaskWait wait = waitForWorldTask(frameTask_, "battle frame task", world_->taskBudgetMs,
                                                    world_->taskLimitMs);
        frameTasksLate += wait == WorldTaskWait::InTime ? 0 : 1;
        if (wait != WorldTaskWait::GivenUp) {
            frameTask_.reset();
            ++frameTasksRun;
        }
    }
    if (isVisible() && overlay_.getNumChildren() > 0) {
        // The overlay is no child: drawn over the world and the view's children with the view's transform.
        any = overlay_.draw(context, Matrix2x3::concat(parentMatrix, getMatrix()), parentColour, flags, dt) || any;
    }
    if (overlaid) {
        any = overlayRenderer.flushLayer(1, context, parentMatrix, parentColour, flags, dt) || any;
        overlayRenderer.finish();
    }
    return any;
}

void BattleSceneView::reset() {
    settleFrameTask();
    frameTask = nullptr;
    overlayPass = nullptr;
    overlayRenderer.floorPerspective = nullptr;
    world_->effectHost = nullptr;
    frameTasksRun = 0;
    frameTasksLate = 0;
    effectLayerFrames = 0;
    setCameraMatrices(Matrix4{}, Matrix4{});
    cameraEye = cameraTarget = Vector3{};
    outlineObject.reset();
    outlineList.reset();
}

bool BattleSceneView::frameTaskDone() const { return frameTask_ == nullptr || frameTask_->isDone(); }

void BattleSceneView::settleFrameTask() {
    if (frameTask_ == nullptr) {
        return;
    }
    if (waitForWorldTask(frameTask_, "battle frame task", 0, world_->taskLimitMs) == WorldTaskWait::GivenUp) {
        frameTask_->wait();
    }
    frameTask_.reset();
    ++frameTasksRun;
}

bool BattleSceneView::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    (void)stage;
    (void)parentMatrix;
    return true;
}

} // namespace ql
