#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream/StreamWrapper.h"

// Wrappers that hold a file in encoded form and serve the decoded bytes: a whole Zstandard frame, a
// length-prefixed zlib stream, or an enciphered and authenticated body. Each decodes once, on the first
// read, size or contents; it cannot seek. What is written to it is buffered and stored, encoded, into the
// inner stream when the wrapper is destroyed. Damaged input is reported and gives empty contents.

namespace ql {

// Cap on a decoded size taken from outside bytes.
constexpr uint64_t kMaxDecodedStreamSize = 1ull << 30;

class DecodingStream : public StreamWrapper {
public:
    explicit DecodingStream(StreamPtr inner);

    uint64_t position() const override { return readPosition_; }
    // Does nothing: a decoding wrapper cannot seek. Returns 0.
    uint64_t seek(uint64_t) override { return 0; }
    uint64_t read(void* destination, uint64_t length) override;
    // Appends to the write buffer; returns length.
    uint64_t write(const void* source, uint64_t length) override;
    // isInMemory forwards to the inner stream (StreamWrapper); contents() is the decoded bytes either way.
    // At the end of the decoded bytes once decoded (the inner stream's position says nothing about the
    // caller's reads); before that, an inner stream at its end with nothing to decode.
    bool atEnd() const override;
    const MappedBuffer& contents() override;

    // Whether decoding ran and failed.
    bool failed() const { return decoded_ && failedDecode_; }

protected:
    // The decoded form of the inner stream's bytes (empty and reported when they do not decode).
    virtual MappedBuffer decode(const MappedBuffer& encoded) = 0;
    // The bytes to store for the written data (empty: nothing is stored).
    virtual MappedBuffer encode(const uint8_t* data, size_t length) = 0;
    // Bytes at the start of the write buffer that are not the caller's.
    virtual size_t writePrefix() const { return 0; }
    // Stores the encoded write buffer into the inner stream (once), then drops the buffers and the inner
    // stream. Called by each concrete destructor.
    void flushAndClose();
    bool decodedYet() const { return decoded_; }
    // The inner stream was opened for writing (StreamMode::kWrite).
    bool writing() const { return inner_ && (inner_->mode() & StreamMode::kWrite) != 0; }
    const MappedBuffer& decoded() { return contents(); }

    std::vector<uint8_t> writeBuffer_;

private:
    MappedBuffer contents_;
    uint64_t readPosition_ = 0;
    bool decoded_ = false;
    bool failedDecode_ = false;
};

// One whole Zstandard frame (with its content size in the header).
class ZstdFileStream final : public DecodingStream {
public:
    explicit ZstdFileStream(StreamPtr inner);
    ~ZstdFileStream() override;
    // Writable: the inner size; decoded: the decoded length; else the content size the frame header
    // records (0 when it records none or too much).
    uint64_t size() const override;
    const char* typeName() const override { return "ZstdFileStream"; }

protected:
    MappedBuffer decode(const MappedBuffer& encoded) override;
    MappedBuffer encode(const uint8_t* data, size_t length) override;
};

// A 4-byte little-endian uncompressed length, then one zlib stream.
class ZlibStream final : public DecodingStream {
public:
    explicit ZlibStream(StreamPtr inner);
    ~ZlibStream() override;
    uint64_t size() const override;
    const char* typeName() const override { return "ZlibStream"; }

protected:
    MappedBuffer decode(const MappedBuffer& encoded) override;
    MappedBuffer encode(const uint8_t* data, size_t length) override;
};

// The two enciphered, authenticated kinds of body under a 56-byte key block (a 32-byte key, then a 24-byte
// nonce). Built without an inner stream; setInner gives it one. The write buffer starts with 32 zero bytes
// that are not the caller's; the stored form is 16 bytes (the tag) longer than the data written. Bodies that
// fail authentication are reported and give empty contents.
class KeyBlockCipherStream : public DecodingStream {
public:
    static constexpr size_t kKeyBlockSize = 56;
    static constexpr size_t kOverhead = 16;
    static constexpr size_t kWritePrefix = 32;

    ~KeyBlockCipherStream() override;
    uint64_t size() const override;

protected:
    explicit KeyBlockCipherStream(const uint8_t keyBlock[kKeyBlockSize]);
    size_t writePrefix() const override { return kWritePrefix; }
    // Whether a stored body can be deciphered at all (not shorter than the tag, not above the size cap);
    // reports the reason when not.
    static bool checkStoredBody(const MappedBuffer& encoded);
    const uint8_t* key() const { return keyBlock_; }
    const uint8_t* nonce() const { return keyBlock_ + 32; }

private:
    uint8_t keyBlock_[kKeyBlockSize];
};

// XSalsa20-Poly1305 secret box: the whole write buffer (its 32 zero bytes included) is boxed and stored from
// byte 16 on; reading puts 16 zero bytes in front of the stored body, opens the box and keeps it from byte 32.
class CipherStream final : public KeyBlockCipherStream {
public:
    explicit CipherStream(const uint8_t keyBlock[kKeyBlockSize]) : KeyBlockCipherStream(keyBlock) {}
    ~CipherStream() override;
    const char* typeName() const override { return "CipherStream"; }

protected:
    MappedBuffer decode(const MappedBuffer& encoded) override;
    MappedBuffer encode(const uint8_t* data, size_t length) override;
};

// The second cipher wrapper: the same key block, buffers and behaviour, with an XChaCha20-Poly1305 secret box
// (the tag, then the ciphertext of the caller's bytes) in place of XSalsa20-Poly1305.
class XChaChaCipherStream final : public KeyBlockCipherStream {
public:
    explicit XChaChaCipherStream(const uint8_t keyBlock[kKeyBlockSize]) : KeyBlockCipherStream(keyBlock) {}
    ~XChaChaCipherStream() override;
    const char* typeName() const override { return "XChaChaCipherStream"; }

protected:
    MappedBuffer decode(const MappedBuffer& encoded) override;
    MappedBuffer encode(const uint8_t* data, size_t length) override;
};

// Replaces the stream in `handle` with a ZstdFileStream around it. An empty handle stays empty.
void wrapInZstdStream(StreamPtr& handle);

// The frame's content size as recorded in its header, decompressed into an anonymous buffer. A frame that
// records no size, more than kMaxDecodedStreamSize, or that does not decode to it, is reported and gives
// an empty buffer.
MappedBuffer zstdDecompressBuffer(const uint8_t* data, size_t length);
// One Zstandard frame at level 22 (with the content size recorded); empty (reported) on failure.
MappedBuffer zstdCompressBuffer(const uint8_t* data, size_t length);
// A 4-byte little-endian length L then one zlib stream, inflated into L bytes. A short input, L above
// kMaxDecodedStreamSize, a damaged stream or one that inflates to another length is reported and gives
// an empty buffer.
MappedBuffer zlibDecompressWithLength(const uint8_t* data, size_t length);
// The length (below 2^30) then the zlib stream; empty on failure (inputs of 2^30 bytes or more included).
MappedBuffer zlibCompressWithLength(const uint8_t* data, size_t length);

} // namespace ql
