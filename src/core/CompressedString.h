#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

namespace ql {

// A text carried in compressed form: one block of
//   4 bytes  the text's byte length, little-endian
//   rest     a zlib stream (RFC 1950) of the text bytes, made by zlib's one-shot compress at its default level.
// The same text always gives the same block.
//
// Blocks that arrive from outside are checked before anything is allocated: the stated length is at most
// kMaxTextLength and the zlib stream must inflate to exactly that many bytes; bytes after the end of the
// stream are ignored, as zlib's one-shot uncompress does.
// A block that fails any check decodes to nothing (toString gives false).
//
// A plain value (copyable, movable); not thread-safe.
class CompressedString {
public:
    // The longest text a block may decode to (the wire's string limit); encoding has no such limit.
    static constexpr int32_t kMaxTextLength = 900'000;
    // Bytes of the length prefix.
    static constexpr int32_t kPrefixLength = 4;
    // The longest block a text of at most kMaxTextLength bytes compresses to (zlib's compressBound).
    static constexpr int32_t kMaxBlockLength = kPrefixLength + kMaxTextLength + (kMaxTextLength >> 12) +
                                               (kMaxTextLength >> 14) + (kMaxTextLength >> 25) + 13;

    CompressedString() = default;
    explicit CompressedString(const String& text) { setFromString(&text); }
    ~CompressedString() = default;
    CompressedString(const CompressedString& other);
    CompressedString& operator=(const CompressedString& other);
    CompressedString(CompressedString&& other) noexcept;
    CompressedString& operator=(CompressedString&& other) noexcept;

    // Encodes the text; a null pointer leaves the object unchanged. A failed compression (reported) leaves
    // no block (length -1).
    void setFromString(const String* text);
    // Takes a block as it came from outside (allocated with new[]); null or a negative length gives none.
    // Nothing is checked here: toString checks.
    void adoptBlock(std::unique_ptr<char[]> block, int32_t length);

    // Bytes of the block, -1 when there is none.
    int32_t getLength() const { return length_; }
    const char* getData() const { return block_.get(); }
    bool hasBlock() const { return block_ != nullptr && length_ >= 0; }

    // Decodes the block into out. False (debug-logged, out emptied) when there is no block or it is malformed.
    bool toString(String& out) const;

    // The text length a block states; -1 when the block is shorter than its prefix.
    static int32_t statedLength(const char* block, int32_t length);

private:
    int32_t length_ = -1;
    std::unique_ptr<char[]> block_;
};

// Compresses n bytes into a new block (prefix and zlib stream) handed back through out; returns the
// block's length, or -1 after a report (zlib failures), in which case out is left as it was. Texts of any
// length are encoded, also those over CompressedString::kMaxTextLength, which only decoding refuses.
int32_t compressText(const char* bytes, int32_t n, std::unique_ptr<char[]>& out);

// Inflates a stored block (the 4-byte little-endian length, then the zlib stream) into a new zero-filled
// buffer of the stated length handed back through out; returns the inflated length (the stated one, or
// less for a stream that ends early: the rest stays zero), or -1 (out empty) for a missing, short or
// malformed block, a stream longer than stated, or a stated length over CompressedString::kMaxTextLength. A failure is
// reported by zlib's code (buffer, memory, data error, or any other code) unless quiet.
int32_t inflateStoredText(const char* block, int32_t length, std::unique_ptr<char[]>& out, bool quiet);

// Decodes a block as CompressedString::toString does; false (debug-logged) for a missing or malformed block.
bool decompressText(const char* block, int32_t length, String& out);

} // namespace ql
