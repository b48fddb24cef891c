/*
 * Lends a pass one pooled buffer node at a time and lets a stream append data to it page by page.
 * allocate() swaps the held node for another, map() exposes its bytes, and release() or the
 * destructor hands it back. The mutex covers single calls, not a sequence such as allocate, map
 * and buffer. UploadStream builds on these calls: write() takes the page size from the held node,
 * then allocates and maps when needed before it copies.
 */
#include "render/graph/TransientBuffer.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "render/device/GpuResource.h"
#include "render/graph/GraphResources.h"

namespace ql {

TransientBuffer::TransientBuffer(RenderGraph& graph, uint32_t usage, std::string name)
    : GraphResource(std::move(name), graphResourceTypeId<TransientBuffer>()),
      usage(usage),
      pool_(graphResourcePool(graph)) {}

TransientBuffer::~TransientBuffer() { giveBack(); }

// Takes no lock itself: allocate() and release() call it with lock_ held, and a std::mutex must
// not be locked twice by one thread. Unmapping comes first, while the count still marks the node
// as in use. Without a node a call changes nothing.
void TransientBuffer::giveBack() {
    if (mapped_ && node_ != nullptr) node_->buffer->unmap();
    mapped_ = false;
    if (node_ != nullptr) node_->inUse.fetch_sub(1);
    node_ = nullptr;
}

bool TransientBuffer::allocate(uint64_t size) {
    std::lock_guard<std::mutex> lock(lock_);
    giveBack();
    if (pool_ == nullptr) {
        reportError("transient buffer: the graph has no resource pool", false);
        return false;
    }
    node_ = pool_->acquireBuffer(size, usage);
    return node_ != nullptr;
}

uint8_t* TransientBuffer::map(uint64_t offset, uint64_t length, uint32_t access) {
    std::lock_guard<std::mutex> lock(lock_);
    const uint64_t bufferSize = node_ != nullptr ? node_->buffer->length() : 0;
    // Comparing with the remaining size avoids a sum that could wrap, and testing the offset first
    // keeps the subtraction from wrapping. In a 1024-byte buffer at offset 1000, length 24 passes
    // and 25 fails.
    if (node_ == nullptr || offset > bufferSize || length > bufferSize - offset) {
        reportError("transient buffer: a mapping outside the buffer", false);
        return nullptr;
    }
    if (length == 0) length = bufferSize - offset;
    uint8_t* address = node_->buffer->map(offset, length, access);
    mapped_ = address != nullptr;
    return address;
}

void TransientBuffer::unmap() {
    std::lock_guard<std::mutex> lock(lock_);
    if (mapped_ && node_ != nullptr) node_->buffer->unmap();
    mapped_ = false;
}

std::shared_ptr<GpuBuffer> TransientBuffer::buffer() {
    std::lock_guard<std::mutex> lock(lock_);
    return node_ != nullptr ? node_->buffer : nullptr;
}

uint64_t TransientBuffer::size() {
    std::lock_guard<std::mutex> lock(lock_);
    return node_ != nullptr ? node_->buffer->length() : 0;
}

bool TransientBuffer::mapped() {
    std::lock_guard<std::mutex> lock(lock_);
    return mapped_;
}

void TransientBuffer::release() {
    std::lock_guard<std::mutex> lock(lock_);
    giveBack();
}

UploadStream::UploadStream(TransientBuffer* buffer) : transientBuffer(buffer) {}

UploadStream::~UploadStream() { close(); }

void UploadStream::close() {
    if (mappedData != nullptr && transientBuffer != nullptr) transientBuffer->unmap();
    mappedData = nullptr;
    offset = 0;
}

uint64_t UploadStream::nextOffset(uint64_t offset, uint64_t length, uint32_t alignment) {
    // An alignment of 0 counts as 1: the next write must never land on this one.
    const uint64_t step = std::max<uint32_t>(alignment, 1);
    // Offset 100, length 60 and step 256 give 415 / 256 * 256 = 256. Division also suits steps
    // that are not powers of two.
    return (offset + length + step - 1) / step * step;
}

UploadStream::Written UploadStream::write(const void* data, uint64_t length) {
    // The page is the size of the node the transient buffer holds (its first one sized by the caller).
    const uint64_t pageSize = transientBuffer != nullptr ? transientBuffer->size() : 0;
    if (pageSize == 0) {
        reportError("upload stream: the transient buffer holds no page", false);
        return {};
    }
    if (length > pageSize) {
        reportError("upload stream: a write larger than the page", false);
        return {};
    }
    // A new or closed stream has nothing mapped, so its next write also comes here and replaces
    // the held node. The page size had to be read earlier, because allocate() drops that node.
    if (mappedData == nullptr || offset + length > pageSize) {
        close();
        if (!transientBuffer->allocate(pageSize)) return {};
        mappedData = transientBuffer->map(0, 0, 2);
        if (mappedData == nullptr) return {};
    }
    const std::shared_ptr<GpuBuffer> buffer = transientBuffer->buffer();
    Written written{buffer, static_cast<uint32_t>(offset)};
    if (length > 0 && data != nullptr) std::memcpy(mappedData + offset, data, length);
    offset = nextOffset(offset, length, buffer->alignment());
    return written;
}

TransientBuffer* RenderGraph::createTransientBuffer(uint32_t usage, std::string name) {
    return static_cast<TransientBuffer*>(addResource(std::make_unique<TransientBuffer>(*this, usage, std::move(name))));
}

TokenResource* RenderGraph::createToken(std::string name) {
    return static_cast<TokenResource*>(addResource(std::make_unique<TokenResource>(std::move(name))));
}

} // namespace ql
