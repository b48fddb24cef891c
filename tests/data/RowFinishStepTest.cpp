#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TablesTestSupport.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/RowFactory.h"

namespace ql::test {
namespace {

// Rows that count their finishing calls, and rows that have no finishing step of their own.
int gFinished = 0;

class FinishingRow : public GameData {
public:
    explicit FinishingRow(DataTable* table) : GameData(table) {}
    void finishReferences() override { ++gFinished; }
};

class PlainRow : public GameData {
public:
    explicit PlainRow(DataTable* table) : GameData(table) {}
};

GameData* makeFinishingRow(DataTable& table) {
    return new FinishingRow(&table);
}

class RowFinishStepTest : public TablesTest {
protected:
    static void load(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, "table.csv");
        DataTables::createTable(payload->section(), n, payload);
    }
};

// Which registrations say their rows finish: a class overriding finishReferences, a class registered
// through its creator alone (assumed to), not a class without one, nor a table without a class.
TEST_F(RowFinishStepTest, RegistrationsTellWhetherRowsFinish) {
    ASSERT_TRUE(RowFactory::registerRowClass<FinishingRow>(4, "FinishingRow"));
    ASSERT_TRUE(RowFactory::registerRowClass<PlainRow>(5, "PlainRow"));
    ASSERT_TRUE(RowFactory::registerRowClass(6, &makeFinishingRow, rowClassId<FinishingRow>(), "ByCreator"));
    struct Case {
        int table;
        bool finishes;
    };
    const Case cases[] = {{4, true}, {5, false}, {6, true}, {7, false}, {0, false}, {RowFactory::kSlotCount, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(RowFactory::rowsFinishReferences(c.table), c.finishes) << "table " << c.table;
    }
}

// The finishing pass reaches every row of a class that has the step, also in a table whose first rows were
// made before the class was registered.
TEST_F(RowFinishStepTest, RowsWithAFinishingStepAreAllFinished) {
    ASSERT_TRUE(RowFactory::registerRowClass<FinishingRow>(4, "FinishingRow"));
    ASSERT_TRUE(RowFactory::registerRowClass<PlainRow>(5, "PlainRow"));
    load(4, "Name,Size\nString,Int\na,1\nb,2\nc,3\n");
    load(5, "Name,Size\nString,Int\nx,1\ny,2\n");
    gFinished = 0;
    DataTables::resolveReferences();
    EXPECT_EQ(gFinished, 3);

    RowFactory::clearRegistrations();
    load(7, "Name,Size\nString,Int\np,1\n");
    ASSERT_TRUE(RowFactory::registerRowClass<FinishingRow>(7, "FinishingRow"));
    std::shared_ptr<CsvPayload> grown = parsePayload("Name,Size\nString,Int\np,1\nq,2\nr,3\n", "table.csv");
    DataTable* table = DataTables::getTable(7);
    ASSERT_NE(table, nullptr);
    table->reload(grown->section()->getTable(), grown);
    gFinished = 0;
    table->finishRows();
    EXPECT_EQ(gFinished, 2); // the two rows made after the registration; the first is a plain row
}

} // namespace
} // namespace ql::test
