#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/ObjectRegistry.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "models/ModelFile.h"

// The run-time form of one 3-D model as the loader builds it from a binary model file: a flat list of
// named nodes, one transform record per node with the parent relation, the perspective cameras, the skins,
// the mesh entries and at most one keyframe animation. A model lives in a shared pointer and can copy
// itself for a second instance (clone): the copy shares skins and geometry, owns its nodes, transforms,
// cameras and materials, and starts without animation.

namespace ql {

class RuntimeModel;
class ModelMaterial;
class ModelKeyBudget;

// One full pose of a node at a key time (in frames).
struct AnimationKeyframe {
    float time = 0.0f;
    Quaternion rotation;
    Vector3 translation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

// One keyframe track per model node, all sampled at the same key times (frames = seconds × frameRate).
class ModelAnimation {
public:
    static std::shared_ptr<ModelAnimation> create(std::vector<uint64_t> nodeHashes,
                                                  std::vector<std::vector<AnimationKeyframe>> tracks, float start,
                                                  float end, float frameRate);

    // The index of the first track whose node name hashes to `nameHash`; -1 when none.
    int32_t findTrack(uint64_t nameHash) const;

    std::vector<uint64_t> nodeHashes; // fnv1a64 of each node's name
    std::vector<std::vector<AnimationKeyframe>> tracks; // ascending times; empty for a node without channels
    float start = 3.4028235e38f;
    float end = 0.0f;
    float frameRate = 30.0f;
};

// A node's local pose and matrices. `parent` indexes the model's transform records (-1: none).
struct NodeTransform {
    Quaternion rotation;
    Vector3 translation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Matrix4 local;
    Matrix4 world;
    int32_t parent = -1;
    RuntimeModel* model = nullptr;
    int32_t node = -1;

    void setTranslation(const Vector3& v) { translation = v; }
    void setRotation(const Quaternion& q) { rotation = q; }
    void setScale(const Vector3& v) { scale = v; }
    // local = translate x rotate x scale; world = parent's world x local (local without a parent).
    void update(const NodeTransform* parentTransform);
};

// A pose as the animation mixer and the clip player hand it over.
struct NodePose {
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

// Something attached to a node or to the whole model (drawables, players); cloned with the model.
class ModelComponent {
public:
    virtual ~ModelComponent() = default;
    // True when the kind hash is this component's own kind or one of its bases'.
    virtual bool isKind(uint64_t kindHash) const;
    virtual std::unique_ptr<ModelComponent> clone(RuntimeModel& target) const = 0;
    virtual void update(float /*dt*/) {}

    static uint64_t baseKindHash();
    // The kind of components that play something each frame (a clip player): a scene node holding a model
    // with one of them is one of its scene's updatable nodes.
    static uint64_t updatableKindHash();
};

// Whether the model is shown: the scene node holding the model keeps it equal to its visible flag.
class ModelVisibilityComponent final : public ModelComponent {
public:
    explicit ModelVisibilityComponent(RuntimeModel& owner) : model(&owner) {}
    static uint64_t kindHashOfClass();
    bool isKind(uint64_t kindHash) const override;
    std::unique_ptr<ModelComponent> clone(RuntimeModel& target) const override;
    bool visible = true;
    RuntimeModel* model;
};

// The model's visibility component, made and appended to its components when it has none.
ModelVisibilityComponent& ensureVisibilityComponent(RuntimeModel& model);

class RuntimeNode {
public:
    virtual ~RuntimeNode() = default;
    // Copies the name (and its hash) and the transform index into another node.
    virtual void copyTo(RuntimeNode& target) const;

    NodeTransform& transform();
    const NodeTransform& transform() const;
    void setPose(const NodePose& pose);

    String name;
    uint64_t nameHash = 0;
    RuntimeModel* model = nullptr;
    int32_t transformIndex = -1;
    int32_t index = -1;
    std::vector<std::unique_ptr<ModelComponent>> attachments;
};

// A perspective camera on a node; every setter marks it dirty so that the transform update rebuilds the
// projection, view, frustum planes and corners.
struct RuntimeCamera {
    float aspect = 1.0f;
    float fovY = 45.0f; // degrees
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;
    bool dirty = true;
    Matrix4 projection;
    Matrix4 view;
    Plane3 planes[6]{};   // left, right, bottom, top, near, far of projection x view, facing inwards
    Vector3 corners[8]{}; // near face then far face
    RuntimeModel* model = nullptr;
    int32_t node = -1;

    void setAspect(float value) { aspect = value; dirty = true; }
    void setFovY(float value) { fovY = value; dirty = true; }
    void setNear(float value) { nearPlane = value; dirty = true; }
    void setFar(float value) { farPlane = value; dirty = true; }
    // While dirty: the projection (then clean). Always: the view, the inverse of its node's world matrix,
    // and the frustum of projection x view.
    void update();
};

struct RuntimeSkin {
    std::vector<int32_t> joints;              // node indices, in the file's order
    std::vector<Matrix4> inverseBindMatrices; // one per joint
};

// One primitive of an uploaded mesh: which material slot it draws with and the device mesh. The device
// mesh is filled by the GPU mesh upload; until then it is null and the primitive draws nothing.
struct MeshPrimitiveRecord {
    int32_t materialIndex = -1;
    std::shared_ptr<void> deviceMesh;
};
using MeshGeometry = std::vector<MeshPrimitiveRecord>;

// One drawable copy of a mesh: shared geometry and one material per primitive (null until filled).
class MeshInstance {
public:
    virtual ~MeshInstance() = default;
    static std::shared_ptr<MeshInstance> create(std::shared_ptr<const MeshGeometry> geometry);
    // A copy sharing the geometry, with every non-null material duplicated (so a clone can change them).
    std::shared_ptr<MeshInstance> copyWithOwnMaterials() const;

    std::shared_ptr<const MeshGeometry> geometry;
    std::vector<std::shared_ptr<ModelMaterial>> materials;

private:
    std::weak_ptr<MeshInstance> self_;
};

struct MeshEntry {
    std::shared_ptr<MeshInstance> instance;
    int32_t skinIndex = -1;
    RuntimeModel* model = nullptr;
    int32_t node = -1;
};

class RuntimeModel : public RegisteredObject<RuntimeModel> {
public:
    // A new empty model in a shared pointer that knows itself.
    static std::shared_ptr<RuntimeModel> create(const String& name = String());
    virtual ~RuntimeModel();
    RuntimeModel(const RuntimeModel&) = delete;
    RuntimeModel& operator=(const RuntimeModel&) = delete;

    RuntimeNode* addNode(const String& nodeName);
    RuntimeCamera* addCamera(const RuntimeNode& node);
    // Takes both arrays over (they are left empty).
    RuntimeSkin* addSkin(std::vector<int32_t>& joints, std::vector<Matrix4>& inverseBindMatrices);
    MeshEntry* addMeshEntry(const RuntimeNode& node, std::shared_ptr<MeshInstance> instance, int32_t skinIndex);
    void addComponent(std::unique_ptr<ModelComponent> component) { components.push_back(std::move(component)); }
    // The first model-level component of that kind (null when none).
    ModelComponent* findComponent(uint64_t kindHash) const;
    // Every model-level component's update, in order.
    void updateComponents(float dt);

    void setParent(NodeTransform& child, const NodeTransform& parentTransform);
    void setAnimation(std::shared_ptr<ModelAnimation> value) { animation = std::move(value); }

    // Puts the transform records in parent-before-child order (otherwise keeping their order) and renumbers
    // the parents and the nodes' transform indices; sets transformsOrdered.
    void orderTransforms();
    // Orders the records when needed, updates every record's matrices in array order, then every camera.
    void updateTransforms();
    // updateTransforms, then transformsUpdated = true (what the loader runs after building).
    void updateTransformsAndMark();
    // Drops the tail, or appends records with the initial values.
    void resizeTransforms(size_t n);

    // Null outside the arrays.
    RuntimeNode* node(size_t i) const { return i < nodes.size() ? nodes[i].get() : nullptr; }
    RuntimeSkin* skin(size_t i) const { return i < skins.size() ? skins[i].get() : nullptr; }
    // The first node of that name (null when none).
    RuntimeNode* findNode(const String& nodeName) const;
    // The first node whose name hashes to `hash` (null when none).
    RuntimeNode* findNodeByHash(uint64_t hash) const;
    // The node of the parent record of `node`'s transform record (null for a root or a node of another model).
    RuntimeNode* parentNode(const RuntimeNode& node) const;
    // True when every node of `other` has a node of the same name hash here (true when it has none).
    bool hasAllNodesOf(const RuntimeModel& other) const;

    std::shared_ptr<RuntimeModel> clone() const;
    std::shared_ptr<RuntimeModel> sourceModel() const { return source.lock(); }
    // The shared pointer the model lives in (empty while it is being destroyed).
    std::shared_ptr<RuntimeModel> self() const { return self_.lock(); }

    String name;
    bool transformsOrdered = false;
    std::vector<std::unique_ptr<MeshEntry>> meshes;
    std::vector<std::unique_ptr<RuntimeCamera>> cameras;
    std::vector<std::unique_ptr<RuntimeNode>> nodes;
    std::vector<NodeTransform> transforms;
    std::vector<std::unique_ptr<ModelComponent>> components;
    std::shared_ptr<ModelAnimation> animation;
    std::vector<std::shared_ptr<RuntimeSkin>> skins;
    std::weak_ptr<RuntimeModel> source;
    bool transformsUpdated = false;

private:
    RuntimeModel() = default;
    std::weak_ptr<RuntimeModel> self_;
};

// The animation of a binary model file: the union of every animation's key times, one full keyframe per
// animated node at each of them (rest values where a property has no key there; no interpolation). Each
// animation starts the tracks afresh, so the last one's keyframes remain while start and end cover all.
// Channels naming no model node, no sampler or unreadable accessors change nothing. The keys read and the
// keyframes made are taken from `budget` (the file's, ModelKeyBudget): null, and the budget exhausted, when
// they are more than it leaves. `modelNodeOfFileNode` maps the file's node indices to model nodes (-1: the
// file node made none); empty means one model node per file node in file order.
std::shared_ptr<ModelAnimation> buildModelAnimation(const RuntimeModel& model, const modelfile::Gltf& root,
                                                    const BinaryChunk& chunk, float frameRate, ModelKeyBudget& budget,
                                                    const std::vector<int32_t>& modelNodeOfFileNode = {});

// Makes the drawable of a mesh node (the GPU mesh upload): given the model, the new node, the file's node
// table and what the upload reads; returns the mesh entry's skin index it used, or leaves the node without
// a mesh. Null: mesh nodes are plain nodes until a device uploads their meshes.
// `materials` is the model's material list, one slot per material table of the file (null where a table gave
// no material), built once before the nodes.
using RuntimeModelMaterials = std::vector<std::shared_ptr<ModelMaterial>>;
using RuntimeMeshUpload = void (*)(RuntimeModel& model, RuntimeNode& node, const modelfile::Gltf& root,
                                   const modelfile::Node& table, const BinaryChunk& chunk,
                                   const RuntimeModelMaterials& materials);

// The run-time model of a binary model file: skins (a skin without inverse bind matrices keeps identity
// placeholders, so later skin indices do not move), one node per file node except orthographic camera
// nodes, perspective cameras, each node's rest transform (its matrix decomposed unless it is the identity,
// else its translation, rotation and scale), parents through the file's children lists and the merged
// animation; parents and animation targets follow the file node → model node map. Null with a problem
// text when the bytes are no valid binary model file or its animations ask for more keys than a file of
// its size holds (ModelKeyBudget).
std::shared_ptr<RuntimeModel> buildRuntimeModel(const uint8_t* bytes, uint64_t size, const String& path,
                                                std::string& problem, RuntimeMeshUpload meshUpload = nullptr);

} // namespace ql
