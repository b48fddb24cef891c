#include "core/ByteStream.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace ql {
namespace {

// Every written byte reaches the file (which is replaced); an empty stream makes an empty file; a path that
// cannot be opened answers false.
TEST(ByteStreamFileTest, WritesEveryByteToTheFile) {
    test::TempDir dir;
    const std::string path = dir.file("stream.bin");
    ByteStream stream;
    stream.writeInt(0x01020304);
    stream.writeVarInt(300);
    stream.writeString(String("abc"));
    ASSERT_TRUE(test::writeFile(path, std::string(100, 'x')));
    ASSERT_TRUE(stream.writeToFile(String(path.c_str())));
    const std::string bytes = test::readFile(path);
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), stream.getLength());
    EXPECT_EQ(bytes, std::string(stream.getData(), static_cast<size_t>(stream.getLength())));
    EXPECT_TRUE(ByteStream().writeToFile(String(path.c_str())));
    EXPECT_TRUE(test::readFile(path).empty());
    EXPECT_FALSE(stream.writeToFile(String((dir.path() + "/missing/stream.bin").c_str())));
}

} // namespace
} // namespace ql
