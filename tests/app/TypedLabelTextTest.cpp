// A label's text by its type: the sources of types 1 to 5, the refused type 0 and rows of the wrong table.
#include "ui/TypedLabelText.h"

#include <gtest/gtest.h>

#include <string>

#include "AppFixtures.h"
#include "LogCapture.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {
namespace {

// Checks which text each label type yields from sample rows of tables 15 and 21, and when none is
// given. A table of cases drives setTypedLabelText through a recording callback, so a refused case
// shows as a callback that was not run. The second test calls typedLabelText directly with a text
// maker installed, which is shared state it has to clear again.
class TypedLabelTextTest : public test::AppSampleDataTest {};

TEST_F(TypedLabelTextTest, EachTypeSetsItsSourcesTextAndTypeZeroIsReported) {
    const GameData* mapRow = DataTables::findInTable(String("meadow_map"), 15, nullptr);
    const GameData* packRow = DataTables::findInTable(String("starter_pack"), 21, nullptr);
    ASSERT_NE(mapRow, nullptr);
    ASSERT_NE(packRow, nullptr);
    const std::string mapText = localized(String("TID_MAP_MEADOW")).c_str();
    int extraObject = 0;
    struct Case {
        const char* name;
        int type;
        const GameData* row;
        bool set;
        std::string text;
        // True where the callback's second argument must be the extra object's address; for the
        // other types that set a text it must be null.
        bool extraHanded;
    };
    const Case cases[] = {
        {"table-15 name", 1, mapRow, true, "meadow_map", false},
        {"table-15 name of a table-21 row", 1, packRow, false, "", false},
        {"row text", 2, mapRow, true, mapText, false},
        {"row text without a key: the name", 2, packRow, true, "starter_pack", false},
        {"row text without a row", 2, nullptr, false, "", false},
        {"table-21 text", 3, packRow, true, "starter_pack", false},
        {"table-21 text of a table-15 row", 3, mapRow, false, "", false},
        {"fixed text", 4, nullptr, true, typed_label::kFixedLabelText, false},
        {"empty with the extra object", 5, mapRow, true, "", true},
        {"type 0", 0, mapRow, false, "", false},
        {"unknown type", 6, mapRow, false, "", false},
    };
    for (const Case& c : cases) {
        bool called = false;
        // Type 5 expects an empty text, so starting from a non-empty one shows that the callback
        // really stored it.
        std::string text = "(untouched)";
        const void* extra = nullptr;
        bool set = false;
        const int errors = test::errorsDuring([&] {
            set = setTypedLabelText(
                [&](const String& t, const void* e) {
                    called = true;
                    text = t.c_str();
                    extra = e;
                },
                c.type, c.row, &extraObject);
        });
        EXPECT_EQ(set, c.set) << c.name;
        EXPECT_EQ(called, c.set) << c.name;
        if (c.set) {
            EXPECT_EQ(text, c.text) << c.name;
            EXPECT_EQ(extra, c.extraHanded ? &extraObject : nullptr) << c.name;
        }
        // Type 0 logs exactly one error; unknown type 6, a missing row and a row of the wrong
        // table return false without one.
        EXPECT_EQ(errors, c.type == 0 ? 1 : 0) << c.name;
    }
}

TEST_F(TypedLabelTextTest, TheShellsMakerGivesTheTextOfATable21Row) {
    const GameData* packRow = DataTables::findInTable(String("starter_pack"), 21, nullptr);
    ASSERT_NE(packRow, nullptr);
    setTable21TextMaker([](const GameData& row) { return String("pack: ") + row.getName(); });
    String text;
    EXPECT_TRUE(typedLabelText(typed_label::kTable21Text, packRow, text));
    // Cleared because the maker would stay installed: the first test expects type 3 to give plain
    // "starter_pack", not "pack: starter_pack".
    setTable21TextMaker(nullptr);
    EXPECT_STREQ(text.c_str(), "pack: starter_pack");
}

} // namespace
} // namespace ql
