/*
 * Runs CompressedContentHeader::parse over a table of short byte strings and checks the kind, size
 * and dictionary it reads. The leading bytes choose the form, and a header that is refused gives
 * kind Unknown with the numbers all 0.
 */
#include "core/CompressedContentHeader.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql {
namespace {

TEST(CompressedContentHeaderTest, ParsesBothFormsAndTheirLimits) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool allowAlternative;
        CompressedContentKind kind;
        uint32_t size;
        uint32_t dictionary;
        uint8_t log2;
    };
    // Both forms keep the size little-endian in bytes 5 to 8: 34 12 00 00 is 0x1234. LZMA has its
    // dictionary size before it in bytes 1 to 4, so 00 00 40 00 is 0x400000, whereas LZHAM gives a
    // power of two in byte 4.
    const Case cases[] = {
        {"LZMA", {0x5D, 0, 0, 0x40, 0, 0x34, 0x12, 0, 0}, false, CompressedContentKind::Lzma, 0x1234, 0x400000, 0},
        {"LZMA largest size", {0x5D, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0x1F}, false, CompressedContentKind::Lzma,
         0x1FFFFFFF, 0x1000000, 0},
        {"LZMA size at the limit", {0x5D, 0, 0, 0, 1, 0, 0, 0, 0x20}, false, CompressedContentKind::Unknown, 0, 0, 0},
        {"0x5E allowed", {0x5E, 0, 0, 1, 0, 9, 0, 0, 0}, true, CompressedContentKind::Lzma, 9, 0x10000, 0},
        {"0x5E refused", {0x5E, 0, 0, 1, 0, 9, 0, 0, 0}, false, CompressedContentKind::Unknown, 0, 0, 0},
        {"byte 2 not zero", {0x5D, 0, 1, 0, 0, 9, 0, 0, 0}, false, CompressedContentKind::Unknown, 0, 0, 0},
        {"LZHAM", {'Q', 'L', 'L', 'Z', 23, 0x78, 0x56, 0x34, 0x0F}, false, CompressedContentKind::Lzham, 0x0F345678, 0, 23},
        {"LZHAM size at the limit", {'Q', 'L', 'L', 'Z', 23, 0, 0, 0, 0x10}, false, CompressedContentKind::Unknown, 0, 0, 0},
        {"8 bytes", {0x5D, 0, 0, 0, 1, 0, 0, 0}, false, CompressedContentKind::Unknown, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompressedContentHeader header = CompressedContentHeader::parse(c.bytes.data(), c.bytes.size(), c.allowAlternative);
        EXPECT_EQ(header.kind, c.kind);
        EXPECT_EQ(header.uncompressedSize, c.size);
        EXPECT_EQ(header.dictionarySize, c.dictionary);
        EXPECT_EQ(header.dictionarySizeLog2, c.log2);
    }
    // A null pointer is refused even with a length that would be enough.
    EXPECT_EQ(CompressedContentHeader::parse(nullptr, 9, true).kind, CompressedContentKind::Unknown);
}

} // namespace
} // namespace ql
