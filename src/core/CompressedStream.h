#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CompressedContentHeader.h"
#include "core/DecompressingReader.h"
#include "core/LzhamDecoder.h"
#include "core/LzmaDecoder.h"
#include "core/MappedBuffer.h"

// Reader of compressed content behind the 9-byte header (core/CompressedContentHeader.h), decoded in
// windows of at most 64 KiB as it is read: the LZMA form with LzmaDecoder, the LZHAM form with
// LzhamDecoder (whose dictionary size, 2^15 to 2^29, comes from the header; other sizes fail to open).
// Bulk reads of LZHAM content get its pieces copied straight into the caller's buffer as they are
// checksummed.
//
// The declared uncompressed size is held below the header's limit and bounds every read; decoding stops
// there, and a payload that ends early, is corrupt or carries more than the declared size fails the reader
// (see DecompressingReader for what reads give then).
//
// Constructed empty, then opened. Not thread-safe.

namespace ql {

class CompressedStream final : public DecompressingReader {
public:
    static constexpr int32_t kWindowSize = 65536;

    CompressedStream() = default;
    ~CompressedStream() override;

    // Copies the source (sharing its bytes), reads the header and prepares the decoder, or marks the
    // stream failed. With logFailures, a failure to open writes a debug-log line (read failures later too,
    // and the bytes ignored after the end of an LZHAM stream). allowAlternativeProperties accepts the
    // properties byte 0x5E as well as 0x5D. Returns !hasFailed(). May be called again to reopen over other
    // content.
    bool open(const MappedBuffer& source, bool logFailures, bool allowAlternativeProperties);

    int64_t getUncompressedSize() const override { return undecoded(); }

    CompressedContentKind kind() const { return header_.kind; }
    // Compressed payload bytes not yet given to the decoder.
    size_t compressedBytesLeft() const { return inputLeft_; }
    const MappedBuffer& source() const { return source_; }

protected:
    uint64_t undecodedBytes() const override { return undecoded(); }
    bool decodeNextWindow() override;
    // LZHAM content is copied from the decoder's ring to the caller in the pass that checksums it.
    bool decodesDirectly(uint64_t n) const override {
        (void)n;
        return header_.kind == CompressedContentKind::Lzham && input_ != nullptr;
    }
    uint64_t decodeDirect(uint8_t* out, uint64_t n) override;

private:
    void close();
    uint32_t undecoded() const {
        return header_.kind == CompressedContentKind::Lzham ? lzham_.remaining() : decoder_.remaining();
    }
    bool decodeLzhamWindow();
    // Books a piece of the LZHAM decoder (its input, the trailing-bytes line): true for decoded bytes;
    // false at the end, or after fail() for a failure.
    bool takeLzhamPiece(const LzhamDecoder::Piece& piece);

    MappedBuffer source_;
    CompressedContentHeader header_;
    LzmaDecoder decoder_;
    LzhamDecoder lzham_;
    const uint8_t* input_ = nullptr; // next payload byte; null when no decoder was prepared
    size_t inputLeft_ = 0;
    bool logLines_ = false;
};

} // namespace ql
