#include "scene3d/Scene3DSkinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "scene3d/Scene3DModelView.h"

using namespace ql;

namespace {

constexpr float kFull = 65535.0f / 65536.0f; // the largest single weight

// A mesh of bones "a" and "b" over a pose of two nodes: "a" at the origin, "b" moved by `bWorld`. Bone b's
// inverse bind matrix takes its rest point (0, 1, 0) back to the origin.
struct TwoBoneFixture {
    Skeleton pose;
    ModelMesh mesh;
    Scene3DSkinBinding binding;

    TwoBoneFixture(const Matrix4& bWorld, bool normals) {
        pose.nodes.resize(2);
        pose.nodes[0].name = String("a");
        pose.nodes[1].name = String("b");
        pose.nodes[1].worldMatrix = bWorld;
        for (const char* name : {"a", "b"}) {
            auto bone = std::make_unique<Bone>();
            bone->name = String(name);
            if (name[0] == 'b') bone->inverseBindMatrix = Matrix4::fromTranslation(0, -1, 0);
            mesh.bones.push_back(std::move(bone));
        }
        binding.poseNodes = {0, 1};
        // Vertices: on a alone; on b alone; half and half; on b and on joint 7 (no such bone).
        const float points[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        const uint32_t joints[4] = {0x00000000u, 0x01000000u, 0x00010000u, 0x01070000u};
        const uint16_t weights[4][4] = {{65535, 0, 0, 0}, {65535, 0, 0, 0}, {32768, 32768, 0, 0}, {32768, 32768, 0, 0}};
        auto position = std::make_unique<VertexStream>();
        position->name = String("POSITION");
        position->componentCount = 3;
        position->vertexCount = 4;
        for (const auto& p : points) position->floats.insert(position->floats.end(), p, p + 3);
        mesh.streams.push_back(std::move(position));
        if (normals) {
            auto normal = std::make_unique<VertexStream>();
            normal->name = String("NORMAL");
            normal->componentCount = 3;
            normal->vertexCount = 4;
            for (int v = 0; v < 4; ++v) normal->floats.insert(normal->floats.end(), {1.0f, 0.0f, 0.0f});
            mesh.streams.push_back(std::move(normal));
        }
        mesh.skinVertexCount = 4;
        mesh.jointWords.assign(joints, joints + 4);
        for (const auto& w : weights) mesh.weights.insert(mesh.weights.end(), w, w + 4);
    }
    const float* vertex(size_t v) const { return binding.cpuCopy.data() + v * (binding.outputStride / sizeof(float)); }
};

void expectNear3(const float* got, float x, float y, float z) {
    EXPECT_NEAR(got[0], x, 1e-4f);
    EXPECT_NEAR(got[1], y, 1e-4f);
    EXPECT_NEAR(got[2], z, 1e-4f);
}

} // namespace

// Two bones against hand-computed vertices: b's joint matrix is its world x its inverse bind; a vertex takes
// the weighted sum of its joints' transforms (weights / 65,536), a joint past the mesh's bones is skipped
// and its share goes to the others; normals turn with the transposed inverse and come back unit length.
TEST(Scene3DSkinning, TwoBonesAgainstHandComputedVertices) {
    struct Case {
        const char* what;
        Matrix4 bWorld;
        bool normals;
        float onA[3], onB[3], half[3], skipped[3];
        float bNormal[3];
    };
    const Case cases[] = {
        {"b raised by 2", Matrix4::fromTranslation(0, 2, 0), false,
         {kFull, 0, 0}, {0, 2 * kFull, 0}, {0, 1.5f, 0}, {0, 2, 0}, {1, 0, 0}},
        {"b turned a quarter about z at its rest point, with normals",
         Matrix4::fromTranslation(0, 1, 0) * Matrix4::rotationDegrees(Vector3{0, 0, 1}, 90), true,
         {kFull, 0, 0}, {0, kFull, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
    };
    auto device = createNullContext();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoBoneFixture f(c.bWorld, c.normals);
        ASSERT_TRUE(prepareCpuSkin(f.pose, f.mesh, f.binding, device.get()));
        EXPECT_TRUE(f.binding.cpuResultPending);
        EXPECT_FALSE(f.binding.cpuResultValid);
        EXPECT_EQ(f.binding.outputStride, (c.normals ? 6u : 3u) * sizeof(float));
        ASSERT_NE(f.binding.outputBuffer, nullptr);
        EXPECT_EQ(f.binding.outputBuffer->length(), 4 * f.binding.outputStride);
        skinCpu(f.pose, f.mesh, f.binding);
        EXPECT_EQ(f.binding.jointCount, 2);
        EXPECT_EQ(f.binding.normalMatrices.size(), c.normals ? 2u : 0u);
        expectNear3(f.vertex(0), c.onA[0], c.onA[1], c.onA[2]);
        expectNear3(f.vertex(1), c.onB[0], c.onB[1], c.onB[2]);
        expectNear3(f.vertex(2), c.half[0], c.half[1], c.half[2]);
        expectNear3(f.vertex(3), c.skipped[0], c.skipped[1], c.skipped[2]);
        if (c.normals) {
            expectNear3(f.vertex(1) + 3, c.bNormal[0], c.bNormal[1], c.bNormal[2]);
            expectNear3(f.vertex(0) + 3, 1, 0, 0);
        }
        // Nothing is finished until the main thread finishes it: then the box is the result's.
        EXPECT_FALSE(f.binding.bounds.isValid());
        device->beginFrame();
        finishCpuSkin(f.pose, f.mesh, f.binding, device.get());
        EXPECT_TRUE(f.binding.cpuResultValid);
        EXPECT_FALSE(f.binding.cpuResultPending);
        EXPECT_EQ(f.binding.frameToken, device->frameCounter());
        ASSERT_TRUE(f.binding.bounds.isValid());
        EXPECT_NEAR(f.binding.bounds.maxX, kFull, 1e-4f);
        EXPECT_NEAR(f.binding.bounds.maxY, c.skipped[1], 1e-4f);
        EXPECT_NEAR(f.binding.centre.y, 0.5f * (f.binding.bounds.minY + f.binding.bounds.maxY), 1e-6f);
        // A second finish without a new skin changes nothing.
        finishCpuSkin(f.pose, f.mesh, f.binding, device.get());
        EXPECT_EQ(f.binding.finishedResults, 1);
    }
    device->shutdown();
}

// Meshes the CPU path refuses (nothing pending, nothing written) and a joint that collapsed to zero scale,
// whose normal matrix is its own uninverted copy: its vertices land on its origin and nothing turns to NaN.
TEST(Scene3DSkinning, RefusedMeshesAndACollapsedJoint) {
    struct Case {
        const char* what;
        void (*spoil)(ModelMesh&);
    };
    const Case refused[] = {
        {"influences of fewer vertices", [](ModelMesh& m) { m.jointWords.pop_back(); }},
        {"weights of fewer vertices", [](ModelMesh& m) { m.weights.resize(8); }},
        {"positions of fewer vertices", [](ModelMesh& m) { m.streams[0]->floats.resize(6); }},
        {"no positions", [](ModelMesh& m) { m.streams[0]->name = String("OTHER"); }},
        {"no vertices", [](ModelMesh& m) { m.skinVertexCount = 0; }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        TwoBoneFixture f(Matrix4::fromTranslation(0, 2, 0), false);
        c.spoil(f.mesh);
        EXPECT_FALSE(prepareCpuSkin(f.pose, f.mesh, f.binding, nullptr));
        EXPECT_FALSE(f.binding.cpuResultPending);
        skinPartOnCpu(f.pose, f.mesh, f.binding, nullptr);
        EXPECT_FALSE(f.binding.cpuResultValid);
        EXPECT_TRUE(f.binding.cpuCopy.empty());
    }
    TwoBoneFixture f(Matrix4::fromScale({0, 0, 0}), true);
    skinPartOnCpu(f.pose, f.mesh, f.binding, nullptr);
    ASSERT_TRUE(f.binding.cpuResultValid);
    EXPECT_EQ(f.binding.outputBuffer, nullptr); // no device: the result stays on the CPU
    EXPECT_EQ(f.binding.frameToken, 0u);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(f.binding.normalMatrices[1].m[k], f.binding.jointMatrices[1].m[k]);
    expectNear3(f.vertex(1), 0, 0, 0);
    for (float value : f.binding.cpuCopy) EXPECT_TRUE(std::isfinite(value));
}
