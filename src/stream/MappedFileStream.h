#pragma once

#include "stream/Stream.h"

namespace ql {

// A file mapped into memory at open; the file itself is closed once mapped.
// - Reading: the file is mapped privately with the length it has at open, with read-ahead advice unless the
//   mode has kNoReadAhead, and every read and `contents` is served straight from the mapping. The mapped
//   bytes are writable (a private copy) when the mode has StreamMode::kWritableMapping, read-only otherwise.
// - Writing (StreamMode::kWrite): the file is created or truncated, sized to `length` and mapped shared,
//   readable and writable.
// `contents` may outlive the stream; a mapping is released when the last holder of that buffer lets go.
//
// A stream is open exactly when its bytes are held, and stays so. A file that cannot be opened, or a path
// that holds no regular file (a folder), gives a closed stream without a report; a failed fstat or mapping
// is reported and gives a closed stream. An empty file gives an open stream of size 0, which reads as empty.
class MappedFileStream final : public Stream {
public:
    struct KnownRegularFile {};

    MappedFileStream(const char* realPath, unsigned mode, uint64_t length);
    // Reading only (write modes open as the constructor above, with length 0).
    MappedFileStream(const char* realPath, unsigned mode, KnownRegularFile);
    // The same, reading only, with the file opened as `relative` inside the open folder `folder` (a
    // descriptor the caller keeps open); `realPath` names the same file for the stream and for reports,
    // and is kept (not copied) for as long as the stream lives.
    MappedFileStream(int folder, const char* relative, SharedPath realPath, unsigned mode, KnownRegularFile);
    // The same, reading only, over a descriptor of the file already open for reading, which the stream
    // takes over (and closes).
    struct OpenDescriptor {
        int fd;
    };
    MappedFileStream(OpenDescriptor file, SharedPath realPath, unsigned mode, KnownRegularFile);
    ~MappedFileStream() override = default;

    // Streams are made and dropped as fast as files are opened: each thread keeps a few freed stream blocks
    // for its next streams (see MappedFileStream.cpp).
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    const char* path() const override { return sharedPath_ ? sharedPath_.get() : path_.c_str(); }

    uint64_t position() const override { return position_; }
    uint64_t size() const override { return size_; }
    bool isOpen() const override { return data_ != nullptr; }
    bool atEnd() const override { return position_ >= size_; }
    // Clamped to the size; returns the new position.
    uint64_t seek(uint64_t offset) override;
    uint64_t read(void* destination, uint64_t length) override;
    // Nothing is written into read-only bytes.
    uint64_t write(const void* source, uint64_t length) override;
    bool isInMemory() const override { return true; }
    const MappedBuffer& contents() override;

private:
    // A descriptor of the file opened for reading or (created or truncated) for writing; -1 when it cannot be.
    static int openFile(const char* realPath, bool writing);
    // Maps the file open as `fd` (-1: not opened) for reading and closes it; the stream stays closed when
    // that fails.
    void mapForReading(int fd);
    void openForWriting(const char* realPath, uint64_t length);
    // An open stream of no bytes.
    void holdEmpty();

    uint64_t size_ = 0;
    bool writable_ = false; // the bytes may be written (a private copy, or a shared mapping in write mode)
    uint8_t* data_ = nullptr;
    uint64_t position_ = 0;
    MappedBuffer contents_;
    SharedPath sharedPath_; // the path, when the opener shares its own (else Stream's copy)
};

} // namespace ql
