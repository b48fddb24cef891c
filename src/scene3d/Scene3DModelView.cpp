/*
 * Draws a loaded model or a plain mesh in three dimensions inside the 2D drawing, and answers
 * pointer and bounds questions about it. setModel turns a model into a draw list, a pose and skin
 * bindings, and those are matched by part index, so they have to be rebuilt together. Each frame
 * drawScene poses the parts, picks the camera, stores the matrices, queues the parts and flushes
 * them within the frame's own viewport. The projected bounds read the matrices stored by that
 * step, while hitTest works the camera out again from the frame. The factory at the end wraps this
 * content in views and can be replaced.
 */
#include "scene3d/Scene3DModelView.h"

#include "render/ClipTextureImage.h"

#include <cmath>

#include "core/Intersections.h"
#include "core/Log.h"
#include "models/AnimationLayer.h"
#include "models/ModelMaterial.h"
#include "models/ModelMeshDraw.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"
#include "models/PartKeyframes.h"
#include "models/Skeleton.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "scene3d/Camera.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/SceneBounds.h"
#include "scene3d/Scene3DSkinning.h"
#include "ui/DrawContext.h"

namespace ql {

namespace {

// The first part of the model whose mesh has joints (null: the model is not skinned).
const ModelPart* scene3DFirstSkinnedPart(const ModelResource& model) {
    for (const auto& part : model.parts()) {
        for (const auto& component : part->components) {
            // Both kinds are accepted because the mesh's bone list, not the component's kind,
            // decides whether the part is skinned. The test also makes the cast below valid, as
            // other components are not MeshComponents.
            if (component->kind != PartComponent::kSkinnedMesh && component->kind != PartComponent::kMesh) continue;
            const auto* mesh = static_cast<const MeshComponent*>(component.get())->mesh;
            if (mesh != nullptr && !mesh->bones.empty()) return part.get();
        }
    }
    return nullptr;
}

// A part's matrix as drawn: the draw-list matrix, scaled about the origin unless the scale is 1.
Matrix4 scene3DScaledPartMatrix(const DrawListPart& part, float uniformScale) {
    // The scale stands on the left, so it multiplies the part's translation as well as its size:
    // at scale 2 a part placed at x = 10 is drawn at x = 20. Callers put placement_ further left,
    // which leaves the placement itself unscaled.
    return uniformScale != 1.0f ? Matrix4::fromUniformScale(uniformScale) * part.matrix : part.matrix;
}

// A function-local static is constructed on first use, so the slot exists even when another static
// initialiser asks for it.
std::unique_ptr<Scene3DViewFactory>& scene3DFactorySlot() {
    static std::unique_ptr<Scene3DViewFactory> slot;
    return slot;
}

} // namespace

DrawPassDesc scene3DViewPassDesc() {
    return depthTestedViewsPass(true);
}

Scene3DModelView::Scene3DModelView() = default;

// The animation player holds a raw pointer to the pose, so it goes first. The model is not owned
// and is merely forgotten. ownedMeshes_ is a member and is destroyed after this body, so its
// meshes last until the draw list has been cleared.
Scene3DModelView::~Scene3DModelView() {
    animationPlayer_.reset();
    pose_.reset();
    skinBindings_.clear();
    partStates.clear();
    drawState_.reset();
    passList_.reset();
    model_ = nullptr;
    drawList.clear();
}

// Has to follow any change in the number of draw-list parts, because states and parts are matched
// by index. Clearing before resizing gives every part a fresh state instead of keeping old ones.
// The draw state goes too, which ends references taken from getDrawState and loses the camera set
// on it.
void Scene3DModelView::rebuildPartStates() {
    partStates.clear();
    partStates.resize(drawList.partCount());
    drawState_.reset();
}

// Leaves either an empty list or exactly one part that holds the whole model. The part states are
// not touched here, so the caller rebuilds them afterwards.
void Scene3DModelView::buildDrawListFromModel(const Scene3DDrawSettings& settings) {
    drawList.clear();
    ownedMeshes_.clear();
    partBounds_.clear();
    if (model_ == nullptr) return;
    const ModelDrawMesh built = buildModelDrawMesh(settings.device, *model_);
    if (built.mesh == nullptr) return;
    // The model's parts placed in one mesh; a draw range without its own material takes the model's first
    // material prepared for the batch layout, else the settings' fallback.
    Material* shared = nullptr;
    if (!model_->materials().empty() && settings.device != nullptr) {
        shared = model_->materials()[0]->prepare(settings.device, batchVertexLayout());
    }
    // The fallback may itself be null; sub-meshes without a material of their own then keep a null
    // entry.
    if (shared == nullptr) shared = settings.fallbackMaterial;
    drawList.addMesh(built.mesh, nullptr, this);
    DrawListPart& part = drawList.parts.back();
    const size_t n = subMeshCount(*built.mesh);
    part.materials.assign(n, nullptr);
    // The table gets one entry per sub-mesh, which is what drawModel requires before it uses a
    // part's own materials. With three sub-meshes of which the second has its own material, it
    // reads shared, own, shared.
    for (size_t i = 0; i < n; ++i) {
        Material* own = ModelDrawList::groupMaterial(*built.mesh, i);
        part.materials[i] = own != nullptr ? own : shared;
    }
    ownedMeshes_.push_back(built.mesh);
    // The placed vertices' box is the mesh's bounds (the combined mesh is made without them) and the part's
    // bounds record.
    const float* b = built.bounds;
    const Box3 placed{b[0], b[1], b[2], b[3], b[4], b[5]};
    if (built.mesh->bounds().isEmpty()) built.mesh->setBounds(placed);
    // One box for the single part, at the same index. Hit tests and bounds prefer this record to
    // the mesh's bounds.
    partBounds_.assign(1, placed);
}

// Replaces everything derived from the previous model. The order matters: the draw list comes
// before the bindings, which are made per part, and the pose comes before the player and the
// bindings, which refer to it. A null resource leaves an empty view with a 0 to 0 range and a rate
// of 1.
void Scene3DModelView::setModel(ModelResource* resource, const Scene3DDrawSettings& settings,
                                const std::vector<String>* requiredBoneNames, bool buildSkinBindings) {
    // Read before the rebuild below refills partStates. A view that already had parts keeps its
    // Skeleton object, which is cleared and refilled in place if the new model is skinned.
    const bool rebuilt = !partStates.empty();
    model_ = resource;
    if (model_ != nullptr && requiredBoneNames != nullptr) {
        // This acts on the model resource itself, so other users of the same resource see it too.
        // It runs before the mesh, the pose and the bindings are taken from the model.
        model_->unifySkeletons(*requiredBoneNames, false);
    }
    buildDrawListFromModel(settings);
    rebuildPartStates();
    animationPlayer_.reset();
    skinBindings_.clear();
    if (!rebuilt) pose_.reset();
    cameraIndex_ = -1;
    rate_ = 1.0f;
    start_ = end_ = 0.0f;
    if (model_ == nullptr) {
        pose_.reset();
        return;
    }
    if (scene3DFirstSkinnedPart(*model_) != nullptr) {
        if (pose_ == nullptr) pose_ = std::make_unique<Skeleton>();
        pose_->clear();
        pose_->buildFromResource(*model_);
        if (buildSkinBindings) {
            for (size_t i = 0; i < drawList.parts.size(); ++i) {
                const ModelMesh* mesh = skinnedMeshOfPart(*this, i);
                if (mesh == nullptr) {
                    // A part without a skinned mesh still takes a slot, since drawModel looks
                    // bindings up by part index.
                    skinBindings_.push_back(nullptr);
                    continue;
                }
                auto binding = std::make_unique<Scene3DSkinBinding>();
                for (const auto& bone : mesh->bones) {
                    // Entry k of poseNodes belongs to bone k of the mesh. A bone for which
                    // findNode stores nothing is recorded as -1 rather than left out, so the later
                    // bones keep their positions.
                    int32_t index = -1;
                    pose_->findNode(bone->name, &index);
                    binding->poseNodes.push_back(index);
                }
                skinBindings_.push_back(std::move(binding));
            }
        }
        animationPlayer_ = std::make_unique<AnimationLayer>(pose_.get(), model_, -1, -1.0f, -1.0f);
    } else {
        pose_.reset();
    }
    // With a camera index set, frameCamera uses the model's own camera in place of the frame's
    // matrices.
    if (!model_->cameras().empty()) cameraIndex_ = 0;
    const AnimationRange& range = model_->animationRange();
    // A missing or negative frame rate becomes 1, so the rate is always positive.
    rate_ = range.framesPerSecond > 0 ? static_cast<float>(range.framesPerSecond) : 1.0f;
    start_ = std::isfinite(range.startFrame) ? range.startFrame : 0.0f;
    // Keeps end_ at or above start_ and both finite: a range of 10 to 5 becomes 10 to 10, and a
    // NaN end also falls back to the start.
    end_ = std::isfinite(range.endFrame) && range.endFrame >= start_ ? range.endFrame : start_;
    // Poses the parts at the first frame, so bounds and hit tests asked for before any draw
    // already see placed parts.
    evaluateNodeAnimation(start_);
}

// When no loaded resource answers to the name, the view keeps what it showed before and the result
// is false.
bool Scene3DModelView::setModelByName(const String& name, const Scene3DDrawSettings& settings,
                                      const std::vector<String>* requiredBoneNames) {
    ModelResource* resource = loadedModelResource(name);
    if (resource == nullptr) return false;
    setModel(resource, settings, requiredBoneNames, true);
    return true;
}

// Appends to the draw list instead of replacing it, so a model or earlier meshes stay. The new
// part has no entry in partBounds_ or skinBindings_; it is measured by the mesh's own bounds and
// drawn unskinned. Unless there is a material for every sub-mesh, drawModel ignores the ones
// given.
void Scene3DModelView::setMesh(std::shared_ptr<Mesh> mesh, std::vector<Material*> materials) {
    if (mesh == nullptr) return;
    drawList.addMesh(mesh, nullptr, this);
    drawList.parts.back().materials = std::move(materials);
    rebuildPartStates();
}

// Created on first request and kept until the part states are rebuilt, so fetch it again after
// changing the model or adding a mesh.
ViewDrawState& Scene3DModelView::getDrawState() {
    if (drawState_ == nullptr) {
        drawState_ = std::make_unique<ViewDrawState>();
        drawState_->reset();
    }
    return *drawState_;
}

// Stores the camera and also refreshes the matrices of the visible parts, so projected bounds can
// be taken without drawing first. Hidden parts keep their previous matrix. A negative passIndex
// leaves the stored index as it was.
void Scene3DModelView::setCameraMatrices(const Matrix4& view, const Matrix4& projection, int32_t passIndex) {
    ViewDrawState& state = getDrawState();
    Matrix4::multiplyInto(projection, view, state.viewProjection);
    state.view = view;
    if (passIndex >= 0) state.passIndex = passIndex;
    for (size_t i = 0; i < drawList.parts.size() && i < partStates.size(); ++i) {
        if (drawList.parts[i].visible) partStates[i].matrix = placement_ * scene3DScaledPartMatrix(drawList.parts[i], uniformScale_);
    }
}

// False leaves both outputs untouched. True means that the model's camera was found, even if no
// part carries it or the carrying part's matrix cannot be inverted; the view is then the identity.
bool Scene3DModelView::modelCameraMatrices(float aspect, float time, Matrix4& view, Matrix4& projection) const {
    if (model_ == nullptr || cameraIndex_ < 0 || static_cast<size_t>(cameraIndex_) >= model_->cameras().size()) return false;
    const ModelCamera* camera = model_->cameras()[static_cast<size_t>(cameraIndex_)].get();
    view = Matrix4{};
    // The camera looks from the part that carries it, at that time of the node animation.
    for (const auto& part : model_->parts()) {
        const auto* component = static_cast<const CameraComponent*>(part->findComponent(PartComponent::kCamera));
        if (component != nullptr && component->camera == camera) {
            // The view matrix is the inverse of the camera part's world matrix: a camera standing
            // at z = 5 gives a view that moves the world by -5 in z.
            Matrix4 world = part->keyframes.empty() ? Matrix4{}
                                                    : matrixOfTransform(partTransform(*part, nullptr, time, start_, end_));
            if (world.invert()) view = world;
            break;
        }
    }
    projection = camera->projection(aspect);
    return true;
}

void Scene3DModelView::frameCamera(const Scene3DFrame& frame, Matrix4& view, Matrix4& projection) const {
    const float w = frame.viewport.right - frame.viewport.left;
    const float h = frame.viewport.bottom - frame.viewport.top;
    // An 800 by 400 viewport gives 2; one without height gives 1, which avoids a division by zero.
    const float aspect = h > 0.0f ? w / h : 1.0f;
    if (!modelCameraMatrices(aspect, frame.time, view, projection)) {
        view = frame.view;
        projection = frame.projection;
    }
}

// The pointer refers into the draw list, so it holds until the parts change. An index past the end
// gives null.
const std::vector<Material*>* Scene3DModelView::getPartMaterials(size_t part) const {
    return part < drawList.parts.size() ? &drawList.parts[part].materials : nullptr;
}

// Expects the camera to be in drawState already, as no camera is set here. Parts are queued into
// the list, and sorting and flushing are left to the caller. The result tells whether anything was
// queued.
bool Scene3DModelView::drawModel(DrawList& list, ViewDrawState& drawState, const ColorTransform* colour) {
    if (partStates.size() != drawList.parts.size()) rebuildPartStates();
    bool any = false;
    size_t queued = 0;
    for (size_t i = 0; i < drawList.parts.size(); ++i) {
        DrawListPart& part = drawList.parts[i];
        if (!part.visible || part.mesh == nullptr) continue;
        PartState& state = partStates[i];
        state.matrix = placement_ * scene3DScaledPartMatrix(part, uniformScale_);
        state.colour = colour != nullptr ? *colour : ColorTransform{};
        // The part's own materials only when there is one for every sub-mesh.
        Material* const* materials = part.materials.size() >= subMeshCount(*part.mesh) ? part.materials.data() : nullptr;
        // A part may land in either of the two lists, so their sizes are summed. If the sum has
        // not grown after submitPart, the part queued nothing and is not counted. lastQueuedParts
        // therefore counts parts, not items.
        const size_t before = list.items().size() + list.secondItems().size();
        // A skinned part's items carry its binding: they sort by and draw from its posed vertices.
        const DrawSkin* skin = i < skinBindings_.size() ? skinBindings_[i].get() : nullptr;
        submitPart(list, *part.mesh, skin, drawState, state, materials, true, 0, false, nullptr);
        if (list.items().size() + list.secondItems().size() > before) {
            any = true;
            ++queued;
        }
    }
    lastQueuedParts = queued;
    return any;
}

// Each view draws with its own draw state, so its camera must have been set beforehand. The loop
// does not stop at the first success; every non-null view gets its turn.
bool drawViews(DrawList& list, Scene3DModelView* const* views, size_t count, const ColorTransform* colour) {
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        if (views[i] != nullptr && views[i]->drawModel(list, views[i]->getDrawState(), colour)) any = true;
    }
    return any;
}

bool Scene3DModelView::hitTestDistance(const Matrix4& projection, const Matrix4& view, float& t, float px, float py,
                                       float width, float height) const {
    return hitTestScaled(projection, view, uniformScale_, t, px, py, width, height);
}

// Tests the visible parts in list order and stops at the first box hit, which need not be the
// nearest. The ray is taken into the part's own space by including the part's matrix in the view,
// so the box can stay axis-aligned. The distance is set to 0 on a miss, but is untouched when the
// view is empty or the size is not positive.
bool Scene3DModelView::hitTestScaled(const Matrix4& projection, const Matrix4& view, float scale, float& t, float px,
                                     float py, float width, float height) const {
    if ((model_ == nullptr && drawList.parts.empty()) || !(width > 0.0f) || !(height > 0.0f)) return false;
    t = 0.0f;
    for (size_t i = 0; i < drawList.parts.size(); ++i) {
        const DrawListPart& part = drawList.parts[i];
        if (!part.visible) continue;
        const Matrix4 modelView = view * part.matrix;
        Vector3 origin;
        Vector3 direction;
        screenRayForProjection(projection, modelView, origin, direction, px, py, width, height);
        Box3 box = i < partBounds_.size() ? partBounds_[i] : (part.mesh != nullptr ? part.mesh->bounds() : Box3::empty());
        if (!box.isValid()) continue;
        // A negative scale swaps the corners, hence the per-axis minimum and maximum below: 1 to 3
        // at scale -2 gives -2 and -6, reordered to -6 and -2.
        const Vector3 minimum = box.minimum() * scale;
        const Vector3 maximum = box.maximum() * scale;
        float distance = 0.0f;
        if (intersectRayBox(origin, direction, Vector3{std::fmin(minimum.x, maximum.x), std::fmin(minimum.y, maximum.y),
                                                       std::fmin(minimum.z, maximum.z)},
                            Vector3{std::fmax(minimum.x, maximum.x), std::fmax(minimum.y, maximum.y),
                                    std::fmax(minimum.z, maximum.z)},
                            distance)) {
            t = distance;
            return true;
        }
    }
    return false;
}

namespace {

// One part's box projected through `m`: its two corners' x and y extend the bounds.
void extendProjected(Box3 box, const Matrix4& m, ProjectedBounds& bounds) {
    // The box is taken by value, so the transform leaves the caller's stored bounds alone.
    if (!box.isValid()) return;
    box.transform(m);
    bounds.extend(box.minX, box.minY);
    bounds.extend(box.maxX, box.maxY);
}

} // namespace

// Uses the matrices left by the last setCameraMatrices or drawModel. Without a draw state, for
// example right after a model change, nothing is added.
void Scene3DModelView::addProjectedBounds(ProjectedBounds& bounds) const {
    if (drawState_ == nullptr) return;
    for (size_t i = 0; i < drawList.parts.size() && i < partStates.size(); ++i) {
        const DrawListPart& part = drawList.parts[i];
        if (!part.visible || part.mesh == nullptr) continue;
        // A posed skinned part can reach outside its rest box, so its posed box is used once it is
        // valid.
        const bool posed = !skinBindings_.empty() && part.skin != nullptr && part.skinBounds.isValid();
        Matrix4 m;
        Matrix4::multiplyInto(drawState_->viewProjection, partStates[i].matrix, m);
        const Box3& own = i < partBounds_.size() ? partBounds_[i] : part.mesh->bounds();
        extendProjected(posed ? part.skinBounds : own, m, bounds);
    }
}

// The counterpart for scene nodes: the part matrices are computed here from the node's render
// matrix, and the caller supplies the draw state.
void addProjectedBounds(const ModelView& view, const ViewDrawState& drawState, ProjectedBounds& bounds) {
    for (size_t i = 0; i < view.drawList.parts.size(); ++i) {
        const DrawListPart& part = view.drawList.parts[i];
        if (!part.visible || part.mesh == nullptr) continue;
        const bool posed = view.animatedModel() != nullptr && part.skin != nullptr && part.skinBounds.isValid();
        Matrix4 m;
        Matrix4::multiplyInto(drawState.viewProjection, view.partMatrix(view.node.renderMatrix, i), m);
        extendProjected(posed ? part.skinBounds : part.mesh->bounds(), m, bounds);
    }
}

// The box of all parts, hidden ones included, at the view's uniform scale but without placement_.
// It stays empty when no part has a valid box.
Box3 Scene3DModelView::bounds() const {
    Box3 box = Box3::empty();
    if (partBounds_.empty()) {
        box = drawListBounds(drawList);
    } else {
        for (size_t i = 0; i < drawList.parts.size(); ++i) {
            const DrawListPart& part = drawList.parts[i];
            const Box3 own = i < partBounds_.size() ? partBounds_[i] : (part.mesh != nullptr ? part.mesh->bounds() : Box3::empty());
            if (own.isValid()) box.merge(transformBox(own, part.matrix));
        }
    }
    // The validity test matters because reordering the scaled corners could turn an inverted,
    // empty box into one that looks valid.
    if (uniformScale_ != 1.0f && box.isValid()) {
        const Vector3 a = box.minimum() * uniformScale_;
        const Vector3 b = box.maximum() * uniformScale_;
        box = Box3::fromCorners({std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)},
                                {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)});
    }
    return box;
}

void Scene3DModelView::evaluateNodeAnimation(float time) {
    // The view's clock within its play range poses the draw list's animated parts and attached cameras.
    drawList.updatePose(false, time, start_, end_);
}

void Scene3DModelView::timeRange(float& start, float& end) const {
    start = start_;
    end = end_;
}

// The checks that can refuse the draw come before the flush and the viewport change, so a refused
// draw leaves the encoder as it was. The pose, the clip images and the stored scale may already
// have moved on by then.
bool Scene3DModelView::drawScene(DrawContext& context, const Scene3DFrame& frame) {
    BatchRenderer* renderer = context.renderer;
    if (renderer == nullptr || drawList.parts.empty()) return false;
    // An exact comparison: a view whose time stands still is not posed again.
    if (frame.time != drawList.lastAnimationTime) evaluateNodeAnimation(frame.time);
    // The clip images the materials show follow the play time (the player's, else the view's).
    if (driveClips_) {
        const float t = animationPlayer_ ? animationPlayer_->progressSeconds() : frame.time;
        for (ClipTextureImage* image : drawList.getTextureImages()) image->followTime(t);
    }
    // The display view's scale is the one its parts are drawn at.
    if (std::isfinite(frame.uniformScale)) uniformScale_ = frame.uniformScale;
    // The frame's viewport (the clip rectangle's screen box, or the whole target) in whole pixels.
    const int x = static_cast<int>(frame.viewport.left);
    const int y = static_cast<int>(frame.viewport.top);
    // The size is cut from the difference of the edges, not from the cut edges: 10.6 to 20.5 gives
    // x = 10 and a width of 9.
    const int w = static_cast<int>(frame.viewport.right - frame.viewport.left);
    const int h = static_cast<int>(frame.viewport.bottom - frame.viewport.top);
    // The screen is the target's viewport (the renderer's frame size while the context has none).
    const QuadRect& target = context.viewport;
    const bool hasTarget = target.right > target.left && target.bottom > target.top;
    // Adding a half rounds to the nearest pixel, so an edge at 1079.6 counts as 1080.
    const int screenWidth = hasTarget ? static_cast<int>(target.right + 0.5f) : renderer->width();
    const int screenHeight = hasTarget ? static_cast<int>(target.bottom + 0.5f) : renderer->height();
    // A rectangle partly off the screen is still drawn. One with x = -50 and w = 50 ends at 0 and
    // is skipped, while w = 51 leaves one visible column and passes.
    if (w < 1 || h < 1 || x >= screenWidth || y >= screenHeight || x + w < 1 || y + h < 1) return false;
    std::shared_ptr<ql3dRenderEncoder> encoder = currentRenderContext();
    if (encoder == nullptr) return false;
    // The 2D drawing batched so far has to go out first; otherwise it would be drawn later, over
    // the model and possibly in the wrong viewport.
    renderer->flush();
    float previous[6] = {};
    encoder->getViewport(previous);
    encoder->setViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0.0f,
                         1.0f);
    Matrix4 view;
    Matrix4 projection;
    frameCamera(frame, view, projection);
    setCameraMatrices(view, projection, -1);
    // Made with the renderer's device on the first draw and reused for later frames.
    if (passList_ == nullptr) passList_ = std::make_unique<DrawList>(renderer->device());
    const DrawPassDesc pass = scene3DViewPassDesc();
    const bool any = drawModel(*passList_, getDrawState(), &frame.colour);
    // Up to here the parts are merely queued. Sorting has to come before the flush, which sends
    // them to the encoder.
    passList_->sort();
    passList_->flush(*encoder, pass);
    passList_->endPass();
    // The 2D drawing after the view goes on in the viewport it had.
    encoder->setViewport(previous[0], previous[1], previous[2], previous[3], previous[4], previous[5]);
    if (any) ++framesDrawn;
    return any;
}

// Takes the camera and scale from the frame as drawScene does, so the ray matches the picture. The
// part matrices are those of the last evaluated pose, since the frame's time does not move them
// here. The point is made relative to the viewport: x = 150 with the left edge at 100 becomes 50.
bool Scene3DModelView::hitTest(const Scene3DFrame& frame, float x, float y) const {
    const float w = frame.viewport.right - frame.viewport.left;
    const float h = frame.viewport.bottom - frame.viewport.top;
    Matrix4 view;
    Matrix4 projection;
    frameCamera(frame, view, projection);
    float t = 0.0f;
    const float scale = std::isfinite(frame.uniformScale) ? frame.uniformScale : uniformScale_;
    return hitTestScaled(projection, view, scale, t, x - frame.viewport.left, y - frame.viewport.top, w, h);
}

std::unique_ptr<Scene3DView> Scene3DViewFactory::createEmpty() {
    return std::make_unique<Scene3DView>(std::make_shared<Scene3DModelView>());
}

// A name that is not loaded still gives a view, never null; its content has no parts, so drawScene
// returns false for it.
std::unique_ptr<Scene3DView> Scene3DViewFactory::createForName(const String& name, DisplayObject* boundsObject,
                                                               const Scene3DDrawSettings& settings,
                                                               const std::vector<String>* requiredBoneNames) {
    auto content = std::make_shared<Scene3DModelView>();
    content->setModelByName(name, settings, requiredBoneNames);
    auto view = std::make_unique<Scene3DView>(content);
    if (boundsObject != nullptr) view->clipToObject(*boundsObject);
    return view;
}

std::unique_ptr<Scene3DView> Scene3DViewFactory::createForReference(const ModelReference& reference,
                                                                    DisplayObject* boundsObject,
                                                                    const Scene3DDrawSettings& settings,
                                                                    const std::vector<String>* requiredBoneNames) {
    if (reference.kind == kModelReferenceFile) {
        return createForName(reference.path, boundsObject, settings, requiredBoneNames);
    }
    // Other kinds are logged and answered with an empty view, clipped like a filled one, so
    // callers need no null check.
    debugLog(String::format(kUnsupportedModelKindFormat, reference.path.c_str(), static_cast<int>(reference.kind)));
    auto view = createEmpty();
    if (boundsObject != nullptr) view->clipToObject(*boundsObject);
    return view;
}

// The content keeps the plain pointer and does not own the resource, which must therefore outlive
// its use there. A null resource gives an empty view.
std::unique_ptr<Scene3DView> Scene3DViewFactory::createForModel(ModelResource* resource, DisplayObject* boundsObject,
                                                                const Scene3DDrawSettings& settings,
                                                                const std::vector<String>* requiredBoneNames) {
    auto content = std::make_shared<Scene3DModelView>();
    content->setModel(resource, settings, requiredBoneNames, true);
    auto view = std::make_unique<Scene3DView>(content);
    if (boundsObject != nullptr) view->clipToObject(*boundsObject);
    return view;
}

// The default is made when the slot is empty at the time of the call. The reference holds until
// another factory is installed.
Scene3DViewFactory& getScene3DViewFactory() {
    auto& slot = scene3DFactorySlot();
    if (slot == nullptr) slot = std::make_unique<Scene3DViewFactory>();
    return *slot;
}

// Destroys the previous factory at once. Passing null empties the slot, and the next
// getScene3DViewFactory call makes a default again.
void setScene3DViewFactory(std::unique_ptr<Scene3DViewFactory> factory) {
    scene3DFactorySlot() = std::move(factory);
}

// Null when the view has no content or content of another type. The view keeps ownership of the
// returned object.
Scene3DModelView* scene3DModelOf(const Scene3DView& view) {
    return dynamic_cast<Scene3DModelView*>(view.getContent().get());
}

} // namespace ql
