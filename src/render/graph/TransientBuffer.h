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
    // pageSize: the size of the first page when the buffer holds no node yet; the largest single write
    // must fit in a page.
    UploadStream(TransientBuffer* buffer, uint64_t pageSize);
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

private:
    TransientBuffer* transientBuffer;
    uint64_t pageSize_;
    uint64_t offset = 0; // next write position
    uint8_t* mappedData = nullptr;
};

} // namespace ql
