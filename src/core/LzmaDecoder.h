#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One raw LZMA stream decoded piece by piece, for the readers of compressed content (CompressedStream,
// LzmaDecodeJob). The decoded bytes are handed out as slices of the decoder's dictionary, so a reader
// serves them without copying them again.
//
// The dictionary is never sized from the stream's own claims alone: it starts at 64 KiB and doubles as
// output is produced, up to the smaller of the declared dictionary size and the declared uncompressed size
// (an LZMA stream cannot refer back further than what it produced). Output never passes the declared
// uncompressed size, and every decoder status is checked: corrupt data, a stream that ends early or input
// that runs out stop the decoder for good.
//
// Not thread-safe; one thread at a time.

namespace ql {

class LzmaDecoder {
public:
    enum class Status : uint8_t {
        Ok,        // bytes were produced (or none were asked for)
        End,       // the declared uncompressed size has been produced
        Truncated, // the input ran out, or the stream's end mark came, before the declared size
        Corrupt,   // the decoder rejected the data, or made no progress
        NoMemory,  // the dictionary or the decoder tables could not be allocated
        NotReady,  // start() was not called or failed
    };

    struct Piece {
        const uint8_t* bytes = nullptr; // inside the dictionary; valid until the next decode or release
        size_t produced = 0;
        size_t consumed = 0; // input bytes used
        Status status = Status::NotReady;
    };

    static constexpr size_t kInitialDictionary = 65536;

    LzmaDecoder();
    ~LzmaDecoder();
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;

    // Prepares a fresh decoder for one stream: the 5 LZMA properties bytes and the declared uncompressed
    // size (already checked against the header's limit). False (and nothing kept) when the properties do
    // not decode or memory is short.
    bool start(const uint8_t* properties, uint32_t uncompressedSize);
    // Frees the tables and the dictionary.
    void release();
    bool isReady() const { return state_ != nullptr; }

    // Decodes at most maxBytes more output (never past the declared size, nor across the end of the
    // dictionary ring) from input[0, inputSize). A status other than Ok or End is final.
    Piece decode(const uint8_t* input, size_t inputSize, size_t maxBytes);

    // Declared bytes not yet produced.
    uint32_t remaining() const;
    // Bytes currently allocated for the dictionary (for tests of the growth rule).
    size_t dictionaryCapacity() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ql
