/*
 * Exercises a list that remembers ids with the second of their marking and a pinned flag, and the
 * clock functions that supply such seconds. A marked id starts out pinned and counts as recent at
 * whatever age; once unpinned, it is recent until its age exceeds a limit. Some calls are handed
 * the time, while mark, isRecent and touchById take it from the current HomeLogic. That is a
 * shared global pointer, so a test that sets it puts it back to null before its logic goes out of
 * scope.
 */
#include "home/RecentIdList.h"

#include <gtest/gtest.h>

#include "home/HomeClock.h"
#include "home/HomeLogic.h"

namespace ql {
namespace {

// The age is now minus the mark: 130 - 100 = 30 is still within the limit, 31 is not. A clock
// behind the mark gives -50, which also counts as recent.
TEST(RecentIdList, AgeAgainstLimitOnceUnpinned) {
    // The entry was marked at 100; the limit is 30.
    struct Case {
        const char* name;
        bool unpin;
        int32_t now;
        bool recent;
    };
    const Case cases[] = {
        {"pinned, long after", false, 100000, true},
        {"unpinned, at once", true, 100, true},
        {"unpinned, at the limit", true, 130, true},
        {"unpinned, one past the limit", true, 131, false},
        {"unpinned, clock behind the mark", true, 50, true},
    };
    for (const Case& c : cases) {
        RecentIdList list;
        const LongId id(7, 9);
        list.markAt(id, 100);
        if (c.unpin) {
            EXPECT_TRUE(list.unpin(id));
        }
        EXPECT_EQ(list.isRecentAt(id, c.now, 30), c.recent) << c.name;
    }
}

TEST(RecentIdList, UnmarkedIdsAndHalvesAreDistinct) {
    RecentIdList list;
    list.markAt(LongId(1, 2), 0);
    EXPECT_TRUE(list.isRecentAt(LongId(1, 2), 0, 30));
    EXPECT_FALSE(list.isRecentAt(LongId(2, 1), 0, 30));
    EXPECT_FALSE(list.isRecentAt(LongId(1, 3), 0, 30));
    EXPECT_FALSE(list.unpin(LongId(0, 0)));
    // An unknown id answers -1, since 0 is a time an id can really be marked at.
    EXPECT_EQ(list.markedAt(LongId(2, 1)), -1);
}

TEST(RecentIdList, MarkingAgainUpdatesAndRepins) {
    RecentIdList list;
    list.markAt(LongId(1, 1), 5);
    list.markAt(LongId(2, 2), 6);
    list.unpin(LongId(1, 1));
    list.markAt(LongId(1, 1), 40);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.markedAt(LongId(1, 1)), 40);
    EXPECT_TRUE(list.find(LongId(1, 1))->pinned);
    // The age is 960 against a limit of 30, so it is only the renewed pin that keeps the id
    // recent.
    EXPECT_TRUE(list.isRecentAt(LongId(1, 1), 1000, 30));
}

TEST(RecentIdList, MarkStampsTheCurrentHomeLogicTime) {
    HomeLogic logic;
    for (int i = 0; i < 45; ++i) {
        logic.tick(); // 45 ticks of 50 ms: 2 whole seconds
    }
    setCurrentHomeLogic(&logic);
    RecentIdList list;
    list.mark(LongId(3, 4));
    EXPECT_EQ(list.markedAt(LongId(3, 4)), 2);
    list.unpin(LongId(3, 4));
    EXPECT_TRUE(list.isRecent(LongId(3, 4))); // age 0, default limit
    setCurrentHomeLogic(nullptr);
    // Without a home logic the clock reads 0: the mark at 2 is not in the past.
    EXPECT_TRUE(list.isRecent(LongId(3, 4)));
    list.mark(LongId(3, 4));
    EXPECT_EQ(list.markedAt(LongId(3, 4)), 0);
}

TEST(RecentIdList, TouchByIdReturnsTheStampItStoredOnTheOneEntryOfTheId) {
    HomeLogic logic;
    for (int i = 0; i < 65; ++i) {
        logic.tick(); // 3 whole seconds
    }
    setCurrentHomeLogic(&logic);
    RecentIdList list;
    list.markAt(LongId(5, 6), 1);
    list.unpin(LongId(5, 6));
    EXPECT_EQ(list.touchById(LongId(5, 6)), 3);
    // An id that is not in the list yet is added with the same stamp, which makes two entries.
    EXPECT_EQ(list.touchById(LongId(8, 8)), 3);
    setCurrentHomeLogic(nullptr);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.markedAt(LongId(5, 6)), 3);
    EXPECT_TRUE(list.find(LongId(5, 6))->pinned);
}

// 39 ticks of 50 ms are 1950 ms, cut down to 1 second. The sum stops at INT32_MAX instead of
// wrapping, while a negative sum such as 1 - 3 = -2 is passed on.
TEST(HomeClock, SecondsOfTheLogicPlusExtraClamped) {
    HomeLogic logic;
    for (int i = 0; i < 39; ++i) {
        logic.tick();
    }
    EXPECT_EQ(getAdjustedCount(&logic, 0), 1);
    EXPECT_EQ(getAdjustedCount(&logic, 10), 11);
    EXPECT_EQ(getAdjustedCount(nullptr, 5), 5);
    EXPECT_EQ(getAdjustedCount(&logic, -3), -2); // reported, still returned
    EXPECT_EQ(getAdjustedCount(&logic, INT32_MAX), INT32_MAX);
    int32_t slot = 99;
    storeAdjustedCount(nullptr);
    // Stores 0 because no current home logic is set at this point.
    storeAdjustedCount(&slot);
    EXPECT_EQ(slot, 0);
}

TEST(HomeClock, TheHomeValueCountsAsWholeSeconds) {
    HomeLogic logic;
    logic.init(nullptr, nullptr, 1000);
    for (int i = 0; i < 45; ++i) {
        logic.tick();
    }
    EXPECT_EQ(getAdjustedCount(&logic, 0), 1002);
    EXPECT_EQ(getAdjustedCount(&logic, 7), 1009);
    EXPECT_EQ(getAdjustedCount(&logic, -1005), -3); // reported, still returned
}

} // namespace
} // namespace ql
