#include "render/device/null/NullContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "render/device/ql3dContext.h"
#include "NullDeviceTestSupport.h"

namespace ql {
namespace {

TEST(NullDeviceTest, AnswersItsFixedCapabilities) {
    auto device = makeNull();
    EXPECT_EQ(device->kind(), DeviceKind::kNull);
    EXPECT_EQ(device->preferredColorFormat(), 0xFFFFFFFFu);
    for (const uint32_t code : {0u, 1u, 2u, 3u, 14u, 15u, 999u}) {
        EXPECT_FALSE(device->supportsFeature(code)) << code;
        EXPECT_EQ(device->deviceLimit(code), 0u) << code;
        EXPECT_TRUE(device->supportsPixelFormat(code)) << code;
    }
    EXPECT_TRUE(device->deviceProperties().empty());
    EXPECT_EQ(device->nativeDevice(), nullptr);
    EXPECT_NE(device->mainCommandQueue(), device->mainCommandQueue());
    EXPECT_NE(device->createFence(), nullptr); // no feature check
    EXPECT_NE(device->createRenderPipeline(RenderPipelineDesc{}), nullptr); // no vertex function: still made
    device->beginFrame();
    device->beginFrame();
    device->endFrame();
    EXPECT_EQ(device->frameCounter(), 2u);
}

TEST(NullDeviceTest, RegistryIndicesArePerKindAndReused) {
    auto device = makeNull();
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    auto a = device->createTextureWithData(desc, MappedBuffer(), 16);
    auto b = device->createTextureWithData(desc, MappedBuffer(), 16);
    auto c = device->createTextureWithData(desc, MappedBuffer(), 16);
    auto buffer = device->createBuffer(64, 0, 0);
    EXPECT_EQ(a->registryIndex(), 1u);
    EXPECT_EQ(b->registryIndex(), 2u);
    EXPECT_EQ(c->registryIndex(), 3u);
    EXPECT_EQ(buffer->registryIndex(), 1u);
    b.reset();
    EXPECT_EQ(device->createTextureWithData(desc, MappedBuffer(), 16)->registryIndex(), 2u);
    EXPECT_EQ(a->device(), device);
    // The null device has no GPU memory to count.
    EXPECT_EQ(device->frameStatistics()->total(FrameTotal::kBufferBytes), 0u);
    EXPECT_EQ(device->frameStatistics()->total(FrameTotal::kTextureBytes), 0u);
}

TEST(NullDeviceTest, TexturesEstimateTheirMipChain) {
    auto device = makeNull();
    const struct {
        uint32_t type, width, height, arrayLength;
        uint64_t bytes;
    } cases[] = {
        // Types are the device's codes: 2 2D, 3 2D array, 4 2D multisample, 5 cube, 6 cube array.
        {2, 256, 256, 1, 349520}, {2, 1, 256, 1, 0}, {5, 64, 64, 1, 131040}, {3, 64, 64, 3, 3 * 21840},
        {6, 64, 64, 2, 12 * 21840}, {4, 64, 64, 1, 21840}, {2, 2, 2, 1, 16},
    };
    for (const auto& c : cases) {
        TextureDesc desc;
        desc.type = c.type;
        desc.width = c.width;
        desc.height = c.height;
        desc.arrayLength = c.arrayLength;
        desc.pixelFormat = PixelFormat::kRgba8;
        EXPECT_EQ(device->createTextureWithData(desc, MappedBuffer(), 0)->byteSize(), c.bytes) << c.width;
    }
    TextureDesc small;
    small.width = 4;
    small.height = 4;
    TextureDesc large;
    large.width = 32;
    large.height = 16;
    auto target = device->createTextureWithData(small, MappedBuffer(), 0);
    auto source = device->createTextureWithData(large, MappedBuffer(), 0);
    target->assignFrom(*source);
    EXPECT_EQ(target->desc().width, 32u);
    EXPECT_EQ(source->desc().width, 32u);
    EXPECT_EQ(target->contentVersion(), 1u);
}

TEST(NullDeviceTest, BuffersMapScratchMemoryAndUploadWithinTheirLength) {
    auto device = makeNull();
    setCurrentDevice(device);
    auto shared = device->createBuffer(16, 0, 0);
    EXPECT_EQ(shared->alignment(), 1u);
    MappedBuffer data = MappedBuffer::createAnonymous(8);
    EXPECT_TRUE(shared->upload(data, 8));
    EXPECT_EQ(shared->contentVersion(), 1u);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(shared->upload(data, 9)); }), 1);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(shared->upload(data, UINT64_MAX)); }), 1);
    auto priv = device->createBuffer(16, 2, 0);
    const uint64_t commits = device->record().commits.load();
    EXPECT_TRUE(priv->upload(data, 0)); // through a staging copy, completed at commit
    EXPECT_EQ(device->record().commits.load(), commits + 1);
    EXPECT_EQ(priv->contentVersion(), 1u);
    uint8_t* p = shared->map(0, 0, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0);
    shared->unmap(); // a read mapping changes nothing
    EXPECT_EQ(shared->contentVersion(), 1u);
    setCurrentDevice(nullptr);
}

TEST(NullDeviceTest, CommitCompletesAtOnceRunningHandlersBeforeWaiters) {
    auto device = makeNull();
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    std::vector<std::string> order;
    auto waiter = std::make_shared<CommandWaiter>();
    commandBuffer->addCompletedHandler([&] { order.push_back("first"); });
    commandBuffer->addCompletedHandler([&] {
        order.push_back("second");
        EXPECT_EQ(waiter->count, 0);
    });
    commandBuffer->addWaiter(waiter);
    commandBuffer->enqueue();
    commandBuffer->commit();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(waiter->wait(0));
    commandBuffer->addCompletedHandler([&] { order.push_back("late"); });
    EXPECT_EQ(order.size(), 2u);
}

TEST(NullDeviceTest, CommandBuffersHoldSlotsAndGiveThemBack) {
    auto device = makeNull();
    auto queue = device->newCommandQueue();
    std::vector<std::shared_ptr<CommandBuffer>> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(queue->commandBuffer());
        EXPECT_EQ(held.back()->slot(), static_cast<uint32_t>(i + 1));
    }
    EXPECT_EQ(device->commandBufferSlots().inUseCount(), 64);
    held[10].reset();
    EXPECT_EQ(queue->commandBuffer()->slot(), 11u);
    held.clear();
    EXPECT_EQ(device->commandBufferSlots().inUseCount(), 0);
}

// A released command buffer (and its encoder) is taken again by the next request: it comes back as a new
// one would, and its release did what deleting it did.
TEST(NullDeviceTest, ReleasedCommandBuffersAndEncodersComeBackAsNew) {
    auto device = makeNull();
    auto queue = std::static_pointer_cast<NullCommandQueue>(device->newCommandQueue());
    auto target = device->createRenderTarget(16, 16, PixelFormat::kRgba8, 0, 2, 0, 1);
    auto pass = device->createPassDescription(RenderPassDesc{});
    auto tracked = device->createBuffer(16, 0, 0);
    struct Signal final : CompletionSignal {
        std::vector<uint64_t> told;
        void commandBufferDone(uint64_t token) override { told.push_back(token); }
    };
    auto signal = std::make_shared<Signal>();
    int handlerRuns = 0;
    ql3dRenderEncoder* firstEncoder = nullptr;
    {
        auto buffer = queue->commandBuffer();
        auto encoder = buffer->renderEncoder(pass, target);
        firstEncoder = encoder.get();
        EXPECT_EQ(encoder->weak_from_this().lock(), std::static_pointer_cast<CommandEncoder>(encoder));
        encoder->setViewport(1, 2, 3, 4, 0, 1);
        encoder->pushDebugGroup("frame");
        encoder->endEncoding();
        buffer->trackResource(tracked);
        buffer->addCompletedHandler([&] { ++handlerRuns; });
        buffer->addCompletionSignal(signal, 7);
        buffer->presentFramebuffer(target);
        buffer->addCounter(FrameCounter::kCommandBuffersCommitted, 3);
        EXPECT_NE(tracked->inFlightMask().load(), 0u);
        EXPECT_EQ(device->commandBufferSlots().inUseCount(), 1);
    } // dropped uncommitted
    EXPECT_EQ(handlerRuns, 0) << "handlers are dropped unrun";
    EXPECT_EQ(signal->told, (std::vector<uint64_t>{7})) << "a signal hears of the drop once";
    EXPECT_EQ(tracked->inFlightMask().load(), 0u);
    EXPECT_EQ(device->commandBufferSlots().inUseCount(), 0);

    auto again = queue->commandBuffer();
    EXPECT_EQ(queue->commandBuffersMade(), 1u);
    EXPECT_EQ(again->slot(), 1u);
    EXPECT_FALSE(again->presentsFrame());
    EXPECT_EQ(again->counter(FrameCounter::kCommandBuffersCommitted), 0u);
    auto encoder = again->renderEncoder(pass, target);
    EXPECT_EQ(encoder.get(), firstEncoder);
    EXPECT_EQ(encoder->weak_from_this().lock(), std::static_pointer_cast<CommandEncoder>(encoder))
        << "a kept encoder handed out again knows its new owner";
    EXPECT_FALSE(encoder->isEnded());
    EXPECT_EQ(encoder->debugGroupDepth(), 0);
    float viewport[6] = {9, 9, 9, 9, 9, 9};
    encoder->getViewport(viewport);
    for (const float v : viewport) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(encoder->commandBuffer(), again);
    EXPECT_EQ(encoder->framebuffer(), target);
    // A second encoder while the first is held is a different one; the committed buffer runs its handlers.
    EXPECT_NE(again->renderEncoder(pass, target), encoder);
    again->addCompletionSignal(signal, 8);
    again->commit();
    again->commit();
    EXPECT_EQ(signal->told, (std::vector<uint64_t>{7, 8}));
    // Two buffers held at once are two buffers.
    auto other = queue->commandBuffer();
    EXPECT_NE(other, again);
    EXPECT_EQ(other->slot(), 2u);
}

TEST(NullDeviceTest, AFrameIsRecordedAndCountedByTheEncoder) {
    auto device = makeNull();
    auto target = device->createRenderTarget(64, 32, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 3, 5, 1);
    EXPECT_EQ(target->width(), 64u);
    EXPECT_EQ(target->flags(), 5u);
    ASSERT_NE(target->colorAttachment(0), nullptr);
    EXPECT_EQ(target->colorAttachment(0)->desc().pixelFormat, PixelFormat::kRgba8);
    ASSERT_NE(target->depthStencilAttachment(), nullptr); // one texture for depth and stencil
    EXPECT_EQ(target->desc().depthTexture, target->desc().stencilTexture);
    EXPECT_EQ(target->clipSpaceAdjust()[10], 1.0f);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.depthAttachment.loadAction = 1;
    passDesc.depthAttachment.storeAction = 1;
    auto pass = device->createPassDescription(passDesc);
    EXPECT_FLOAT_EQ(pass->desc().depthClear(), 1.0f);
    auto commandBuffer = device->mainCommandQueue()->commandBuffer();
    auto encoder = commandBuffer->renderEncoder(pass, target);
    ASSERT_NE(encoder, nullptr);
    EXPECT_TRUE(encoder->setViewport(0, 0, 64, 32, 0, 1));
    EXPECT_FALSE(encoder->setViewport(0, 0, 64, 32, 0, 1));
    encoder->setPipelineState(device->createRenderPipeline(RenderPipelineDesc{}));
    encoder->draw(4, 0, 6, 1);
    encoder->pushDebugGroup("group");
    EXPECT_EQ(encoder->debugGroupDepth(), 1);
    encoder->popDebugGroup();
    encoder->endEncoding();
    EXPECT_TRUE(encoder->isEnded());
    // The null encoder counts nothing itself; a counting back end records the pass traffic.
    EXPECT_EQ(commandBuffer->counter(FrameCounter::kRenderPasses), 0u);
    encoder->recordPassTraffic();
    const uint64_t bytes = 64u * 32u * 4u;
    EXPECT_EQ(commandBuffer->counter(FrameCounter::kPassLoadBytes), bytes);      // depth loaded
    EXPECT_EQ(commandBuffer->counter(FrameCounter::kPassStoreBytes), 2 * bytes); // colour and depth stored
    EXPECT_EQ(commandBuffer->counter(FrameCounter::kRenderPasses), 1u);
    commandBuffer->presentFramebuffer(target);
    EXPECT_TRUE(commandBuffer->presentsFrame());
    commandBuffer->commit();
    EXPECT_EQ(device->record().drawCalls.load(), 1u);
    EXPECT_EQ(device->record().presents.load(), 1u);
    EXPECT_EQ(device->record().commits.load(), 1u);
}

// The object attached to a pass is finished when the pass ends and kept alive by the device until it
// shuts down; an encoder with none ends without touching the device.
TEST(NullDeviceTest, TheEndOfPassObjectIsFinishedThenKeptUntilShutdown) {
    struct Probe final : EndOfPassObject {
        explicit Probe(std::vector<std::string>& log) : log(log) {}
        ~Probe() override { log.push_back("released"); }
        void finish() override { log.push_back("finished"); }
        std::vector<std::string>& log;
    };
    for (const bool attached : {false, true}) {
        std::vector<std::string> log;
        auto device = makeNull();
        auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, 0, 1, 0, 1);
        auto commandBuffer = device->mainCommandQueue()->commandBuffer();
        auto encoder = commandBuffer->renderEncoder(device->createPassDescription(RenderPassDesc()), target);
        ASSERT_NE(encoder, nullptr);
        if (attached) encoder->setEndOfPassObject(std::make_shared<Probe>(log));
        encoder->endEncoding();
        EXPECT_EQ(encoder->endOfPassObject(), nullptr);
        encoder.reset();
        commandBuffer->commit();
        commandBuffer.reset();
        EXPECT_EQ(log, attached ? std::vector<std::string>{"finished"} : std::vector<std::string>{});
        device->shutdown();
        EXPECT_EQ(log, attached ? (std::vector<std::string>{"finished", "released"}) : std::vector<std::string>{});
    }
}

TEST(FrameStatisticsTest, BanksFlipOnAPresentingCommit) {
    FrameStatistics stats;
    std::array<uint64_t, kFrameCounterCount> counters{};
    counters[static_cast<int>(FrameCounter::kDrawCalls)] = 3;
    stats.accountCommandBuffer(counters, false);
    EXPECT_EQ(stats.counter(FrameCounter::kDrawCalls), 3u);
    stats.accountCommandBuffer(counters, true);
    EXPECT_EQ(stats.counter(FrameCounter::kDrawCalls), 0u);
    EXPECT_EQ(stats.lastFrameCounter(FrameCounter::kDrawCalls), 6u);
}

TEST(FrameStatisticsTest, GpuTimesSumPerFrameAndIgnoreLateFrames) {
    FrameStatistics stats;
    float out[5] = {};
    EXPECT_EQ(stats.recentGpuTimes(out, 5), 0);
    stats.recordGpuTime(7, 0.002f);
    stats.recordGpuTime(7, 0.003f);
    stats.recordGpuTime(8, 0.004f);
    stats.recordGpuTime(6, 1.0f); // older frame: nothing
    EXPECT_EQ(stats.recentGpuTimes(out, 2), 2);
    EXPECT_FLOAT_EQ(out[0], 0.005f); // frame L-1 = 7
}

TEST(FrameStatisticsTest, ThePresentRingKeepsTheLast600Intervals) {
    FrameStatistics stats;
    for (int i = 0; i < 700; ++i) {
        stats.recordPresentInterval(static_cast<float>(i));
    }
    std::vector<float> out(700);
    ASSERT_EQ(stats.presentIntervals(out.data(), 700), 600);
    EXPECT_EQ(out.front(), 100.0f);
    EXPECT_EQ(out[599], 699.0f);
}

TEST(RenderDeviceTest, ShutdownCallsListenersOverACopyAndReleasesObjects) {
    auto device = makeNull();
    std::vector<std::string> calls;
    auto second = std::make_shared<ql3dContext::ShutdownListener>([&](const std::shared_ptr<ql3dContext>&) {
        calls.push_back("second");
    });
    std::shared_ptr<ql3dContext::ShutdownListener> first;
    first = std::make_shared<ql3dContext::ShutdownListener>([&](const std::shared_ptr<ql3dContext>& d) {
        calls.push_back("first");
        d->removeShutdownListener(first.get()); // a listener may remove itself (and others) while called
        d->removeShutdownListener(second.get());
    });
    device->addShutdownListener(first);
    device->addShutdownListener(second);
    struct ProbeFence : GpuFence {
        void releaseNative() override { ++released; }
        int released = 0;
    };
    auto probe = makeGpuObject<ProbeFence>(*device, "test");
    probe->setLabel("kept");
    auto buffer = device->createBuffer(128, 0, 0);
    device->shutdown();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(device->isShutDown());
    EXPECT_EQ(probe->released, 1); // every live object gives up its native part
    EXPECT_EQ(buffer->length(), 128u); // and stays readable
    device->shutdown();                // once only
    EXPECT_EQ(calls.size(), 2u);
}

TEST(RenderDeviceTest, SelectionFollowsTheAllowedApiBits) {
    setCurrentDevice(nullptr);
    SurfaceConfig config;
    config.allowedGraphicsApi = 0x24;
    auto first = selectRenderDevice(config);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind(), DeviceKind::kNull);
    EXPECT_EQ(currentDevice(), first);
    auto second = selectRenderDevice(config);
    EXPECT_EQ(currentDevice(), first); // an existing current device is kept
    config.allowedGraphicsApi = 0;
    std::shared_ptr<ql3dContext> none;
    EXPECT_EQ(test::errorsDuring([&] { none = selectRenderDevice(config); }), 1);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(activeSurfaceConfig().allowedGraphicsApi, 0); // the copy is overwritten
    setCurrentDevice(nullptr);
}

TEST(RenderTypesTest, LevelSizesFollowTheFormatTable) {
    const struct {
        uint32_t format, width, height;
        uint64_t bytes;
    } cases[] = {
        {70, 4, 4, 64},  {40, 3, 3, 18}, {255, 2, 2, 16}, {180, 5, 5, 32}, {186, 4, 4, 16},
        {192, 10, 10, 16 * 4}, {162, 1, 1, 32}, {160, 1, 1, 32}, {9999, 4, 4, 0},
        {125, 0xFFFFFFFFu, 0xFFFFFFFFu, UINT64_MAX}, // saturates
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textureLevelSize(c.format, c.width, c.height, 1), c.bytes) << c.format;
    }
    for (const auto& [type, count, primitives] : std::vector<std::array<uint32_t, 3>>{
             {1, 7, 7}, {2, 7, 3}, {3, 7, 6}, {4, 7, 2}, {5, 7, 5}, {3, 0, 0}, {5, 1, 0}, {9, 7, 0}}) {
        EXPECT_EQ(primitiveCount(type, count), primitives) << type;
    }
}

} // namespace
} // namespace ql
