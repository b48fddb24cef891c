#include <gtest/gtest.h>

#include <map>

#include "EffectRowsTestSupport.h"
#include "data/DataLoader.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table44Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table50Data.h"

namespace ql::test {
namespace {

class EffectRowClassesTest : public EffectRowsTest {};

TEST_F(EffectRowClassesTest, TheTablesLoadThroughTheDataLoader) {
    // The table fixture set with the seven tables of these classes replaced by their own fixtures.
    std::map<std::string, std::string> files;
    for (const char* name : {"table04.csv", "table07.csv", "table20.csv", "table27.csv", "table44.csv", "table47.csv",
                             "table50.csv"}) {
        files[std::string("data/") + name] = effectFixture(name);
    }
    TempDir dir;
    writeDataSet(dir, files);
    const DataSetSummary summary = loadDataSet(String(dir.path().c_str()), 2);
    EXPECT_TRUE(summary.ready);
    EXPECT_EQ(summary.failedFiles, 0);

    const struct {
        int table;
        const void* classId;
    } tables[] = {{4, rowClassId<Table04Data>()},  {7, rowClassId<Table07Data>()},  {20, rowClassId<Table20Data>()},
                  {27, rowClassId<Table27Data>()}, {44, rowClassId<Table44Data>()}, {47, rowClassId<Table47Data>()},
                  {50, rowClassId<Table50Data>()}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        ASSERT_NE(DataTables::getTable(t.table), nullptr);
        EXPECT_EQ(DataTables::getTable(t.table)->getRowClassId(), t.classId);
    }
    const Table07Data* burst = findInTable7(String("burst"), nullptr);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getChildSound(0), findInTable4(String("click"), nullptr));
    const Table20Data* volley = findInTable20(String("volley"), nullptr);
    ASSERT_NE(volley, nullptr);
    EXPECT_EQ(nameOf(volley->projectile.row()), "arrow");
    EXPECT_EQ(volley->getEffect1(), burst);
    EXPECT_EQ(findInTable44(String("knight_gold"), nullptr)->getTable07Row16(), burst);
    EXPECT_EQ(nameOf(findInTable47(String("arena"), nullptr)->character.row()), "knight");
    EXPECT_EQ(DataTables::findTable4RowByKey(String("walk")), findInTable4(String("steps"), nullptr));
}

TEST_F(EffectRowClassesTest, ASecondRegistrationKeepsTheFirstClasses) {
    ErrorCounter errors;
    registerEffectRowClasses(); // the fixture registered them already
    EXPECT_EQ(errors.count(), 7);
    EXPECT_EQ(RowFactory::getRowClassId(47), rowClassId<Table47Data>());
}

} // namespace
} // namespace ql::test
