#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/MappedBuffer.h"

// Content and compressed files for the tests of the decompressing readers, made with the real encoders.

namespace ql::test {

using Bytes = std::vector<uint8_t>;

// Deterministic content that compresses like game data: runs of words, little-endian counters and
// tables, and some noise.
Bytes makeContent(size_t size, uint32_t seed = 1);

struct LzmaOptions {
    uint32_t dictionarySize = 1u << 20;
    int level = 5;
    bool endMark = false;
};
// The 9-byte LZMA header followed by the raw LZMA stream of data.
Bytes lzmaFile(const Bytes& data, const LzmaOptions& options = {});

struct ZstdOptions {
    int level = 3;
    bool checksum = false;
    bool declareSize = true; // write the content size into the frame header
    int windowLog = 0;       // 0: the level's own
};
// One Zstandard frame of data.
Bytes zstdFrame(const Bytes& data, const ZstdOptions& options = {});

// A MappedBuffer over a heap copy of exactly `length` bytes (so that the address sanitizer sees any read
// past them); an empty buffer for length 0.
MappedBuffer bufferOf(const uint8_t* bytes, size_t length);
inline MappedBuffer bufferOf(const Bytes& bytes) { return bufferOf(bytes.data(), bytes.size()); }

} // namespace ql::test
