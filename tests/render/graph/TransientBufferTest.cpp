#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResourcePool.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"
#include "render/graph/FrameGraph.h"
#include "render/graph/GraphResources.h"
#include "render/graph/TransientBuffer.h"

namespace ql {
namespace {

using namespace std::chrono_literals;

struct PoolFixture : ::testing::Test {
    std::shared_ptr<ql3dContext> device = createNullContext();
    std::shared_ptr<GpuResourcePool> pool = std::make_shared<GpuResourcePool>(device);
    std::shared_ptr<CommandBuffer> commandBuffer() { return device->mainCommandQueue()->commandBuffer(); }
};

// The CPU holder's hand-back of a node.
void giveBack(BufferNode* node) { node->inUse.fetch_sub(1); }

// A node handed out and given back in frame k is not handed out again in frame k, nor in a later frame while
// the command buffer of frame k runs; once it completed, the next frame gets it back and the pool grows no
// more.
TEST_F(PoolFixture, ABufferReturnsOnlyAfterItsFrameCompleted) {
    pool->beginFrame();
    BufferNode* first = pool->acquireBuffer(100, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->inUse.load(), 1);
    giveBack(first);
    BufferNode* second = pool->acquireBuffer(100, 4); // same frame: never the given-back node
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second->buffer, first->buffer);
    EXPECT_GE(first->buffer->length(), 100u);
    const auto frameK = commandBuffer();
    const uint64_t submission = pool->fenceFrame(frameK);
    EXPECT_EQ(first->inUse.load(), 1);  // the GPU's hold
    EXPECT_EQ(second->inUse.load(), 2); // the CPU holder's and the GPU's
    giveBack(second);

    for (int frame = 0; frame < 3; ++frame) { // the GPU still reads frame k
        pool->beginFrame();
        BufferNode* later = pool->acquireBuffer(100, 4);
        EXPECT_NE(later, first);
        EXPECT_NE(later, second);
        giveBack(later);
        pool->fenceFrame(nullptr); // no GPU work: free at once
    }
    EXPECT_TRUE(pool->submissionCompleted(submission + 3));
    EXPECT_FALSE(pool->submissionCompleted(submission));
    frameK->complete();
    EXPECT_TRUE(pool->waitForSubmission(submission, 0ms));
    EXPECT_EQ(first->inUse.load(), 0);
    EXPECT_EQ(second->inUse.load(), 0);

    const size_t nodes = pool->bufferBlockCount();
    pool->beginFrame();
    std::set<BufferNode*> reused{pool->acquireBuffer(100, 4), pool->acquireBuffer(100, 4)};
    EXPECT_EQ(pool->bufferBlockCount(), nodes);
    EXPECT_TRUE(reused.count(first) + reused.count(second) >= 1);
    for (BufferNode* node : reused) giveBack(node);
}

// A request takes the newest free node of its usage that is large enough (a larger buffer may serve a
// smaller request), else a new CPU-visible buffer of the requested size; a node of another usage or a
// smaller size is never handed out. Each row runs in a fresh frame after the earlier rows' nodes came back.
TEST_F(PoolFixture, BuffersMatchUsageAndAreLargeEnough) {
    struct Case {
        uint64_t size;
        uint32_t usage;
        uint64_t length; // of the buffer handed out
        bool reused;     // an earlier row's node
    };
    const Case cases[] = {{300, 4, 300, false}, {100, 4, 300, true}, {301, 4, 301, false},
                          {300, 1, 300, false}, {0, 2, 1, false},    {5000, 1, 5000, false}};
    std::set<BufferNode*> seen;
    for (const Case& c : cases) {
        pool->beginFrame();
        BufferNode* node = pool->acquireBuffer(c.size, c.usage);
        ASSERT_NE(node, nullptr) << c.size;
        EXPECT_EQ(node->buffer->length(), c.length) << c.size;
        EXPECT_EQ(node->buffer->usage(), c.usage) << c.size;
        EXPECT_EQ(node->buffer->storage(), 1u) << c.size;
        EXPECT_EQ(seen.count(node) == 1, c.reused) << c.size;
        seen.insert(node);
        giveBack(node);
        pool->fenceFrame(nullptr);
    }
}

// A node idle for 120 frames survives the start of a frame; at 121 it is destroyed. A node still held, by
// its CPU holder or by a command buffer that never completes, is never destroyed nor handed out again.
TEST_F(PoolFixture, IdleNodesAreDestroyedAfter121Frames) {
    pool->beginFrame();
    BufferNode* idle = pool->acquireBuffer(64, 4);
    BufferNode* cpuHeld = pool->acquireBuffer(64, 8);
    ASSERT_TRUE(idle && cpuHeld);
    const auto done = commandBuffer();
    pool->fenceFrame(done);
    giveBack(idle);
    done->complete();
    EXPECT_EQ(idle->inUse.load(), 0);
    EXPECT_EQ(cpuHeld->inUse.load(), 1);

    pool->beginFrame();
    BufferNode* stuck = pool->acquireBuffer(32, 32);
    const auto open = commandBuffer();
    pool->fenceFrame(open);
    giveBack(stuck);
    const uint64_t stamped = idle->lastFrame;
    while (pool->frameCounter() - stamped < GpuResourcePool::kIdleFrames) pool->beginFrame();
    EXPECT_EQ(pool->bufferBlockCount(), 3u); // the last start of a frame saw an age of exactly 120
    pool->beginFrame();                      // 121
    EXPECT_EQ(pool->bufferBlockCount(), 2u);
    giveBack(cpuHeld);
    pool->beginFrame();
    EXPECT_EQ(pool->bufferBlockCount(), 1u);
    for (int frame = 0; frame < 200; ++frame) pool->beginFrame();
    EXPECT_EQ(pool->bufferBlockCount(), 1u);
    EXPECT_EQ(stuck->inUse.load(), 1);
    BufferNode* other = pool->acquireBuffer(32, 32);
    EXPECT_NE(other, stuck);
    giveBack(other);
    open->complete();
    EXPECT_EQ(stuck->inUse.load(), 0);
}

// A completion drops only the holds of the fence it reports: a node of the same frame handed out after the
// fence keeps its hold.
TEST_F(PoolFixture, ACompletionSparesNodesHandedOutAfterItsFence) {
    pool->beginFrame();
    BufferNode* before = pool->acquireBuffer(64, 4);
    giveBack(before);
    const auto gpu = commandBuffer();
    const uint64_t submission = pool->fenceFrame(gpu);
    BufferNode* after = pool->acquireBuffer(64, 4);
    ASSERT_NE(after, before);
    EXPECT_GT(after->submission, before->submission);
    gpu->complete();
    EXPECT_TRUE(pool->submissionCompleted(submission));
    EXPECT_EQ(before->inUse.load(), 0);
    EXPECT_EQ(after->inUse.load(), 1);
    gpu->complete(); // a second report of the same fence changes nothing
    EXPECT_EQ(after->inUse.load(), 1);
    giveBack(after);
}

// Failures come back null and reported: a request over the cap, and any request once the device is gone.
TEST_F(PoolFixture, ImpossibleRequestsAreRefused) {
    BufferNode* node = nullptr;
    EXPECT_EQ(test::errorsDuring([&] { node = pool->acquireBuffer(uint64_t{1} << 40, 4); }), 1);
    EXPECT_EQ(node, nullptr);
    device.reset();
    EXPECT_EQ(test::errorsDuring([&] { node = pool->acquireBuffer(16, 4); }), 1);
    EXPECT_EQ(node, nullptr);
}

// A frame whose command buffer never completes keeps its buffers busy for good, and a wait for it ends at
// its bound and is reported; a command buffer dropped unfinished ends the fence.
TEST_F(PoolFixture, WaitsForAFenceAreBounded) {
    pool->beginFrame();
    BufferNode* held = pool->acquireBuffer(64, 4);
    giveBack(held);
    auto stuck = commandBuffer();
    const uint64_t submission = pool->fenceFrame(stuck);
    for (int frame = 0; frame < 5; ++frame) {
        pool->beginFrame();
        BufferNode* other = pool->acquireBuffer(64, 4);
        EXPECT_NE(other, held);
        giveBack(other);
        pool->fenceFrame(nullptr);
    }
    const auto start = std::chrono::steady_clock::now();
    bool completed = true;
    EXPECT_EQ(test::errorsDuring([&] { completed = pool->waitForSubmission(submission, 20ms); }), 1);
    EXPECT_FALSE(completed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    stuck.reset();
    EXPECT_EQ(test::errorsDuring([&] { completed = pool->waitForSubmission(submission, 1ms); }), 0);
    EXPECT_TRUE(completed);
    EXPECT_EQ(held->inUse.load(), 0);
}

// The pool is destroyed while a frame's command buffer still runs (waiting for it to free its nodes would
// never end): the destruction waits a bounded time, reports the held buffers, keeps them alive for the
// GPU until the command buffer completes, and that late completion finds no pool.
TEST(PoolShutdownTest, DestructionWithAPendingFrameIsBoundedAndReported) {
    auto device = createNullContext();
    auto pool = std::make_unique<GpuResourcePool>(device);
    pool->beginFrame();
    BufferNode* node = pool->acquireBuffer(64, 4);
    ASSERT_NE(node, nullptr);
    node->inUse.fetch_sub(1);
    BufferNode* free = pool->acquireBuffer(64, 4);
    ASSERT_NE(free, nullptr);
    free->inUse.fetch_sub(1);
    const std::weak_ptr<GpuBuffer> heldByGpu = node->buffer;
    auto gpu = device->mainCommandQueue()->commandBuffer();
    pool->fenceFrame(gpu);
    free->inUse.fetch_sub(1); // as if its own fence had completed
    const std::weak_ptr<GpuBuffer> unheld = free->buffer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(test::errorsDuring([&] { pool.reset(); }), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(heldByGpu.expired()); // the GPU may still read it
    EXPECT_TRUE(unheld.expired());
    gpu->complete();
    EXPECT_TRUE(heldByGpu.expired());
}

// Pass bodies take buffers on several workers at once: every buffer goes to one taker only, the holders
// give them back on their own threads, and the completion of the frame arrives from another thread.
TEST_F(PoolFixture, ConcurrentRequestsNeverShareABuffer) {
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    for (int frame = 0; frame < 3; ++frame) {
        pool->beginFrame();
        std::vector<std::vector<BufferNode*>> taken(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) taken[t].push_back(pool->acquireBuffer(64, 4));
            });
        }
        for (auto& thread : threads) thread.join();
        std::set<GpuBuffer*> distinct;
        for (const auto& list : taken) {
            for (BufferNode* node : list) {
                ASSERT_NE(node, nullptr);
                distinct.insert(node->buffer.get());
            }
        }
        EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEach));
        auto gpu = commandBuffer();
        const uint64_t submission = pool->fenceFrame(gpu);
        std::vector<std::thread> givers;
        for (int t = 0; t < kThreads; ++t) {
            givers.emplace_back([&, t] {
                for (BufferNode* node : taken[t]) giveBack(node);
            });
        }
        std::thread completer([gpu] { gpu->complete(); });
        EXPECT_TRUE(pool->waitForSubmission(submission, 5s));
        completer.join();
        for (auto& giver : givers) giver.join();
    }
    // Every later frame took the nodes the first one made, once they had all come back.
    EXPECT_EQ(pool->bufferBlockCount(), static_cast<size_t>(kThreads * kEach));
}

struct StreamFixture : ::testing::Test {
    std::shared_ptr<ql3dContext> device = createMetalContext(); // CPU-visible contents, 256-byte alignment
    std::shared_ptr<GpuResourcePool> pool = std::make_shared<GpuResourcePool>(device);
    RenderGraph graph{1, "stream-test"};
    TransientBuffer* buffer = nullptr;
    void SetUp() override {
        ASSERT_NE(device, nullptr);
        graph.addService(std::make_unique<GpuResourcePoolService>(pool));
        buffer = graph.createTransientBuffer(4, "stream");
    }
    std::vector<uint8_t> contents(const UploadStream::Written& at, size_t length) {
        std::vector<uint8_t> bytes(length);
        const uint8_t* data = at.buffer->map(at.offset, length, 1);
        std::memcpy(bytes.data(), data, length);
        at.buffer->unmap();
        return bytes;
    }
};

// Writes land at aligned offsets of one page; one that does not fit in the rest continues at offset 0 of
// a new page of the same size, while the first page keeps what was written to it.
TEST_F(StreamFixture, WritesFillAPageThenMoveToANewOne) {
    const std::vector<uint8_t> a(300, 0xA1);
    const std::vector<uint8_t> b(100, 0xB2);
    const std::vector<uint8_t> c(200, 0xC3);
    ASSERT_TRUE(buffer->allocate(1024));
    UploadStream stream(buffer);
    const auto first = stream.write(a.data(), a.size());
    const auto second = stream.write(b.data(), b.size());
    const auto third = stream.write(c.data(), c.size()); // 768 + 200 fits
    const auto fourth = stream.write(a.data(), a.size()); // 1024 + 300 does not fit
    ASSERT_TRUE(first.buffer && second.buffer && third.buffer && fourth.buffer);
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(second.offset, 512u);
    EXPECT_EQ(second.buffer, first.buffer);
    EXPECT_EQ(third.offset, 768u);
    EXPECT_EQ(third.buffer, first.buffer);
    EXPECT_NE(fourth.buffer, first.buffer);
    EXPECT_EQ(fourth.offset, 0u);
    EXPECT_EQ(fourth.buffer->length(), first.buffer->length());
    stream.close();
    EXPECT_FALSE(buffer->mapped());
    EXPECT_EQ(contents(first, a.size()), a);
    EXPECT_EQ(contents(second, b.size()), b);
    EXPECT_EQ(contents(third, c.size()), c);
    EXPECT_EQ(contents(fourth, a.size()), a);
}

// The first page is the node the buffer already holds, whatever its size: the stream gives it back and
// takes a fresh node of that size, and later pages keep it.
TEST_F(StreamFixture, ThePageIsTheSizeOfTheNodeTheBufferHolds) {
    for (const uint64_t held : {512ull, 2048ull}) {
        SCOPED_TRACE(held);
        ASSERT_TRUE(buffer->allocate(held));
        const uint64_t pageSize = buffer->size();
        ASSERT_GE(pageSize, held);
        UploadStream stream(buffer);
        const std::vector<uint8_t> bytes(400, 0x5A);
        const auto first = stream.write(bytes.data(), bytes.size());
        ASSERT_TRUE(first.buffer);
        EXPECT_EQ(first.buffer->length(), pageSize);
        EXPECT_EQ(first.offset, 0u);
        const auto second = stream.write(bytes.data(), bytes.size());
        ASSERT_TRUE(second.buffer);
        EXPECT_EQ(second.buffer->length(), pageSize);
        // 512 bytes hold one 400-byte write (the next one starts a page); 2048 hold both.
        EXPECT_EQ(second.buffer == first.buffer, pageSize >= 512 + 400);
        EXPECT_EQ(second.offset, pageSize >= 512 + 400 ? 512u : 0u);
        stream.close();
        buffer->release();
    }
}

// Offsets advance to the buffer's alignment; an alignment of 0 still moves past the bytes just written
// (staying at 0 would let every write land on the one before it).
TEST(UploadStreamOffsetTest, TheNextWriteStartsPastTheLastAtTheAlignment) {
    const struct {
        uint64_t offset;
        uint64_t length;
        uint32_t alignment;
        uint64_t next;
    } cases[] = {
        {0, 300, 256, 512}, {512, 256, 256, 768}, {0, 0, 256, 0}, {10, 5, 16, 16},
        {0, 300, 1, 300},   {0, 300, 0, 300},     {300, 20, 0, 320}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UploadStream::nextOffset(c.offset, c.length, c.alignment), c.next)
            << c.offset << " + " << c.length << " at " << c.alignment;
    }
}

// Outside the contract: a write larger than a page and a mapping outside the range are refused, reported;
// release forgets the buffer.
TEST_F(StreamFixture, OversizedWritesAndStrayMappingsAreRefused) {
    UploadStream stream(buffer);
    const std::vector<uint8_t> big(257, 1);
    UploadStream::Written written;
    // No page held yet: nothing to write into.
    EXPECT_EQ(test::errorsDuring([&] { written = stream.write(big.data(), 4); }), 1);
    EXPECT_EQ(written.buffer, nullptr);
    ASSERT_TRUE(buffer->allocate(256));
    EXPECT_EQ(test::errorsDuring([&] { written = stream.write(big.data(), big.size()); }), 1);
    EXPECT_EQ(written.buffer, nullptr);
    ASSERT_TRUE(buffer->allocate(64));
    uint8_t* mapped = nullptr;
    EXPECT_EQ(test::errorsDuring([&] { mapped = buffer->map(32, 64, 2); }), 1);
    EXPECT_EQ(mapped, nullptr);
    EXPECT_NE(buffer->map(0, 0, 2), nullptr);
    EXPECT_TRUE(buffer->mapped());
    buffer->release();
    EXPECT_FALSE(buffer->mapped());
    EXPECT_EQ(buffer->buffer(), nullptr);
    RenderGraph bare{1, "no-pool"};
    TransientBuffer* orphan = nullptr;
    test::errorsDuring([&] { orphan = bare.createTransientBuffer(4); });
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(orphan->allocate(16)); }), 1);
}

// The client's frame graph writes each skinned model's joint matrices into a pooled buffer per frame and
// fences the frame on its command buffer; with every frame completed the pool stops growing.
TEST(FrameGraphPaletteTest, BonePalettesComeFromThePoolFrameByFrame) {
    auto device = createMetalContext();
    ASSERT_NE(device, nullptr);
    auto pool = std::make_shared<GpuResourcePool>(device);
    ModelInstance model;
    Matrix4 moved;
    moved.m[12] = 5;
    model.nodeWorldMatrices = {moved};
    model.skins.push_back({{0}, {Matrix4::identity()}, nullptr});
    MeshPart part;
    part.positions = {{0, 0, 0}};
    part.joints = {{{0, 0, 0, 0}}};
    part.weights = {{{1, 0, 0, 0}}};
    model.parts.push_back(part);

    FrameGraph frames(2, pool);
    frames.models() = {&model};
    size_t blocks = 0;
    for (int frame = 0; frame < 6; ++frame) {
        model.nodeWorldMatrices[0].m[13] = static_cast<float>(frame);
        ASSERT_TRUE(frames.beginFrame());
        auto gpu = device->mainCommandQueue()->commandBuffer();
        ASSERT_TRUE(frames.endFrame(gpu));
        const auto& palettes = frames.skinnedVertices().palettes;
        ASSERT_EQ(palettes.size(), 1u);
        ASSERT_EQ(palettes[0].jointCount, 1u);
        Matrix4 joint;
        std::memcpy(&joint, palettes[0].buffer->map(palettes[0].offset, sizeof joint, 1), sizeof joint);
        palettes[0].buffer->unmap();
        EXPECT_FLOAT_EQ(joint.m[12], 5);
        EXPECT_FLOAT_EQ(joint.m[13], static_cast<float>(frame));
        gpu->complete();
        if (frame == 2) blocks = pool->bufferBlockCount();
    }
    EXPECT_EQ(pool->bufferBlockCount(), blocks);
    // The vertices' node, the palettes' first node (sized by the pass) and the page the stream takes in its
    // place at the first write.
    EXPECT_LE(blocks, 3u);
}

} // namespace
} // namespace ql
