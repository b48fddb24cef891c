/*
 * Turns the skinned meshes of a model resource into a view with vertex arrays, skins and node
 * matrices, and poses it again later. Building walks the resource's parts, gives each accepted
 * part its own skin and ends with a pose from the model's current transforms. Where a device mesh
 * is found the skin can also hold a binding to it; its joint nodes and inverse bind matrices are
 * filled either way. An update rewrites the node matrices first and then poses the bindings from
 * them.
 */
#include "scene3d/SkinningView.h"

#include "render/Mesh.h"
#include "render/MeshSkinBinding.h"

namespace ql {

namespace {
// The uploaded device mesh of the run-time model's node of that name that carries skinned vertices: the
// first such primitive of the node's mesh entries (null when none was uploaded).
std::shared_ptr<const Mesh> skinnedDeviceMesh(const RuntimeModel& model, const String& nodeName) {
    const RuntimeNode* node = model.findNode(nodeName);
    if (node == nullptr) return nullptr;
    for (const auto& entry : model.meshes) {
        if (entry == nullptr || entry->node != node->index || entry->skinIndex < 0 || entry->instance == nullptr ||
            entry->instance->geometry == nullptr) {
            continue;
        }
        for (const MeshPrimitiveRecord& record : *entry->instance->geometry) {
            // The cast is unchecked, so the record's device mesh has to be a Mesh.
            auto mesh = std::static_pointer_cast<const Mesh>(record.deviceMesh);
            if (mesh != nullptr && mesh->streamBBytes() != nullptr && !mesh->streamBBytes()->empty()) return mesh;
        }
    }
    return nullptr;
}

// The stream's values as floats, `components` a vertex (empty when the stream is absent or short).
template <typename T>
std::vector<T> skinningViewStream(const ModelMesh& mesh, const char* name, size_t components, size_t vertices) {
    std::vector<T> out;
    const VertexStream* stream = mesh.findStream(name);
    // A stream with more components than asked for is accepted, and the extra ones are skipped.
    if (stream == nullptr || stream->componentCount < static_cast<int32_t>(components) || vertices == 0) {
        return out;
    }
    const size_t stride = static_cast<size_t>(stream->componentCount);
    const size_t available = stream->dataKind == VertexStream::kFloat ? stream->floats.size() : stream->shorts.size();
    if (available < stride * vertices) {
        return out;
    }
    out.resize(vertices);
    for (size_t v = 0; v < vertices; ++v) {
        // Writes each element as plain floats, so T must be laid out as at least that many floats
        // in a row: Vector3 for 3, an array of four floats for 4.
        float* values = reinterpret_cast<float*>(&out[v]);
        for (size_t c = 0; c < components; ++c) {
            // The source steps by the stream's own component count: with 4 stored and 3 asked for,
            // vertex 2 is read from values 8 to 10. A short of 200 with a factor of 0.01 gives 2.
            values[c] = stream->dataKind == VertexStream::kFloat
                            ? stream->floats[v * stride + c]
                            : static_cast<float>(stream->shorts[v * stride + c]) * stream->dequantizeFactor;
        }
    }
    return out;
}
} // namespace

ModelInstance buildSkinningView(const RuntimeModel& model, const ModelResource& geometry) {
    ModelInstance view;
    for (const auto& part : geometry.parts()) {
        const auto* component = part != nullptr ? static_cast<const MeshComponent*>(part->findComponent(PartComponent::kSkinnedMesh)) : nullptr;
        const ModelMesh* mesh = component != nullptr ? component->mesh : nullptr;
        if (mesh == nullptr || mesh->skinVertexCount <= 0 || mesh->bones.empty()) {
            continue;
        }
        const size_t vertices = static_cast<size_t>(mesh->skinVertexCount);
        MeshPart out;
        out.positions = skinningViewStream<Vector3>(*mesh, "POSITION", 3, vertices);
        // Positions, joint words and weights are required in full, and a part short of any is left
        // out of the view. Normals and tangents further down are optional and stay empty when
        // their stream is unusable.
        if (out.positions.size() != vertices || mesh->jointWords.size() != vertices || mesh->weights.size() != 4 * vertices) {
            continue;
        }
        // The mesh's bones as the part's skin: the model node of each bone's name (-1, an identity joint,
        // for a bone the model lacks) with the bone's inverse bind matrix. A part uploaded to the device
        // binds them through its device mesh's skin binding, which each pose then fills.
        Skin skin;
        if (std::shared_ptr<const Mesh> deviceMesh = skinnedDeviceMesh(model, part->name)) {
            std::vector<String> nodeNames;
            nodeNames.reserve(model.nodes.size());
            // A missing node still takes a slot, so that name i remains node i of the model.
            for (const auto& node : model.nodes) nodeNames.push_back(node != nullptr ? node->name : String());
            std::vector<SkinBone> bones;
            bones.reserve(mesh->bones.size());
            for (const auto& bone : mesh->bones) {
                // A missing bone keeps its place too, since dropping it would renumber the bones
                // after it.
                bones.push_back(bone != nullptr ? SkinBone{bone->name, bone->inverseBindMatrix} : SkinBone{String(), Matrix4::identity()});
            }
            skin.binding = makeSkinBinding(std::move(deviceMesh), model.name, nodeNames, bones);
        }
        // Tests the binding and not the device mesh, so that a null result from makeSkinBinding
        // also falls back to the lookup by name.
        if (skin.binding != nullptr) {
            for (const SkinBinding::Bone& bone : skin.binding->bones) {
                skin.jointNodes.push_back(bone.nodeIndex);
                skin.inverseBindMatrices.push_back(bone.boneMatrix);
            }
        } else {
            for (const auto& bone : mesh->bones) {
                const RuntimeNode* node = bone != nullptr ? model.findNode(bone->name) : nullptr;
                skin.jointNodes.push_back(node != nullptr ? node->index : -1);
                skin.inverseBindMatrices.push_back(bone != nullptr ? bone->inverseBindMatrix : Matrix4::identity());
            }
        }
        // Taken before the push, so the first accepted part gets 0 and the second 1; skipped parts
        // use up no number.
        out.skinIndex = static_cast<int>(view.skins.size());
        view.skins.push_back(std::move(skin));
        out.normals = skinningViewStream<Vector3>(*mesh, "NORMAL", 3, vertices);
        out.tangents = skinningViewStream<std::array<float, 4>>(*mesh, "TANGENT", 4, vertices);
        out.jointWords = mesh->jointWords;
        out.weights16 = mesh->weights;
        view.parts.push_back(std::move(out));
    }
    updateSkinningView(view, model);
    return view;
}

// Slot i holds the world matrix of node i. A node whose transform index is negative or past the
// end gets the identity.
void updateSkinningView(ModelInstance& view, const RuntimeModel& model) {
    view.nodeWorldMatrices.resize(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const RuntimeNode& node = *model.nodes[i];
        view.nodeWorldMatrices[i] = node.transformIndex >= 0 && static_cast<size_t>(node.transformIndex) < model.transforms.size()
                                        ? node.transform().world
                                        : Matrix4::identity();
    }
    poseSkinBindings(view);
}

// Takes the matrices from a skeleton in place of the model. The skins' joint indices come from the
// model's node order, so the skeleton's nodes need to stand in that same order.
void updateSkinningView(ModelInstance& view, const Skeleton& pose) {
    view.nodeWorldMatrices.resize(pose.nodes.size());
    for (size_t i = 0; i < pose.nodes.size(); ++i) {
        view.nodeWorldMatrices[i] = pose.nodes[i].worldMatrix;
    }
    poseSkinBindings(view);
}

// Hands the whole matrix array to each binding and skips skins without one. Code that changes the
// node matrices itself has to call this afterwards, or the bindings keep the earlier pose.
void poseSkinBindings(ModelInstance& view) {
    for (Skin& skin : view.skins) {
        if (skin.binding != nullptr) skin.binding->pose(view.nodeWorldMatrices.data(), view.nodeWorldMatrices.size());
    }
}

// In a view built here each part has one skin, so this is also the number of parts bound to a
// device mesh.
size_t skinBindingCount(const ModelInstance& view) {
    size_t count = 0;
    for (const Skin& skin : view.skins) count += skin.binding != nullptr ? 1 : 0;
    return count;
}

// Parts left out while building add nothing, so the sum can be lower than the resource's own
// vertex total.
size_t skinningViewVertexCount(const ModelInstance& view) {
    size_t count = 0;
    for (const MeshPart& part : view.parts) {
        count += part.positions.size();
    }
    return count;
}

} // namespace ql
