/*
 * Applies JSON documents of named values to table cells and checks which cells change. A map ties
 * each name to a row and column; the document's set number, added to the map's base, picks the
 * element within that row, and the call returns how many values were written. The remaining tests
 * cover two helpers for JSON arrays: one collects strings into a list of names, the other tests
 * whether an array holds the current value stored in the keychain.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EffectRowsTestSupport.h"
#include "LogCapture.h"
#include "data/DataOverrides.h"
#include "data/DataOverridesTexts.h"
#include "data/DataRowMap.h"
#include "data/KeychainFlags.h"
#include "data/RowList.h"
#include "data/rows/Table04Data.h"
#include "json/JsonParser.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql::test {
namespace {

// The sound table of the effect fixtures, with two cells registered in an enabled map: the MinVolume of
// "steps" (three lines) and the key text of "click" (one line).
class DataOverridesTest : public EffectRowsTest {
protected:
    // Rows must be loaded and found before they can be registered, since a DataRowRef is built
    // from the row pointer. A failed ASSERT in here makes the test framework skip the test body,
    // so the tests can use steps and click without checking them.
    void SetUp() override {
        EffectRowsTest::SetUp();
        loadFixture(4, "table04.csv");
        DataTables::resolveReferences();
        steps = find<Table04Data>(4, "steps");
        click = find<Table04Data>(4, "click");
        ASSERT_NE(steps, nullptr);
        ASSERT_NE(click, nullptr);
        // Indexes are looked up by column name, so the fixture's columns may move. Both rows
        // belong to table 4, so the indexes taken through steps hold for click too.
        const int minVolume = steps->getCsvTable()->getColumnIndex("MinVolume");
        const int key = steps->getCsvTable()->getColumnIndex("Key");
        ASSERT_TRUE(map.add("steps.volume", DataRowRef(steps, minVolume)));
        ASSERT_TRUE(map.add("click.key", DataRowRef(click, key)));
        // Without this switch a document is accepted but writes nothing.
        map.setEnabled(true);
    }

    // The values are inserted as raw JSON, which lets a test pass malformed elements. document(1,
    // V) gives {"set":1,"values":[V]}.
    static std::string document(int set, const std::string& values) {
        return R"({"set":)" + std::to_string(set) + R"(,"values":[)" + values + "]}";
    }

    DataRowMap map;
    Table04Data* steps = nullptr;
    Table04Data* click = nullptr;
};

TEST_F(DataOverridesTest, NamedCellsTakeTheirValuesOnTheSetsElement) {
    const std::string text = document(1, R"({"name":"steps.volume","value":"77"})");
    // The base has not been set yet, so set 1 selects element 1: the second line becomes 77 and
    // the first keeps 50.
    EXPECT_EQ(applyDataOverrides(map, String(text.c_str())), 1);
    EXPECT_EQ(steps->getMinVolume(0), 50);
    EXPECT_EQ(steps->getMinVolume(1), 77);

    // Here -1 + 1 = 0, the single line click has; with the earlier base, set 1 would lie past its
    // end.
    map.setBase(-1); // element = base + set
    const std::string key = document(1, R"({"name":"click.key","value":"ui_tap"})");
    EXPECT_EQ(applyDataOverrides(map, String(key.c_str())), 1);
    EXPECT_EQ(click->getText1(), "ui_tap");
}

TEST_F(DataOverridesTest, BadDocumentsAndElementsChangeNothing) {
    struct Case {
        const char* what;
        std::string text;
    };
    // 4294967297 is 2^32 + 1: cut to 32 bits it would be 1, a real line of steps, so it has to be
    // refused before narrowing. Steps has elements 0 to 2, which makes 3 the first one past the
    // end.
    const Case cases[] = {
        {"not JSON", "{\"set\":"},
        {"not an object", "[1]"},
        {"set beyond 32 bits", R"({"set":4294967297,"values":[{"name":"steps.volume","value":"9"}]})"},
        {"element past the row's lines", document(3, R"({"name":"steps.volume","value":"9"})")},
        {"element before the row", document(-1, R"({"name":"steps.volume","value":"9"})")},
        {"unknown name", document(0, R"({"name":"rare.volume","value":"9"})")},
        {"value not a string", document(0, R"({"name":"steps.volume","value":9})")},
        {"element not an object", document(0, R"("steps.volume")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(applyDataOverrides(map, String(c.text.c_str())), 0);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(steps->getMinVolume(0), 50);
        // The row after steps starts with rare (MinVolume 66): a value past steps' lines must not land there.
        EXPECT_EQ(find<Table04Data>(4, "rare")->getMinVolume(0), 66);
    }
}

TEST_F(DataOverridesTest, SwitchOffAppliesNothing) {
    map.setEnabled(false);
    // Set 0 and the name are both valid, so the switch alone keeps the value from being written.
    const std::string text = document(0, R"({"name":"steps.volume","value":"1"})");
    EXPECT_EQ(applyDataOverrides(map, String(text.c_str())), 0);
    EXPECT_EQ(steps->getMinVolume(0), 50);
}

TEST_F(DataOverridesTest, RegistrationsAreUniqueAndDoNotOutliveTheirRows) {
    // A name that is already taken is refused with one error, and the first registration stays in
    // force.
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(map.add("steps.volume", DataRowRef(click, 0))); }), 1);
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(map.add("", DataRowRef(click, 0))); }), 1);
    // Names are matched with regard to case.
    EXPECT_EQ(map.find("steps.Volume"), nullptr);

    DataTables::unloadAll();
    // The registration stays in the map after the rows are gone, but its row reads as null and a
    // write returns false instead of touching freed memory.
    const DataRowRef* ref = map.find("steps.volume");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->getRow(), nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ref->setValue("5", 0, 0));
    ::testing::internal::GetCapturedStdout();
}

TEST(RowListTest, AddByNameKeepsOrderArgumentsAndSelection) {
    std::unique_ptr<JsonNode> array(parseJson(String(R"(["a", 3, "b", "a", null])")));
    ASSERT_TRUE(array && array->isArray());
    // The cast relies on the isArray check just above.
    const JsonArray& names = static_cast<const JsonArray&>(*array);

    RowList all;
    EXPECT_EQ(all.getSelection(), -1);
    ::testing::internal::CaptureStdout();
    // The number 3 and the null are passed over, which leaves "a", "b", "a". The 7 is stored as
    // the argument of each added name.
    EXPECT_EQ(forEachArrayString(names, 7, all), 3);
    RowList unique;
    // With the last argument true a repeated name is dropped, so the second "a" is neither added
    // nor counted.
    EXPECT_EQ(forEachArrayString(names, 8, unique, true), 2);
    ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(all.count(), 3);
    EXPECT_EQ(all.nameAt(2), "a");
    EXPECT_EQ(all.argumentAt(1), 7);
    // An empty list has selection -1; adding names moved it to the first one.
    EXPECT_EQ(all.getSelection(), 0);
    EXPECT_EQ(unique.count(), 2);
    EXPECT_TRUE(unique.contains("b"));
    EXPECT_FALSE(unique.contains("c"));
    // An index past the end selects the last name, here index 1 of two.
    unique.select(9);
    EXPECT_EQ(unique.getSelection(), 1);
    EXPECT_EQ(unique.nameAt(5), "");
}

// The current value comes from the keychain (a memory store here), with a default when absent.
class CurrentValueTest : public ::testing::Test {
protected:
    void SetUp() override { setKeychain(&keychain); }
    // Withdraws the pointer before the keychain member is destroyed.
    void TearDown() override { setKeychain(nullptr); }
    MemoryKeychain keychain;
};

TEST_F(CurrentValueTest, ArrayMembershipFollowsTheKeychainValue) {
    struct Case {
        const char* stored; // null: no entry
        const char* document;
        bool expected;
    };
    // Matching ignores case, and "*" matches any value. A plain string in place of the array, or
    // no such field, gives false even when the text would match.
    const Case cases[] = {
        {nullptr, R"({"environments":["LIVE"]})", true}, // the default value
        {nullptr, R"({"environments":["staging"]})", false},
        {"staging", R"({"environments":["live","Staging"]})", true},
        {"staging", R"({"environments":["live"]})", false},
        {"staging", R"({"environments":["*"]})", true},
        {"staging", R"({"environments":"staging"})", false},
        {"staging", R"({})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // The keychain lives through the whole loop, so an entry from an earlier case would
        // otherwise hide the default.
        deleteKeychainEntry(data_override_texts::kCurrentValueName);
        if (c.stored != nullptr) {
            ASSERT_TRUE(writeKeychainEntry(data_override_texts::kCurrentValueName, c.stored));
        }
        std::unique_ptr<JsonObject> holder(parseJsonObject(String(c.document)));
        ASSERT_NE(holder, nullptr);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(arrayHasCurrentValue(*holder), c.expected);
        // Naming "environments" must give the same answer as leaving the name out, as that is the
        // field used by default.
        EXPECT_EQ(arrayHasCurrentValue(*holder, "environments"), c.expected);
        ::testing::internal::GetCapturedStdout();
    }
    std::unique_ptr<JsonObject> platforms(parseJsonObject(String(R"({"p":["ios","Linux"]})")));
    EXPECT_TRUE(arrayHasStoredValue(*platforms, "p"));
    EXPECT_FALSE(arrayHasStoredValue(*platforms, "q"));
}

} // namespace
} // namespace ql::test
