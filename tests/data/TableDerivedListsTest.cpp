/*
 * Checks two lists derived from whole tables: the sorted game modes that table 48 offers and the
 * distinct maps that the enabled rows of table 54 use. Small tables are built in the test,
 * resolved and then collected. SetUp registers the row classes before any load, as a table 48 of
 * plain rows is passed over by the collecting code.
 */
#include "data/rows/TableDerivedLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryRowsTestSupport.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"

namespace ql::test {
namespace {

class TableDerivedListsTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        RowFactory::registerRowClass<Table47Data>(47, "Table47Data");
        RowFactory::registerRowClass<Table54Data>(54, "Table54Data");
    }

    // Table 48 with rows of (Index, Text3, Flag2, Int2).
    struct ModeRow {
        const char* name;
        int index;
        const char* text3;
        bool flag2;
        int key;
    };
    static void loadModes(const std::vector<ModeRow>& modes) {
        std::vector<CsvLine> lines;
        for (const ModeRow& m : modes) {
            // The offered mode is the Index plus 20, so a result that held the Index by mistake
            // would show at once. A key of 0 is written as an empty cell.
            lines.push_back({m.name,
                             {{"Index", std::to_string(m.index)},
                              {"Int1", std::to_string(m.index + 20)}, // the mode the row offers
                              {"Text3", m.text3},
                              {"Flag2", m.flag2 ? "TRUE" : ""},
                              {"Int2", m.key != 0 ? std::to_string(m.key) : ""}}});
        }
        loadText(48, csvFor(Table48Data::sColumns, lines));
    }

    static std::vector<int32_t> sortedIds() {
        Array<int32_t> out;
        out.add(-7); // what the caller had stays in front
        appendSortedTable48Ids(out);
        // Copied into a std::vector so that the result can be compared with a list of expected
        // values in one step.
        return std::vector<int32_t>(out.begin(), out.end());
    }
};

TEST_F(TableDerivedListsTest, OfferedModesAreSortedStablyByTheirKey) {
    // Three rows remain, with keys 5, 3 and 5. Key 3 goes first and gives mode 21. The two rows
    // with key 5 keep their table order and give 20 and then 22.
    loadModes({
        {"first_five", 0, "shown", false, 5},
        {"three", 1, "shown", false, 3},
        {"second_five", 2, "shown", false, 5},
        {"hidden", 3, "shown", true, 1},    // Flag2 set
        {"untitled", 4, "", false, 2},      // no second text
        {"unkeyed", 5, "shown", false, 0},  // key 0
        {"negative", 6, "shown", false, -4}, // key below 0
    });
    DataTables::resolveReferences();
    EXPECT_EQ(sortedIds(), (std::vector<int32_t>{-7, 21, 20, 22})); // the modes, not the Index
}

TEST_F(TableDerivedListsTest, NothingWithoutTheTables) {
    // With no table loaded, nothing is appended and the caller's entry is left alone.
    EXPECT_EQ(sortedIds(), (std::vector<int32_t>{-7}));
    EXPECT_TRUE(collectTable54Items().isEmpty());
    // A table 48 of plain rows is not read.
    RowFactory::clearRegistrations();
    // This row has a text and a positive key and would be listed if its class were registered. The
    // registrations have to be cleared before the load for the rows to be plain ones.
    loadText(48, "Name,Index,Text3,Int2\nString,Int,String,Int\nmode,4,shown,3\n");
    EXPECT_EQ(sortedIds(), (std::vector<int32_t>{-7}));
}

TEST_F(TableDerivedListsTest, EnabledRowsGiveTheirMapsOnceInFirstSeenOrder) {
    // Only the names of these maps matter. The table 54 rows below use them in a different order,
    // so the result shows whether it follows table 54 or table 47.
    loadText(47, csvFor(Table47Data::sColumns, {{"meadow", {}}, {"desert", {}}, {"forest", {}}, {"cave", {}}}));
    loadModes({{"mode_a", 0, "", false, 0}, {"mode_b", 1, "", false, 0}, {"mode_c", 2, "", false, 0}});
    // Flag1 is stored inverted: an empty Flag1 means enabled.
    loadText(54, "Name,Flag1,Table48Rows,Table47Rows,Texts1\n"
                 "String,Boolean,String,String,String\n"
                 "on_1,,mode_a,desert,l1\n"
                 ",,mode_b,meadow,l2\n"
                 ",,mode_c,desert,l3\n"
                 "off,TRUE,mode_a,cave,l4\n"
                 "on_2,,mode_a,nowhere,l5\n"
                 ",,mode_b,forest,l6\n"
                 ",,mode_c,meadow,l7\n");
    ErrorCounter errors;
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 1); // the unknown map name, which stays a null entry

    const Array<Table47Data*> maps = collectTable54Items();
    std::vector<std::string> names;
    for (const Table47Data* map : maps) {
        names.push_back(nameOf(map));
    }
    // The first entry gives desert and meadow, and its second desert is a repeat. The entry "off"
    // is skipped, so cave is absent. The last entry adds only forest: its unknown map is a null
    // that is left out, and meadow is already in the list.
    EXPECT_EQ(names, (std::vector<std::string>{"desert", "meadow", "forest"}));
}

} // namespace
} // namespace ql::test
