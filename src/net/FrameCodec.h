#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The frame of the game connection (both directions):
//   0  2  message type, unsigned 16-bit big-endian
//   2  3  body length, unsigned 24-bit big-endian (after sealing)
//   5  2  version, the low 16 bits of the message's version, big-endian
//   7  n  body; sealed (net/MessageCipher.h) except for the clear types (isClearFrameType)
//
// FrameReader cuts a byte stream into frames. It is fed whatever the socket delivered and hands out whole
// frames; a header whose length is above the reader's limit (or, for a sealed type, below the sealing
// overhead) makes the reader fail for good with a reason, before any body storage is set aside.
//
// Not thread-safe: one reader per connection, used on its I/O thread.

namespace ql {

constexpr int32_t kFrameHeaderBytes = 7;
constexpr int32_t kMaxFrameBodyLength = 0xFFFFFF; // the largest length the header can carry

struct FrameHeader {
    int32_t type = 0;
    int32_t length = 0;
    int32_t version = 0;
};

// Writes the 7 header bytes. False (reported, with the type) when length is 2^24 or more: such a body
// cannot be framed and must not be sent.
bool writeFrameHeader(uint8_t* out, int32_t type, int32_t length, int32_t version);
FrameHeader readFrameHeader(const uint8_t* in);

// Types sent without sealing: the client's opening message and log-in request, the server's opening reply.
bool isClearFrameType(int32_t type);

class FrameReader {
public:
    // Frames with bodies longer than maxBodyLength (at most kMaxFrameBodyLength) are refused.
    explicit FrameReader(int32_t maxBodyLength = kMaxFrameBodyLength);

    // Appends received bytes. Ignored once the reader has failed.
    void feed(const uint8_t* bytes, size_t n);
    // The next whole frame: true with header and body (body points into the reader and stays valid until
    // the next feed or next call). False when no whole frame is buffered, or after a failure.
    bool next(FrameHeader& header, uint8_t*& body);

    bool hasFailed() const { return failed_; }
    const String& failureReason() const { return reason_; }
    // Bytes of an unfinished frame are buffered (a peer that stops here is stalling mid-frame).
    bool hasPartialFrame() const { return !failed_ && end_ > start_; }
    size_t bufferedBytes() const { return end_ - start_; }
    void reset();

private:
    void fail(const String& reason);

    std::vector<uint8_t> buffer_;
    size_t start_ = 0; // first unconsumed byte
    size_t end_ = 0;   // one past the last buffered byte
    int32_t maxBodyLength_;
    bool failed_ = false;
    String reason_;
};

} // namespace ql
