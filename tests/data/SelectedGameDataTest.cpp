#include <gtest/gtest.h>

#include "TablesTestSupport.h"
#include "data/DataTables.h"
#include "data/SelectedGameData.h"

namespace ql::test {
namespace {

class GlobalTableAccessorsTest : public TablesTest {
protected:
    void TearDown() override {
        setSelectedGameData(nullptr);
        TablesTest::TearDown();
    }

    static void makeTable(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text);
        DataTables::createTable(payload->section(), n, payload);
    }
};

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
    EXPECT_EQ(getSelectedGameData(), DataTables::getRow(5, 1));

    setSelectedGameData(nullptr);
    EXPECT_EQ(getSelectedGameData(), nullptr);
}

} // namespace
} // namespace ql::test
