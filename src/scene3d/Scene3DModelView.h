#pragma once

#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/String.h"
#include "render/DrawList.h"
#include "scene3d/SceneDrawLists.h"
#include "ui/Scene3DView.h"

// The model side of a 3-D view of the display list: the content a ui Scene3DView shows when it shows one
// model (a loaded ModelResource or a prepared mesh). It keeps the model's draw list with one part state
// per part, the pass's draw state, the pose and animation player of a skinned model with one joint binding
// per part, the model camera it looks through and the uniform scale of its parts; it answers whether a
// pixel of the viewport touches one of its parts and queues its visible parts into a draw list. Views are
// made through a replaceable process-wide factory. Main thread only.

namespace ql {

class AnimationLayer;
class GpuBuffer;
class Material;
class ModelMaterial;
class ModelResource;
class Skeleton;
class ql3dContext;

// What the draw-list builder needs to turn a model into device meshes: the device, and the material used
// for parts whose model material cannot be prepared (null: such parts are not drawn).
struct Scene3DDrawSettings {
    std::shared_ptr<ql3dContext> device;
    Material* fallbackMaterial = nullptr;
};

// The joints of one skinned draw-list part bound to the view's pose: for each bone of the part's mesh, the
// pose node of the bone's name (-1 when the pose has none).
// The CPU skinning state of the part (see Scene3DSkinning.h): the pose's joint matrices of the last skin, the
// skinned vertices kept on the CPU and the device buffer they are copied into, and the box of the result.
// The draw side (DrawSkin): the skinned vertices on the device, outputBuffer from outputOffset, vertex count x
// outputStride bytes; `bounds` the part's box in model space as last finished, `centre` its centre, and
// `cpuResultValid` once a CPU result is finished. Draw items of the part point at it.
struct Scene3DSkinBinding : DrawSkin {
    std::vector<int32_t> poseNodes;

    // The skinned vertices as the worker writes them (the device buffer is only touched on the main thread).
    std::vector<float> cpuCopy;
    // The mesh's bind-pose attributes, read once from its streams (positions 3, normals 3, tangents 4 floats).
    std::vector<float> sourcePositions;
    std::vector<float> sourceNormals;
    std::vector<float> sourceTangents;
    size_t vertexCount = 0;
    size_t outputStride = 0; // bytes: position, then normal and tangent when the mesh has them
    std::vector<Matrix4> jointMatrices;  // pose node world x inverse bind, per joint
    std::vector<Matrix4> normalMatrices; // transposed inverse of each joint matrix (mesh with normals)
    bool cpuResultPending = false;
    int32_t jointCount = 0;
    uint64_t frameToken = 0;  // the device's frame value when the result was finished
    Box3 cpuBounds = Box3::empty(); // box of the last CPU result
    // CPU results finished into this binding.
    int finishedResults = 0;
};

// A 2-D box in normalised device coordinates, empty at first (min = +largest float, max = -largest float).
struct ProjectedBounds {
    float minX = 3.4028235e38f, minY = 3.4028235e38f;
    float maxX = -3.4028235e38f, maxY = -3.4028235e38f;
    void extend(float x, float y) {
        minX = x < minX ? x : minX;
        minY = y < minY ? y : minY;
        maxX = x > maxX ? x : maxX;
        maxY = y > maxY ? y : maxY;
    }
    bool isEmpty() const { return minX > maxX || minY > maxY; }
};

// Grows `bounds` by the visible parts of a scene's model view as `drawState` projects them: each part's box
// (the posed one of a skinned part, else its mesh's) through viewProjection x the part's matrix at its
// node, the x and y of the two corners of the result.
void addProjectedBounds(const ModelView& view, const ViewDrawState& drawState, ProjectedBounds& bounds);

// The draw state of the pass a view sets up for its own draw: culling on, every colour written, its own
// depth-stencil state, depth written and tested less-or-equal over 0 .. 1, no stencil.
DrawPassDesc scene3DViewPassDesc();

class Scene3DModelView : public IScene3DContent {
public:
    Scene3DModelView();
    // Releases the animation player, the pose, the skin bindings, the part states, the draw state and the
    // pass list, in that order; the model is not owned.
    ~Scene3DModelView() override;
    Scene3DModelView(const Scene3DModelView&) = delete;
    Scene3DModelView& operator=(const Scene3DModelView&) = delete;

    // Binds the model: its draw list built (or rebuilt in place) with the settings, one part state per
    // part, a pose with an animation player when a part has joints (and one skin binding per part when
    // `buildSkinBindings`), camera 0 when the model has cameras, its animation's rate and frame range, and
    // its node animation evaluated at the range's start. Null unbinds it. `requiredBoneNames` (may be null)
    // go to the skeleton unification of the resource.
    void setModel(ModelResource* resource, const Scene3DDrawSettings& settings,
                  const std::vector<String>* requiredBoneNames, bool buildSkinBindings);
    // Finds the loaded model of that name through the resource registry; false (nothing changed) when none.
    bool setModelByName(const String& name, const Scene3DDrawSettings& settings, const std::vector<String>* requiredBoneNames);
    // Shows a prepared mesh (with its own materials) in place of a model.
    void setMesh(std::shared_ptr<Mesh> mesh, std::vector<Material*> materials);
    ModelResource* model() const { return model_; }

    // Per-part bounds records (min and max) in place of the meshes' own; empty: none.
    void setPartBounds(std::vector<Box3> bounds) { partBounds_ = std::move(bounds); }
    const std::vector<Box3>& partBounds() const { return partBounds_; }
    void setUniformScale(float scale) { uniformScale_ = scale; }
    float uniformScale() const { return uniformScale_; }
    // Where an owner places the whole model: every part matrix is placement x the part's (scaled) matrix.
    void setPlacement(const Matrix4& placement) { placement_ = placement; }
    const Matrix4& placement() const { return placement_; }
    void setDriveClips(bool drive) { driveClips_ = drive; }
    bool drivesClips() const { return driveClips_; }
    int32_t cameraIndex() const { return cameraIndex_; }
    void setCameraIndex(int32_t index) { cameraIndex_ = index; }

    // The pass's draw state, made on first use.
    ViewDrawState& getDrawState();
    // drawState.viewProjection = projection x view, drawState.view = view, the pass index kept when 0 or
    // more; every visible part's matrix becomes its draw-list matrix (scaled about the origin by the uniform
    // scale when that is not 1).
    void setCameraMatrices(const Matrix4& view, const Matrix4& projection, int32_t passIndex);
    // The view and projection of model camera `cameraIndex` for that aspect (false without one).
    bool modelCameraMatrices(float aspect, float time, Matrix4& view, Matrix4& projection) const;

    // The material array of that draw-list part (null outside the list).
    const std::vector<Material*>* getPartMaterials(size_t part) const;
    // Queues every visible part into the list with the draw state, coloured by `colour` (null: the plain
    // colour); true when anything was queued.
    bool drawModel(DrawList& list, ViewDrawState& drawState, const ColorTransform* colour);
    bool drawModelPlain(DrawList& list, ViewDrawState& drawState) { return drawModel(list, drawState, nullptr); }

    // The pixel (px, py; top-down, in a viewport of that size) against the boxes of the visible parts,
    // scaled by the uniform scale, in draw-list order: the first part hit gives t, the distance along its
    // ray. False without a model or mesh, or when the ray enters no box ahead of the camera.
    bool hitTestDistance(const Matrix4& projection, const Matrix4& view, float& t, float px, float py, float width,
                         float height) const;
    // The box of what the view draws, in its own space (see drawListBounds; per-part records replace the
    // meshes' bounds for every part, visible or not), both corners times the uniform scale.
    Box3 bounds() const;

    // Grows `bounds` by the visible parts projected to normalised device coordinates: each part's box (its
    // skin's posed box when the view binds skins, else its mesh's) through the draw state's viewProjection
    // x the part's matrix, the x and y of the result's two corners.
    void addProjectedBounds(ProjectedBounds& bounds) const;

    // Part matrices of the parts driven by model nodes at that time of the node animation.
    void evaluateNodeAnimation(float time);

    // IScene3DContent.
    bool drawScene(DrawContext& context, const Scene3DFrame& frame) override;
    void timeRange(float& start, float& end) const override;
    float playRate() const override { return rate_; }
    bool hitTest(const Scene3DFrame& frame, float x, float y) const override;

    ModelDrawList drawList;
    std::vector<PartState> partStates;
    // Draws of the last frames: how many parts they queued and how many frames drew anything.
    size_t lastQueuedParts = 0;
    int framesDrawn = 0;

    Skeleton* pose() const { return pose_.get(); }
    AnimationLayer* animationPlayer() const { return animationPlayer_.get(); }
    const std::vector<std::unique_ptr<Scene3DSkinBinding>>& skinBindings() const { return skinBindings_; }
    size_t skinBindingCount() const { return skinBindings_.size(); }
    DrawList* passList() const { return passList_.get(); }

private:
    void rebuildPartStates();
    bool hitTestScaled(const Matrix4& projection, const Matrix4& view, float scale, float& t, float px, float py,
                       float width, float height) const;
    void buildDrawListFromModel(const Scene3DDrawSettings& settings);
    // The camera a frame is drawn through: the model's camera, else the frame's own matrices.
    void frameCamera(const Scene3DFrame& frame, Matrix4& view, Matrix4& projection) const;

    ModelResource* model_ = nullptr;
    std::unique_ptr<DrawList> passList_;
    std::unique_ptr<ViewDrawState> drawState_;
    std::unique_ptr<Skeleton> pose_;
    std::vector<std::unique_ptr<Scene3DSkinBinding>> skinBindings_;
    std::unique_ptr<AnimationLayer> animationPlayer_;
    std::vector<Box3> partBounds_;
    std::vector<std::shared_ptr<Mesh>> ownedMeshes_; // the meshes built from the model
    int32_t cameraIndex_ = -1;
    float rate_ = 1.0f;
    float start_ = 0.0f;
    float end_ = 0.0f;
    bool driveClips_ = true;
    float uniformScale_ = 1.0f;
    Matrix4 placement_;
};

// Queues every view's visible parts into the list with the view's own draw state (colour null: plain);
// true when any view queued something.
bool drawViews(DrawList& list, Scene3DModelView* const* views, size_t count, const ColorTransform* colour);

// A model as a placement names it: a path and the kind of its source. Only files (kind 2) are loaded.
struct ModelReference {
    String path;
    int32_t kind = 2;
};
inline constexpr int32_t kModelReferenceFile = 2;
// The debug line for a reference of another kind: the path, then the kind.
inline constexpr char kUnsupportedModelKindFormat[] = "model '%s': a reference of kind %d names no file; its view has no model";

// Makes the views of the display list: an empty one, one of a model found by name, one of a model
// resource; with a bounds object, the view is clipped to it. Another build installs its own factory.
class Scene3DViewFactory {
public:
    virtual ~Scene3DViewFactory() = default;
    virtual std::unique_ptr<Scene3DView> createEmpty();
    // Kind 2: the view of createForName (the file loaded now when the registry does not hold it yet). Any
    // other kind: a debug line naming the path, and a view without a model.
    std::unique_ptr<Scene3DView> createForReference(const ModelReference& reference, DisplayObject* boundsObject,
                                                    const Scene3DDrawSettings& settings,
                                                    const std::vector<String>* requiredBoneNames);
    virtual std::unique_ptr<Scene3DView> createForName(const String& name, DisplayObject* boundsObject,
                                                       const Scene3DDrawSettings& settings,
                                                       const std::vector<String>* requiredBoneNames);
    virtual std::unique_ptr<Scene3DView> createForModel(ModelResource* resource, DisplayObject* boundsObject,
                                                        const Scene3DDrawSettings& settings,
                                                        const std::vector<String>* requiredBoneNames);
};

// The process-wide factory (the default one made on first use).
Scene3DViewFactory& getScene3DViewFactory();
// Installs another factory (null: the default again); the previous one is deleted.
void setScene3DViewFactory(std::unique_ptr<Scene3DViewFactory> factory);
// The model side of a view made by a factory (null when the view shows other content).
Scene3DModelView* scene3DModelOf(const Scene3DView& view);

} // namespace ql
