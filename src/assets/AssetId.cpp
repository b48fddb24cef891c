/*
 * Builds, prints, parses and hashes 16-byte asset ids. Derived and random ids share one layout:
 * the kind's name hash in bytes 0 to 3, then path hashes or random bytes with the version and
 * variant bits set in bytes 6 and 8. The text functions agree on dashes at fixed positions, and
 * visitAssetId uses them to carry an id through a field visitor as text. The random generator is
 * the only state kept between calls.
 */
#include "assets/AssetId.h"

#include <chrono>
#include <random>
#include <thread>

#include <unistd.h>

#include "core/String.h"
#include "core/Utf8.h"
#include "reflection/FieldVisitor.h"

namespace ql {

namespace {

constexpr uint32_t kOffset32 = 2166136261u;
constexpr uint32_t kPrime32 = 16777619u;
constexpr uint64_t kOffset64 = 0xCBF29CE484222325ull;
constexpr uint64_t kPrime64 = 0x100000001B3ull;

int hexValue(char c) { return parseHexDigit(static_cast<unsigned char>(c)); }

bool isSeparatorPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// Lowest byte first whatever the machine's byte order: 0x11223344 is stored as 44 33 22 11.
void putKindHash(AssetId& id, uint32_t kindHash) {
    for (int i = 0; i < 4; ++i) {
        id.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(kindHash >> (8 * i));
    }
}

// Seeded once, at the first call. Time, process id and thread id are mixed in beside the random
// device, so the seed does not rest on the device alone. Each draw changes the shared generator.
std::mt19937& randomGenerator() {
    static std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(),
                           static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count()),
                           static_cast<unsigned>(getpid()),
                           static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id()))};
        return std::mt19937(seed);
    }();
    return generator;
}

} // namespace

bool AssetId::isNull() const {
    for (uint8_t b : bytes) {
        if (b != 0) {
            return false;
        }
    }
    return true;
}

size_t AssetIdHasher::operator()(const AssetId& id) const {
    return static_cast<size_t>(fnv1a64Unsigned(id.bytes.data(), id.bytes.size()));
}

std::string formatAssetId(const AssetId& id) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kAssetIdTextLength);
    for (size_t i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones
        // isSeparatorPosition tests.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(kDigits[id.bytes[i] >> 4]);
        text.push_back(kDigits[id.bytes[i] & 15]);
    }
    return text;
}

bool isAssetIdText(std::string_view text) {
    if (text.size() != static_cast<size_t>(kAssetIdTextLength)) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (isSeparatorPosition(i) ? text[i] != '-' : hexValue(text[i]) < 0) {
            return false;
        }
    }
    return true;
}

bool parseAssetId(std::string_view text, AssetId& out) {
    if (!isAssetIdText(text)) {
        return false;
    }
    // Filled apart from out, which is written only at the end. Every group between dashes has an
    // even number of digits, so a pair never straddles a dash and i + 1 stays inside the checked
    // text.
    AssetId id;
    size_t byte = 0;
    for (size_t i = 0; i < text.size() && byte < 16;) {
        if (isSeparatorPosition(i)) {
            ++i;
            continue;
        }
        id.bytes[byte++] = static_cast<uint8_t>(hexValue(text[i]) << 4 | hexValue(text[i + 1]));
        i += 2;
    }
    out = id;
    return true;
}

AssetId parseAssetId(std::string_view text) {
    AssetId id;
    parseAssetId(text, id);
    return id;
}

uint32_t fnv1a32Unsigned(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t h = kOffset32;
    for (size_t i = 0; i < length; ++i) {
        h = (h ^ p[i]) * kPrime32;
    }
    return h;
}

uint64_t fnv1a64Unsigned(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t h = kOffset64;
    for (size_t i = 0; i < length; ++i) {
        h = (h ^ p[i]) * kPrime64;
    }
    return h;
}

// Bytes 4 to 6 take the low 20 bits of the 32-bit hash, so h32 = 0x12345678 gives 78 56 44, the
// last with the version nibble 4. Bytes 7 to 15 come from the 64-bit hash, whose low six bits
// appear in both byte 7 and byte 8. Any change to this layout changes the id of every path.
AssetId derivedAssetId(uint32_t kindHash, std::string_view path) {
    const uint32_t h32 = fnv1a32Unsigned(path.data(), path.size());
    const uint64_t h64 = fnv1a64Unsigned(path.data(), path.size());
    AssetId id;
    putKindHash(id, kindHash);
    id.bytes[4] = static_cast<uint8_t>(h32);
    id.bytes[5] = static_cast<uint8_t>(h32 >> 8);
    id.bytes[6] = static_cast<uint8_t>(0x40 | ((h32 >> 16) & 0x0F));
    id.bytes[7] = static_cast<uint8_t>(h64);
    id.bytes[8] = static_cast<uint8_t>(0x80 | (h64 & 0x3F));
    for (int i = 0; i < 7; ++i) {
        id.bytes[static_cast<size_t>(9 + i)] = static_cast<uint8_t>(h64 >> (8 + 8 * i));
    }
    return id;
}

AssetId randomAssetId(uint32_t kindHash) {
    std::uniform_int_distribution<int> byteDistribution(0, 255);
    AssetId id;
    for (auto& b : id.bytes) {
        b = static_cast<uint8_t>(byteDistribution(randomGenerator()));
    }
    id.bytes[6] = static_cast<uint8_t>((id.bytes[6] & 0x0F) | 0x40);
    id.bytes[8] = static_cast<uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    // Overwrites the first four random bytes and leaves the version and variant bits alone; 90
    // random bits remain.
    putKindHash(id, kindHash);
    return id;
}

AssetId assetIdFromBytes(uint32_t kindHash, const uint8_t* bytes, size_t length) {
    AssetId id;
    // A null pointer copies nothing, which leaves an id holding just the kind hash.
    for (size_t i = 0; i < length && i < 16 && bytes != nullptr; ++i) {
        id.bytes[i] = bytes[i];
    }
    putKindHash(id, kindHash);
    return id;
}

int32_t assetIdHash(const AssetId& id) {
    if (id.isNull()) {
        return 0;
    }
    uint32_t h = fnv1a32Unsigned(id.bytes.data(), id.bytes.size());
    // Mixes again until the top bit is clear, so the cast below cannot give a negative number.
    while ((h & 0x80000000u) != 0) {
        h = h * kPrime32 + kOffset32;
    }
    return static_cast<int32_t>(h);
}

void visitAssetId(AssetId& id, FieldVisitor& visitor, const char* name) {
    const std::string text = id.isNull() ? std::string() : formatAssetId(id);
    const String back = visitor.visitString(String(text.c_str()), name, String());
    // Starts null, so an empty text coming back clears the id.
    AssetId parsed;
    if (!back.isEmpty() && !parseAssetId(back.view(), parsed)) {
        parsed = AssetId{};
    }
    id = parsed;
}

} // namespace ql
