#include "assets/DataInputReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestSupport.h"

namespace ql {
namespace {

using test::TempDir;

TEST(DataInputReader, BigEndianValues) {
    const uint8_t bytes[] = {0xFF, 0xFE, 0xFF, 0xFE, 0x80, 0x80, 0x12, 0x34, 0x56, 0x78, 0x3F, 0x80, 0x00, 0x00};
    DataInputReader reader(bytes, sizeof bytes);
    ASSERT_TRUE(reader.ready());
    EXPECT_EQ(reader.readShort(), -2);
    EXPECT_EQ(reader.readUnsignedShort(), 65534);
    EXPECT_EQ(reader.readByte(), -128);
    EXPECT_EQ(reader.readUnsignedByte(), 128);
    EXPECT_EQ(reader.readInt(), 0x12345678);
    EXPECT_EQ(reader.readFloat(), 1.0f);
    EXPECT_FALSE(reader.stream().hasFailed());
    EXPECT_EQ(reader.readInt(), 0); // past the end
    EXPECT_TRUE(reader.stream().hasFailed());
}

TEST(DataInputReader, TextsIntoBuffers) {
    struct Case {
        std::string text;
        int32_t bufferSize;
        int32_t result;
    } cases[] = {
        {"abcd", 4, 0},          // four characters need five bytes
        {"abc", 4, 3},
        {"\xC3\xA9\xC3\xA9", 3, 0}, // two characters but four bytes: never a split copy
        {"\xC3\xA9\xC3\xA9", 5, 2},
        {"", 4, 0},
    };
    for (const Case& c : cases) {
        std::string input;
        input.push_back(static_cast<char>(c.text.size() >> 8));
        input.push_back(static_cast<char>(c.text.size()));
        input += c.text;
        DataInputReader reader(input.data(), static_cast<int32_t>(input.size()));
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(reader.readUTFInto(buffer, c.bufferSize), c.result) << c.text;
        if (c.result > 0) {
            EXPECT_STREQ(buffer, c.text.c_str());
        } else {
            EXPECT_EQ(buffer[0], '#') << c.text;
        }
    }
    const char utf[] = {0, 5, 'h', 'e', 'l', 'l', 'o', 0, 3, 'a'};
    DataInputReader reader(utf, sizeof utf);
    EXPECT_STREQ(reader.readUTF().c_str(), "hello");
    EXPECT_TRUE(reader.readUTF().isEmpty()); // three announced, one there
    EXPECT_TRUE(reader.stream().hasFailed());
}

TEST(DataInputReader, WholeFiles) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("d.bin"), std::string("\x00\x00\x01\x00", 4)));
    DataInputReader reader(dir.file("d.bin").c_str());
    EXPECT_TRUE(reader.ready());
    EXPECT_EQ(reader.readInt(), 256);
    DataInputReader missing(dir.file("none").c_str());
    EXPECT_FALSE(missing.ready());
    EXPECT_EQ(missing.readInt(), 0);
}

} // namespace
} // namespace ql
