#pragma once

#include "stream/Stream.h"

namespace ql {

// A stream over a shared buffer: reads and writes have positions of their own and never go past the
// buffer's length (writes into a read-only buffer write nothing, though the stream answers isWritable). Its path is kMemoryStreamPath and its
// mode 0.
class MemoryStream final : public Stream {
public:
    static constexpr const char* kMemoryStreamPath = "<memory>";

    explicit MemoryStream(MappedBuffer buffer);

    uint64_t position() const override { return readPosition_; }
    uint64_t size() const override { return buffer_.length(); }
    bool isOpen() const override { return buffer_.data() != nullptr; }
    bool atEnd() const override { return readPosition_ >= buffer_.length(); }
    // Not clamped: a position past the end reads nothing.
    uint64_t seek(uint64_t offset) override;
    uint64_t read(void* destination, uint64_t length) override;
    // Always, as for any stream opened for writing (openStreamInto answers 0 for it). A write into a
    // read-only buffer (a read-only file mapping) still writes nothing.
    bool isWritable() const override { return true; }
    uint64_t write(const void* source, uint64_t length) override;
    bool isInMemory() const override { return true; }
    const MappedBuffer& contents() override { return buffer_; }

private:
    uint64_t readPosition_ = 0;
    uint64_t writePosition_ = 0;
    MappedBuffer buffer_;
};

// Puts a new MemoryStream over a shared copy of `buffer` into the handle (the previous stream is deleted).
void makeMemoryStream(StreamPtr& handle, const MappedBuffer& buffer);

// A MappedBuffer holding a heap copy of `length` bytes (empty for length 0).
MappedBuffer copyToMappedBuffer(const void* bytes, size_t length);

} // namespace ql
