/*
 * Follows touch records through a TouchList: recordTouch adds or updates them from platform
 * events, markHandled notes that the game has seen one, and removeFinished drops those that are
 * both ended and handled. The tests check coordinates, force and ids, the order left after a
 * removal, and the limit on the number of records.
 */
#include "shell/TouchList.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql {
namespace {

const int kA = 0, kB = 0, kC = 0; // identities only: their addresses tell the touches apart

PlatformTouch event(const void* touch, TouchPhase phase, float x = 1.0f, float y = 2.0f, float force = 0.0f,
                    float maxForce = 0.0f) {
    return PlatformTouch{touch, phase, x, y, force, maxForce};
}

// Lists the ids in record order, so one comparison covers both content and order.
std::vector<int> ids(const TouchList& list) {
    std::vector<int> out;
    for (int i = 0; i < list.getCount(); ++i) {
        int x, y, id;
        float f;
        list.getTouch(i, x, y, f, id);
        out.push_back(id);
    }
    return out;
}

TEST(TouchListTest, RecordsFollowATouchFromDownToHandledEnd) {
    TouchList list;
    list.recordTouch(event(&kA, TouchPhase::kBegan, 10.4f, 20.9f, 3.0f, 6.0f), 2.0f);
    int x = 0, y = 0, id = 0;
    float force = 0.0f;
    ASSERT_TRUE(list.getTouch(0, x, y, force, id));
    // The scale is applied before the fraction is cut: 10.4 * 2 = 20.8 gives 20 and 20.9 * 2 =
    // 41.8 gives 41, where cutting first would give 40. Force is the share of the maximum, 3 / 6 =
    // 0.5.
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 41);
    EXPECT_FLOAT_EQ(force, 0.5f);
    EXPECT_EQ(id, 1);
    // Handled, then moved: unhandled again, so removing finished ones keeps it.
    list.markHandled(1);
    list.recordTouch(event(&kA, TouchPhase::kMoved, 5.0f, 5.0f), 1.0f);
    list.removeFinished();
    ASSERT_EQ(list.getCount(), 1);
    // A tap that ended before the game saw it stays until handled.
    list.recordTouch(event(&kA, TouchPhase::kEnded), 1.0f);
    list.removeFinished();
    EXPECT_EQ(list.getCount(), 1);
    list.markHandled(1);
    list.removeFinished();
    EXPECT_EQ(list.getCount(), 0);
    // Events of a touch with no active record change nothing.
    list.recordTouch(event(&kA, TouchPhase::kMoved), 1.0f);
    list.recordTouch(event(&kB, TouchPhase::kCancelled), 1.0f);
    list.recordTouch(event(&kB, TouchPhase::kStationary), 1.0f);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_FALSE(list.getTouch(0, x, y, force, id));
}

TEST(TouchListTest, IdsWrapAfter65535AndRemovalKeepsTheOrder) {
    TouchList list;
    list.setNextTouchId(65535);
    list.recordTouch(event(&kA, TouchPhase::kBegan), 1.0f);
    list.recordTouch(event(&kB, TouchPhase::kBegan), 1.0f);
    list.recordTouch(event(&kC, TouchPhase::kBegan), 1.0f);
    // The id after 65535 is 1, so 0 is not given to a touch.
    EXPECT_EQ(ids(list), (std::vector<int>{65535, 1, 2}));
    list.recordTouch(event(&kB, TouchPhase::kEnded), 1.0f);
    list.markHandled(1);
    list.markHandled(65535); // handled but still down: stays
    list.removeFinished();
    EXPECT_EQ(ids(list), (std::vector<int>{65535, 2}));
}

TEST(TouchListTest, ATouchThatNeverEndsCannotGrowTheListWithoutBound) {
    TouchList list;
    for (int i = 0; i < TouchList::kMaxRecords + 10; ++i) {
        // The same touch begins again and again without an end, and each beginning adds a record
        // until the limit is reached.
        list.recordTouch(event(&kA, TouchPhase::kBegan), 1.0f);
    }
    EXPECT_EQ(list.getCount(), TouchList::kMaxRecords);
}

} // namespace
} // namespace ql
