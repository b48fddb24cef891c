/*
 * Loads the table-10 fixture through the shared base class, resolves its references and checks the
 * rows through their getters. Each test calls loadAndResolve before it looks up a row. The lookups
 * pass no requester. An ErrorCounter tells whether a fallback or a bad index was also reported.
 */
#include <gtest/gtest.h>

#include "EntryRowsTestSupport.h"
#include "data/rows/Table10Data.h"

namespace ql::test {
namespace {

class Table10DataTest : public EntryRowsTest {};

TEST_F(Table10DataTest, TheReferenceFallsBackToTheRowItself) {
    // Created before the load, so that errors of both loading and resolving would count.
    ErrorCounter errors;
    loadAndResolve({10});
    EXPECT_EQ(errors.count(), 0); // Ref1 is looked up without a requester: "nowhere" is not reported

    struct Case {
        const char* row;
        const char* target;
    };
    const Case cases[] = {
        {"first", "second"}, {"second", "first"}, {"alone", "alone"}, {"mirror", "mirror"}, {"lost", "lost"},
    };
    // "first" and "second" point at each other, so their result can't come from the fallback; the
    // other three must give their own name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Table10Data* row = findInTable10(String(c.row), nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(nameOf(row->getRef1OrSelf()), c.target);
    }
}

TEST_F(Table10DataTest, ValuesAndListsAreReadFromTheCells) {
    loadAndResolve({10});
    const Table10Data* first = findInTable10(String("first"), nullptr);
    const int32_t ints[] = {first->getInt1(),  first->getInt3(),  first->getInt5(),  first->getInt6(),
                            first->getInt7(),  first->getInt8(),  first->getInt9(),  first->getInt10(),
                            first->getInt11(), first->getInt12(), first->getInt13(), first->getInt14(),
                            first->getInt15(), first->getInt16(), first->getInt17(), first->getInt18(),
                            first->getInt19(), first->getInt20(), first->getInt21(), first->getInt22(),
                            first->getInt23()};
    // Int2 and Int4 are not in the list. On a failure the printed i is the position, not the
    // column: position 2 is Int5.
    const int32_t expected[] = {1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (int i = 0; i < static_cast<int>(std::size(ints)); ++i) {
        EXPECT_EQ(ints[i], expected[i]) << i;
    }
    EXPECT_TRUE(first->getFlag1());
    EXPECT_FALSE(first->getFlag2());
    EXPECT_FALSE(first->getFlag3());
    EXPECT_TRUE(first->getFlag4());
    EXPECT_EQ(first->getText1At(1), "b");
    EXPECT_EQ(first->getText2At(0), "x");
    EXPECT_EQ(first->getText2Count(), 2);
    EXPECT_EQ(findInTable10(String("alone"), nullptr)->getText2Count(), 0);
    EXPECT_EQ(findInTable10(String("alone"), nullptr)->getInt1(), 0);
}

TEST_F(Table10DataTest, ListIndicesOutsideTheRecordAreReported) {
    loadAndResolve({10});
    const Table10Data* first = findInTable10(String("first"), nullptr); // two lines
    for (int i : {-1, 2, 3}) {
        SCOPED_TRACE(i);
        // A new counter for each index: the two reads below report one error each, so a shared
        // counter would reach 4 on the second pass.
        ErrorCounter errors;
        EXPECT_EQ(first->getText2At(i), "");
        EXPECT_EQ(first->getText1At(i), "");
        EXPECT_EQ(errors.count(), 2);
    }
}

} // namespace
} // namespace ql::test
