#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/MappedBuffer.h"

// The byte-stream interface through which assets, data files and saved documents are read and written,
// and its owning handle. Implementations: MappedFileStream (a file mapped into memory), FileStream (a
// standard-I/O file), MemoryStream (a shared buffer) and PackEntryStream (an entry of a pack file).
//
// Streams have no locks: one thread uses a stream at a time. The MappedBuffer that `contents` returns
// may outlive the stream and travel to other threads.

namespace ql {

// Open-mode bits. Other bits are passed through to the virtual file system's mounts unchanged.
namespace StreamMode {
constexpr unsigned kRead = 0x00;
constexpr unsigned kWritableMapping = 0x02; // a mapped file is writable (private copy unless kWrite); packs decipher in place
constexpr unsigned kNoReadAhead = 0x04;     // no read-ahead advice for a new mapping
constexpr unsigned kRequireSignature = 0x08;
constexpr unsigned kWrite = 0x10;           // the plain file is created or truncated for writing
} // namespace StreamMode

class Stream;
// The owning handle of one stream.
using StreamPtr = std::unique_ptr<Stream>;
// A path kept alive by whoever holds it: a table that knows a file can hand the one text to every stream
// of that file instead of each stream copying it.
using SharedPath = std::shared_ptr<const char>;

class Stream {
public:
    Stream(std::string path, unsigned mode) : path_(std::move(path)), mode_(static_cast<int>(mode)) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    // Current read position.
    virtual uint64_t position() const = 0;
    // Length in bytes.
    virtual uint64_t size() const = 0;
    // A stream is created open or closed and never changes between the two.
    virtual bool isOpen() const = 0;
    virtual bool atEnd() const = 0;
    // The path the stream was opened with (the real path of a plain file, the entry name of a pack entry).
    virtual const char* path() const { return path_.c_str(); }
    // Absolute seek from the start; the result depends on the kind (see each kind).
    virtual uint64_t seek(uint64_t offset) = 0;
    // Copies up to `length` bytes to `destination`; the count read.
    virtual uint64_t read(void* destination, uint64_t length) = 0;
    virtual bool isWritable() const { return (mode_ & StreamMode::kWrite) != 0; }
    // Writes up to `length` bytes; the count written. The base writes nothing.
    virtual uint64_t write(const void* source, uint64_t length);
    virtual int mode() const { return mode_; }
    // Whether the whole contents are addressable in memory without a copy.
    virtual bool isInMemory() const = 0;
    // Whether contents() hands out the whole stream without reading it (an open in-memory stream).
    bool hasContents() const { return isOpen() && isInMemory(); }
    // The whole contents as shared bytes (empty for a closed stream).
    virtual const MappedBuffer& contents() = 0;

    // Handle forms: false / true for an empty handle.
    static bool isOpen(const StreamPtr& stream) { return stream && stream->isOpen(); }
    static bool isInMemory(const StreamPtr& stream) { return stream && stream->isOpen() && stream->isInMemory(); }
    static bool isEndOrClosed(const StreamPtr& stream) {
        return !stream || !stream->isOpen() || stream->atEnd();
    }
    bool isEndOrClosed() const { return !isOpen() || atEnd(); }

    // One byte, 0 when nothing could be read.
    uint8_t readUint8();
    // Little-endian, byte by byte.
    uint16_t readUint16LE();
    uint32_t readUint32LE();
    // -1 at the end or on a closed stream, else the next byte as 0..255.
    int readChar();
    // itemSize * count bytes (0 when the product overflows); the count read.
    uint64_t readItems(void* destination, uint64_t itemSize, uint64_t count);
    // Up to n bytes, then a zero byte at destination[count read] (the caller provides n + 1 bytes).
    uint64_t readTerminated(char* destination, uint64_t n);
    // Reads one line into destination[0, n): bytes up to and including a line feed, at most n - 1 of
    // them, then always a zero byte. At the end an empty text. Null when n < 1.
    char* readLine(char* destination, int n);
    // seek(position() + k).
    uint64_t skip(int64_t k);
    // origin 0: from the start; 1: from the position; 2: back from the end (size() - offset).
    uint64_t seekFrom(int32_t offset, int origin);

protected:
    std::string path_;
    int mode_;
};

// The bytes of a closed stream's contents.
const MappedBuffer& emptyMappedBuffer();

} // namespace ql
