#include "core/TextBufferWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql {
namespace {

TEST(TextBufferWriter, BothFormsStartWithTheSameStateAndTheirOwnBuffer) {
    struct Case {
        bool withCapacity;
        int capacity;
        int expectedCapacity;
    };
    const Case cases[] = {
        {false, 0, 128}, // the builder's default
        {true, 400, 402},
        {true, 0, 16},
    };
    for (const Case& c : cases) {
        TextBufferWriter writer = c.withCapacity ? TextBufferWriter("report", c.capacity) : TextBufferWriter("report");
        EXPECT_EQ(writer.indentWidth, 3);
        EXPECT_EQ(writer.floatDigits, 16);
        EXPECT_EQ(writer.radix, 10);
        EXPECT_EQ(writer.itemCount, 0);
        EXPECT_EQ(writer.listCount, 0);
        EXPECT_EQ(writer.name, String("report"));
        EXPECT_EQ(writer.text().capacity(), c.expectedCapacity) << c.capacity;
        EXPECT_TRUE(writer.toString().isEmpty());
    }
}

TEST(TextBufferWriter, ListsAndItemsAreSeparated) {
    struct Case {
        std::vector<std::vector<std::string>> lists; // a title, then its items
        const char* expected;
    };
    const Case cases[] = {
        {{{"empty"}}, "empty:"},
        {{{"one", "a"}}, "one: a"},
        {{{"pair", "a 1", "b -2"}}, "pair: a 1, b -2"},
        {{{"first", "x"}, {"second"}, {"third", "y", "z"}}, "first: x; second:; third: y, z"},
        {{{""}, {""}}, ":; :"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        TextBufferWriter writer;
        for (const auto& list : c.lists) {
            writer.beginList(list[0].c_str());
            for (size_t i = 1; i < list.size(); ++i) {
                writer.nextItem().append(list[i].c_str());
            }
            EXPECT_EQ(writer.itemCount, list.size() - 1);
        }
        EXPECT_EQ(writer.toString(), String(c.expected));
        EXPECT_EQ(writer.listCount, c.lists.size());
    }
}

} // namespace
} // namespace ql
