#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "ColouredPartPipeline.h"
#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "core/MappedBuffer.h"
#include "render/DrawList.h"
#include "scene3d/DepthCasterMaterial.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {
namespace {

// A part's own material: the pass draws it through an override, so only its blending (which half of the
// list it lands in) and its texture matter.
class OwnTextureMaterial final : public Material {
public:
    OwnTextureMaterial(uint32_t flags, std::shared_ptr<GpuTexture> texture) : flags_(flags), texture_(std::move(texture)) {}
    bool hasDirectPipeline() const override { return true; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return nullptr; }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder&, const PipelineParams&, const VertexLayout&,
                                                       const PipelineDescription*, uint32_t, InstanceLayout&) override {
        return nullptr;
    }
    uint32_t flags() const override { return flags_; }
    std::shared_ptr<GpuTexture> texture() const override { return texture_; }

private:
    uint32_t flags_;
    std::shared_ptr<GpuTexture> texture_;
};

// The square over the whole frame at clip depth z, its texture coordinates running 0 .. 1 left to right.
std::shared_ptr<Mesh> frameSquare(const std::shared_ptr<ql3dContext>& device, float z, std::array<uint8_t, 4> rgba) {
    std::vector<test::SceneTestCubeVertex> vertices;
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}) {
        const auto u = static_cast<uint16_t>(x > 0 ? 65535 : 0);
        vertices.push_back({x, y, z, u, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}, {0, 0, 0, 0}});
    }
    return Mesh::create(device, vertices.data(), vertices.size() * sizeof(test::SceneTestCubeVertex), batchVertexLayout(),
                        {{0, static_cast<uint32_t>(vertices.size())}});
}

// A caster square drawn through the override list gives the frame its depth and no colour: a green square
// behind it is hidden where it stands. An opaque part casts everywhere; a blended part (the cut-out
// caster, its own texture on slot 5) only where its texture is at least half opaque: the texture's left
// texel is clear, its right one opaque.
TEST(DepthCasterMaterialImage, CastersWriteDepthOnlyAndBlendedPartsAreCutOutByTheirTexture) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    TextureDesc desc;
    desc.width = 2;
    desc.height = 1;
    MappedBuffer texels = MappedBuffer::createAnonymous(8);
    const uint8_t halves[8] = {255, 255, 255, 0, 255, 255, 255, 255};
    std::memcpy(texels.data(), halves, sizeof halves);
    const std::shared_ptr<GpuTexture> texture = device->createTextureWithData(desc, texels, 8);
    ASSERT_NE(texture, nullptr);
    auto caster = frameSquare(device, 0.0f, {255, 0, 0, 255});
    auto behind = frameSquare(device, 0.5f, {0, 255, 0, 255});
    FixedPipelineMaterial green(test::colouredPartPipeline(device), 4);
    const Matrix4 one = Matrix4::identity();
    ByteDrawParams identity(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&one),
                                                 reinterpret_cast<const uint8_t*>(&one) + sizeof(Matrix4)));
    struct Case {
        const char* what;
        uint32_t ownFlags;
        std::array<int, 4> left, right;
    };
    const std::array<int, 4> black{0, 0, 0, 255}, shown{0, 255, 0, 255};
    for (const Case& c : {Case{"opaque part", 4u, black, black}, Case{"blended part", 2u, shown, black}}) {
        SCOPED_TRACE(c.what);
        DepthCasterMaterials materials(device);
        OwnTextureMaterial own(c.ownFlags, texture);
        DrawList casters(device);
        materials.installOn(casters);
        casters.setFirstDepthMode(0);
        casters.setSecondDepthMode(0);
        DrawList scene(device);
        const auto [drawn, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, kSide, kSide, 0, 1);
            DrawItem item;
            item.mesh = caster.get();
            item.material = &own;
            item.params = &identity;
            EXPECT_TRUE(casters.queue(item));
            DrawPassDesc castPass = depthTestedViewsPass(false);
            castPass.colourWriteMask = 0;
            uint32_t draws = casters.flush(encoder, castPass);
            item.mesh = behind.get();
            item.material = &green;
            scene.queue(item);
            draws += scene.flush(encoder, depthTestedViewsPass(false));
            return draws;
        });
        EXPECT_EQ(drawn, 2u);
        EXPECT_EQ(casters.items().size() + casters.secondItems().size(), 0u);
        test::expectPixel(image, 4, 16, c.left);
        test::expectPixel(image, 28, 16, c.right);
    }
    device->shutdown();
}

// A caster square skinned in the vertex stage: its bind corners stand off the frame to the right, its one
// joint (palette index 0, weight 1) carries them over the whole frame. Drawn through the override list with
// the part state's joint palette, it hides the green square behind it; without a palette it keeps its bind
// place and the green shows.
TEST(DepthCasterMaterialImage, ASkinnedPartCastsWhereItsJointPaletteCarriesIt) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    constexpr size_t kStride = 56;
    VertexLayout skinnedLayout = batchVertexLayout();
    skinnedLayout.attributes.push_back(VertexAttribute{5, 31, 24, "joints", 0});
    skinnedLayout.attributes.push_back(VertexAttribute{6, 31, 40, "weights", 0});
    skinnedLayout.stride = kStride;
    std::vector<uint8_t> bytes;
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}) {
        uint8_t vertex[kStride] = {};
        const float xyz[3] = {x + 3.0f, y, 0.0f};
        const float joints[4] = {0, -1, -1, -1};
        const float weights[4] = {1, 0, 0, 0};
        std::memcpy(vertex, xyz, sizeof xyz);
        std::memset(vertex + 16, 255, 4);
        std::memcpy(vertex + 24, joints, sizeof joints);
        std::memcpy(vertex + 40, weights, sizeof weights);
        bytes.insert(bytes.end(), vertex, vertex + kStride);
    }
    auto caster = Mesh::create(device, bytes.data(), bytes.size(), skinnedLayout, {{0, 6}});
    ASSERT_NE(caster, nullptr);
    auto behind = frameSquare(device, 0.5f, {0, 255, 0, 255});
    FixedPipelineMaterial green(test::colouredPartPipeline(device), 4);
    const Matrix4 one = Matrix4::identity();
    ByteDrawParams identity(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&one),
                                                 reinterpret_cast<const uint8_t*>(&one) + sizeof(Matrix4)));
    const std::vector<Matrix4> carried{Matrix4::fromTranslation(-3.0f, 0.0f, 0.0f)};
    struct Case {
        const char* what;
        const std::vector<Matrix4>* palette;
        std::array<int, 4> pixel;
    };
    const std::array<int, 4> black{0, 0, 0, 255}, shown{0, 255, 0, 255};
    for (const Case& c : {Case{"carried by its joint", &carried, black}, Case{"no palette", nullptr, shown}}) {
        SCOPED_TRACE(c.what);
        DepthCasterMaterials materials(device);
        OwnTextureMaterial own(4u, nullptr);
        DrawList casters(device);
        materials.installOn(casters);
        casters.setFirstDepthMode(0);
        casters.setSecondDepthMode(0);
        DrawList scene(device);
        PartState part;
        part.joints = c.palette;
        part.writePassMatrix(Matrix4::identity());
        const auto [drawn, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, kSide, kSide, 0, 1);
            DrawItem item;
            item.mesh = caster.get();
            item.material = &own;
            item.params = &part;
            EXPECT_TRUE(casters.queue(item));
            DrawPassDesc castPass = depthTestedViewsPass(false);
            castPass.colourWriteMask = 0;
            uint32_t draws = casters.flush(encoder, castPass);
            item.mesh = behind.get();
            item.material = &green;
            item.params = &identity;
            scene.queue(item);
            draws += scene.flush(encoder, depthTestedViewsPass(false));
            return draws;
        });
        EXPECT_EQ(drawn, 2u);
        EXPECT_GT(materials.first.skinnedPipelines(), 0u);
        test::expectPixel(image, 4, 16, c.pixel);
        test::expectPixel(image, 28, 16, c.pixel);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
