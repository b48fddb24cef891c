/*
 * Checks the shortcuts to single tables, the selected row that is kept across unloads, and the
 * text column picked through a list of column indexes. Each test builds the few tables it needs
 * from CSV text under a chosen table number, and compares the shortcut's answer with a direct
 * lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TablesTestSupport.h"
#include "data/DataTables.h"
#include "data/SelectedGameData.h"

namespace ql::test {
namespace {

class GlobalTableAccessorsTest : public TablesTest {
protected:
    // The selection is held outside the fixture, so it is cleared here to keep it from reaching
    // the next test.
    void TearDown() override {
        setSelectedGameData(nullptr);
        TablesTest::TearDown();
    }

    static void makeTable(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text);
        DataTables::createTable(payload->section(), n, payload);
    }
};

// The first two lines hold column names and types, so "first" is row 0 and "second" is row 1.
constexpr const char kRows[] = "Name,Value\nString,Int\nfirst,1\nsecond,2\n";

TEST_F(GlobalTableAccessorsTest, TablesThreeNineAndFindInTableFour) {
    EXPECT_EQ(DataTables::getTable3(), nullptr);
    EXPECT_EQ(DataTables::getTable9(), nullptr);
    EXPECT_EQ(DataTables::findInTable4(String("second")), nullptr);
    makeTable(3, kRows);
    makeTable(4, kRows);
    makeTable(9, kRows);
    EXPECT_EQ(DataTables::getTable3(), DataTables::getTable(3));
    EXPECT_EQ(DataTables::getTable9(), DataTables::getTable(9));
    GameData* second = DataTables::findInTable4(String("second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, DataTables::getRow(4, 1));
    EXPECT_EQ(second->getCsvRow()->getRowIndex(), 1);
    EXPECT_EQ(DataTables::findInTable4(String("third")), nullptr);
}

TEST_F(GlobalTableAccessorsTest, SelectedGameDataSurvivesNoUnload) {
    EXPECT_EQ(getSelectedGameData(), nullptr);
    makeTable(5, kRows);
    GameData* row = DataTables::getRow(5, 1);
    setSelectedGameData(row);
    EXPECT_EQ(getSelectedGameData(), row);

    // After an unload the selection names no row; after a reload it names the new row of the same id.
    DataTables::unloadAll();
    EXPECT_EQ(getSelectedGameData(), nullptr);
    makeTable(5, kRows);
    ASSERT_NE(getSelectedGameData(), nullptr);
    // The new row is looked up afresh, since `row` points at a row from before the unload and must
    // not be used any more.
    EXPECT_EQ(getSelectedGameData(), DataTables::getRow(5, 1));

    setSelectedGameData(nullptr);
    EXPECT_EQ(getSelectedGameData(), nullptr);
}

// The listed text column is the one the list's eleventh entry names; a shorter list gives the empty text.
TEST_F(GlobalTableAccessorsTest, TheListedTextColumnIsTheOneTheEleventhEntryNames) {
    makeTable(6, "Name,Title,Note\nString,String,String\nfirst,Head,Tail\n");
    const GameData* row = DataTables::getRow(6, 0);
    ASSERT_NE(row, nullptr);
    const int title = row->findColumn(String("Title"));
    const int note = row->findColumn(String("Note"));
    ASSERT_GE(title, 0);
    // Ten title columns come first, so the note column sits at index 10, the eleventh entry.
    const std::vector<int> toNote = {title, title, title, title, title, title, title, title, title, title, note};
    EXPECT_EQ(std::string(row->getListedTextColumn(toNote).c_str()), "Tail");
    std::vector<int> toTitle = toNote;
    toTitle[10] = title;
    toTitle.push_back(note); // entries after the eleventh are not read
    EXPECT_EQ(std::string(row->getListedTextColumn(toTitle).c_str()), "Head");
    // With ten entries index 10 is past the end. All of them name the note column, so reading any
    // of them by mistake would show as "Tail".
    const std::vector<int> shortList(10, note);
    EXPECT_TRUE(row->getListedTextColumn(shortList).isEmpty());
}

} // namespace
} // namespace ql::test
