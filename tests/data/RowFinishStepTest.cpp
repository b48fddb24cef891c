#include <gtest/gtest.h>

#include <functional>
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

// Rows made prepared by their constructor that count their prepare calls.
int gPrepared = 0;

class MadePreparedRow : public GameData {
public:
    explicit MadePreparedRow(DataTable* table) : GameData(table) { markPreparedByConstructor(); }
    void prepare() override { ++gPrepared; }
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

// A new table of rows made prepared skips its first prepare pass as a whole, and what that pass still owes
// is done all the same: a row marked referenced by a lookup before it is no longer marked, and a row that
// read its cells, was reset or was made before the class was registered is prepared.
TEST_F(RowFinishStepTest, TheFirstPreparePassOfRowsMadePreparedStillClearsAndPreparesWhatChanged) {
    ASSERT_TRUE(RowFactory::registerRowClass<MadePreparedRow>(4, "MadePreparedRow"));
    const std::string text = "Name,Size\nString,Int\na,1\nb,2\nc,3\n";
    struct Case {
        const char* what;
        std::function<void(DataTable&)> before; // between the table's making and its first prepare pass
        int prepared;
        bool firstReferenced;
    };
    const Case cases[] = {
        {"untouched", [](DataTable&) {}, 0, false},
        {"a row found by name", [](DataTable& t) { ASSERT_NE(t.findByNameSilent(String("a")), nullptr); }, 0, false},
        {"a row that read its cells", [](DataTable& t) { t.rowAt(1)->createReferences(); }, 1, false},
        {"a row reset", [](DataTable& t) { t.rowAt(2)->reset(); }, 1, false},
        {"rows made again for a reload", [&](DataTable& t) {
             std::shared_ptr<CsvPayload> grown = parsePayload(text + "d,4\n", "table.csv");
             t.reload(grown->section()->getTable(), grown);
         }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataTables::unloadAll();
        load(4, text);
        DataTable* table = DataTables::getTable(4);
        ASSERT_NE(table, nullptr);
        c.before(*table);
        gPrepared = 0;
        table->prepareRows();
        EXPECT_EQ(gPrepared, c.prepared);
        EXPECT_EQ(table->rowAt(0)->isReferenced(), c.firstReferenced);
        // Once resolved, every later pass prepares every row.
        DataTables::resolveReferences();
        gPrepared = 0;
        table->prepareRows();
        EXPECT_EQ(gPrepared, table->rowCount());
    }

    // Rows made before the registration are plain rows: their table's first pass is not skipped for them.
    RowFactory::clearRegistrations();
    DataTables::unloadAll();
    load(5, text);
    ASSERT_TRUE(RowFactory::registerRowClass<MadePreparedRow>(5, "MadePreparedRow"));
    DataTable* mixed = DataTables::getTable(5);
    std::shared_ptr<CsvPayload> grown = parsePayload(text + "d,4\n", "table.csv");
    mixed->reload(grown->section()->getTable(), grown);
    ASSERT_NE(mixed->findByNameSilent(String("d")), nullptr);
    gPrepared = 0;
    mixed->prepareRows();
    EXPECT_EQ(gPrepared, 0); // the made-prepared row d passes, the plain rows have no prepare of their own
    EXPECT_FALSE(mixed->rowAt(3)->isReferenced());
}

} // namespace
} // namespace ql::test
