// The CPU skinning kernel over packed and plain influences, and the GPU joint palette's slots and pool.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/graph/JointPalette.h"
#include "render/graph/ModelInstance.h"

namespace ql {
namespace {

// Joint 0 stays; joint 1 turns 90 degrees about z and moves by (2, 0, 0).
std::vector<Matrix4> twoJoints() {
    Matrix4 moved = Matrix4::fromTranslation(2, 0, 0);
    moved.multiply(Matrix4::rotationDegrees({0, 0, 1}, 90));
    return {Matrix4::identity(), moved};
}

uint32_t packJoints(uint8_t a, uint8_t b = 0, uint8_t c = 0, uint8_t d = 0) {
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

TEST(SkinKernel, PackedTwoBoneVerticesMatchHandComputedValues) {
    const std::vector<Matrix4> joints = twoJoints();
    struct Case {
        const char* what;
        Vector3 position;
        Vector3 normal;
        uint32_t jointWord;
        std::array<uint16_t, 4> weights;
        Vector3 expected;
        Vector3 expectedNormal;
    };
    const Case cases[] = {
        // 65,535 is just below a full weight: (2, 1, 0) x 65535/65536.
        {"one full influence", {1, 0, 0}, {1, 0, 0}, packJoints(1), {65535, 0, 0, 0},
         Vector3{2, 1, 0} * (65535.0f / 65536.0f), {0, 1, 0}},
        {"half on each joint", {0, 1, 0}, {0, 0, 1}, packJoints(0, 1), {32768, 32768, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}},
        {"the first zero weight ends the list", {1, 0, 0}, {1, 0, 0}, packJoints(0, 1), {0, 65535, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"a joint past the palette is skipped, its share given to the others", {0, 1, 0}, {0, 1, 0},
         packJoints(7, 1), {32768, 32768, 0, 0}, {1.0f, 0.0f, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinVertexSource source;
        source.vertexCount = 1;
        source.positions = &c.position.x;
        source.normals = &c.normal.x;
        source.jointWords = &c.jointWord;
        source.weights16 = c.weights.data();
        float out[6] = {};
        SkinVertexTarget target{out, 6, 0, 3, -1};
        SkinBounds bounds;
        skinVertices(source, joints.data(), joints.data(), joints.size(), target, &bounds);
        EXPECT_NEAR(out[0], c.expected.x, 1e-5f);
        EXPECT_NEAR(out[1], c.expected.y, 1e-5f);
        EXPECT_NEAR(out[2], c.expected.z, 1e-5f);
        EXPECT_NEAR(out[3], c.expectedNormal.x, 1e-5f);
        EXPECT_NEAR(out[4], c.expectedNormal.y, 1e-5f);
        EXPECT_NEAR(out[5], c.expectedNormal.z, 1e-5f);
        EXPECT_NEAR(bounds.min.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(bounds.max.y, c.expected.y, 1e-5f);
    }
}

TEST(SkinKernel, PartsWithTangentsOrWithoutNormalsAndBoundsOverAllVertices) {
    const std::vector<Matrix4> joints = twoJoints();
    SkinPalette palette{joints.data(), joints.data()};
    MeshPart part;
    part.positions = {{1, 0, 0}, {0, 0, 5}};
    part.tangents = {{{1, 0, 0, -1}}, {{0, 1, 0, 1}}};
    part.jointWords = {packJoints(1), packJoints(0)};
    part.weights16 = {65535, 0, 0, 0, 65535, 0, 0, 0};
    ASSERT_EQ(skinnedPartBytes(part), 2 * 7 * sizeof(float)); // positions and tangents, no normals
    std::vector<float> out(14, -9.0f);
    SkinBounds bounds;
    skinMeshPart(part, &palette, 1, 2, out.data(), &bounds);
    const float full = 65535.0f / 65536.0f;
    EXPECT_NEAR(out[0], 2 * full, 1e-5f);
    EXPECT_NEAR(out[3], 0.0f, 1e-5f); // the tangent turned to +y, its sign kept
    EXPECT_NEAR(out[4], 1.0f, 1e-5f);
    EXPECT_EQ(out[6], -1.0f);
    EXPECT_NEAR(out[9], 5 * full, 1e-5f);
    EXPECT_NEAR(bounds.max.z, 5 * full, 1e-5f);
    EXPECT_NEAR(bounds.min.z, 0.0f, 1e-5f);
    // Influence arrays that do not match the positions leave the part in bind pose.
    part.weights16.resize(3);
    skinMeshPart(part, &palette, 1, 2, out.data());
    EXPECT_EQ(out[0], 1.0f);
}

TEST(JointPalette, SlotsOffsetsAndRefusals) {
    std::vector<Matrix4> joints(40, Matrix4::fromTranslation(1, 2, 3));
    std::vector<Matrix4> normals(40);
    auto palette = JointPalette::create();
    PaletteAllocation first;
    ASSERT_EQ(palette->allocate(joints.data(), normals.data(), 40, first), PaletteResult::kWritten);
    EXPECT_EQ(first.paletteOffset, 0);
    EXPECT_EQ(first.normalPaletteOffset, 40); // joints 0..39, normal matrices 40..79
    EXPECT_EQ(palette->usedSlots(), 80);
    EXPECT_EQ(palette->slotData(0)[3], 1.0f); // row 0: x axis then translation
    EXPECT_EQ(palette->slotData(0)[7], 2.0f);
    EXPECT_EQ(palette->slotData(0)[11], 3.0f);
    PaletteAllocation plain;
    ASSERT_EQ(palette->allocate(joints.data(), nullptr, 40, plain), PaletteResult::kWritten);
    EXPECT_EQ(plain.paletteOffset, 80);
    EXPECT_EQ(plain.normalPaletteOffset, 80); // no normals: the same offset
    // Filled up to 65,500: a part of 40 joints no longer fits.
    std::vector<Matrix4> many(65500 - 120);
    PaletteAllocation filler;
    ASSERT_EQ(palette->allocate(many.data(), nullptr, many.size(), filler), PaletteResult::kWritten);
    EXPECT_EQ(palette->usedSlots(), 65500);
    PaletteAllocation refused;
    EXPECT_EQ(palette->allocate(joints.data(), nullptr, 40, refused), PaletteResult::kRefused);
    // More slots than a palette has: too large, whatever the palette holds.
    std::vector<Matrix4> huge(32769);
    EXPECT_EQ(palette->allocate(huge.data(), huge.data(), huge.size(), refused), PaletteResult::kTooLarge);
}

TEST(JointPalette, PoolMovesOnOncePerFrameAndRefusesOversizedParts) {
    SkinningPool& pool = SkinningPool::instance();
    const size_t palettesBefore = pool.paletteCount();
    std::vector<Matrix4> joints(40);
    uint64_t token = 0;
    PaletteAllocation a;
    ASSERT_EQ(pool.allocate(joints.data(), nullptr, joints.size(), token, 7, a), PaletteResult::kWritten);
    EXPECT_EQ(token, 7u);
    const int32_t used = a.palette->usedSlots();
    PaletteAllocation again;
    EXPECT_EQ(pool.allocate(joints.data(), nullptr, joints.size(), token, 7, again), PaletteResult::kWritten);
    EXPECT_EQ(a.palette->usedSlots(), used); // the second request of the frame wrote nothing
    // Fill the current palette: the next part goes to another palette (made when every one is full).
    std::vector<Matrix4> rest(kJointPaletteSlots - size_t(used));
    uint64_t other = 0;
    PaletteAllocation filled;
    ASSERT_EQ(pool.allocate(rest.data(), nullptr, rest.size(), other, 1, filled), PaletteResult::kWritten);
    uint64_t third = 0;
    PaletteAllocation moved;
    ASSERT_EQ(pool.allocate(joints.data(), nullptr, joints.size(), third, 1, moved), PaletteResult::kWritten);
    EXPECT_NE(moved.palette, filled.palette);
    EXPECT_GE(pool.paletteCount(), palettesBefore);
    std::vector<Matrix4> huge(kJointPaletteSlots + 1);
    uint64_t hugeToken = 0;
    ::testing::internal::CaptureStdout();
    PaletteAllocation none;
    EXPECT_EQ(pool.allocate(huge.data(), nullptr, huge.size(), hugeToken, 1, none), PaletteResult::kTooLarge);
    EXPECT_EQ(pool.allocate(huge.data(), nullptr, huge.size(), hugeToken, 2, none), PaletteResult::kTooLarge);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(hugeToken, 0u); // the part is left to the CPU path every frame
    EXPECT_EQ(none.palette, nullptr);
}

TEST(JointPalette, GpuPathNeedsTheFloatFormat) {
    EXPECT_FALSE(setGpuSkinningEnabled(true, nullptr));
    EXPECT_FALSE(gpuSkinningEnabled());
    EXPECT_FALSE(setGpuSkinningEnabled(false, nullptr));
}

} // namespace
} // namespace ql
