/*
 * Turns the bytes of a binary model file into a RuntimeModel in one pass over its tables. The view
 * and its index check come first, because the later steps use the file's indices directly.
 * Materials and skins are built before the nodes, and modelNodeOf then carries the file-to-model
 * numbering from the node loop to the parent and animation steps. Ordering the transforms and
 * computing the matrices comes last, when poses, parents and cameras are all in place.
 */
#include <cstring>
#include <vector>

#include "models/AccessorView.h"
#include "models/ModelFile.h"
#include "models/ModelImporter.h"
#include "models/RuntimeMeshUpload.h"
#include "models/RuntimeModel.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// A vector that is absent or shorter than needed counts as not given, so restKeyframeOf receives
// either null or a pointer to enough floats. A longer vector is accepted and its extra values are
// ignored.
const float* runtimeBuilderFloats(const flatbuffers::Vector<float>* vector, uint32_t needed) {
    return vector != nullptr && vector->size() >= needed ? vector->data() : nullptr;
}

} // namespace

std::shared_ptr<RuntimeModel> buildRuntimeModel(const uint8_t* bytes, uint64_t size, const String& path,
                                                std::string& problem, RuntimeMeshUpload meshUpload) {
    ModelFileView file;
    if (!openModelFileView(bytes, size, file, problem) || !checkModelFileIndices(*file.root, problem)) {
        return nullptr;
    }
    const modelfile::Gltf& root = *file.root;
    std::shared_ptr<RuntimeModel> model = RuntimeModel::create(path);

    // Materials, once for the whole model: only drawn models (those whose mesh nodes are uploaded) use them.
    RuntimeModelMaterials materials;
    if (meshUpload != nullptr) {
        materials = buildRuntimeMaterials(root, path, currentDevice().get());
    }

    // Skins, with identity placeholders where the file has no (or too few) inverse bind matrices.
    if (const auto* skins = root.skins()) {
        for (const modelfile::Skin* skin : *skins) {
            std::vector<int32_t> joints;
            if (const auto* list = skin->joints()) {
                joints.assign(list->begin(), list->end());
            }
            std::vector<Matrix4> inverseBinds(joints.size());
            const AccessorView binds = AccessorView::make(file.chunk, root, skin->inverseBindMatrices());
            if (binds.isPresent() && binds.componentType() == ModelComponentType::kFloat) {
                // One matrix is 16 floats of 4 bytes. With 3 joints and 130 bytes of data, 130 /
                // 64 gives 2 matrices, and the third joint keeps its placeholder.
                const size_t available = static_cast<size_t>(binds.byteLength()) / 64;
                for (size_t k = 0; k < joints.size() && k < available; ++k) {
                    std::memcpy(inverseBinds[k].m, binds.data() + k * 64, 64);
                }
            }
            // Added even when the joint list is empty, so that the position in the model's skin
            // list equals the file's skin index.
            model->addSkin(joints, inverseBinds);
        }
    }

    // Nodes: one per file node, except orthographic camera nodes.
    const auto* nodes = root.nodes();
    const uint32_t nodeCount = nodes != nullptr ? nodes->size() : 0;
    // Skipped nodes keep -1 and shift the ones after them: if file node 1 of three is
    // orthographic, the map is 0, -1, 1.
    std::vector<int32_t> modelNodeOf(nodeCount, -1);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        const modelfile::Node& table = *nodes->Get(i);
        const String name = table.name() != nullptr
                                ? String::fromBytes(table.name()->data(), static_cast<int>(table.name()->size()), -1)
                                : String();
        // A mesh takes precedence: a node naming both a mesh and a camera gets no camera here, and
        // is not skipped when that camera is orthographic.
        const modelfile::Camera* camera =
            table.mesh() < 0 && table.camera() >= 0 ? root.cameras()->Get(static_cast<uint32_t>(table.camera())) : nullptr;
        if (camera != nullptr && camera->type() != 0) {
            continue; // orthographic: no model node
        }
        RuntimeNode* node = model->addNode(name);
        modelNodeOf[i] = node->index;
        if (camera != nullptr) {
            RuntimeCamera* made = model->addCamera(*node);
            const modelfile::Perspective* perspective = camera->perspective();
            made->setAspect(perspective != nullptr ? perspective->aspectRatio() : 0.0f);
            // The file's angle is in radians and the model's in degrees: 0.7853982 becomes about
            // 45.
            made->setFovY(perspective != nullptr ? perspective->yfov() * 57.295826f : 0.0f);
            made->setNear(perspective != nullptr ? perspective->znear() : 0.0f);
            made->setFar(perspective != nullptr ? perspective->zfar() : 0.0f);
        }
        const Keyframe rest = restKeyframeOf(runtimeBuilderFloats(table.matrix(), 16), runtimeBuilderFloats(table.translation(), 3),
                                             runtimeBuilderFloats(table.rotation(), 4), runtimeBuilderFloats(table.scale(), 3));
        // The record is fetched anew for each node, after addNode, because the records live in a
        // vector and a growing vector moves its elements.
        NodeTransform& transform = node->transform();
        transform.setTranslation({rest.translation[0], rest.translation[1], rest.translation[2]});
        transform.setRotation({rest.rotation[0], rest.rotation[1], rest.rotation[2], rest.rotation[3]});
        transform.setScale({rest.scale[0], rest.scale[1], rest.scale[2]});
        if (table.mesh() >= 0 && meshUpload != nullptr) {
            meshUpload(*model, *node, root, table, file.chunk, materials);
        }
    }

    // Parents: the first file node that lists a node among its children.
    for (uint32_t j = 0; j < nodeCount; ++j) {
        const int32_t parent = modelNodeOf[j];
        const auto* children = nodes->Get(j)->children();
        // Children of a node that was left out are not linked through it, so they stay roots
        // unless another node lists them too.
        if (parent < 0 || children == nullptr) {
            continue;
        }
        for (const int32_t child : *children) {
            const int32_t m = modelNodeOf[static_cast<uint32_t>(child)];
            // The record is looked up by node index, so this must run before
            // updateTransformsAndMark, which may reorder the records. If file nodes 0 and 3 both
            // list node 5, node 0 is visited first and stays its parent.
            if (m >= 0 && m != parent && model->transforms[static_cast<size_t>(m)].parent < 0) {
                model->setParent(model->node(static_cast<size_t>(m))->transform(), model->node(static_cast<size_t>(parent))->transform());
            }
        }
    }

    // The animation, at the frame rate its key times show, within what a file of this size can hold.
    if (const auto* animations = root.animations()) {
        // One budget covers both the key times read here for the frame rate and the keys and
        // keyframes taken by buildModelAnimation.
        ModelKeyBudget budget(size);
        std::vector<std::vector<float>> samplerTimes;
        for (const modelfile::Animation* animation : *animations) {
            if (const auto* samplers = animation->samplers()) {
                for (const modelfile::AnimationSampler* sampler : *samplers) {
                    samplerTimes.push_back(modelKeyTimes(AccessorView::make(file.chunk, root, sampler->input()), budget));
                }
            }
        }
        const float frameRate = static_cast<float>(detectFrameRate(samplerTimes));
        std::shared_ptr<ModelAnimation> animation =
            budget.exhausted() ? nullptr : buildModelAnimation(*model, root, file.chunk, frameRate, budget, modelNodeOf);
        // Tested again because building the tracks draws on the budget too and can exhaust it
        // after the key times still fitted.
        if (budget.exhausted()) {
            problem = kModelKeysOverBudgetText;
            return nullptr;
        }
        model->setAnimation(std::move(animation));
    }
    // Must stay last: it computes world matrices from the final parents and the camera matrices
    // from those.
    model->updateTransformsAndMark();
    return model;
}

} // namespace ql
