#include <gtest/gtest.h>

#include "ui/TextRecord.h"

namespace ql::test {
namespace {

// The factory makes an empty record and puts it in place of the previous one.
TEST(TextRecord, TheFactoryReplacesTheCurrentRecordWithAnEmptyOne) {
    TextRecord& first = createTextRecord();
    EXPECT_EQ(currentTextRecord(), &first);
    first.first = 4;
    first.texts[1] = String("kept?");
    first.second = 9;
    TextRecord& second = createTextRecord();
    EXPECT_EQ(currentTextRecord(), &second);
    EXPECT_EQ(second.first, 0);
    EXPECT_EQ(second.object, nullptr);
    for (const String& text : second.texts) {
        EXPECT_TRUE(text.isEmpty());
    }
    EXPECT_EQ(second.second, 0);
}

} // namespace
} // namespace ql::test
