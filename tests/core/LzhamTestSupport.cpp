/*
 * Regenerates the plain inputs behind the LZHAM fixture streams, adds a content header to a
 * stream, and assembles small streams bit by bit. The generators use fixed seeds, append until the
 * wanted size is reached and then cut, so a shorter result is a prefix of a longer one from the
 * same seed. original() picks a generator by the fixture's input name and keeps the result in a
 * locked cache. StreamBuilder appends blocks to one bit stream; a compressed block is recorded
 * between beginCompressed and endCompressed, then coded and written in two passes, and finish
 * closes the stream.
 */
#include "LzhamTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "TestSupport.h"
#include "core/DigestRecordStore.h"

namespace ql::test::lzham {

namespace {

// text() picks words by index, so adding, removing or reordering entries changes the generated
// inputs and they stop matching the stored streams. The words start with a lower-case letter,
// which the capital conversion there relies on.
const char* const kWords[] = {
    "the", "of", "and", "to", "in", "is", "was", "that", "for", "on", "with", "as", "by", "at", "from", "this",
    "be", "are", "or", "an", "which", "it", "not", "have", "has", "had", "were", "but", "all", "can", "more",
    "one", "their", "will", "other", "also", "into", "been", "new", "time", "two", "may", "first", "after",
    "some", "these", "would", "such", "only", "its", "over", "state", "system", "data", "stream", "block",
    "table", "symbol", "length", "distance", "literal", "match", "window", "buffer", "model", "update", "rate",
    "code", "decoder", "encoder", "format", "header", "value", "number", "bits", "bytes", "range",
    "probability", "adaptive", "huffman", "arithmetic"};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

struct Lcg {
    uint32_t state;
    uint32_t next() {
        // Unsigned overflow wraps modulo 2^32, so the sequence is the same on every platform. The
        // low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

void append(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

Bytes text(size_t size, uint32_t seed) {
    Lcg random{seed};
    Bytes out;
    bool sentenceStart = true;
    while (out.size() < size) {
        std::string word = kWords[random.next() % kWordCount];
        if (sentenceStart) {
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
            sentenceStart = false;
        }
        append(out, word);
        // The order of draws is part of the result: one for the word, one for the separator and a
        // third only when a number follows.
        const uint32_t k = random.next() % 16;
        if (k == 0) {
            append(out, ".\n");
            sentenceStart = true;
        } else if (k == 1) {
            append(out, ", ");
        } else if (k == 2) {
            char number[16];
            std::snprintf(number, sizeof number, " %u ", random.next() % 10000);
            append(out, number);
        } else {
            append(out, " ");
        }
    }
    out.resize(size);
    return out;
}

Bytes randomBytes(size_t size, uint32_t seed) {
    Bytes out;
    for (uint32_t counter = 0; out.size() < size; ++counter) {
        const std::string label = "lzham-fixture-" + std::to_string(seed) + "-" + std::to_string(counter);
        uint8_t digest[32];
        // Each digest gives 32 bytes, so 4096 bytes take counters 0 to 127.
        sha256(label.data(), label.size(), digest);
        out.insert(out.end(), digest, digest + 32);
    }
    out.resize(size);
    return out;
}

Bytes mixed(size_t size) {
    Bytes out;
    for (uint32_t i = 0; out.size() < size; ++i) {
        // The seeds move on with i, so the rounds differ from each other. A round adds 20480
        // bytes; 1 MiB takes 52 rounds, the last one cut.
        const Bytes words = text(16384, 1000 + i);
        const Bytes noise = randomBytes(4096, 2000 + i);
        out.insert(out.end(), words.begin(), words.end());
        out.insert(out.end(), noise.begin(), noise.end());
    }
    out.resize(size);
    return out;
}

Bytes repeated(size_t size) {
    const Bytes unit = text(3000, 77);
    Bytes out;
    for (int i = 0; out.size() < size; ++i) {
        out.insert(out.end(), unit.begin(), unit.end());
        char tag[16];
        // The tag is 10 characters, so the copies start 3010 bytes apart, well inside the smallest
        // fixture dictionary of 2^15 = 32768 bytes.
        std::snprintf(tag, sizeof tag, "<%08d>", i);
        append(out, tag);
    }
    out.resize(size);
    return out;
}

// The d number in each file name equals dictionaryLog2. These definitions keep external linkage
// only because the header declares them extern first; a const at namespace scope is otherwise
// local to its source file.
const Fixture kFixtures[] = {
    {"empty.d15.fastest.lzham", 15, "empty", 0},
    {"one.d20.uber.lzham", 20, "one", 1},
    {"text100.d15.fastest.lzham", 15, "text100", 100},
    {"text100.d26.uber.lzham", 26, "text100", 100},
    {"text64k.d17.uber.fullflush.lzham", 17, "text64k", 65536},
    {"text64k.d23.better.lzham", 23, "text64k", 65536},
    {"text64k.d26.uber.lzham", 26, "text64k", 65536},
    {"repeat3m.d15.fastest.lzham", 15, "repeat3m", 3u << 20},
    {"repeat3m.d20.uber.lzham", 20, "repeat3m", 3u << 20},
    {"repeat3m.d26.fastest.lzham", 26, "repeat3m", 3u << 20},
    {"mixed24k.d15.uber.tradeoff.lzham", 15, "mixed", 24576},
    {"mixed100k.d18.default.syncflush.lzham", 18, "mixed", 100000},
    {"mixed256k.d21.uber.threads.lzham", 21, "mixed", 262144},
    {"random12k.d15.fastest.lzham", 15, "random", 12288},
};
const size_t kFixtureCount = sizeof kFixtures / sizeof kFixtures[0];

const Bytes& original(const Fixture& fixture) {
    static std::mutex mutex;
    static std::map<std::string, Bytes> cache;
    // Held while the input is generated too, so a second thread asking for the same fixture waits
    // and then finds it in the cache.
    const std::lock_guard<std::mutex> lock(mutex);
    const std::string key = std::string(fixture.input) + ":" + std::to_string(fixture.size);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    const std::string input = fixture.input;
    Bytes bytes;
    if (input == "one") {
        bytes = {'A'};
    } else if (input == "text100") {
        bytes = text(100, 5);
    } else if (input == "text64k") {
        bytes = text(65536, 6);
    } else if (input == "repeat3m") {
        bytes = repeated(3u << 20);
    } else if (input == "mixed") {
        bytes = mixed(1u << 20);
    } else if (input == "random") {
        bytes = randomBytes(1u << 20, 9);
    }
    // The min keeps resize from padding a short input with zeros. "empty" matches no branch above
    // and stays at zero bytes.
    bytes.resize(std::min(bytes.size(), fixture.size));
    // Map nodes do not move on later insertions and nothing is erased, so the returned reference
    // stays valid after the lock is released.
    return cache.emplace(key, std::move(bytes)).first->second;
}

Bytes stream(const Fixture& fixture) {
    const std::string bytes = readFile(sourcePath(std::string("tests/core/fixtures/lzham/") + fixture.file));
    return Bytes(bytes.begin(), bytes.end());
}

Bytes contentFile(const Bytes& stream, int dictionaryLog2, uint32_t size) {
    Bytes file = {'Q', 'L', 'L', 'Z', static_cast<uint8_t>(dictionaryLog2)};
    for (int i = 0; i < 4; ++i) {
        // Low byte first: 65536 becomes 00 00 01 00.
        file.push_back(static_cast<uint8_t>(size >> (8 * i)));
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

} // namespace ql::test::lzham

namespace ql::test::lzham {

std::pair<uint32_t, uint32_t> StreamBuilder::flatCode(uint32_t n, uint32_t symbol) {
    uint32_t b = 0;
    while ((2u << b) <= n) {
        ++b;
    }
    // b is floor(log2 n), and the first k symbols need one bit more. For n = 6, b is 2 and k is 4:
    // symbols 4 and 5 get 00 and 01, symbols 0 to 3 get 100 to 111. A power of two gives k = 0 and
    // equal lengths.
    const uint32_t k = std::min(n, 2 * (n - (1u << b)));
    if (symbol >= k) {
        return {symbol - k, b}; // the shorter codes come first
    }
    return {((n - k) << 1) + symbol, b + 1};
}

// Writes the low count bits of value, highest first, filling each byte from its top bit. On an
// empty stream put(1, 2) gives 0x40.
void StreamBuilder::put(uint32_t value, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) {
        if (bitCount_ % 8 == 0) {
            bytes_.push_back(0);
        }
        if ((value >> i) & 1) {
            bytes_.back() = static_cast<uint8_t>(bytes_.back() | (0x80 >> (bitCount_ % 8)));
        }
        ++bitCount_;
    }
}

void StreamBuilder::align() {
    // No byte is added here: put() opens a zeroed byte only at a multiple of 8, so the skipped
    // bits already read as 0.
    bitCount_ = (bitCount_ + 7) / 8 * 8;
}

void StreamBuilder::stored(const std::string& bytes) {
    // The length is sent as size minus one in 24 bits, so a block holds 1 to 2^24 bytes. The check
    // byte XORs the three length bytes: 300 bytes give n = 0x12B and 0x2B ^ 0x01 = 0x2A.
    const uint32_t n = static_cast<uint32_t>(bytes.size()) - 1;
    put(2, 2);
    put(n, 24);
    put((n ^ (n >> 8) ^ (n >> 16)) & 0xFF, 8);
    align();
    for (char c : bytes) {
        put(static_cast<uint8_t>(c), 8);
    }
}

void StreamBuilder::sync(uint32_t flush) {
    put(0, 2);
    put(flush, 2);
    align();
    put(0x0000, 16);
    put(0xFFFF, 16);
    if (flush == 2) {
        // 1024 is half of the 2048 scale, so both bit values start equally likely.
        std::fill(models_, models_ + ModelCount * 12, uint16_t{1024});
    }
}

void StreamBuilder::beginCompressed(uint32_t flush) {
    if (!modelsReady_ || flush == 2) {
        std::fill(models_, models_ + ModelCount * 12, uint16_t{1024});
        modelsReady_ = true;
    }
    // The first coding pass adapts models_, so the second needs this copy of the block's starting
    // state. Without a reset, models_ carries on from the block before.
    std::copy(models_, models_ + ModelCount * 12, blockModels_);
    blockFlush_ = flush;
    ops_.clear();
}

void StreamBuilder::bit(Model model, uint32_t state, uint32_t value) {
    // Only recorded here. The state must be below 12, or the index falls into the next model's
    // entries; IsRep with state 3 is 15.
    ops_.push_back({true, static_cast<uint32_t>(model) * 12 + state, value, 1});
}

void StreamBuilder::bits(uint32_t value, uint32_t count) {
    ops_.push_back({false, 0, value, count});
}

void StreamBuilder::endCompressed() {
    // The arithmetic coder's bytes: a carry-propagating range coder over the block's bits.
    Bytes coded;
    uint64_t low = 0;
    uint32_t range = 0xFFFFFFFFu;
    uint8_t cache = 0;
    uint64_t cacheSize = 1;
    auto shiftLow = [&] {
        // The top byte can be sent once a later carry cannot change it. A 0xFF byte without a
        // carry is only counted in cacheSize, since a carry would ripple through it: cache 0x12
        // with two waiting 0xFF bytes and a carry comes out as 13 00 00.
        if (static_cast<uint32_t>(low) < 0xFF000000u || (low >> 32) != 0) {
            const uint8_t carry = static_cast<uint8_t>(low >> 32);
            uint8_t temp = cache;
            do {
                coded.push_back(static_cast<uint8_t>(temp + carry));
                temp = 0xFF;
            } while (--cacheSize != 0);
            cache = static_cast<uint8_t>(low >> 24);
        }
        ++cacheSize;
        low = static_cast<uint32_t>(low) << 8;
    };
    for (const Op& op : ops_) {
        if (!op.arithmetic) {
            continue;
        }
        uint16_t& p = models_[op.model];
        // p is the chance of a 0 in 2048ths. From 1024, a 0 moves it to 1056 and a 1 to 992. It
        // stays within 31 to 2017, so neither part of the range becomes empty.
        const uint32_t split = (range >> 11) * p;
        if (op.value == 0) {
            range = split;
            p = static_cast<uint16_t>(p + ((2048 - p) >> 5));
        } else {
            low += split;
            range -= split;
            p = static_cast<uint16_t>(p - (p >> 5));
        }
        while (range < (1u << 24)) {
            range <<= 8;
            shiftLow();
        }
    }
    // Five shifts push out the cached byte and the four bytes of low, so even a block without
    // arithmetic bits leaves the four bytes the loop below reads.
    for (int i = 0; i < 5; ++i) {
        shiftLow();
    }
    coded.erase(coded.begin()); // the coder's first byte is always 0 and is not sent
    // Interleave: the decoder takes the first four bytes at the block start, then one byte whenever its
    // range has dropped below 2^24 before a bit.
    size_t next = 0;
    put(1, 2);
    for (; next < 4; ++next) {
        put(coded[next], 8);
    }
    put(blockFlush_, 2);
    uint32_t length = 0xFFFFFFFFu;
    uint16_t replay[ModelCount * 12];
    std::copy(blockModels_, blockModels_ + ModelCount * 12, replay);
    for (const Op& op : ops_) {
        if (!op.arithmetic) {
            put(op.value, op.count);
            continue;
        }
        while (length < (1u << 24)) {
            put(next < coded.size() ? coded[next] : 0, 8);
            ++next;
            length <<= 8;
        }
        // This must split and adapt exactly as the first pass did, or the coded bytes land at the
        // wrong places between the plain bits.
        uint16_t& p = replay[op.model];
        const uint32_t split = p * (length >> 11);
        if (op.value == 0) {
            length = split;
            p = static_cast<uint16_t>(p + ((2048 - p) >> 5));
        } else {
            length -= split;
            p = static_cast<uint16_t>(p - (p >> 5));
        }
    }
    align();
}

Bytes StreamBuilder::finish(const std::string& output) {
    put(3, 2);
    align();
    uint32_t s1 = 1;
    uint32_t s2 = 0;
    for (char c : output) {
        s1 = (s1 + static_cast<uint8_t>(c)) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    // Adler-32 with s2 in the high half: the output "A" gives 66 in both sums, so 0x00420042.
    // Empty output gives 1.
    put(s2 << 16 | s1, 32);
    return bytes_;
}

} // namespace ql::test::lzham
