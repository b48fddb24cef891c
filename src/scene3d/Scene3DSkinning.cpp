/*
 * Deforms skinned meshes on the CPU in three stages that share one binding per draw-list part.
 * Preparing caches the bind-pose streams and sizes the output, skinning turns pose matrices into
 * vertices and a box inside the binding, and finishing copies these to the device buffer and the
 * bounds that drawing reads. The pending flag links the stages: a successful prepare sets it,
 * skinning and finishing do nothing without it, and finishing clears it. The view-level functions
 * run the same stages over a view's bindings, matching binding i to draw-list part i.
 */
#include "scene3d/Scene3DSkinning.h"

#include <cstring>

#include "core/Matrix4.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"
#include "render/graph/ModelInstance.h"
#include "scene3d/Scene3DModelView.h"

namespace ql {

namespace {

// The stream's first `components` values of each of `vertices` vertices as floats (empty when the stream
// is missing or too short).
std::vector<float> bindPoseStream(const ModelMesh& mesh, const char* name, size_t components, size_t vertices) {
    std::vector<float> out;
    const VertexStream* stream = mesh.findStream(name);
    if (stream == nullptr || stream->componentCount < static_cast<int32_t>(components)) return out;
    // The stride is the stream's own component count, so wider streams work. Reading 3 of 4
    // components, vertex 2's second value comes from index 2 * 4 + 1 = 9 and goes to 2 * 3 + 1 =
    // 7.
    const size_t stride = static_cast<size_t>(stream->componentCount);
    const size_t have = stream->dataKind == VertexStream::kFloat ? stream->floats.size() : stream->shorts.size();
    // Integer division ignores an incomplete last vertex, so the loop below can't read past the
    // stream.
    if (have / stride < vertices) return out;
    out.resize(vertices * components);
    for (size_t v = 0; v < vertices; ++v) {
        for (size_t c = 0; c < components; ++c) {
            out[v * components + c] = stream->dataKind == VertexStream::kFloat
                                          ? stream->floats[v * stride + c]
                                          : static_cast<float>(stream->shorts[v * stride + c]) * stream->dequantizeFactor;
        }
    }
    return out;
}

} // namespace

bool prepareCpuSkin(const Skeleton& /*pose*/, const ModelMesh& mesh, Scene3DSkinBinding& binding, ql3dContext* device) {
    const size_t vertices = mesh.skinVertexCount > 0 ? static_cast<size_t>(mesh.skinVertexCount) : 0;
    if (vertices == 0) {
        binding.vertexCount = 0;
        binding.cpuResultPending = false;
        return false;
    }
    // The streams are read again only when the vertex count differs or the cached positions don't
    // fit it; otherwise a frame reuses them.
    if (binding.vertexCount != vertices || binding.sourcePositions.size() != 3 * vertices) {
        // Zero until the new streams pass the check below. A failed read therefore leaves a
        // binding that skinCpu skips and the next prepare tries again.
        binding.vertexCount = 0;
        binding.sourcePositions = bindPoseStream(mesh, "POSITION", 3, vertices);
        binding.sourceNormals = bindPoseStream(mesh, "NORMAL", 3, vertices);
        binding.sourceTangents = bindPoseStream(mesh, "TANGENT", 4, vertices);
        // The old buffer was sized for the former vertex count and stride, so it is dropped here
        // and made again further down.
        binding.outputBuffer.reset();
        // Skinning reads one joint word and four weights per vertex, so arrays of another length
        // are refused. Missing normals or tangents are accepted and only shorten the output.
        if (vertices == 0 || binding.sourcePositions.size() != 3 * vertices || mesh.jointWords.size() != vertices ||
            mesh.weights.size() != 4 * vertices) {
            binding.cpuResultPending = false;
            return false;
        }
        binding.vertexCount = vertices;
        // With both normals and tangents a vertex takes 3 + 3 + 4 = 10 floats, or 40 bytes; with
        // positions alone, 3 floats, or 12 bytes.
        const size_t floats = 3 + (binding.sourceNormals.empty() ? 0 : 3) + (binding.sourceTangents.empty() ? 0 : 4);
        binding.outputStride = floats * sizeof(float);
        binding.cpuCopy.assign(vertices * floats, 0.0f);
    }
    // Kept apart from the stream cache so that a binding first prepared without a device still
    // gets its buffer once one is passed.
    if (binding.outputBuffer == nullptr && device != nullptr) {
        binding.outputBuffer = device->createBuffer(binding.vertexCount * binding.outputStride, 0, 0);
        binding.outputOffset = 0;
    }
    binding.cpuResultPending = true;
    return true;
}

void skinCpu(const Skeleton& pose, const ModelMesh& mesh, Scene3DSkinBinding& binding) {
    if (!binding.cpuResultPending || binding.vertexCount == 0) return;
    const size_t joints = mesh.bones.size();
    binding.jointCount = static_cast<int32_t>(joints);
    binding.jointMatrices.resize(joints);
    const bool normals = !binding.sourceNormals.empty();
    const bool tangents = !binding.sourceTangents.empty();
    // Tangents alone also call for these matrices. With neither attribute the array is empty and
    // the skinning call gets null.
    binding.normalMatrices.resize(normals || tangents ? joints : 0);
    for (size_t k = 0; k < joints; ++k) {
        // A node list shorter than the bones counts as unmatched. Such a bone starts from identity
        // and so ends up with its inverse bind matrix alone.
        const int32_t node = k < binding.poseNodes.size() ? binding.poseNodes[k] : -1;
        Matrix4 joint = node >= 0 && static_cast<size_t>(node) < pose.nodes.size() ? pose.nodes[static_cast<size_t>(node)].worldMatrix
                                                                                   : Matrix4::identity();
        if (mesh.bones[k] != nullptr) joint.multiply(mesh.bones[k]->inverseBindMatrix);
        binding.jointMatrices[k] = joint;
        if (normals || tangents) {
            // The inverse transpose keeps normals perpendicular to the surface under uneven scale:
            // a joint scaling x by 2 scales the normal's x by 0.5.
            Matrix4 normal = joint;
            if (invertMatrix4(normal)) {
                transposeMatrix4(normal);
            } else {
                normal = joint; // a collapsed joint keeps its own matrix
            }
            binding.normalMatrices[k] = normal;
        }
    }
    // Source and target only borrow pointers into the mesh and the binding, so neither may be
    // resized while the vertices are skinned.
    SkinVertexSource source;
    source.vertexCount = binding.vertexCount;
    source.positions = binding.sourcePositions.data();
    source.normals = normals ? binding.sourceNormals.data() : nullptr;
    source.tangents = tangents ? binding.sourceTangents.data() : nullptr;
    source.jointWords = mesh.jointWords.data();
    source.weights16 = mesh.weights.data();
    SkinVertexTarget target;
    target.data = binding.cpuCopy.data();
    // Counted in floats, unlike outputStride: 40 bytes become 10.
    target.stride = binding.outputStride / sizeof(float);
    target.normalOffset = normals ? 3 : -1;
    // Tangents follow the normals at float 6, or move up to float 3 without them; -1 marks an
    // absent attribute.
    target.tangentOffset = tangents ? (normals ? 6 : 3) : -1;
    SkinBounds box;
    skinVertices(source, binding.jointMatrices.data(), binding.normalMatrices.empty() ? nullptr : binding.normalMatrices.data(),
                 joints, target, &box);
    binding.cpuBounds = box.isEmpty() ? Box3::empty() : Box3::fromCorners(box.min, box.max);
}

void finishCpuSkin(const Skeleton& /*pose*/, const ModelMesh& /*mesh*/, Scene3DSkinBinding& binding, ql3dContext* device) {
    if (!binding.cpuResultPending) return;
    const size_t bytes = binding.vertexCount * binding.outputStride;
    // The copy is skipped when the buffer is missing or too short for the result at its offset;
    // the bounds below are updated either way.
    if (binding.outputBuffer != nullptr && bytes != 0 && binding.outputBuffer->length() >= binding.outputOffset + bytes) {
        if (uint8_t* region = binding.outputBuffer->map(binding.outputOffset, bytes, 2)) {
            std::memcpy(region, binding.cpuCopy.data(), bytes);
            binding.outputBuffer->unmap();
        } else {
            // When the buffer can't be mapped, the vertices go through a temporary memory block
            // and an upload instead.
            MappedBuffer copy = MappedBuffer::createAnonymous(bytes);
            if (copy.data() != nullptr) {
                std::memcpy(copy.data(), binding.cpuCopy.data(), bytes);
                binding.outputBuffer->upload(copy, binding.outputOffset);
            }
        }
    }
    // Published only here, so drawing keeps the previous box while skinCpu writes cpuBounds.
    binding.bounds = binding.cpuBounds;
    // The midpoint of the box: x from -1 to 3 gives 1. An invalid box gets a default vector.
    binding.centre = binding.bounds.isValid() ? (binding.bounds.minimum() + binding.bounds.maximum()) * 0.5f : Vector3{};
    binding.cpuResultValid = true;
    binding.cpuResultPending = false;
    binding.frameToken = device != nullptr ? device->frameCounter() : 0;
    ++binding.finishedResults;
}

void skinPartOnCpu(const Skeleton& pose, const ModelMesh& mesh, Scene3DSkinBinding& binding, ql3dContext* device) {
    if (!prepareCpuSkin(pose, mesh, binding, device)) return;
    skinCpu(pose, mesh, binding);
    finishCpuSkin(pose, mesh, binding, device);
}

namespace {
const ModelMesh* skinnedMeshOfNode(const ModelPart* node) {
    // The cast relies on components found under kSkinnedMesh being MeshComponent objects.
    const auto* component = node != nullptr ? static_cast<const MeshComponent*>(node->findComponent(PartComponent::kSkinnedMesh)) : nullptr;
    return component != nullptr && component->mesh != nullptr && !component->mesh->bones.empty() ? component->mesh : nullptr;
}
} // namespace

const ModelMesh* skinnedMeshOfPart(const Scene3DModelView& view, size_t part) {
    if (part >= view.drawList.parts.size()) return nullptr;
    const ModelPart* node = view.drawList.parts[part].node;
    // A part with its own node never falls back to the model search, so an unskinned node gives
    // null.
    if (node != nullptr) return skinnedMeshOfNode(node);
    // The model merged into one placed mesh: the part stands for the model's first skinned mesh.
    if (view.model() == nullptr) return nullptr;
    for (const auto& modelPart : view.model()->parts()) {
        if (const ModelMesh* mesh = skinnedMeshOfNode(modelPart.get())) return mesh;
    }
    return nullptr;
}

int prepareViewCpuSkin(Scene3DModelView& view, ql3dContext* device) {
    if (view.pose() == nullptr) return 0;
    int prepared = 0;
    const auto& bindings = view.skinBindings();
    for (size_t i = 0; i < bindings.size(); ++i) {
        // An index beyond the draw list gives null here, so a surplus binding is passed over.
        const ModelMesh* mesh = skinnedMeshOfPart(view, i);
        if (bindings[i] != nullptr && mesh != nullptr && prepareCpuSkin(*view.pose(), *mesh, *bindings[i], device)) ++prepared;
    }
    return prepared;
}

// The skinning runs inside this call, on the calling thread; only the finishing is put off to the
// returned function.
std::function<void()> skinViewCpuTask(Scene3DModelView& view, ql3dContext* device) {
    Skeleton* pose = view.pose();
    // An empty function rather than a null one, so the caller can run the answer without a check.
    if (pose == nullptr) return [] {};
    const auto& bindings = view.skinBindings();
    for (size_t i = 0; i < bindings.size(); ++i) {
        const ModelMesh* mesh = skinnedMeshOfPart(view, i);
        if (bindings[i] != nullptr && mesh != nullptr) skinCpu(*pose, *mesh, *bindings[i]);
    }
    // The view is held by reference and the device by plain pointer, so both must outlive the
    // returned function.
    return [&view, device] {
        Skeleton* now = view.pose();
        const auto& all = view.skinBindings();
        for (size_t i = 0; i < all.size() && now != nullptr; ++i) {
            const ModelMesh* mesh = skinnedMeshOfPart(view, i);
            // Parts whose prepare failed aren't pending and keep their earlier skin bounds.
            if (all[i] == nullptr || mesh == nullptr || !all[i]->cpuResultPending) continue;
            finishCpuSkin(*now, *mesh, *all[i], device);
            if (i < view.drawList.parts.size()) view.drawList.parts[i].skinBounds = all[i]->bounds;
        }
    };
}

} // namespace ql
