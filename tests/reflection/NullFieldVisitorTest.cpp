// The visitor that reads nothing: a walk leaves every member of a record as it was.

#include <gtest/gtest.h>

#include "RecordTestTypes.h"
#include "reflection/NullFieldVisitor.h"

namespace ql {
namespace {

TEST(NullFieldVisitor, AWalkLeavesEveryMemberAsItWas) {
    record_test::TestRecord record;
    record_test::fillTestRecord(record);
    record_test::TestRecord untouched;
    record_test::fillTestRecord(untouched);
    NullFieldVisitor visitor;
    record.describe(visitor);
    EXPECT_TRUE(record.equals(untouched));
    EXPECT_FALSE(visitor.hasFailed());
    EXPECT_TRUE(visitor.beginOptionalObject("x", true));
    EXPECT_FALSE(visitor.beginOptionalObject("x", false));
    EXPECT_EQ(visitor.beginArray(7, "a"), 7);
}

} // namespace
} // namespace ql
