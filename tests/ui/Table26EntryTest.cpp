#include "ui/Table26Entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "data/rows/ListRowClasses.h"

namespace ql::test {
namespace {

const char kHeader[] =
    "Name,Int1,Int2,Int3,Text1,Int4,Int5,Int6,Int7,Int8,Int9,Int10,Text2,Int11,Int12,Int13,Text3,Text4,Text5,Text6,"
    "Text7,Text8,Text9,Text10,Text11,Int14,Int15,Int16,Flag1,Flag2,Flag3,Int17,Int18,Text12,Flag4,Flag5,Int19,Int20\n"
    "String,Int,Int,Int,String,Int,Int,Int,Int,Int,Int,Int,String,Int,Int,Int,String,String,String,String,"
    "String,String,String,String,String,Int,Int,Int,Boolean,Boolean,Boolean,Int,Int,String,Boolean,Boolean,Int,Int\n";

class Table26EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataTables::unloadAll();
        RowFactory::clearRegistrations();
        registerListRowClasses();
    }
    void TearDown() override { DataTables::unloadAll(); }
    static void loadRows(const std::string& rows) {
        const std::string text = kHeader + rows;
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table26.csv")));
        DataTables::createTable(payload->section(), 26, payload);
        DataTables::resolveReferences();
    }
};

TEST_F(Table26EntryTest, EntriesReadTheirRowAndNeighboursWithTheSameKeyJoin) {
    int errors = 0;
    std::unique_ptr<Table26EntryList> list;
    errors = errorsDuring([&] {
        loadRows(
            // name, durations, kind, seven ints, style, ints 11-13, clips, five texts, counts, flags, 17-18, list, flags, 19-20
            "a,1500,400,0,first,1,2,3,4,5,6,7,banner,11,12,13,,,,,key,t2,t3,t4,t5,3,0,0,TRUE,,,,,x;y ; z,,TRUE,19,20\n"
            "b,0,0,0,second,0,0,0,0,0,10,20,glow,,,,,,m.qc,default,key,,,,,2,,,,,,,,,,,,\n"
            "c,0,0,0,third,0,0,0,0,0,10,20,shiny,,,,,,m.qc,none,key,,,,,0,,,,,,,,,,,,\n"
            "d,0,0,0,first,,,,,,,,fade,,,,,,,,other,,,,,4,,,,,,,,,,,,\n"
            "e,0,0,0,first,,,,,,,,fade,,,,,,,,other,,,,,5,,,,,,,,,,,,\n");
        list = std::make_unique<Table26EntryList>();
    });
    ASSERT_EQ(list->entryCount(), 5);
    EXPECT_EQ(errors, 3); // c's kind and style, and b's marker clip file m.qc, which does not exist

    const Table26Entry& a = list->entry(0);
    EXPECT_FLOAT_EQ(a.durations[0], 1.5f);
    EXPECT_FLOAT_EQ(a.durations[1], 0.4f);
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(a.ints, (std::array<int32_t, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(a.style, 1);
    EXPECT_EQ(a.moreInts, (std::array<int32_t, 5>{11, 12, 13, 19, 20}));
    EXPECT_EQ(a.texts[4], String("t5"));
    ASSERT_EQ(a.names.size(), 3u);
    EXPECT_EQ(a.names[1], String("y"));
    EXPECT_EQ(a.names[2], String("z"));
    EXPECT_EQ(a.counts[0], 3);
    EXPECT_TRUE(a.flags[0]);
    EXPECT_FALSE(a.flags[3]);
    EXPECT_TRUE(a.flags[4]);

    struct Case {
        int entry;
        int kind, style, int6, int7;
        bool joinedAbove, joinedBelow;
    };
    const Case cases[] = {
        {0, 0, 1, 6, 7, false, true},           // a and b: counts 3 and 2, both "key"
        {1, 1, 5, 10 + 400, 20 - 1000, true, false}, // the special second-clip export moves the last two ints
        {2, 0, 0, 10, 20, false, false},        // reported kind and style read 0; count 0 joins nothing; "none" no clip
        {3, 0, 4, 0, 0, false, true},           // d and e: "other", counts 4 and 5
        {4, 0, 4, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        const Table26Entry& e = list->entry(c.entry);
        EXPECT_EQ(e.kind, c.kind) << c.entry;
        EXPECT_EQ(e.style, c.style) << c.entry;
        EXPECT_EQ(e.ints[5], c.int6) << c.entry;
        EXPECT_EQ(e.ints[6], c.int7) << c.entry;
        EXPECT_EQ(e.joinedAbove, c.joinedAbove) << c.entry;
        EXPECT_EQ(e.joinedBelow, c.joinedBelow) << c.entry;
    }
    EXPECT_EQ(list->joinedCount(), 2);
}

} // namespace
} // namespace ql::test
