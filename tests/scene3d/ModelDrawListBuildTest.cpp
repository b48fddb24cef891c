#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "render/Mesh.h"
#include "render/device/null/NullContext.h"
#include "scene3d/CombinedMesh.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {
namespace {

class DrawBuildTestSettings final : public ModelDrawSettings {
public:
    explicit DrawBuildTestSettings(std::function<int(const ModelPart&, int32_t)> f) : f_(std::move(f)) {}
    int classifyComponent(const ModelPart& part, int32_t kind) const override { return f_(part, kind); }

private:
    std::function<int(const ModelPart&, int32_t)> f_;
};

// A model of parts, each with one mesh (a quad of one material) of the given kind and streams.
struct DrawBuildTestModel {
    ModelResource resource;
    DrawBuildTestModel() {
        auto material = std::make_unique<ModelMaterial>();
        material->name = "plain";
        resource.addMaterial(std::move(material));
    }
    ModelPart* addPart(const char* name, ModelPart* parent = nullptr) {
        auto part = std::make_unique<ModelPart>();
        part->name = name;
        part->parent = parent;
        part->resetKeyframes(1);
        ModelPart* raw = part.get();
        resource.addNode(std::move(part));
        return raw;
    }
    ModelMesh* addMesh(ModelPart* part, int32_t kind, bool secondSet = false, float boneScale = 1.0f) {
        auto mesh = std::make_unique<ModelMesh>();
        mesh->name = part->name;
        for (const char* name : {"POSITION", "TEXCOORD_1"}) {
            if (std::string(name) == "TEXCOORD_1" && !secondSet) continue;
            auto stream = std::make_unique<VertexStream>();
            stream->name = name;
            stream->componentCount = name[0] == 'P' ? 3 : 2;
            stream->vertexCount = 4;
            stream->floats.assign(static_cast<size_t>(stream->componentCount) * 4, 0.0f);
            stream->floats[3] = 1.0f;
            stream->floats[stream->floats.size() - 1] = 1.0f;
            mesh->streams.push_back(std::move(stream));
        }
        auto group = std::make_unique<IndexGroup>();
        group->materialName = "plain";
        group->triangleCount = 1;
        group->bytesPerIndex = 4;
        group->data.assign(12, 0);
        group->data[4] = 1;
        group->data[8] = 3;
        mesh->indexGroups.push_back(std::move(group));
        if (kind == PartComponent::kSkinnedMesh) {
            auto bone = std::make_unique<Bone>();
            bone->name = "root";
            bone->inverseBindMatrix = Matrix4::fromScale({boneScale, boneScale, boneScale});
            mesh->bones.push_back(std::move(bone));
            mesh->skinVertexCount = 4;
            mesh->jointWords.assign(4, 0);
            mesh->weights.assign(16, 0);
            for (size_t v = 0; v < 4; ++v) mesh->weights[4 * v] = 65535;
        }
        ModelMesh* raw = mesh.get();
        resource.addMesh(std::move(mesh));
        auto component = std::make_unique<MeshComponent>(kind);
        component->mesh = raw;
        part->addComponent(std::move(component));
        return raw;
    }
};

// Rigid meshes combined by their vertex streams, a lone combine drawn alone with its node, and without
// settings every mesh alone in part order, rigid before skinned.
TEST(ModelDrawListBuild, GroupsOfRigidMeshes) {
    auto device = createNullContext();
    CombinedMeshCache cache;
    DrawBuildTestModel model;
    ModelPart* root = model.addPart("root");
    ModelPart* skinnedPart = model.addPart("skin", root);
    const ModelMesh* skin = model.addMesh(skinnedPart, PartComponent::kSkinnedMesh);
    ModelPart* parts[4];
    const ModelMesh* meshes[4];
    for (int i = 0; i < 4; ++i) {
        parts[i] = model.addPart(i == 0 ? "a" : i == 1 ? "b" : i == 2 ? "c" : "d", root);
        meshes[i] = model.addMesh(parts[i], PartComponent::kMesh, i == 3);
    }
    // Every rigid mesh combined: three of equal streams, one with a second texture set.
    const DrawBuildTestSettings combineRigid([](const ModelPart&, int32_t kind) { return kind == PartComponent::kMesh ? 1 : 0; });
    ModelDrawList list;
    list.build(model.resource, &combineRigid, nullptr, cache, device);
    ASSERT_EQ(list.partCount(), 3u);
    EXPECT_EQ(list.parts[0].userData, skin); // the skinned mesh alone
    EXPECT_EQ(list.parts[0].kind, 1);
    EXPECT_EQ(list.parts[1].node, nullptr);
    EXPECT_EQ(list.parts[1].userData, meshes[0]);
    ASSERT_NE(list.parts[1].mesh, nullptr);
    EXPECT_EQ(list.parts[1].mesh->indexCount(), 9u);
    EXPECT_EQ(list.parts[2].userData, meshes[3]);
    EXPECT_EQ(list.parts[2].mesh->indexCount(), 3u);
    EXPECT_TRUE(list.textureImagesDirty);
    // The same settings again give the same combined meshes.
    ModelDrawList again;
    again.build(model.resource, &combineRigid, nullptr, cache, device);
    EXPECT_EQ(again.parts[1].mesh, list.parts[1].mesh);
    // Only one rigid mesh to combine: drawn alone with its node, after the other rigid meshes.
    const DrawBuildTestSettings combineOne([&](const ModelPart& part, int32_t) { return &part == parts[1] ? 1 : 0; });
    list.rebuild(model.resource, &combineOne, nullptr, cache, device);
    ASSERT_EQ(list.partCount(), 5u);
    EXPECT_EQ(list.parts[3].node, parts[1]);
    EXPECT_EQ(list.parts[3].mesh, cache.forPart(model.resource, device, meshes[1]));
    EXPECT_EQ(list.parts[4].userData, skin);
    // No settings: rigid meshes in part order, then the skinned one; skipping drops a component.
    list.rebuild(model.resource, nullptr, nullptr, cache, device);
    ASSERT_EQ(list.partCount(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.parts[static_cast<size_t>(i)].node, parts[i]);
    EXPECT_EQ(list.parts[4].node, skinnedPart);
    const DrawBuildTestSettings skipSkin([](const ModelPart&, int32_t kind) { return kind == PartComponent::kSkinnedMesh ? 2 : 0; });
    list.rebuild(model.resource, &skipSkin, nullptr, cache, device);
    EXPECT_EQ(list.partCount(), 4u);
    // An owner part limits the rigid meshes to its subtree.
    list.clear();
    list.owner = parts[2];
    list.build(model.resource, nullptr, nullptr, cache, device);
    ASSERT_EQ(list.partCount(), 2u);
    EXPECT_EQ(list.parts[0].node, parts[2]);
    cache.clear();
    device->shutdown();
}

// Skinned meshes to combine whose bind poses disagree are drawn alone, ahead of those drawn alone by
// choice; a camera of no tag gets no target; a part with two keyframes and nothing else makes the list
// animated.
TEST(ModelDrawListBuild, SkinnedMeshesCamerasAndAnimation) {
    auto device = createNullContext();
    CombinedMeshCache cache;
    DrawBuildTestModel model;
    ModelPart* root = model.addPart("root");
    ModelPart* first = model.addPart("first", root);
    ModelPart* second = model.addPart("second", root);
    ModelPart* chosen = model.addPart("chosen", root);
    model.addMesh(first, PartComponent::kSkinnedMesh, false, 1.0f);
    model.addMesh(second, PartComponent::kSkinnedMesh, false, 2.0f); // another bind pose of "root"
    model.addMesh(chosen, PartComponent::kSkinnedMesh);
    auto camera = std::make_unique<CameraComponent>();
    root->addComponent(std::move(camera));
    ModelPart* swinging = model.addPart("swinging", root);
    swinging->resetKeyframes(2);
    const DrawBuildTestSettings combine([&](const ModelPart& part, int32_t) { return &part == chosen ? 0 : 1; });
    ModelDrawList list;
    list.build(model.resource, &combine, nullptr, cache, device);
    ASSERT_EQ(list.partCount(), 3u);
    EXPECT_EQ(list.parts[0].node, first);
    EXPECT_EQ(list.parts[1].node, second);
    EXPECT_EQ(list.parts[2].node, chosen);
    for (const DrawListPart& part : list.parts) EXPECT_EQ(part.kind, 1);
    EXPECT_TRUE(model.resource.skeletonUnifyFailed());
    ASSERT_EQ(list.attachments.size(), 1u);
    EXPECT_EQ(list.attachments[0].node, root);
    EXPECT_EQ(list.attachments[0].user, nullptr);
    EXPECT_TRUE(list.animated);
    cache.clear();
    device->shutdown();
}

// A pose at a time: animated rigid entries follow their track relative to the list's owner part (the
// owner's own place left out), still ones keep their matrix unless all parts are asked for, and attached
// cameras look from their part toward their target part or along their own axis.
TEST(ModelDrawListBuild, APoseMovesAnimatedPartsAndAimsAttachedCameras) {
    auto place = [](ModelPart& part, size_t key, float time, float x, float y, float z) {
        part.keyframes[key].time = time;
        part.keyframes[key].translation[0] = x;
        part.keyframes[key].translation[1] = y;
        part.keyframes[key].translation[2] = z;
    };
    ModelPart root, arm, still, eye, aim;
    root.resetKeyframes(1);
    place(root, 0, 0, 0, 0, 10);
    arm.parent = &root;
    arm.resetKeyframes(2);
    place(arm, 0, 0, 1, 0, 0);
    place(arm, 1, 10, 3, 0, 0);
    still.resetKeyframes(1);
    place(still, 0, 0, 7, 0, 0);
    eye.resetKeyframes(1);
    place(eye, 0, 0, 0, 0, 5);
    aim.resetKeyframes(1);
    place(aim, 0, 0, 0, 2, 0);
    struct Case {
        const char* name;
        const void* owner;
        bool allParts;
        uint8_t cameraAxisX;
        const ModelPart* target;
        Vector3 arm, still, lookTarget;
        const ModelPart* context = nullptr; // its own transform goes over the rigid entries
    };
    const Case cases[] = {
        {"owned by the root", &root, false, 0, nullptr, {2, 0, 0}, {0, 0, 0}, {0, 0, 4}},
        {"whole model", nullptr, false, 0, nullptr, {2, 0, 10}, {0, 0, 0}, {0, 0, 4}},
        {"all parts, aimed", nullptr, true, 0, &aim, {2, 0, 10}, {7, 0, 0}, {0, 2, 0}},
        {"camera along x", nullptr, false, 1, nullptr, {2, 0, 10}, {0, 0, 0}, {-1, 0, 5}},
        {"under a context part", nullptr, true, 0, nullptr, {9, 0, 10}, {14, 0, 0}, {0, 0, 4}, &still},
    };
    for (const Case& c : cases) {
        ModelDrawList list;
        list.owner = const_cast<void*>(c.owner);
        list.cameraAxisX = c.cameraAxisX;
        list.context = c.context;
        list.parts.resize(2);
        list.parts[0].node = &arm;
        list.parts[0].animated = true;
        list.parts[1].node = &still;
        list.addAttachment(nullptr, &eye, const_cast<ModelPart*>(c.target));
        list.updatePose(c.allParts, 5.0f, 0.0f, 10.0f);
        EXPECT_FLOAT_EQ(list.lastAnimationTime, 5.0f) << c.name;
        const Matrix4& a = list.parts[0].matrix;
        EXPECT_NEAR(a.m[12], c.arm.x, 1e-5f) << c.name;
        EXPECT_NEAR(a.m[13], c.arm.y, 1e-5f) << c.name;
        EXPECT_NEAR(a.m[14], c.arm.z, 1e-5f) << c.name;
        EXPECT_NEAR(list.parts[1].matrix.m[12], c.still.x, 1e-5f) << c.name;
        const Matrix4 expected = Matrix4::lookAt({0, 0, 5}, c.lookTarget, {0, 1, 0});
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(list.attachments[0].matrix.m[i], expected.m[i], 1e-5f) << c.name << " " << i;
    }
}

} // namespace
} // namespace ql
