#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "LogCapture.h"
#include "core/CountingSemaphore.h"
#include "port/metal/RecordingMetal.h"
#include "render/BatchRenderer.h"
#include "render/SnapshotTarget.h"
#include "render/StreamingMemoryOwner.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

using Clock = std::chrono::steady_clock;

struct StreamingOnMetal : ::testing::Test {
    void SetUp() override {
        recording = mtl::createRecordingDevice();
        device = std::make_shared<MetalContext>(recording, MetalPlatformInfo{});
    }
    void TearDown() override {
        recording->resumeGpu();
        device->shutdown();
    }
    std::shared_ptr<CommandBuffer> commands() { return device->mainCommandQueue()->commandBuffer(); }
    // Polls until the owner has no block held (the fake GPU completes on its own thread).
    static bool drained(StreamingMemoryOwner& owner) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (owner.blocksInFlight() > 0) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::shared_ptr<mtl::RecordingDevice> recording;
    std::shared_ptr<MetalContext> device;
};

// The Metal buffer is made over the owner's block itself, and the block stays untouched and held while the
// GPU has not run the command buffer that reads it: only the release of every earlier block lets a stream
// beyond the budget go on.
TEST_F(StreamingOnMetal, ABlockBeyondTheBudgetWaitsForTheDeviceToLetGo) {
    StreamingMemoryOwner owner(device, 2, 5000);
    recording->pauseGpu();
    uint8_t* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        auto cb = commands();
        auto buffer = owner.stream(64, 1, cb.get(), [&](uint8_t* out) {
            std::memset(out, 0xA0 + i, 64);
            if (i == 0) first = out;
        });
        ASSERT_TRUE(buffer);
        if (i == 0) {
            auto native = std::static_pointer_cast<MetalWrappedBuffer>(buffer)->native();
            EXPECT_EQ(native->contents(), first) << "wrapped without a copy";
        }
        cb->commit();
    }
    // Neither the owner's nor the caller's references hold the blocks now: the GPU's work does.
    EXPECT_EQ(owner.blocksInFlight(), 2u);
    EXPECT_EQ(owner.releaseSemaphore()->count(), 0u);
    EXPECT_EQ(first[0], 0xA0);
    EXPECT_EQ(first[63], 0xA0);

    std::atomic<bool> resumed{false};
    std::thread gpu([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        resumed = true;
        recording->resumeGpu();
    });
    auto cb = commands();
    auto third = owner.stream(64, 1, cb.get(), [](uint8_t* out) { std::memset(out, 0xA2, 64); });
    const bool resumedBeforeReturn = resumed.load();
    gpu.join();
    ASSERT_TRUE(third);
    EXPECT_TRUE(resumedBeforeReturn) << "streamed while the device still held the whole budget";
    EXPECT_EQ(owner.waits(), 1u);
    EXPECT_EQ(owner.overruns(), 0u);
    EXPECT_GE(owner.blocksReleased(), 1u);
    cb->commit();
    cb.reset();
    third.reset();
    ASSERT_TRUE(drained(owner));
    EXPECT_EQ(owner.blocksStreamed(), 3u);
    EXPECT_EQ(owner.blocksReleased(), 3u) << "each block signals exactly once";
}

// Streams never hang: blocks of the command buffer being recorded cannot come back before it is committed,
// so they are not waited for; blocks of a stalled device are waited for a bounded time. Both go on over the
// budget.
TEST_F(StreamingOnMetal, AFullBudgetThatCannotDrainGoesOnOverIt) {
    const struct {
        const char* name;
        bool sameCommandBuffer;
        uint64_t waits;
    } cases[] = {{"blocks of the open command buffer", true, 0}, {"a stalled device", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingMemoryOwner owner(device, 1, 50);
        recording->pauseGpu();
        auto a = commands();
        ASSERT_TRUE(owner.stream(16, 1, a.get(), [](uint8_t* out) { std::memset(out, 1, 16); }));
        std::shared_ptr<CommandBuffer> b = c.sameCommandBuffer ? a : commands();
        if (!c.sameCommandBuffer) a->commit();
        const auto start = Clock::now();
        ASSERT_TRUE(owner.stream(16, 1, b.get(), [](uint8_t* out) { std::memset(out, 2, 16); }));
        const auto waited = Clock::now() - start;
        EXPECT_EQ(owner.waits(), c.waits);
        EXPECT_EQ(owner.overruns(), 1u);
        EXPECT_EQ(owner.blocksInFlight(), 2u);
        if (c.sameCommandBuffer) {
            EXPECT_LT(waited, std::chrono::milliseconds(40));
            a->commit();
        } else {
            EXPECT_GE(waited, std::chrono::milliseconds(45));
            b->commit();
        }
        a.reset();
        b.reset();
        recording->resumeGpu();
        ASSERT_TRUE(drained(owner));
        EXPECT_EQ(owner.blocksReleased(), 2u);
    }
}

TEST(StreamingMemory, RefusedSizesAndCopyingDevicesReleaseAtOnce) {
    auto device = createNullContext();
    StreamingMemoryOwner owner(device, 1, 0);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(owner.stream(0, 1, nullptr, [](uint8_t*) {})); }), 1);
    EXPECT_EQ(test::errorsDuring([&] {
                  EXPECT_FALSE(owner.stream(StreamingMemoryOwner::kMaxBlockBytes + 1, 1, nullptr, [](uint8_t*) {}));
              }),
              1);
    EXPECT_EQ(owner.blocksStreamed(), 0u);
    // The null device keeps no memory of its own: the block is released as soon as the caller lets go.
    auto buffer = owner.stream(32, 1, nullptr, [](uint8_t* out) { std::memset(out, 0, 32); });
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->length(), 32u);
    EXPECT_EQ(owner.blocksInFlight(), 0u);
    EXPECT_EQ(owner.blocksReleased(), 1u);
}

// Offscreen drawing streams its vertices: a snapshot on Metal writes them into a block the command buffer
// holds until the GPU has run it, and the next drawing after the GPU went on finds it released.
TEST_F(StreamingOnMetal, SnapshotDrawingStreamsItsVertices) {
    SnapshotTarget target(device, 16, 16);
    ASSERT_TRUE(target.valid());
    const auto& owner = target.renderer()->streamingMemory();
    ASSERT_TRUE(owner);
    recording->pauseGpu();
    ASSERT_TRUE(target.render([](BatchRenderer& r) { r.addQuad(nullptr, 0, {0, 0, 8, 8}, {1, 0, 0, 1}); }));
    EXPECT_EQ(owner->blocksStreamed(), 1u);
    EXPECT_EQ(owner->blocksInFlight(), 1u) << "held while the GPU has not run the drawing";
    recording->resumeGpu();
    ASSERT_TRUE(drained(*owner));
    ASSERT_TRUE(target.render([](BatchRenderer& r) { r.addQuad(nullptr, 0, {8, 8, 16, 16}, {0, 1, 0, 1}); }));
    EXPECT_EQ(owner->blocksStreamed(), 2u);
    EXPECT_EQ(owner->waits(), 0u);
    ASSERT_TRUE(drained(*owner));
    EXPECT_EQ(owner->blocksReleased(), 2u);
}

} // namespace
} // namespace ql
