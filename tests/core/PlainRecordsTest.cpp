#include <gtest/gtest.h>

#include "core/PlainRecords.h"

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

    InlinePointerPair<int> own(nullptr);
    EXPECT_TRUE(own.pointsInline());
    EXPECT_EQ(own.first, &own.inlineValue());
    EXPECT_EQ(own.second, own.first);
    EXPECT_EQ(*own.first, 0);
}

} // namespace
} // namespace ql
