/*
 * Tests the Metal render device without a GPU. A recording device takes the place of the
 * platform's: it logs calls with their arguments, runs committed work on its own GPU thread and
 * can be told to fail. Table tests call the translation functions directly; the others drive the
 * engine's interface and then look at the log, the native descriptors or the bytes that arrived.
 * Work that moves bytes has to be ended, committed and waited for before the result is read. Many
 * tests clear the log after their setup, so that what they count belongs to the calls under test.
 */
#include "render/device/metal/MetalContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <atomic>
#include <cstring>
#include <functional>
#include <numeric>

#include "LogCapture.h"
#include "core/CountingSemaphore.h"
#include "port/metal/RecordingMetal.h"
#include "render/device/metal/MetalCommandBuffer.h"
#include "render/device/metal/MetalFormats.h"

namespace ql {
namespace {

// Gives a test its own recording device and a context over it. GoogleTest builds a new fixture
// object for each test, so logged calls, device families and failures injected into the recording
// do not carry over to the next one.
struct MetalFixture : ::testing::Test {
    void SetUp() override {
        recording = mtl::createRecordingDevice();
        // The default platform info has to describe a system recent enough for fences and capture
        // scopes: a later test makes both on this context and has them refused on one built for
        // system 9.
        device = std::make_shared<MetalContext>(recording, MetalPlatformInfo{});
    }
    // Runs after a failed assertion as well, since an ASSERT only leaves the test body. A context
    // that a test builds for itself is not covered and needs its own shutdown.
    void TearDown() override { device->shutdown(); }

    // The same object the context was given. Tests keep hold of it to change the families, pause
    // the GPU or inject a failure while the context is already in use.
    std::shared_ptr<mtl::RecordingDevice> recording;
    std::shared_ptr<MetalContext> device;
};

TEST(MetalTables, PixelFormatsFollowTheFamilyAndSystem) {
    auto recording = mtl::createRecordingDevice();
    // The rows tell the rules apart. Format 250 depends on the system: taken on 13 and refused on
    // 12, with no family at all. Format 186 depends on the family: 1002 has it, 1001 does not.
    // Format 263 is refused although its neighbours 264 and 265 are taken, and 999 is refused too.
    const struct {
        uint32_t format;
        uint32_t osMajor;
        std::set<uint32_t> families;
        bool supported;
    } cases[] = {
        {80, 13, {}, true},       {263, 13, {1002}, false}, {264, 13, {}, true},   {265, 13, {}, true},
        {250, 13, {}, true},      {250, 12, {}, false},     {186, 13, {1002}, true}, {186, 13, {1001}, false},
        {218, 13, {1002}, true},  {191, 13, {1002}, false}, {164, 9, {}, true},     {999, 13, {1002}, false},
    };
    for (const auto& c : cases) {
        // The families live on the recording device, not in the platform info, so they must be set
        // before the query. The set replaces the one of the previous row.
        recording->setFamilies(c.families);
        EXPECT_EQ(metalSupportsPixelFormat(c.format, MetalPlatformInfo{c.osMajor}, *recording), c.supported)
            << c.format << " on " << c.osMajor;
    }
}

TEST(MetalTables, FeaturesAndLimitsFollowTheFamilyAndSystem) {
    auto recording = mtl::createRecordingDevice();
    // The rows tell system rules from family rules. Fences follow the system: row 4 has them on 12
    // without a family, row 3 lacks them on 9 with three. Feature 3 and the texture size of 16384
    // follow family 1003. The 1024 threads need more than family 1004, because row 3 has that
    // family on system 9 and still gets 512.
    const struct {
        uint32_t osMajor;
        std::set<uint32_t> families;
        bool fences, family3, memoryless;
        uint32_t language, textureSize, threads;
    } cases[] = {
        {13, {1001, 1002, 1003, 1004}, true, true, true, 120, 16384, 1024},
        {13, {1001, 1002}, true, false, true, 120, 8192, 512},
        {9, {1001, 1003, 1004}, false, true, false, 110, 16384, 512},
        {12, {}, true, false, false, 120, 8192, 512},
    };
    for (const auto& c : cases) {
        recording->setFamilies(c.families);
        const MetalPlatformInfo platform{c.osMajor};
        EXPECT_EQ(metalSupportsFeature(2, platform, *recording), c.fences);
        EXPECT_EQ(metalSupportsFeature(3, platform, *recording), c.family3);
        EXPECT_EQ(metalSupportsFeature(14, platform, *recording), c.memoryless);
        EXPECT_TRUE(metalSupportsFeature(0, platform, *recording));
        // Code 15 lies just past the highest feature asked for here and must read as absent, while
        // feature 0 is present in all four rows, even in the one without a family.
        EXPECT_FALSE(metalSupportsFeature(15, platform, *recording));
        EXPECT_EQ(metalDeviceLimit(0, platform, *recording), c.language);
        EXPECT_EQ(metalDeviceLimit(1, platform, *recording), c.textureSize);
        EXPECT_EQ(metalDeviceLimit(2, platform, *recording), 1u);
        EXPECT_EQ(metalDeviceLimit(3, platform, *recording), c.threads);
    }
}

TEST(MetalTables, ScissorIsClampedToTheFramebuffer) {
    // The expected rectangle comes from clamping both edges, not from clamping origin and size
    // apart. For x -5 and width 20 the right edge is 15, so the result starts at 0 and is 15 wide;
    // keeping the 20 would draw 5 pixels too many. For x 90 and width 50 the right edge 140 is cut
    // to 100, which leaves 10.
    const struct {
        float x, y, w, h;
        mtl::ScissorRect expected;
    } cases[] = {
        {10, 20, 30, 40, {10, 20, 30, 40}},  // inside
        {-5, -10, 20, 30, {0, 0, 15, 20}},   // negative origin cuts the size
        {90, 50, 50, 100, {90, 50, 10, 50}}, // past the far edges
        {200, 300, 10, 10, {100, 100, 0, 0}},  // wholly outside: empty at the edge
        {10, 10, -4, 5, {10, 10, 0, 5}},     // negative size
        {0, 0, 1e30f, 1e30f, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        // The 1e30 row needs the clamp to happen while the values are still floats: converting a
        // float that does not fit into an unsigned integer is undefined in C++. Origins past the
        // framebuffer stop at its edge, 100, because Metal demands that origin plus size stay
        // within the render target.
        const auto r = clampScissor(c.x, c.y, c.w, c.h, 100, 100);
        EXPECT_EQ(r.x, c.expected.x) << c.x;
        EXPECT_EQ(r.y, c.expected.y) << c.y;
        EXPECT_EQ(r.width, c.expected.width) << c.w;
        EXPECT_EQ(r.height, c.expected.height) << c.h;
    }
}

TEST_F(MetalFixture, PassTranslationAndItsReverse) {
    auto framebuffer = device->createRenderTarget(64, 32, 80, 260, 2, 0, 1);
    RenderPassDesc pass;
    // The clear colour is packed with red in the top byte and alpha in the lowest: 0xFF8000C0 is
    // red 255, green 128, blue 0 and alpha 192. The first two numbers are the load and the store
    // code, 2 to clear and 1 to store.
    pass.colorAttachments[0] = {2, 1, 0, 0, 0xFF8000C0u};
    pass.depthAttachment = {2, 0, 0, 0, 0};
    // Set after the whole attachment has been assigned, because that assignment also writes the
    // attachment's clear value.
    pass.setDepthClear(0.25f);
    pass.stencilAttachment = {1, 1, 0, 0, 7};
    const mtl::RenderPassDescriptor metal = makeMetalRenderPassDescriptor(pass, *framebuffer);
    ASSERT_TRUE(metal.colorAttachments[0].texture);
    // The render target has one colour texture, so slot 1 gets no attachment even though the pass
    // description has a place for it.
    EXPECT_FALSE(metal.colorAttachments[1].texture);
    EXPECT_EQ(metal.colorAttachments[0].loadAction, 2u);
    EXPECT_EQ(metal.colorAttachments[0].storeAction, 1u);
    EXPECT_DOUBLE_EQ(metal.colorAttachments[0].clearColor.red, 1.0);
    EXPECT_NEAR(metal.colorAttachments[0].clearColor.green, 128 / 255.0, 1e-9);
    EXPECT_EQ(metal.depthAttachment.texture, metal.stencilAttachment.texture) << "260 is depth and stencil";
    EXPECT_DOUBLE_EQ(metal.depthAttachment.clearDepth, 0.25);
    EXPECT_EQ(metal.stencilAttachment.clearStencil, 7u);

    // The way back must give the same codes and the same packed colour. Green left as 128 / 255
    // and has to return as exactly 0x80, so the conversion from the 0 to 1 range must not lose a
    // step.
    const RenderPassDesc back = renderPassDescFromMetal(metal);
    EXPECT_EQ(back.colorAttachments[0].clearValue, 0xFF8000C0u);
    EXPECT_EQ(back.colorAttachments[0].loadAction, 2u);
    EXPECT_EQ(back.colorAttachments[0].storeAction, 1u);
    EXPECT_EQ(back.depthAttachment.loadAction, 2u);
    EXPECT_EQ(back.depthAttachment.storeAction, 0u);
    EXPECT_FLOAT_EQ(back.depthClear(), 0.25f);
    EXPECT_EQ(back.stencilAttachment.clearValue, 7u);
    EXPECT_EQ(back.stencilAttachment.storeAction, 1u);

    // The layers a framebuffer draws into reach their attachments.
    FramebufferDesc layered = framebuffer->desc();
    // Three different numbers, so that a slice put on the wrong attachment shows. Depth and
    // stencil share one texture here and still keep slices of their own.
    layered.colorSlices[0] = 2;
    layered.depthSlice = 3;
    layered.stencilSlice = 1;
    const auto sliced = makeMetalRenderPassDescriptor(pass, *device->createFramebuffer(layered));
    EXPECT_EQ(sliced.colorAttachments[0].slice, 2u);
    EXPECT_EQ(sliced.depthAttachment.slice, 3u);
    EXPECT_EQ(sliced.stencilAttachment.slice, 1u);
    // The descriptor made before the slices were set still reads 0, as the render target's own
    // framebuffer names no layer.
    EXPECT_EQ(metal.colorAttachments[0].slice, 0u);

    // Multisampled: drawn into the twin, always resolved into the given texture, whatever the pass stores;
    // a resolve has no engine store code.
    auto msaa = device->createRenderTarget(16, 16, 80, 0, 2, 0, 4);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    // The three store codes all end in the same Metal action: the samples live in the twin, so
    // without the resolve the given texture would not get the picture. Depth and stencil differ
    // here and resolve only when they are stored, as the test on multisampled targets shows.
    for (uint32_t store : {0u, 1u, 2u}) {
        pass.colorAttachments[0].storeAction = store;
        const auto resolved = makeMetalRenderPassDescriptor(pass, *msaa);
        EXPECT_TRUE(resolved.colorAttachments[0].resolveTexture) << store;
        EXPECT_EQ(resolved.colorAttachments[0].storeAction, mtl::kStoreActionMultisampleResolve) << store;
        EXPECT_EQ(renderPassDescFromMetal(resolved).colorAttachments[0].storeAction, 0u) << store;
    }
}

// A framebuffer's depth and stencil slots get attachments only over formats that hold a depth or a
// stencil; a clear colour reaches the pass only when it clears.
TEST_F(MetalFixture, AttachmentsOnlyOverFormatsThatHoldThem) {
    // 250 and 252 hold a depth, 253 a stencil, 255 and 260 both. 251, 254 and the colour format 80
    // hold neither and must leave both attachments empty, although the framebuffer names a texture
    // in both slots.
    const struct {
        uint32_t format;
        bool depth, stencil;
    } cases[] = {{250, true, false}, {251, false, false}, {252, true, false}, {253, false, true},
                 {254, false, false}, {255, true, true},  {260, true, true},  {80, false, false}};
    for (const auto& c : cases) {
        TextureDesc texture;
        texture.type = 2;
        texture.width = texture.height = 4;
        texture.pixelFormat = c.format;
        texture.usage = 0x5;
        FramebufferDesc desc;
        desc.width = desc.height = 4;
        // The same texture goes into both slots, so the format alone decides which attachment is
        // made. The empty data block makes the texture without initial contents.
        desc.depthTexture = desc.stencilTexture = device->createTextureWithData(texture, MappedBuffer(), 0);
        ASSERT_TRUE(desc.depthTexture) << c.format;
        RenderPassDesc pass;
        pass.depthAttachment.loadAction = pass.stencilAttachment.loadAction = 2;
        const auto metal = makeMetalRenderPassDescriptor(pass, *device->createFramebuffer(desc));
        EXPECT_EQ(metal.depthAttachment.texture != nullptr, c.depth) << c.format;
        EXPECT_EQ(metal.stencilAttachment.texture != nullptr, c.stencil) << c.format;
    }
    auto framebuffer = device->createRenderTarget(4, 4, 80, 0, 2, 0, 1);
    for (uint32_t load : {0u, 1u, 2u}) {
        RenderPassDesc pass;
        pass.colorAttachments[0] = {load, 1, 0, 0, 0xFF000080u};
        const auto color = makeMetalRenderPassDescriptor(pass, *framebuffer).colorAttachments[0].clearColor;
        // What a descriptor holds when nobody writes its clear colour. Loads 0 and 1 must leave it
        // so; load 2 writes red 1.0 and alpha 128 / 255 from the packed 0xFF000080.
        const mtl::ClearColor untouched;
        EXPECT_DOUBLE_EQ(color.red, load == 2 ? 1.0 : untouched.red) << load;
        EXPECT_DOUBLE_EQ(color.alpha, load == 2 ? 128 / 255.0 : untouched.alpha) << load;
    }
}

// A multisampled offscreen target draws depth and stencil into a multisample twin of its depth/stencil
// texture (a pass has one sample count) and resolves into the texture only when the pass stores it.
TEST_F(MetalFixture, MultisampledTargetsDrawDepthIntoATwinAndResolveWhatIsStored) {
    auto framebuffer = device->createRenderTarget(16, 8, 80, 260, 2, 0, 4);
    auto metal = std::static_pointer_cast<MetalFramebuffer>(framebuffer);
    ASSERT_TRUE(metal->multisampleDepth());
    EXPECT_EQ(metal->multisampleDepth()->desc().sampleCount, 4u);
    EXPECT_EQ(metal->multisampleDepth()->desc().pixelFormat, 260u);
    // The native textures behind the one-sample depth texture and its four-sample twin. The rows
    // below compare against these two: drawing goes to the twin, a resolve goes to the single one.
    const auto single = metalTextureOf(*framebuffer->depthStencilAttachment());
    const auto twin = metalTextureOf(*metal->multisampleDepth());
    // Depth and stencil share a texture but are resolved apart: storing depth alone gives depth a
    // resolve target and leaves stencil with don't-care and none, and the other way round. Code 2
    // puts the decision off, which Metal calls an unknown store action, and names no resolve
    // target.
    const struct {
        uint32_t depthStore, stencilStore;
        uint32_t metalDepthStore, metalStencilStore;
        bool depthResolved, stencilResolved;
    } cases[] = {{1, 0, mtl::kStoreActionMultisampleResolve, mtl::kStoreActionDontCare, true, false},
                 {0, 1, mtl::kStoreActionDontCare, mtl::kStoreActionMultisampleResolve, false, true},
                 {2, 2, mtl::kStoreActionUnknown, mtl::kStoreActionUnknown, false, false}};
    for (const auto& c : cases) {
        RenderPassDesc pass;
        pass.depthAttachment.storeAction = c.depthStore;
        pass.stencilAttachment.storeAction = c.stencilStore;
        const mtl::RenderPassDescriptor d = makeMetalRenderPassDescriptor(pass, *framebuffer);
        EXPECT_EQ(d.depthAttachment.texture, twin);
        EXPECT_EQ(d.stencilAttachment.texture, twin);
        EXPECT_EQ(d.depthAttachment.storeAction, c.metalDepthStore) << c.depthStore;
        EXPECT_EQ(d.stencilAttachment.storeAction, c.metalStencilStore) << c.stencilStore;
        EXPECT_EQ(d.depthAttachment.resolveTexture, c.depthResolved ? single : nullptr) << c.depthStore;
        EXPECT_EQ(d.stencilAttachment.resolveTexture, c.stencilResolved ? single : nullptr) << c.stencilStore;
    }
    // With one sample the pass can draw into the depth texture itself, so no second texture is
    // made.
    EXPECT_FALSE(std::static_pointer_cast<MetalFramebuffer>(device->createRenderTarget(16, 8, 80, 260, 2, 0, 1))
                     ->multisampleDepth())
        << "one sample: no twin";
}

TEST_F(MetalFixture, LoadAndStoreActionsTranslateBothWays) {
    // Engine code -> Metal action on every attachment of a pass, and the Metal action read back.
    const struct {
        // One engine number has a meaning as a load and another as a store, so each row gives both
        // Metal actions. Codes above 2, up to 0xFFFFFFFF, must fall to don't-care instead of
        // reaching Metal as they are.
        uint32_t engine;
        uint32_t metalLoad, metalStore;
    } forward[] = {
        {0, mtl::kLoadActionDontCare, mtl::kStoreActionDontCare},
        {1, mtl::kLoadActionLoad, mtl::kStoreActionStore},
        {2, mtl::kLoadActionClear, mtl::kStoreActionUnknown}, // deferred: decided later
        {3, mtl::kLoadActionDontCare, mtl::kStoreActionDontCare},
        {0xFFFFFFFFu, mtl::kLoadActionDontCare, mtl::kStoreActionDontCare},
    };
    auto framebuffer = device->createRenderTarget(8, 8, 80, 260, 2, 0, 1);
    for (const auto& c : forward) {
        RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = pass.depthAttachment.loadAction = pass.stencilAttachment.loadAction = c.engine;
        pass.colorAttachments[0].storeAction = pass.depthAttachment.storeAction = pass.stencilAttachment.storeAction =
            c.engine;
        const mtl::RenderPassDescriptor metal = makeMetalRenderPassDescriptor(pass, *framebuffer);
        for (const auto* a : {&metal.colorAttachments[0], &metal.depthAttachment, &metal.stencilAttachment}) {
            EXPECT_EQ(a->loadAction, c.metalLoad) << c.engine;
            EXPECT_EQ(a->storeAction, c.metalStore) << c.engine;
        }
        const RenderPassDesc back = renderPassDescFromMetal(metal);
        // Codes 0 to 2 survive the round trip. A 3 went out as don't-care, and don't-care reads
        // back as 0, so the original number is gone.
        const uint32_t kept = c.engine <= 2 ? c.engine : 0;
        EXPECT_EQ(back.colorAttachments[0].storeAction, kept) << c.engine;
        EXPECT_EQ(back.depthAttachment.storeAction, kept) << c.engine;
        EXPECT_EQ(back.stencilAttachment.loadAction, kept) << c.engine;
    }
    // Metal actions without an engine code read back as 0.
    const struct {
        // The same raw number is put into the load and the store field. That is why multisample
        // resolve gives a load of 2: its number as a store action is the number of clear as a load
        // action. Read as a store it has no engine code and gives 0.
        uint32_t metal;
        uint32_t load, store;
    } reverse[] = {
        {mtl::kStoreActionMultisampleResolve, 2, 0},
        {mtl::kStoreActionStoreAndMultisampleResolve, 0, 0},
        {mtl::kStoreActionUnknown, 0, 2},
        {mtl::kStoreActionCustomSampleDepthStore, 0, 0},
        {99, 0, 0},
    };
    for (const auto& c : reverse) {
        // The reverse translation works on a bare descriptor: no attachment needs a texture for
        // its actions to be read.
        mtl::RenderPassDescriptor metal;
        metal.colorAttachments[0].loadAction = c.metal;
        metal.colorAttachments[0].storeAction = c.metal;
        const RenderPassDesc back = renderPassDescFromMetal(metal);
        EXPECT_EQ(back.colorAttachments[0].loadAction, c.load) << c.metal;
        EXPECT_EQ(back.colorAttachments[0].storeAction, c.store) << c.metal;
    }
}

TEST_F(MetalFixture, RenderTargetsPlaceDepthAndStencilByFormat) {
    const struct {
        uint32_t format;
        bool depth, stencil;
    } cases[] = {{252, true, false}, {253, false, true}, {260, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        auto framebuffer = device->createRenderTarget(8, 8, 80, c.format, 2, 0, 1);
        EXPECT_EQ(framebuffer->desc().depthTexture != nullptr, c.depth) << c.format;
        EXPECT_EQ(framebuffer->desc().stencilTexture != nullptr, c.stencil) << c.format;
        // A combined format is one texture in both slots, not two, so depth and stencil of 260
        // share their memory.
        if (c.depth && c.stencil) {
            EXPECT_EQ(framebuffer->desc().depthTexture, framebuffer->desc().stencilTexture);
        }
        // Every attachment is a 2D Metal texture (type 0 would be a 1D one).
        for (const auto& texture : {framebuffer->colorAttachment(0), framebuffer->depthStencilAttachment()}) {
            // Format 0 gives no depth-stencil attachment, so a null pointer is expected here and
            // skipped.
            if (texture) {
                EXPECT_EQ(metalTextureOf(*texture)->descriptor().textureType, 2u) << c.format;
            }
        }
    }
    // Memoryless depth only when the device has it; mip chains by flag 0x2.
    auto memoryless = device->createRenderTarget(64, 16, 80, 252, 2, 0x6, 1);
    // Flags 0x6 ask for mip levels (0x2) and memoryless depth (0x4) together; storage 3 is the
    // memoryless code. The colour texture of 64 x 16 gets 4 levels, down to 8 x 2, not the 7 that
    // a full chain would have.
    EXPECT_EQ(memoryless->desc().depthTexture->desc().storage, 3u);
    EXPECT_EQ(memoryless->colorAttachment(0)->desc().mipLevels, 4u);
    EXPECT_EQ(memoryless->flags(), 0x6u);
    // With no family the device has no memoryless storage. The flag is then not an error: the
    // depth texture is made with private storage, code 2.
    recording->setFamilies({});
    EXPECT_EQ(device->createRenderTarget(8, 8, 80, 252, 2, 0x4, 1)->desc().depthTexture->desc().storage, 2u);
}

// Shared textures take their levels from the CPU; private ones through a shared twin and one blit per
// level on the upload queue, complete when the call returns.
TEST_F(MetalFixture, PrivateTexturesAreFilledThroughABlitFromASharedTwin) {
    // Counting bytes let each position tell its origin. Level 0 takes 4 x 4 x 4 = 64 bytes, so
    // level 1 has to begin with the value 64.
    std::vector<uint8_t> bytes(80); // 4 x 4 and 2 x 2 of RGBA8
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    MappedBuffer data = MappedBuffer::createAnonymous(bytes.size());
    std::memcpy(data.data(), bytes.data(), bytes.size());
    for (const uint32_t storage : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "storage " << storage);
        TextureDesc desc;
        desc.width = desc.height = 4;
        desc.mipLevels = 2;
        desc.storage = storage;
        recording->clearCalls();
        std::shared_ptr<GpuTexture> texture;
        EXPECT_EQ(test::errorsDuring([&] { texture = device->createTextureWithData(desc, data, 0); }), 0);
        ASSERT_TRUE(texture);
        std::vector<std::vector<mtl::Argument>> copies;
        int commits = 0;
        // Reduces the log to the texture copies and the number of commits. A call name with
        // "error" in it would be a failure that the recording device logged itself.
        for (const mtl::Call& call : recording->calls()) {
            if (call.name.find("copyTextureToTexture") != std::string::npos) copies.push_back(call.arguments);
            if (call.name == "commandBuffer.commit") ++commits;
            EXPECT_EQ(call.name.find("error"), std::string::npos) << call.name;
        }
        if (storage == 2) {
            // {source level, x, y, width, height, destination level, x, y, source slice, destination slice}
            ASSERT_EQ(copies.size(), 2u);
            // Level 0 is copied whole at 4 x 4 and level 1 at 2 x 2, both from origin 0 to origin
            // 0. The two copies share one command buffer, hence the single commit.
            EXPECT_EQ(copies[0], (std::vector<mtl::Argument>{0, 0, 0, 4, 4, 0, 0, 0, 0, 0}));
            EXPECT_EQ(copies[1], (std::vector<mtl::Argument>{1, 0, 0, 2, 2, 1, 0, 0, 0, 0}));
            EXPECT_EQ(commits, 1);
        } else {
            // Shared storage is written by the CPU, so neither a copy nor a commit may appear.
            EXPECT_TRUE(copies.empty());
            EXPECT_EQ(commits, 0);
        }
        EXPECT_EQ(metalTextureOf(*texture)->descriptor().storageMode,
                  storage == 2 ? mtl::StorageMode::kPrivate : mtl::StorageMode::kShared);
        std::vector<uint8_t> level1(16);
        // No wait comes before this read. The creating call has to have waited for its blit
        // itself, or a private texture could still be empty here. The arguments ask for level 1, 2
        // x 2 pixels with 8 bytes a row.
        ASSERT_TRUE(metalTextureOf(*texture)->getBytes(level1.data(), 16, 8, 0, 0, 2, 2, 1));
        EXPECT_EQ(level1, std::vector<uint8_t>(bytes.begin() + 64, bytes.end())) << "there when the call returns";
    }
}

// The formats Metal lacks become R8 / RG8, usage keeps its three Metal bits, and a wrapped texture reads
// its storage back as the engine's code.
TEST_F(MetalFixture, TextureDescriptionsReachMetalTranslated) {
    // Usage 0xFF comes out as 7, the low three bits. Storage 0 and 1 both become shared memory, so
    // a texture made with 1 reads back as 0: the difference between the two codes does not survive
    // in Metal.
    const struct {
        uint32_t format, usage, storage;
        uint32_t metalFormat, metalUsage, wrappedStorage;
    } cases[] = {{70, 1, 0, 70, 1, 0}, {264, 0xFF, 0, 10, 7, 0}, {263, 5, 1, 10, 5, 0}, {265, 3, 2, 30, 3, 2},
                 {80, 4, 3, 80, 4, 3}};
    for (const auto& c : cases) {
        TextureDesc desc;
        desc.width = desc.height = 8;
        desc.pixelFormat = c.format;
        desc.usage = c.usage;
        desc.storage = c.storage;
        auto texture = device->createTextureWithData(desc, MappedBuffer(), 0);
        ASSERT_TRUE(texture) << c.format;
        const auto native = metalTextureOf(*texture);
        ASSERT_TRUE(native) << c.format;
        EXPECT_EQ(native->descriptor().pixelFormat, c.metalFormat) << c.format;
        EXPECT_EQ(native->descriptor().usage, c.metalUsage) << c.format;
        // Wrapping starts from the native texture alone, so the storage code has to be derived
        // from Metal's mode.
        EXPECT_EQ(wrapPlatformTexture(native)->desc().storage, c.wrappedStorage) << c.format;
    }
}

// Initial data of array slices, cube faces and 3-D layers lands in its own slice, directly or through the
// private texture's staging twin.
TEST_F(MetalFixture, InitialDataFillsEverySliceFaceAndLayer) {
    // The slice count is how many 2 x 2 images the data holds: an array has its length, a cube has
    // 6 faces, an array of 2 cubes has 12, and a 3-D texture has its depth of 4.
    const struct {
        const char* what;
        uint32_t type, arrayLength, depth, slices;
    } shapes[] = {{"2D array", 3, 3, 1, 3}, {"cube", 5, 1, 1, 6}, {"cube array", 6, 2, 1, 12}, {"3-D", 7, 1, 4, 4}};
    for (const auto& shape : shapes) {
        for (const uint32_t storage : {0u, 2u}) {
            TextureDesc desc;
            desc.type = shape.type;
            desc.width = desc.height = 2;
            desc.arrayLength = shape.arrayLength;
            desc.depth = shape.depth;
            desc.storage = storage;
            // 16 bytes a slice, each slice filled with its number + 1.
            MappedBuffer data = MappedBuffer::createAnonymous(16 * shape.slices);
            // Numbers start at 1 because a slice that nobody wrote may well read as zero, which
            // would pass for slice 0.
            for (uint32_t slice = 0; slice < shape.slices; ++slice) {
                std::memset(data.data() + 16 * slice, static_cast<int>(slice + 1), 16);
            }
            std::shared_ptr<GpuTexture> texture;
            EXPECT_EQ(test::errorsDuring([&] { texture = device->createTextureWithData(desc, data, 0); }), 0)
                << shape.what << " storage " << storage;
            ASSERT_TRUE(texture);
            for (uint32_t slice = 0; slice < shape.slices; ++slice) {
                uint8_t texels[16] = {};
                // The last argument picks the slice, face or depth plane. The first and the last
                // byte are compared, so a slice whose end was not written is noticed.
                ASSERT_TRUE(metalTextureOf(*texture)->getBytes(texels, 16, 8, 0, 0, 2, 2, 0, slice)) << shape.what;
                EXPECT_EQ(texels[0], slice + 1) << shape.what << " storage " << storage << " slice " << slice;
                EXPECT_EQ(texels[15], slice + 1) << shape.what << " storage " << storage << " slice " << slice;
            }
        }
    }
}

// Every format the device reports as supported takes its initial data and gives the same bytes back:
// 1-byte alpha, compressed blocks (ETC2, EAC, ASTC) and PVRTC levels among them. The overlay's A8 font
// atlas was refused by the stand-in before it knew those formats.
TEST_F(MetalFixture, EverySupportedFormatTakesItsInitialData) {
    // A wide set of families and system 13, so that many formats are reported as supported. The
    // context is built again because the platform info is given to it at construction.
    recording->setFamilies({1001, 1002, 1003, 1004});
    device = std::make_shared<MetalContext>(recording, MetalPlatformInfo{13});
    int formats = 0;
    // The codes are tried one after another and the device's own answer picks the ones to test. A
    // format newly reported as supported is thus covered without a change here, as long as its
    // code is below 600.
    for (uint32_t format = 0; format < 600; ++format) {
        if (!device->supportsPixelFormat(format)) continue;
        ++formats;
        TextureDesc desc;
        desc.pixelFormat = format;
        desc.width = desc.height = 16;
        const uint64_t size = textureLevelSize(format, 16, 16, 1);
        // A size of 0 would mean that the format is offered without a known layout. The test stops
        // there rather than compare nothing.
        ASSERT_GT(size, 0u) << format;
        MappedBuffer data = MappedBuffer::createAnonymous(size);
        // Since 7 is odd, the pattern takes all 256 byte values before it repeats, so bytes
        // shifted by a few places do not match.
        for (uint64_t i = 0; i < size; ++i) data.data()[i] = static_cast<uint8_t>(i * 7 + 1);
        std::shared_ptr<GpuTexture> texture;
        EXPECT_EQ(test::errorsDuring([&] { texture = device->createTextureWithData(desc, data, 0); }), 0) << format;
        ASSERT_TRUE(texture) << format;
        std::vector<uint8_t> back(size);
        const bool pvrtc = format >= 160 && format <= 167;
        // The pitch is the size of a level one pixel high, which for block formats is one row of
        // blocks. PVRTC data is not laid out in rows, so Metal wants a pitch of 0 for codes 160 to
        // 167.
        const uint32_t pitch = pvrtc ? 0u : static_cast<uint32_t>(textureLevelSize(format, 16, 1, 1));
        ASSERT_TRUE(metalTextureOf(*texture)->getBytes(back.data(), size, pitch, 0, 0, 16, 16, 0)) << format;
        EXPECT_TRUE(std::equal(back.begin(), back.end(), data.data())) << format;
    }
    // Guards against a pass in which nearly all formats were skipped as unsupported.
    EXPECT_GT(formats, 40);
}

TEST_F(MetalFixture, DirectUploadsAreCheckedAgainstTheData) {
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    desc.mipLevels = 2; // 64 + 16 bytes of RGBA8
    std::vector<uint8_t> bytes(80);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    // Levels go up in turn while they fit. With 79 bytes level 0 takes 64 and level 1 would end at
    // 80, so one error is reported and 64 bytes count. With 63 not even level 0 fits and nothing
    // counts. With 64 the data ends exactly where level 1 would start, which is no error.
    const struct {
        size_t length;
        int errors;
        uint64_t uploaded; // what the frame's texture-upload counter grows by: the levels that went
    } cases[] = {{80, 0, 80}, {79, 1, 64}, {64, 0, 64}, {63, 1, 0}, {0, 0, 0}}; // 64: level 0 alone, level 1 later
    for (const auto& c : cases) {
        MappedBuffer data = c.length == 0 ? MappedBuffer() : MappedBuffer::createAnonymous(c.length);
        if (c.length != 0) std::memcpy(data.data(), bytes.data(), c.length);
        std::shared_ptr<GpuTexture> texture;
        // The counter keeps adding up over the rows, so each row compares with the value just
        // before its own call.
        const uint64_t before = device->frameStatistics()->counter(FrameCounter::kTextureUploadBytes);
        EXPECT_EQ(test::errorsDuring([&] { texture = device->createTextureWithData(desc, data, 0); }), c.errors)
            << c.length;
        EXPECT_EQ(device->frameStatistics()->counter(FrameCounter::kTextureUploadBytes) - before, c.uploaded)
            << c.length;
        // A texture comes back in each row: data that is too short is reported but does not stop
        // the creation.
        ASSERT_TRUE(texture);
        if (c.length == 80) {
            std::vector<uint8_t> level1(16);
            ASSERT_TRUE(metalTextureOf(*texture)->getBytes(level1.data(), 16, 8, 0, 0, 2, 2, 1));
            EXPECT_EQ(level1[0], 64) << "level 1 starts after level 0's 64 bytes";
        }
    }
    // A mipmapped 3-D texture is refused whole: nothing is made.
    TextureDesc volume = desc;
    // The two mip levels are still set from the description above; together with the 3-D type they
    // are the refused combination.
    volume.type = 7;
    volume.depth = 4;
    EXPECT_EQ(device->createTextureWithData(volume, MappedBuffer(), 0), nullptr);
    // A mip count of 0 still makes a texture of one level.
    desc.mipLevels = 0;
    auto one = device->createTextureWithData(desc, MappedBuffer(), 0);
    EXPECT_EQ(one->desc().mipLevels, 1u);
    EXPECT_EQ(metalTextureOf(*one)->descriptor().mipmapLevelCount, 1u);
    auto metal = std::static_pointer_cast<MetalTexture>(one);
    // The texture has level 0 alone, so level 1 is refused although 80 bytes would be enough for
    // it.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(metal->uploadLevel(1, bytes.data(), 80, 0, 0)); }), 1);
    // 64 bytes from offset 20 would end at 84, and 80 were given.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(metal->uploadLevel(0, bytes.data(), 80, 20, 0)); }), 1)
        << "offset + level size past the data";
}

TEST_F(MetalFixture, SamplersAreMadeLazilyPerTexture) {
    auto framebuffer = device->createRenderTarget(8, 8, 80, 0, 2, 0, 1);
    auto pass = device->createPassDescription(RenderPassDesc());
    TextureDesc desc;
    desc.width = 2;
    desc.height = 2;
    auto texture = device->createTextureWithData(desc, MappedBuffer(), 0);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto encoder = commandBuffer->renderEncoder(pass, framebuffer);
    ASSERT_TRUE(encoder);
    // Counts over the whole log since it was last cleared, so the numbers below add up: 1 after
    // the first two bindings, 2 after the change of description.
    auto count = [&] {
        int n = 0;
        for (const auto& name : recording->callNames()) n += name == "device.newSamplerState";
        return n;
    };
    EXPECT_EQ(count(), 0) << "no sampler before a texture is bound";
    encoder->setFragmentTexture(texture, 0);
    encoder->setFragmentTexture(texture, 1);
    EXPECT_EQ(count(), 1) << "one sampler per description, reused";
    SamplerDesc linear;
    linear.minFilter = 1;
    texture->setSamplerDesc(linear);
    encoder->setFragmentTexture(texture, 0);
    EXPECT_EQ(count(), 2) << "a new description makes a new sampler";
    // An explicit sampler state for an index wins over the texture's own.
    auto sampler = device->createSampler(linear);
    encoder->setFragmentSamplerState(sampler, 2);
    const int before = count();
    recording->clearCalls();
    // The explicit state was set first at this index. Only the texture call may follow in the log:
    // no sampler is made for the texture, and none is sent, because fragment samplers wait for the
    // draw.
    encoder->setFragmentTexture(texture, 2);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(recording->callNames(), std::vector<std::string>{"render.setFragmentTexture"});
    (void)before;
    encoder->endEncoding();
}

// Fragment samplers reach Metal at the draw: an explicit sampler state wins over the texture's own whatever
// the order of the calls, an unchanged sampler is not sent again, and textures of one description share one
// sampler on a device (another device makes its own).
TEST_F(MetalFixture, FragmentSamplersAreFlushedAtTheDraw) {
    auto library = device->shaderLibrary();
    std::vector<SampledImageBinding> textures;
    RenderPipelineDesc desc;
    desc.vertexFunction = library->functionFromSource({}, {}, "vs", "vertex float4 vs(uint i [[vertex_id]])\n{\n}\n",
                                                      textures, {});
    auto pipeline = device->createRenderPipeline(desc);
    ASSERT_TRUE(pipeline);
    TextureDesc textureDesc;
    textureDesc.width = textureDesc.height = 2;
    auto first = device->createTextureWithData(textureDesc, MappedBuffer(), 0);
    auto second = device->createTextureWithData(textureDesc, MappedBuffer(), 0);
    SamplerDesc linear;
    linear.minFilter = 1;
    auto explicitSampler = device->createSampler(linear);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto encoder = commandBuffer->renderEncoder(device->createPassDescription(RenderPassDesc()),
                                                device->createRenderTarget(8, 8, 80, 0, 2, 0, 1));
    // Without a pipeline the draws below would be dropped, and with them the samplers they flush.
    encoder->setPipelineState(pipeline);
    // {minFilter, index} of each sampler sent, in order.
    const auto samplersSent = [&] {
        std::vector<std::vector<mtl::Argument>> sent;
        for (const auto& call : recording->calls()) {
            if (call.name == "render.setFragmentSamplerState") sent.push_back(call.arguments);
        }
        return sent;
    };
    // The recorded arguments are the sampler's minification filter and the index. The textures
    // keep the default description with filter 0, the explicit state has 1, and -1 stands for no
    // sampler, so one number tells which sampler won.
    const auto sampler = [](int64_t minFilter, int64_t index) { return std::vector<mtl::Argument>{minFilter, index}; };
    recording->clearCalls();
    encoder->setFragmentSamplerState(explicitSampler, 0); // before the texture
    encoder->setFragmentTexture(first, 0);
    encoder->setFragmentTexture(second, 1);
    encoder->setFragmentTexture(first, 2);
    encoder->setFragmentSamplerState(explicitSampler, 2); // after the texture
    EXPECT_TRUE(samplersSent().empty()) << "nothing is sent before a draw";
    encoder->draw(4, 0, 3, 1);
    // Index 0 got the explicit state before its texture and index 2 after it; both send filter 1.
    // Index 1 has only its texture and sends 0. All three go out at the draw, in index order.
    EXPECT_EQ(samplersSent(), (std::vector<std::vector<mtl::Argument>>{sampler(1, 0), sampler(0, 1), sampler(1, 2)}));
    recording->clearCalls();
    // Binding a texture again does not by itself cause a send. What counts is whether the sampler
    // differs from the one Metal already has.
    encoder->setFragmentTexture(second, 1); // same sampler as before
    encoder->draw(4, 0, 3, 1);
    EXPECT_TRUE(samplersSent().empty()) << "an unchanged sampler is not sent again";
    encoder->setFragmentSamplerState(nullptr, 0); // index 0 goes back to its texture's sampler
    encoder->setFragmentTexture(nullptr, 1);      // no texture, no sampler
    encoder->draw(4, 0, 3, 1);
    // Index 0 falls back to its texture's sampler with filter 0, so the texture is remembered
    // while an explicit state covers it. Index 2 did not change and is left out.
    EXPECT_EQ(samplersSent(), (std::vector<std::vector<mtl::Argument>>{sampler(0, 0), sampler(-1, 1)}));
    encoder->endEncoding();

    // The log was last cleared before the second draw, so this covers the rebinding and the fall
    // back to the texture's own sampler. Neither may make a sampler anew.
    int made = 0;
    for (const auto& name : recording->callNames()) made += name == "device.newSamplerState";
    EXPECT_EQ(made, 0) << "the two textures' samplers were made once, before the calls were cleared";
    auto otherRecording = mtl::createRecordingDevice();
    auto other = std::make_shared<MetalContext>(otherRecording, MetalPlatformInfo{});
    auto otherTexture = std::static_pointer_cast<MetalTexture>(other->createTextureWithData(textureDesc, MappedBuffer(), 0));
    // A sampler belongs to the Metal device it was made on, so the texture is asked with its own
    // context's recording. Equal descriptions on two devices must not lead to the same object,
    // while two textures on one device share it.
    auto own = otherTexture->sampler(otherRecording);
    ASSERT_TRUE(own);
    EXPECT_NE(own, std::static_pointer_cast<MetalTexture>(first)->sampler(recording));
    EXPECT_EQ(std::static_pointer_cast<MetalTexture>(second)->sampler(recording),
              std::static_pointer_cast<MetalTexture>(first)->sampler(recording));
    // The fixture shuts down its own context alone, so the second one is closed here.
    other->shutdown();
}

// A vertex texture brings its own sampler to the same vertex index at once; an empty texture unbinds both.
TEST_F(MetalFixture, VertexTexturesBindTheirSamplerAtTheSameIndex) {
    TextureDesc textureDesc;
    textureDesc.width = textureDesc.height = 2;
    auto texture = device->createTextureWithData(textureDesc, MappedBuffer(), 0);
    SamplerDesc linear;
    linear.minFilter = 1;
    texture->setSamplerDesc(linear);
    const std::string label = std::static_pointer_cast<MetalTexture>(texture)->native()->label();
    // Asking for the sampler here also makes it, before the log is cleared. Otherwise its creation
    // would stand in the log among the four calls expected below.
    const int64_t ownMinFilter = std::static_pointer_cast<MetalTexture>(texture)->sampler(recording)->descriptor().minFilter;
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto encoder = commandBuffer->renderEncoder(device->createPassDescription(RenderPassDesc()),
                                                device->createRenderTarget(8, 8, 80, 0, 2, 0, 1));
    recording->clearCalls();
    encoder->setVertexTexture(texture, 3);
    encoder->setVertexTexture(nullptr, 5);
    encoder->setVertexTexture(texture, 16); // outside the stage's indices: nothing
    std::vector<std::pair<std::string, std::vector<mtl::Argument>>> calls;
    for (const auto& call : recording->calls()) calls.emplace_back(call.name, call.arguments);
    // The whole log is compared, so order counts as well: texture, then sampler, at each index.
    // Index 16 must leave no entry. Unlike fragment samplers these go out at once, without a draw.
    const std::vector<std::pair<std::string, std::vector<mtl::Argument>>> expected = {
        {"render.setVertexTexture", {label, int64_t{3}}},
        {"render.setVertexSamplerState", {ownMinFilter, int64_t{3}}},
        {"render.setVertexTexture", {std::string(), int64_t{5}}},
        {"render.setVertexSamplerState", {int64_t{-1}, int64_t{5}}},
    };
    EXPECT_EQ(ownMinFilter, 1);
    EXPECT_EQ(calls, expected);
    encoder->endEncoding();
}

TEST_F(MetalFixture, PipelineValidationChecksInputsByLocationAndName) {
    auto library = std::static_pointer_cast<MetalShaderLibrary>(device->shaderLibrary());
    std::vector<SampledImageBinding> textures;
    // The source declares main0 while the function is asked for as main. Metal's shading language
    // does not allow a function of that name, so the library has to find the renamed one.
    const std::string msl = "#include <metal_stdlib>\nvertex main0_out main0(main0_in in [[stage_in]])\n{\n}\n";
    auto vertex = library->functionFromSource({}, {}, "main", msl, textures, {});
    ASSERT_TRUE(vertex);
    EXPECT_TRUE(vertex->isVertex());
    EXPECT_EQ(std::static_pointer_cast<MetalShaderFunction>(vertex)->source(), msl);
    // The shader's inputs as the validation sees them: a_position at location 0 and a_uv at
    // location 1. They are set by hand, since the short source text does not declare its input
    // struct.
    vertex->setReflection({}, 0, nullptr, {}, {{"a_position", 3, 0}, {"a_uv", 2, 1}}, {}, {});

    // Builds a layout from pairs of location and name. Formats and strides stay at their defaults,
    // because these cases are about location and name alone.
    auto layout = [](std::vector<std::pair<uint32_t, std::string>> attributes, uint32_t buffer) {
        VertexLayout out;
        out.bufferIndex = buffer;
        for (auto& [location, name] : attributes) {
            VertexAttribute attribute;
            attribute.location = location;
            attribute.name = name;
            out.attributes.push_back(attribute);
        }
        return out;
    };
    // An input is found by its location and its name is then compared. In the fourth row location
    // 0 is found in the first layout as a_normal; that decides, and the right name in the second
    // layout comes too late. Inputs may be spread over several layouts, but all of them must be
    // found.
    const struct {
        const char* what;
        std::vector<VertexLayout> layouts;
        bool vertexFunction;
        bool valid;
    } cases[] = {
        {"all inputs found", {layout({{0, "a_position"}, {1, "a_uv"}}, 0)}, true, true},
        {"split over layouts", {layout({{0, "a_position"}}, 0), layout({{1, "a_uv"}}, 1)}, true, true},
        {"wrong name at 0", {layout({{0, "a_normal"}, {1, "a_uv"}}, 0)}, true, false},
        {"a later layout does not mend a wrong name",
         {layout({{0, "a_normal"}, {1, "a_uv"}}, 0), layout({{0, "a_position"}}, 1)}, true, false},
        {"missing location 1", {layout({{0, "a_position"}}, 0)}, true, false},
        {"no vertex function", {layout({{0, "a_position"}, {1, "a_uv"}}, 0)}, false, false},
    };
    for (const auto& c : cases) {
        RenderPipelineDesc desc;
        desc.vertexLayouts = c.layouts;
        if (c.vertexFunction) desc.vertexFunction = vertex;
        desc.colorAttachments[0].pixelFormat = 80;
        // The check on its own and the creation of the pipeline must give the same answer in each
        // row.
        EXPECT_EQ(validatePipelineDesc(desc), c.valid) << c.what;
        EXPECT_EQ(device->createRenderPipeline(desc) != nullptr, c.valid) << c.what;
    }
    // The description is the valid one of the first row, so the refusal can only come from the
    // injected platform failure.
    recording->injectFailure(mtl::Failure::kPipeline);
    RenderPipelineDesc desc;
    desc.vertexFunction = vertex;
    desc.vertexLayouts = {layout({{0, "a_position"}, {1, "a_uv"}}, 0)};
    EXPECT_FALSE(device->createRenderPipeline(desc)) << "the platform's refusal gives no pipeline";
    EXPECT_FALSE(library->functionFromSource({}, {}, "absent", msl, textures, {}));
}

TEST(MetalTables, LanguageVersionFallsToTheRowsTheSystemAllows) {
    // A version holds the major number in the upper 16 bits and the minor in the lower: 0x20001 is
    // 2.1. The system caps the level, so 220 gives 2.2 on 13, 2.1 on 12 and 1.2 on 10. A newer
    // system does not raise it: 110 stays 1.1 on 13. Function constants come with 1.2, and the 1.1
    // rows lack them.
    const struct {
        uint32_t level, osMajor, version;
        bool constants;
    } cases[] = {
        {220, 13, 0x20002, true}, {220, 12, 0x20001, true}, {220, 10, 0x10002, true}, {220, 9, 0x10001, false},
        {210, 13, 0x20001, true}, {200, 11, 0x20000, true}, {200, 10, 0x10002, true}, {120, 10, 0x10002, true},
        {120, 9, 0x10001, false}, {110, 13, 0x10001, false}, {0, 13, 0x10001, false},
    };
    for (const auto& c : cases) {
        const MetalLanguageChoice choice = metalLanguageVersion(c.level, c.osMajor);
        EXPECT_EQ(choice.version, c.version) << c.level << " on " << c.osMajor;
        EXPECT_EQ(choice.functionConstants, c.constants) << c.level << " on " << c.osMajor;
    }
}

// Searches from the newest call back for the last library compiled from source and returns its
// language argument, or 0 when there was none. That argument is the second one and must be an
// integer, because std::get throws when the variant holds another type.
uint32_t metalTestLanguageOf(const std::vector<mtl::Call>& calls) {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->name == "device.newLibraryWithSource" && it->arguments.size() > 1) {
            return static_cast<uint32_t>(std::get<int64_t>(it->arguments[1]));
        }
    }
    return 0;
}

TEST_F(MetalFixture, CompiledLibrariesTakeTheirConstantsAsMetalFunctionConstants) {
    auto library = std::static_pointer_cast<MetalShaderLibrary>(device->shaderLibrary());
    // The first four letters make the recording device take this text for a compiled library.
    // Further down the same bytes without them are refused.
    const std::string msl = "MTLB#include <metal_stdlib>\nfragment float4 tint_frag()\n{\n}\n";
    const auto* bytes = reinterpret_cast<const uint8_t*>(msl.data());
    // Seven types, one constant each, with values that show narrowing: the 64-bit integers have
    // bits above the lower 32, and the last value is a double.
    ShaderConstantMap constants{{1, makeShaderConstant(true)},
                                {2, makeShaderConstant(int32_t{-5})},
                                {3, makeShaderConstant(uint32_t{7})},
                                {4, makeShaderConstant(int64_t{0x100000002LL})},
                                {5, makeShaderConstant(uint64_t{0x300000004ULL})},
                                {6, makeShaderConstant(1.5f)},
                                {7, makeShaderConstant(2.25)}};
    std::vector<SampledImageBinding> textures;
    SourceIdentity identity;
    auto function = library->functionFromLibraryData({}, "tint_frag", bytes, msl.size(), textures, {}, constants,
                                                     identity);
    ASSERT_TRUE(function);
    EXPECT_TRUE(function->isFragment());
    EXPECT_FALSE(function->isVertex());
    // The function keeps the engine's constants as they were given, 64-bit values included; the
    // narrowing is confined to the native copy.
    EXPECT_EQ(function->constants(), constants);
    const auto& values = std::static_pointer_cast<MetalShaderFunction>(function)->native()->constantValues().values;
    ASSERT_EQ(values.size(), 7u);
    // The native values are 32 bits wide. 0x100000002 keeps its low half, 2, under the int type,
    // and 0x300000004 becomes 4 as unsigned. The double 2.25 goes as the float 0x40100000, under
    // the same type 3 as 1.5, and -5 is 0xFFFFFFFB in two's complement.
    const struct {
        uint32_t dataType;
        uint32_t low; // the 4 value bytes (a bool uses the first)
    } expected[] = {{53, 1}, {29, 0xFFFFFFFBu}, {33, 7}, {29, 2}, {33, 4}, {3, 0x3FC00000u}, {3, 0x40100000u}};
    for (size_t i = 0; i < values.size(); ++i) {
        // All four bytes are compared, so the three behind a bool have to be zero: true must read
        // as exactly 1. The indices are expected in ascending order, 1 to 7.
        uint32_t low = 0;
        std::memcpy(&low, values[i].bytes.data(), 4);
        EXPECT_EQ(values[i].index, i + 1);
        EXPECT_EQ(values[i].dataType, expected[i].dataType) << i;
        EXPECT_EQ(low, expected[i].low) << i;
    }

    ShaderConstantMap invalid = constants;
    ShaderConstantValue bad = makeShaderConstant(int32_t{1});
    // The type of a constant sits at byte 8, behind eight value bytes. One constant of an unknown
    // type makes the whole function fail; it is not just left out.
    bad[8] = 9; // type 9
    invalid[3] = bad;
    EXPECT_FALSE(library->functionFromLibraryData({}, "tint_frag", bytes, msl.size(), textures, {}, invalid, identity));
    int errors = test::errorsDuring([&] {
        EXPECT_FALSE(library->functionFromLibraryData({}, "tint_frag", bytes + 4, msl.size() - 4, textures, {},
                                                      constants, identity));
        EXPECT_FALSE(library->functionFromLibraryData({}, "absent_frag", bytes, msl.size(), textures, {}, {},
                                                      identity));
    });
    EXPECT_EQ(errors, 2); // a refused library, a missing function
}

TEST(MetalShaderSources, OlderSystemsCompileTextWithTheConstantsWrittenIn) {
    // The marker is the place in a shader's text where constants are written in. It is asked for
    // rather than spelled out, so the test follows if the text changes.
    const std::string marker = glslConstantTextFormat().marker;
    const std::string msl = "#include <metal_stdlib>\n" + marker + "vertex float4 quad_vert()\n{\n}\n";
    const struct {
        uint32_t osMajor;
        uint32_t language;
    } cases[] = {{9, 0x10001}, {13, 0x10002}};
    // Both rows need a context of their own, because the system version is fixed when the context
    // is built.
    for (const auto& c : cases) {
        auto recording = mtl::createRecordingDevice();
        auto device = std::make_shared<MetalContext>(recording, MetalPlatformInfo{c.osMajor});
        auto library = std::static_pointer_cast<MetalShaderLibrary>(device->shaderLibrary());
        std::vector<SampledImageBinding> textures;
        SourceIdentity identity;
        const ShaderConstantMap constants{{12, makeShaderConstant(uint32_t{3})}};
        std::shared_ptr<ShaderFunction> function;
        if (c.osMajor < 10) { // level 110: the "library data" is text
            function = library->functionFromLibraryData({}, "quad_vert", reinterpret_cast<const uint8_t*>(msl.data()),
                                                        msl.size(), textures, {}, constants, identity);
            const std::string text = std::static_pointer_cast<MetalShaderFunction>(function)->source();
            // The constant is written directly before the marker, with a u behind the number
            // because it is unsigned. The length in the identity must then be that of the finished
            // text, not of the text handed in.
            EXPECT_NE(text.find("QL_CONSTANT_12 3u\n" + marker), std::string::npos) << text;
            EXPECT_EQ(identity.length, text.size());
        } else {
            // System 13 compiles this text as 1.2 and not as the newest version it knows, since
            // the language limit the device reports there is 120.
            function = library->functionFromSource({}, {}, "quad_vert", msl, textures, constants);
        }
        ASSERT_TRUE(function) << c.osMajor;
        EXPECT_TRUE(function->isVertex());
        EXPECT_EQ(metalTestLanguageOf(recording->calls()), c.language) << c.osMajor;
        // On 1.1 the function is looked up without constant values.
        EXPECT_TRUE(std::static_pointer_cast<MetalShaderFunction>(function)->native()->constantValues().values.empty());
        device->shutdown();
    }
}

TEST_F(MetalFixture, CompletionHandlersRunOnTheGpuThreadAndIdleWaitsForRegisteredQueues) {
    auto queue = device->newCommandQueue();
    // Queues made this way are registered with the device, which is how waitUntilIdle finds them
    // later.
    EXPECT_EQ(device->registeredQueueCount(), 1u);
    // With the GPU stopped the four committed buffers cannot finish, so the counts of 0 completed
    // and 4 in flight are certain and not a race.
    recording->pauseGpu();
    std::atomic<int> completed{0};
    // One waiter serves all four buffers and gets a signal from each, which is why it is waited on
    // four times below. Those waits have a limit, so a lost signal fails the test instead of
    // hanging it.
    auto waiter = std::make_shared<CommandWaiter>();
    std::vector<std::shared_ptr<CommandBuffer>> buffers;
    for (int n = 0; n < 4; ++n) {
        auto commandBuffer = queue->commandBuffer();
        commandBuffer->addCompletedHandler([&completed] { completed.fetch_add(1); });
        commandBuffer->addWaiter(waiter);
        commandBuffer->commit();
        buffers.push_back(commandBuffer);
    }
    EXPECT_EQ(completed.load(), 0);
    EXPECT_EQ(std::static_pointer_cast<MetalCommandQueue>(queue)->inFlightCount(), 4u);
    // The times have to be queued before the GPU goes on, because the first buffer to run takes
    // them: 1.004 - 1.0 gives the 0.004 expected of buffers[0].
    recording->queueGpuTimes(1.0, 1.004);
    recording->resumeGpu();
    // Must come after the GPU is resumed, as paused work would not drain. The handlers have run by
    // the time it returns, so the count is already 4 without further waiting.
    device->waitUntilIdle();
    EXPECT_EQ(completed.load(), 4);
    EXPECT_EQ(std::static_pointer_cast<MetalCommandQueue>(queue)->inFlightCount(), 0u);
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(waiter->wait(1000));
    EXPECT_NEAR(std::static_pointer_cast<MetalCommandBuffer>(buffers[0])->gpuTime(), 0.004, 1e-9);

    // A failed command buffer still completes, and says so.
    recording->injectFailure(mtl::Failure::kCommandBuffer);
    auto failing = std::static_pointer_cast<MetalCommandBuffer>(queue->commandBuffer());
    // The wait is inside the counted block as well, so that an error reported only when the work
    // ends is still counted.
    EXPECT_EQ(test::errorsDuring([&] {
                  failing->commit();
                  failing->waitUntilCompleted();
              }),
              1);
    EXPECT_TRUE(failing->failed());
    // The test gives up its queue and its command buffers alike, since the queue can leave the
    // device's register only when its last holder is gone.
    queue.reset();
    buffers.clear();
    failing.reset();
    // The GPU thread runs completion handlers after the completion signal, so it may drop the last
    // reference to the queue a moment after the waits above return.
    for (int n = 0; n < 200 && device->registeredQueueCount() != 0; ++n) {
        // 200 rounds of 5 ms allow about a second. The loop ends as soon as the count is 0, and
        // the check after it decides.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(device->registeredQueueCount(), 0u);
}

// A wrapped buffer is a Metal buffer over the block's own memory: writes through either side are seen by
// the other, and the memory lives until both the buffer and a command buffer still holding the Metal buffer
// have let go. Read-only blocks are copied.
TEST_F(MetalFixture, WrappedBuffersShareTheBlocksMemoryAndKeepItAlive) {
    // The array deleter is needed because the memory comes from new[], while a shared_ptr to plain
    // uint8_t would free it with delete.
    auto memory = std::shared_ptr<uint8_t>(new uint8_t[64](), std::default_delete<uint8_t[]>());
    // Watches the memory without owning it, so the test can see when it is freed.
    std::weak_ptr<uint8_t> watch = memory;
    auto buffer = std::static_pointer_cast<MetalWrappedBuffer>(
        device->wrapBuffer(MappedBuffer(nullptr, memory, 64, false, false), 0, 0));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->length(), 64u);
    EXPECT_EQ(buffer->native()->contents(), memory.get()) << "no copy";
    // Written through the block's own pointer after the wrapping and read through the buffer. A
    // copy made at wrapping time would still show 0.
    memory.get()[3] = 0x5A;
    EXPECT_EQ(buffer->map(0, 0, 1)[3], 0x5A);
    buffer->unmap();
    // Plays the part of a command buffer that has not finished. The block's pointer and the
    // wrapper are dropped next, and this reference alone must keep the memory; when it goes too,
    // the memory is freed at once.
    std::shared_ptr<mtl::Buffer> heldByGpuWork = buffer->native();
    memory.reset();
    buffer.reset();
    EXPECT_FALSE(watch.expired()) << "the Metal buffer still holds the memory";
    heldByGpuWork.reset();
    EXPECT_TRUE(watch.expired()) << "released with the last holder";

    // The fourth constructor argument marks this block as read-only. Its Metal buffer must have
    // memory of its own, so the two addresses are expected to differ.
    auto constant = std::shared_ptr<uint8_t>(new uint8_t[16](), std::default_delete<uint8_t[]>());
    auto copied = std::static_pointer_cast<MetalWrappedBuffer>(
        device->wrapBuffer(MappedBuffer(nullptr, constant, 16, true, false), 0, 0));
    ASSERT_TRUE(copied);
    EXPECT_NE(copied->native()->contents(), constant.get()) << "a read-only block is copied";
    // An empty block has nothing to wrap: one error and a null buffer.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(device->wrapBuffer(MappedBuffer(), 0, 0)); }), 1);
}

// Streaming memory wrapped for the GPU signals its owner only when the last holder lets go: the Metal buffer
// of work still in flight keeps it after the block and the wrapper are gone. A command buffer can carry the
// same signal as its completion handler.
TEST_F(MetalFixture, WrappedStreamingMemorySignalsWhenFinallyReleased) {
    auto semaphore = std::make_shared<CountingSemaphore>();
    auto wrapped = std::static_pointer_cast<MetalWrappedBuffer>(
        device->wrapBuffer(MappedBuffer::withReleaseSignal(std::make_unique<float[]>(16), 16, semaphore), 0, 0));
    ASSERT_TRUE(wrapped);
    // Becomes the last holder. With the wrapper gone the count is still 0, which shows that the
    // signal waits for the Metal buffer and not for the wrapper.
    std::shared_ptr<mtl::Buffer> heldByGpuWork = wrapped->native();
    wrapped.reset();
    EXPECT_EQ(semaphore->count(), 0u);
    heldByGpuWork.reset();
    EXPECT_TRUE(semaphore->waitFor(1000)) << "signalled with the last holder";
    // The successful wait used up one signal, so 0 here means that there was exactly one.
    EXPECT_EQ(semaphore->count(), 0u);

    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    // No memory is involved here: the handler gives the signal once the command buffer has
    // completed. That happens on the GPU thread, so the test waits for it with a time limit.
    commandBuffer->addCompletedHandler(releaseSignalHandler(semaphore));
    commandBuffer->commit();
    EXPECT_TRUE(semaphore->waitFor(5000)) << "signalled when the command buffer completed";
}

// Textures and buffers, wrapped ones included, are in the device's live totals while they hold native
// objects, and leave them once.
TEST_F(MetalFixture, MemoryIsCountedWhileNativeObjectsLive) {
    FrameStatistics& stats = *device->frameStatistics();
    // Totals are compared with their values at the start, because the device may already hold
    // textures or buffers of its own.
    const uint64_t textures = stats.total(FrameTotal::kTextureBytes);
    const uint64_t buffers = stats.total(FrameTotal::kBufferBytes);
    TextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    auto texture = device->createTextureWithData(desc, MappedBuffer(), 0);
    ASSERT_TRUE(texture);
    EXPECT_EQ(stats.total(FrameTotal::kTextureBytes), textures + texture->byteSize());
    auto buffer = device->createBuffer(512, 0, 0);
    auto memory = std::shared_ptr<uint8_t>(new uint8_t[64](), std::default_delete<uint8_t[]>());
    auto wrapped = device->wrapBuffer(MappedBuffer(nullptr, memory, 64, false, false), 0, 0);
    // The wrapped block counts its 64 bytes like a created buffer, although the memory came from
    // the caller.
    EXPECT_EQ(stats.total(FrameTotal::kBufferBytes), buffers + 512 + 64);
    // Released twice on purpose. The first call takes the bytes out of the total; the second, and
    // the destruction further down, must take out nothing more, or the total would fall below its
    // start value.
    texture->releaseNative();
    texture->releaseNative();
    EXPECT_EQ(stats.total(FrameTotal::kTextureBytes), textures);
    texture.reset();
    buffer.reset();
    wrapped.reset();
    EXPECT_EQ(stats.total(FrameTotal::kTextureBytes), textures);
    EXPECT_EQ(stats.total(FrameTotal::kBufferBytes), buffers);
}

TEST_F(MetalFixture, BuffersMoveRealBytes) {
    std::vector<uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    MappedBuffer data = MappedBuffer::createAnonymous(bytes.size());
    std::memcpy(data.data(), bytes.data(), bytes.size());

    const uint64_t totalBefore = device->frameStatistics()->total(FrameTotal::kBufferBytes);
    // Storage 2 is private, so the data goes through a temporary staging buffer. The total must
    // then show 256 bytes more and not 512, which means the temporary one has to be released by
    // the time the call returns.
    auto privateBuffer = device->createBufferWithData(data, 2, 0);
    // The private buffer counts while it lives; its staging copy is gone again.
    EXPECT_EQ(device->frameStatistics()->total(FrameTotal::kBufferBytes), totalBefore + 256) << "staging released";
    EXPECT_EQ(privateBuffer->map(0, 0, 1), nullptr) << "private storage has no CPU contents";
    auto shared = device->createBuffer(256, 0, 0);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto blit = commandBuffer->blitEncoder();
    blit->copyBufferToBuffer(privateBuffer, 16, shared, 0, 64);
    // 64 bytes from offset 250 would end at 314 in a buffer of 256. The copy is refused with one
    // error and the encoder stays usable, so the valid copy before it still arrives.
    EXPECT_EQ(test::errorsDuring([&] { blit->copyBufferToBuffer(privateBuffer, 250, shared, 0, 64); }), 1);
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    const uint8_t* mapped = shared->map(0, 64, 1);
    ASSERT_NE(mapped, nullptr);
    // The copy started at source offset 16, so the shared buffer has to begin with the value 16.
    EXPECT_EQ(std::memcmp(mapped, bytes.data() + 16, 64), 0);
    shared->unmap();

    // Mapped writes are there for the GPU; the write counts as a content change.
    const uint32_t version = shared->contentVersion();
    // The mapping returns a pointer to the requested offset, so these 8 bytes land at 8 to 15 of
    // the buffer. The native contents at 8 confirm it below.
    std::memset(shared->map(8, 8, 2), 0xAB, 8);
    shared->unmap();
    EXPECT_EQ(shared->contentVersion(), version + 1);
    EXPECT_EQ(std::static_pointer_cast<MetalBuffer>(shared)->native()->contents()[8], 0xAB);
}

// Read-write (0) and write (2) mappings count as content changes when they end; read mappings (1) do not.
// A private buffer takes an upload through a staging copy on the main queue: the bytes arrive at the
// offset and the contents count as changed.
TEST_F(MetalFixture, PrivateUploadsGoThroughAStagingCopy) {
    // Values start at 1, so none of the bytes that should arrive equals the zero of untouched
    // memory.
    std::vector<uint8_t> bytes(32);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    MappedBuffer data = MappedBuffer::createAnonymous(bytes.size());
    std::memcpy(data.data(), bytes.data(), bytes.size());
    auto previous = currentDevice();
    // The upload call has no parameter for a device, so the fixture's is made the current one for
    // the length of the test. The previous one is put back at the end, as the setting is global
    // and would outlive the fixture.
    setCurrentDevice(device);
    auto target = device->createBuffer(64, 2, 0);
    ASSERT_TRUE(target);
    const uint32_t version = target->contentVersion();
    // 32 bytes from offset 8 end at 40, inside the 64 of the buffer. The version has to grow, but
    // the test does not ask by how much.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(target->upload(data, 8)); }), 0);
    EXPECT_GT(target->contentVersion(), version);
    // The bytes arrived: read them back through a shared buffer.
    auto shared = device->createBuffer(64, 0, 0);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto blit = commandBuffer->blitEncoder();
    // A private buffer cannot be mapped, so its contents travel through a shared one, read from
    // offset 8 where the upload put them.
    blit->copyBufferToBuffer(target, 8, shared, 0, 32);
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    const uint8_t* mapped = shared->map(0, 32, 1);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, bytes.data(), 32), 0);
    shared->unmap();
    setCurrentDevice(previous);
}

TEST_F(MetalFixture, MappingsThatCouldWriteCountAsChanges) {
    for (const uint32_t storage : {0u, 1u}) {
        auto buffer = device->createBuffer(64, storage, 0);
        ASSERT_TRUE(buffer);
        // Pairs of access code and expected growth. Nothing is written through the pointer, so the
        // access code alone decides: 0 and 2 could have written and count once, 1 does not count.
        for (const auto& [access, changes] : {std::pair<uint32_t, uint32_t>{0, 1}, {1, 0}, {2, 1}}) {
            const uint32_t before = buffer->contentVersion();
            ASSERT_NE(buffer->map(0, 0, access), nullptr);
            buffer->unmap();
            EXPECT_EQ(buffer->contentVersion() - before, changes) << "storage " << storage << ", access " << access;
        }
    }
}

TEST_F(MetalFixture, EncodersTranslateDrawsAndDropUnsafeOnes) {
    auto framebuffer = device->createRenderTarget(100, 50, 80, 0, 2, 0, 1);
    auto pass = device->createPassDescription(RenderPassDesc());
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto encoder = commandBuffer->renderEncoder(pass, framebuffer);
    ASSERT_TRUE(encoder);
    auto index = device->createBuffer(12, 0, 0);
    recording->clearCalls();
    encoder->draw(4, 0, 3, 1); // no pipeline yet: dropped
    // On the 100 x 50 target the right and lower edges are cut: x runs from 0 to 100 and y from 40
    // to 50, which gives the recorded 0, 40, 100, 10.
    encoder->setScissorRect(-10, 40, 500, 500);
    // Seven 16-bit indices need 14 bytes and the buffer has 12, which is an error once a pipeline
    // is set. The missing pipeline is looked at first and drops the draw without a report.
    EXPECT_EQ(test::errorsDuring([&] { encoder->drawIndexed(4, 7, 0, index, 0, 1); }), 0) << "no pipeline: dropped";
    encoder->popDebugGroup(); // unbalanced: dropped
    encoder->endEncoding();
    encoder->draw(4, 0, 3, 1); // after the end: dropped
    const auto calls = recording->calls();
    // Six calls were made on the encoder and two may arrive. The exact count is what proves that
    // the others were dropped.
    ASSERT_EQ(calls.size(), 2u) << calls.back().name;
    EXPECT_EQ(calls[0].name, "render.setScissorRect");
    EXPECT_EQ(calls[0].arguments,
              (std::vector<mtl::Argument>{int64_t{0}, int64_t{40}, int64_t{100}, int64_t{10}}));
    EXPECT_EQ(calls[1].name, "render.endEncoding");
    // The pass counts even though nothing was drawn in it.
    EXPECT_EQ(commandBuffer->counter(FrameCounter::kRenderPasses), 1u);
}

TEST_F(MetalFixture, IndexedDrawsMustFitTheirIndexBuffer) {
    auto library = device->shaderLibrary();
    std::vector<SampledImageBinding> textures;
    auto vertex = library->functionFromSource({}, {}, "vs", "vertex float4 vs(uint i [[vertex_id]])\n{\n}\n",
                                              textures, {});
    RenderPipelineDesc desc;
    desc.vertexFunction = vertex;
    auto pipeline = device->createRenderPipeline(desc);
    ASSERT_TRUE(pipeline);
    auto framebuffer = device->createRenderTarget(8, 8, 80, 0, 2, 0, 1);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto encoder = commandBuffer->renderEncoder(device->createPassDescription(RenderPassDesc()), framebuffer);
    // Lets the draws get past the pipeline check, so that the one on the index range decides.
    encoder->setPipelineState(pipeline);
    auto index = device->createBuffer(12, 0, 0); // six 16-bit or three 32-bit indices
    // A draw fits when offset plus count times index size is at most 12. Five 16-bit indices from
    // offset 2 end at 12 and are drawn; six end at 14 and are not. Offset 13 is already past the
    // buffer, a case that a check by unsigned subtraction, 12 - 13, would let through.
    const struct {
        uint32_t count, type;
        uint64_t offset;
        bool drawn;
    } cases[] = {{6, 0, 0, true}, {7, 0, 0, false}, {3, 1, 0, true}, {4, 1, 0, false}, {5, 0, 2, true},
                 {6, 0, 2, false}, {1, 0, 13, false}};
    for (const auto& c : cases) {
        recording->clearCalls();
        const int errors = test::errorsDuring([&] { encoder->drawIndexed(4, c.count, c.type, index, c.offset, 1); });
        EXPECT_EQ(errors, c.drawn ? 0 : 1) << c.count << " " << c.type << " " << c.offset;
        EXPECT_EQ(recording->calls().size(), c.drawn ? 1u : 0u) << c.count << " " << c.type << " " << c.offset;
    }
    // Three of the seven rows were drawn, and refused draws count nothing. Primitive type 4 is
    // counted by threes, rounded down: 6, 3 and 5 indices give 2, 1 and 1.
    EXPECT_EQ(commandBuffer->counter(FrameCounter::kDrawCalls), 3u);
    EXPECT_EQ(commandBuffer->counter(FrameCounter::kPrimitives), 2u + 1u + 1u);
    encoder->endEncoding();
}

// What each recording call sends to Metal: the buffer table split between streams and uniform blocks,
// the pipeline's raster settings, the stencil reference forms, draw and index codes and the counters.
TEST_F(MetalFixture, EncoderCallsReachMetalAsItsCodes) {
    auto library = device->shaderLibrary();
    std::vector<SampledImageBinding> textures;
    RenderPipelineDesc desc;
    desc.vertexFunction = library->functionFromSource({}, {}, "vs", "vertex float4 vs(uint i [[vertex_id]])\n{\n}\n",
                                                      textures, {});
    auto framebuffer = device->createRenderTarget(100, 50, 80, 0, 2, 0, 1);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    // Cleared before the encoder is made, because the first viewport is sent while it is being
    // created.
    recording->clearCalls();
    auto encoder = commandBuffer->renderEncoder(device->createPassDescription(RenderPassDesc()), framebuffer);
    ASSERT_TRUE(encoder);
    // Finds the newest render call of that name. If there is none it returns a text that does not
    // match the expected arguments of a real call, so a missing call is readable in the failure
    // message.
    const auto lastCall = [&](const std::string& name) {
        const auto calls = recording->calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->name == "render." + name) return it->arguments;
        }
        return std::vector<mtl::Argument>{std::string("not sent")};
    };
    using Args = std::vector<mtl::Argument>;
    EXPECT_EQ(lastCall("setViewport"), (Args{0.0, 0.0, 100.0, 50.0, 0.0, 1.0})) << "the first viewport is sent";
    recording->clearCalls();
    // The same viewport again: the encoder finds it unchanged, returns false and sends nothing.
    EXPECT_FALSE(encoder->setViewport(0, 0, 100, 50, 0, 1));
    EXPECT_EQ(lastCall("setViewport"), (Args{std::string("not sent")}));

    // Stream 0 and uniform block 0 of either stage keep apart in Metal's buffer table.
    auto stream = device->createBuffer(64, 0, 0);
    auto uniforms = device->createBuffer(64, 0, 0);
    // The log names buffers by their label, so both get one to be told apart.
    stream->setLabel("stream");
    uniforms->setLabel("uniforms");
    encoder->setVertexBuffer(stream, 0, 0);
    // Uniform block n goes to slot 16 + n: vertex block 0 to 16, fragment block 2 to 18. The
    // recorded arguments are label, offset and slot, so of the two 16s expected for the vertex
    // block the first is the offset given here and the second is the slot.
    encoder->setVertexUniformBuffer(uniforms, 16, 0);
    encoder->setFragmentUniformBuffer(uniforms, 32, 2);
    std::vector<Args> vertexBuffers;
    for (const auto& call : recording->calls()) {
        if (call.name == "render.setVertexBuffer") vertexBuffers.push_back(call.arguments);
    }
    EXPECT_EQ(vertexBuffers, (std::vector<Args>{{std::string("stream"), int64_t{0}, int64_t{0}},
                                                {std::string("uniforms"), int64_t{16}, int64_t{16}}}));
    EXPECT_EQ(lastCall("setFragmentBuffer"), (Args{std::string("uniforms"), int64_t{32}, int64_t{18}}));

    // {fill, winding, cull} of the description and what Metal gets; unknown codes are Metal's 0.
    const struct {
        // Codes that Metal knows pass through unchanged. In the last row 5, 9 and 3 are unknown
        // and each becomes 0, so such a code does not reach Metal.
        uint32_t fill, winding, cull;
        int64_t sentFill, sentWinding, sentCull;
    } pipelines[] = {{0, 1, 2, 0, 1, 2}, {1, 0, 1, 1, 0, 1}, {0, 0, 0, 0, 0, 0}, {5, 9, 3, 0, 0, 0}};
    for (const auto& c : pipelines) {
        desc.fillMode = c.fill;
        desc.winding = c.winding;
        desc.cullMode = c.cull;
        auto pipeline = device->createRenderPipeline(desc);
        ASSERT_TRUE(pipeline);
        recording->clearCalls();
        encoder->setPipelineState(pipeline);
        // All four calls are sent for each pipeline, even when the raster settings are the ones
        // Metal already has: the last two rows send the same zeros and both are logged.
        EXPECT_EQ(recording->callNames(), (std::vector<std::string>{"render.setRenderPipelineState",
                                                                   "render.setTriangleFillMode",
                                                                   "render.setFrontFacingWinding", "render.setCullMode"}));
        EXPECT_EQ(lastCall("setTriangleFillMode"), (Args{c.sentFill})) << c.fill;
        EXPECT_EQ(lastCall("setFrontFacingWinding"), (Args{c.sentWinding})) << c.winding;
        EXPECT_EQ(lastCall("setCullMode"), (Args{c.sentCull})) << c.cull;
    }

    // A depth-stencil state brings its own reference values; one value for both faces when they agree.
    DepthStencilDesc stencil;
    stencil.stencilEnabled = true;
    stencil.front.reference = 3;
    stencil.back.reference = 4;
    recording->clearCalls();
    // Setting the state has to send the references 3 and 4 of its description by itself, without a
    // separate call for them.
    encoder->setDepthStencilState(device->createDepthStencilState(stencil));
    EXPECT_EQ(lastCall("setStencilReferenceValues"), (Args{int64_t{3}, int64_t{4}}));
    recording->clearCalls();
    encoder->setStencilReference(5, 5);
    encoder->setStencilReference(5, 6);
    EXPECT_EQ(recording->callNames(),
              (std::vector<std::string>{"render.setStencilReferenceValue", "render.setStencilReferenceValues"}));
    EXPECT_EQ(lastCall("setStencilReferenceValue"), (Args{int64_t{5}}));

    // {engine primitive, vertices, instances}: Metal's primitive and the primitives counted (one instance's).
    const struct {
        // Engine types 1 to 5 are Metal's 0 to 4. 10 vertices of type 5 make 10 - 2 = 8
        // primitives, 9 of type 4 make 3, 4 of type 3 make 4 - 1 = 3, 5 of type 2 make 2 with one
        // left over, and 7 of type 1 make 7. Types 0 and 9 are sent as 0 but count nothing. The 4
        // instances of the first row do not multiply its 8.
        uint32_t type, vertices, instances;
        int64_t sentType;
        uint64_t primitives;
    } draws[] = {{5, 10, 4, 4, 8}, {4, 9, 2, 3, 3}, {3, 4, 1, 2, 3}, {2, 5, 1, 1, 2}, {1, 7, 1, 0, 7}, {0, 6, 1, 0, 0},
                 {9, 6, 3, 0, 0}};
    for (const auto& c : draws) {
        const uint64_t before = commandBuffer->counter(FrameCounter::kPrimitives);
        encoder->draw(c.type, 0, c.vertices, c.instances);
        EXPECT_EQ(lastCall("drawPrimitives"), (Args{c.sentType, int64_t{0}, int64_t{c.vertices}, int64_t{c.instances}}))
            << c.type;
        EXPECT_EQ(commandBuffer->counter(FrameCounter::kPrimitives) - before, c.primitives) << c.type;
    }
    auto index = device->createBuffer(12, 0, 0);
    index->setLabel("index");
    const struct {
        // Three indices of 4 bytes fill the 12 bytes exactly, so none of the types fails the range
        // check. Type 7 is unknown and goes as 0.
        uint32_t indexType;
        int64_t sent;
    } indexTypes[] = {{0, 0}, {1, 1}, {7, 0}};
    for (const auto& c : indexTypes) {
        encoder->drawIndexed(4, 3, c.indexType, index, 0, 1);
        EXPECT_EQ(lastCall("drawIndexedPrimitives"),
                  (Args{int64_t{3}, int64_t{3}, c.sent, std::string("index"), int64_t{0}, int64_t{1}}))
            << c.indexType;
    }

    // The scissor is stored as Metal got it.
    encoder->setScissorRect(-10, -10, 5000, 5000);
    float scissor[4] = {};
    encoder->getScissorRect(scissor);
    EXPECT_EQ(std::vector<float>(scissor, scissor + 4), (std::vector<float>{0, 0, 100, 50}));
    // Starts past the right edge: x stops at 100 with no width left, and the height is 50 - 10 =
    // 40. Reading back gives these clamped values, not the ones that were set.
    encoder->setScissorRect(2000, 10, 50, 50);
    encoder->getScissorRect(scissor);
    EXPECT_EQ(std::vector<float>(scissor, scissor + 4), (std::vector<float>{100, 10, 0, 40}));
    encoder->endEncoding();
    recording->clearCalls();
    encoder->setBlendColor(1, 1, 1, 1);
    EXPECT_TRUE(recording->calls().empty()) << "nothing reaches Metal after the end";
}

TEST(MetalSelection, BitFourMakesMetalAndAFailureFallsBackToGl) {
    // The current device is global, so whatever an earlier test left there is cleared before a new
    // one is chosen.
    setCurrentDevice(nullptr);
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kMetal;
    auto metal = selectRenderDevice(config);
    ASSERT_TRUE(metal);
    EXPECT_EQ(metal->kind(), DeviceKind::kMetal);
    EXPECT_EQ(metal->deviceProperties().at(100), std::make_pair(uint64_t{1}, uint64_t{0}));
    EXPECT_EQ(activeSurfaceConfig().allowedGraphicsApi, GraphicsApi::kMetal);
    // The global reference is dropped before the shutdown, so that the next selection starts
    // without a current device.
    setCurrentDevice(nullptr);
    metal->shutdown();

    // Makes the next creation of a Metal device fail. The same request, which named Metal alone,
    // then has to end in a configuration that allows OpenGL ES 2 as well.
    mtl::injectNextDeviceFailure();
    std::shared_ptr<ql3dContext> fallback;
    // The number of errors is ignored and the result may be null, so the test does not demand that
    // a GL device can be made. The changed configuration is checked either way.
    test::errorsDuring([&] { fallback = selectRenderDevice(config); });
    EXPECT_NE(activeSurfaceConfig().allowedGraphicsApi & GraphicsApi::kGles2, 0) << "OpenGL ES 2 became allowed";
    if (fallback) {
        EXPECT_EQ(fallback->kind(), DeviceKind::kGles2);
        setCurrentDevice(nullptr);
        fallback->shutdown();
    }
}

TEST_F(MetalFixture, FencesAndCaptureScopesNeedTheSystemVersion) {
    EXPECT_TRUE(device->createFence());
    auto scope = device->createCaptureScope();
    ASSERT_TRUE(scope);
    // A capture of the scope starts, then the scope begins; the end closes it, once.
    const size_t before = recording->calls().size();
    // Gives two platform calls in a fixed order. The capture has to be started first, because one
    // started on a scope records from the scope's next begin.
    scope->begin();
    scope->end();
    // The second end must leave no entry in the log.
    scope->end();
    std::vector<std::string> names;
    for (size_t i = before; i < recording->calls().size(); ++i) names.push_back(recording->calls()[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"captureManager.startCapture", "captureScope.begin", "captureScope.end"}));
    // System 9 over the same recording device, so the system version alone makes the difference to
    // the calls above. Both objects are refused with one report each.
    auto old = std::make_shared<MetalContext>(recording, MetalPlatformInfo{9});
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(old->createFence()); }), 1);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(old->createCaptureScope()); }), 1);
    old->shutdown();
}

// Each blit copy counts the bytes it writes (texture bytes in counter 0, buffer bytes in counter 1), the
// encoder counts itself, and copies to or from PVRTC textures carry Metal's row-linear option.
TEST_F(MetalFixture, BlitCopiesCountTheirBytesAndPvrtcCopiesGoByRows) {
    TextureDesc desc;
    desc.width = desc.height = 8;
    auto rgba = device->createTextureWithData(desc, MappedBuffer(), 0);
    desc.pixelFormat = 162; // PVRTC 4 bits per pixel: 8 x 8 is 32 bytes
    auto pvrtc = device->createTextureWithData(desc, MappedBuffer(), 0);
    auto buffer = device->createBuffer(512, 0, 0);
    auto other = device->createBuffer(512, 0, 0);
    ASSERT_TRUE(rgba && pvrtc && buffer && other);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto blit = commandBuffer->blitEncoder();
    ASSERT_TRUE(blit);
    // The encoder counts when it is made, before the first copy.
    EXPECT_EQ(commandBuffer->counter(FrameCounter::kEncoders), 1u);
    // The bytes follow the copied region, not the pitch or the buffer size: 8 x 4 pixels of RGBA8
    // are 128, 4 x 4 are 64, and 8 x 8 of PVRTC at 4 bits are 32. The destination picks the
    // counter, so a texture read back into a buffer counts as buffer bytes.
    const struct {
        const char* what;
        std::function<void()> run;
        uint64_t textureBytes, bufferBytes;
        int64_t options; // the options argument of a texture copy; -1 for a buffer copy
    } copies[] = {
        {"buffer to buffer", [&] { blit->copyBufferToBuffer(buffer, 0, other, 8, 100); }, 0, 100, -1},
        {"buffer to RGBA8", [&] { blit->copyBufferToTexture(buffer, 0, 32, rgba, 0, 0, 0, 8, 4); }, 128, 0, 0},
        {"RGBA8 to buffer", [&] { blit->copyTextureToBuffer(rgba, 0, 0, 0, 4, 4, buffer, 0, 16); }, 0, 64, 0},
        {"buffer to PVRTC", [&] { blit->copyBufferToTexture(buffer, 0, 16, pvrtc, 0, 0, 0, 8, 8); }, 32, 0, 4},
        {"PVRTC to buffer", [&] { blit->copyTextureToBuffer(pvrtc, 0, 0, 0, 8, 8, buffer, 0, 32); }, 0, 32, 4},
    };
    for (const auto& c : copies) {
        // Both counters are read for each copy, so bytes booked in the wrong one are noticed too.
        const uint64_t textureBefore = commandBuffer->counter(FrameCounter::kTextureUploadBytes);
        const uint64_t bufferBefore = commandBuffer->counter(FrameCounter::kBufferUploadBytes);
        recording->clearCalls();
        EXPECT_EQ(test::errorsDuring(c.run), 0) << c.what;
        const auto calls = recording->calls();
        ASSERT_EQ(calls.size(), 1u) << c.what;
        if (c.options >= 0) {
            // The options follow the region (the eighth argument); the slice, plane and depth come after.
            ASSERT_GE(calls[0].arguments.size(), 8u) << c.what;
            EXPECT_EQ(calls[0].arguments[7], mtl::Argument{c.options}) << c.what;
        }
        EXPECT_EQ(commandBuffer->counter(FrameCounter::kTextureUploadBytes) - textureBefore, c.textureBytes) << c.what;
        EXPECT_EQ(commandBuffer->counter(FrameCounter::kBufferUploadBytes) - bufferBefore, c.bufferBytes) << c.what;
    }
    blit->endEncoding();
    recording->clearCalls();
    blit->copyBufferToBuffer(buffer, 0, other, 0, 4);
    EXPECT_TRUE(recording->calls().empty()) << "nothing reaches Metal after the end";
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
}

// A 3D texture takes and gives depth planes: two images copied in from plane 1 on read back from plane 1 on
// in the same order; a copy past the last plane is refused with one report.
TEST_F(MetalFixture, BlitCopiesMoveDepthPlanesFromTheirOrigin) {
    TextureDesc desc;
    desc.type = 7;
    desc.width = desc.height = 2;
    desc.depth = 4;
    auto texture = device->createTextureWithData(desc, MappedBuffer(), 0);
    auto source = device->createBuffer(32, 0, 0);
    auto back = device->createBuffer(32, 0, 0);
    ASSERT_TRUE(texture && source && back);
    // Length 0 maps the buffer from the offset to its end, here all 32 bytes.
    uint8_t* bytes = source->map(0, 0, 2);
    // Two images of 2 x 2 RGBA8 pixels, 16 bytes each, numbered from 1 so that a plane left empty
    // does not match.
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    source->unmap();
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto blit = commandBuffer->blitEncoder();
    // The last two arguments are the number of images and the first plane, 2 and 1, so planes 1
    // and 2 are filled. The copy back to a buffer takes them the other way round, plane first.
    blit->copyBufferToTexture(source, 0, 8, texture, 0, 0, 0, 2, 2, 0, 2, 1);
    blit->copyTextureToBuffer(texture, 0, 0, 0, 2, 2, back, 0, 8, 1, 2);
    // Two images from plane 3 would need planes 3 and 4, and a depth of 4 ends at plane 3.
    EXPECT_EQ(test::errorsDuring([&] { blit->copyBufferToTexture(source, 0, 8, texture, 0, 0, 0, 2, 2, 0, 2, 3); }), 1);
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    const uint8_t* read = back->map(0, 0, 1);
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(read[i], i + 1) << i;
    back->unmap();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The pipeline's vertex layouts, blend state, formats and sample count reach the platform descriptor;
// a layout the platform's validation refuses gives no pipeline; depth-stencil state goes whole.
TEST_F(MetalFixture, PipelineAndDepthStencilDescriptorsReachThePlatform) {
    auto library = std::static_pointer_cast<MetalShaderLibrary>(device->shaderLibrary());
    std::vector<SampledImageBinding> textures;
    const std::string msl = "vertex main0_out main0(main0_in in [[stage_in]])\n{\n}\n"
                            "fragment float4 frag0() { return 0; }\n";
    auto vertex = library->functionFromSource({}, {}, "main0", msl, textures, {});
    auto fragment = library->functionFromSource({}, {}, "frag0", msl, textures, {});
    ASSERT_TRUE(vertex && fragment);
    // Inputs and layout must agree by location and name, or the engine's own validation would
    // refuse the pipeline before the platform sees it.
    vertex->setReflection({}, 0, nullptr, {}, {{"a_position", 0, 0}, {"a_colour", 1, 1}}, {}, {});

    RenderPipelineDesc desc;
    desc.vertexFunction = vertex;
    desc.fragmentFunction = fragment;
    VertexLayout layout;
    // The native descriptor has to use this 2 in two places: as the buffer index of the attributes
    // and as the position in its layout table where the stride of 12 is kept.
    layout.bufferIndex = 2;
    layout.stride = 12;
    layout.attributes = {{0, 29, 0, "a_position", 0}, {1, 9, 8, "a_colour", 0}};
    desc.vertexLayouts = {layout};
    desc.colorAttachments[0].pixelFormat = 80;
    desc.colorAttachments[0].sourceRgbBlendFactor = 4;      // source alpha
    desc.colorAttachments[0].destinationRgbBlendFactor = 5; // one minus source alpha
    desc.colorAttachments[0].writeMask = 0xE;
    desc.colorAttachments[1].pixelFormat = 263;            // goes as R8, no blending
    desc.depthFormat = 260;
    desc.stencilFormat = 260;
    desc.sampleCount = 4;
    auto pipeline = std::static_pointer_cast<MetalRenderPipelineState>(device->createRenderPipeline(desc));
    ASSERT_TRUE(pipeline);
    const mtl::RenderPipelineDescriptor& native = pipeline->native()->descriptor();
    EXPECT_EQ(native.vertexFunction, "main0");
    EXPECT_EQ(native.fragmentFunction, "frag0");
    EXPECT_EQ(native.vertexDescriptor.attributes[0].format, 29u);
    EXPECT_EQ(native.vertexDescriptor.attributes[1].offset, 8u);
    EXPECT_EQ(native.vertexDescriptor.attributes[1].bufferIndex, 2u);
    EXPECT_EQ(native.vertexDescriptor.layouts[2].stride, 12u);
    EXPECT_TRUE(native.colorAttachments[0].blendingEnabled);
    EXPECT_EQ(native.colorAttachments[0].sourceRGBBlendFactor, 4u);
    EXPECT_EQ(native.colorAttachments[0].destinationRGBBlendFactor, 5u);
    EXPECT_EQ(native.colorAttachments[0].writeMask, 0xEu);
    EXPECT_EQ(native.colorAttachments[1].pixelFormat, 10u);
    EXPECT_FALSE(native.colorAttachments[1].blendingEnabled);
    EXPECT_EQ(native.depthAttachmentPixelFormat, 260u);
    EXPECT_EQ(native.sampleCount, 4u);

    // Names and locations are still right, so the engine's check passes and Metal's rule on
    // strides decides.
    desc.vertexLayouts[0].stride = 10; // not a multiple of 4
    EXPECT_FALSE(device->createRenderPipeline(desc)) << "the platform's validation refuses the layout";

    DepthStencilDesc stencil;
    stencil.depthCompare = 3;
    stencil.depthWriteEnabled = true;
    stencil.stencilEnabled = true;
    // Front and back get different fields set, so faces that were swapped would show.
    stencil.front.compare = 2;
    stencil.front.depthStencilPass = 2;
    stencil.back.writeMask = 0x0F;
    auto state = std::static_pointer_cast<MetalDepthStencilState>(device->createDepthStencilState(stencil));
    ASSERT_TRUE(state && state->native());
    const mtl::DepthStencilDescriptor& ds = state->native()->descriptor();
    EXPECT_EQ(ds.depthCompareFunction, 3u);
    EXPECT_TRUE(ds.depthWriteEnabled);
    EXPECT_EQ(ds.frontFaceStencil.stencilCompareFunction, 2u);
    EXPECT_EQ(ds.frontFaceStencil.depthStencilPassOperation, 2u);
    EXPECT_EQ(ds.backFaceStencil.writeMask, 0x0Fu);
    // The face settings stay in the description and must be ignored now: front compare 2 goes as 7
    // and the back write mask 0x0F as 0, which leaves the stencil without effect.
    stencil.stencilEnabled = false;
    auto noStencil = std::static_pointer_cast<MetalDepthStencilState>(device->createDepthStencilState(stencil));
    EXPECT_EQ(noStencil->native()->descriptor().frontFaceStencil.stencilCompareFunction, 7u) << "always passes";
    EXPECT_EQ(noStencil->native()->descriptor().backFaceStencil.readMask, 0u);
    EXPECT_EQ(noStencil->native()->descriptor().backFaceStencil.writeMask, 0u);
}

// The engine's codes become Metal's: blend operations 1..5 are Metal's 0..4, an unused attachment keeps
// the defaults, depth and stencil formats go only when they are of their class, the luminance formats
// are made as R8 and RG8, and storage 1 is shared memory.
TEST(MetalPipelineDescriptor, EngineCodesAreTranslated) {
    const struct {
        // Operations 1 to 5 are shifted down by one, so 5 and 4 become 4 and 3. Blending is on
        // when either operation is set: in the third row alpha blends, so the RGB code 0, which
        // has no Metal value, goes as add. With both at 0 blending is off. The mask keeps its low
        // four bits, 0xFF to 0xF.
        uint32_t rgbOperation, alphaOperation, writeMask;
        bool blending;
        uint32_t metalRgb, metalAlpha, metalMask;
    } attachments[] = {
        {1, 1, 0xFF, true, 0, 0, 0xF},  // add, all channels
        {5, 4, 0x8, true, 4, 3, 0x8},   // max and min; red only (Metal's bit order)
        {0, 1, 0x1, true, 0, 0, 0x1},   // the RGB operation goes as add; alpha only
        {2, 3, 0x6, true, 1, 2, 0x6},   // subtract, reverse subtract; green and blue
        {0, 0, 0x0, false, 0, 0, 0x0},  // replace, no channel
    };
    for (const auto& c : attachments) {
        RenderPipelineDesc desc;
        desc.colorAttachments[0].pixelFormat = 80;
        desc.colorAttachments[0].rgbBlendOperation = c.rgbOperation;
        desc.colorAttachments[0].alphaBlendOperation = c.alphaOperation;
        desc.colorAttachments[0].writeMask = c.writeMask;
        const mtl::RenderPipelineColorAttachmentDescriptor m = metalRenderPipelineDescriptor(desc, "v", "f").colorAttachments[0];
        EXPECT_EQ(m.blendingEnabled, c.blending) << c.rgbOperation << "/" << c.alphaOperation;
        EXPECT_EQ(m.rgbBlendOperation, c.metalRgb) << c.rgbOperation;
        EXPECT_EQ(m.alphaBlendOperation, c.metalAlpha) << c.alphaOperation;
        EXPECT_EQ(m.writeMask, c.metalMask) << c.writeMask;
    }

    RenderPipelineDesc desc;
    desc.colorAttachments[1].writeMask = 0x1; // no pixel format: left out
    // Attachment 1 has blend settings but no pixel format, and they must not get through: its
    // native entry keeps format 0, no blending and the mask 0xF instead of 0x1.
    desc.colorAttachments[1].rgbBlendOperation = 1;
    const struct {
        // The slot decides what a format may be. 253 holds a stencil and is dropped as a depth
        // format, 252 holds a depth and is dropped as a stencil format, and the colour format 80
        // is dropped as depth.
        uint32_t depth, stencil, metalDepth, metalStencil;
    } formats[] = {{253, 255, 0, 255}, {260, 253, 260, 253}, {250, 252, 250, 0}, {80, 0, 0, 0}};
    for (const auto& f : formats) {
        desc.depthFormat = f.depth;
        desc.stencilFormat = f.stencil;
        const mtl::RenderPipelineDescriptor out = metalRenderPipelineDescriptor(desc, "v", "f");
        EXPECT_EQ(out.depthAttachmentPixelFormat, f.metalDepth) << f.depth;
        EXPECT_EQ(out.stencilAttachmentPixelFormat, f.metalStencil) << f.stencil;
        EXPECT_EQ(out.colorAttachments[1].pixelFormat, 0u);
        EXPECT_FALSE(out.colorAttachments[1].blendingEnabled);
        EXPECT_EQ(out.colorAttachments[1].writeMask, 0xFu) << "the platform default";
    }

    const struct {
        uint32_t format, storage, metalFormat;
        mtl::StorageMode mode;
    } textures[] = {{264, 0, 10, mtl::StorageMode::kShared},
                    {265, 1, 30, mtl::StorageMode::kShared}, // one and two luminance channels; code 1 is shared
                    {70, 2, 70, mtl::StorageMode::kPrivate},
                    {252, 3, 252, mtl::StorageMode::kMemoryless}};
    for (const auto& t : textures) {
        TextureDesc texture;
        texture.pixelFormat = t.format;
        texture.storage = t.storage;
        // The lower three bits of 0xFD are 101, so 5 remains.
        texture.usage = 0xFD;
        const mtl::TextureDescriptor out = metalTextureDescriptor(texture);
        EXPECT_EQ(out.pixelFormat, t.metalFormat) << t.format;
        EXPECT_EQ(out.storageMode, t.mode) << t.storage;
        EXPECT_EQ(out.usage, 5u) << "only the three usage bits";
    }
    EXPECT_EQ(metalStorageMode(1), mtl::StorageMode::kShared) << "buffers too";

    SamplerDesc sampler;
    sampler.addressS = 1;
    sampler.addressT = 3;
    EXPECT_EQ(metalSamplerDescriptor(sampler).sAddressMode, 0u) << "code 1 goes as clamp to edge";
    EXPECT_EQ(metalSamplerDescriptor(sampler).tAddressMode, 3u);
}

// Pixels go texture -> texture -> buffer on the GPU thread; regions outside a texture or buffer and
// textures of another pixel size are refused before anything is recorded.
TEST_F(MetalFixture, TextureCopiesAndReadBacksMoveRealPixels) {
    std::vector<uint8_t> pixels(4 * 4 * 4);
    // Byte n holds n + 1, so the pixel at row r and column c starts with (4r + c) x 4 + 1. Row 1,
    // column 1 gives 21.
    std::iota(pixels.begin(), pixels.end(), uint8_t{1});
    MappedBuffer data = MappedBuffer::createAnonymous(pixels.size());
    std::memcpy(data.data(), pixels.data(), pixels.size());
    TextureDesc desc;
    desc.width = desc.height = 4;
    auto source = device->createTextureWithData(desc, data, 16);
    desc.storage = 2;
    auto copy = device->createTextureWithData(desc, MappedBuffer(), 0);
    // Format 10 has one byte a pixel where the other textures have four. This texture exists to
    // have a copy into it refused.
    desc.pixelFormat = 10;
    auto narrow = device->createTextureWithData(desc, MappedBuffer(), 0);
    auto readBack = device->createBuffer(64, 0, 0);
    ASSERT_TRUE(source && copy && narrow && readBack);

    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto blit = std::static_pointer_cast<MetalBlitEncoder>(commandBuffer->blitEncoder());
    // Takes the 2 x 2 pixels at column 1, row 1 to the corner of the private texture. The copy to
    // the buffer reads them from there, so it has to be recorded after this one.
    blit->copyTextureToTexture(source, 0, 1, 1, 2, 2, copy, 0, 0, 0);
    // Rows of 8 bytes from offset 4 with a pitch of 12 start at bytes 4 and 16 of the buffer.
    blit->copyTextureToBuffer(copy, 0, 0, 0, 2, 2, readBack, 4, 12);
    // Most cases break a limit by little. Columns 3 and 4 leave a width of 4; four rows of 16 from
    // offset 4 end at 68 of 64; 4 pixels need 16 bytes and the pitch is 8; offset 65 is one past
    // the end.
    const struct {
        const char* what;
        std::function<void()> run;
    } refused[] = {
        {"source region leaves the texture", [&] { blit->copyTextureToTexture(source, 0, 3, 0, 2, 2, copy, 0, 0, 0); }},
        {"destination level absent", [&] { blit->copyTextureToTexture(source, 0, 0, 0, 2, 2, copy, 1, 0, 0); }},
        {"pixel sizes differ", [&] { blit->copyTextureToTexture(source, 0, 0, 0, 2, 2, narrow, 0, 0, 0); }},
        {"rows leave the buffer", [&] { blit->copyTextureToBuffer(source, 0, 0, 0, 4, 4, readBack, 4, 16); }},
        {"pitch shorter than a row", [&] { blit->copyTextureToBuffer(source, 0, 0, 0, 4, 1, readBack, 0, 8); }},
        {"offset past the buffer", [&] { blit->copyTextureToBuffer(source, 0, 0, 0, 1, 1, readBack, 65, 4); }},
    };
    // Run while the encoder is still open, since an ended encoder takes no copies at all, valid or
    // not.
    for (const auto& c : refused) EXPECT_EQ(test::errorsDuring(c.run), 1) << c.what;
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    // Nothing refused may have reached the GPU thread, where it would have been logged as an
    // error.
    for (const mtl::Call& call : recording->calls()) EXPECT_NE(call.name, "gpu.error");

    const uint8_t* bytes = readBack->map(0, 0, 1);
    ASSERT_NE(bytes, nullptr);
    // Source row 1 columns 1..2, then row 2 columns 1..2, at offset 4 with a 12-byte pitch.
    const uint8_t firstRow[8] = {21, 22, 23, 24, 25, 26, 27, 28};
    // Row 2, column 1 starts at byte (2 x 4 + 1) x 4 = 36 of the source, which holds 37.
    const uint8_t secondRow[8] = {37, 38, 39, 40, 41, 42, 43, 44};
    EXPECT_EQ(std::memcmp(bytes + 4, firstRow, 8), 0);
    EXPECT_EQ(std::memcmp(bytes + 16, secondRow, 8), 0);
    readBack->unmap();
}

} // namespace
} // namespace ql
