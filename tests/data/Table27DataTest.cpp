#include <gtest/gtest.h>

#include "EffectRowsTestSupport.h"
#include "data/rows/Table27Data.h"

namespace ql::test {
namespace {

class Table27DataTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        ErrorCounter errors;
        loadFixture(27, "table27.csv");
        DataTables::resolveReferences();
        EXPECT_EQ(errors.count(), 0);
    }
    static Table27Data* tile(const char* name) { return find<Table27Data>(27, name); }
};

TEST_F(Table27DataTest, MembersNoteFilledTextsAndCopyFlags) {
    struct Case {
        const char* row;
        bool hasText3, hasText5, hasText7;
        bool flag1, flag2, flag3, flag4;
        int32_t int9;
    };
    const Case cases[] = {
        {"grass", true, false, true, true, false, true, true, 9}, // Text7 holds a single space
        {"water", false, true, false, false, false, false, false, 0},
        {"void", false, false, false, false, false, false, false, 0}, // an empty Int9 gives 0, not -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const Table27Data* row = tile(c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->hasText3, c.hasText3);
        EXPECT_EQ(row->hasText5, c.hasText5);
        EXPECT_EQ(row->hasText7, c.hasText7);
        EXPECT_EQ(row->flag1, c.flag1);
        EXPECT_EQ(row->flag2, c.flag2);
        EXPECT_EQ(row->flag3, c.flag3);
        EXPECT_EQ(row->flag4, c.flag4);
        EXPECT_EQ(row->int9, c.int9);
    }
    // Before its first resolution a row has int9 -1.
    Table27Data fresh(DataTables::getTable(27));
    EXPECT_EQ(fresh.int9, -1);
}

TEST_F(Table27DataTest, SymbolsPercentsAndFloats) {
    const Table27Data* grass = tile("grass");
    EXPECT_EQ(grass->getSymbol(), 'g');
    EXPECT_EQ(tile("water")->getSymbol(), 0xE9); // the first character of a UTF-8 text
    EXPECT_EQ(tile("void")->getSymbol(), 0);
    EXPECT_FLOAT_EQ(grass->getPercent1(), 2.5f);
    EXPECT_FLOAT_EQ(grass->getPercent2(), 0.0f);
    EXPECT_FLOAT_EQ(grass->getPercent3(), -0.5f);
    EXPECT_FLOAT_EQ(grass->getInt7AsFloat(), 3.0f);
    EXPECT_FLOAT_EQ(grass->getInt8AsFloat(), -4.0f);
    EXPECT_EQ(grass->getKindName(), "Ground");
    EXPECT_EQ(grass->getText7(), " ");
    EXPECT_EQ(grass->getInt1(), 1);
    EXPECT_TRUE(tile("water")->getFlag5());
}

TEST_F(Table27DataTest, AReloadWithEmptiedCellsClearsTheMembers) {
    Table27Data* grass = tile("grass");
    ErrorCounter errors;
    loadText(27, csvOf(Table27Data::sColumns, {{"grass", {{table27_texts::kSymbol, "g"}}}, {"water", {}}, {"void", {}}}),
             "table27.csv");
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(tile("grass"), grass);
    EXPECT_FALSE(grass->flag1);
    EXPECT_FALSE(grass->flag3);
    EXPECT_FALSE(grass->hasText3);
    EXPECT_FALSE(grass->hasText7);
    EXPECT_EQ(grass->int9, 0);
    EXPECT_FLOAT_EQ(grass->getPercent1(), 0.0f);
}

} // namespace
} // namespace ql::test
