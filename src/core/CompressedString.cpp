#include "core/CompressedString.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "core/Log.h"

namespace ql {

namespace {

// The texts of this file's reports.
namespace texts {
constexpr const char kBufferError[] = "CompressedString: compression ran out of output room";
constexpr const char kMemoryError[] = "CompressedString: compression ran out of memory";
constexpr const char kOtherErrorFormat[] = "CompressedString: compression failed (zlib %d)";
constexpr const char kNoBlock[] = "CompressedString: no block to decode";
constexpr const char kShortBlockFormat[] = "CompressedString: a block of %d bytes has no length prefix";
constexpr const char kStatedTooLongFormat[] = "CompressedString: stated length %d exceeds the limit of %d";
// Decoding failures are reported by zlib's code: the text does not fit (-5), no memory (-4), a corrupt
// stream (-3), or any other code.
constexpr const char kDecodeBufferError[] = "CompressedString: the text does not fit its stated length";
constexpr const char kDecodeMemoryError[] = "CompressedString: no memory for the text";
constexpr const char kDecodeDataError[] = "CompressedString: the compressed text is corrupt";
constexpr const char kDecodeOtherFormat[] = "CompressedString: the text does not decompress (zlib %d)";
constexpr const char kInflateFailedFormat[] =
    "CompressedString: the block does not inflate to its stated %d bytes (zlib %d, %lu bytes, %u input left)";
} // namespace texts

void storeLittleEndian32(char* out, uint32_t value) {
    out[0] = static_cast<char>(value & 0xFFu);
    out[1] = static_cast<char>((value >> 8) & 0xFFu);
    out[2] = static_cast<char>((value >> 16) & 0xFFu);
    out[3] = static_cast<char>((value >> 24) & 0xFFu);
}

void reportFailureByCode(int code) {
    switch (code) {
    case Z_BUF_ERROR:
        reportError(texts::kDecodeBufferError, true);
        return;
    case Z_MEM_ERROR:
        reportError(texts::kDecodeMemoryError, true);
        return;
    case Z_DATA_ERROR:
        reportError(texts::kDecodeDataError, true);
        return;
    default:
        reportError(String::format(texts::kDecodeOtherFormat, code).c_str(), true);
        return;
    }
}

// zlib's code for an inflate that did not give exactly the stated text: more output than room is a buffer
// error; a stream that ends early, states a dictionary, gives fewer bytes than stated or leaves input
// over is corrupt; any other failure keeps its own code.
int decodeFailureCode(int rc, uLong produced, int32_t stated, uInt inputLeft, uInt outputLeft) {
    if (rc == Z_STREAM_END) {
        return produced > static_cast<uLong>(stated) ? Z_BUF_ERROR : Z_DATA_ERROR;
    }
    if (rc == Z_NEED_DICT) {
        return Z_DATA_ERROR;
    }
    if (rc == Z_OK || rc == Z_BUF_ERROR) {
        return outputLeft == 0 ? Z_BUF_ERROR : Z_DATA_ERROR;
    }
    (void)inputLeft;
    return rc;
}

} // namespace

int32_t compressText(const char* bytes, int32_t n, std::unique_ptr<char[]>& out) {
    if (n < 0 || (bytes == nullptr && n > 0)) {
        reportError(String::format(texts::kOtherErrorFormat, Z_STREAM_ERROR).c_str(), true);
        return -1;
    }
    const uLong bound = compressBound(static_cast<uLong>(n));
    std::unique_ptr<char[]> block(new (std::nothrow) char[CompressedString::kPrefixLength + bound]);
    if (block == nullptr) {
        reportError(texts::kMemoryError, true);
        return -1;
    }
    uLongf compressedLength = bound;
    static const Bytef kNoBytes[1] = {0};
    const Bytef* source = n > 0 ? reinterpret_cast<const Bytef*>(bytes) : kNoBytes;
    const int rc = compress(reinterpret_cast<Bytef*>(block.get() + CompressedString::kPrefixLength), &compressedLength,
                            source, static_cast<uLong>(n));
    if (rc != Z_OK) {
        if (rc == Z_BUF_ERROR) {
            reportError(texts::kBufferError, true);
        } else if (rc == Z_MEM_ERROR) {
            reportError(texts::kMemoryError, true);
        } else {
            reportError(String::format(texts::kOtherErrorFormat, rc).c_str(), true);
        }
        return -1;
    }
    if (compressedLength > static_cast<uLongf>(INT32_MAX - CompressedString::kPrefixLength)) {
        reportError(texts::kBufferError, true); // the block's length would not fit the stored length
        return -1;
    }
    // Any length is encoded in full (the decoder refuses texts over kMaxTextLength).
    storeLittleEndian32(block.get(), static_cast<uint32_t>(n));
    out = std::move(block);
    return CompressedString::kPrefixLength + static_cast<int32_t>(compressedLength);
}

int32_t CompressedString::statedLength(const char* block, int32_t length) {
    if (block == nullptr || length < kPrefixLength) {
        return -1;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(block);
    const uint32_t value = uint32_t{in[0]} | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) | (uint32_t{in[3]} << 24);
    // The whole value: a block stating 2^30 or more is far over any limit, never a small text.
    return value > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

int32_t inflateStoredText(const char* block, int32_t length, std::unique_ptr<char[]>& out, bool quiet) {
    out.reset();
    const auto reportDecodeFailure = [quiet](int code) {
        if (!quiet) {
            reportFailureByCode(code);
        }
    };
    if (block == nullptr || length < 0) {
        debugLog(texts::kNoBlock);
        return -1;
    }
    const int32_t stated = CompressedString::statedLength(block, length);
    if (stated < 0) {
        debugLog(String::format(texts::kShortBlockFormat, length));
        reportDecodeFailure(Z_DATA_ERROR);
        return -1;
    }
    if (stated > CompressedString::kMaxTextLength) {
        // Not allocated: a text this long is refused as memory the decoder will not give.
        debugLog(String::format(texts::kStatedTooLongFormat, stated, CompressedString::kMaxTextLength));
        reportDecodeFailure(Z_MEM_ERROR);
        return -1;
    }
    // One spare byte: a stream that inflates to more than the stated length fills it and is refused.
    const size_t room = static_cast<size_t>(stated) + 1;
    // Zero-filled: the caller may read the whole stated length.
    std::unique_ptr<char[]> text(new (std::nothrow) char[room]());
    if (text == nullptr) {
        reportDecodeFailure(Z_MEM_ERROR);
        return -1;
    }
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (const int rc = inflateInit(&stream); rc != Z_OK) {
        reportDecodeFailure(rc);
        return -1;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block + CompressedString::kPrefixLength));
    stream.avail_in = static_cast<uInt>(length - CompressedString::kPrefixLength);
    stream.next_out = reinterpret_cast<Bytef*>(text.get());
    stream.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    const uInt inputLeft = stream.avail_in;
    const uInt outputLeft = stream.avail_out;
    inflateEnd(&stream);
    // Bytes after the end of the stream are not part of the text and are left unread. A stream that ends
    // before the stated length is a shorter text: its length is what it inflated to, and the rest of the
    // buffer stays zero.
    if (rc != Z_STREAM_END || produced > static_cast<uLong>(stated)) {
        debugLog(String::format(texts::kInflateFailedFormat, stated, rc, static_cast<unsigned long>(produced),
                                static_cast<unsigned>(inputLeft)));
        reportDecodeFailure(decodeFailureCode(rc, produced, stated, inputLeft, outputLeft));
        return -1;
    }
    out = std::move(text);
    return static_cast<int32_t>(produced);
}

bool decompressText(const char* block, int32_t length, String& out) {
    out.clearToEmpty();
    std::unique_ptr<char[]> text;
    const int32_t inflated = inflateStoredText(block, length, text, false);
    if (inflated < 0) {
        return false;
    }
    out = String::fromBytes(text.get(), inflated, -1);
    return true;
}

CompressedString::CompressedString(const CompressedString& other) : length_(-1) {
    *this = other;
}

CompressedString& CompressedString::operator=(const CompressedString& other) {
    if (this == &other) {
        return *this;
    }
    if (!other.hasBlock()) {
        block_.reset();
        length_ = -1;
        return *this;
    }
    std::unique_ptr<char[]> copy(new (std::nothrow) char[other.length_ > 0 ? other.length_ : 1]);
    if (copy == nullptr) {
        reportError(texts::kMemoryError, true);
        block_.reset();
        length_ = -1;
        return *this;
    }
    if (other.length_ > 0) {
        std::memcpy(copy.get(), other.block_.get(), static_cast<size_t>(other.length_));
    }
    block_ = std::move(copy);
    length_ = other.length_;
    return *this;
}

CompressedString::CompressedString(CompressedString&& other) noexcept
    : length_(other.length_), block_(std::move(other.block_)) {
    other.length_ = -1;
}

CompressedString& CompressedString::operator=(CompressedString&& other) noexcept {
    if (this != &other) {
        block_ = std::move(other.block_);
        length_ = other.length_;
        other.length_ = -1;
    }
    return *this;
}

void CompressedString::setFromString(const String* text) {
    if (text == nullptr) {
        return;
    }
    std::unique_ptr<char[]> block;
    const int32_t length = compressText(text->c_str(), text->length(), block);
    if (length < 0) {
        block_.reset();
        length_ = -1;
        return;
    }
    block_ = std::move(block);
    length_ = length;
}

void CompressedString::adoptBlock(std::unique_ptr<char[]> block, int32_t length) {
    if (block == nullptr || length < 0) {
        block_.reset();
        length_ = -1;
        return;
    }
    block_ = std::move(block);
    length_ = length;
}

bool CompressedString::toString(String& out) const {
    if (!hasBlock()) {
        out.clearToEmpty();
        debugLog(texts::kNoBlock);
        return false;
    }
    return decompressText(block_.get(), length_, out);
}

} // namespace ql
