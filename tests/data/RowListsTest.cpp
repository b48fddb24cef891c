/*
 * Loads small CSV sets through the ListRowsTest fixture and checks the lists, links and codes that
 * the row classes build from them. A test takes the fixture's default files or hands load() path
 * and text pairs for the files it wants to control. It then fetches rows by table number and name,
 * or through a table's own finder, and compares them entry by entry. An ErrorCounter has to exist
 * before the load whose reports it counts. Two reload tests go on reading rows through pointers
 * taken before the reload, so they depend on the row objects surviving it.
 */
#include <gtest/gtest.h>

#include "ListRowsTestSupport.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/Table22Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table51Data.h"
#include "data/rows/Table53Data.h"
#include "data/rows/Table54Data.h"
#include "data/rows/Table56Data.h"
#include "data/rows/Table62Data.h"
#include "data/rows/Table66Data.h"
#include "data/rows/Table69Data.h"
#include "data/rows/Table70Data.h"
#include "data/rows/Table71Data.h"

namespace ql::test {
namespace {

class RowListsTest : public ListRowsTest {};

TEST_F(RowListsTest, Table22ParsesNameAmountPairsWithoutReports) {
    ErrorCounter errors;
    ASSERT_TRUE(load());
    EXPECT_EQ(errors.count(), 0); // "nothing" and "nobody" are looked up without a requester
    Table22Data* start = row<Table22Data>(22, "start_a");
    ASSERT_NE(start, nullptr);
    // "gems;5;cached_001;100;nothing;3;gems": three pairs, the last name without an amount ignored.
    const Array<RowAmount>& amounts = start->amountsOfTable05Rows;
    ASSERT_EQ(amounts.count(), 3);
    EXPECT_EQ(amounts[0].row->getName(), "gems");
    EXPECT_EQ(amounts[0].amount, 5);
    EXPECT_EQ(amounts[1].row->getName(), "cached_001");
    EXPECT_EQ(amounts[1].amount, 100);
    // A pair whose name finds no row still takes an entry, with a null row and its own amount, so
    // readers have to test row before using it.
    EXPECT_EQ(amounts[2].row, nullptr);
    EXPECT_EQ(amounts[2].amount, 3);
    for (const RowAmount& entry : amounts) {
        EXPECT_EQ(entry.index, -1);
    }
    EXPECT_EQ(start->findCharacter().row()->getName(), "archer");
    EXPECT_EQ(start->getInt4(), 4);

    Table22Data* empty = row<Table22Data>(22, "start_b");
    EXPECT_TRUE(empty->amountsOfTable05Rows.isEmpty());
    EXPECT_FALSE(empty->findCharacter().isSet());
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(RowListsTest, Table49TextListsFollowTheLinesOfTheRow) {
    ASSERT_TRUE(load());
    Table49Data* tiles = findTable49RowById(7);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->getName(), "tiles_a");
    EXPECT_TRUE(tiles->getFlag1());
    EXPECT_EQ(tiles->getText4(), "tiles_a_t4");
    EXPECT_EQ(tiles->getText19(), "tiles_a_t19");
    // One inner array per line of the row, in the order texts1, texts2, texts3. The second line
    // expects b2 twice because its third value falls back to the second, while the empty first
    // value of the third line stays empty: texts1 has no such fallback.
    const char* const expected[3][3] = {{"a1", "b1", "c1"}, {"a2", "b2", "b2"}, {"", "b3", "c3"}};
    ASSERT_EQ(tiles->texts1.count(), 3);
    ASSERT_EQ(tiles->texts2.count(), 3);
    ASSERT_EQ(tiles->texts3.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tiles->texts1[i], expected[i][0]) << i;
        EXPECT_EQ(tiles->texts2[i], expected[i][1]) << i;
        EXPECT_EQ(tiles->texts3[i], expected[i][2]) << i; // an empty value takes Texts2's
    }
    EXPECT_EQ(tiles->linkedTable51Row1.get(), findInTable51(String("store_a"), nullptr));
    EXPECT_EQ(tiles->linkedTable51Row2.get(), findInTable51(String("store_b"), nullptr));
    EXPECT_EQ(tiles->item.row()->getName(), "row_29_a");
    // Ids may have gaps: 9 finds tiles_b although 8, just before it, belongs to no row and gives
    // null.
    EXPECT_EQ(findTable49RowById(9)->getName(), "tiles_b");
    EXPECT_EQ(findTable49RowById(8), nullptr);
}

TEST_F(RowListsTest, Table51TextsHaveOneEntryPerLine) {
    ASSERT_TRUE(load());
    Table51Data* store = findInTable51(String("store_a"), nullptr);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->texts.count(), 3);
    EXPECT_EQ(store->texts[0], "first");
    // The empty second line keeps its entry, so an index in texts equals a line of the row;
    // dropped, it would move "third" to index 1.
    EXPECT_TRUE(store->texts[1].isEmpty());
    EXPECT_EQ(store->texts[2], "third");
    EXPECT_TRUE(store->getFlag3());
    EXPECT_EQ(store->getInt4(), 4);
}

TEST_F(RowListsTest, Table54ListsKeepPositionsAndCountMismatchesAreReported) {
    ErrorCounter errors;
    // A line with an empty Name continues the row above it, so this text is one row of three
    // lines, not three rows.
    ASSERT_TRUE(load({{"data/table54.csv", "Name,Flag1,Table48Rows,Table47Rows,Texts1\n"
                                           "String,Boolean,String,String,String\n"
                                           "uneven,FALSE,row_48_a,row_47_a,l1\n"
                                           ",,nowhere,row_47_b,l2\n"
                                           ",,row_48_b,,l3\n"}}));
    // Table47Rows has two names for three: one report; "nowhere" (table 48): one report.
    EXPECT_EQ(errors.count(), 2);
    Table54Data* uneven = row<Table54Data>(54, "uneven");
    ASSERT_NE(uneven, nullptr);
    // The field holds the opposite of the Flag1 column: FALSE in the file gives true here.
    EXPECT_TRUE(uneven->flag1Inverted);
    ASSERT_EQ(uneven->linkedTable48Rows.count(), 3);
    ASSERT_EQ(uneven->linkedTable47Rows.count(), 3);
    EXPECT_EQ(uneven->linkedTable48Rows.rowAt(0)->getName(), "row_48_a");
    // An unknown name leaves a null at its place. Without it row_48_b would slide to index 1 and
    // stand beside row_47_b and l2, which belong to the second line.
    EXPECT_EQ(uneven->linkedTable48Rows.rowAt(1), nullptr);
    EXPECT_EQ(uneven->linkedTable48Rows.rowAt(2)->getName(), "row_48_b");
    EXPECT_EQ(uneven->linkedTable47Rows.rowAt(1)->getName(), "row_47_b");
    EXPECT_EQ(uneven->linkedTable47Rows.rowAt(2), nullptr);
    EXPECT_EQ(uneven->getText1At(2), "l3");
}

TEST_F(RowListsTest, Table54WithoutModesIsReported) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table54.csv", "Name,Flag1,Table48Rows,Table47Rows,Texts1\n"
                                           "String,Boolean,String,String,String\n"
                                           "none,FALSE,,,\n"}}));
    // The single line has no name in either list column. That gives one report and an empty list,
    // not a list holding one null.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(row<Table54Data>(54, "none")->linkedTable48Rows.isEmpty());
}

TEST_F(RowListsTest, EnabledTable54RowsAreSearchedForATable48Index) {
    // Table 48 with its own class, so that the Index of its rows can be read.
    RowFactory::registerRowClass<Table48Data>(48, "Table48Data");
    // The search takes an Index value of table 48, not a row position in table 54. The row "on"
    // lists row_48_a, so 0 is found; its second name is unknown, and the search has to get past
    // that entry. The row "off" lists row_48_b, but its Flag1 is TRUE, so 1 is not found.
    ASSERT_TRUE(load({{"data/table48.csv", "Name,Index\nString,Int\nrow_48_a,0\nrow_48_b,1\nrow_48_c,2\n"},
                      {"data/table54.csv", "Name,Flag1,Table48Rows,Table47Rows,Texts1\n"
                                           "String,Boolean,String,String,String\n"
                                           "on,FALSE,row_48_a,row_47_a,a\n"
                                           ",,nowhere,row_47_a,b\n"
                                           "off,TRUE,row_48_b,row_47_b,c\n"}}));
    EXPECT_TRUE(hasEnabledTable54RowWithMode(0));
    EXPECT_FALSE(hasEnabledTable54RowWithMode(1)); // listed by a disabled row only
    EXPECT_FALSE(hasEnabledTable54RowWithMode(2)); // listed by none
}

TEST_F(RowListsTest, Table56ListsKeepANullForEveryEmptyOrUnknownName) {
    ASSERT_TRUE(load());
    Table56Data* level = row<Table56Data>(56, "level_1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getInt1(), 1);
    // The name in the middle that finds no row counts too, so shop_b stays at index 2. The
    // characters of table 62 behave differently: unknown ones are dropped.
    ASSERT_EQ(level->linkedTable57Rows.count(), 3);
    EXPECT_EQ(level->linkedTable57Rows.at(0)->getName(), "shop_a");
    EXPECT_EQ(level->linkedTable57Rows.at(1), nullptr);
    EXPECT_EQ(level->linkedTable57Rows.at(2)->getName(), "shop_b");
    ASSERT_EQ(level->characters.count(), 2);
    EXPECT_EQ(level->characters.rowAt(1)->getName(), "mage");
    EXPECT_EQ(level->linkedTable53Row.get(), findInTable53(String("badge_a"), nullptr));
    EXPECT_EQ(level->getText6(), "t6");
}

TEST_F(RowListsTest, Table62LeavesUnknownCharactersOutAndReadsItsKeyword) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table62.csv", "Name,Table71Row,Characters,Ordinal,Int1,Keyword\n"
                                           "String,String,String,Int,Int,String\n"
                                           "team_a,tint_a,archer,0,5,Primary\n"
                                           ",,ghost,,,\n"
                                           ",,knight,,,\n"
                                           "team_b,,,1,6,Secondary\n"
                                           "team_c,,,2,7,primary\n"}}));
    // ghost, and the four text columns the file lacks.
    EXPECT_EQ(errors.count(), 1 + 4);
    Table62Data* team = row<Table62Data>(62, "team_a");
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->linkedTable71Row.get(), findInTable71(String("tint_a"), nullptr));
    // ghost is dropped instead of kept as null, so knight, from the third line, sits at index 1
    // and positions in this list do not follow the lines of the row.
    ASSERT_EQ(team->characters.count(), 2);
    EXPECT_EQ(team->characters.rowAt(1)->getName(), "knight");
    EXPECT_TRUE(team->isKeywordA);
    EXPECT_FALSE(team->isKeywordB);
    EXPECT_TRUE(row<Table62Data>(62, "team_b")->isKeywordB);
    EXPECT_FALSE(row<Table62Data>(62, "team_c")->isKeywordA); // words match exactly
}

TEST_F(RowListsTest, Table62KeywordFlagsAreOnlySetByAReloadAndClearedByAReset) {
    ASSERT_TRUE(load());
    Table62Data* team = row<Table62Data>(62, "team_a");
    ASSERT_TRUE(team->isKeywordA);
    const std::string head = "Name,Table71Row,Characters,Ordinal,Int1,Keyword,Text1,Text2,Text3,Text4\n"
                             "String,String,String,Int,Int,String,String,String,String,String\n";
    // The same row object is filled again, so team stays valid. Its list and link are rebuilt from
    // the now empty cells, while the flag keeps its earlier value.
    ASSERT_TRUE(reload("data/table62.csv", head + "team_a,,,0,5,,,,,\n"));
    EXPECT_TRUE(team->isKeywordA) << "an empty cell sets nothing";
    EXPECT_FALSE(team->isKeywordB);
    EXPECT_TRUE(team->characters.isEmpty());
    EXPECT_FALSE(team->linkedTable71Row.isSet());
    // Primary from the first load and Secondary from this one leave both flags true, so they
    // cannot be read as either-or once a row has been reloaded.
    ASSERT_TRUE(reload("data/table62.csv", head + "team_a,,,0,5,Secondary,,,,\n"));
    EXPECT_TRUE(team->isKeywordA) << "the earlier word's switch stays";
    EXPECT_TRUE(team->isKeywordB);
    team->reset();
    EXPECT_FALSE(team->isKeywordA);
    EXPECT_FALSE(team->isKeywordB);
}

TEST_F(RowListsTest, Table66CodesAndParts) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table66.csv", "Name,Keyword,Table47Row,SplitText,Text1,Int1\n"
                                           "String,String,String,String,String,Int\n"
                                           "marker_a,East,row_47_a,a;b;;c;,label,3\n"
                                           "marker_b,,,,,0\n"
                                           "marker_c,Up,,x,,0\n"}}));
    EXPECT_EQ(errors.count(), 0); // an unknown word is not reported
    Table66Data* marker = row<Table66Data>(66, "marker_a");
    ASSERT_NE(marker, nullptr);
    // East gives 1 and, further down, West gives 3; -1 is the code of a row that has had no known
    // word, whether its cell is empty or holds Up.
    EXPECT_EQ(marker->keywordCode, 1);
    EXPECT_EQ(marker->linkedTable47Row.row()->getName(), "row_47_a");
    ASSERT_EQ(marker->parts.count(), 4); // the empty part in the middle stays, the trailing one goes
    EXPECT_EQ(marker->parts[2], "");
    EXPECT_EQ(marker->parts[3], "c");
    EXPECT_EQ(marker->getText1(), "label");
    EXPECT_EQ(row<Table66Data>(66, "marker_b")->keywordCode, -1);
    EXPECT_EQ(row<Table66Data>(66, "marker_b")->parts.count(), 1); // an empty text is one empty part
    EXPECT_EQ(row<Table66Data>(66, "marker_c")->keywordCode, -1);

    // A reload: a known word sets the code, anything else (an empty cell too) leaves it as it was.
    const std::string head = "Name,Keyword,Table47Row,SplitText,Text1,Int1\nString,String,String,String,String,Int\n";
    // marker_a holds 1 from East and keeps it because Up is unknown, marker_b goes from -1 to 3,
    // and marker_c stays at -1. A code can therefore be older than the row's current cell.
    ASSERT_TRUE(reload("data/table66.csv", head + "marker_a,Up,,,,0\nmarker_b,West,,,,0\nmarker_c,,,,,0\n"));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(marker->keywordCode, 1);
    EXPECT_EQ(row<Table66Data>(66, "marker_b")->keywordCode, 3);
    EXPECT_EQ(row<Table66Data>(66, "marker_c")->keywordCode, -1);
    marker->reset();
    EXPECT_EQ(marker->keywordCode, -1);
}

TEST_F(RowListsTest, Table69GivesOneCodePerValueAndChecksItsListLengths) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table69.csv", "Name,Flag1,Text1,Text2,Text3,Codes,Texts4,Texts5\n"
                                           "String,Boolean,String,String,String,String,String,String\n"
                                           "card_a,TRUE,c,e,t,Attack,a,A\n"
                                           ",,,,,Bogus,b,B\n"
                                           ",,,,,Special,c,\n"}}));
    EXPECT_EQ(errors.count(), 1); // Texts5 has two entries for three codes
    Table69Data* card = row<Table69Data>(69, "card_a");
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->codes.count(), 3);
    // Each line gives a code: Attack 1, the unknown Bogus 0, Special 6. The 0 keeps later codes in
    // step with the texts, so Special still pairs with "c" at index 2. Bogus itself adds no
    // report.
    EXPECT_EQ(card->codes[0], 1);
    EXPECT_EQ(card->codes[1], 0);
    EXPECT_EQ(card->codes[2], 6);
    EXPECT_EQ(card->getTexts4At(2), "c");
}

TEST_F(RowListsTest, Table70ReportsEachMissingCode) {
    struct Case {
        const char* codes; // the Codes values, one per line
        int reports;
    };
    // Each text follows "pair_a,TRUE,,", so its first word is the Codes cell of the first line,
    // and ",,,Right" is a second line with three empty cells before Codes. Left and Right are both
    // wanted: Left twice lacks Right, an empty cell lacks both, Right with Up lacks Left. Up adds
    // no report of its own, or the last case would give 2.
    const Case cases[] = {{"Left\n,,,Right\n", 0}, {"Left\n,,,Left\n", 1}, {"\n", 2}, {"Right\n,,,Up\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        resetAll();
        ErrorCounter errors;
        ASSERT_TRUE(load({{"data/table70.csv", std::string("Name,Flag1,Flag2,Codes,Text1,Text2,Text3\n"
                                                           "String,Boolean,Boolean,String,String,String,String\n"
                                                           "pair_a,TRUE,,") +
                                                   c.codes}}));
        EXPECT_EQ(errors.count(), c.reports);
        EXPECT_TRUE(row<Table70Data>(70, "pair_a")->isFlag1());
    }
}

TEST_F(RowListsTest, AReloadRebuildsEveryListToTheSameLength) {
    ASSERT_TRUE(load());
    // The files are unchanged, so the lengths must be too. A list filled again without being
    // emptied first would double: the three amounts of start_a would become six.
    ASSERT_TRUE(loader_->reloadAll());
    EXPECT_EQ(row<Table22Data>(22, "start_a")->amountsOfTable05Rows.count(), 3);
    EXPECT_EQ(findTable49RowById(7)->texts3.count(), 3);
    EXPECT_EQ(findInTable51(String("store_a"), nullptr)->texts.count(), 3);
    EXPECT_EQ(row<Table54Data>(54, "modes_on")->linkedTable48Rows.count(), 2);
    EXPECT_EQ(row<Table56Data>(56, "level_1")->linkedTable57Rows.count(), 3);
    EXPECT_EQ(row<Table62Data>(62, "team_a")->characters.count(), 2);
    EXPECT_EQ(row<Table66Data>(66, "marker_a")->parts.count(), 4);
    EXPECT_EQ(row<Table69Data>(69, "card_a")->codes.count(), 3);
    EXPECT_EQ(row<Table70Data>(70, "pair_a")->codes.count(), 2);
}

} // namespace
} // namespace ql::test
