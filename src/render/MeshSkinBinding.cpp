/*
 * Resolves the bones of a skinned mesh to skeleton nodes once, by name, so that each later pose
 * only indexes an array. Both public factories first check that there are vertices with joint or
 * weight attributes, then share one routine that builds the binding. From then on pose overwrites
 * the node and skinning matrices in place, element i of each array belonging to bone i. A bone
 * without a node keeps its place, so indices still match the caller's bone list.
 */
#include "render/MeshSkinBinding.h"

#include <algorithm>

#include "core/Log.h"
#include "render/Mesh.h"
#include "render/device/RenderTypes.h"

namespace ql {

SkinBinding::~SkinBinding() {
    bones.clear();
    nodeMatrices.clear();
    skinMatrices.clear();
    reset();
}

// The matrix arrays are left alone: after a reset they hold the last pose's values until pose runs
// again.
void SkinBinding::reset() {
    deformed.clear();
    poses = 0;
}

void SkinBinding::pose(const Matrix4* nodeWorld, size_t nodeCount) {
    // The arrays are public and can differ in length, so the shortest one bounds the loop.
    const size_t count = std::min({bones.size(), nodeMatrices.size(), skinMatrices.size()});
    for (size_t i = 0; i < count; ++i) {
        const int32_t node = bones[i].nodeIndex;
        // With 4 nodes, index 3 reads nodeWorld[3], while -1 or 4 falls back to identity, which
        // makes the skinning matrix equal to the bone matrix.
        nodeMatrices[i] = nodeWorld != nullptr && node >= 0 && static_cast<size_t>(node) < nodeCount ? nodeWorld[node]
                                                                                                   : Matrix4::identity();
        skinMatrices[i] = nodeMatrices[i] * bones[i].boneMatrix;
    }
    ++poses;
}

namespace {

// The skinning attributes' bytes a vertex (joints and weights, each rounded up to 4 bytes).
uint64_t skinningAttributeBytes(const VertexLayout& layout) {
    uint64_t skinBytes = 0;
    for (const VertexAttribute& attribute : layout.attributes) {
        if (attribute.location == VertexSemantic::kJoints || attribute.location == VertexSemantic::kWeights) {
            // Integer division rounds up to whole words: 6 bytes give (6 + 3) / 4 * 4 = 8, and 4
            // stay 4. The callers here only compare the sum with zero.
            skinBytes += (uint64_t{vertexFormatInfo(attribute.format).bytes} + 3) / 4 * 4;
        }
    }
    return skinBytes;
}

// Declared ahead because both factories call it before its body appears; the two unnamed
// namespaces of this file are one and the same.
std::unique_ptr<SkinBinding> bindSkin(std::shared_ptr<const Mesh> mesh, const String& nodeListName,
                                      const std::vector<String>& nodes, const std::vector<SkinBone>& bones);

} // namespace

std::unique_ptr<SkinBinding> makeSkinBinding(std::shared_ptr<const Mesh> mesh, const String& nodeListName,
                                             const std::vector<String>& nodes, const std::vector<SkinBone>& bones) {
    if (mesh == nullptr || mesh->streamBBytes() == nullptr || mesh->streamBBytes()->empty()) return nullptr;
    // No skinning attributes, nothing to bind.
    if (skinningAttributeBytes(mesh->streamBLayout()) == 0) return nullptr;
    return bindSkin(std::move(mesh), nodeListName, nodes, bones);
}

std::unique_ptr<SkinBinding> makeSkinBinding(const VertexLayout& skinLayout, bool hasVertices, const String& nodeListName,
                                             const std::vector<String>& nodes, const std::vector<SkinBone>& bones) {
    if (!hasVertices || skinningAttributeBytes(skinLayout) == 0) return nullptr;
    return bindSkin(nullptr, nodeListName, nodes, bones);
}

VertexLayout packedInfluenceLayout() {
    VertexLayout layout;
    // Four unsigned bytes delivered as integers, four normalised unsigned shorts: the codes the model upload
    // gives the same influences.
    constexpr uint32_t kPackedJointFormat = 3, kPackedWeightFormat = 15;
    layout.add(VertexSemantic::kJoints, kPackedJointFormat, 0, -1, 1);
    layout.add(VertexSemantic::kWeights, kPackedWeightFormat, 0, -1);
    return layout;
}

namespace {

std::unique_ptr<SkinBinding> bindSkin(std::shared_ptr<const Mesh> mesh, const String& nodeListName,
                                      const std::vector<String>& nodes, const std::vector<SkinBone>& bones) {
    auto binding = std::make_unique<SkinBinding>();
    binding->reset();
    binding->mesh = std::move(mesh);
    binding->bones.resize(bones.size());
    binding->nodeMatrices.assign(bones.size(), Matrix4::identity());
    binding->skinMatrices.assign(bones.size(), Matrix4::identity());
    binding->boneCount = static_cast<int32_t>(bones.size());
    uint32_t unbound = 0;
    for (size_t i = 0; i < bones.size(); ++i) {
        SkinBinding::Bone& bone = binding->bones[i];
        // The search stops at the first match, so when two nodes share a name the one with the
        // lower index is bound.
        for (size_t n = 0; n < nodes.size(); ++n) {
            if (nodes[n] == bones[i].name) {
                bone.nodeIndex = static_cast<int32_t>(n);
                break;
            }
        }
        // A missing node does not fail the binding: the bone is reported and counted, and its
        // matrix is still copied below.
        if (bone.nodeIndex < 0) {
            reportError(String("skin binding: the nodes of \"") + nodeListName + String("\" have no bone \"") + bones[i].name +
                        String("\""));
            ++unbound;
        }
        bone.boneMatrix = bones[i].matrix;
    }
    binding->unboundBones = unbound;
    return binding;
}

} // namespace

} // namespace ql
