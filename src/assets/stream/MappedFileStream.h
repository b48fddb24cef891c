#pragma once

#include "assets/stream/Stream.h"

namespace ql {

// A file held in memory.
// - Reading, up to 8 MiB: the file stays open and is read on demand; a read that asks for everything from
//   the start goes straight into the caller's buffer, and `contents` (or a write into a writable copy)
//   reads the whole file once into a heap buffer. At this size that costs far less than a mapping.
// - Reading, larger: the file is mapped privately, with read-ahead advice unless the mode has kNoReadAhead.
// Either way the bytes are a private copy: writable when the mode has StreamMode::kWritableMapping,
// read-only otherwise.
// - Writing (StreamMode::kWrite): the file is created or truncated, sized to `length` and mapped shared,
//   readable and writable.
// `contents` may outlive the stream; a mapping is released when the last holder of that buffer lets go.
//
// A file that cannot be opened gives a closed stream (a missing file is not reported; other failures
// are). An empty file gives an open stream of size 0. Something that is not a regular file (a folder)
// gives a closed stream.
class MappedFileStream final : public Stream {
public:
    MappedFileStream(const char* realPath, unsigned mode, uint64_t length);
    ~MappedFileStream() override;

    uint64_t position() const override { return position_; }
    uint64_t size() const override { return size_; }
    bool isOpen() const override { return data_ != nullptr || fd_ >= 0; }
    bool atEnd() const override { return position_ >= size_; }
    // Clamped to the size; returns the new position.
    uint64_t seek(uint64_t offset) override;
    uint64_t read(void* destination, uint64_t length) override;
    // Nothing is written into read-only bytes.
    uint64_t write(const void* source, uint64_t length) override;
    bool isInMemory() const override { return true; }
    const MappedBuffer& contents() override;

private:
    // Reads the whole open file into contents_ and closes it; false (stream closed) when reading fails.
    bool load();

    int fd_ = -1;           // the open file while it is read on demand
    bool writable_ = false; // the bytes may be written (a private copy, or a shared mapping in write mode)
    uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    MappedBuffer contents_;
};

} // namespace ql
