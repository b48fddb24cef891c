#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The LZHAM test streams of tests/core/fixtures/lzham and the inputs they were made from, regenerated
// here (deterministic word salad, SHA-256 counter bytes and their mixes).

namespace ql::test::lzham {

using Bytes = std::vector<uint8_t>;

Bytes text(size_t size, uint32_t seed);
Bytes randomBytes(size_t size, uint32_t seed);
Bytes mixed(size_t size);   // repeated 16 KiB text + 4 KiB random segments
Bytes repeated(size_t size); // a 3000-byte text unit with a counter tag between copies

struct Fixture {
    const char* file;      // in tests/core/fixtures/lzham
    int dictionaryLog2;
    const char* input;     // "empty", "one", "text100", "text64k", "repeat3m", "mixed", "random"
    size_t size;           // bytes of the input the stream holds (a prefix for the cut streams)
};
extern const Fixture kFixtures[];
extern const size_t kFixtureCount;

// The original bytes of a fixture (cached per input).
const Bytes& original(const Fixture& fixture);
// The raw stream of a fixture.
Bytes stream(const Fixture& fixture);
// The 9-byte LZHAM content header ("QLLZ", dictionary size log2, size) followed by the stream.
Bytes contentFile(const Bytes& stream, int dictionaryLog2, uint32_t size);

} // namespace ql::test::lzham
