/*
 * Serves reads and writes from one shared buffer, and builds such buffers from raw bytes. Seeking
 * moves only the read position; writing starts at byte 0 and moves on by what was written. A
 * request is cut to the bytes left, so callers must look at the returned count.
 */
#include "stream/MemoryStream.h"

#include <cstring>
#include <new>

namespace ql {

MemoryStream::MemoryStream(MappedBuffer buffer) : Stream(kMemoryStreamPath, 0), buffer_(std::move(buffer)) {}

uint64_t MemoryStream::seek(uint64_t offset) {
    readPosition_ = offset;
    return readPosition_;
}

uint64_t MemoryStream::read(void* destination, uint64_t length) {
    uint64_t total = buffer_.length();
    if (!buffer_.data() || readPosition_ >= total) {
        return 0;
    }
    // The test above keeps the subtraction from wrapping. With 10 bytes, position 8 and length 5,
    // count is 2.
    uint64_t count = length < total - readPosition_ ? length : total - readPosition_;
    std::memcpy(destination, buffer_.data() + readPosition_, static_cast<size_t>(count));
    readPosition_ += count;
    return count;
}

uint64_t MemoryStream::write(const void* source, uint64_t length) {
    uint64_t total = buffer_.length();
    if (!buffer_.data() || buffer_.isReadOnly() || writePosition_ >= total) {
        return 0;
    }
    uint64_t count = length < total - writePosition_ ? length : total - writePosition_;
    std::memcpy(buffer_.data() + writePosition_, source, static_cast<size_t>(count));
    writePosition_ += count;
    return count;
}

// The new stream is built before the old one is dropped, so `buffer` may belong to the stream the
// handle holds.
void makeMemoryStream(StreamPtr& handle, const MappedBuffer& buffer) { handle = std::make_unique<MemoryStream>(buffer); }

MappedBuffer copyToMappedBuffer(const void* bytes, size_t length) {
    if (length == 0) {
        return MappedBuffer();
    }
    uint8_t* copy = new (std::nothrow) uint8_t[length];
    // To the caller a failed allocation looks the same as length 0.
    if (!copy) {
        return MappedBuffer();
    }
    std::memcpy(copy, bytes, length);
    return MappedBuffer(nullptr, std::shared_ptr<uint8_t>(copy, [](uint8_t* p) { delete[] p; }), length, false, false);
}

} // namespace ql
