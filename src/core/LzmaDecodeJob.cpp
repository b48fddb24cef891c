/*
 * Turns a compressed LZMA file held in memory into plain bytes for a reader on another thread.
 * open() checks the header, keeps the source and points input_ at the data behind the header;
 * run() then copies slices of the decoder's dictionary into the pipe until the expected count
 * reaches zero. Each run() needs a successful open() before it, since run() drops the decoder and
 * the source when it leaves.
 */
#include "core/LzmaDecodeJob.h"

#include <algorithm>
#include <cstring>

#include "core/CompressedContentHeader.h"
#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of LzmaDecodeJob.
constexpr const char* kNotOpened = "LzmaDecodeJob: run without an opened file";
constexpr const char* kJobTruncated = "LzmaDecodeJob: compressed file ends before its declared size";
constexpr const char* kJobCorrupt = "LzmaDecodeJob: compressed file is corrupt";
constexpr const char* kJobNoMemory = "LzmaDecodeJob: no memory to decode the file";

} // namespace

LzmaDecodeJob::LzmaDecodeJob(std::shared_ptr<BytePipe> pipe) : pipe_(std::move(pipe)) {}

LzmaDecodeJob::~LzmaDecodeJob() = default;

bool LzmaDecodeJob::open(const MappedBuffer& source) {
    // The new source replaces the previous one wholly, whether or not its header is accepted.
    decoder_.release();
    // input_ will be a raw pointer into these bytes, so the job holds the source for as long as it
    // decodes.
    source_ = source;
    input_ = nullptr;
    inputLeft_ = 0;
    expected_ = 0;
    const uint8_t* bytes = source.data();
    const uint64_t length = source.length();
    if (bytes == nullptr || length < CompressedContentHeader::kSize) {
        return false;
    }
    if ((bytes[0] != CompressedContentHeader::kLzmaPropertiesByte &&
         bytes[0] != CompressedContentHeader::kLzmaPropertiesByteAlternative) ||
        bytes[1] != 0 || bytes[2] != 0) {
        return false;
    }
    // The size sits in bytes 5 to 8, behind the five properties bytes: 00 10 00 00 gives 4096.
    // Zero is accepted, and run() then succeeds without decoding anything.
    const uint32_t size = CompressedContentHeader::readLittleEndian32(bytes + 5);
    if (size >= CompressedContentHeader::kMaxLzmaSize) {
        return false;
    }
    if (!decoder_.start(bytes, size)) {
        return false;
    }
    expected_ = size;
    input_ = bytes + CompressedContentHeader::kSize;
    inputLeft_ = static_cast<size_t>(length - CompressedContentHeader::kSize);
    return true;
}

bool LzmaDecodeJob::run() {
    if (pipe_ == nullptr) {
        decoder_.release();
        return false;
    }
    if (!decoder_.isReady()) {
        debugLog(kNotOpened);
        pipe_->finishWriting(false);
        return false;
    }
    const char* failure = nullptr;
    while (!isCancelled() && expected_ > 0) {
        const BytePipe::Space space = pipe_->writeSpace();
        if (space.size == 0) {
            break; // closed
        }
        const size_t limit = static_cast<size_t>(std::min<uint64_t>(space.size, expected_));
        const LzmaDecoder::Piece piece = decoder_.decode(input_, inputLeft_, limit);
        input_ += piece.consumed;
        inputLeft_ -= piece.consumed;
        if (piece.status == LzmaDecoder::Status::Ok) {
            // The copy must come before the commit, which lets the reader see the bytes, and
            // before the next decode, which may replace the dictionary that piece.bytes points
            // into.
            std::memcpy(space.bytes, piece.bytes, piece.produced);
            pipe_->commit(piece.produced);
            expected_ -= piece.produced;
            continue;
        }
        // End here means the decoder's own declared size was produced while the job expects more.
        failure = piece.status == LzmaDecoder::Status::NoMemory ? kJobNoMemory
                  : piece.status == LzmaDecoder::Status::Corrupt ? kJobCorrupt
                                                                  : kJobTruncated;
        break;
    }
    decoder_.release();
    source_ = MappedBuffer();
    input_ = nullptr;
    inputLeft_ = 0;
    // Cancelling or closing the pipe midway leaves failure null but expected_ above zero, so the
    // result is incomplete without a log line.
    const bool complete = failure == nullptr && expected_ == 0;
    if (failure != nullptr) {
        debugLog(failure);
    }
    pipe_->finishWriting(complete);
    return complete;
}

void LzmaDecodeJob::cancel() {
    cancelled_.store(true, std::memory_order_release);
    if (pipe_ != nullptr) {
        pipe_->close();
    }
}

} // namespace ql
