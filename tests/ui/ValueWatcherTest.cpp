#include <gtest/gtest.h>

#include "ui/ValueWatcher.h"

namespace ql::test {
namespace {

TEST(ValueWatcher, PairListsDifferByAnElementOrByTheirSize) {
    using Pairs = ValueWatcher::Pairs;
    const struct {
        Pairs old;
        Pairs now;
        bool differs;
    } cases[] = {
        {{}, {}, false},
        {{{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}, false},
        {{{1, 2}, {3, 4}}, {{1, 2}, {3, 5}}, true},
        {{{1, 2}}, {{1, 2}, {3, 4}}, true}, // a longer list with the same start
        {{{1, 2}, {3, 4}}, {{3, 4}, {1, 2}}, true}, // the same pairs in another order
    };
    const ValueWatcher watcher;
    for (const auto& c : cases) {
        EXPECT_EQ(watcher.pairsDiffer(c.old, c.now), c.differs) << c.old.size() << " / " << c.now.size();
    }
}

// A record is compared by its first int and a referring record by the object it names.
TEST(ValueWatcher, RecordsDifferByTheirFirstIntAndByTheObjectTheyName) {
    const ValueWatcher watcher;
    EXPECT_FALSE(watcher.firstDiffers({4, 1}, {4, 9}));
    EXPECT_TRUE(watcher.firstDiffers({4, 1}, {5, 1}));
    int a = 0, b = 0;
    const ReferringRecord first{&a}, same{&a}, other{&b};
    EXPECT_FALSE(watcher.referredDiffers(first, same));
    EXPECT_TRUE(watcher.referredDiffers(first, other));
    EXPECT_TRUE(watcher.quadDiffers({1, 2, 3, 4}, {1, 2, 3, 5}));
    EXPECT_FALSE(watcher.quadDiffers({1, 2, 3, 4}, {1, 2, 3, 4}));
}

} // namespace
} // namespace ql::test
