/*
 * Turns a model's parts into draw entries and keeps them posed. Building sorts the components into
 * meshes drawn alone and meshes to merge, rigid and skinned apart, moves back to the first kind
 * what cannot or need not be merged, adds the entries through the mesh cache and ends with a full
 * pose update. The owner and context parts are read on the way, so they have to be set before
 * building. Later pose updates rewrite matrices only and leave the meshes alone.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "models/ModelResource.h"
#include "models/PartKeyframes.h"
#include "render/Mesh.h"
#include "scene3d/CombinedMesh.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {

namespace {

struct DrawBuildPair {
    const ModelMesh* mesh = nullptr;
    const ModelPart* part = nullptr;
    // Used for rigid meshes to be merged; elsewhere it stays at its default and is not read for
    // placement.
    Matrix4 matrix;
};

bool drawBuildInSubtree(const ModelPart* part, const ModelPart* owner) {
    // The step limit ends the walk should the parent links form a loop. The owner counts as inside
    // its own subtree.
    for (int guard = 0; part != nullptr && guard < 4096; part = part->parent, ++guard) {
        if (part == owner) return true;
    }
    return false;
}

// The group key of a mesh: its streams' (name, set) pairs in name order, then set order.
std::string drawBuildGroupKey(const ModelMesh& mesh) {
    std::vector<std::pair<std::string, int32_t>> streams;
    for (const auto& stream : mesh.streams) streams.emplace_back(std::string(stream->name.view()), stream->setIndex);
    // Sorting makes the key independent of stream order: (uv, 1), (position, 0), (uv, 0) gives
    // "position#0;uv#0;uv#1;", so meshes listing the same streams differently share a group.
    std::sort(streams.begin(), streams.end());
    std::string key;
    for (const auto& [name, set] : streams) key += name + "#" + std::to_string(set) + ";";
    return key;
}

// One combined mesh per key, in key order; `placed` bakes each pair's matrix.
void drawBuildCombined(ModelDrawList& list, ModelResource& resource, const std::vector<DrawBuildPair>& pairs, bool placed,
                       CombinedMeshCache& cache, const std::shared_ptr<ql3dContext>& device) {
    // The two vectors of a group run in parallel: matrix i belongs to mesh i, as the cache expects
    // one matrix per part.
    std::map<std::string, std::pair<std::vector<const ModelMesh*>, std::vector<Matrix4>>> groups;
    for (const DrawBuildPair& pair : pairs) {
        auto& group = groups[drawBuildGroupKey(*pair.mesh)];
        group.first.push_back(pair.mesh);
        group.second.push_back(pair.matrix);
    }
    for (auto& [key, group] : groups) {
        auto mesh = cache.build(resource, device, group.first.data(), group.first.size(), nullptr, nullptr,
                                placed ? group.second.data() : nullptr);
        // The entry gets no part, since a merged mesh has no single one to follow; the group's
        // first mesh stands for all of it.
        list.addMesh(std::move(mesh), nullptr, const_cast<ModelMesh*>(group.first.front()));
    }
}

} // namespace

// Only adds entries and does not clear the list first; rebuild does that for a list already
// filled.
void ModelDrawList::build(ModelResource& resource, const ModelDrawSettings* settings,
                          const std::vector<String>* requiredBoneNames, CombinedMeshCache& cache,
                          const std::shared_ptr<ql3dContext>& device) {
    std::vector<DrawBuildPair> rigidAlone, rigidCombine, skinnedAlone, skinnedCombine;
    const auto* ownerPart = static_cast<const ModelPart*>(owner);
    const AnimationRange& range = resource.animationRange();
    for (const auto& part : resource.parts()) {
        for (const auto& component : part->components) {
            // Class 2 leaves the component out, 1 marks a mesh for merging, and other values draw
            // it alone, which is also the case without settings.
            const int c = settings != nullptr ? settings->classifyComponent(*part, component->kind) : 0;
            if (c == 2) continue;
            if (component->kind == PartComponent::kCamera) {
                const auto& camera = static_cast<const CameraComponent&>(*component);
                // Without a tag the target stays null, and the pose update aims the camera along
                // its part's own axis.
                const ModelPart* target = camera.cameraTag.isEmpty() ? nullptr : resource.findByName(camera.cameraTag);
                addAttachment(camera.camera, part.get(), const_cast<ModelPart*>(target));
            } else if (component->kind == PartComponent::kSkinnedMesh) {
                const ModelMesh* mesh = static_cast<const MeshComponent&>(*component).mesh;
                if (mesh == nullptr || mesh->streams.empty()) continue;
                (c == 1 ? skinnedCombine : skinnedAlone).push_back(DrawBuildPair{mesh, part.get(), Matrix4{}});
            } else if (component->kind == PartComponent::kMesh) {
                const ModelMesh* mesh = static_cast<const MeshComponent&>(*component).mesh;
                // The owner filter applies to rigid meshes; cameras and skinned meshes are taken
                // from the whole model.
                if (ownerPart != nullptr && !drawBuildInSubtree(part.get(), ownerPart)) continue;
                if (mesh == nullptr || mesh->streams.empty()) continue;
                if (c == 1) {
                    // This start-frame placement is baked into the vertices, so a merged rigid
                    // mesh does not follow its parts' later keyframes.
                    const Matrix4 m = matrixOfTransform(partTransform(*part, nullptr, range.startFrame, range.startFrame, range.endFrame));
                    rigidCombine.push_back(DrawBuildPair{mesh, part.get(), m});
                } else {
                    rigidAlone.push_back(DrawBuildPair{mesh, part.get(), Matrix4{}});
                }
            }
        }
        // Tested per part, not per component, so a part whose components were all left out still
        // marks the list as animated.
        if (part->keyframeCount() > 1) animated = true;
    }
    if (!skinnedCombine.empty()) {
        static const std::vector<String> kNoBones;
        // Merged skinned meshes need one common skeleton. If that fails they are drawn one by one,
        // ahead of the other skinned meshes and in their old order.
        if (!resource.unifySkeletons(requiredBoneNames != nullptr ? *requiredBoneNames : kNoBones, true)) {
            skinnedAlone.insert(skinnedAlone.begin(), skinnedCombine.begin(), skinnedCombine.end());
            skinnedCombine.clear();
        }
    }
    // A single mesh gains nothing from merging. Its baked matrix is dropped and its part kept, so
    // the pose update places it and it can follow its keyframes.
    if (rigidCombine.size() == 1) {
        rigidAlone.push_back(DrawBuildPair{rigidCombine[0].mesh, rigidCombine[0].part, Matrix4{}});
        rigidCombine.clear();
    }
    if (skinnedCombine.size() == 1) {
        skinnedAlone.push_back(skinnedCombine[0]);
        skinnedCombine.clear();
    }
    for (const DrawBuildPair& pair : rigidAlone) {
        addMesh(cache.forPart(resource, device, pair.mesh), pair.part, const_cast<ModelMesh*>(pair.mesh));
    }
    for (const DrawBuildPair& pair : skinnedAlone) {
        addMeshKind1(cache.forPart(resource, device, pair.mesh), pair.part, const_cast<ModelMesh*>(pair.mesh));
    }
    if (!rigidCombine.empty()) drawBuildCombined(*this, resource, rigidCombine, true, cache, device);
    if (!skinnedCombine.empty()) drawBuildCombined(*this, resource, skinnedCombine, false, cache, device);
    // Has to be set before the pose update below, which reads it to choose the axis of cameras
    // without a target.
    cameraAxisX = static_cast<uint8_t>(range.rangeTag & 0xFF);
    // Asks for all parts, because unanimated ones are passed over by a partial update and would
    // otherwise not get their matrix.
    updatePose(true, range.startFrame, range.startFrame, range.endFrame);
    textureImagesDirty = true;
}

void ModelDrawList::rebuild(ModelResource& resource, const ModelDrawSettings* settings,
                            const std::vector<String>* requiredBoneNames, CombinedMeshCache& cache,
                            const std::shared_ptr<ql3dContext>& device) {
    clear();
    build(resource, settings, requiredBoneNames, cache, device);
}

void ModelDrawList::updatePose(bool allParts, float time, float loopStart, float loopEnd) {
    lastAnimationTime = time;
    // Rigid entries, relative to the owner part when the list draws one part's subtree.
    const auto* ownerPart = static_cast<const ModelPart*>(owner);
    // The context's transform is worked out once per call, relative to the model, and then put in
    // front of each rigid part's own.
    const bool hasContext = context != nullptr;
    const TransformTRS contextTransform =
        hasContext ? partTransform(*context, nullptr, time, loopStart, loopEnd) : TransformTRS{};
    for (DrawListPart& part : parts) {
        // Merged entries have no part and are skipped, as are entries of another kind. In a
        // partial update an unanimated part keeps the matrix it had.
        if (part.node == nullptr || part.kind != 0 || (!allParts && !part.animated)) continue;
        TransformTRS t = partTransform(*part.node, ownerPart, time, loopStart, loopEnd);
        if (hasContext) t = composeTransform(contextTransform, t);
        part.matrix = matrixOfTransform(t);
    }
    // Attached cameras look from their part toward their target part, or along their own axis.
    for (DrawListAttachment& attachment : attachments) {
        if (attachment.node == nullptr) continue;
        // Cameras are refreshed even in a partial update, and relative to the model: neither the
        // owner nor the context enters here.
        const Matrix4 m = matrixOfTransform(partTransform(*attachment.node, nullptr, time, loopStart, loopEnd));
        // The matrix holds the translation in elements 12 to 14 and its axes in 0 to 2, 4 to 6 and
        // 8 to 10; the second axis serves as up.
        const Vector3 eye{m.m[12], m.m[13], m.m[14]};
        const Vector3 up{m.m[4], m.m[5], m.m[6]};
        Vector3 target;
        if (const auto* aim = static_cast<const ModelPart*>(attachment.user)) {
            const TransformTRS t = partTransform(*aim, nullptr, time, loopStart, loopEnd);
            target = t.translation;
        } else if (cameraAxisX != 0) {
            target = {eye.x - m.m[0], eye.y - m.m[1], eye.z - m.m[2]};
        } else {
            // The target lies one axis length behind the third axis: an unrotated camera at (0, 0,
            // 5) looks at (0, 0, 4). With cameraAxisX set, the first axis is used and the target
            // is (-1, 0, 5).
            target = {eye.x - m.m[8], eye.y - m.m[9], eye.z - m.m[10]};
        }
        attachment.matrix = Matrix4::lookAt(eye, target, up);
    }
}

} // namespace ql
