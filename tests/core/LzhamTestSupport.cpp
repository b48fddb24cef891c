#include "LzhamTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "TestSupport.h"
#include "core/DigestRecordStore.h"

namespace ql::test::lzham {

namespace {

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
        sha256(label.data(), label.size(), digest);
        out.insert(out.end(), digest, digest + 32);
    }
    out.resize(size);
    return out;
}

Bytes mixed(size_t size) {
    Bytes out;
    for (uint32_t i = 0; out.size() < size; ++i) {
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
        std::snprintf(tag, sizeof tag, "<%08d>", i);
        append(out, tag);
    }
    out.resize(size);
    return out;
}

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
    bytes.resize(std::min(bytes.size(), fixture.size));
    return cache.emplace(key, std::move(bytes)).first->second;
}

Bytes stream(const Fixture& fixture) {
    const std::string bytes = readFile(sourcePath(std::string("tests/core/fixtures/lzham/") + fixture.file));
    return Bytes(bytes.begin(), bytes.end());
}

Bytes contentFile(const Bytes& stream, int dictionaryLog2, uint32_t size) {
    Bytes file = {'Q', 'L', 'L', 'Z', static_cast<uint8_t>(dictionaryLog2)};
    for (int i = 0; i < 4; ++i) {
        file.push_back(static_cast<uint8_t>(size >> (8 * i)));
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

} // namespace ql::test::lzham
