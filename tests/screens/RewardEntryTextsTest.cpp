/*
 * Checks the texts written for reward entries against short templates and rows of the sample data
 * set. Each entry is put through two families of functions, one for plain text and one for a row,
 * whose templates are worded differently so that a mix-up shows. The same texts are then followed
 * through the writers that fill a text field, through the selection of a list, and through item
 * names and information bubbles. The data set is loaded for the suite when absent, while the
 * templates are set again before each test.
 */
#include "screens/rewards/RewardEntryTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../home/HomeDataFixture.h"
#include "TestSupport.h"
#include "TestPopupManager.h"
#include "UiTestTexts.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/Table23Data.h"
#include "ui/DisplayObject.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql {
namespace {

// Finds the row by name, then its position by comparing pointers, because entries refer to rows by
// index. An absent table or an unmatched row gives -1, which callers must rule out where they need
// a real row.
int rowIndexOf(int table, const char* name) {
    const DataTable* rows = DataTables::getTable(table);
    const GameData* row = home_fixture::named(table, name);
    for (int i = 0; rows != nullptr && i < rows->rowCount(); ++i) {
        if (rows->rowAt(i) == row) {
            return i;
        }
    }
    return -1;
}

// The data set is shared by the tests of the suite; the texts belong to the fixture object, which
// is new for each test, so one test's extra texts can be set without touching the common list.
class RewardEntryTextsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        if (home_fixture::named(53, "main_archer") == nullptr) { // another test may have unloaded the sample data
            ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        }
    }

    void SetUp() override {
        // Each pair is a text key and its template. Markers in angle brackets are filled from the
        // entry, and texts without markers, such as the group and kind names, are the pieces put
        // into them.
        const char* templates[][2] = {
            {"TID_REWARD_TEXT_TYPE_1", "<NUMBER> gold"},
            {"TID_REWARD_ROW_TEXT_TYPE_1", "gold x<NUMBER>"},
            {"TID_REWARD_TEXT_TYPE_2", "<NAME> level <NUMBER>"},
            {"TID_REWARD_ROW_TEXT_TYPE_2", "row <NAME> level <NUMBER>"},
            {"TID_REWARD_TEXT_TYPE_3", "Level <NUMBER>"},
            {"TID_REWARD_ROW_TEXT_TYPE_3", "Row level <NUMBER>"},
            {"TID_REWARD_GROUP_NAME", "<FIRST>/<SECOND>"},
            {"TID_REWARD_GROUP_6", "north"},
            {"TID_REWARD_GROUP_DETAIL_6", "gate"},
            {"TID_REWARD_TEXT_TYPE_19", "A look for <NAME>"},
            {"TID_REWARD_TEXT_VARIANT", "A <KIND> look"},
            {"TID_VARIANT_KIND_0", "plain"},
            {"TID_REWARD_ROW_TEXT_TYPE_19", "Row look for <NAME>"},
            {"TID_REWARD_TEXT_TYPE_20", "<NUMBER> looks"},
            {"TID_REWARD_ROW_TEXT_TYPE_20", "<NUMBER> row looks"},
            {"TID_REWARD_TEXT_TYPE_21", "<AMOUNT>|<NAME>|<SHARE>|<VALUE_A>|<VALUE_B>"},
            {"TID_REWARD_ROW_TEXT_TYPE_21", "row <AMOUNT>|<NAME>|<SHARE>|<VALUE_A>|<VALUE_B>"},
            {"TID_REWARD_TEXT_TYPE_23", "Banner <NAME>"},
            {"TID_REWARD_ROW_TEXT_TYPE_23", "Row banner <NAME>"},
            {"TID_REWARD_INDEXED_6", "of the north"},
            {"TID_REWARD_TEXT_TYPE_37", "<NUMBER> passes"},
            {"TID_REWARD_ROW_TEXT_TYPE_37", "row passes <NUMBER>"},
            {"TID_REWARD_TEXT_TYPE_37_PAIR", "The full pass"},
            {"TID_ENTRY_ARCHER", "Archer training"},
        };
        for (const auto& t : templates) {
            texts_.set(t[0], t[1]);
        }
    }

    test::ScopedTestTexts texts_;
};

TEST_F(RewardEntryTextsTest, EachTypeFillsItsTemplate) {
    const int archerGroup = rowIndexOf(53, "main_archer");
    const int plainVariant = rowIndexOf(52, "category_plain");
    ASSERT_GE(archerGroup, 0);
    ASSERT_GE(plainVariant, 0);
    GameData* archer = const_cast<GameData*>(home_fixture::named(16, "archer"));
    ASSERT_NE(archer, nullptr);
    ASSERT_FALSE(archer->getTextKey().isEmpty());
    // The name is stored under the row's own text key, which is why that key must not be empty.
    texts_.set(archer->getTextKey().c_str(), "The Archer");
    const GameData* archerBase = home_fixture::named(23, "archer_base");
    struct Case {
        // The entry's values are its type, its amount, an optional data row and an index whose
        // meaning depends on the type.
        RewardEntry entry;
        const GameData* row; // the row of the row family
        std::string plain, forRow;
    };
    // Types 2 and 3 show one more than the amount in the plain text, so 4 becomes level 5, while
    // the row text of type 3 keeps 4. Type 20 ignores its amount of 1 and prints the 2 rows of the
    // group. Type 37 has its own plain text for an amount of exactly 2; 3 goes back to the counted
    // template. For types 2 and 23 the index 6 selects the texts whose keys end in 6.
    const Case cases[] = {
        {{1, 40, nullptr, 0}, nullptr, "40 gold", "gold x40"},
        {{2, 4, nullptr, 6}, nullptr, "north/gate level 5", "row north/gate level <NUMBER>"},
        {{3, 4, nullptr, 0}, nullptr, "Level 5", "Row level 4"}, // the row family has no own case for 3
        {{4, 1, nullptr, rowIndexOf(29, "bow")}, archerBase, "", "Archer training"},
        {{19, 1, nullptr, plainVariant}, nullptr, "A plain look", "A plain look"}, // no item: the fallback
        {{20, 1, nullptr, archerGroup}, nullptr, "2 looks", "2 row looks"}, // the group's table-52 rows
        {{21, 30, nullptr, 0}, nullptr, "30||100|0|0", "row 30||100|0|0"}, // no row, no variant held
        {{21, 30, archer, 0}, nullptr, "30|The Archer|100|0|0", "row 30|The Archer|100|0|0"},
        {{23, 1, nullptr, 6}, nullptr, "Banner of the north", "Row banner of the north"},
        {{37, 2, nullptr, 0}, nullptr, "The full pass", "row passes 2"},
        {{37, 3, nullptr, 0}, nullptr, "3 passes", "row passes 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.entry.type << " amount " << c.entry.value);
        EXPECT_EQ(std::string(rewardEntryText(c.entry).c_str()), c.plain);
        EXPECT_EQ(std::string(rewardEntryTextForRow(c.row, c.entry).c_str()), c.forRow);
    }
}

TEST_F(RewardEntryTextsTest, WritersPutTheTextIntoTheFieldAndItemsTheirDescription) {
    TextField field;
    writeRewardEntryText(field, RewardEntry(3, 1, nullptr, 0));
    EXPECT_EQ(field.getText(), String("Level 2"));
    // The same entry gives 2 in the plain text and 1 in the row text, so this also shows that each
    // writer uses its own family.
    writeRewardEntryTextForRow(field, nullptr, RewardEntry(3, 1, nullptr, 0));
    EXPECT_EQ(field.getText(), String("Row level 1"));

    const auto* volley = dynamic_cast<const Table23Data*>(home_fixture::named(23, "archer_volley"));
    ASSERT_NE(volley, nullptr);
    TextField stats;
    // Markup is switched off first, so finding it on afterwards proves that the writer sets it for
    // an item description.
    stats.setMarkup(false);
    writeRewardEntryText(stats, RewardEntry(5, 1, nullptr, rowIndexOf(23, "archer_volley")));
    EXPECT_TRUE(stats.isMarkup());
    EXPECT_EQ(stats.getText(), Table23Data::describe(*volley));
    // A reused field keeps nothing of its last entry when the next one's index names no item.
    writeRewardEntryText(stats, RewardEntry(5, 1, nullptr, 100000));
    EXPECT_EQ(stats.getText(), String());
    // The field still holds "Row level 1" here, so an empty result means that the row writer
    // clears it for a negative index too.
    writeRewardEntryTextForRow(field, nullptr, RewardEntry(5, 1, nullptr, -1));
    EXPECT_EQ(field.getText(), String());
}

TEST_F(RewardEntryTextsTest, TheSelectedTextDescribesTheFirstEntryOfTheSelectedList) {
    const std::vector<const GameData*> rows = {home_fixture::named(23, "archer_base")};
    RewardEntryList first;
    first.add(new RewardEntry(4, 1, nullptr, 0));
    // A second entry that must not appear: only the first entry of the selected list is described.
    first.add(new RewardEntry(1, 9, nullptr, 0));
    RewardEntryList second;
    second.add(new RewardEntry(1, 7, nullptr, 0));
    const std::vector<const RewardEntryList*> lists = {&first, &second};
    TextField field;
    // The first number picks the row and the second picks the list. List 0 begins with a type-4
    // entry, whose text comes from the row, here the text of archer_base.
    writeSelectedRewardText({0, 0, &rows, &lists}, field);
    EXPECT_EQ(field.getText(), String("Archer training"));
    writeSelectedRewardText({0, 1, &rows, &lists}, field);
    EXPECT_EQ(field.getText(), String("gold x7"));
    // The field holds "gold x7" from the step before, so the empty text shows that a selection of
    // -1 clears it.
    writeSelectedRewardText({0, -1, &rows, &lists}, field);
    EXPECT_TRUE(field.getText().isEmpty()) << "no list selected";
    writeSelectedRewardText({5, 9, &rows, &lists}, field);
    EXPECT_TRUE(field.getText().isEmpty()) << "indexes outside the lists";
}

TEST_F(RewardEntryTextsTest, AnItemNamesItselfInTheTemplateOfItsKind) {
    texts_.set("TID_ENTRY_VOLLEY", "Volley");
    texts_.set("TID_ENTRY_CHARGE", "Charge");
    texts_.set("TID_ITEM_NAME", "Item: <NAME>");
    texts_.set("TID_ITEM_NAME_SKIN", "Look: <NAME>");
    texts_.set("TID_ITEM_NAME_PREFIX", "New");
    texts_.set("TID_ITEM_INFO", "<NAME> does <DESCRIPTION>");
    const auto* volley = dynamic_cast<const Table23Data*>(home_fixture::named(23, "archer_volley"));
    const auto* charge = dynamic_cast<const Table23Data*>(home_fixture::named(23, "knight_charge"));
    ASSERT_NE(volley, nullptr);
    ASSERT_NE(charge, nullptr);
    // The test counts on this value for the item it expects in the skin template.
    ASSERT_EQ(charge->getParam(), 4);
    TextField field;
    // The first flag asks for the prefix and the second for the template. The prefix becomes part
    // of the name inside the template, as in "Look: New Charge", and has no effect without one.
    ItemTextRef(volley).writeName(field, true, false);
    EXPECT_EQ(field.getText(), String("Volley")) << "untemplated: the name alone, no prefix";
    ItemTextRef(volley).writeName(field, false, true);
    EXPECT_EQ(field.getText(), String("Item: Volley"));
    ItemTextRef(charge).writeName(field, true, true);
    EXPECT_EQ(field.getText(), String("Look: New Charge"));
    EXPECT_EQ(ItemTextRef(volley).infoText(), String("Volley does ") + Table23Data::describe(*volley));

    // A reference made for a list names no item: it writes and shows nothing.
    int listData = 0;
    // This reference is built from list data instead of an item row. The field starts empty and
    // must still be empty after both writers have run, and no bubble is made although an anchor is
    // given.
    const ItemTextRef listed(home_fixture::named(16, "archer"), 3, &listData, 8);
    TextField untouched;
    listed.writeStatsText(untouched, false);
    listed.writeName(untouched, false, false);
    EXPECT_TRUE(untouched.getText().isEmpty());
    EXPECT_EQ(listed.showInfoBubble(&untouched, true, 0, true), nullptr);
}

// The bubble id tells the four kinds of item information apart: skins and other items, flagged or not.
TEST_F(RewardEntryTextsTest, AnItemsInformationBubbleTakesTheIdOfItsKind) {
    ASSERT_NE(test::testPopupManager(), nullptr);
    const auto* volley = dynamic_cast<const Table23Data*>(home_fixture::named(23, "archer_volley"));
    const auto* charge = dynamic_cast<const Table23Data*>(home_fixture::named(23, "knight_charge"));
    ASSERT_NE(volley, nullptr);
    ASSERT_NE(charge, nullptr);
    Sprite root;
    Sprite anchor;
    // The anchor is given a parent for the bubbles and is detached at the end, before either
    // sprite is destroyed.
    root.addChild(&anchor);
    struct Case {
        const Table23Data* item;
        bool flag;
        int id;
    };
    // Each id is a base for the kind plus the number passed to the call, here 3. The skin item
    // with the flag set, for example, gives 1035 + 3 = 1038.
    const Case cases[] = {{charge, true, 1035 + 3}, {charge, false, 1050 + 3}, {volley, true, 1041 + 3},
                          {volley, false, 1060 + 3}};
    for (const Case& c : cases) {
        // The flag goes in as both the second and the last argument, so the table covers only the
        // two combinations where they agree.
        TransientPopup* bubble = ItemTextRef(c.item).showInfoBubble(&anchor, c.flag, 3, c.flag);
        ASSERT_NE(bubble, nullptr) << c.id;
        EXPECT_EQ(bubble->getId(), c.id);
    }
    EXPECT_NE(showCardInfoBubble(ItemTextRef(volley), &anchor, false, 0, false), nullptr);
    root.removeChild(&anchor);
}

} // namespace
} // namespace ql
