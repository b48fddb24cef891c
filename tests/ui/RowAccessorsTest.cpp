// Typed cell readers of data rows and the row objects the screens keep.
#include <gtest/gtest.h>

#include <string_view>

#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/GameData.h"
#include "ui/RowAccessors.h"

namespace ql {
namespace {

// The first line names the columns, the second gives their types, and data starts at the third.
// The row "second" leaves its last three cells empty.
constexpr std::string_view kRows = "Name,Bonus,Open,Label,ClipFile,ExportName\n"
                                   "String,Int,Bool,String,String,String\n"
                                   "first,150,true,north,cards.clip,card_first\n"
                                   "second,-7,false,,,\n";

TEST(RowAccessorsTest, CellsByTypeAndDefaultsForMissingColumnsOrRows) {
    CsvSection section(kRows.data(), static_cast<int>(kRows.size()), String("rows.csv"));
    CsvTable* table = section.getTable();
    ASSERT_NE(table, nullptr);
    // The detached object never gets a row attached, which makes it a different case from the null
    // pointer used further down.
    GameData first(nullptr), second(nullptr), detached(nullptr);
    first.attachRow(table->getRow(0), 1);
    second.attachRow(table->getRow(1), 1);
    // One table serves all the readers, so a case also carries values for readers that are not run
    // on its column. The percent is the integer divided by 100: 150 reads as 1.5 and -7 as -0.07,
    // so neither a value above one nor a negative one is clamped.
    const struct {
        const GameData* row;
        const char* column;
        bool flag;
        int32_t number;
        float percent;
        const char* text;
    } cases[] = {
        {&first, "Bonus", false, 150, 1.5f, ""},  {&second, "Bonus", false, -7, -0.07f, ""},
        {&first, "Open", true, 0, 0.0f, ""},      {&second, "Open", false, 0, 0.0f, ""},
        {&first, "Label", false, 0, 0.0f, "north"},
        {&first, "Missing", false, 0, 0.0f, ""},  {&detached, "Bonus", false, 0, 0.0f, ""},
        {nullptr, "Bonus", false, 0, 0.0f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Readers are compared only on columns of their own type, plus "Missing", which goes
        // through all of them. Bonus is an Int column, so it is left out here.
        if (std::string_view(c.column) != "Bonus") {
            EXPECT_EQ(rowBool(c.row, c.column), c.flag);
        }
        if (std::string_view(c.column) == "Bonus" || std::string_view(c.column) == "Missing") {
            EXPECT_EQ(rowInt(c.row, c.column), c.number);
            EXPECT_FLOAT_EQ(rowPercent(c.row, c.column), c.percent);
            const RowPercent value = getRowPercentValue(c.row, c.column);
            EXPECT_FLOAT_EQ(value.fraction, c.percent);
            // The step stays 0.01 even when the column or the row is missing and the fraction
            // falls back to 0.
            EXPECT_FLOAT_EQ(value.step, 0.01f);
        }
        if (std::string_view(c.column) != "Bonus" && std::string_view(c.column) != "Open") {
            // With Bonus and Open excluded, this covers a filled text cell and the empty text for
            // a missing column.
            EXPECT_EQ(std::string_view(rowText(c.row, c.column).view()), c.text);
        }
    }
    // A null row still gives readable text, so a log line can be built without checking the row
    // first.
    EXPECT_EQ(describeRow(nullptr), String("(no row)"));
    // The log line names the row, its id and its clip's export (the file alone does not say which clip).
    EXPECT_EQ(describeRow(&first), String::format("first (id %d, export card_first)", first.getGlobalId()));
}

TEST(RowAccessorsTest, RowObjectsAreNullUntilSetAndForgottenWithNull) {
    class Card final : public RowScreenObject {};
    Card card;
    GameData row(nullptr);
    // Nothing has been set for this row yet, and the lookup answers null.
    EXPECT_EQ(getRowObject(&row), nullptr);
    setRowObject(&row, &card);
    EXPECT_EQ(getRowObject(&row), &card);
    // Setting null drops the link, so the row no longer refers to the local card when both go out
    // of scope.
    setRowObject(&row, nullptr);
    EXPECT_EQ(getRowObject(&row), nullptr);
    setRowObject(nullptr, &card); // nothing
    EXPECT_EQ(getRowObject(nullptr), nullptr);
}

// Array columns read element by element; a negative element, a missing column or no row read the defaults.
TEST(RowAccessorsTest, ArrayCellsAreReadByElement) {
    // The third data line has an empty Name and therefore continues "first" as its second array
    // element: Levels is 10 at index 0 and 20 at index 1. "second" starts a new row, so its 5 does
    // not belong to that array.
    constexpr std::string_view kArrays = "Name,Levels,IconExport\n"
                                         "String,Int,String\n"
                                         "first,10,icon_a\n"
                                         ",20,icon_b\n"
                                         "second,5,icon_c\n";
    CsvSection section(kArrays.data(), static_cast<int>(kArrays.size()), String("arrays.csv"));
    CsvTable* table = section.getTable();
    ASSERT_NE(table, nullptr);
    GameData first(nullptr);
    first.attachRow(table->getRow(0), 1);
    const struct {
        const GameData* row;
        const char* column;
        int index;
        int32_t number;
        const char* text;
    } cases[] = {{&first, "Levels", 0, 10, ""},        {&first, "Levels", 1, 20, ""},
                 {&first, "IconExport", 1, 0, "icon_b"}, {&first, "Levels", -1, 0, ""},
                 {&first, "Missing", 0, 0, ""},          {nullptr, "Levels", 0, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.index);
        // IconExport holds text and Levels holds numbers, so each is read only by its own reader;
        // "Missing" goes through both and yields 0 and an empty text.
        if (std::string_view(c.column) != "IconExport") {
            EXPECT_EQ(rowIntAt(c.row, c.column, c.index), c.number);
        }
        if (std::string_view(c.column) != "Levels") {
            EXPECT_EQ(std::string_view(rowTextAt(c.row, c.column, c.index).view()), c.text);
        }
    }
}

} // namespace
} // namespace ql
