#pragma once

#include <cstdio>

#include "stream/Stream.h"

namespace ql {

// Base of streams whose bytes are not in memory: `contents` reads the whole stream once into a heap
// buffer (keeping the position) and returns the same buffer afterwards.
class CachedContentsStream : public Stream {
public:
    using Stream::Stream;
    bool isInMemory() const override { return false; }
    const MappedBuffer& contents() override;

private:
    MappedBuffer contents_;
    bool contentsRead_ = false;
};

// A file read or written through standard I/O. Writing (StreamMode::kWrite) creates or truncates the file,
// and the stream's size stays 0 however much is written (so atEnd is true);
// reading takes the size from the file's status. A failed open is reported and
// leaves the stream closed. The destructor closes the file.
class FileStream final : public CachedContentsStream {
public:
    FileStream(const char* realPath, unsigned mode);
    ~FileStream() override;

    uint64_t position() const override;
    uint64_t size() const override { return size_; }
    bool isOpen() const override { return file_ != nullptr; }
    bool atEnd() const override { return position() >= size_; }
    // 0 on success, else the non-zero result of the seek.
    uint64_t seek(uint64_t offset) override;
    uint64_t read(void* destination, uint64_t length) override;
    uint64_t write(const void* source, uint64_t length) override;

    // Flushes written bytes to the file; false when that fails.
    bool flush();

private:
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
};

} // namespace ql
