#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "render/Mesh.h"
#include "render/MeshSkinBinding.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

MeshBytes skinBindingBytes(size_t length) { return std::make_shared<std::vector<uint8_t>>(length, uint8_t{0}); }

// Bones find the first node of their name; a bone without one is reported and keeps -1; the matrices start
// as identity; a mesh without skinned vertices binds nothing.
TEST(MeshSkinBinding, BonesBindToTheFirstNodeOfTheirName) {
    auto device = createNullContext();
    VertexLayout positions;
    positions.add(VertexSemantic::kPosition, 30, 0, -1);
    VertexLayout skinned;
    skinned.add(VertexSemantic::kNormal, 30, 0, -1);
    skinned.add(VertexSemantic::kJoints, 3, 0, -1);
    skinned.add(VertexSemantic::kWeights, 21, 0, -1);
    VertexLayout normalsOnly;
    normalsOnly.add(VertexSemantic::kNormal, 30, 0, -1);
    std::shared_ptr<Mesh> skinnedMesh = Mesh::createEmpty(device);
    ASSERT_TRUE(skinnedMesh->setVertexStreams(2, skinBindingBytes(24), positions, skinBindingBytes(2 * skinned.stride), skinned,
                                              false));
    std::shared_ptr<Mesh> rigid = Mesh::createEmpty(device);
    ASSERT_TRUE(rigid->setVertexStreams(2, skinBindingBytes(24), positions, nullptr, {}, false));
    std::shared_ptr<Mesh> unweighted = Mesh::createEmpty(device);
    ASSERT_TRUE(unweighted->setVertexStreams(2, skinBindingBytes(24), positions, skinBindingBytes(24), normalsOnly, false));

    const std::vector<String> nodes{String("root"), String("arm"), String("hand"), String("arm")};
    std::vector<SkinBone> bones{{String("arm"), Matrix4::fromTranslation(1, 2, 3)}, {String("tail"), Matrix4::identity()},
                                {String("root"), Matrix4::fromUniformScale(2)}};
    std::unique_ptr<SkinBinding> binding;
    EXPECT_EQ(test::errorsDuring([&] { binding = makeSkinBinding(skinnedMesh, String("character"), nodes, bones); }), 1);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->boneCount, 3);
    const int32_t expected[] = {1, -1, 0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(binding->bones[i].nodeIndex, expected[i]);
        EXPECT_EQ(std::memcmp(binding->bones[i].boneMatrix.m, bones[i].matrix.m, sizeof bones[i].matrix.m), 0);
        EXPECT_EQ(std::memcmp(binding->nodeMatrices[i].m, Matrix4::identity().m, sizeof(Matrix4::identity().m)), 0);
        EXPECT_EQ(std::memcmp(binding->skinMatrices[i].m, Matrix4::identity().m, sizeof(Matrix4::identity().m)), 0);
    }
    EXPECT_EQ(binding->unboundBones, 1u);
    binding->poses = 4;
    binding->deformed.assign(8, 1);
    binding->reset();
    EXPECT_EQ(binding->poses, 0u);
    EXPECT_TRUE(binding->deformed.empty());
    EXPECT_EQ(binding->bones.size(), 3u);

    EXPECT_EQ(makeSkinBinding(nullptr, String("character"), nodes, bones), nullptr);
    EXPECT_EQ(makeSkinBinding(rigid, String("character"), nodes, bones), nullptr);
    EXPECT_EQ(makeSkinBinding(unweighted, String("character"), nodes, bones), nullptr);
    // No bones: a binding of none.
    auto empty = makeSkinBinding(skinnedMesh, String("character"), nodes, {});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->boneCount, 0);
    device->shutdown();
}


// A pose gives each bound bone its node's world matrix and that matrix times the bone matrix; a bone
// without a node, or naming a node past the pose, stays at identity times its bone matrix.
TEST(MeshSkinBinding, APoseFillsTheBonesNodeAndSkinningMatrices) {
    auto device = createNullContext();
    VertexLayout positions;
    positions.add(VertexSemantic::kPosition, 30, 0, -1);
    VertexLayout skinned;
    skinned.add(VertexSemantic::kJoints, 3, 0, -1);
    skinned.add(VertexSemantic::kWeights, 21, 0, -1);
    std::shared_ptr<Mesh> mesh = Mesh::createEmpty(device);
    ASSERT_TRUE(mesh->setVertexStreams(1, skinBindingBytes(12), positions, skinBindingBytes(skinned.stride), skinned, false));
    const std::vector<String> nodes{String("root"), String("arm"), String("hand")};
    std::vector<SkinBone> bones{{String("arm"), Matrix4::fromTranslation(0, -1, 0)},
                                {String("tail"), Matrix4::fromUniformScale(2)},
                                {String("hand"), Matrix4::fromTranslation(0, 0, -2)}};
    std::unique_ptr<SkinBinding> binding;
    test::errorsDuring([&] { binding = makeSkinBinding(mesh, String("character"), nodes, bones); });
    ASSERT_NE(binding, nullptr);
    // Only two node matrices: the hand (node 2) lies past the pose.
    const Matrix4 world[2] = {Matrix4::fromTranslation(5, 0, 0), Matrix4::fromTranslation(0, 3, 0)};
    binding->pose(world, 2);
    struct Case {
        Vector3 point;
        Vector3 node;    // the point through the bone's node matrix
        Vector3 skinned; // through its skinning matrix
    };
    const Case cases[] = {
        {{1, 1, 1}, {1, 4, 1}, {1, 3, 1}}, // arm: up 3 after down 1
        {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}}, // tail: unbound, its bone matrix alone
        {{1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, // hand: past the pose
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Vector3 n = binding->nodeMatrices[i].transformPoint(cases[i].point);
        const Vector3 k = binding->skinMatrices[i].transformPoint(cases[i].point);
        EXPECT_NEAR(n.x, cases[i].node.x, 1e-6f);
        EXPECT_NEAR(n.y, cases[i].node.y, 1e-6f);
        EXPECT_NEAR(n.z, cases[i].node.z, 1e-6f);
        EXPECT_NEAR(k.x, cases[i].skinned.x, 1e-6f);
        EXPECT_NEAR(k.y, cases[i].skinned.y, 1e-6f);
        EXPECT_NEAR(k.z, cases[i].skinned.z, 1e-6f);
    }
    EXPECT_EQ(binding->poses, 1u);
    binding->pose(nullptr, 0); // no pose at all: every bone at its bone matrix
    EXPECT_NEAR(binding->skinMatrices[0].transformPoint({0, 0, 0}).y, -1.0f, 1e-6f);
    EXPECT_EQ(binding->poses, 2u);
    binding->reset();
    EXPECT_EQ(binding->poses, 0u);
    device->shutdown();
}

} // namespace
} // namespace ql
