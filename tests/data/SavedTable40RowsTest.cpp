/*
 * Checks how a wanted number of table 40 rows is made up from a list of ids saved in the keychain,
 * followed by the table's own sorted candidates. The tests load a six-row table, put text under
 * the current environment's key in an in-memory keychain, and compare the names of the chosen rows
 * in order. The key carries the environment's name, so the environment has to be set before the
 * key is asked for or an entry is saved.
 */
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "ListRowsTestSupport.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/SavedTable40Rows.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql::test {
namespace {

// Candidates: e1 (2), e5 (2, after e1), e0 (5). e2 has another kind, e3 a set Flag1, e4 a sort value of 0.
const char* const kTable40 = "Name,Flag1,Kind,Text1,Text2,Int1,Int2,Text3,Flag2,Flag3\n"
                             "String,Boolean,Int,String,String,Int,Int,String,Boolean,Boolean\n"
                             "e0,,3,,,5,0,,,\n"
                             "e1,FALSE,3,,,2,0,,,\n"
                             "e2,,4,,,1,0,,,\n"
                             "e3,TRUE,3,,,1,0,,,\n"
                             "e4,,3,,,0,0,,,\n"
                             "e5,,3,,,2,0,,,\n";

// The keychain and the environment are set through free functions and would outlast a test, so
// TearDown undoes both. The keychain must be unset before the fixture goes, because the pointer
// handed over is to the fixture's own member.
class SavedTable40RowsTest : public ListRowsTest {
protected:
    void SetUp() override {
        ListRowsTest::SetUp();
        setKeychain(&keychain_);
        setSavedIdEnvironment(String("production"));
    }
    void TearDown() override {
        setSavedIdEnvironment(String());
        setKeychain(nullptr);
        ListRowsTest::TearDown();
    }
    // Joins the names with single spaces, so one string comparison checks order, count and repeats
    // together. An empty list gives the empty text.
    static std::string names(const Array<GameData*>& rows) {
        std::string out;
        for (GameData* row : rows) {
            if (!out.empty()) {
                out += ' ';
            }
            out += row->getName().c_str();
        }
        return out;
    }
    MemoryKeychain keychain_;
};

TEST_F(SavedTable40RowsTest, CandidatesAreSortedStablyBySortValue) {
    ASSERT_TRUE(load({{"data/table40.csv", kTable40}}));
    Array<GameData*> list;
    collectTable40Candidates(list);
    // In file order the candidates are e0 (5), e1 (2), e5 (2). The tie at 2 has to keep e1 ahead
    // of e5, which an unstable sort need not do.
    EXPECT_EQ(names(list), "e1 e5 e0");
}

TEST_F(SavedTable40RowsTest, SavedRowsComeFirstThenTheCandidates) {
    ASSERT_TRUE(load({{"data/table40.csv", kTable40}}));
    GameData* other = DataTables::getRow(4, 0);
    ASSERT_NE(other, nullptr);
    const std::string otherId = std::to_string(other->getGlobalId());
    const std::string otherName = other->getName().c_str();
    struct Case {
        std::string saved; // nullopt-like: "-" leaves the entry absent
        int wanted;
        std::string expected;
    };
    // Small saved numbers are row indexes in table 40. For "5,1" with 3 wanted, e5 and e1 come
    // from the list, the candidates e1 and e5 are passed over as already held, and e0 fills the
    // last place. In the list of bad pieces, "3a" must not be read as 3, and only the final 1
    // names a row.
    const Case cases[] = {
        {"-", 10, "e1 e5 e0"},
        {"", 2, "e1 e5"},
        {"2,4", 10, "e4 e1 e5 e0"},          // e2 is of another kind
        {"0", 2, "e0 e1"},                   // stops at the wanted count
        {"5,1", 3, "e5 e1 e0"},              // candidates already held are not taken again
        {"4,4", 3, "e4 e4 e1"},              // saved ids are taken as they come
        {otherId + ",1", 2, otherName + " e1"}, // a GlobalId of another table is taken as it is
        {"x,,3a,99999999,-7,1", 2, "e1 e5"}, // pieces that name nothing are skipped
        {"0,1", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // One keychain serves the whole loop, so each case has to overwrite or delete the entry,
        // or it would see the list of the case before.
        if (c.saved == "-") {
            deleteKeychainEntry(savedTable40RowsKey());
        } else {
            ASSERT_TRUE(writeKeychainEntry(savedTable40RowsKey(), String(c.saved.c_str())));
        }
        Array<GameData*> result;
        selectSavedTable40Rows(result, c.wanted);
        EXPECT_EQ(names(result), c.expected);
    }
}

TEST_F(SavedTable40RowsTest, SavedIdsRoundTripThroughTheKeychain) {
    ASSERT_TRUE(load({{"data/table40.csv", kTable40}}));
    Array<int32_t> ids;
    // The ids are saved in an order that neither the file nor the sort would give, so "e5 e0" can
    // only come from the list. Four rows are wanted, but only e1 is left to add.
    ids.add(5);
    ids.add(0);
    ASSERT_TRUE(saveTable40RowIds(ids));
    Array<GameData*> result;
    selectSavedTable40Rows(result, 4);
    EXPECT_EQ(names(result), "e5 e0 e1");
}

// Each environment keeps its own list under the prefix and its name; without an environment nothing is read
// or saved.
TEST_F(SavedTable40RowsTest, TheSavedListIsTheCurrentEnvironments) {
    EXPECT_EQ(savedTable40RowsKey().view(), "saved_table40_rows_production");
    ASSERT_TRUE(writeKeychainEntry(String("saved_table40_rows_production"), String("4,1")));
    ASSERT_TRUE(writeKeychainEntry(String("saved_table40_rows_staging"), String("7")));
    struct Case {
        const char* environment;
        std::vector<int32_t> ids;
    };
    for (const Case& c : {Case{"production", {4, 1}}, Case{"staging", {7}}, Case{"test", {}}, Case{"", {}}}) {
        setSavedIdEnvironment(String(c.environment));
        Array<int32_t> ids;
        loadSavedIdList(ids);
        std::vector<int32_t> got;
        for (int i = 0; i < ids.count(); ++i) got.push_back(ids.at(i));
        EXPECT_EQ(got, c.ids) << c.environment;
    }
    Array<int32_t> one;
    one.add(3);
    // The refusal is reported by the return value. The same list is accepted once an environment
    // is named, and is stored as plain decimal text.
    EXPECT_FALSE(saveTable40RowIds(one)); // no environment
    setSavedIdEnvironment(String("test"));
    ASSERT_TRUE(saveTable40RowIds(one));
    EXPECT_EQ(readKeychainEntry(String("saved_table40_rows_test")).view(), "3");
}

// No table is loaded here, so the indexes 0 and 1 name nothing and there are no candidates to fill
// the three places.
TEST_F(SavedTable40RowsTest, WithoutTheTableOnlySavedGlobalIdsCount) {
    ASSERT_TRUE(writeKeychainEntry(savedTable40RowsKey(), String("0,1")));
    Array<GameData*> result;
    selectSavedTable40Rows(result, 3);
    EXPECT_TRUE(result.isEmpty());
}

} // namespace
} // namespace ql::test
