#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Matrix4.h"
#include "core/String.h"
#include "models/ModelMaterial.h"

// A loaded model: its materials, cameras, meshes (vertex streams, index groups, skin data) and the part
// tree (one part per imported node) with keyframes. Filled once by an importer on the loading thread, then
// only read.

namespace ql {

class ModelResource;

// One pose of a part: time in frames, translation, rotation (x, y, z, w), scale.
struct Keyframe {
    float time = 0.0f;
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

// One camera of the model (near 1 and far 1000 by default).
struct ModelCamera {
    String name;
    float reserved = 0.0f;
    float fovDegrees = 0.0f;
    float aspectRatio = 0.0f;
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;

    // The camera's perspective for a viewport of that aspect (the camera's own aspect ratio is not used);
    // the identity when the camera's values make no projection (near >= far, for instance).
    Matrix4 projection(float aspect) const { return Matrix4::perspective(fovDegrees, aspect, nearPlane, farPlane); }
};

// One vertex attribute of a mesh.
struct VertexStream {
    static constexpr int32_t kQuantized16 = 0; // signed 16-bit values × dequantizeFactor
    static constexpr int32_t kFloat = 1;

    int32_t dataKind = kFloat;
    String name;
    int32_t streamFlags = 0;
    int32_t setIndex = 0;
    int32_t componentCount = 0;
    float scale = 0.0f;
    float dequantizeFactor = 0.0f; // scale / 32512
    int32_t vertexCount = 0;
    std::vector<float> floats;    // kFloat: vertexCount × componentCount
    std::vector<int16_t> shorts;  // kQuantized16
};

// The triangles of one material of a mesh.
struct IndexGroup {
    String materialName;
    int32_t triangleCount = 0;
    int32_t indicesPerCorner = 1;
    int32_t bytesPerIndex = 4;
    std::vector<uint8_t> data; // triangleCount × indicesPerCorner × 3 × bytesPerIndex bytes, little-endian

    // Index i of the group (0 when outside it).
    uint32_t indexAt(size_t i) const;
};

// One joint of a skinned mesh.
struct Bone {
    String name;
    Matrix4 inverseBindMatrix;
};

class ModelMesh {
public:
    String name;
    String secondaryName;
    std::vector<std::unique_ptr<VertexStream>> streams;
    std::vector<std::unique_ptr<IndexGroup>> indexGroups;
    Matrix4 transform;
    std::vector<std::unique_ptr<Bone>> bones;
    int32_t skinVertexCount = 0;
    std::vector<uint32_t> jointWords; // four 8-bit joints per vertex, joint 0 in the top byte
    std::vector<uint16_t> weights;    // four per vertex, 65535 = full weight

    // The stream of that name (null when there is none).
    const VertexStream* findStream(const char* streamName) const;
};

// What a part carries.
struct PartComponent {
    static constexpr int32_t kCamera = 0;
    static constexpr int32_t kSkinnedMesh = 1;
    static constexpr int32_t kMesh = 2;
    static constexpr int32_t kLight = 3;
    static constexpr int32_t kGroup = 4;

    explicit PartComponent(int32_t k) : kind(k) {}
    virtual ~PartComponent() = default;
    int32_t kind;
};

struct CameraComponent final : PartComponent {
    CameraComponent() : PartComponent(kCamera) {}
    ModelCamera* camera = nullptr; // a camera of the resource
    String cameraTag;
};

// Kinds 1 (skinned) and 2 (rigid).
struct MeshComponent final : PartComponent {
    explicit MeshComponent(int32_t k) : PartComponent(k) {}
    ModelMesh* mesh = nullptr; // a mesh of the resource
    std::vector<std::pair<String, String>> namePairs;
};

struct LightComponent final : PartComponent {
    LightComponent() : PartComponent(kLight) {}
    String lightName;
};

struct GroupComponent final : PartComponent {
    GroupComponent() : PartComponent(kGroup) {}
    String label;
};

class ModelPart {
public:
    String name;
    ModelPart* parent = nullptr;
    std::vector<std::unique_ptr<PartComponent>> components;
    std::vector<Keyframe> keyframes; // keyframe 0 is the rest pose

    void addComponent(std::unique_ptr<PartComponent> component) { components.push_back(std::move(component)); }
    void resetKeyframes(size_t n) { keyframes.assign(n, Keyframe()); }
    // Copies the keyframe into slot `index` (ignored outside the array).
    void setKeyframe(size_t index, const Keyframe& keyframe);
    int32_t keyframeCount() const { return static_cast<int32_t>(keyframes.size()); }
    // The first component of that kind (null when none).
    const PartComponent* findComponent(int32_t kind) const;
};

// One joint of a binding: the part of the joint's name and the nearest ancestor part that is itself one of
// the joints (null when none).
struct SkeletonBindingEntry {
    const ModelPart* part = nullptr;
    const ModelPart* boundAncestor = nullptr;
};

// The bindings of joint-name lists to a resource's parts, made once per list (the names joined with '#')
// and shared by every layer and view that poses the same skeleton. Main thread.
class SkeletonBindingCache {
public:
    // The entries of `jointNames` (one per name), made on the first request for that list.
    const std::vector<SkeletonBindingEntry>& bind(const ModelResource& resource, const std::vector<String>& jointNames);
    size_t entryCount() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    std::unordered_map<std::string, std::vector<SkeletonBindingEntry>> entries_;
};

// The animation range a resource is given after import.
struct AnimationRange {
    int32_t firstFrame = 0;
    int32_t framesPerSecond = 30;
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    String linkedResourceNames;
    int64_t rangeTag = 0;
};

// 64-bit FNV-1a over the bytes of a text (the resource's name map hashes with it).
uint64_t modelNameHash(std::string_view text);

struct ModelNameHasher {
    size_t operator()(const String& text) const { return static_cast<size_t>(modelNameHash(text.view())); }
};

// Finds the registered resource of a path (waits for its load); installed by the model file kind.
using ModelResourceLookup = ModelResource* (*)(const String& path);
void setModelResourceLookup(ModelResourceLookup lookup);

class ModelResource {
public:
    ModelResource();
    ~ModelResource();
    ModelResource(const ModelResource&) = delete;
    ModelResource& operator=(const ModelResource&) = delete;

    void setName(const String& path) { name_ = path; }
    const String& name() const { return name_; }
    void setAnimationRange(const AnimationRange& range);
    const AnimationRange& animationRange() const { return range_; }

    void addMaterial(std::unique_ptr<ModelMaterial> material) { materials_.push_back(std::move(material)); }
    void addCamera(std::unique_ptr<ModelCamera> camera) { cameras_.push_back(std::move(camera)); }
    void addMesh(std::unique_ptr<ModelMesh> mesh) { meshes_.push_back(std::move(mesh)); }
    // Appends the part; the name map keeps the first part of each name.
    void addNode(std::unique_ptr<ModelPart> part);

    ModelMaterial* materialAt(size_t index) const { return index < materials_.size() ? materials_[index].get() : nullptr; }
    // By name, locally first, then through the linked resources (resolved on the first miss).
    ModelMaterial* findMaterial(const String& materialName);
    ModelCamera* findCamera(const String& cameraName);
    ModelPart* findByName(const String& partName) const;

    // Records a file the model needs. False for an empty path, the no-file text, or one recorded already;
    // a path holding kSubResourceMark loses it and what follows first.
    bool addDependency(const String& path);

    const std::vector<std::unique_ptr<ModelMaterial>>& materials() const { return materials_; }
    const std::vector<std::unique_ptr<ModelCamera>>& cameras() const { return cameras_; }
    const std::vector<std::unique_ptr<ModelMesh>>& meshes() const { return meshes_; }
    const std::vector<std::unique_ptr<ModelPart>>& parts() const { return parts_; }
    const std::vector<String>& dependencies() const { return dependencies_; }
    int32_t linkedCount() const { return linkedCount_; }

    // True when every name names a part (true for none).
    bool hasParts(const std::vector<String>& boneNames) const;
    // Gives every mesh the same bone list: the bones of all meshes (those in `requiredBoneNames` or used by
    // a weighted vertex), each once, every part before its descendants, then the rigid-mesh parts as
    // identity bones; joint words are renumbered into the merged list. In strict mode two bones of one
    // name must have matching inverse bind matrices (0.001, relative above 1), else the resource is marked
    // failed. The first result is kept: later calls return it without work.
    bool unifySkeletons(const std::vector<String>& requiredBoneNames, bool strict);
    bool skeletonUnified() const { return skeletonUnified_; }
    bool skeletonUnifyFailed() const { return skeletonUnifyFailed_; }

    // The names over which a model's per-instance pose is built: the bones of every mesh and the parts with
    // a rigid mesh, each once, in byte order except that every part comes before its descendants. Built on
    // the first call (an empty list is built again on every call). Not safe for two first calls at once.
    const std::vector<String>& getPoseNames();

    // Empties the resource (names, arrays, links).
    void reset();
    // The resource's joint-list bindings (emptied with the resource).
    SkeletonBindingCache& skeletonBindings() const { return skeletonBindings_; }
    // Frees what the resource keeps per part for the views that drew it (the joint-list bindings, made
    // again on the next request); the parts themselves stay. The count of entries freed.
    size_t purgePartCaches() const;

    // How many resources exist in the process (the process-wide set).
    static size_t liveCount();

private:
    template <typename T, typename Local>
    T* findThroughLinks(const String& key, Local local);
    void resolveLinks();
    // The index of the first of `count` listed names whose part descends from `part` (count when none):
    // where a name goes so that every part comes before its descendants.
    template <typename NameAt>
    size_t beforeFirstDescendant(const ModelPart* part, size_t count, NameAt nameAt) const;

    String name_;
    AnimationRange range_;
    std::vector<std::unique_ptr<ModelMaterial>> materials_;
    std::vector<std::unique_ptr<ModelCamera>> cameras_;
    std::vector<std::unique_ptr<ModelMesh>> meshes_;
    std::vector<std::unique_ptr<ModelPart>> parts_;
    std::unordered_map<String, ModelPart*, ModelNameHasher> partsByName_;
    mutable SkeletonBindingCache skeletonBindings_;
    std::vector<String> dependencies_;
    std::vector<String> poseNames_;
    std::vector<ModelResource*> linkedResources_;
    int32_t linkedCount_ = -1;
    bool skeletonUnified_ = false;
    bool skeletonUnifyFailed_ = false;
    int32_t searchDepth_ = 0; // guards against links that lead back to this resource
};

// The text that stands for "no file" in texture paths.
inline constexpr const char kModelNoFileText[] = "none";
// The mark after which a path names a part of its file (texture options, a sub-resource): only the part
// before it names the file.
inline constexpr char kSubResourceMark = '#';

} // namespace ql
