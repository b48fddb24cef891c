#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCheckerRulesTestSupport.h"
#include "data/MistypedColumnReads.h"

// Cells read as a type their column does not hold: a String column read as Int gives 0, so every such read
// is noted once per file and column, and the data checker lists it (the table, the column, the row).

namespace ql::test {
namespace {

class ColumnTypesTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        clearMistypedColumnReads();
    }
    void TearDown() override {
        clearMistypedColumnReads();
        RulesTest::TearDown();
    }
    static std::vector<std::string> listed(DataChecker& checker) {
        checker.checkColumnReads();
        return messagesOf(checker, check_category::kGeneral);
    }
};

TEST_F(ColumnTypesTest, ANumberReadFromAColumnOfAnotherTypeIsListedWithItsTableColumnAndRow) {
    // Plain rows of table 13: a row with an empty cell first, so the listed row is the one whose value is lost.
    makeTable(13, "Name,Count,Amount,Shown,Label\n"
                  "String,String,Int,Int,Boolean\n"
                  "first,,3,1,\n"
                  "second,5,4,0,TRUE\n");
    resolve();
    const GameData* first = row(13, "first");
    ASSERT_NE(first, nullptr);
    const struct {
        const char* column;
        bool asBool; // else read as Int
        bool listed;
        const char* message;
    } cases[] = {
        {"Count", false, true,
         "table 13 (data/table13.csv): column 'Count' holds String but is read as Int: row 'second' reads the "
         "empty value"},
        {"Amount", false, false, ""},
        {"Shown", true, true,
         "table 13 (data/table13.csv): column 'Shown' holds Int but is read as Boolean: row 'first' reads the "
         "empty value"},
        {"Label", false, true,
         "table 13 (data/table13.csv): column 'Label' holds Boolean but is read as Int: row 'second' reads the "
         "empty value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const size_t before = mistypedColumnReads().size();
        const auto read = [&] {
            if (c.asBool) {
                EXPECT_FALSE(first->getBoolByColumnName(String(c.column)));
            } else {
                EXPECT_EQ(first->getIntByColumnName(String(c.column)), c.listed ? 0 : 3);
            }
        };
        // Reported as it is first read; a second read of the same column is neither reported nor noted again.
        EXPECT_EQ(errorsDuring(read), c.listed ? 1 : 0);
        EXPECT_EQ(errorsDuring(read), 0);
        ASSERT_EQ(mistypedColumnReads().size(), before + (c.listed ? 1 : 0));
        if (c.listed) {
            EXPECT_EQ(std::string(describeMistypedRead(mistypedColumnReads().back()).view()), c.message);
        }
    }
    DataChecker checker;
    EXPECT_EQ(listed(checker), (std::vector<std::string>{cases[0].message, cases[2].message, cases[3].message}));
}

TEST_F(ColumnTypesTest, AnUncheckedNumberColumnOfARowClassTypedAsStringIsListedAsTheTableLoads) {
    // Table 27's RotationStep and ModelCount are read as Int without a type check (they may be missing);
    // typed String here, their values would read 0.
    makeTable(27, "Name,Symbol,RotationStep,ModelCount,BreakReaction\n"
                  "String,String,String,Int,Int\n"
                  "empty,.,,2,1\n"
                  "turned,t,90,4,0\n");
    resolve();
    DataChecker checker;
    EXPECT_EQ(listed(checker),
              (std::vector<std::string>{"table 27 (data/table27.csv): column 'RotationStep' holds String but is read "
                                        "as Int: row 'turned' reads the empty value"}));
}

// A read keeps the cell's value only as the type its column holds, or as a float of an int column.
TEST_F(ColumnTypesTest, OnlyAReadAsTheHeldTypeOrAFloatReadOfAnIntColumnKeepsTheValue) {
    const struct {
        CsvColumnType held;
        CsvColumnType readAs;
        bool loses;
    } cases[] = {
        {CsvColumnType::Int, CsvColumnType::Float, false}, {CsvColumnType::Float, CsvColumnType::Int, true},
        {CsvColumnType::Text, CsvColumnType::Int, true},   {CsvColumnType::Int, CsvColumnType::Int, false},
        {CsvColumnType::Invalid, CsvColumnType::Bool, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(losesValues(c.held, c.readAs), c.loses)
            << columnTypeWord(c.held) << " read as " << columnTypeWord(c.readAs);
    }
}

} // namespace
} // namespace ql::test
