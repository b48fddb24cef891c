#include <gtest/gtest.h>

#include "EntryRowsTestSupport.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/CsvTable.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"

namespace ql::test {
namespace {

// Items: sword (a partner, another item, a table-57 list over three lines, two keywords), shield (a list
// whose first line is empty), orphan (no partner, an unknown item).
std::string itemFile() {
    return csvFor(Table29Data::sColumns,
                  {{"sword",
                    {{"Text1", "a1"}, {"Text2", "a2"}, {"Text3", "a3"}, {"Text4", "a4"}, {"Text5", "a5"},
                     {"Ref1", "sword"}, {"Ref2", "shield"}, {"Ref5", "spark"}, {"Keywords", " Attack | Special "},
                     {"Text6", "s1"}, {"Int7", "7"}}},
                   {"", {{"Ref5", "nowhere"}}},
                   {"", {{"Ref5", "cached_114"}}},
                   {"shield", {{"Ref1", "shield"}, {"Ref3", "sword"}, {"Keywords", "Defense|Bogus"}}},
                   {"", {{"Ref5", "spark"}}},
                   {"orphan", {{"Ref1", "nobody"}, {"Ref4", "ghost"}, {"Keywords", "attack"}}}});
}

class Table29DataTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        RowFactory::registerRowClass<Table44Data>(44, "Table44Data");
        RowFactory::registerRowClass<Table57Data>(57, "Table57Data");
        loadText(44, csvFor(Table44Data::sColumns,
                            {{"sword", {{"Text7", "blade"}, {"Text34", "edge"}, {"Text16", "hidden"}}},
                             {"shield", {}}}));
        loadText(57, csvFor(Table57Data::sColumns,
                            {{"spark", {}}, {"ember", {}}, {"cached_114", {}}, {"cached_115", {}}}));
    }
    static Table29Data* item(const char* name) { return findInTable29(String(name), nullptr); }
};

TEST_F(Table29DataTest, ItemsResolvePartnersItemsListsAndKeywords) {
    loadText(29, itemFile());
    ErrorCounter errors;
    DataTables::resolveReferences();
    // orphan: its partner (the lookup and the item's own report) and "ghost"; sword: "nowhere".
    EXPECT_EQ(errors.count(), 4);

    Table29Data* sword = item("sword");
    Table29Data* shield = item("shield");
    Table29Data* orphan = item("orphan");
    EXPECT_EQ(sword->getPartner().get(), findInTable44(String("sword"), nullptr));
    EXPECT_EQ(sword->ref2.get(), shield);
    EXPECT_EQ(sword->ref3.get(), nullptr);
    EXPECT_EQ(shield->ref3.get(), sword);
    EXPECT_EQ(orphan->getPartner().row(), nullptr);
    EXPECT_EQ(orphan->ref4.row(), nullptr);

    EXPECT_EQ(sword->text1, "a1");
    EXPECT_EQ(sword->text4, "a4");
    EXPECT_EQ(sword->text5, "a5");
    EXPECT_EQ(sword->getString1(), "s1");
    EXPECT_EQ(sword->getInt7(), 7);

    ASSERT_EQ(sword->listedRows.count(), 3);
    EXPECT_EQ(nameOf(sword->listedRows.at(0)), "spark");
    EXPECT_EQ(sword->listedRows.rowAt(1), nullptr);
    EXPECT_EQ(nameOf(sword->listedRows.at(2)), "cached_114");
    EXPECT_TRUE(sword->listsRow(findInTable57(String("spark"), nullptr)));
    EXPECT_FALSE(sword->listsRow(findInTable57(String("ember"), nullptr)));
    EXPECT_FALSE(sword->listsRow(nullptr)); // the null entry does not count
    EXPECT_TRUE(sword->listsCachedRow114());
    EXPECT_FALSE(sword->listsCachedRow115());
    EXPECT_TRUE(shield->listedRows.isEmpty()); // the first line decides
    EXPECT_FALSE(shield->listsRow(findInTable57(String("spark"), nullptr)));

    EXPECT_EQ(sword->getKeywordMask(), 257u);
    EXPECT_TRUE(sword->hasKeyword(8));
    EXPECT_EQ(shield->getKeywordMask(), 2u);
    EXPECT_EQ(orphan->getKeywordMask(), 0u);
}

TEST_F(Table29DataTest, KeywordMasksMatchTrimmedPartsExactly) {
    struct Case {
        const char* text;
        uint32_t mask;
    };
    const Case cases[] = {
        {"", 0},           {"Attack", 1},          {"Attack|Attack", 1},   {" Attack | Special ", 257},
        {"Special|", 256}, {"|Heal||Shield", 192}, {"attack|Nothing", 0},  {"Range\t|\tSpeed", 36},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keywordMaskOf(String(c.text)), c.mask) << c.text;
    }
}

TEST_F(Table29DataTest, RenamingMovesTheItemItsPartnerAndTheRef1Cell) {
    loadText(29, itemFile());
    DataTables::resolveReferences();
    Table29Data* sword = item("sword");
    Table44Data* partner = sword->getPartner().get();
    sword->setName(String("blade"));
    EXPECT_EQ(sword->getName(), "blade");
    EXPECT_EQ(partner->getName(), "blade");
    EXPECT_EQ(sword->getCsvRow()->getStringByName("Ref1"), "blade");
    EXPECT_EQ(item("blade"), sword);
    EXPECT_EQ(findInTable44(String("blade"), nullptr), partner);

    // The pair still resolves after another pass; an item without a partner renames only itself.
    DataTables::resolveReferences();
    EXPECT_EQ(sword->getPartner().get(), partner);
    Table29Data* orphan = item("orphan");
    orphan->setName(String("stray"));
    EXPECT_EQ(item("stray"), orphan);
    EXPECT_EQ(orphan->getCsvRow()->getStringByName("Ref1"), "stray");

    // In a file without the column the cell is not made.
    loadText(29, withoutColumns(itemFile(), {"Ref1"}));
    DataTables::resolveReferences();
    Table29Data* renamed = item("orphan");
    ASSERT_NE(renamed, nullptr);
    const CsvTable* table = renamed->getCsvRow()->getTable();
    const int columns = table->getColumnCount();
    renamed->setName(String("loose"));
    EXPECT_EQ(item("loose"), renamed);
    EXPECT_EQ(table->getColumnCount(), columns);
    EXPECT_EQ(table->getColumnIndex("Ref1"), -1);
}

TEST_F(Table29DataTest, TextSettersWriteTheRecordAndReachThePartner) {
    loadText(29, itemFile());
    DataTables::resolveReferences();
    Table29Data* sword = item("sword");
    sword->setText1(String("b1"));
    sword->setText5(String("b5"));
    EXPECT_EQ(sword->text1, "b1");
    EXPECT_EQ(sword->getCsvRow()->getStringByName("Text5"), "b5");
    DataTables::resolveReferences();
    EXPECT_EQ(sword->text1, "b1");
    EXPECT_EQ(sword->text5, "b5");

    Table44Data* partner = sword->getPartner().get();
    EXPECT_TRUE(sword->isPartnerText(String("blade")));  // Text7
    EXPECT_TRUE(sword->isPartnerText(String("edge")));   // Text34
    EXPECT_FALSE(sword->isPartnerText(String("hidden"))); // Text16 is not among the tested texts
    sword->setPartnerText7(String("sabre"));
    sword->setPartnerText60(String("last"));
    sword->setPartnerFlag4(true);
    EXPECT_EQ(partner->getText7(), "sabre");
    EXPECT_EQ(partner->getText60(), "last");
    EXPECT_TRUE(partner->getCsvRow()->getBoolByName("Flag4"));
    EXPECT_TRUE(sword->isPartnerText(String("sabre")));
    EXPECT_FALSE(sword->isPartnerText(String("blade")));

    Table29Data* orphan = item("orphan");
    orphan->setPartnerText7(String("x")); // no partner: nothing happens
    EXPECT_FALSE(orphan->isPartnerText(String("")));
}

TEST_F(Table29DataTest, SetText5AddsItsColumnAndReloadsKeepEmptiedReferences) {
    loadText(29, csvFor(Table29Data::sColumns, {{"sword", {{"Ref1", "sword"}, {"Ref2", "sword"}, {"Ref5", "spark"},
                                                           {"Keywords", "Heal"}}}}));
    DataTables::resolveReferences();
    Table29Data* sword = item("sword");
    EXPECT_EQ(sword->text5, "");
    sword->setText5(String("new"));
    EXPECT_GE(sword->getCsvTable()->getColumnIndex("Text5"), 0);

    ASSERT_EQ(sword->ref2.get(), sword);
    loadText(29, csvFor(Table29Data::sColumns, {{"sword", {{"Ref1", "sword"}}}}));
    DataTables::resolveReferences();
    EXPECT_EQ(sword->ref2.get(), sword) << "an empty cell leaves the reference as it was";
    EXPECT_TRUE(sword->listedRows.isEmpty());
    EXPECT_EQ(sword->getKeywordMask(), 0u);
    EXPECT_EQ(sword->text5, ""); // the reloaded file has no Text5

    sword->reset();
    EXPECT_EQ(sword->ref2.get(), nullptr) << "a reset clears it";
}

TEST_F(Table29DataTest, AListedRowTakesTheLabelOnItsOwnLine) {
    // sword lists spark, an unknown name and ember, labelled on their lines; shield has no labels at all.
    loadText(29, csvFor(Table29Data::sColumns,
                        {{"sword", {{"Ref1", "sword"}, {"Ref5", "spark"}, {"ListedLabel", "first"}}},
                         {"", {{"Ref5", "nowhere"}, {"ListedLabel", "lost"}}},
                         {"", {{"Ref5", "ember"}, {"ListedLabel", "third"}}},
                         {"shield", {{"Ref1", "shield"}, {"Ref5", "spark"}}}}));
    DataTables::resolveReferences();
    const Table57Data* spark = findInTable57(String("spark"), nullptr);
    const Table57Data* ember = findInTable57(String("ember"), nullptr);
    const Table57Data* unlisted = findInTable57(String("cached_114"), nullptr);
    const struct {
        const char* owner;
        const GameData* row;
        const char* label;
    } cases[] = {{"sword", spark, "first"}, {"sword", ember, "third"}, {"sword", unlisted, ""},
                 {"sword", nullptr, ""},    {"shield", spark, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + " " + (c.row != nullptr ? c.row->getName().c_str() : "null"));
        EXPECT_EQ(item(c.owner)->labelOfListedRow(c.row), String(c.label));
    }
    // And back from a label to the row listed on its line.
    const struct {
        const char* owner;
        const char* label;
        const GameData* row;
    } back[] = {{"sword", "first", spark}, {"sword", "third", ember}, {"sword", "lost", nullptr},
                {"sword", "", nullptr},    {"sword", "FIRST", nullptr}, {"shield", "first", nullptr}};
    for (const auto& c : back) {
        SCOPED_TRACE(std::string(c.owner) + " \"" + c.label + "\"");
        EXPECT_EQ(item(c.owner)->findListedRowByLabel(String(c.label)), c.row);
    }
}

} // namespace
} // namespace ql::test
