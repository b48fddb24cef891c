#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One raw LZHAM stream (no header, no zlib-style wrapper, no seed dictionary, default table update rate)
// decoded piece by piece, for the readers of compressed content (CompressedStream), or in one call into a
// caller's buffer (decodeBuffer).
//
// The stream itself stores neither its dictionary size nor its length: both come from the content header.
// The dictionary size log2 must be the one the encoder used (kMinDictionaryLog2..kMaxDictionaryLog2); the
// uncompressed size bounds the output, and a stream that would produce more, or ends before producing it
// all, fails. The trailing Adler-32 of the output is verified: a mismatch fails the stream.
//
// Streaming: the decoded bytes are handed out as slices of the decoder's window ring, which starts at
// 64 KiB and doubles as output is produced, up to the smaller of the dictionary size and the declared size
// (so memory follows what the stream really produces, not what its header claims). The last piece is only
// handed out once the rest of the stream, up to its end block and checksum, has been read and checked.
//
// Untrusted input: every read is checked against the input's end, every match distance against the
// output so far, and each step of the decoding loop consumes input or produces output, so the decoder
// always stops. After a failure every further call gives the same failure.
//
// Not thread-safe; one thread at a time.

namespace ql {

class LzhamDecoder {
public:
    enum class Status : uint8_t {
        Ok,               // bytes were produced (or none were asked for)
        End,              // the declared size has been produced and the stream ended with a good checksum
        Truncated,        // the input ran out before the end of the stream
        EndedEarly,       // the stream ended before the declared size was produced
        TooLong,          // the stream holds more output than the declared size
        Corrupt,          // a malformed block, a bad sync marker or a distance beyond the output so far
        ChecksumMismatch, // the Adler-32 at the end does not match the output
        NoMemory,         // the window could not be allocated
        NotReady,         // start() was not called or refused its arguments
    };

    struct Piece {
        const uint8_t* bytes = nullptr; // inside the window; valid until the next decode or release
        size_t produced = 0;
        size_t consumed = 0; // input bytes used by this call
        Status status = Status::NotReady;
    };

    static constexpr int kMinDictionaryLog2 = 15;
    static constexpr int kMaxDictionaryLog2 = 29;
    static constexpr size_t kInitialWindow = 65536;

    static bool isSupportedDictionaryLog2(int log2) {
        return log2 >= kMinDictionaryLog2 && log2 <= kMaxDictionaryLog2;
    }
    // A short English text for a status ("the stream is corrupt" …).
    static const char* describe(Status status);

    LzhamDecoder();
    ~LzhamDecoder();
    LzhamDecoder(const LzhamDecoder&) = delete;
    LzhamDecoder& operator=(const LzhamDecoder&) = delete;

    // Prepares a fresh decoder over the whole stream input[0, inputSize), which must stay valid and
    // unchanged until release() or the next start(). False (and nothing kept) for an unsupported dictionary
    // size or when memory is short.
    bool start(const uint8_t* input, size_t inputSize, int dictionaryLog2, uint32_t uncompressedSize);
    void release();
    bool isReady() const { return state_ != nullptr; }

    // Decodes at most maxBytes more output (never past the declared size, nor across the end of the window
    // ring). A status other than Ok and End is final; the bytes of a failing call are not handed out.
    Piece decode(size_t maxBytes);
    // The same, with the piece's bytes also copied to out[0, produced) in the pass that checksums them, and
    // piece.bytes pointing into out (for readers that hand the output straight to their caller). A
    // failing call leaves no decoded byte in out: what it had copied there is cleared to zeros.
    Piece decodeInto(uint8_t* out, size_t maxBytes);

    // Declared bytes not yet produced.
    uint32_t remaining() const;
    // Input bytes after the end of the stream (known once decode gave End); they are not part of it.
    size_t trailingBytes() const;
    // Bytes currently allocated for the window (for tests of the growth rule).
    size_t windowCapacity() const;

    // Decodes the whole stream into out[0, outSize), which must be exactly its uncompressed size. Ok when
    // the stream produced exactly outSize bytes with a good checksum; otherwise the failure (the contents
    // of out are then unspecified).
    static Status decodeBuffer(const uint8_t* input, size_t inputSize, int dictionaryLog2, uint8_t* out,
                               size_t outSize);

    // The code lengths (at most 16 bits) that the adaptive tables derive from symbol frequencies (each at
    // least 1, summing below 32768), for n in 2..522 symbols. Exposed for tests.
    static void codeLengths(const uint16_t* frequencies, uint32_t n, uint8_t* lengths);

private:
    struct State;
    Piece decodePiece(size_t maxBytes, uint8_t* copyTo);
    std::unique_ptr<State> state_;
};

} // namespace ql
