/*
 * Checks that a home context keeps its unique ids in the order they were added, and that the
 * selection count treats a missing list as empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "home/HomeContext.h"

namespace ql {
namespace {

TEST(HomeContextIds, AnIdIsAddedOnce) {
    HomeContext context;
    EXPECT_TRUE(context.addUniqueId(7));
    EXPECT_TRUE(context.addUniqueId(-2));
    EXPECT_FALSE(context.addUniqueId(7)); // there already: not added again
    EXPECT_EQ(context.uniqueIds(), (std::vector<int32_t>{7, -2}));
}

TEST(HomeSelectionsCounts, AbsentListsCountZero) {
    HomeSelections selections;
    EXPECT_EQ(selections.sumTwoCounts(), 0);
    selections.choicesB = std::make_unique<HomeSelections::Entries>();
    selections.choicesB->push_back(std::make_unique<SelectionChoice>());
    // One list is present and the other still null, so the sum is 1. Two entries in the second
    // list then make it 3.
    EXPECT_EQ(selections.sumTwoCounts(), 1);
    selections.choicesA = std::make_unique<HomeSelections::Entries>();
    selections.choicesA->push_back(std::make_unique<SelectionChoice>());
    selections.choicesA->push_back(std::make_unique<SelectionChoice>());
    EXPECT_EQ(selections.sumTwoCounts(), 3);
}

} // namespace
} // namespace ql
