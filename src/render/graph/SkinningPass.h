#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/graph/PassBuilder.h"
#include "render/graph/RenderGraph.h"
#include "render/graph/TransientBuffer.h"
#include "render/graph/ModelInstance.h"

// Deforms the frame's skinned models on the CPU: joint matrices (joint world x inverse bind) and, where
// the mesh has normals, normal matrices (their transposed inverse) per model, then one sub-job per mesh
// part writes the part's deformed vertices, spread over every free or waiting worker.

namespace ql {

// The skinned models to deform this frame (filled by the scene's frame code before the frame starts).
class ModelListResource : public GraphResource {
public:
    explicit ModelListResource(std::string name = "skinned-models")
        : GraphResource(std::move(name), graphResourceTypeId<ModelListResource>()) {}
    std::vector<const ModelInstance*> instances;
};

// Where one part's deformed vertices lie: in `buffer` when the frame's vertices went to GPU buffers (a
// frame may fill more than one), else in the resource's bytes.
struct SkinnedPartRange {
    const ModelInstance* model = nullptr;
    size_t part = 0;
    std::shared_ptr<GpuBuffer> buffer;
    size_t offset = 0;
    size_t bytes = 0;
    SkinBounds bounds; // of the deformed positions
};

// Where one model's joint matrices (the bone palette, 64 bytes a joint) lie in the frame's GPU buffers.
struct SkinPaletteRange {
    const ModelInstance* model = nullptr;
    std::shared_ptr<GpuBuffer> buffer;
    uint32_t offset = 0;
    uint32_t jointCount = 0;
};

// The deformed vertex data of the frame, written straight into the frame's GPU vertex buffer when the pass
// has one (`buffer`, the first one; each part at an offset aligned to its buffer's alignment, in a further
// buffer of the same size when the rest of one does not hold it), else into `bytes` (every part at a
// 16-byte aligned offset). The bytes only grow, so a steady frame reuses them.
class SkinnedVertexResource : public GraphResource {
public:
    static constexpr size_t kAlignment = 16;
    explicit SkinnedVertexResource(std::string name = "skinned-vertices")
        : GraphResource(std::move(name), graphResourceTypeId<SkinnedVertexResource>()) {}
    std::vector<uint8_t> bytes;
    // The first GPU buffer of this frame's vertices (null: they are in `bytes`); each range names its own.
    std::shared_ptr<GpuBuffer> buffer;
    std::vector<SkinnedPartRange> ranges;
    size_t used = 0;
    // Filled when the pass has a palette buffer.
    std::vector<SkinPaletteRange> palettes;
};

struct PartSkinJob {
    const ModelInstance* model = nullptr;
    const MeshPart* part = nullptr;
    uint8_t* destination = nullptr;
    const SkinPalette* palettes = nullptr;
    size_t paletteCount = 0;
    size_t jointsInSkin = 0;
    SkinBounds* bounds = nullptr;
};

struct SkinningPassData {
    ResourceNode* models = nullptr;
    // Read node of the imported transient vertex buffer (usage 1), null without one.
    ResourceNode* bufferNode = nullptr;
    TransientBuffer* vertexBuffer = nullptr;
    SkinnedVertexResource* output = nullptr;
    std::vector<Matrix4> jointMatrices;
    std::vector<Matrix4> normalMatrices;
    std::vector<SkinPalette> palettes;
    std::vector<PartSkinJob> partJobs;
    TransientBuffer* paletteBuffer = nullptr;
};

class SkinningPass {
public:
    // Adds the pass reading `models` (a version of a ModelListResource) and returns the token it writes,
    // which later passes read to find the deformed vertices complete; `output` receives the vertex
    // resource. With `palettes`, each model's joint matrices are also written there for the GPU. With
    // `vertices` (a transient buffer of usage 1), the deformed vertices go straight into one node of it sized
    // for the whole frame, mapped for writing while the parts are skinned. Null (reported) without a model
    // list.
    static ResourceNode* add(RenderGraph& graph, ResourceNode* models, SkinnedVertexResource** output = nullptr,
                             TransientBuffer* palettes = nullptr, TransientBuffer* vertices = nullptr);
    static void execute(SkinningPassData& data, GraphPass& pass);
    static void skinPart(void* job);
};

} // namespace ql
