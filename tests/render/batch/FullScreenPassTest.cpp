#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/BatchRenderer.h"
#include "render/FullScreenPasses.h"
#include "render/RenderContextStack.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/device/null/NullContext.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"

namespace ql {
namespace {

constexpr uint32_t kSide = 16;

class FullScreenPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = test::makeGlDevice();
        if (device_) setCurrentDevice(device_);
    }
    void TearDown() override {
        if (device_) device_->shutdown();
        setCurrentDevice(nullptr);
    }

    // Opens a pass over a fresh target cleared black (stencil 0), runs body, reads the frame back.
    test::RgbaImage frame(const std::function<void(const std::shared_ptr<ql3dRenderEncoder>&)>& body) {
        auto target = device_->createRenderTarget(kSide, kSide, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2,
                                                  0, 1);
        RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = 2;
        pass.colorAttachments[0].storeAction = 1;
        pass.colorAttachments[0].clearValue = 0x000000FFu;
        pass.depthAttachment.loadAction = 2;
        pass.stencilAttachment.loadAction = 2;
        auto commands = device_->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device_->createPassDescription(pass), target);
        body(encoder);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        test::RgbaImage image{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4)};
        EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                        ->readPixels(0, 0, kSide, kSide, image.pixels.data(), image.pixels.size(), kSide * 4));
        return image;
    }

    static std::array<int, 4> at(const test::RgbaImage& image, uint32_t x, uint32_t y) {
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::shared_ptr<GlContext> device_;
};

TEST_F(FullScreenPassTest, FillCoversTheWholeTarget) {
    QL_REQUIRE_GL(device_);
    const auto image = frame([](const auto& encoder) { EXPECT_TRUE(fillFullScreen(encoder, 0, 0xFF8000FFu, 0, 0)); });
    for (uint32_t y : {0u, 7u, 15u}) {
        for (uint32_t x : {0u, 8u, 15u}) EXPECT_EQ(at(image, x, y), (std::array<int, 4>{255, 128, 0, 255}));
    }
}

TEST_F(FullScreenPassTest, BlitCopiesTheTextureAcross) {
    QL_REQUIRE_GL(device_);
    TextureDesc desc;
    desc.width = 2;
    desc.height = 1;
    MappedBuffer texels = MappedBuffer::createAnonymous(8);
    const uint8_t rgba[8] = {255, 0, 0, 255, 0, 0, 255, 255}; // red, blue
    std::memcpy(texels.data(), rgba, 8);
    auto texture = device_->createTextureWithData(desc, texels, 8);
    const auto image = frame([&](const auto& encoder) { EXPECT_TRUE(blitFullScreen(encoder, texture)); });
    EXPECT_EQ(at(image, 2, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(image, 13, 8), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(FullScreenPassTest, BlitKeepsTheTexturesRowsInTheirOrder) {
    QL_REQUIRE_GL(device_);
    TextureDesc desc;
    desc.width = 1;
    desc.height = 2;
    MappedBuffer texels = MappedBuffer::createAnonymous(8);
    const uint8_t rgba[8] = {255, 0, 0, 255, 0, 255, 0, 255}; // first row red, second green
    std::memcpy(texels.data(), rgba, 8);
    auto texture = device_->createTextureWithData(desc, texels, 4);
    const auto image = frame([&](const auto& encoder) { EXPECT_TRUE(blitFullScreen(encoder, texture)); });
    // Read back from the bottom row up: the texture's first row covers the top half of the target.
    EXPECT_EQ(at(image, 8, 13), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(image, 8, 2), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(FullScreenPassTest, TheStencilFillSetsTheReferenceForMaskedDrawing) {
    QL_REQUIRE_GL(device_);
    std::shared_ptr<RenderPipelineState> pipeline;
    auto masked = [&](uint32_t flags) {
        return frame([&](const std::shared_ptr<ql3dRenderEncoder>& encoder) {
            EXPECT_TRUE(fillFullScreen(encoder, flags, 0x000000FFu, MaskValue::kFirstInverted, 0));
            BatchRenderer renderer(device_);
            renderer.setPipelineResolver([&](uint32_t, bool) {
                if (!pipeline) {
                    RenderPipelineDesc desc = test::colorPipelineDesc(*device_);
                    desc.vertexLayouts[0].stride = sizeof(BatchVertex);
                    desc.vertexLayouts[0].attributes[1].offset = 16;
                    desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
                    pipeline = device_->createRenderPipeline(desc);
                }
                return pipeline;
            });
            pushRenderContext(encoder);
            renderer.beginFrame(kSide, kSide);
            renderer.beginMask(MaskValue::kFirstInverted);
            renderer.useMask(); // nothing drawn into the mask: only the fill set the stencil
            renderer.addQuad(nullptr, 0, {0, 0, 16, 16}, {0, 1, 0, 1});
            renderer.endMask();
            renderer.flush();
            renderer.endFrame();
            popRenderContext();
        });
    };
    EXPECT_EQ(at(masked(FillFlags::kWriteStencil | FillFlags::kWriteDepth), 8, 8), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at(masked(0), 8, 8), (std::array<int, 4>{0, 0, 0, 255})); // stencil left at 0
}

// The toolkit's position-matrix pipeline: 3-D positions through the matrix of vertex block 1, drawn
// white. The matrix halves x and moves it right, so the triangle pair covering clip space lands on the
// right half only.
TEST_F(FullScreenPassTest, PositionMatrixPipelineDrawsThroughItsMatrix) {
    QL_REQUIRE_GL(device_);
    ASSERT_NE(toolkitProgramSource(toolkit_programs::kPositionMatrixVertex), nullptr);
    EXPECT_EQ(toolkitProgramSource("sprite_vert"), nullptr);
    PipelineCache cache(RenderToolkit(device_).positionMatrixPipelineDescription());
    const auto image = frame([&](const std::shared_ptr<ql3dRenderEncoder>& encoder) {
        const auto pipeline = cache.getPipeline(PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 1);
        ASSERT_NE(pipeline, nullptr);
        const float positions[18] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
        MappedBuffer vertices = MappedBuffer::createAnonymous(sizeof positions);
        std::memcpy(vertices.data(), positions, sizeof positions);
        // Column-major: x' = 0.5 x + 0.5.
        const float matrix[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
        MappedBuffer block = MappedBuffer::createAnonymous(sizeof matrix);
        std::memcpy(block.data(), matrix, sizeof matrix);
        DepthStencilDesc depth;
        depth.depthCompare = 7;
        encoder->setPipelineState(pipeline);
        encoder->setDepthStencilState(device_->createDepthStencilState(depth));
        encoder->setVertexBuffer(device_->createBufferWithData(vertices, 1, 2), 0, 0);
        encoder->setVertexUniformBuffer(device_->createBufferWithData(block, 1, 4), 0, 1);
        encoder->draw(4, 0, 6, 1);
    });
    EXPECT_EQ(at(image, 3, 8), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(at(image, 12, 8), (std::array<int, 4>{255, 255, 255, 255}));
}

// A mesh of 24-byte batch vertices (two parts) drawn through the position-matrix pipeline over the mesh's
// layout: only its positions are read.
TEST_F(FullScreenPassTest, MeshOfBatchVerticesDrawsItsPartsThroughThePositionMatrix) {
    QL_REQUIRE_GL(device_);
    struct Vertex {
        float x, y, z;
        uint16_t u, v;
        uint8_t colour[4], colour2[4];
    };
    static_assert(sizeof(Vertex) == 24);
    auto corner = [](float x, float y) { return Vertex{x, y, 0, 0, 0, {255, 0, 0, 255}, {0, 0, 0, 0}}; };
    // Part 0 the top-left quarter, part 1 the bottom-right quarter (two triangles each).
    const Vertex vertices[12] = {corner(-1, 0), corner(0, 0),  corner(0, 1), corner(-1, 0), corner(0, 1), corner(-1, 1),
                                 corner(0, -1), corner(1, -1), corner(1, 0), corner(0, -1), corner(1, 0), corner(0, 0)};
    auto mesh = Mesh::create(device_, vertices, sizeof vertices, batchVertexLayout(), {{0, 6}, {6, 6}});
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangleCount(), 4u);
    PipelineCache cache(RenderToolkit(device_).positionMatrixPipelineDescription(mesh->baseLayout()));
    const auto image = frame([&](const std::shared_ptr<ql3dRenderEncoder>& encoder) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        MappedBuffer block = MappedBuffer::createAnonymous(sizeof identity);
        std::memcpy(block.data(), identity, sizeof identity);
        DepthStencilDesc depth;
        depth.depthCompare = 7;
        encoder->setPipelineState(cache.getPipeline(PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 1));
        encoder->setDepthStencilState(device_->createDepthStencilState(depth));
        encoder->setVertexUniformBuffer(device_->createBufferWithData(block, 1, 4), 0, 1);
        pushRenderContext(encoder);
        EXPECT_TRUE(mesh->drawAllParts());
        popRenderContext();
    });
    EXPECT_EQ(at(image, 4, 4), (std::array<int, 4>{255, 255, 255, 255}));   // top-left quarter
    EXPECT_EQ(at(image, 12, 12), (std::array<int, 4>{255, 255, 255, 255})); // bottom-right quarter
    EXPECT_EQ(at(image, 12, 4), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(at(image, 4, 12), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(MeshTest, VerticesAndPartsMustFit) {
    auto device = createNullContext();
    const uint8_t bytes[48] = {};
    struct Case {
        uint64_t length;
        std::vector<MeshDrawPart> parts;
        bool made;
    } cases[] = {
        {48, {{0, 2}}, false},       // no whole triangles
        {48, {{0, 3}}, false},       // past the two vertices
        {40, {}, false},             // not a whole number of vertices
        {48, {{1, 0}, {0, 0}}, true}, // empty parts draw nothing
    };
    for (const Case& c : cases) {
        auto mesh = Mesh::create(device, bytes, c.length, batchVertexLayout(), c.parts);
        EXPECT_EQ(mesh != nullptr, c.made) << c.length;
    }
    EXPECT_EQ(Mesh::create(nullptr, bytes, 48, batchVertexLayout(), {}), nullptr);
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Shadow regions on the OpenGL ES device: the first region's pass clears the whole map once; each region
// then fills only its own rectangle (y counted up from the bottom edge), so an earlier region keeps what
// it got and the rest of the map keeps the clear.
TEST_F(FullScreenPassTest, ShadowRegionsFillOnlyTheirRectangleAfterOneClear) {
    QL_REQUIRE_GL(device_);
    auto target = device_->createRenderTarget(kSide, kSide, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc clearing;
    clearing.colorAttachments[0].loadAction = 2;
    clearing.colorAttachments[0].storeAction = 1;
    clearing.colorAttachments[0].clearValue = 0x00FF00FFu; // green
    clearing.depthAttachment.loadAction = 2;
    clearing.depthAttachment.storeAction = 1;
    RenderPassDesc loading = clearing;
    loading.colorAttachments[0].loadAction = 1;
    loading.depthAttachment.loadAction = 1;
    ShadowRegionPass pass(device_, target, device_->createPassDescription(clearing),
                          device_->createPassDescription(loading), kSide, kSide);
    EXPECT_FALSE(pass.cleared());
    ASSERT_NE(pass.begin({0, 0, 8, 4}), nullptr); // bottom-left
    EXPECT_TRUE(pass.cleared());
    pass.end();
    ASSERT_NE(pass.begin({8, 12, 8, 4}), nullptr); // top-right
    pass.end();
    test::RgbaImage image{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4)};
    ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, kSide, kSide, image.pixels.data(), image.pixels.size(), kSide * 4));
    const std::array<int, 4> filled{0, 0, 0, 0};
    const std::array<int, 4> green{0, 255, 0, 255};
    EXPECT_EQ(at(image, 2, 14), filled) << "the first region, at the bottom, was not cleared again";
    EXPECT_EQ(at(image, 7, 12), filled);
    EXPECT_EQ(at(image, 12, 1), filled) << "the second region, at the top right";
    EXPECT_EQ(at(image, 2, 1), green);
    EXPECT_EQ(at(image, 12, 14), green);
    EXPECT_EQ(at(image, 8, 8), green);
}

// The same on the null device: the encoder's viewport and scissor, the whole map without a scissor, and
// regions that cannot be drawn.
TEST(ShadowRegionPass, ViewportScissorAndRefusedRegions) {
    auto device = createNullContext();
    setCurrentDevice(device);
    {
        auto target = device->createRenderTarget(64, 32, 0, PixelFormat::kDepth16, 2, 1, 1);
        RenderPassDesc clearing;
        clearing.depthAttachment.loadAction = 2;
        RenderPassDesc loading;
        loading.depthAttachment.loadAction = 1;
        ShadowRegionPass pass(device, target, device->createPassDescription(clearing),
                              device->createPassDescription(loading), 64, 32);
        // Empty, past the right or top edge, starting outside, and a width that wraps around.
        const ShadowRegionPass::Region refused[] = {{0, 0, 0, 8},  {0, 0, 8, 0},  {60, 0, 8, 8},
                                                    {0, 30, 8, 8}, {65, 0, 1, 1}, {1, 0, 4294967295u, 1}};
        for (const auto& region : refused) {
            EXPECT_EQ(pass.begin(region), nullptr) << region.x << "," << region.y << " " << region.width;
        }
        EXPECT_FALSE(pass.cleared()) << "nothing opened for a refused region";

        auto encoder = pass.begin({16, 4, 32, 8});
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(pass.begin({0, 0, 64, 32}), nullptr) << "one region at a time";
        float viewport[6]{};
        float scissor[4]{};
        encoder->getViewport(viewport);
        encoder->getScissorRect(scissor);
        EXPECT_EQ((std::array<float, 6>{viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]}),
                  (std::array<float, 6>{16, 20, 32, 8, 0, 1}));
        EXPECT_EQ((std::array<float, 4>{scissor[0], scissor[1], scissor[2], scissor[3]}),
                  (std::array<float, 4>{16, 20, 32, 8}));
        pass.end();
        pass.end(); // nothing open: nothing happens

        encoder = pass.begin({0, 0, 64, 32});
        ASSERT_NE(encoder, nullptr);
        encoder->getScissorRect(scissor);
        EXPECT_EQ((std::array<float, 4>{scissor[0], scissor[1], scissor[2], scissor[3]}), (std::array<float, 4>{0, 0, 0, 0}))
            << "the whole map draws without a scissor";
        pass.end();
    } // the map and its passes go before the device
    setCurrentDevice(nullptr);
    device->shutdown();
}

// Depth-stencil states and pipelines are made once per fill kind; a fill with flags 1 and the blit describe
// the same state (no depth write, stencil off) and share it. Each step runs in a pass of its own that is
// waited for, so the uniform blocks of the one before are free again and only new states count.
TEST(FullScreenPasses, StatesAreMadeOncePerKindAndTheBlitSharesKindOne) {
    struct Rig {
        std::shared_ptr<ql3dContext> device = createNullContext();
        std::shared_ptr<ql3dFramebuffer> target =
            device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        std::shared_ptr<GpuTexture> texture =
            device->createRenderTarget(4, 4, PixelFormat::kRgba8, 0, 2, 0, 1)->colorAttachment(0);
        std::shared_ptr<PassDescription> pass = device->createPassDescription(RenderPassDesc{});
        // Objects the device made while one step ran: -1 when the step drew nothing.
        int64_t made(const std::function<bool(const std::shared_ptr<ql3dRenderEncoder>&)>& step) {
            auto& created = static_cast<NullContext*>(device.get())->record().objectsCreated;
            auto commands = device->mainCommandQueue()->commandBuffer();
            auto encoder = commands->renderEncoder(pass, target);
            const uint64_t before = created.load();
            const bool drawn = encoder && step(encoder);
            const uint64_t after = created.load();
            if (encoder) encoder->endEncoding();
            commands->commit();
            commands->waitUntilCompleted();
            return drawn ? static_cast<int64_t>(after - before) : -1;
        }
    };
    const auto fill = [](uint32_t flags) {
        return [flags](const std::shared_ptr<ql3dRenderEncoder>& e) { return fillFullScreen(e, flags, 0xFF, 1, 1.0f); };
    };
    Rig rig;
    setCurrentDevice(rig.device);
    const auto blit = [&rig](const std::shared_ptr<ql3dRenderEncoder>& e) { return blitFullScreen(e, rig.texture); };
    EXPECT_GT(rig.made(fill(2)), 0); // with the shared vertex buffer and the uniform pool
    EXPECT_EQ(rig.made(fill(2)), 0) << "a second fill of a kind makes nothing";
    EXPECT_GE(rig.made(fill(6)), 2) << "another kind: its own depth-stencil state and pipeline";
    EXPECT_EQ(rig.made(fill(6)), 0);
    EXPECT_GE(rig.made(fill(1)), 2);
    const int64_t blitAfterFillOne = rig.made(blit);
    EXPECT_GE(blitAfterFillOne, 2) << "the blit's own pipeline and vertex buffer";
    EXPECT_EQ(rig.made(blit), 0);
    {
        // On a second device the blit runs before any fill of flags 1: it makes one object more, the state,
        // and the full-screen quad's three buffers (positions, texture coordinates, indices) for that device.
        Rig other;
        setCurrentDevice(other.device);
        EXPECT_EQ(other.made([&other](const auto& e) { return blitFullScreen(e, other.texture); }), blitAfterFillOne + 1 + 3);
        setCurrentDevice(nullptr);
        other.device->shutdown();
    }
    setCurrentDevice(nullptr);
    rig.device->shutdown();
}

} // namespace
} // namespace ql
