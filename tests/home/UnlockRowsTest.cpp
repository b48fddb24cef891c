#include "home/UnlockRows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

std::string readSample(int table) {
    std::ifstream in(test::sourceDir() + "/content/data/table" + std::to_string(table) + ".csv");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void loadTable(int n, const std::string& text) {
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table.csv")));
    DataTables::createTable(payload->section(), n, payload);
}

// The sample tables 52 and 23 with rows of their own behind the sample rows; the sample tables are put
// back afterwards.
//   52: Name,Flag1,Clip,ClipExport,Flag2,Flag3,Flag4(hidden),Flag5,Int1(group),Character,Item,Table53Rows,
//       Sound,Keyword1,Keyword2(kind),Keyword3
class UnlockRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        loadTable(52, readSample(52) +
                          "u_knight_a,,,,,,,,0,knight,,main_archer,,None,Rare,None\n"
                          "u_knight_hidden,,,,,,TRUE,,0,knight,,,,None,Rare,None\n"
                          "u_knight_g4,,,,,,,,4,knight,,,,None,Epic,None\n"
                          "u_free,,,,,,,,-1,,,,,None,Common,None\n"
                          "u_default,TRUE,,,,,,,-1,,,,,None,Common,None\n"
                          "u_default_silver,TRUE,,,,,,,-1,,,,,None,Silver,None\n"
                          "u_group7,,,,,,,,7,,,,,None,Common,None\n");
        loadTable(23, readSample(23) +
                          "knight_charge_b,knight,,Kind030,4,Common,,,,,,,,,,,,,,,,,,1,\n"
                          "knight_charge_c,knight,,Kind030,4,Common,,,,,,,,,,,,,,,,,,1,\n"
                          "knight_guard,knight,,Kind030,5,Common,,,,,,,,,,,,,,,,,,1,\n"
                          "names_row,knight,,Kind030,9,Common,,,,,,,archer; knight;;mage ;nobody,,,,,,,,,,,,\n");
        DataTables::resolveReferences();
    }
    void TearDown() override {
        // A fresh load of the whole sample set (a table reloaded in place keeps its row count).
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    }
    static std::vector<std::string> names(const std::vector<const GameData*>& rows) {
        std::vector<std::string> out;
        for (const GameData* row : rows) {
            out.push_back(row != nullptr ? row->getName().c_str() : "(null)");
        }
        return out;
    }
    using Names = std::vector<std::string>;
};

TEST_F(UnlockRowsTest, CollectionsFilterByGroupLinkKindAndVisibility) {
    const GameData* knight = home_fixture::named(16, "knight");
    const GameData* archer = home_fixture::named(16, "archer");
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(home_fixture::named(52, "u_group7"), nullptr);
    struct Case {
        const char* what;
        std::function<void(std::vector<const GameData*>&)> collect;
        Names expected;
    } cases[] = {
        {"of main_archer", [](auto& l) { unlockRowsOfGroup(l, home_fixture::named(53, "main_archer")); },
         {"category_archer", "u_knight_a"}},
        {"of entry_plain", [](auto& l) { unlockRowsOfGroup(l, home_fixture::named(53, "entry_plain")); }, {"category_archer"}},
        {"of a row of another table", [&](auto& l) { unlockRowsOfGroup(l, archer); }, {}},
        {"knight, nothing held", [&](auto& l) { unlockRowsForLinkedRow(l, knight, {}); }, {"u_knight_a"}},
        {"knight, group 4 held", [&](auto& l) { unlockRowsForLinkedRow(l, knight, {4}); }, {"u_knight_a", "u_knight_g4"}},
        {"linked to nothing", [&](auto& l) { unlockRowsForLinkedRow(l, nullptr, {4}); }, {}},
        {"unlinked, nothing held", [](auto& l) { unlockRowsUnlinked(l, {}); }, {"u_free", "u_default_silver"}},
        {"unlinked, 0 and 7 held", [](auto& l) { unlockRowsUnlinked(l, {0, 7}); },
         {"category_plain", "u_free", "u_default_silver", "u_group7"}},
        {"knight's rare", [&](auto& l) { unlockRowsByKind(l, knight, 2); }, {"u_knight_a"}},
        {"knight's epic", [&](auto& l) { unlockRowsByKind(l, knight, 3); }, {"u_knight_g4"}},
        {"unlinked common", [](auto& l) { unlockRowsByKind(l, nullptr, 1); }, {"u_free", "u_default", "u_group7"}},
    };
    for (const Case& c : cases) {
        std::vector<const GameData*> list = {archer}; // the collections append
        c.collect(list);
        Names expected = {"archer"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(names(list), expected) << c.what;
    }
    EXPECT_EQ(findUnlockRow(2, knight), home_fixture::named(52, "u_knight_a"));
    EXPECT_EQ(findUnlockRow(1, archer), home_fixture::named(52, "category_archer"));
    EXPECT_EQ(findUnlockRow(2, archer), nullptr);
    EXPECT_EQ(findUnlockRow(6, nullptr), nullptr);
}

TEST_F(UnlockRowsTest, VariantsCountOnlyWhatThePlayerHoldsUnlessAll) {
    PlayerState player;
    const GameData* knight = home_fixture::named(16, "knight");
    const GameData* first = home_fixture::named(23, "knight_charge");
    const GameData* second = home_fixture::named(23, "knight_charge_b");
    const GameData* third = home_fixture::named(23, "knight_charge_c");
    ASSERT_NE(third, nullptr);
    player.setListValue(0, second, 1, 0);
    player.setListValue(0, third, 2, 0);
    EXPECT_EQ(variantIndex(player, third, true), 2);
    EXPECT_EQ(variantIndex(player, third, false), 1);
    EXPECT_EQ(variantIndex(player, second, false), 0);
    for (const GameData* missing : {first, home_fixture::named(16, "knight"), static_cast<const GameData*>(nullptr)}) {
        int32_t index = -1;
        EXPECT_EQ(test::errorsDuring([&] { index = variantIndex(player, missing, false); }), 1);
        EXPECT_EQ(index, 0);
    }
    EXPECT_EQ(nthVariant(player, 4, knight, 0), second);
    EXPECT_EQ(nthVariant(player, 4, knight, 1), third);
    EXPECT_EQ(nthVariant(player, 4, knight, 2), nullptr);
    EXPECT_EQ(nthVariant(player, 4, knight, -1), nullptr);
    EXPECT_EQ(nthVariant(player, 5, knight, 0), nullptr) << "the guard is not held";
    EXPECT_EQ(nthVariant(player, 4, home_fixture::named(16, "archer"), 0), nullptr);
}

TEST_F(UnlockRowsTest, ANameListGivesItsCharactersInTextOrder) {
    const GameData* row = home_fixture::named(23, "names_row");
    ASSERT_NE(row, nullptr);
    std::vector<const GameData*> rows;
    EXPECT_EQ(test::errorsDuring([&] { rows = rowsFromNameList(row, String("Text1")); }), 1) << "nobody";
    EXPECT_EQ(names(rows), (Names{"archer", "knight", "mage"}));
    EXPECT_TRUE(rowsFromNameList(row, String("NoSuchColumn")).empty());
    EXPECT_TRUE(rowsFromNameList(nullptr, String("Text1")).empty());
    EXPECT_TRUE(rowsFromNameText(String(";;"), nullptr).empty());
    std::string many;
    for (int i = 0; i < kMaxNameListNames + 10; ++i) {
        many += "archer;";
    }
    EXPECT_EQ(test::errorsDuring([&] { rows = rowsFromNameText(String(many.c_str()), nullptr); }), 1);
    EXPECT_EQ(rows.size(), static_cast<size_t>(kMaxNameListNames));
}

TEST(ProfileRangesTest, TheCountFallsIntoTheEntryOfItsRange) {
    HomeModel model;
    auto add = [&](int32_t id, int32_t width) {
        auto entry = std::make_unique<ProfileEntry>(id);
        entry->width = width;
        ProfileEntry* raw = entry.get();
        model.addProfileEntry(std::move(entry));
        return raw;
    };
    EXPECT_EQ(profileEntryForCount(model), nullptr) << "no entry 20";
    // Arrival order differs from id order: 22 covers 10..14, 20 covers 0..9, 25 covers 15..44.
    ProfileEntry* e22 = add(22, 5);
    ProfileEntry* e20 = add(20, 10);
    add(23, 0); // no range
    ProfileEntry* e25 = add(25, 30);
    add(30, 100); // outside the ids
    e20->values = {7, 8};
    const struct {
        int32_t count;
        ProfileEntry* expected;
    } cases[] = {{0, e20}, {9, e20}, {10, e22}, {14, e22}, {15, e25}, {44, e25}, {45, nullptr}, {-1, nullptr},
                 {INT32_MAX, nullptr}};
    for (const auto& c : cases) {
        e20->count = c.count;
        EXPECT_EQ(profileEntryForCount(model), c.expected) << c.count;
    }
    EXPECT_EQ(profileValueAt(model, 1), 8);
    EXPECT_EQ(profileValueAt(model, 2), 0);
    EXPECT_EQ(profileValueAt(model, -1), 0);
}

} // namespace
} // namespace ql
