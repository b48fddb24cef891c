/*
 * Checks the cells of table 50 and the static function that picks a text for a type code. That
 * function takes the row as an argument, which may be null, and answers with a cell of the row or
 * with a fixed text. SetUp insists on a load without reports, so that the single report in the
 * last test can be put down to the column its file lacks.
 */
#include <gtest/gtest.h>

#include "EffectRowsTestSupport.h"
#include "data/rows/Table50Data.h"

namespace ql::test {
namespace {

using namespace table50_texts;

class Table50DataTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        ErrorCounter errors;
        loadFixture(50, "table50.csv");
        DataTables::resolveReferences();
        EXPECT_EQ(errors.count(), 0);
    }
    static Table50Data* row(const char* name) { return find<Table50Data>(50, name); }
};

// A filled cell wins over the fixed text: for type 7, named gives its "six" while plain, whose
// Text6 is empty, gives kTypeText7. Type 8 has two fixed texts, kTypeText8A for a row with an
// empty Text7 and kTypeText8B for no row at all.
TEST_F(Table50DataTest, TypeTextsByCode) {
    struct Case {
        const char* row; // "" for no row
        int32_t subjectKind;
        int32_t type;
        int32_t variant;
        const char* text;
    };
    // plain: empty Text6 and Text7, Flag10 set, Text8-10 filled. named: Text6 and Text7 filled, Flag10 clear.
    const Case cases[] = {
        {"plain", 23, 1, 0, "eight"},
        {"plain", 22, 1, 0, ""}, // another subject kind: nothing, although Text8 is filled
        {"plain", 0, 6, 5, kTypeText6A},
        {"plain", 0, 6, 4, kTypeText6B},
        {"plain", 0, 7, 0, kTypeText7},
        {"named", 0, 7, 0, "six"},
        {"plain", 0, 8, 0, kTypeText8A},
        {"named", 0, 8, 0, "seven"},
        {"", 0, 8, 0, kTypeText8B},
        {"plain", 0, 9, 0, kTypeText9},
        {"plain", 0, 10, 0, kTypeText10},
        {"plain", 0, 11, 0, "eight"},
        {"named", 0, 11, 0, kTypeText11},
        {"plain", 0, 12, 0, kTypeText12},
        {"plain", 0, 13, 0, kTypeText13},
        {"plain", 0, 14, 0, "nine"},
        {"named", 0, 14, 0, ""},
        {"plain", 0, 15, 0, kTypeText15},
        {"plain", 0, 16, 0, "ten"},
        {"plain", 0, 2, 0, ""},
        {"plain", 0, 17, 0, ""},
        {"plain", 0, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " type " + std::to_string(c.type));
        // An empty name stands for a null row and is not looked up.
        const Table50Data* subject = *c.row != 0 ? row(c.row) : nullptr;
        EXPECT_EQ(Table50Data::getTypeText(subject, c.subjectKind, c.type, c.variant), c.text);
    }
}

TEST_F(Table50DataTest, CellsAreReadThroughTheirColumns) {
    const Table50Data* plain = row("plain");
    EXPECT_EQ(plain->getInt3(), 3);
    EXPECT_EQ(plain->getInt5(), 5);
    EXPECT_EQ(plain->getInt19(), 19);
    EXPECT_EQ(plain->getTargetName(), "arrow");
    EXPECT_EQ(plain->getTable17Name1(), "smoke");
    EXPECT_TRUE(plain->getFlag10());
    EXPECT_FALSE(plain->getFlag13());
    EXPECT_TRUE(row("named")->getFlag13());
    EXPECT_EQ(findInTable50(String("named"), nullptr), row("named"));
}

TEST_F(Table50DataTest, AMissingColumnIsReportedOnceAndReadsZero) {
    ErrorCounter errors;
    loadFixture(50, "table50_no_int5.csv");
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(row("plain")->getInt5(), 0);
    // The columns after the missing one keep their own values, so its absence does not shift them.
    EXPECT_EQ(row("plain")->getInt19(), 19);
    // The count is still 1 after the reads: the report belongs to the load, and reading the
    // missing cell adds none.
    EXPECT_EQ(errors.count(), 1);
}

} // namespace
} // namespace ql::test
