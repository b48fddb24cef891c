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

} // namespace
} // namespace ql
