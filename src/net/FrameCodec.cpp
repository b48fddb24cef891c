/*
 * Converts the frame header to and from bytes and cuts received data into frames. FrameReader
 * keeps unread bytes between start_ and end_ of one buffer: feed appends at the end, next hands
 * out frames from the front and is called until it answers false. Both check the length in the
 * front header, and the first refused header sets failed_, which blocks both methods until reset.
 */
#include "net/FrameCodec.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "net/MessageCipher.h"

namespace ql {

bool writeFrameHeader(uint8_t* out, int32_t type, int32_t length, int32_t version) {
    if (length < 0 || length > kMaxFrameBodyLength) {
        reportError(String::format("message %d: a body of %d bytes cannot be framed", type, length).c_str(), true);
        return false;
    }
    out[0] = static_cast<uint8_t>(type >> 8);
    out[1] = static_cast<uint8_t>(type);
    // Big-endian, highest byte first: a length of 70000 (0x011170) is written as 01 11 70.
    out[2] = static_cast<uint8_t>(length >> 16);
    out[3] = static_cast<uint8_t>(length >> 8);
    out[4] = static_cast<uint8_t>(length);
    out[5] = static_cast<uint8_t>(version >> 8);
    out[6] = static_cast<uint8_t>(version);
    return true;
}

FrameHeader readFrameHeader(const uint8_t* in) {
    FrameHeader header;
    header.type = (in[0] << 8) | in[1];
    header.length = (in[2] << 16) | (in[3] << 8) | in[4];
    header.version = (in[5] << 8) | in[6];
    return header;
}

bool isClearFrameType(int32_t type) { return type == 10100 || type == 10101 || type == 20100; }

FrameReader::FrameReader(int32_t maxBodyLength)
    : maxBodyLength_(std::clamp(maxBodyLength, 0, kMaxFrameBodyLength)) {}

void FrameReader::reset() {
    buffer_.clear();
    start_ = end_ = 0;
    failed_ = false;
    reason_.clearToEmpty();
}

void FrameReader::fail(const String& reason) {
    failed_ = true;
    reason_ = reason;
    buffer_.clear();
    buffer_.shrink_to_fit();
    start_ = end_ = 0;
}

void FrameReader::feed(const uint8_t* bytes, size_t n) {
    if (failed_ || bytes == nullptr || n == 0) {
        return;
    }
    // Moves the unread bytes only when the new ones don't fit behind them. With 100 bytes of
    // buffer, start_ 60, end_ 90 and n 20, the 30 unread bytes go to the front and end_ becomes 50
    // without growth. The two ranges may overlap, hence memmove.
    if (start_ > 0 && end_ + n > buffer_.size()) { // make room by dropping consumed bytes first
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (end_ + n > buffer_.size()) {
        // The vector's size is the room available, not the amount received; end_ marks that.
        // Doubling keeps repeated small feeds from reallocating each time.
        buffer_.resize(std::max(end_ + n, buffer_.size() * 2));
    }
    std::memcpy(buffer_.data() + end_, bytes, n);
    end_ += n;
    // Checked as soon as the header is complete, so a refused length fails without waiting for its
    // body. Only the front frame is seen here; next repeats the checks for frames queued behind
    // it.
    if (end_ - start_ >= static_cast<size_t>(kFrameHeaderBytes)) {
        const FrameHeader header = readFrameHeader(buffer_.data() + start_);
        if (header.length > maxBodyLength_) {
            fail(String::format("frame of type %d announces %d body bytes (limit %d)", header.type, header.length,
                                maxBodyLength_));
        } else if (!isClearFrameType(header.type) && header.length < MessageCipher::kOverhead) {
            fail(String::format("sealed frame of type %d is %d bytes, shorter than its seal", header.type,
                                header.length));
        }
    }
}

bool FrameReader::next(FrameHeader& header, uint8_t*& body) {
    if (failed_ || end_ - start_ < static_cast<size_t>(kFrameHeaderBytes)) {
        return false;
    }
    header = readFrameHeader(buffer_.data() + start_);
    if (header.length > maxBodyLength_) {
        fail(String::format("frame of type %d announces %d body bytes (limit %d)", header.type, header.length,
                            maxBodyLength_));
        return false;
    }
    if (!isClearFrameType(header.type) && header.length < MessageCipher::kOverhead) {
        fail(String::format("sealed frame of type %d is %d bytes, shorter than its seal", header.type, header.length));
        return false;
    }
    const size_t whole = static_cast<size_t>(kFrameHeaderBytes) + static_cast<size_t>(header.length);
    if (end_ - start_ < whole) {
        return false;
    }
    body = buffer_.data() + start_ + kFrameHeaderBytes;
    // Consuming only moves the indexes, and the bytes stay where they are, so body remains
    // readable after this call.
    start_ += whole;
    if (start_ == end_) {
        start_ = end_ = 0;
    }
    return true;
}

} // namespace ql
