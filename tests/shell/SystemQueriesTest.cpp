/*
 * Checks small queries that keep to themselves: the mask of deferred screen edges, the count of
 * characters as a reader sees them, and helpers for error codes, stored names and text slots.
 */
#include "shell/SystemQueries.h"

#include <gtest/gtest.h>

#include <cstring>

#include "LogCapture.h"

namespace ql {
namespace {

TEST(SystemQueries, DeferredEdgesAddTheAskedEdgesToTheBase) {
    setDeferredScreenEdges(1, true, false, true);
    // The first and third flags add 10 to the base of 1.
    EXPECT_EQ(deferredScreenEdges(), 11u);
    setDeferredScreenEdges(0, false, true, false);
    // Each call replaces the mask before it: 4 stands alone here and is not joined to the earlier
    // 11.
    EXPECT_EQ(deferredScreenEdges(), 4u);
    setDeferredScreenEdges(0, false, false, false);
    EXPECT_EQ(deferredScreenEdges(), 0u);
}

TEST(SystemQueries, ComposedCharactersAreWhatAReaderCounts) {
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},                        // a flag: two regional indicators
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2}, // two flags
        {"e\xCC\x81", 1},                                                // e + combining acute
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 1},             // woman, joiner, laptop
        {"\xC3\xA4x", 2},
        {"\xFF\xFE", 2},                                                 // bytes that start nothing
        {"\xE2\x82", 2},                                                 // a cut sequence
    };
    for (const auto& [text, count] : cases) {
        // The length passed is in bytes, so one flag goes in as 8 bytes and counts as 1. Bytes
        // that form no valid sequence count one each.
        EXPECT_EQ(composedCharacterCount(String::fromBytes(text, static_cast<int>(std::strlen(text)), -1)), count)
            << text;
    }
}

TEST(SystemQueries, ErrorHelpersAndStoredNames) {
    EXPECT_EQ(errorCodeOr(5, nullptr), 5);
    PlatformError error{42, String("the disk is full")};
    EXPECT_EQ(errorCodeOr(5, &error), 42);
    EXPECT_EQ(storedNameIndex(String("live")), 2);
    EXPECT_EQ(storedNameIndex(String("test")), 1);
    EXPECT_EQ(storedNameIndex(String("dev")), 0);
    // The match is case-sensitive. An unknown name gives 0 just as "dev" does, so the one logged
    // error is what tells them apart.
    EXPECT_EQ(test::errorsDuring([] { EXPECT_EQ(storedNameIndex(String("Live")), 0); }), 1);
    FiveTextSlots slots;
    EXPECT_FALSE(anyTextSet(slots));
    // One character in the last slot is enough.
    slots.slots[4][0] = 'x';
    EXPECT_TRUE(anyTextSet(slots));
}

} // namespace
} // namespace ql
