#include "core/CompressedStream.h"

#include <cstdio>

#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of CompressedStream.
constexpr const char* kNoSource = "CompressedStream: no content to open";
constexpr const char* kTooShortFormat = "CompressedStream: content of %llu bytes is shorter than its header";
constexpr const char* kLzhamUnsupported =
    "CompressedStream: LZHAM-compressed content (\"QLLZ\" header) is not supported by this build";
constexpr const char* kUnknownFormat = "CompressedStream: content has neither an LZMA nor an LZHAM header";
constexpr const char* kNoDecoderMemory = "CompressedStream: no memory for the LZMA decoder";
constexpr const char* kTruncated = "CompressedStream: compressed content ends before its declared size";
constexpr const char* kCorrupt = "CompressedStream: compressed content is corrupt";
constexpr const char* kNoMemory = "CompressedStream: no memory to decode the content";

} // namespace

CompressedStream::~CompressedStream() {
    close();
}

void CompressedStream::close() {
    decoder_.release();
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
        reportError(kLzhamUnsupported, false);
        setFailureLogging(false); // already reported
        fail(kLzhamUnsupported);
        return false;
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
        fail(kNoMemory);
        return false;
    }
    return false;
}

} // namespace ql
