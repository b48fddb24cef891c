#pragma once

#include "stream/Stream.h"

namespace ql {

// A file mapped into memory.
// - Reading: the file stays open until the first read, write or `contents`, which map it privately, with
//   read-ahead advice unless the mode has kNoReadAhead, and serve every later read and `contents` straight
//   from the mapping. The mapping is sized by the file's length at that moment, so a file that became
//   shorter since it was opened is never read past its end. The mapped bytes are writable (a private
//   copy) when the mode has StreamMode::kWritableMapping, read-only otherwise.
// - Writing (StreamMode::kWrite): the file is created or truncated, sized to `length` and mapped shared,
//   readable and writable.
// `contents` may outlive the stream; a mapping is released when the last holder of that buffer lets go.
//
// A file that cannot be opened gives a closed stream (a missing file is not reported; other failures
// are). An empty file gives an open stream of size 0. Something that is not a regular file (a folder)
// gives a closed stream.
//
// Opened as a file known to be regular (KnownRegularFile: a folder index saw one there), the stream asks
// the file's length only when it is first needed (size, atEnd, seek, read, contents), not at open. Should
// the path hold something else by then, that first use reports it and the stream closes.
//
// A file that becomes shorter than the length the stream has taken is reported at the read that finds
// the bytes missing; the stream's size then shrinks to what is there.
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
    ~MappedFileStream() override;

    // Streams are made and dropped as fast as files are opened: each thread keeps a few freed stream blocks
    // for its next streams (see MappedFileStream.cpp).
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    const char* path() const override { return sharedPath_ ? sharedPath_.get() : path_.c_str(); }

    uint64_t position() const override { return position_; }
    uint64_t size() const override;
    bool isOpen() const override { return data_ != nullptr || fd_ >= 0; }
    bool atEnd() const override { return position_ >= size(); }
    // Clamped to the size; returns the new position.
    uint64_t seek(uint64_t offset) override;
    uint64_t read(void* destination, uint64_t length) override;
    // Nothing is written into read-only bytes.
    uint64_t write(const void* source, uint64_t length) override;
    bool isInMemory() const override { return true; }
    const MappedBuffer& contents() override;

private:
    // Opens the file; false (stream closed) when that fails.
    bool openFile(const char* realPath, bool writing);
    // Opens the file for reading at `relative` inside `folder`; false (stream closed) when that fails.
    bool openFileAt(int folder, const char* relative, const char* realPath);
    // For reading; with `checkKind`, the length is taken and anything but a regular file closed now.
    void openForReading(const char* realPath, bool checkKind);
    void openForWriting(const char* realPath, uint64_t length);
    // Takes the file's length (fstat) when not yet known; false when the stream is (now) closed.
    bool learnSize() const;
    // Makes the stream hold the file's bytes (mapped) and closes the file; false (stream closed) when that
    // fails.
    bool holdBytes();
    bool map();
    // The file held fewer bytes than the stream's size: reported, and the size cut to `available`.
    void shrankTo(uint64_t available) const;
    void closeFile() const;

    // The open file until it is mapped. Mutable with the length: the first
    // question about the size takes it, and may find that the stream cannot serve the path.
    mutable int fd_ = -1;
    mutable bool sizeKnown_ = true;
    mutable uint64_t size_ = 0;
    bool writable_ = false; // the bytes may be written (a private copy, or a shared mapping in write mode)
    uint8_t* data_ = nullptr;
    uint64_t position_ = 0;
    MappedBuffer contents_;
    SharedPath sharedPath_; // the path, when the opener shares its own (else Stream's copy)
};

} // namespace ql
