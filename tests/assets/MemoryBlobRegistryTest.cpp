/*
 * Checks a static table of named memory blocks, which either copies the bytes it is given or
 * points at the caller's. A name can be added once, and releasing the table ends its use for the
 * rest of the process.
 */
#include "assets/MemoryBlobRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace ql {
namespace {

TEST(MemoryBlobRegistry, OwnedCopiesAndBorrowedBlocks) {
    static const uint8_t borrowed[] = {1, 2, 3};
    const char text[] = "hello";
    ASSERT_TRUE(MemoryBlobRegistry::addCopy("test/copy", text, 5));
    ASSERT_TRUE(MemoryBlobRegistry::addBorrowed("test/borrowed", borrowed, 3));
    // A taken name and a null name are both refused; the first entry keeps its five bytes, as the
    // lookup below shows.
    EXPECT_FALSE(MemoryBlobRegistry::addCopy("test/copy", text, 1));
    EXPECT_FALSE(MemoryBlobRegistry::addCopy(nullptr, text, 1));
    const uint8_t* data = nullptr;
    uint64_t length = 0;
    ASSERT_TRUE(MemoryBlobRegistry::find("test/copy", &data, &length));
    EXPECT_NE(static_cast<const void*>(data), static_cast<const void*>(text));
    EXPECT_EQ(std::memcmp(data, "hello", 5), 0);
    EXPECT_EQ(length, 5u);
    ASSERT_TRUE(MemoryBlobRegistry::find("test/borrowed", &data, &length));
    EXPECT_EQ(data, borrowed);
    EXPECT_FALSE(MemoryBlobRegistry::find("test/none", &data, &length));
}

// A second release must do nothing, later adds are refused, and the borrowed byte still reads 9.
// The child reports all this through its exit code, 0 for success.
TEST(MemoryBlobRegistryDeathTest, ReleaseFreesTheOwnedEntriesOnce) {
    // In a child process: the release ends the table's life.
    EXPECT_EXIT(
        {
            static const uint8_t borrowed[] = {9};
            MemoryBlobRegistry::addCopy("a", "xy", 2);
            MemoryBlobRegistry::addBorrowed("b", borrowed, 1);
            MemoryBlobRegistry::addCopy("c", nullptr, 0);
            MemoryBlobRegistry::releaseAll();
            MemoryBlobRegistry::releaseAll();
            bool ok = MemoryBlobRegistry::count() == 0 && !MemoryBlobRegistry::addCopy("d", "z", 1) && borrowed[0] == 9;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace ql
