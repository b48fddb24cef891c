/*
 * Checks the starting values of several small record types and what clearing or destroying them
 * does. Most tests build a record and read its fields back; the last one counts on destructors
 * that write a tag into a vector, so the vector must outlive the lists.
 */
#include <gtest/gtest.h>

#include "core/PlainRecords.h"

#include <vector>

namespace ql {
namespace {

struct Plain {
    int32_t count;
    float scale;
    const char* name;
    bool flag;
    double values[3];
};

TEST(PlainRecords, ZeroRecordClearsEveryMember) {
    // Every member starts away from zero, so one that zeroRecord missed would show.
    Plain record{7, 2.5f, "x", true, {1.0, -2.0, 3.0}};
    zeroRecord(record);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.scale, 0.0f);
    EXPECT_EQ(record.name, nullptr);
    EXPECT_FALSE(record.flag);
    for (double v : record.values) {
        EXPECT_EQ(v, 0.0);
    }
}

TEST(PlainRecords, WordsAndTextsStartEmpty) {
    // A const object without an initializer compiles only if the type itself gives its plain
    // members a value.
    const WordsAndTexts record;
    EXPECT_EQ(record.first, 0);
    EXPECT_EQ(record.second, 0);
    EXPECT_TRUE(record.standardText.empty());
    EXPECT_TRUE(record.text.isEmpty());
}

TEST(PlainRecords, InlinePointerPairPointsAtTheGivenValueOrItsOwn) {
    int outside = 4;
    InlinePointerPair<int> given(&outside);
    EXPECT_EQ(given.first, &outside);
    EXPECT_EQ(given.second, &outside);
    EXPECT_FALSE(given.pointsInline());

    // With a null argument both pointers aim at the value inside this object, so they are valid
    // only while it lives.
    InlinePointerPair<int> own(nullptr);
    EXPECT_TRUE(own.pointsInline());
    EXPECT_EQ(own.first, &own.inlineValue());
    EXPECT_EQ(own.second, own.first);
    EXPECT_EQ(*own.first, 0);
}

TEST(PlainRecords, SmallRecordsStartAsTheirConstructorsSay) {
    const NamedValue named(String("speed"));
    EXPECT_EQ(named.value, 0);
    EXPECT_EQ(named.name, "speed");
    const NamedIntPair pair(String("range"), 3, -4);
    EXPECT_EQ(pair.value, 0);
    EXPECT_EQ(pair.name, "range");
    EXPECT_EQ(pair.a, 3);
    EXPECT_EQ(pair.b, -4);
    const ValueQuad zero;
    const ValueQuad quad(1, 2, 3, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(zero.values[i], 0);
        EXPECT_EQ(quad.values[i], i + 1);
    }
    const FourIntRecord four(5, 6, 7, 8);
    EXPECT_EQ(four.a + four.b + four.c + four.d, 26);
    EXPECT_EQ(four.e, 0);
}

TEST(PlainRecords, KitRequestOptionsFixedValuesAndCleanup) {
    KitRequestOptions options(String("first"), String("second"), 42);
    EXPECT_EQ(options.count, 10);
    EXPECT_EQ(options.timeoutMs, 30000);
    EXPECT_EQ(options.intervalMs, 10000);
    EXPECT_TRUE(options.extra.isEmpty());
    // cleanup() empties the two strings and returns the numbers: the 42 passed in and the fixed
    // count of 10.
    const auto kept = options.cleanup();
    EXPECT_EQ(kept.first, 42);
    EXPECT_EQ(kept.second, 10);
    EXPECT_TRUE(options.first.isEmpty());
    EXPECT_TRUE(options.second.isEmpty());
}

struct ListedRecord final : ListedObject {
    ListedRecord(std::vector<int>& out, int tag) : out_(out), tag_(tag) {}
    ~ListedRecord() override { out_.push_back(tag_); }
    std::vector<int>& out_;
    int tag_;
};

TEST(PlainRecords, ThreeListHolderDeletesEachListLastFirst) {
    std::vector<int> deleted;
    {
        ThreeListHolder holder;
        for (int list = 0; list < 3; ++list) {
            EXPECT_TRUE(holder.list(list).empty());
            for (int n = 0; n < 2; ++n) {
                // The tag tells list and position: the second object of list 2 gets 2 * 10 + 1 =
                // 21.
                holder.list(list).push_back(std::make_unique<ListedRecord>(deleted, list * 10 + n));
            }
        }
    }
    // The lists are emptied in the order 0, 1, 2, each from its back: list 0 held tags 0 and 1, so
    // 1 comes before 0.
    EXPECT_EQ(deleted, (std::vector<int>{1, 0, 11, 10, 21, 20}));
}

} // namespace
} // namespace ql
