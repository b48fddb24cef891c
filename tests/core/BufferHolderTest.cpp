#include <gtest/gtest.h>

#include "core/BufferHolder.h"
#include "core/Log.h"

namespace ql {
namespace {

// The holder hands its array out only while it counts items; a count without an array is an error; only
// the array it holds is released.
TEST(BufferHolder, DataOnlyWhileCountedAndReleasedOnlyWhenHeld) {
    setErrorBacktraces(false);
    BufferHolder<int> holder;
    EXPECT_EQ(holder.dataOf(), nullptr);
    holder.setCount(2);
    EXPECT_EQ(holder.dataOf(), nullptr); // counted, no array: reported
    int* first = new int[3]{1, 2, 3};
    holder.init(first);
    EXPECT_EQ(holder.count(), 0);
    EXPECT_EQ(holder.dataOf(), nullptr);
    holder.setCount(3);
    EXPECT_EQ(holder.dataOf(), first);
    int other[1] = {0};
    EXPECT_FALSE(holder.releaseIfOwned(other));
    EXPECT_FALSE(holder.releaseIfOwned(nullptr));
    EXPECT_EQ(holder.dataOf(), first);
    EXPECT_TRUE(holder.releaseIfOwned(first));
    EXPECT_EQ(holder.count(), 0);
    EXPECT_EQ(holder.dataOf(), nullptr);
    holder.init(new int[1]{7}); // freed by the destructor
}

} // namespace
} // namespace ql
