#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "render/device/GpuResourcePool.h"
#include "render/graph/RenderGraph.h"

// A GPU buffer a pass writes for this frame only: it holds one node of the graph's resource pool, gives it
// back at the frame's end, and the pool hands the node out again once the frame's command buffer has
// completed. UploadStream appends data to one, page by page.

namespace ql {

class TransientBuffer : public GraphResource {
public:
    TransientBuffer(RenderGraph& graph, uint32_t usage, std::string name = {});
    ~TransientBuffer() override;

    // Gives back the current node and takes a fresh one of at least `size` bytes; false (reported) when the
    // pool has none.
    bool allocate(uint64_t size);
    // The writable address of [offset, offset + length) of the node's buffer (length 0: to its end); null
    // (reported) without a node or outside the buffer.
    uint8_t* map(uint64_t offset, uint64_t length, uint32_t access);
    void unmap();
    // The current node's buffer, or null.
    std::shared_ptr<GpuBuffer> buffer();
    // The current node's buffer size (0 without a node).
    uint64_t size();
    bool mapped();
    // Frame end: gives the node back and forgets it (the pool keeps it busy until the frame's command
    // buffer completes).
    void release() override;

    const uint32_t usage;

private:
    GpuResourcePool* pool_ = nullptr;
    std::mutex lock_;
    BufferNode* node_ = nullptr;
    bool mapped_ = false;
    void giveBack();
};

// Appends data to a transient buffer. The page size is the size of the buffer's current node; a write that
// does not fit in the rest of the page continues at the start of a fresh page of the same size; every write
// starts at a multiple of the buffer's alignment.
class UploadStream {
public:
    // The buffer must already hold a node (TransientBuffer::allocate): its size is the page size, so the
    // caller sizes it for the largest single write. Each new page is a fresh node of that size.
    explicit UploadStream(TransientBuffer* buffer);
    ~UploadStream();
    UploadStream(const UploadStream&) = delete;
    UploadStream& operator=(const UploadStream&) = delete;

    struct Written {
        std::shared_ptr<GpuBuffer> buffer;
        uint32_t offset = 0; // of the data in the buffer
    };
    // Copies the bytes; a null buffer (reported) when the write is larger than a page or no page is had.
    Written write(const void* data, uint64_t length);
    // Unmaps the current page; the next write maps a fresh one.
    void close();
    // Where the write after one of `length` bytes at `offset` starts: rounded up to the buffer's alignment,
    // an alignment of 0 counting as 1.
    static uint64_t nextOffset(uint64_t offset, uint64_t length, uint32_t alignment);

private:
    TransientBuffer* transientBuffer;
    uint64_t offset = 0; // next write position
    uint8_t* mappedData = nullptr;
};

} // namespace ql
