/*
 * Checks the lookup, collection and ordering helpers for rows of table 52, plus the kind reported
 * for item and choice rows. The sample tables are loaded once for the suite, and the tests fetch
 * rows from them by table number and name. The ordering tests go from single comparisons to full
 * sorts over lists with null entries, first with the plain order and then with a preferred linked
 * row. Where two linked variants are needed, the test builds them as local objects of table 52.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "home/Table52Variants.h"

namespace ql {
namespace {

class Table52VariantsTest : public ::testing::Test {
protected:
    // The expectations compare row pointers, so a lookup has to return the loaded row itself and
    // not an equal copy.
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
};

TEST_F(Table52VariantsTest, LookupsOverTheSampleRows) {
    const GameData* archer = home_fixture::named(16, "archer");
    const GameData* withCharacter = home_fixture::named(52, "category_archer");
    const GameData* plain = home_fixture::named(52, "category_plain");
    ASSERT_NE(withCharacter, nullptr);
    // Without this check a missing plain row would let the kind 3 lookup below pass by returning
    // nothing.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(table52LinkedRow(withCharacter), archer);
    EXPECT_EQ(table52LinkedRow(plain), nullptr);
    EXPECT_EQ(table52LinkedRow(archer), nullptr) << "a row of another table";
    EXPECT_TRUE(table52IsListed(withCharacter, home_fixture::named(53, "main_archer")));
    EXPECT_FALSE(table52IsListed(plain, home_fixture::named(53, "main_archer")));
    EXPECT_FALSE(table52IsListed(withCharacter, nullptr));
    // No row linked to a character has the second flag: the default variant (first flag, no linked row).
    EXPECT_EQ(findTable52VariantByLinkedRow(archer), home_fixture::named(52, "result_look"));
    EXPECT_EQ(findTable52VariantOfKind(5, nullptr), home_fixture::named(52, "result_stand"))
        << "the kind's generic row (first flag, no linked row)";
    EXPECT_EQ(findTable52VariantOfKind(3, nullptr), plain) << "none of the kind: the first variant without a linked row";

    std::vector<const GameData*> all;
    collectTable52Variants(nullptr, all);
    EXPECT_EQ(all.size(), 5u) << "none names an item";
    std::vector<const GameData*> usable;
    // With the same null argument the first collection yields five rows and this one none, so the
    // two are not interchangeable.
    collectUsableTable52Variants(nullptr, usable);
    EXPECT_TRUE(usable.empty());
}

TEST_F(Table52VariantsTest, OrderPutsLinkedVariantsFirst) {
    const GameData* withCharacter = home_fixture::named(52, "category_archer");
    const GameData* plain = home_fixture::named(52, "category_plain");
    EXPECT_TRUE(compareTable52Variants(withCharacter, plain));
    EXPECT_FALSE(compareTable52Variants(plain, withCharacter));
    // std::sort requires a strict order; a comparison that held for a row against itself would
    // make the sort undefined.
    EXPECT_FALSE(compareTable52Variants(plain, plain)) << "strict";
    EXPECT_TRUE(compareTable52Variants(plain, nullptr)) << "rows before nothing";
    // The list starts in the exact reverse of the expected order, so a sort that moves nothing
    // fails.
    std::vector<const GameData*> list = {nullptr, plain, withCharacter};
    std::sort(list.begin(), list.end(), compareTable52Variants);
    EXPECT_EQ(list, (std::vector<const GameData*>{withCharacter, plain, nullptr}));
}

} // namespace
} // namespace ql

#include "data/rows/Table52Data.h"

namespace ql {
namespace {

// A screen's variant list puts the variants linked to its preferred row first, whatever the rarity order
// of the linked rows says; entries without a variant go last.
TEST_F(Table52VariantsTest, PreferredRowVariantsComeFirst) {
    GameData* archer = const_cast<GameData*>(home_fixture::named(16, "archer"));
    GameData* knight = const_cast<GameData*>(home_fixture::named(16, "knight"));
    const GameData* plain = home_fixture::named(52, "category_plain");
    ASSERT_NE(knight, nullptr);
    // Two variants linked to different characters, so that both the rarity order and the
    // preference have something to decide. The lists hold plain pointers to these locals.
    Table52Data ofArcher(DataTables::getTable(52));
    ofArcher.character.set(archer, true);
    Table52Data ofKnight(DataTables::getTable(52));
    ofKnight.character.set(knight, true);
    // The expected order is read from the comparison itself, so the cases hold whichever character
    // ranks first. The assertion matters: if both directions gave the same answer, byRarity would
    // mean nothing.
    const bool archerFirst = compareTable52Variants(&ofArcher, &ofKnight);
    ASSERT_NE(archerFirst, compareTable52Variants(&ofKnight, &ofArcher)) << "the rarity order tells them apart";
    const GameData* byRarity = archerFirst ? &ofArcher : &ofKnight;
    const GameData* second = archerFirst ? &ofKnight : &ofArcher;
    const struct {
        const GameData* preferred;
        std::vector<const GameData*> order;
    } cases[] = {
        {nullptr, {byRarity, second, plain, nullptr}},
        {archer, {&ofArcher, &ofKnight, plain, nullptr}},
        {knight, {&ofKnight, &ofArcher, plain, nullptr}},
        {plain, {byRarity, second, plain, nullptr}}, // a preferred row no variant links to
    };
    for (const auto& c : cases) {
        // Each case starts from the reverse of the rarity order. If the archer ranks first, the
        // list is nothing, plain, ofKnight, ofArcher; preferring the knight must then give
        // ofKnight, ofArcher, plain, nothing.
        std::vector<const GameData*> list = {nullptr, plain, second, byRarity};
        sortTable52Variants(list, c.preferred);
        EXPECT_EQ(list, c.order) << (c.preferred != nullptr ? c.preferred->getName().c_str() : "none");
    }
    EXPECT_FALSE(compareTable52VariantsPreferring(&ofArcher, &ofArcher, archer)) << "strict";
    EXPECT_FALSE(compareTable52VariantsPreferring(nullptr, plain, archer));
}

} // namespace
} // namespace ql

#include "data/rows/ItemChoiceRows.h"

namespace ql {
namespace {

// Two results mean different things here: 0 is an item or choice row without a kind, -1 is a row
// of another table or no row at all.
TEST_F(Table52VariantsTest, TheKindOfItemAndChoiceRows) {
    const struct {
        int table;
        const char* row;
        int32_t kind;
    } cases[] = {
        {29, "sword", 2},             // the item's kind column
        {29, "bow", 0},               // no kind
        {52, "category_archer", 1},   // the choice's category (Common)
        {52, "category_plain", 0},    // category None
        {16, "archer", -1},           // neither an item nor a choice row
    };
    for (const auto& c : cases) {
        const GameData* row = home_fixture::named(c.table, c.row);
        // A misspelt name would give a null row, whose kind is also -1, and the archer case would
        // pass without testing anything.
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(getRowKindByVariant(row), c.kind) << c.row;
    }
    EXPECT_EQ(getRowKindByVariant(nullptr), -1);
}

} // namespace
} // namespace ql
