#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "render/device/GpuResourcePool.h"
#include "render/device/PipelineCache.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/null/NullContext.h"
#include "NullDeviceTestSupport.h"

namespace ql {
namespace {

VertexLayout layout(const char* attributeName) {
    VertexLayout l;
    VertexAttribute a;
    a.format = 29;
    a.name = attributeName;
    l.attributes.push_back(a);
    l.stride = 8;
    return l;
}

FramebufferDesc target(uint32_t width, uint32_t height, uint32_t color = PixelFormat::kBgra8,
                       uint32_t depth = PixelFormat::kDepth32Float, uint32_t samples = 1) {
    FramebufferDesc desc;
    desc.width = width;
    desc.height = height;
    desc.colorFormat = color;
    desc.depthFormat = depth;
    desc.sampleCount = samples;
    return desc;
}

// Makes `device` the current one for the test's life.
struct CurrentDevice {
    explicit CurrentDevice(std::shared_ptr<ql3dContext> device) { setCurrentDevice(std::move(device)); }
    ~CurrentDevice() { setCurrentDevice(nullptr); }
};

TEST(PipelineCacheTest, VariantListsKeyByLayoutsTargetAndFixedState) {
    auto device = makeNull();
    PipelineVariantList list(device->createShaderFunction("sprite_vert"), device->createShaderFunction("sprite_frag"));
    const RenderPipelineDesc base;
    const std::vector<VertexLayout> mesh{layout("position")};

    PipelineVariantNode* first = getPipelineVariant(list, *device, mesh, target(64, 64), base);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->descriptor.colorAttachments[0].pixelFormat, PixelFormat::kBgra8);
    EXPECT_EQ(first->descriptor.depthFormat, PixelFormat::kDepth32Float);
    EXPECT_EQ(first->descriptor.vertexFunction, list.vertexFunction);
    EXPECT_EQ(getPipelineVariant(list, *device, mesh, target(64, 64), base), first);

    RenderPipelineDesc culled = base;
    culled.cullMode = 0;
    RenderPipelineDesc otherDepth = base;
    otherDepth.depthFormat = 99; // not part of the key: the target decides
    const struct {
        const char* what;
        std::vector<VertexLayout> mesh;
        FramebufferDesc target;
        const RenderPipelineDesc* base;
        bool same;
    } cases[] = {
        {"same request", mesh, target(64, 64), &base, true},
        {"other size", mesh, target(64, 32), &base, false},
        {"attribute renamed", {layout("normal")}, target(64, 64), &base, false},
        {"other samples", mesh, target(64, 64, PixelFormat::kBgra8, PixelFormat::kDepth32Float, 4), &base, false},
        {"other culling", mesh, target(64, 64), &culled, false},
        {"base depth format", mesh, target(64, 64), &otherDepth, true},
    };
    for (const auto& c : cases) {
        PipelineVariantNode* node = getPipelineVariant(list, *device, c.mesh, c.target, *c.base);
        ASSERT_NE(node, nullptr) << c.what;
        EXPECT_EQ(node == first, c.same) << c.what;
        EXPECT_EQ(node->variantKey, pipelineVariantKey(c.mesh, c.target, *c.base)) << c.what;
    }
    EXPECT_EQ(list.size(), 5u);
}

TEST(PipelineCacheTest, ConcurrentMissesAllFindAPipelineOfTheirKey) {
    auto device = makeNull();
    PipelineVariantList list(device->createShaderFunction("a_vert"), device->createShaderFunction("a_frag"));
    const std::vector<VertexLayout> mesh{layout("position")};
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const FramebufferDesc desc = target(16 + (i + t) % 5, 16);
                PipelineVariantNode* node = getPipelineVariant(list, *device, mesh, desc, RenderPipelineDesc{});
                if (node != nullptr && node->variantKey == pipelineVariantKey(mesh, desc, RenderPipelineDesc{})) {
                    ++found;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(found.load(), 200);
    EXPECT_GE(list.size(), 5u);
}

TEST(PipelineCacheTest, UtilityCachesKeepInsertionOrderAndCacheFailures) {
    int configured = 0;
    PipelineCache cache([&](RenderPipelineDesc& desc) {
        ++configured;
        desc.winding = 0;
    });
    // No device: the failure is kept and not retried once a device exists.
    EXPECT_EQ(cache.getPipeline(80, 252, 1), nullptr);
    auto device = makeNull();
    CurrentDevice current(device);
    EXPECT_EQ(cache.getPipeline(80, 252, 1), nullptr);
    auto a = cache.getPipeline(80, 255, 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(cache.getPipeline(80, 255, 4), cache.getPipeline(80, 255, 4));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(configured, 3);
    EXPECT_EQ(cache.getPipeline(80, 255, 1), a);
    const RenderPipelineDesc& desc = a->desc();
    EXPECT_EQ(desc.colorAttachments[0].pixelFormat, 80u);
    EXPECT_EQ(desc.colorAttachments[0].rgbBlendOperation, 1u);
    EXPECT_EQ(desc.colorAttachments[0].sourceRgbBlendFactor, 1u);
    EXPECT_EQ(desc.depthFormat, 255u);
    EXPECT_EQ(desc.stencilFormat, 255u);
    EXPECT_EQ(desc.cullMode, 0u);
    EXPECT_EQ(desc.winding, 0u);
}

TEST(PipelineCacheTest, TheTwoUtilityPassesKeepTheirOwnConfiguration) {
    setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
    auto device = makeNull();
    device->loadShaderLibraries();
    setShaderLibraryDirectory("shaders");
    CurrentDevice current(device);
    auto framebuffer = device->createRenderTarget(32, 32, PixelFormat::kBgra8, PixelFormat::kDepth24Stencil8, 2, 1, 1);
    auto colored = colorPassPipeline(framebuffer->desc());
    auto textured = texturedPassPipeline(framebuffer->desc());
    ASSERT_TRUE(colored && textured);
    ASSERT_TRUE(textured->desc().vertexFunction && textured->desc().fragmentFunction);
    EXPECT_EQ(textured->desc().vertexFunction->name(), "sprite_vert");
    EXPECT_EQ(colored->desc().fragmentFunction->name(), "color_frag");
    EXPECT_EQ(textured->desc().vertexUniformBlocks[0].blockSize, 72u);
    EXPECT_EQ(colored->desc().fragmentUniformBlocks[0].blockSize, 16u);
    EXPECT_EQ(textured->desc().depthFormat, PixelFormat::kDepth24Stencil8);
    EXPECT_EQ(texturedPassPipeline(framebuffer->desc()), textured);
    // The stage's own reflection agrees with the layout the pass declares.
    EXPECT_EQ(textured->desc().vertexFunction->uniformBlocks()[0].size, 72u);
    releaseUtilityPipelineCaches();
    EXPECT_NE(texturedPassPipeline(framebuffer->desc()), textured);
    releaseUtilityPipelineCaches();
}

// Every device's registry holds the three built-in builders; the utility caches build through the
// current device's builder, so one replaced there is the one a later miss uses.
TEST(PipelineCacheTest, TheUtilityCachesBuildThroughTheDevicesRegisteredBuilders) {
    auto device = makeNull();
    CurrentDevice current(device);
    std::shared_ptr<PipelineRegistry> registry = device->pipelineRegistry();
    ASSERT_TRUE(registry);
    EXPECT_EQ(device->pipelineRegistry(), registry) << "made once";
    EXPECT_EQ(registry->size(), 3u);
    for (const char* name : {kTexturedPassBuilder, kColorPassBuilder, kSceneUtilityPassBuilder}) {
        EXPECT_TRUE(registry->find(name)) << name;
    }
    EXPECT_FALSE(registry->find("no_such_pass"));
    registry->add("", [](RenderPipelineDesc&) {});
    registry->add("empty", {});
    EXPECT_EQ(registry->size(), 3u);

    releaseUtilityPipelineCaches();
    int built = 0;
    registry->add(kColorPassBuilder, [&built](RenderPipelineDesc& desc) {
        ++built;
        desc.sampleCount = 1;
    });
    auto framebuffer = device->createRenderTarget(16, 16, PixelFormat::kBgra8, 0, 1, 1, 1);
    ASSERT_TRUE(framebuffer);
    colorPassPipeline(framebuffer->desc());
    EXPECT_EQ(built, 1);
    colorPassPipeline(framebuffer->desc());
    EXPECT_EQ(built, 1) << "a hit builds nothing";
    texturedPassPipeline(framebuffer->desc());
    EXPECT_EQ(built, 1) << "the other passes keep their own builders";
    releaseUtilityPipelineCaches();
}

TEST(PipelineCacheTest, TheSceneCacheKeysByTheRenderContextsTarget) {
    setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
    auto device = makeNull();
    device->loadShaderLibraries();
    setShaderLibraryDirectory("shaders");
    CurrentDevice current(device);
    auto pass = device->createPassDescription(RenderPassDesc{});
    auto encoderFor = [&](uint32_t samples, uint32_t size) {
        auto target = device->createRenderTarget(size, size, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0,
                                                 samples);
        return device->mainCommandQueue()->commandBuffer()->renderEncoder(pass, target);
    };
    auto first = sceneUtilityPipeline(*encoderFor(1, 32));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->desc().vertexLayouts[0].stride, 12u);
    EXPECT_EQ(first->desc().fragmentFunction->name(), "color_frag");
    EXPECT_EQ(first->desc().depthFormat, PixelFormat::kDepth24Stencil8);
    EXPECT_EQ(sceneUtilityPipeline(*encoderFor(1, 64)), first); // the size is not part of the key
    EXPECT_NE(sceneUtilityPipeline(*encoderFor(4, 32)), first);
    EXPECT_NE(colorPassPipeline(encoderFor(1, 32)->framebuffer()->desc()), first); // a cache of its own
    releaseUtilityPipelineCaches();
    EXPECT_NE(sceneUtilityPipeline(*encoderFor(1, 32)), first);
    releaseUtilityPipelineCaches();
}

TEST(PipelineCacheTest, BlendPipelinesAndRefreshingHolders) {
    auto device = makeNull();
    BlendPipelineCache cache(device);
    auto vs = device->createShaderFunction("x_vert");
    auto fs = device->createShaderFunction("x_frag");
    auto a = cache.getBlendPipeline(vs, fs, 80, 252, 0, 1, 5);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->desc().colorAttachments[0].destinationAlphaBlendFactor, 5u);
    EXPECT_EQ(cache.getBlendPipeline(vs, fs, 80, 252, 0, 1, 5), a);
    EXPECT_NE(cache.getBlendPipeline(vs, fs, 80, 252, 0, 1, 4), a);
    EXPECT_NE(cache.getBlendPipeline(fs, vs, 80, 252, 0, 1, 5), a);
    EXPECT_EQ(cache.size(), 3u);

    CurrentDevice current(device);
    DescribedPipeline holder;
    holder.colorTargetCount = 2;
    refreshPipeline(holder);
    auto first = holder.pipeline;
    ASSERT_TRUE(first);
    refreshPipeline(holder);
    EXPECT_EQ(holder.pipeline, first);
    holder.writeMasks[1] = 0x0F;
    refreshPipeline(holder);
    EXPECT_NE(holder.pipeline, first);
    EXPECT_EQ(holder.pipeline->desc().colorAttachments[1].writeMask, 0x0Fu);
    holder.writeMasks[3] = 0; // beyond the count: ignored
    auto second = holder.pipeline;
    refreshPipeline(holder);
    EXPECT_EQ(holder.pipeline, second);
}

TEST(PipelineCacheTest, PooledTargetsAreTakenByKeyAndTheLastFillsTheGap) {
    auto device = makeNull();
    GpuResourcePool pool(device);
    auto a = pool.acquireRenderTarget(64, 64, 80, 252, 1);
    auto b = pool.acquireRenderTarget(32, 32, 80, 252, 1);
    auto c = pool.acquireRenderTarget(16, 16, 80, 0, 1);
    ASSERT_TRUE(a && b && c);
    for (const auto& t : {a, b, c}) returnRenderTarget(pool, t);
    EXPECT_EQ(pool.acquireRenderTarget(32, 32, 80, 252, 1), b);
    EXPECT_EQ(pool.pooledKeys(), (std::vector<RenderTargetKey>{{64, 64, 80, 252, 1}, {16, 16, 80, 0, 1}}));

    EXPECT_EQ(pool.acquireRenderTarget(64, 64, 80, 252, 1), a);
    auto fresh = pool.acquireRenderTarget(64, 64, 80, 252, 1);
    EXPECT_TRUE(fresh && fresh != a);
    EXPECT_EQ(pool.pooledTargetCount(), 1u);

    RenderTargetHolder holder(&pool, {16, 16, 80, 0, 1});
    EXPECT_FALSE(holder.targetAcquired());
    EXPECT_EQ(holder.target(), c);
    EXPECT_EQ(holder.target(), c);
    EXPECT_TRUE(holder.targetAcquired());
    const AttachmentSource color{&holder, 1, nullptr};
    const AttachmentSource depth{&holder, 2, nullptr};
    EXPECT_EQ(color.texture(), c->colorAttachment(0));
    EXPECT_EQ(depth.texture(), nullptr); // that target has no depth
    auto explicitTexture = a->colorAttachment(0);
    EXPECT_EQ((AttachmentSource{&holder, 1, explicitTexture}.texture()), explicitTexture);

    GpuResourcePool orphan{std::weak_ptr<ql3dContext>()};
    EXPECT_EQ(orphan.acquireRenderTarget(8, 8, 80, 0, 1), nullptr);
}

} // namespace
} // namespace ql
