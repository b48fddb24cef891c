/*
 * Hands out ranges from a linked list of blocks, each stamped with the frame that last took it and
 * a count of the command buffers that may still read it. acquireBlock picks or makes a block, the
 * pool kind supplies storage and a write pointer, and commit or upload moves the used offset past
 * the range. Command buffers raise the count when they are pushed, fenced or joined by a newly
 * taken block, and their completion lowers it. A block is rewound only when its stamp is older
 * than the current frame and its count is 0, so each place that advances frameNumber_ decides when
 * blocks stop being filled.
 */
#include "render/device/UploadBufferPool.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "core/Time.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr const char* kTooLarge = "upload pool: a request larger than the block size is refused";
constexpr const char* kNoMemory = "upload pool: the device gave no buffer for a block";

uint32_t alignUp(uint32_t value, uint32_t alignment) {
    if (alignment <= 1) return value;
    // The sum is made in 64 bits so that it cannot wrap, and capped because used offsets are
    // int32_t. 100 aligned to 64 gives 163 / 64 * 64 = 128.
    const uint64_t rounded = (static_cast<uint64_t>(value) + alignment - 1) / alignment * alignment;
    return static_cast<uint32_t>(std::min<uint64_t>(rounded, INT32_MAX));
}

// Lowers a block's in-flight count once: when its command buffer completes, or when the command buffer is
// dropped without completing (the GPU then never reads the block, and the block must not stay busy).
struct InFlightRelease {
    std::shared_ptr<UploadBufferPool> pool; // keeps the block's owner alive until then
    // Points into the block. The block outlives it because purge skips blocks with a nonzero count
    // and pool keeps the destructor from running.
    std::atomic<int32_t>* count;
    std::atomic<bool> done{false};
    void fire() {
        // The completion handler and the destructor both call fire; the exchange lets the first
        // one through, so the count is not lowered twice.
        if (!done.exchange(true, std::memory_order_acq_rel)) {
            count->fetch_sub(1, std::memory_order_acq_rel);
        }
    }
    ~InFlightRelease() { fire(); }
};

} // namespace

// ---- Allocation

void UploadAllocation::advance(int32_t bytes) {
    if (block == nullptr || bytes <= 0) return;
    const uint32_t end = static_cast<uint32_t>(offset) + static_cast<uint32_t>(size);
    // Added in 64 bits before the cap. With offset 256, size 100 and used 300, advancing by 80
    // gives 380, held to the range's end at 356.
    const uint64_t moved = static_cast<uint64_t>(static_cast<uint32_t>(block->used)) + static_cast<uint32_t>(bytes);
    block->used = static_cast<int32_t>(std::min<uint64_t>(end, moved));
}

UploadAllocation::Result UploadAllocation::finish() {
    // Taken before the fields are cleared. A second finish therefore commits nothing and returns a
    // null buffer with offset 0.
    Result result{buffer, static_cast<uint32_t>(offset)};
    if (pool && block != nullptr) pool->commit(block);
    size = 0;
    offset = 0;
    block = nullptr;
    buffer.reset();
    data = nullptr;
    pool.reset();
    return result;
}

// ---- Pool

UploadBufferPool::UploadBufferPool(const std::shared_ptr<ql3dContext>& device, uint32_t blockSize, uint32_t usage)
    : device_(device), usage_(usage), blockSize_(std::min<uint32_t>(blockSize, INT32_MAX)) {}

UploadBufferPool::~UploadBufferPool() {
    Block* block = head_;
    while (block != nullptr) {
        // Read before freeBlock deletes the block that holds the link.
        Block* next = block->next;
        freeBlock(block);
        block = next;
    }
    head_ = nullptr;
}

size_t UploadBufferPool::blockCount() const {
    size_t n = 0;
    for (const Block* b = head_; b != nullptr; b = b->next) ++n;
    return n;
}

void UploadBufferPool::changeHeldBytes(Block& block, int64_t delta) {
    block.bytes += delta;
    heldBytes_ += delta;
    // The block's, the pool's and the device's counters move by the same delta; once the device is
    // gone only the first two are kept.
    if (auto device = device_.lock()) device->frameStatistics()->addTotal(FrameTotal::kTransientPoolBytes, delta);
}

void UploadBufferPool::freeBlock(Block* block) {
    changeHeldBytes(*block, -block->bytes);
    delete block;
}

void UploadBufferPool::addCompletionHandler(Block& block, CommandBuffer& commandBuffer) {
    // Raised before the handler is registered, so a handler that runs at once has a count to
    // lower.
    block.inFlight.fetch_add(1, std::memory_order_acq_rel);
    auto release = std::make_shared<InFlightRelease>();
    release->pool = shared_from_this();
    release->count = &block.inFlight;
    // The handler owns the release object, so destroying the handler without calling it also
    // lowers the count.
    commandBuffer.addCompletedHandler([release] { release->fire(); });
}

void UploadBufferPool::joinPushedCommandBuffers(Block& block) {
    // With nested pushes the block gets one count per pushed command buffer and stays busy until
    // all of them are done.
    for (const auto& commandBuffer : commandBuffers_) addCompletionHandler(block, *commandBuffer);
}

void UploadBufferPool::pushCommandBuffer(const std::shared_ptr<CommandBuffer>& commandBuffer) {
    if (!commandBuffer) return;
    // Must run before push_back, since the direct pool recognises an outermost push by the empty
    // list.
    onPush();
    commandBuffers_.push_back(commandBuffer);
    for (Block* b = head_; b != nullptr; b = b->next) {
        // Blocks already written in this frame may be read by the new command buffer too, so they
        // wait for it as well.
        if (b->frame.load(std::memory_order_acquire) == frameNumber_) addCompletionHandler(*b, *commandBuffer);
    }
}

void UploadBufferPool::popCommandBuffer() {
    beforePop();
    if (!commandBuffers_.empty()) commandBuffers_.pop_back();
}

void UploadBufferPool::fenceFrame(const std::shared_ptr<CommandBuffer>& commandBuffer) {
    // The handlers are attached before the frame advances, because the stamp comparison needs the
    // number of the frame being ended. A null command buffer still ends the frame but makes no
    // block busy.
    if (commandBuffer) {
        for (Block* b = head_; b != nullptr; b = b->next) {
            if (b->frame.load(std::memory_order_acquire) == frameNumber_) addCompletionHandler(*b, *commandBuffer);
        }
    }
    if (shadowed()) {
        beforePop(); // copies the frame's shadows and advances the frame
    } else {
        ++frameNumber_;
    }
}

void UploadBufferPool::purge(int64_t now) {
    if (frameNumber_ - lastPurgeFrame_ < kPurgeFrameInterval) return;
    // Recorded before the distinct-frame test, so a check that frees nothing also starts a new
    // interval.
    lastPurgeFrame_ = frameNumber_;
    uint64_t seen[2] = {0, 0};
    int distinct = 0;
    bool third = false;
    for (Block* b = head_; b != nullptr && !third; b = b->next) {
        const uint64_t frame = b->frame.load(std::memory_order_acquire);
        // Stamps 9, 9, 8, 7 fill seen with 9 and 8, and 7 is the third; 9, 8, 9 stops at two and
        // purges nothing.
        if ((distinct > 0 && seen[0] == frame) || (distinct > 1 && seen[1] == frame)) continue;
        if (distinct < 2) {
            seen[distinct++] = frame;
        } else {
            third = true;
        }
    }
    if (!third) return;
    auto device = device_.lock(); // held across the walk: buffers are released into a live device
    // The last block kept. It does not move when a block is freed, so a run of freed neighbours is
    // unlinked correctly, and while it is null the head moves instead.
    Block* previous = nullptr;
    Block* b = head_;
    while (b != nullptr) {
        Block* next = b->next;
        // The current block is skipped because an open allocation points into it.
        if (b != currentBlock_ && b->inFlight.load(std::memory_order_acquire) == 0 &&
            elapsedMillisecondsF(b->lastUse, now) > purgeIdleMilliseconds_) {
            (previous == nullptr ? head_ : previous->next) = next;
            freeBlock(b);
        } else {
            previous = b;
        }
        b = next;
    }
}

UploadBufferPool::Block* UploadBufferPool::acquireBlock(uint32_t size) {
    if (size > blockSize_) {
        reportError(kTooLarge, false);
        return nullptr;
    }
    const int64_t now = getTimeTicks();
    // Runs before the walks below, so no pointer they collect can be freed by it.
    purge(now);
    Block* found = nullptr;
    Block* tail = nullptr;
    // The walk goes on after a match so that tail reaches the last block, where a new one is
    // linked.
    for (Block* b = head_; b != nullptr; b = b->next) {
        tail = b;
        // An exact fit is accepted: with block size 1024, start 0 and used 768, 256 bytes fit and
        // 257 do not.
        if (found == nullptr && b->frame.load(std::memory_order_acquire) == frameNumber_ &&
            static_cast<int64_t>(b->header.used) + size <= static_cast<int64_t>(b->header.start) + blockSize_) {
            found = b;
        }
    }
    if (found == nullptr) {
        for (Block* b = head_; b != nullptr; b = b->next) {
            // Reuse rewinds the block and overwrites its contents, so it has to be from an earlier
            // frame and have no reader left.
            if (b->frame.load(std::memory_order_acquire) < frameNumber_ &&
                b->inFlight.load(std::memory_order_acquire) == 0) {
                found = b;
                break;
            }
        }
        if (found != nullptr) {
            found->frame.store(frameNumber_, std::memory_order_release);
            found->header.used = found->header.start;
        } else {
            found = new Block();
            found->frame.store(frameNumber_, std::memory_order_release);
            (tail == nullptr ? head_ : tail->next) = found;
        }
        // Needed just for a block newly taken into the frame; one already in it got its counts
        // when it was taken or when the command buffer was pushed.
        joinPushedCommandBuffers(*found);
    }
    // On failure the block stays in the list, and a later request that selects it tries to get
    // storage again.
    if (!prepareStorage(*found, size)) {
        reportError(kNoMemory, false);
        return nullptr;
    }
    found->lastUse = now;
    return found;
}

UploadAllocation UploadBufferPool::allocate(uint32_t size) {
    UploadAllocation allocation;
    Block* block = acquireBlock(size);
    if (block == nullptr) return allocation;
    uint8_t* data = beginWrite(*block, size);
    if (data == nullptr) return allocation;
    // commit accepts only the block recorded here, so an allocation should be finished before the
    // next one is opened.
    currentBuffer_ = block->buffer;
    currentBlock_ = block;
    allocation.size = static_cast<int32_t>(size);
    // data corresponds to this offset, which is why the cursor is data plus used minus offset.
    // used itself does not move until advance is called.
    allocation.offset = block->header.used;
    allocation.alignment = static_cast<int32_t>(std::max<uint32_t>(block->buffer->alignment(), 1));
    allocation.block = &block->header;
    allocation.buffer = block->buffer;
    allocation.data = data;
    allocation.pool = shared_from_this();
    return allocation;
}

void UploadBufferPool::commit(UploadBlockHeader* header) {
    if (header == nullptr || currentBlock_ == nullptr || header != &currentBlock_->header) return;
    // Ends the mapping before the range is closed and the block is released as current.
    endWrite(*currentBlock_);
    const uint32_t alignment = currentBuffer_ ? currentBuffer_->alignment() : 1;
    // Rounds what was advanced over, not what was requested. From used 0, a range of 1000 bytes
    // advanced by 300 ends at 512 with alignment 256, and the rest returns to the block.
    header->used = static_cast<int32_t>(
        std::min<uint32_t>(alignUp(static_cast<uint32_t>(header->used), alignment),
                           static_cast<uint32_t>(header->start) + blockSize_));
    currentBuffer_.reset();
    currentBlock_ = nullptr;
}

UploadBufferPool::Placed UploadBufferPool::upload(const void* bytes, uint32_t size) {
    Placed placed;
    Block* block = acquireBlock(size);
    if (block == nullptr) return placed;
    const uint32_t alignment = std::max<uint32_t>(block->buffer->alignment(), 1);
    uint8_t* data = beginWrite(*block, size);
    if (data == nullptr) return placed;
    // With null bytes the range is still reserved, but nothing is copied into it.
    if (size > 0 && bytes != nullptr) std::memcpy(data, bytes, size);
    currentBlock_ = block;
    endWrite(*block);
    currentBlock_ = nullptr;
    placed.buffer = block->buffer;
    // Read before used moves. Placing 100 bytes at 512 with alignment 256 moves used to 768.
    placed.offset = static_cast<uint32_t>(block->header.used);
    // The range's size rounded up to the alignment follows the range (blocks never pass their end).
    block->header.used = static_cast<int32_t>(std::min<uint64_t>(
        uint64_t{placed.offset} + alignUp(size, alignment), static_cast<uint64_t>(block->header.start) + blockSize_));
    return placed;
}

uint32_t UploadBufferPool::largestFreeSpace() const {
    uint32_t largest = 0;
    for (const Block* b = head_; b != nullptr; b = b->next) {
        const bool usable = b->inFlight.load(std::memory_order_acquire) == 0 ||
                            b->frame.load(std::memory_order_acquire) == frameNumber_;
        const auto used = static_cast<uint32_t>(b->header.used);
        if (usable && used < blockSize_) largest = std::max(largest, blockSize_ - used);
    }
    // Zero means no usable block has room, and a new block would offer the full size.
    return largest == 0 ? blockSize_ : largest;
}

uint32_t UploadBufferPool::bestFitFreeSpace(uint32_t n) const {
    uint32_t best = blockSize_;
    for (const Block* b = head_; b != nullptr; b = b->next) {
        const bool usable = b->inFlight.load(std::memory_order_acquire) == 0 ||
                            b->frame.load(std::memory_order_acquire) == frameNumber_;
        const auto used = static_cast<uint64_t>(static_cast<uint32_t>(b->header.used));
        // The comparison is strict, so a block that n would fill exactly is passed over. With
        // block size 1024 and used 600 and 900, n = 100 gives 124, while n = 200 gives 424.
        if (usable && used + n < blockSize_) best = std::min(best, static_cast<uint32_t>(blockSize_ - used));
    }
    return best;
}

// ---- Direct pool

void DirectUploadBufferPool::onPush() {
    // Nested pushes stay in the outer frame, so they can go on filling its blocks.
    if (commandBuffers_.empty()) ++frameNumber_;
}

bool DirectUploadBufferPool::prepareStorage(Block& block, uint32_t /*size*/) {
    // A direct block gets its full size once and keeps that buffer through every reuse.
    if (block.buffer) return true;
    auto device = device_.lock();
    if (!device) return false;
    block.buffer = device->createBuffer(blockSize_, 0, usage_);
    if (!block.buffer) return false;
    // Counts the length the buffer reports, which freeBlock later takes back through block.bytes.
    changeHeldBytes(block, static_cast<int64_t>(block.buffer->length()));
    return true;
}

uint8_t* DirectUploadBufferPool::beginWrite(Block& block, uint32_t size) {
    // The returned pointer is taken as the byte at the used offset, matching the shadowed version.
    return block.buffer->map(static_cast<uint32_t>(block.header.used), size, 2);
}

// Pairs with the map in beginWrite; for an allocation it is reached through finish and commit.
void DirectUploadBufferPool::endWrite(Block& block) { block.buffer->unmap(); }

// ---- Shadowed pool

bool ShadowedUploadBufferPool::prepareStorage(Block& block, uint32_t size) {
    const uint64_t need = static_cast<uint64_t>(static_cast<uint32_t>(block.header.used)) + size;
    // Sizes are powers of two from 16 up: used 100 plus 60 more needs 160 and gives 256. Doubling
    // limits how often a filling block has to grow.
    uint64_t n = 16;
    while (n < need) n <<= 1;
    if (!block.buffer) {
        auto device = device_.lock();
        if (!device) return false;
        // The GPU buffer starts at the shadow's length and is never made again: its length follows the
        // shadow's written part when the command buffer is popped (replaceContents). The pool counts both.
        block.buffer = device->createBuffer(n, 0, usage_);
        if (!block.buffer) return false;
        block.shadow = MappedBuffer::createAnonymous(static_cast<size_t>(n));
        changeHeldBytes(block, static_cast<int64_t>(2 * n));
    } else if (n > block.shadow.length()) {
        MappedBuffer grown = MappedBuffer::createAnonymous(static_cast<size_t>(n));
        // Ranges written earlier in the frame exist only in the shadow until beforePop, so they
        // must be carried over. Pointers from an earlier beginWrite do not refer to the grown
        // shadow.
        if (block.shadow.length() > 0) std::memcpy(grown.data(), block.shadow.data(), block.shadow.length());
        // Both the shadow and the buffer are counted: growing from 256 to 1024 adds 2 * 768 = 1536
        // bytes.
        changeHeldBytes(block, static_cast<int64_t>(2 * (n - block.shadow.length())));
        block.shadow = std::move(grown);
    }
    return block.shadow.data() != nullptr;
}

uint8_t* ShadowedUploadBufferPool::beginWrite(Block& block, uint32_t /*size*/) {
    return block.shadow.data() + block.header.used;
}

void ShadowedUploadBufferPool::beforePop() {
    for (Block* b = head_; b != nullptr; b = b->next) {
        // Blocks from other frames are left alone, as their contents were handled when their own
        // frame ended.
        if (b->frame.load(std::memory_order_acquire) != frameNumber_ || b->header.used == 0 || !b->buffer) continue;
        // The buffer's whole contents become the written part of the shadow (the GL buffer takes its length).
        const uint64_t length = std::min<uint64_t>(static_cast<uint32_t>(b->header.used), b->shadow.length());
        b->buffer->replaceContents(b->shadow.sliceAt(0, length));
    }
    // Advancing after the copy keeps later allocations out of these blocks until their readers
    // complete. Each pop does this, nested ones included.
    ++frameNumber_;
}

MappedBuffer ShadowedUploadBufferPool::shadowOf(size_t index) const {
    const Block* b = head_;
    for (size_t i = 0; b != nullptr && i < index; ++i) b = b->next;
    return b != nullptr ? b->shadow : MappedBuffer();
}

// ---- Factory and scope

std::shared_ptr<UploadBufferPool> createUploadBufferPool(const std::shared_ptr<ql3dContext>& device,
                                                         uint32_t blockSize, uint32_t usage, int kind) {
    if (!device) return nullptr;
    // Resolves kind 0 first; after that, any value other than 2 gives the direct pool.
    if (kind == 0) kind = device->backend() == GpuBackend::kGl ? 2 : 1;
    if (kind == 2) return std::make_shared<ShadowedUploadBufferPool>(device, blockSize, usage);
    return std::make_shared<DirectUploadBufferPool>(device, blockSize, usage);
}

UploadPoolScope::UploadPoolScope(std::shared_ptr<UploadBufferPool> pool, std::shared_ptr<CommandBuffer> commandBuffer)
    : pool_(std::move(pool)), commandBuffer_(std::move(commandBuffer)) {
    if (pool_) pool_->pushCommandBuffer(commandBuffer_);
}

UploadPoolScope::~UploadPoolScope() {
    // Tests the command buffer as well because pushCommandBuffer ignores null, and an unmatched
    // pop would remove another scope's entry. The pop takes the newest entry, so scopes on one
    // pool must end in reverse order.
    if (pool_ && commandBuffer_) pool_->popCommandBuffer();
}

} // namespace ql
