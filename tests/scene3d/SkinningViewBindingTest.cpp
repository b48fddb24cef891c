/*
 * Tests how a skinned part's bones are matched to run-time nodes and how an animated pose reaches
 * the matrices used for skinning, on a null device. One loader reads the sample model from disk
 * and builds it with or without a device; both tests start from it. The first test holds the
 * uploaded build against the plain one, joint by joint. The second plays the animation through a
 * view and reads the matrices back through the binding kept by the view's first skin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "models/ModelImporter.h"
#include "models/RuntimeMeshUpload.h"
#include "models/RuntimeModel.h"
#include "render/MeshSkinBinding.h"
#include "render/device/null/NullContext.h"
#include "render/graph/FrameGraph.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/SkinningView.h"

namespace ql {
namespace {

struct SampleCharacter {
    std::vector<uint8_t> bytes;
    ModelResource geometry;
    std::shared_ptr<RuntimeModel> built;
};

// The sample character's resource, and its run-time model uploaded to `device` (none: not uploaded).
void loadSampleCharacter(SampleCharacter& out, const std::shared_ptr<ql3dContext>& device) {
    const std::string text = test::readFile(test::sourcePath("content/models/character.qlm"));
    out.bytes.assign(text.begin(), text.end());
    // Fatal gtest assertions need a function returning void, so the results go out through the
    // parameter.
    ASSERT_TRUE(ModelImporter::importBytes(out.bytes.data(), out.bytes.size(), String("models/character.qlm"), out.geometry).ok);
    std::string problem;
    out.built = device != nullptr
                    ? buildUploadedRuntimeModel(device, out.bytes.data(), out.bytes.size(), String("models/character.qlm"), problem)
                    : buildRuntimeModel(out.bytes.data(), out.bytes.size(), String("models/character.qlm"), problem);
    ASSERT_NE(out.built, nullptr) << problem;
    // The pose test reads the animation's end time straight from this pointer.
    ASSERT_NE(out.built->animation, nullptr);
}

// The bone names of the resource's first skinned mesh.
std::vector<String> skinnedMeshBoneNames(const ModelResource& geometry) {
    std::vector<String> names;
    for (const auto& part : geometry.parts()) {
        const auto* component =
            part != nullptr ? static_cast<const MeshComponent*>(part->findComponent(PartComponent::kSkinnedMesh)) : nullptr;
        if (component == nullptr || component->mesh == nullptr) continue;
        // A null bone adds an empty name rather than being skipped, so that index j here stays
        // bone j of the mesh.
        for (const auto& bone : component->mesh->bones) names.push_back(bone != nullptr ? bone->name : String());
        // One mesh is enough, as the names are compared with the first skin only.
        break;
    }
    return names;
}

// An uploaded character binds its skinned part's bones through its device mesh: the same joints, by name,
// as a model that was never uploaded (which has no binding), every bone found.
TEST(SkinningViewBinding, AnUploadedPartBindsItsBonesByNameThroughItsDeviceMesh) {
    auto device = createNullContext();
    SampleCharacter uploaded, plain;
    loadSampleCharacter(uploaded, device);
    loadSampleCharacter(plain, nullptr);
    const ModelInstance bound = buildSkinningView(*uploaded.built, uploaded.geometry);
    const ModelInstance unbound = buildSkinningView(*plain.built, plain.geometry);
    ASSERT_EQ(bound.skins.size(), 1u);
    ASSERT_EQ(unbound.skins.size(), 1u);
    EXPECT_EQ(skinBindingCount(bound), 1u);
    EXPECT_EQ(skinBindingCount(unbound), 0u);
    const Skin& skin = bound.skins[0];
    ASSERT_NE(skin.binding, nullptr);
    EXPECT_EQ(skin.binding->unboundBones, 0u);
    ASSERT_GE(skin.binding->bones.size(), 2u);
    const std::vector<String> bones = skinnedMeshBoneNames(uploaded.geometry);
    EXPECT_EQ(skin.jointNodes, unbound.skins[0].jointNodes);
    for (size_t j = 0; j < skin.binding->bones.size(); ++j) {
        SCOPED_TRACE(j);
        const int32_t node = skin.binding->bones[j].nodeIndex;
        // Checked before the cast below, where a negative index would turn into a huge unsigned
        // one.
        ASSERT_GE(node, 0);
        const RuntimeNode* named = uploaded.built->node(static_cast<size_t>(node));
        ASSERT_NE(named, nullptr);
        ASSERT_LT(j, bones.size());
        EXPECT_EQ(named->name, bones[j]);
        // An exact comparison without tolerance: both models come from the same file, so the bits
        // must agree.
        EXPECT_EQ(std::memcmp(skin.inverseBindMatrices[j].m, unbound.skins[0].inverseBindMatrices[j].m, sizeof(Matrix4::m)), 0);
    }
    device->shutdown();
}

// The animated character's binding takes every frame's pose: its skinning matrices are the posed joints'
// world matrices times their bone matrices, and the GPU palette and CPU pass see the same joints.
TEST(SkinningViewBinding, EachFramesPoseFillsTheBindingsMatrices) {
    auto device = createNullContext();
    SampleCharacter sample;
    loadSampleCharacter(sample, device);
    // Declared before the view, as is the sample, so both outlive the view that is given pointers
    // to them.
    FrameGraph graph(2);
    ModelView view;
    view.setAnimatedModel(sample.built->clone(), &sample.geometry);
    ASSERT_NE(view.mixer(), nullptr);
    const float end = sample.built->animation->end;
    view.mixer()->addLayer(sample.built, 0, 0.0f, end);
    view.skinningGraph = &graph;
    view.setAnimation(0, -1, false, 0.0f);
    ASSERT_EQ(view.skinningView().skins.size(), 1u);
    const SkinBinding* binding = view.skinningView().skins[0].binding.get();
    ASSERT_NE(binding, nullptr);
    // Read after the animation is set, so that poses made during setup are not counted among the
    // ten updates.
    const uint32_t before = binding->poses;
    std::vector<Matrix4> first;
    for (int frame = 0; frame < 10; ++frame) {
        view.update(end / 10.0f);
        // A copy, because later updates change the binding's own matrices.
        if (frame == 0) first = binding->skinMatrices;
    }
    EXPECT_EQ(binding->poses, before + 10u);
    const ModelInstance& posed = view.skinningView();
    bool moved = false;
    for (size_t j = 0; j < binding->bones.size(); ++j) {
        SCOPED_TRACE(j);
        // Matrix products do not commute: the joint's world matrix stands on the left.
        const Matrix4 expected = posed.nodeWorldMatrix(binding->bones[j].nodeIndex) * binding->bones[j].boneMatrix;
        for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(binding->skinMatrices[j].m[k], expected.m[k], 1e-5f);
            EXPECT_NEAR(binding->nodeMatrices[j].m[k], posed.nodeWorldMatrix(binding->bones[j].nodeIndex).m[k], 1e-6f);
            // One element of one joint is enough, and the flag then stays set: 0.5 becoming 0.5002
            // counts, 0.5 becoming 0.50005 does not.
            moved = moved || std::fabs(binding->skinMatrices[j].m[k] - first[j].m[k]) > 1e-4f;
        }
    }
    EXPECT_TRUE(moved) << "the animation's later pose reached the binding";
    // Still 1 after ten updates, so this is no running total.
    EXPECT_EQ(view.skinnedParts, 1u);
    device->shutdown();
}

} // namespace
} // namespace ql
