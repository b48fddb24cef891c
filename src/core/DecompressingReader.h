#pragma once

#include <cstddef>
#include <cstdint>

#include "core/MappedBuffer.h"

// The interface through which loaders read compressed content without knowing the compression behind it
// (CompressedStream for the LZMA form, ZstdStream for Zstandard frames). Values are little-endian.
//
// A reader serves reads from a decoded window and asks its decoder for the next window when this one is
// used up. It never reads or writes outside its buffers and the caller's:
// - Reading past the end of the content, or into content that turns out truncated or corrupt, sets a
//   sticky failure (hasFailed) and from then on every read gives 0 / false, and bulk reads fill the
//   caller's buffer with zeros where no data was decoded. The first failure writes one debug-log line.
// - A count that is negative, or asks for more bytes than the content can still supply (its declared size,
//   capped), fails at once: nothing is allocated, nothing is written, the array reads give null and
//   readMappedBuffer an empty buffer.
// Loaders test hasFailed after reading a unit and drop the whole unit when it is set.
//
// Not thread-safe; not copyable.

namespace ql {

class DecompressingReader {
public:
    // Bulk reads of at least this many bytes may be decoded straight into the caller's buffer.
    static constexpr uint64_t kDirectReadMinimum = 4096;

    DecompressingReader() = default;
    virtual ~DecompressingReader();
    DecompressingReader(const DecompressingReader&) = delete;
    DecompressingReader& operator=(const DecompressingReader&) = delete;

    virtual int readU8();     // one byte, 0 to 255
    virtual int readInt16();  // sign-extended from bit 15
    virtual int readInt32();
    virtual int readU24();    // 0 to 0xFFFFFF
    virtual bool readBool();  // true when the byte is exactly 1
    // New arrays owned by the caller (array delete); null when the count is refused.
    virtual int32_t* readInt32Array(int n);
    virtual int16_t* readInt16Array(int n);
    virtual void readInt32s(int n, int32_t* out);
    virtual void readInt16s(int n, int16_t* out);
    virtual char* readByteArray(int n);
    virtual void readBytes(int n, char* out);
    // CompressedStream: the declared bytes not yet decoded; ZstdStream: the content size that the first
    // frame's header declares, -1 when it declares none or is not a frame.
    virtual int64_t getUncompressedSize() const = 0;
    virtual bool hasFailed() const { return failed_; }
    // MappedBuffer::createAnonymous(n) filled by readBytes; an empty buffer when n is refused or 0.
    virtual MappedBuffer readMappedBuffer(int n);

    // For stream adapters that do not know the content's size: copies up to n bytes and returns how many
    // were copied, fewer only at the end of the content (which is not a failure here) or on a failure
    // (truncated or corrupt content, which is). Nothing is written past the returned count, except that
    // bytes a failing decode wrote straight into out are cleared to zeros.
    uint64_t readAvailable(void* out, uint64_t n);
    // True once a read met the end of the content.
    bool reachedEnd() const { return reachedEnd_; }

    // Bytes the content can still supply: what is left in the window plus what is declared but not yet
    // decoded (capped by the reader). Array counts are checked against it.
    uint64_t bytesLeft() const {
        return static_cast<uint64_t>(valid_ - position_) + (reachedEnd_ ? 0 : undecodedBytes());
    }

protected:
    // Declared bytes the decoder has not produced yet.
    virtual uint64_t undecodedBytes() const = 0;
    // Decodes the next window. On success sets the window with setWindow and returns true. Returns false
    // at the end of the content (the caller reports a read past the end) or after calling fail().
    virtual bool decodeNextWindow() = 0;
    // Optional: decodes up to n bytes straight into the caller's buffer, for bulk reads of at least
    // kDirectReadMinimum bytes that start with an empty window (saves one copy where the decoder keeps
    // its own buffer). Returns the bytes written; 0 at the end of the content or after calling fail().
    // Readers that return false from decodesDirectly for a read of n bytes never get this call for it.
    virtual bool decodesDirectly(uint64_t n) const {
        (void)n;
        return false;
    }
    virtual uint64_t decodeDirect(uint8_t* out, uint64_t n);

    void setWindow(const uint8_t* bytes, int32_t count) {
        window_ = bytes;
        position_ = 0;
        valid_ = count;
    }
    void clearWindow() { setWindow(nullptr, 0); }
    // Sets the sticky failure; the first one writes the text with debugLog (when failure lines are on).
    void fail(const char* text);
    void setFailureLogging(bool on) { logFailures_ = on; }
    void resetFailure() {
        failed_ = false;
        reachedEnd_ = false;
    }

private:
    // Decodes the next window; false at the end (reachedEnd) or on failure.
    bool decodeWindow();
    // With an empty window: decodes straight into out when the reader can and n is large enough. Returns
    // the bytes written, 0 when the window path must be taken; -1 at the end of the content or on failure.
    int64_t tryDirect(uint8_t* out, uint64_t n);
    bool refill();
    // Copies count bytes to out across windows; zeros where nothing could be decoded. False on failure.
    bool copyOut(uint8_t* out, uint64_t count);
    // True when count elements of elementSize bytes are acceptable; otherwise fails the reader.
    bool acceptCount(int n, int elementSize);
    // The reads across a window boundary, kept out of line so that the fast paths stay leaf functions.
    int slowU8();
    int slowInt16();
    int slowU24();
    int slowInt32();

    const uint8_t* window_ = nullptr;
    int32_t position_ = 0;
    int32_t valid_ = 0;
    bool failed_ = false;
    bool reachedEnd_ = false;
    bool logFailures_ = true;
};

} // namespace ql
