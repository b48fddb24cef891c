#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/MappedBuffer.h"

// Frame-scoped upload memory: per-frame vertex, index and uniform data is written into sub-ranges of a few
// large GPU buffers ("blocks") that the pool hands out and takes back once every command buffer that may
// read a block has completed. The frame brackets each command buffer with pushCommandBuffer /
// popCommandBuffer (UploadPoolScope does it) and writes through allocate + UploadAllocation::advance /
// finish, or through upload.
//
// Two kinds share the block selection: the direct pool writes straight into the mapped GPU buffer (null and
// Metal devices); the shadowed pool writes into a CPU copy per block and copies the written part of each
// block into its GPU buffer when the command buffer is popped (OpenGL ES). Blocks idle for more than 5 s are
// freed, checked every 121 frames, and only while blocks of at least three different frames exist.
//
// Allocation, pushes and pops run on the rendering thread; completion handlers (any thread) only lower the
// blocks' in-flight counts. The bytes held by a pool are kept in the device's transient-pool total.

namespace ql {

class CommandBuffer;
class GpuBuffer;
class ql3dContext;
class UploadBufferPool;

// The two-field header of a block: where its space starts and how much of it is used.
struct UploadBlockHeader {
    int32_t start = 0;
    int32_t used = 0;
};

// A writable range of a block, valid until finish. The write position is data + (block used - offset).
struct UploadAllocation {
    int32_t size = 0;
    int32_t offset = 0;
    int32_t alignment = 1;
    UploadBlockHeader* block = nullptr;
    std::shared_ptr<GpuBuffer> buffer;
    uint8_t* data = nullptr;
    std::shared_ptr<UploadBufferPool> pool;

    bool valid() const { return block != nullptr && data != nullptr; }
    // The next byte to write.
    uint8_t* cursor() const { return valid() ? data + (block->used - offset) : nullptr; }
    // Bytes left in the range.
    int32_t remaining() const { return valid() ? offset + size - block->used : 0; }
    // Moves the block's used offset on by `bytes`, never past the end of the range.
    void advance(int32_t bytes);

    struct Result {
        std::shared_ptr<GpuBuffer> buffer;
        uint32_t offset = 0;
    };
    // Ends the write (the pool aligns the used offset) and gives the buffer and the range's offset; the
    // allocation is empty afterwards.
    Result finish();
};

class UploadBufferPool : public std::enable_shared_from_this<UploadBufferPool> {
public:
    static constexpr uint64_t kPurgeFrameInterval = 121;
    static constexpr float kPurgeIdleMilliseconds = 5000.0f;

    virtual ~UploadBufferPool();
    UploadBufferPool(const UploadBufferPool&) = delete;
    UploadBufferPool& operator=(const UploadBufferPool&) = delete;

    // A range of `size` bytes in one block. Empty (reported) for a request larger than the block size or
    // when the device cannot give the memory.
    UploadAllocation allocate(uint32_t size);
    struct Placed {
        std::shared_ptr<GpuBuffer> buffer;
        uint32_t offset = 0;
    };
    // Copies the bytes into a block; the buffer is null on failure (as for allocate).
    Placed upload(const void* bytes, uint32_t size);
    void pushCommandBuffer(const std::shared_ptr<CommandBuffer>& commandBuffer);
    void popCommandBuffer();
    // Ends the frame without brackets: the blocks written this frame stay busy until the command buffer
    // (which reads them) completes, and the next allocation starts a new frame.
    void fenceFrame(const std::shared_ptr<CommandBuffer>& commandBuffer);
    // The most free space of an idle or current block (the block size when there is none or none is free).
    uint32_t largestFreeSpace() const;
    // The least free space of an idle or current block that still leaves room after n more bytes; the block
    // size when none does.
    uint32_t bestFitFreeSpace(uint32_t n) const;
    // Ends a write started by allocate: the used offset is rounded up to the buffer's alignment.
    void commit(UploadBlockHeader* header);

    uint32_t blockSize() const { return blockSize_; }
    uint32_t usage() const { return usage_; }
    uint64_t frameNumber() const { return frameNumber_; }
    size_t blockCount() const;
    size_t pushedCommandBuffers() const { return commandBuffers_.size(); }
    // The bytes the pool holds (GPU buffers and shadows).
    int64_t heldBytes() const { return heldBytes_; }
    virtual bool shadowed() const = 0;
    // How long a block must be idle before a purge frees it (5 s; tests shorten it).
    void setPurgeIdleMilliseconds(float milliseconds) { purgeIdleMilliseconds_ = milliseconds; }

protected:
    UploadBufferPool(const std::shared_ptr<ql3dContext>& device, uint32_t blockSize, uint32_t usage);

    struct Block {
        std::atomic<int32_t> inFlight{0};
        std::atomic<uint64_t> frame{0};
        Block* next = nullptr;
        std::shared_ptr<GpuBuffer> buffer;
        UploadBlockHeader header;
        MappedBuffer shadow; // shadowed pools only
        int64_t lastUse = 0;
        int64_t bytes = 0;   // counted into the device's total
    };

    // Finds, reuses or makes the block for `size` bytes with its storage; null (reported) on failure.
    Block* acquireBlock(uint32_t size);
    // Storage of a block that will take `size` more bytes; false when the device gives none.
    virtual bool prepareStorage(Block& block, uint32_t size) = 0;
    // Where `size` bytes at the block's used offset are written; null on failure.
    virtual uint8_t* beginWrite(Block& block, uint32_t size) = 0;
    virtual void endWrite(Block& block) = 0;
    virtual void onPush() = 0;
    virtual void beforePop() = 0;

    void changeHeldBytes(Block& block, int64_t delta);
    void joinPushedCommandBuffers(Block& block);
    void addCompletionHandler(Block& block, CommandBuffer& commandBuffer);
    void purge(int64_t now);
    void freeBlock(Block* block);

    std::vector<std::shared_ptr<CommandBuffer>> commandBuffers_;
    std::weak_ptr<ql3dContext> device_;
    uint32_t usage_;
    Block* head_ = nullptr;
    std::shared_ptr<GpuBuffer> currentBuffer_;
    Block* currentBlock_ = nullptr;
    uint32_t blockSize_;
    uint64_t frameNumber_ = 1;
    uint64_t lastPurgeFrame_ = 0;
    int64_t heldBytes_ = 0;
    float purgeIdleMilliseconds_ = kPurgeIdleMilliseconds;
};

class DirectUploadBufferPool final : public UploadBufferPool {
public:
    DirectUploadBufferPool(const std::shared_ptr<ql3dContext>& device, uint32_t blockSize, uint32_t usage)
        : UploadBufferPool(device, blockSize, usage) {}
    bool shadowed() const override { return false; }

private:
    bool prepareStorage(Block& block, uint32_t size) override;
    uint8_t* beginWrite(Block& block, uint32_t size) override;
    void endWrite(Block& block) override;
    void onPush() override;
    void beforePop() override {}
};

class ShadowedUploadBufferPool final : public UploadBufferPool {
public:
    ShadowedUploadBufferPool(const std::shared_ptr<ql3dContext>& device, uint32_t blockSize, uint32_t usage)
        : UploadBufferPool(device, blockSize, usage) {}
    bool shadowed() const override { return true; }
    // The CPU copy of block `index` (list order), for tests; empty when there is none.
    MappedBuffer shadowOf(size_t index) const;

private:
    bool prepareStorage(Block& block, uint32_t size) override;
    uint8_t* beginWrite(Block& block, uint32_t size) override;
    void endWrite(Block&) override {}
    void onPush() override {}
    void beforePop() override;
};

// kind: 0 the device's own choice (shadowed on OpenGL ES, direct elsewhere), 1 direct, 2 shadowed.
std::shared_ptr<UploadBufferPool> createUploadBufferPool(const std::shared_ptr<ql3dContext>& device,
                                                         uint32_t blockSize, uint32_t usage, int kind = 0);

// Pushes the command buffer on the pool for its life.
class UploadPoolScope {
public:
    UploadPoolScope(std::shared_ptr<UploadBufferPool> pool, std::shared_ptr<CommandBuffer> commandBuffer);
    ~UploadPoolScope();
    UploadPoolScope(const UploadPoolScope&) = delete;
    UploadPoolScope& operator=(const UploadPoolScope&) = delete;

private:
    std::shared_ptr<UploadBufferPool> pool_;
    std::shared_ptr<CommandBuffer> commandBuffer_;
};

} // namespace ql
