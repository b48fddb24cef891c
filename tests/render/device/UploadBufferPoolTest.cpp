/*
 * Checks on the null device how an upload buffer pool places uploads in fixed-size blocks and when
 * a block may be used again. The usual round is to push a command buffer, upload, then pop it; a
 * block filled in between stays tied to the command buffers pushed at that time. Tests call
 * complete() by hand, so they decide what is still in flight. They judge the result by buffer
 * identity, offsets, the block count and the device's byte total.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "LogCapture.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

constexpr uint32_t kBlock = 256;

struct PoolFixture : ::testing::Test {
    std::shared_ptr<ql3dContext> device = createNullContext();
    std::shared_ptr<CommandBuffer> commandBuffer() { return device->mainCommandQueue()->commandBuffer(); }
    uint64_t poolBytes() { return device->frameStatistics()->total(FrameTotal::kTransientPoolBytes); }
};

TEST_F(PoolFixture, AllocationsShareABlockUntilItIsFullAndNeverSplit) {
    auto pool = createUploadBufferPool(device, kBlock, 1);
    ASSERT_FALSE(pool->shadowed());
    auto cb = commandBuffer();
    pool->pushCommandBuffer(cb);
    auto a = pool->upload("abcdefgh", 8);
    auto b = pool->upload("12345678", 8);
    ASSERT_NE(a.buffer, nullptr);
    EXPECT_EQ(a.buffer, b.buffer);
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(b.offset, 8u);
    // 16 of the 256 bytes are taken, and 16 + 248 = 264 would pass the end. The request is not
    // split, so it starts at 0 in a new block.
    auto c = pool->upload(nullptr, kBlock - 8); // does not fit the rest: a second block
    EXPECT_NE(c.buffer, a.buffer);
    EXPECT_EQ(c.offset, 0u);
    EXPECT_EQ(pool->blockCount(), 2u);
    EXPECT_EQ(poolBytes(), 2 * kBlock);
    pool->popCommandBuffer();
}

TEST_F(PoolFixture, AdvanceStopsAtTheEndOfTheRangeAndFinishAligns) {
    auto pool = createUploadBufferPool(device, kBlock, 1, 2); // shadowed: alignment of the null buffer is 1
    auto allocation = pool->allocate(100);
    ASSERT_TRUE(allocation.valid());
    allocation.advance(60);
    // 60 + 60 = 120 is past the 100 bytes asked for, so this step is cut to 40.
    allocation.advance(60);
    EXPECT_EQ(allocation.block->used, allocation.offset + 100);
    EXPECT_EQ(allocation.remaining(), 0);
    auto done = allocation.finish();
    EXPECT_FALSE(allocation.valid());
    EXPECT_NE(done.buffer, nullptr);
    EXPECT_EQ(pool->upload("x", 1).offset, 100u);
}

TEST_F(PoolFixture, ABlockIsReusedOnlyAfterEveryCommandBufferCompleted) {
    auto pool = createUploadBufferPool(device, kBlock, 1);
    auto first = commandBuffer();
    auto second = commandBuffer();
    pool->pushCommandBuffer(first);
    pool->pushCommandBuffer(second); // the block joins both
    // frameOne holds a reference to its buffer throughout, so no new buffer can get the same
    // address and the pointer comparisons below really tell reuse from replacement.
    auto frameOne = pool->upload(nullptr, kBlock);
    pool->popCommandBuffer();
    pool->popCommandBuffer();

    auto third = commandBuffer();
    pool->pushCommandBuffer(third);
    EXPECT_NE(pool->upload(nullptr, 16).buffer, frameOne.buffer); // still in flight: a new block
    pool->popCommandBuffer();
    first->complete();
    pool->pushCommandBuffer(commandBuffer());
    EXPECT_NE(pool->upload(nullptr, kBlock).buffer, frameOne.buffer); // one command buffer still reads it
    pool->popCommandBuffer();
    second->complete();
    pool->pushCommandBuffer(commandBuffer());
    EXPECT_EQ(pool->upload(nullptr, kBlock).buffer, frameOne.buffer); // idle now: reused from its start
    pool->popCommandBuffer();
}

TEST_F(PoolFixture, ADroppedCommandBufferDoesNotKeepItsBlockBusy) {
    auto pool = createUploadBufferPool(device, kBlock, 1);
    auto dropped = commandBuffer();
    pool->pushCommandBuffer(dropped);
    // This fills the whole block, so the same buffer can only come back below if the block was
    // released and started again from 0.
    auto used = pool->upload(nullptr, kBlock);
    pool->popCommandBuffer();
    dropped.reset(); // never committed: its handlers are dropped unrun
    pool->pushCommandBuffer(commandBuffer());
    EXPECT_EQ(pool->upload(nullptr, kBlock).buffer, used.buffer);
    pool->popCommandBuffer();
}

TEST_F(PoolFixture, ShadowGrowsByPowersOfTwoAndKeepsItsBytes) {
    auto pool = createUploadBufferPool(device, kBlock, 1, 2);
    ASSERT_TRUE(pool->shadowed());
    // The cast is unchecked; the assertion above ends the test first if the pool has no shadow.
    auto* shadowed = static_cast<ShadowedUploadBufferPool*>(pool.get());
    pool->pushCommandBuffer(commandBuffer());
    const auto first = pool->upload("0123456789", 10);
    EXPECT_EQ(shadowed->shadowOf(0).length(), 16u);
    // The GPU buffer starts at the shadow's length; the pool counts the buffer and the shadow.
    EXPECT_EQ(first.buffer->length(), 16u);
    EXPECT_EQ(poolBytes(), 2u * 16);
    // Placed at offset 10, it ends at 10 + 30 = 40. That is over the 16 bytes of the shadow, which
    // grows to 64, the next power of two, and must carry the first ten bytes along.
    const auto second = pool->upload(nullptr, 30); // used reaches 40
    EXPECT_EQ(second.buffer, first.buffer);        // not made again
    const MappedBuffer shadow = shadowed->shadowOf(0);
    EXPECT_EQ(shadow.length(), 64u);
    EXPECT_EQ(std::memcmp(shadow.data(), "0123456789", 10), 0);
    EXPECT_EQ(poolBytes(), 2u * 64);
    const uint64_t frame = pool->frameNumber();
    pool->popCommandBuffer();
    EXPECT_EQ(pool->frameNumber(), frame + 1); // the shadowed pool counts frames at pops
    // The length is the 40 bytes used, not the shadow's 64.
    EXPECT_EQ(first.buffer->length(), 40u);    // the written part replaced its contents
}

TEST_F(PoolFixture, FreeSpaceQueriesCountIdleAndCurrentBlocks) {
    auto pool = createUploadBufferPool(device, kBlock, 1);
    EXPECT_EQ(pool->largestFreeSpace(), kBlock); // no block
    EXPECT_EQ(pool->bestFitFreeSpace(10), kBlock);
    pool->pushCommandBuffer(commandBuffer());
    pool->upload(nullptr, 200);
    pool->upload(nullptr, 100); // second block: 156 free
    EXPECT_EQ(pool->largestFreeSpace(), 156u);
    // The blocks have 56 and 156 bytes free, and the smaller one that takes the request is the
    // answer. For 56 bytes the first block would end at 200 + 56 = 256, which is not below 256.
    EXPECT_EQ(pool->bestFitFreeSpace(10), 56u);
    EXPECT_EQ(pool->bestFitFreeSpace(56), 156u); // used + n must stay strictly below the block size
    pool->popCommandBuffer();
}

TEST_F(PoolFixture, RequestsLargerThanABlockAreRefused) {
    auto pool = createUploadBufferPool(device, kBlock, 1);
    const int errors = test::errorsDuring([&] {
        EXPECT_FALSE(pool->allocate(kBlock + 1).valid());
        EXPECT_EQ(pool->upload(nullptr, kBlock + 1).buffer, nullptr);
    });
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(pool->blockCount(), 0u);
}

TEST_F(PoolFixture, DestructionReturnsTheBytesToTheDeviceTotal) {
    {
        auto pool = createUploadBufferPool(device, kBlock, 1, 2);
        // Declared after the pool, the scope is destroyed before it.
        UploadPoolScope scope(pool, commandBuffer());
        pool->upload(nullptr, 10);
        EXPECT_GT(poolBytes(), 0u);
    }
    EXPECT_EQ(poolBytes(), 0u);
}

TEST_F(PoolFixture, OldIdleBlocksArePurgedOnlyWhenThreeFramesHoldBlocks) {
    for (const bool threeFrames : {false, true}) {
        auto pool = createUploadBufferPool(device, 64, 1);
        pool->setPurgeIdleMilliseconds(1.0f);
        // Plays one frame. Each upload fills a 64-byte block, so a frame takes as many blocks as
        // it has uploads. The command buffer comes back uncompleted: the caller chooses when those
        // blocks turn idle.
        auto frame = [&](int uploads, std::shared_ptr<GpuBuffer>* first = nullptr) {
            auto cb = commandBuffer();
            pool->pushCommandBuffer(cb);
            for (int i = 0; i < uploads; ++i) {
                auto placed = pool->upload(nullptr, 64);
                if (first != nullptr && i == 0) *first = placed.buffer;
            }
            pool->popCommandBuffer();
            return cb;
        };
        // Kept in a variable because dropping the command buffer would free block A.
        auto busy = frame(1);       // block A: in flight throughout
        std::shared_ptr<GpuBuffer> b;
        auto second = frame(1, &b); // block B
        // B has to be in flight still. If second were completed before this frame, the upload
        // could take B again and there would be no third block.
        if (threeFrames) frame(1)->complete(); // block C, of a third frame
        second->complete();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Frames without uploads go through push and pop but take no block, so B stays idle.
        for (int i = 0; i < 125; ++i) frame(0)->complete();
        std::shared_ptr<GpuBuffer> next;
        frame(1, &next)->complete();
        EXPECT_EQ(pool->blockCount(), 2u) << threeFrames; // A and the block just used
        EXPECT_EQ(next == b, !threeFrames) << threeFrames; // B reused, or purged and replaced
        busy->complete();
    }
}

} // namespace
} // namespace ql
