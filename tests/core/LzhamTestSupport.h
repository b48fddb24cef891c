#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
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

namespace ql::test::lzham {

// Writes small LZHAM streams by hand, for the cases the encoder's streams do not hold: stored blocks,
// compressed blocks made of arithmetic-coded bits and plain bits (Huffman codes of the tables' initial
// flat codes, distance bits), sync blocks and the end block. The arithmetic coder's bytes are placed where
// the decoder asks for them.
class StreamBuilder {
public:
    enum Model { IsMatch, IsRep, IsRep0, IsRep0Single, IsRep1, IsRep2, ModelCount };

    // The code of `symbol` in a table of n symbols before its first rebuild: {code, length}.
    static std::pair<uint32_t, uint32_t> flatCode(uint32_t n, uint32_t symbol);

    void stored(const std::string& bytes);
    void sync(uint32_t flush);
    void beginCompressed(uint32_t flush = 0);
    void bit(Model model, uint32_t state, uint32_t value);
    void bits(uint32_t value, uint32_t count);
    void symbol(uint32_t tableSize, uint32_t symbol) {
        const auto [code, length] = flatCode(tableSize, symbol);
        bits(code, length);
    }
    void endCompressed();
    // The end block with the Adler-32 of `output`; returns the stream.
    Bytes finish(const std::string& output);

private:
    struct Op {
        bool arithmetic;
        uint32_t model; // model * 12 + state
        uint32_t value;
        uint32_t count;
    };
    void put(uint32_t value, uint32_t count);
    void align();

    Bytes bytes_;
    uint32_t bitCount_ = 0;
    uint16_t models_[ModelCount * 12];
    uint16_t blockModels_[ModelCount * 12];
    bool modelsReady_ = false;
    uint32_t blockFlush_ = 0;
    std::vector<Op> ops_;
};

} // namespace ql::test::lzham
