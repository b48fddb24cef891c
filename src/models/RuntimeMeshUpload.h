#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "models/RuntimeModel.h"
#include "render/ModelAttachments.h"
#include "render/device/RenderTypes.h"

// The GPU geometry of a run-time model's mesh nodes: every primitive of the node's mesh becomes a device
// mesh (GpuMesh) with its float attributes interleaved in one vertex buffer (positions, normals, texture
// coordinates, colours, tangents — generated when the file has normals but none), its indices (1-byte
// indices widened to 16 bits) and its bounds. A skinned primitive also keeps its skinning streams: the
// input layout of every attribute, joints and weights included, interleaved in memory, and the output
// layout of its float attributes that the skinning pass writes.

namespace ql {

class Mesh;
class ModelMesh;
class ql3dContext;

// What the upload reads: the model and node being built, the file and the device.
struct MeshBuildContext {
    RuntimeModel* model = nullptr;
    RuntimeNode* node = nullptr;
    const modelfile::Gltf* root = nullptr;
    const modelfile::Node* table = nullptr;
    const BinaryChunk* chunk = nullptr;
    std::shared_ptr<ql3dContext> device;
    // The model's materials by file table (buildRuntimeMaterials); null: buildNodeMesh builds them itself.
    const RuntimeModelMaterials* materials = nullptr;
};

// The material list of a run-time model: one slot per material table of the file, in order, each built from
// its description for the device's features; a table that gives no material keeps a null slot (so the
// primitives' material indices still name their own tables) and is debug-logged naming the model.
RuntimeModelMaterials buildRuntimeMaterials(const modelfile::Gltf& root, const String& modelName, const ql3dContext* device);

// A node's bounds, one per primitive with positions (empty: min above max).
class NodeBoundsComponent : public ModelComponent {
public:
    bool isKind(uint64_t kindHash) const override;
    std::unique_ptr<ModelComponent> clone(RuntimeModel& target) const override;
    static uint64_t kindHash();
    Box3 box{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
};

// One skinning stream of a skinned primitive: the input (interleaved bytes of every attribute) or the
// output (the layout the skinning pass writes; no bytes).
class SkinningStreamComponent : public ModelComponent {
public:
    static constexpr const char* kInputName = "skinning input";
    static constexpr const char* kOutputName = "skinning output";
    bool isKind(uint64_t kindHash) const override;
    std::unique_ptr<ModelComponent> clone(RuntimeModel& target) const override;
    static uint64_t kindHash();
    std::string name;
    VertexLayout layout;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint32_t vertexCount = 0;
    bool output = false;
};

// Tangents (x, y, z, w) of `vertexCount` vertices from positions (3 floats), normals (3) and texture
// coordinates (2) over the triangles of `indices`: per-triangle directions summed per vertex, then made
// orthogonal to the normal and normalised, w the handedness (±1). Indices past the vertices are skipped.
std::vector<float> generateTangents(const float* positions, const float* normals, const float* uvs,
                                    uint32_t vertexCount, const std::vector<uint32_t>& indices);

// The device mesh of one filled primitive; skinned primitives give their two layouts and input bytes.
// Null with a problem text when the streams disagree on the vertex count or the device refuses them.
struct PrimitiveUpload {
    std::shared_ptr<Mesh> mesh;
    VertexLayout inputLayout, outputLayout;
    std::shared_ptr<const std::vector<uint8_t>> inputBytes;
    uint32_t vertexCount = 0;
    bool tangentsGenerated = false;
};
PrimitiveUpload uploadModelPrimitive(const std::shared_ptr<ql3dContext>& device, const ModelMesh& primitive,
                                     bool skinned, std::string& problem);

// Builds the node's mesh entry: one record per primitive with a device mesh, its material slot and the
// node's skin index; bounds and skinning streams go to the node's attachments. False with a problem text
// when a primitive's data is unusable (the node then has no mesh entry).
bool buildNodeMesh(const MeshBuildContext& context, std::string& problem);

// The model-level bounds of a run-time model: the union of its device meshes' bounds attachments, each
// placed by its node's world matrix (empty, min above max, for a model without meshes).
class ModelBoundsComponent : public ModelComponent {
public:
    bool isKind(uint64_t kindHash) const override;
    std::unique_ptr<ModelComponent> clone(RuntimeModel& target) const override;
    static uint64_t kindHash();
    AttachmentHolder holder;
    const BoundsAttachment* bounds = nullptr;
};

// A part of the model for the bounds walk: the mesh's attachments placed by the matrix, appended to `parts`.
void addPart(std::vector<AttachmentPart>& parts, const Mesh& mesh, const Matrix4& matrix);
// Adds the model's bounds component (after its transforms are updated) and gives its bounds.
const BoundsAttachment* addRuntimeModelBounds(RuntimeModel& model);
// The model reader for drawn models: buildRuntimeModel with the mesh nodes uploaded on `device`, then the
// model's bounds; the current device is restored afterwards.
std::shared_ptr<RuntimeModel> buildUploadedRuntimeModel(const std::shared_ptr<ql3dContext>& device, const uint8_t* bytes,
                                                        uint64_t size, const String& path, std::string& problem);

// The builder's upload seam (RuntimeMeshUpload) on the current device; problems are debug-logged.
void uploadRuntimeMesh(RuntimeModel& model, RuntimeNode& node, const modelfile::Gltf& root, const modelfile::Node& table,
                       const BinaryChunk& chunk, const RuntimeModelMaterials& materials);

} // namespace ql
