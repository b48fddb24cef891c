/*
 * Loads a small map table together with the tables it names rows in, then checks how its cells
 * become row references, properties and lists. SetUp fills tables 12, 16 and 29 first, because
 * resolving the references looks the names up there. The tests then read the rows "arena" and
 * "closed", and the last one reloads the table while holding a pointer from before.
 */
#include <gtest/gtest.h>

#include "EffectRowsTestSupport.h"
#include "data/rows/Table47Data.h"

namespace ql::test {
namespace {

class Table47DataTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        loadNames(12, {"theme"});
        loadNames(16, {"knight"});
        loadNames(29, {"sword", "shield"});
        // The counter is created before the load so that it covers loading and resolving together.
        ErrorCounter errors;
        loadFixture(47, "table47.csv");
        DataTables::resolveReferences();
        EXPECT_EQ(errors.count(), 1); // closed names the unknown item "nothing"
    }
    static Table47Data* map(const char* name) { return find<Table47Data>(47, name); }
};

TEST_F(Table47DataTest, ReferencesResolveFromLoaderAndByNameColumns) {
    const Table47Data* arena = map("arena");
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(nameOf(arena->music.row()), "theme");
    EXPECT_EQ(nameOf(arena->item1.row()), "sword");
    // SetUp counted a single report and it belongs to closed, so this null comes from a cell that
    // names nothing, not from a failed lookup.
    EXPECT_EQ(arena->item2.row(), nullptr);
    EXPECT_EQ(nameOf(arena->item3.row()), "shield");
    EXPECT_EQ(nameOf(arena->character.row()), "knight");
    EXPECT_EQ(map("closed")->item2.row(), nullptr);
    EXPECT_EQ(findInTable47(String("closed"), nullptr), map("closed"));

    EXPECT_TRUE(arena->isFlag1Clear());
    EXPECT_FALSE(map("closed")->isFlag1Clear());
    EXPECT_EQ(arena->getString1(), "Arena");
    EXPECT_EQ(arena->getText2(), "maps.qc");
    EXPECT_EQ(arena->getText3(), "arena_bg");
    EXPECT_EQ(arena->getText41(), "forty-one");
    EXPECT_EQ(arena->getWidth(), 18);
    EXPECT_EQ(arena->getHeight(), 32);
    EXPECT_EQ(arena->getInt6(), 6);
}

TEST_F(Table47DataTest, PropertiesKeepWellFormedPartsAndTheLastValueOfAKey) {
    // "wind=3;nosep;b=;=2;c=3;c=4"
    const Table47Data* arena = map("arena");
    // Of the six parts, nosep has no "=", "b=" has no value and "=2" has no key, so these drop
    // out. The two parts for c share one key and the later 4 replaces 3, which leaves wind and c.
    EXPECT_EQ(arena->properties.size(), 2u);
    EXPECT_EQ(arena->getProperty(String("wind")), "3");
    EXPECT_EQ(arena->getProperty(String("c")), "4");
    const char* absent[] = {"nosep", "b", "", "2"};
    for (const char* key : absent) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(arena->hasProperty(String(key)));
        EXPECT_EQ(arena->getProperty(String(key)), key); // the key itself
    }
    EXPECT_TRUE(map("closed")->properties.empty());
}

TEST_F(Table47DataTest, ListsAreEntriesOfEqualIndexAcrossTheirColumns) {
    const Table47Data* arena = map("arena");
    ASSERT_EQ(arena->getList1Count(), 3);
    const char* first[] = {"t1", "t2", "t3"};
    const char* second[] = {"u1", "", ""};
    const int32_t values[] = {5, 0, 0}; // one value for three entries
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arena->getList1Text1(i), first[i]);
        EXPECT_EQ(arena->getList1Text2(i), second[i]);
        EXPECT_EQ(arena->getList1Value(i), values[i]);
    }
    EXPECT_EQ(arena->getList8Count(), 1);
    EXPECT_EQ(arena->getList8Text2(0), "y");
    EXPECT_EQ(arena->getListValue(8, 0), 0); // list 8 has no value column
    EXPECT_EQ(arena->getList11Text1(0), "only");
    EXPECT_EQ(arena->getListText2(11, 0), "");
    EXPECT_EQ(arena->getList2Count(), 0);
    EXPECT_EQ(arena->getNames1Count(), 2);
    EXPECT_EQ(arena->getNames2Count(), 0);
    // List numbers start at 1 and end at kListCount, so these are values just outside either end.
    // They read as an empty list.
    for (int list : {0, -1, Table47Data::kListCount + 1}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(arena->getListCount(list), 0);
        EXPECT_EQ(arena->getListText1(list, 0), "");
        EXPECT_EQ(arena->getListValue(list, 0), 0);
    }
}

TEST_F(Table47DataTest, EntriesOutsideTheRecordAreReportedAndReadNothing) {
    // arena spans three lines; the fourth is closed's first line (List1Text1 "z", List1Value 77).
    const Table47Data* arena = map("arena");
    // Each of the three reads below has to be reported separately. Without the bound, index 3
    // would return "z" and 77, which belong to closed.
    ErrorCounter errors;
    EXPECT_EQ(arena->getList1Text1(3), "");
    EXPECT_EQ(arena->getList1Value(3), 0);
    EXPECT_EQ(arena->getList1Text1(-1), "");
    EXPECT_EQ(errors.count(), 3);
}

TEST_F(Table47DataTest, ReloadsRebuildTheMembersFromScratch) {
    Table47Data* arena = map("arena");
    // A file without the by-name columns: no report, no items, no character, no properties.
    ErrorCounter errors;
    loadFixture(47, "table47_by_name_missing.csv");
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 0);
    // The reload keeps the row object at its address, so a pointer taken earlier stays usable
    // while the members behind it change.
    EXPECT_EQ(map("arena"), arena);
    EXPECT_EQ(arena->item1.row(), nullptr);
    EXPECT_EQ(arena->character.row(), nullptr);
    EXPECT_TRUE(arena->properties.empty());
    EXPECT_EQ(nameOf(arena->music.row()), "theme");

    // Every cell empty: the music goes too.
    loadText(47, csvOf(Table47Data::sColumns, {{"arena", {}}, {"closed", {}}}), "table47.csv");
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(arena->music.row(), nullptr);
    EXPECT_EQ(arena->getList1Count(), 0);
}

} // namespace
} // namespace ql::test
