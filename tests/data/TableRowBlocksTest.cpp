#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "TablesTestSupport.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/RowFactory.h"

namespace ql::test {
namespace {

// Rows that count how many of them are alive and carry a member aligned past the heap's own alignment.
int gLive = 0;
int gDestroyed = 0;

class CountedRow : public GameData {
public:
    explicit CountedRow(DataTable* table) : GameData(table) { ++gLive; }
    ~CountedRow() override {
        --gLive;
        ++gDestroyed;
    }
    alignas(64) int32_t wide[4] = {1, 2, 3, 4};
};

GameData* makeCountedRow(DataTable& table) {
    return new CountedRow(&table);
}

class TableRowBlocksTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        gLive = 0;
        gDestroyed = 0;
    }
    static std::shared_ptr<CsvPayload> file(int rows) {
        std::string text = "Name,Size\nString,Int\n";
        for (int i = 0; i < rows; ++i) {
            text += "row" + std::to_string(i) + "," + std::to_string(i) + "\n";
        }
        return parsePayload(text, "table.csv");
    }
};

// A table's rows, made in one step or in several (a reload adding records), made by the class's layout or
// by a creator alone (the rows made before a class was registered with its layout, in the same table):
// every row is its own object of its class, aligned as the class asks, keeps its place through the reloads
// that follow, reads its own record, and is destroyed exactly once when the table unloads its rows.
TEST_F(TableRowBlocksTest, RowsMadeInStepsStayInPlaceAndAreEachDestroyedOnce) {
    struct Case {
        const char* what;
        bool firstByCreator; // the first rows made by a creator registered without a layout
        int sizes[4];        // the first load, then reloads
    };
    const Case cases[] = {
        {"one load", false, {5, 0, 0, 0}},
        {"grown twice", false, {2, 4, 7, 0}},
        {"grown, shrunk, grown past", false, {3, 6, 2, 8}},
        {"creator rows, then layout rows", true, {2, 5, 1, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        gLive = 0;
        gDestroyed = 0;
        if (c.firstByCreator) {
            ASSERT_TRUE(RowFactory::registerRowClass(6, &makeCountedRow, rowClassId<CountedRow>(), "ByCreator"));
        } else {
            ASSERT_TRUE(RowFactory::registerRowClass<CountedRow>(6, "CountedRow"));
        }
        std::shared_ptr<CsvPayload> first = file(c.sizes[0]);
        DataTables::createTable(first->section(), 6, first);
        DataTable* table = DataTables::getTable(6);
        ASSERT_NE(table, nullptr);
        if (c.firstByCreator) {
            RowFactory::clearRegistrations();
            ASSERT_TRUE(RowFactory::registerRowClass<CountedRow>(6, "CountedRow"));
        }
        std::vector<GameData*> made;
        int view = c.sizes[0];
        for (int i = 0; i < table->getCreatedRowCount(); ++i) {
            made.push_back(table->rowAt(i));
        }
        for (int step = 1; step < 4 && c.sizes[step] > 0; ++step) {
            std::shared_ptr<CsvPayload> next = file(c.sizes[step]);
            table->reload(next->section()->getTable(), next);
            view = c.sizes[step];
            for (int i = static_cast<int>(made.size()); i < table->getCreatedRowCount(); ++i) {
                made.push_back(table->rowAt(i));
            }
        }
        ASSERT_EQ(gLive, table->getCreatedRowCount());
        ASSERT_EQ(static_cast<int>(made.size()), table->getCreatedRowCount());
        std::set<GameData*> distinct(made.begin(), made.end());
        EXPECT_EQ(distinct.size(), made.size());
        for (int i = 0; i < static_cast<int>(made.size()); ++i) {
            auto* row = dynamic_cast<CountedRow*>(made[static_cast<size_t>(i)]);
            ASSERT_NE(row, nullptr) << "row " << i;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(row->wide) % 64, 0u) << "row " << i;
            EXPECT_EQ(row->wide[3], 4) << "row " << i;
            EXPECT_EQ(row->getRowIndex(), i);
            if (i < view) {
                EXPECT_EQ(table->rowAt(i), row);
                EXPECT_EQ(row->getName().view(), "row" + std::to_string(i));
                EXPECT_EQ(table->findByNameSilent(String(("row" + std::to_string(i)).c_str())), row);
            } else {
                EXPECT_EQ(table->rowAt(i), nullptr); // out of the view, still alive
                EXPECT_NE(row->getCsvRow(), nullptr);
            }
        }
        const int created = table->getCreatedRowCount();
        DataTables::unloadAll();
        EXPECT_EQ(gLive, 0);
        EXPECT_EQ(gDestroyed, created);
    }
}

// Plain rows (no class registered) are made and freed the same way, and a table holds none for a file
// without records.
TEST_F(TableRowBlocksTest, PlainRowsAndEmptyFiles) {
    for (const int rows : {0, 1, 3}) {
        std::shared_ptr<CsvPayload> payload = file(rows);
        DataTables::createTable(payload->section(), 5, payload);
        DataTable* table = DataTables::getTable(5);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rowCount(), rows);
        for (int i = 0; i < rows; ++i) {
            ASSERT_NE(table->rowAt(i), nullptr);
            EXPECT_EQ(table->rowAt(i)->getNameView(), "row" + std::to_string(i));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(table->rowAt(i)) % alignof(std::max_align_t), 0u);
        }
        DataTables::unloadAll();
    }
}

} // namespace
} // namespace ql::test
