#include "render/MeshSkinBinding.h"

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

void SkinBinding::reset() {
    deformed.clear();
    poses = 0;
}

std::unique_ptr<SkinBinding> makeSkinBinding(std::shared_ptr<const Mesh> mesh, const String& nodeListName,
                                             const std::vector<String>& nodes, const std::vector<SkinBone>& bones) {
    if (mesh == nullptr || mesh->streamBBytes() == nullptr || mesh->streamBBytes()->empty()) return nullptr;
    // The skinning attributes (joints and weights), each rounded up to 4 bytes: none, nothing to bind.
    uint64_t skinBytes = 0;
    for (const VertexAttribute& attribute : mesh->streamBLayout().attributes) {
        if (attribute.location == VertexSemantic::kJoints || attribute.location == VertexSemantic::kWeights) {
            skinBytes += (uint64_t{vertexFormatInfo(attribute.format).bytes} + 3) / 4 * 4;
        }
    }
    if (skinBytes == 0) return nullptr;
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
        for (size_t n = 0; n < nodes.size(); ++n) {
            if (nodes[n] == bones[i].name) {
                bone.nodeIndex = static_cast<int32_t>(n);
                break;
            }
        }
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

} // namespace ql
