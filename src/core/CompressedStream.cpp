#include "core/CompressedStream.h"

#include <algorithm>
#include <cstdio>

#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of CompressedStream.
constexpr const char* kNoSource = "CompressedStream: no content to open";
constexpr const char* kTooShortFormat = "CompressedStream: content of %llu bytes is shorter than its header";
constexpr const char* kLzhamDictionary =
    "CompressedStream: LZHAM content with a dictionary size of 2^%d (supported: 2^15 to 2^29) cannot be decoded";
constexpr const char* kLzhamFailure = "CompressedStream: LZHAM content: %s";
constexpr const char* kLzhamTrailing = "CompressedStream: %llu bytes after the end of the LZHAM stream are ignored";
constexpr const char* kUnknownFormat = "CompressedStream: content has neither an LZMA nor an LZHAM header";
constexpr const char* kNoDecoderMemory = "CompressedStream: no memory for the LZMA decoder";
constexpr const char* kTruncated = "CompressedStream: compressed content ends before its declared size";
constexpr const char* kCorrupt = "CompressedStream: compressed content is corrupt";
constexpr const char* kStreamNoMemory = "CompressedStream: no memory to decode the content";

} // namespace

CompressedStream::~CompressedStream() {
    close();
}

void CompressedStream::close() {
    decoder_.release();
    lzham_.release();
    clearWindow();
    source_ = MappedBuffer();
    header_ = CompressedContentHeader();
    input_ = nullptr;
    inputLeft_ = 0;
}

bool CompressedStream::open(const MappedBuffer& source, bool logFailures, bool allowAlternativeProperties) {
    close();
    resetFailure();
    setFailureLogging(logFailures);
    logLines_ = logFailures;
    if (source.data() == nullptr) {
        fail(kNoSource);
        return false;
    }
    source_ = source;
    const uint64_t length = source.length();
    if (length <= 8) {
        char text[128];
        std::snprintf(text, sizeof text, kTooShortFormat, static_cast<unsigned long long>(length));
        fail(text);
        return false;
    }
    header_ = CompressedContentHeader::parse(source.data(), static_cast<size_t>(length), allowAlternativeProperties);
    switch (header_.kind) {
    case CompressedContentKind::Lzma:
        if (!decoder_.start(source.data(), header_.uncompressedSize)) {
            fail(kNoDecoderMemory);
            return false;
        }
        input_ = source.data() + CompressedContentHeader::kSize;
        inputLeft_ = static_cast<size_t>(length - CompressedContentHeader::kSize);
        return true;
    case CompressedContentKind::Lzham:
        input_ = source.data() + CompressedContentHeader::kSize;
        inputLeft_ = static_cast<size_t>(length - CompressedContentHeader::kSize);
        if (!lzham_.start(input_, inputLeft_, header_.dictionarySizeLog2, header_.uncompressedSize)) {
            input_ = nullptr;
            inputLeft_ = 0;
            char text[160];
            if (LzhamDecoder::isSupportedDictionaryLog2(header_.dictionarySizeLog2)) {
                std::snprintf(text, sizeof text, kLzhamFailure, LzhamDecoder::describe(LzhamDecoder::Status::NoMemory));
            } else {
                std::snprintf(text, sizeof text, kLzhamDictionary, header_.dictionarySizeLog2);
            }
            fail(text);
            return false;
        }
        return true;
    case CompressedContentKind::Unknown:
        break;
    }
    fail(kUnknownFormat);
    return false;
}

bool CompressedStream::decodeNextWindow() {
    if (input_ == nullptr) {
        return false;
    }
    if (header_.kind == CompressedContentKind::Lzham) {
        return decodeLzhamWindow();
    }
    const LzmaDecoder::Piece piece = decoder_.decode(input_, inputLeft_, kWindowSize);
    input_ += piece.consumed;
    inputLeft_ -= piece.consumed;
    switch (piece.status) {
    case LzmaDecoder::Status::Ok:
        setWindow(piece.bytes, static_cast<int32_t>(piece.produced));
        return true;
    case LzmaDecoder::Status::End:
    case LzmaDecoder::Status::NotReady:
        return false;
    case LzmaDecoder::Status::Truncated:
        fail(kTruncated);
        return false;
    case LzmaDecoder::Status::Corrupt:
        fail(kCorrupt);
        return false;
    case LzmaDecoder::Status::NoMemory:
        fail(kStreamNoMemory);
        return false;
    }
    return false;
}

bool CompressedStream::decodeLzhamWindow() {
    const LzhamDecoder::Piece piece = lzham_.decode(kWindowSize);
    if (!takeLzhamPiece(piece)) {
        return false;
    }
    setWindow(piece.bytes, static_cast<int32_t>(piece.produced));
    return true;
}

uint64_t CompressedStream::decodeDirect(uint8_t* out, uint64_t n) {
    if (input_ == nullptr || header_.kind != CompressedContentKind::Lzham) {
        return 0;
    }
    const LzhamDecoder::Piece piece = lzham_.decodeInto(out, static_cast<size_t>(std::min<uint64_t>(n, kWindowSize)));
    return takeLzhamPiece(piece) ? piece.produced : 0;
}

bool CompressedStream::takeLzhamPiece(const LzhamDecoder::Piece& piece) {
    input_ += piece.consumed;
    inputLeft_ -= piece.consumed;
    switch (piece.status) {
    case LzhamDecoder::Status::Ok:
        if (logLines_ && lzham_.remaining() == 0 && lzham_.trailingBytes() > 0) {
            char text[128];
            std::snprintf(text, sizeof text, kLzhamTrailing, static_cast<unsigned long long>(lzham_.trailingBytes()));
            debugLog(text);
        }
        return true;
    case LzhamDecoder::Status::End:
    case LzhamDecoder::Status::NotReady:
        return false;
    default: {
        char text[160];
        std::snprintf(text, sizeof text, kLzhamFailure, LzhamDecoder::describe(piece.status));
        fail(text);
        return false;
    }
    }
}

} // namespace ql
