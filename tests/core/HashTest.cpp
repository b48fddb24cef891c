#include "core/Hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ql {
namespace {

// Ids of constant names are computed at compile time.
static_assert(fnv1a32("a", 0) == 0xE40C292Cu);

// Bit-at-a-time CRC-32, the definition the table-driven code must reproduce.
uint32_t referenceCrc32(const uint8_t* data, size_t length, uint32_t crc) {
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
    }
    return ~c;
}

const uint8_t* bytesOf(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

TEST(Fnv1a32Test, PublishedVectorsWhenLastIndexCoversTheText) {
    // With lastIndex = length - 1 the function is the published FNV-1a over the text.
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {{"a", 0xE40C292Cu}, {"foobar", 0xBF9CF968u}};
    for (const Case& c : cases) {
        EXPECT_EQ(fnv1a32(c.text, std::strlen(c.text) - 1), c.expected) << c.text;
    }
}

TEST(Fnv1a32Test, LastIndexIsInclusiveSoStrlenHashesTheTerminator) {
    const char* name = "a";
    EXPECT_EQ(fnv1a32(name, 1), fnv1a32AddByte(0xE40C292Cu, 0));
    EXPECT_NE(fnv1a32(name, 1), fnv1a32(name, 0));
}

TEST(Fnv1a32Test, HighBytesAreSignExtended) {
    const char text[] = {static_cast<char>(0xC3)};
    EXPECT_EQ(fnv1a32(text, 0), (kFnv1a32OffsetBasis ^ 0xFFFFFFC3u) * kFnv1a32Prime);
    // The running-hash step takes the byte unsigned.
    EXPECT_EQ(fnv1a32AddByte(kFnv1a32OffsetBasis, 0xC3), (kFnv1a32OffsetBasis ^ 0xC3u) * kFnv1a32Prime);
    EXPECT_NE(fnv1a32(text, 0), fnv1a32AddByte(kFnv1a32OffsetBasis, 0xC3));
}

TEST(Fnv1a64Test, PublishedVectors) {
    struct Case {
        const char* text;
        uint64_t expected;
    };
    const Case cases[] = {{"", 0xCBF29CE484222325ull}, {"a", 0xAF63DC4C8601EC8Cull}, {"foobar", 0x85944171F73967E8ull}};
    for (const Case& c : cases) {
        EXPECT_EQ(fnv1a64(c.text, std::strlen(c.text)), c.expected) << c.text;
        uint64_t out = 0;
        fnv1a64OfCString(&out, c.text);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(Fnv1a64Test, ContinuesARunningHash) {
    EXPECT_EQ(fnv1a64("bar", 3, fnv1a64("foo", 3)), fnv1a64("foobar", 6));
}

TEST(Fnv1a64Test, HashByteRangeStoresLengthThenHash) {
    uint64_t out[2] = {};
    hashByteRange(std::string_view("foobar"), out);
    EXPECT_EQ(out[0], 6u);
    EXPECT_EQ(out[1], 0x85944171F73967E8ull);
}

TEST(FnvStepTest, OneByteStepsGivePublishedValues) {
    EXPECT_EQ(fnv1a32AddByte(kFnv1a32OffsetBasis, 0x61), 0xE40C292Cu);
    EXPECT_EQ(fnv1a64AddByte(kFnv1a64OffsetBasis, 0x61), 0xAF63DC4C8601EC8Cull);
}

TEST(FnvStepTest, IntegersAreFedMostSignificantByteFirst) {
    const uint8_t four[] = {0x01, 0x02, 0x03, 0x04};
    const uint8_t eight[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(fnv1a32AddInt(kFnv1a32OffsetBasis, 0x01020304u), 0x5734A87Du);
    EXPECT_EQ(fnv1a32AddBytes(kFnv1a32OffsetBasis, four, 4), 0x5734A87Du);
    EXPECT_EQ(fnv1a32AddLong(kFnv1a32OffsetBasis, 0x0102030405060708ull), fnv1a32AddBytes(kFnv1a32OffsetBasis, eight, 8));
    EXPECT_EQ(fnv1a64AddInt(kFnv1a64OffsetBasis, 0x01020304u), fnv1a64(four, 4));
    EXPECT_EQ(fnv1a64AddLong(kFnv1a64OffsetBasis, 0x0102030405060708ull), fnv1a64(eight, 8));
    EXPECT_EQ(fnv1a32AddBytes(0x1234u, four, 0), 0x1234u);
}

TEST(Crc32Test, StandardCheckValue) {
    uint32_t crc = 0;
    crc32Update(bytesOf("123456789"), 9, &crc);
    EXPECT_EQ(crc, 0xCBF43926u);
    crc = 0;
    crc32UpdateCString("123456789", &crc);
    EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(Crc32Test, ZeroBytesLeaveTheCrcUnchanged) {
    uint32_t crc = 0xDEADBEEFu;
    crc32Update(nullptr, 0, &crc);
    EXPECT_EQ(crc, 0xDEADBEEFu);
    crc32UpdateUpper(nullptr, 0, &crc);
    EXPECT_EQ(crc, 0xDEADBEEFu);
}

TEST(Crc32Test, MatchesBitwiseDefinitionForEveryLengthAndAlignment) {
    std::mt19937 random(7);
    std::vector<uint8_t> data(300);
    for (auto& b : data) {
        b = static_cast<uint8_t>(random());
    }
    // Long enough for many interleaved blocks plus a tail.
    std::vector<uint8_t> large(5003);
    for (auto& b : large) {
        b = static_cast<uint8_t>(random());
    }
    uint32_t crc = 0;
    crc32Update(large.data(), static_cast<uint32_t>(large.size()), &crc);
    EXPECT_EQ(crc, referenceCrc32(large.data(), large.size(), 0));

    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length + offset <= data.size(); length += 1 + length / 16) {
            uint32_t crc = 0x12345678u;
            crc32Update(data.data() + offset, static_cast<uint32_t>(length), &crc);
            ASSERT_EQ(crc, referenceCrc32(data.data() + offset, length, 0x12345678u)) << offset << " " << length;
        }
    }
}

TEST(Crc32Test, ChainedCallsGiveTheCrcOfTheConcatenation) {
    const char* text = "The quick brown fox jumps over the lazy dog";
    const auto n = static_cast<uint32_t>(std::strlen(text));
    uint32_t whole = 0;
    crc32Update(bytesOf(text), n, &whole);
    EXPECT_EQ(whole, 0x414FA339u);
    for (uint32_t cut = 0; cut <= n; ++cut) {
        uint32_t crc = 0;
        crc32Update(bytesOf(text), cut, &crc);
        crc32Update(bytesOf(text) + cut, n - cut, &crc);
        ASSERT_EQ(crc, whole) << cut;
    }
}

TEST(Crc32Test, UpperVariantsFoldOnlyAsciiLetters) {
    uint32_t lower = 0, upper = 0, plainLower = 0, plainUpper = 0;
    crc32UpdateUpper(bytesOf("abc{z}"), 6, &lower);
    crc32UpdateUpper(bytesOf("ABC{Z}"), 6, &upper);
    crc32Update(bytesOf("abc{z}"), 6, &plainLower);
    crc32Update(bytesOf("ABC{Z}"), 6, &plainUpper);
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(upper, plainUpper);
    EXPECT_NE(plainLower, plainUpper);

    uint32_t cstring = 0;
    crc32UpdateCStringUpper("abc{z}", &cstring);
    EXPECT_EQ(cstring, upper);

    // 0xE1 is not an ASCII letter: it is not folded to 0xC1.
    const uint8_t e1 = 0xE1, c1 = 0xC1;
    uint32_t folded = 0, plain = 0, other = 0;
    crc32UpdateUpper(&e1, 1, &folded);
    crc32Update(&e1, 1, &plain);
    crc32Update(&c1, 1, &other);
    EXPECT_EQ(folded, plain);
    EXPECT_NE(folded, other);
}

} // namespace
} // namespace ql
