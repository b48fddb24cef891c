/*
 * Runs one PendingIdState through set and finish calls in a row, each block starting from the ids
 * the previous one left, so the order of the blocks matters.
 */
#include "app/PendingIdState.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(PendingIdState, FinishingKeepsACopyOrDropsIt) {
    PendingIdState state;
    state.finishPending(true); // nothing pending: nothing changes
    EXPECT_EQ(state.keptId, nullptr);

    // keptId is still null here, so finishing with false must not create one.
    state.setPending(LongId(3, 4));
    state.finishPending(false);
    EXPECT_EQ(state.pendingId, nullptr);
    EXPECT_EQ(state.keptId, nullptr);

    state.setPending(LongId(5, 6));
    state.finishPending(true);
    state.finishPending(true); // the second finds nothing pending
    EXPECT_EQ(state.pendingId, nullptr);
    ASSERT_NE(state.keptId, nullptr);
    EXPECT_EQ(*state.keptId, LongId(5, 6));

    state.setPending(LongId(7, 8));
    state.finishPending(true);
    EXPECT_EQ(*state.keptId, LongId(7, 8)); // replaced
}

} // namespace
} // namespace ql
