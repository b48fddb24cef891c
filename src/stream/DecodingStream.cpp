/*
 * Serves decoded bytes from an encoded inner stream and encodes written bytes back into it.
 * Reading goes through contents(), which calls the subclass's decode once and keeps the result for
 * later reads. Writing just gathers bytes in writeBuffer_; the concrete destructor calls
 * flushAndClose, which encodes the whole buffer and passes it to the inner stream. The inner
 * stream must therefore stay attached until destruction. The zstd and zlib work sits in free
 * functions at the end, which need no stream.
 */
#include "stream/DecodingStream.h"

#include <sodium.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <new>
#include <utility>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

constexpr const char* kZstdNoSize = "zstd: the frame records no usable content size";
constexpr const char* kZstdDamaged = "zstd: the frame does not decode to its content size";
constexpr const char* kZstdCompressFailed = "zstd: compression failed";
constexpr const char* kZlibShort = "zlib: input shorter than its length prefix";
constexpr const char* kZlibTooLarge = "zlib: recorded length above the cap";
constexpr const char* kZlibBufError = "zlib: output does not fit the recorded length";
constexpr const char* kZlibMemError = "zlib: out of memory";
constexpr const char* kZlibDataError = "zlib: damaged data";
constexpr const char* kZlibOtherError = "zlib: uncompress failed with code %d";
constexpr const char* kZlibLengthMismatch = "zlib: inflated %llu bytes where the prefix records %llu";
constexpr const char* kCipherShort = "cipher stream: body shorter than its tag";
constexpr const char* kCipherTooLarge = "cipher stream: body above the size cap";
constexpr const char* kCipherRejected = "cipher stream: body failed authentication";

// A heap buffer of `length` bytes (empty for 0), freed when the last holder lets go.
MappedBuffer heapBuffer(size_t length) {
    if (length == 0) {
        return MappedBuffer();
    }
    // A failed allocation gives the same empty buffer as length 0, so a caller that can ask for 0
    // bytes has to tell the two apart by the length.
    uint8_t* bytes = new (std::nothrow) uint8_t[length];
    if (!bytes) {
        return MappedBuffer();
    }
    return MappedBuffer(nullptr, std::shared_ptr<uint8_t>(bytes, [](uint8_t* p) { delete[] p; }), length, false, false);
}

uint64_t frameContentSize(const MappedBuffer& encoded) {
    if (!encoded.data()) {
        return 0;
    }
    unsigned long long size = ZSTD_getFrameContentSize(encoded.data(), static_cast<size_t>(encoded.length()));
    // The same limits as in zstdDecompressBuffer, but silent: a size query on a frame that cannot
    // be decoded answers 0 and leaves the report to the decode.
    if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR || size > kMaxDecodedStreamSize) {
        return 0;
    }
    return size;
}

} // namespace

DecodingStream::DecodingStream(StreamPtr inner) : StreamWrapper(std::move(inner)) {}

bool DecodingStream::atEnd() const {
    if (!decoded_) {
        return StreamWrapper::atEnd() && size() == 0;
    }
    return readPosition_ >= contents_.length();
}

const MappedBuffer& DecodingStream::contents() {
    if (!decoded_) {
        // Set before decoding, so damaged input is decoded and reported once, not on each read. It
        // is also set when no open inner stream exists: a call made before one is attached settles
        // on empty contents for good.
        decoded_ = true;
        if (inner_ && inner_->isOpen()) {
            contents_ = decode(inner_->contents());
            // No bytes out of a non-empty inner stream counts as a failure; an inner stream of
            // size 0 does not.
            failedDecode_ = contents_.data() == nullptr && inner_->size() != 0;
        }
    }
    return contents_;
}

uint64_t DecodingStream::read(void* destination, uint64_t length) {
    const MappedBuffer& bytes = contents();
    if (!bytes.data() || readPosition_ >= bytes.length()) {
        return 0;
    }
    // The check above guarantees readPosition_ is below the length, so the subtraction cannot
    // wrap. Asking for 10 bytes with 4 left copies 4.
    uint64_t count = length < bytes.length() - readPosition_ ? length : bytes.length() - readPosition_;
    std::memcpy(destination, bytes.data() + readPosition_, static_cast<size_t>(count));
    readPosition_ += count;
    return count;
}

uint64_t DecodingStream::write(const void* source, uint64_t length) {
    if (length == 0) {
        return 0;
    }
    // A write is taken whole or refused whole with 0. Testing length by itself first keeps the sum
    // from wrapping, and the prefix is added to the cap so that it does not use up the caller's
    // share.
    if (length > kMaxDecodedStreamSize || writeBuffer_.size() + length > kMaxDecodedStreamSize + writePrefix()) {
        return 0;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    writeBuffer_.insert(writeBuffer_.end(), bytes, bytes + length);
    return length;
}

void DecodingStream::flushAndClose() {
    // A buffer holding no more than its prefix means that nothing was written, so a stream used
    // for reading leaves the inner one untouched. For the cipher streams that is a size of 32 or
    // less.
    if (writeBuffer_.size() > writePrefix() && inner_) {
        MappedBuffer stored = encode(writeBuffer_.data(), writeBuffer_.size());
        if (stored.data()) {
            inner_->write(stored.data(), stored.length());
        }
    }
    // Swapping with a temporary releases the memory, which clear() would keep. With the buffer
    // empty and the inner stream gone, a second call stores nothing.
    std::vector<uint8_t>().swap(writeBuffer_);
    contents_.clear();
    inner_.reset();
}

ZstdFileStream::ZstdFileStream(StreamPtr inner) : DecodingStream(std::move(inner)) {}

// The flush has to run here and not in the base destructor: it calls the virtual encode, and by
// then this class's override would no longer be reachable.
ZstdFileStream::~ZstdFileStream() { flushAndClose(); }

uint64_t ZstdFileStream::size() const {
    if (!inner_) {
        return 0;
    }
    if (writing()) {
        return inner_->size();
    }
    if (decodedYet()) {
        // The cast does not lead to a change: contents() returns the cached buffer once decoding
        // has run.
        return const_cast<ZstdFileStream*>(this)->decoded().length();
    }
    return frameContentSize(inner_->contents());
}

MappedBuffer ZstdFileStream::decode(const MappedBuffer& encoded) {
    return zstdDecompressBuffer(encoded.data(), static_cast<size_t>(encoded.length()));
}

MappedBuffer ZstdFileStream::encode(const uint8_t* data, size_t length) { return zstdCompressBuffer(data, length); }

ZlibStream::ZlibStream(StreamPtr inner) : DecodingStream(std::move(inner)) {}

ZlibStream::~ZlibStream() { flushAndClose(); }

uint64_t ZlibStream::size() const {
    if (!inner_) {
        return 0;
    }
    // Until the first read this is the stored size, length prefix included, because the prefix is
    // not consulted here. The decoded length is available after contents() or read() has run.
    if (decodedYet() && !writing()) {
        return const_cast<ZlibStream*>(this)->decoded().length();
    }
    return inner_->size();
}

MappedBuffer ZlibStream::decode(const MappedBuffer& encoded) {
    return zlibDecompressWithLength(encoded.data(), static_cast<size_t>(encoded.length()));
}

MappedBuffer ZlibStream::encode(const uint8_t* data, size_t length) { return zlibCompressWithLength(data, length); }

KeyBlockCipherStream::KeyBlockCipherStream(const uint8_t keyBlock[kKeyBlockSize]) : DecodingStream(nullptr) {
    // The parameter is a plain pointer despite its array form, so the caller must supply 56
    // readable bytes.
    std::memcpy(keyBlock_, keyBlock, kKeyBlockSize);
    // The zeros go in first so that writes append behind them, and CipherStream can then box the
    // buffer as it stands, without a copy.
    writeBuffer_.assign(kWritePrefix, 0);
}

// Runs after the derived destructor, whose flush still needs the key. A plain memset on memory
// about to die could be optimised away; sodium_memzero is not.
KeyBlockCipherStream::~KeyBlockCipherStream() { sodium_memzero(keyBlock_, sizeof keyBlock_); }

uint64_t KeyBlockCipherStream::size() const {
    if (!inner_) {
        return 0;
    }
    if (writing()) {
        return inner_->size();
    }
    if (decodedYet()) {
        return const_cast<KeyBlockCipherStream*>(this)->decoded().length();
    }
    uint64_t stored = inner_->size();
    // Worked out from the length alone, without deciphering: 116 stored bytes give 100. The
    // comparison also keeps a body shorter than the tag from wrapping to a huge size. If the body
    // later fails authentication, the empty decoded contents take over.
    return stored > kOverhead ? stored - kOverhead : 0;
}

bool KeyBlockCipherStream::checkStoredBody(const MappedBuffer& encoded) {
    const uint64_t stored = encoded.length();
    if (!encoded.data() || stored < kOverhead) {
        // A wholly empty inner stream is turned down without a report, since there is no body to
        // complain about. A body of exactly 16 bytes passes the check above: it is a tag over no
        // data.
        if (stored != 0 || encoded.data()) {
            reportError(kCipherShort, false);
        }
        return false;
    }
    if (stored > kMaxDecodedStreamSize) {
        reportError(kCipherTooLarge, false);
        return false;
    }
    return true;
}

CipherStream::~CipherStream() { flushAndClose(); }

MappedBuffer CipherStream::decode(const MappedBuffer& encoded) {
    // The buffer arithmetic below relies on these library sizes, so a mismatch stops the build.
    static_assert(crypto_secretbox_BOXZEROBYTES == 16 && crypto_secretbox_ZEROBYTES == 32);
    static_assert(crypto_secretbox_KEYBYTES + crypto_secretbox_NONCEBYTES == kKeyBlockSize);
    if (!checkStoredBody(encoded)) {
        return MappedBuffer();
    }
    const uint64_t stored = encoded.length();
    // This secret box interface wants 16 zero bytes ahead of the tag and returns 32 zero bytes
    // ahead of the plain text. For 116 stored bytes both buffers hold 132, and 100 remain after
    // the final slice.
    const size_t boxed = static_cast<size_t>(stored) + kOverhead;
    MappedBuffer scratch = heapBuffer(boxed);
    MappedBuffer plain = heapBuffer(boxed);
    if (!scratch.data() || !plain.data()) {
        return MappedBuffer();
    }
    std::memset(scratch.data(), 0, kOverhead);
    std::memcpy(scratch.data() + kOverhead, encoded.data(), static_cast<size_t>(stored));
    // sodium_init returns 1 when the library is already set up, so just a negative result is an
    // error and repeated calls are fine.
    if (sodium_init() < 0 ||
        crypto_secretbox_open(plain.data(), scratch.data(), boxed, nonce(), key()) != 0) {
        reportError(kCipherRejected, false);
        return MappedBuffer();
    }
    return plain.sliceToEnd(crypto_secretbox_ZEROBYTES);
}

MappedBuffer CipherStream::encode(const uint8_t* data, size_t length) {
    // length already counts the 32 zero bytes the constructor put in, so output and input have
    // equal size. For 100 written bytes, 132 go in and 132 come out, of which the first 16 are
    // zero padding and the other 116 are stored.
    MappedBuffer boxed = heapBuffer(length);
    if (!boxed.data() || sodium_init() < 0 ||
        crypto_secretbox(boxed.data(), data, length, nonce(), key()) != 0) {
        return MappedBuffer();
    }
    return boxed.sliceToEnd(crypto_secretbox_BOXZEROBYTES);
}

XChaChaCipherStream::~XChaChaCipherStream() { flushAndClose(); }

MappedBuffer XChaChaCipherStream::decode(const MappedBuffer& encoded) {
    static_assert(crypto_secretbox_xchacha20poly1305_MACBYTES == kOverhead);
    static_assert(crypto_secretbox_xchacha20poly1305_KEYBYTES + crypto_secretbox_xchacha20poly1305_NONCEBYTES ==
                  kKeyBlockSize);
    if (!checkStoredBody(encoded)) {
        return MappedBuffer();
    }
    const size_t stored = static_cast<size_t>(encoded.length());
    // This interface uses no zero padding, so the plain text is simply 16 bytes shorter than the
    // body.
    MappedBuffer plain = heapBuffer(stored - kOverhead);
    // For a body that is just a tag, the empty buffer is the right result and not a failed
    // allocation. The tag is still checked, with the local byte standing in as a non-null output
    // pointer.
    if (stored > kOverhead && !plain.data()) {
        return MappedBuffer();
    }
    uint8_t empty = 0;
    if (sodium_init() < 0 ||
        crypto_secretbox_xchacha20poly1305_open_easy(plain.data() != nullptr ? plain.data() : &empty, encoded.data(),
                                                     stored, nonce(), key()) != 0) {
        reportError(kCipherRejected, false);
        return MappedBuffer();
    }
    return plain;
}

MappedBuffer XChaChaCipherStream::encode(const uint8_t* data, size_t length) {
    // The write buffer's zero prefix is not the caller's and is not stored.
    const size_t body = length > kWritePrefix ? length - kWritePrefix : 0;
    // Of a 132-byte write buffer, 100 bytes are the caller's, and the result is 116 bytes with the
    // tag in front.
    MappedBuffer boxed = heapBuffer(body + kOverhead);
    if (!boxed.data() || sodium_init() < 0 ||
        crypto_secretbox_xchacha20poly1305_easy(boxed.data(), data + (length - body), body, nonce(), key()) != 0) {
        return MappedBuffer();
    }
    return boxed;
}

void wrapInZstdStream(StreamPtr& handle) {
    if (!handle) {
        return;
    }
    // The old stream moves into the new wrapper before handle is assigned, so the assignment does
    // not destroy it.
    handle = std::make_unique<ZstdFileStream>(std::move(handle));
}

MappedBuffer zstdDecompressBuffer(const uint8_t* data, size_t length) {
    if (!data || length == 0) {
        reportError(kZstdNoSize, false);
        return MappedBuffer();
    }
    unsigned long long size = ZSTD_getFrameContentSize(data, length);
    // The recorded size comes from the input, so it is checked against the cap before it decides
    // an allocation.
    if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR || size > kMaxDecodedStreamSize) {
        reportError(kZstdNoSize, false);
        return MappedBuffer();
    }
    // A frame that records size 0 is a valid empty file: it gives an empty buffer without a
    // report.
    if (size == 0) {
        return MappedBuffer();
    }
    MappedBuffer output = MappedBuffer::createAnonymous(static_cast<size_t>(size));
    if (!output.data()) {
        return MappedBuffer();
    }
    size_t got = ZSTD_decompress(output.data(), static_cast<size_t>(size), data, length);
    if (ZSTD_isError(got) || got != size) {
        reportError(kZstdDamaged, false);
        return MappedBuffer();
    }
    return output;
}

MappedBuffer zstdCompressBuffer(const uint8_t* data, size_t length) {
    // The bound is the worst case for this length, so incompressible data still fits; the slice at
    // the end drops the unused tail.
    size_t bound = ZSTD_compressBound(length);
    MappedBuffer output = MappedBuffer::createAnonymous(bound);
    if (!output.data()) {
        return MappedBuffer();
    }
    // The one-shot call records the content size in the frame header, which zstdDecompressBuffer
    // insists on. Level 22 is zstd's highest and trades compression time and memory for size.
    size_t got = ZSTD_compress(output.data(), bound, data, length, 22);
    if (ZSTD_isError(got)) {
        reportError(kZstdCompressFailed, false);
        return MappedBuffer();
    }
    return output.sliceAt(0, got);
}

MappedBuffer zlibDecompressWithLength(const uint8_t* data, size_t length) {
    if (!data || length < 4) {
        reportError(kZlibShort, true);
        return MappedBuffer();
    }
    // Each byte is widened before its shift, so a high top byte cannot reach the sign bit of an
    // int. Bytes 10 27 00 00 (hex) give 10000.
    uint64_t expected = static_cast<uint64_t>(data[0]) | (static_cast<uint64_t>(data[1]) << 8) |
                        (static_cast<uint64_t>(data[2]) << 16) | (static_cast<uint64_t>(data[3]) << 24);
    if (expected > kMaxDecodedStreamSize) {
        reportError(kZlibTooLarge, true);
        return MappedBuffer();
    }
    if (expected == 0) {
        return MappedBuffer();
    }
    MappedBuffer output = MappedBuffer::createAnonymous(static_cast<size_t>(expected));
    if (!output.data()) {
        return MappedBuffer();
    }
    // Goes in as the room in the output and comes back as the number of bytes inflated.
    uLongf produced = static_cast<uLongf>(expected);
    int code = uncompress(output.data(), &produced, data + 4, static_cast<uLong>(length - 4));
    switch (code) {
    case Z_OK:
        break;
    case Z_BUF_ERROR:
        reportError(kZlibBufError, true);
        return MappedBuffer();
    case Z_MEM_ERROR:
        reportError(kZlibMemError, true);
        return MappedBuffer();
    case Z_DATA_ERROR:
        reportError(kZlibDataError, true);
        return MappedBuffer();
    default:
        reportError(String::format(kZlibOtherError, code).c_str(), true);
        return MappedBuffer();
    }
    // A stream that inflates to fewer bytes than recorded still returns Z_OK, so the count has to
    // be compared; one that inflates to more ends in Z_BUF_ERROR above.
    if (produced != expected) {
        reportError(String::format(kZlibLengthMismatch, static_cast<unsigned long long>(produced),
                                   static_cast<unsigned long long>(expected))
                        .c_str(),
                    true);
        return MappedBuffer();
    }
    return output;
}

MappedBuffer zlibCompressWithLength(const uint8_t* data, size_t length) {
    // Keeps the length within 30 bits, so the 0x3F mask on the last prefix byte drops nothing.
    if (length >= (1u << 30)) {
        return MappedBuffer();
    }
    // Allows 5 bytes for each started 16384-byte block and 6 for the whole stream: 20000 bytes
    // make 2 blocks and a room of 20016. The larger of this and zlib's own bound is used.
    size_t blocks = (length + 16383) / 16384;
    size_t room = length + 5 * blocks + 6;
    size_t bound = compressBound(static_cast<uLong>(length));
    if (room < bound) {
        room = bound;
    }
    MappedBuffer output = MappedBuffer::createAnonymous(room + 4);
    if (!output.data()) {
        return MappedBuffer();
    }
    // The room excludes the 4 prefix bytes, because compress writes behind them.
    uLongf produced = static_cast<uLongf>(room);
    if (compress(output.data() + 4, &produced, data, static_cast<uLong>(length)) != Z_OK) {
        return MappedBuffer();
    }
    // Low byte first, the order zlibDecompressWithLength reads. The value is the uncompressed
    // length, not the number of bytes that follow.
    output.data()[0] = static_cast<uint8_t>(length);
    output.data()[1] = static_cast<uint8_t>(length >> 8);
    output.data()[2] = static_cast<uint8_t>(length >> 16);
    output.data()[3] = static_cast<uint8_t>((length >> 24) & 0x3F);
    return output.sliceAt(0, produced + 4);
}

} // namespace ql
