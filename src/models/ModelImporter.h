#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/String.h"
#include "models/AccessorView.h"
#include "models/ModelResource.h"

// Importing model files into model resources: binary model files (ModelFile.h) and, for any other
// signature, glTF 2.0 text or binary files (GltfModelImporter.h). A file that breaks its format fails the
// import with a message naming the path; nothing is read outside the file.

namespace ql {

struct GltfDocument;
struct GltfMaterial;

struct ImportResult {
    bool ok = false;
    String message; // empty on success; names the file on failure
};

// Supplies ready materials by name (a material library of the caller's).
class MaterialSource {
public:
    virtual ~MaterialSource() = default;
    virtual std::unique_ptr<ModelMaterial> findMaterial(ModelResource& resource, const String& name) = 0;
};

// Limits on what a model file may make the importers allocate.
namespace ModelImportLimits {
constexpr uint32_t kMaxNodes = 65536;
constexpr uint32_t kMaxJointsPerSkin = 256; // joint indices are packed into bytes
constexpr uint64_t kMaxVerticesPerStream = 4u * 1024u * 1024u;
constexpr uint64_t kMaxKeyframesPerPart = 1u << 20;
} // namespace ModelImportLimits

// What one file may make the importers copy and build, counted against the file's own size: the key times
// and values copied out of its accessors (at most one float for each byte of the file, at least kFloor),
// the keyframes built from them (kKeyframeFloor, about 180 MB, or one for each byte of a larger file) and
// the vertex and index words copied into meshes (kMeshWordFloor, 64 MB, or four for each byte of a larger
// file). Channels and samplers may share accessors, every animated node takes a keyframe at every key time
// of its animation and every node naming a mesh takes a copy of each of its primitives, so the counts of
// the file's tables alone do not bound what a few kilobytes can ask for; the floors leave sparse keying
// and instancing by legitimate models well within reach. Once something is refused the budget stays
// exhausted and the reader gives up.
class ModelKeyBudget {
public:
    static constexpr uint64_t kFloor = 1u << 16;
    static constexpr uint64_t kKeyframeFloor = 1u << 22;
    static constexpr uint64_t kMeshWordFloor = 1u << 24;
    explicit ModelKeyBudget(uint64_t fileBytes)
        : values_(atLeast(fileBytes, kFloor)),
          keyframes_(atLeast(fileBytes, kKeyframeFloor)),
          meshWords_(atLeast(fileBytes * 4, kMeshWordFloor)) {}
    // Takes n floats (keyframes, mesh words); false, nothing taken, when more than what is left is asked for.
    bool takeValues(uint64_t n) { return take(values_, n); }
    bool takeKeyframes(uint64_t n) { return take(keyframes_, n); }
    bool takeMeshWords(uint64_t n) { return take(meshWords_, n); }
    bool exhausted() const { return exhausted_; }

private:
    static constexpr uint64_t atLeast(uint64_t n, uint64_t floor) { return n > floor ? n : floor; }
    bool take(uint64_t& left, uint64_t n) {
        if (exhausted_ || n > left) {
            exhausted_ = true;
            return false;
        }
        left -= n;
        return true;
    }
    uint64_t values_;
    uint64_t keyframes_;
    uint64_t meshWords_;
    bool exhausted_ = false;
};
// The problem texts of a file whose animations, or whose meshes, ask for more than its budget.
inline constexpr const char kModelKeysOverBudgetText[] = "the animations ask for more keys than the file holds";
inline constexpr const char kModelMeshesOverBudgetText[] = "the meshes ask for more vertex data than the file holds";

class ModelAuxiliaryFiles;

class ModelImporter {
public:
    // Imports the file at `path` (opened through the virtual file system) into the resource.
    // With `auxiliary`, the external buffers of a binary model file (a buffer whose uri names a file) are
    // read from it: a buffer that does not open, or external buffers larger than the file size limit
    // together, fail the import. Without it every buffer is the file's binary chunk.
    static ImportResult importFile(const String& path, ModelResource& resource, MaterialSource* materialSource = nullptr,
                                   const ModelAuxiliaryFiles* auxiliary = nullptr);
    // The same over bytes already in memory (which must start on a 4-byte boundary); `path` names the file
    // and its folder.
    static ImportResult importBytes(const uint8_t* bytes, uint64_t size, const String& path, ModelResource& resource,
                                    MaterialSource* materialSource = nullptr,
                                    const ModelAuxiliaryFiles* auxiliary = nullptr);
};

// Every index a reader of a binary model file follows (nodes, meshes, cameras, skins and their joints,
// children, materials, animation samplers and targets), checked before anything is made.
bool checkModelFileIndices(const modelfile::Gltf& root, std::string& problem);

// The path up to and including its last '/' or '\\'; "" when it has none.
String directoryOfPath(const String& path);

// Frames per second from the key times of every sampler: the smallest fractional key step in 1/240 s
// (starting at 8), 240 / step; 30 without keys.
int32_t detectFrameRate(const std::vector<std::vector<float>>& samplerKeyTimes);

// ---- shared by both importers ----

// The parts of a model being built, by the file's node index (-1: the node made no part).
struct NodePartMap {
    std::vector<int32_t> partOfNode;
    ModelPart* part(ModelResource& resource, int32_t node) const;
};

// The rest keyframe of a node from its matrix (decomposed, when present and not the identity) or from its
// translation, rotation and scale.
Keyframe restKeyframeOf(const float* matrix, const float* translation, const float* rotation, const float* scale);

// Fills a mesh from a primitive's views: the index group (1-byte indices widened to 2 bytes), the float
// streams and, when `jointCount` > 0, the skin's packed joints and weights. False with a problem text when
// an index or a joint is out of range or the views disagree. With a budget, the words copied (one per index,
// one per component of each attribute) are taken from it first: false with kModelMeshesOverBudgetText,
// nothing copied, when it cannot pay for them.
bool fillModelMesh(ModelMesh& mesh, const PrimitiveViews& views, const String& materialName, uint32_t jointCount,
                   std::string& problem, ModelKeyBudget* budget = nullptr);
// Appends one bone per joint name with its inverse bind matrix (16 floats each; null or too few: identity).
void addModelBones(ModelMesh& mesh, const std::vector<String>& jointNames, const AccessorView& inverseBinds);

// One animation channel with its keys converted to floats.
struct ModelChannelKeys {
    int32_t node = -1;
    int32_t path = 0; // 0 translation, 1 rotation, 2 scale, 3 weights
    std::vector<float> times;
    std::vector<float> values; // 3 (or 4 for rotation) per key
};
// One animation: its channels. Fills the targets' keyframe arrays and widens the resource's frame range;
// nothing when the keyframes (targets x key times) are more than the budget leaves.
void applyModelAnimation(ModelResource& resource, const NodePartMap& parts, const std::vector<Keyframe>& nodeRest,
                         const std::vector<ModelChannelKeys>& channels, int32_t frameRate, float& firstTime,
                         float& lastTime, bool& anyKey, ModelKeyBudget& budget);

// Key times of an input accessor (one float per key; empty when it is no float scalar accessor), and the
// values of an output accessor as floats, 3 per key (4 for rotations: floats, or signed shorts / 32767).
// Both are taken from the budget (empty when it cannot pay for them).
std::vector<float> modelKeyTimes(const AccessorView& view, ModelKeyBudget& budget);
std::vector<float> modelKeyValues(const AccessorView& view, int32_t path, size_t keys, ModelKeyBudget& budget);

// Adds the material to the resource after setting its shader key and sort override.
void addImportedMaterial(ModelResource& resource, std::unique_ptr<ModelMaterial> material);
// Records each texture path that has a file suffix as a dependency, in the set's order.
void addModelTextureDependencies(ModelResource& resource, const std::set<std::string>& texturePaths);
// Sets the animation range {0, rate, first, last} and gives the successful result.
ImportResult finishModelImport(ModelResource& resource, int32_t frameRate, float firstTime, float lastTime);

// Sets each part's parent from the children lists of the nodes, through the node → part map.
void linkModelParents(ModelResource& resource, const NodePartMap& parts, const std::vector<std::vector<int32_t>>& children);

// The model material of what a builder made (an EngineMaterial that is no ModelMaterial is copied into one);
// a material whose description gives no name keeps `tableName`, the name of the file's material.
std::unique_ptr<ModelMaterial> asModelMaterial(std::unique_ptr<EngineMaterial> material, ModelResource* resource,
                                               const std::string& tableName = std::string());

// The importers' default material when the file's material has no description: opaque, its base texture
// texture0 drawn as it is (base colour kDefaultModelColour).
std::unique_ptr<ModelMaterial> makeDefaultModelMaterial(ModelResource& resource, const String& name, const String& texture0);

// The default shader of imported materials.
inline constexpr const char kDefaultModelShader[] = "model_standard";
// The base colour (colour1, packed ARGB) of the default material: opaque white, so that the texture's own
// colours show (a colour of 0 would draw every texel black and see-through).
inline constexpr uint32_t kDefaultModelColour = 0xFFFFFFFFu;

// The glTF records of a binary file's material, its textures and images (for the shared material builder).
bool gltfMaterialFromDescription(const uint8_t* data, size_t size, GltfMaterial& material, std::string& problem);

} // namespace ql
