#include <gtest/gtest.h>

#include <vector>

#include "ListRowsTestSupport.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "data/rows/Table68Data.h"

namespace ql::test {
namespace {

class ClipRowsTest : public ListRowsTest {};

constexpr const char kTable52Head[] =
    "Name,Flag1,Clip,ClipExport,Flag2,Flag3,Flag4,Flag5,Int1,Character,Item,Table53Rows,Sound,Keyword1,Keyword2,"
    "Keyword3\n"
    "String,Boolean,String,String,Boolean,Boolean,Boolean,Boolean,Int,String,String,String,String,String,String,"
    "String\n";

TEST_F(ClipRowsTest, Table52ReadsCellsReferencesAndKeywordCodes) {
    ASSERT_TRUE(load());
    Table52Data* wave = findInTable52(String("emote_wave"), nullptr);
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->getFlag1());
    EXPECT_FALSE(wave->getFlag2());
    EXPECT_TRUE(wave->getFlag3());
    EXPECT_FALSE(wave->getFlag4());
    EXPECT_TRUE(wave->getFlag5());
    EXPECT_EQ(wave->getInt1(), 3);
    EXPECT_EQ(wave->getClipFile(), "clips/emotes.clip");
    EXPECT_EQ(wave->getClipExport(), "wave");
    // Tables 16, 29 and 4 keep plain rows here: found by name, not typed.
    ASSERT_NE(wave->character.row(), nullptr);
    EXPECT_EQ(wave->character.row()->getName(), "archer");
    EXPECT_EQ(wave->item.row()->getName(), "row_29_a");
    EXPECT_EQ(wave->sound.row()->getName(), "hit");
    // One word, three codes: Legendary is 4 in the first list and 7 in the category list; None is -1 in the
    // third.
    EXPECT_EQ(wave->keyword1Code, 4);
    EXPECT_EQ(wave->keyword2Code, 7);
    EXPECT_EQ(wave->keyword3Code, -1);
    EXPECT_EQ(Table52Data::getKeyword3Code(wave), -1);

    // The empty middle element is skipped: two entries for three lines.
    ASSERT_EQ(wave->linkedTable53Rows.count(), 2);
    EXPECT_EQ(wave->linkedTable53Rows.at(0), findInTable53(String("badge_a"), nullptr));
    EXPECT_EQ(wave->linkedTable53Rows.at(1), findInTable53(String("badge_b"), nullptr));
    EXPECT_EQ(findInTable53(String("badge_a"), nullptr)->linkedTable52Row.get(), wave);
    EXPECT_TRUE(findInTable53(String("badge_a"), nullptr)->getFlag1());
    EXPECT_TRUE(findInTable53(String("badge_b"), nullptr)->getFlag2());
    EXPECT_FALSE(findInTable53(String("badge_c"), nullptr)->linkedTable52Row);
    // A group: the Table52Rows list (empty lines skipped), else the row's own table-52 row, else none.
    Table52Data* plainRow = findInTable52(String("emote_plain"), nullptr);
    EXPECT_EQ(findInTable53(String("badge_b"), nullptr)->group(),
              (std::vector<const Table52Data*>{plainRow, wave}));
    EXPECT_EQ(findInTable53(String("badge_a"), nullptr)->group(), std::vector<const Table52Data*>{wave});
    EXPECT_TRUE(findInTable53(String("badge_c"), nullptr)->group().empty());

    // Empty reference and keyword cells: nothing, and the reset codes.
    Table52Data* plain = findInTable52(String("emote_plain"), nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->character.isSet());
    EXPECT_FALSE(plain->item.isSet());
    EXPECT_FALSE(plain->sound.isSet());
    EXPECT_TRUE(plain->linkedTable53Rows.isEmpty());
    EXPECT_EQ(plain->keyword1Code, 0);
    EXPECT_EQ(plain->keyword2Code, 0);
    EXPECT_EQ(plain->keyword3Code, 0);
}

TEST_F(ClipRowsTest, Table52ReportsUnknownNamesAndWords) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table52.csv", std::string(kTable52Head) +
                                               "odd,,,,,,,,,nobody,,badge_a,,Huge,Rare,Rare\n"
                                               ",,,,,,,,,,,ghost,,,,\n"
                                               ",,,,,,,,,,,badge_b,,,,\n"
                                               "emote_wave,,,,,,,,,,,,,,,\n"
                                               "emote_plain,,,,,,,,,,,,,,,\n"}}));
    // nobody (character), ghost (table 53), Huge (not in the first list), Rare (not in the third).
    EXPECT_EQ(errors.count(), 4);
    Table52Data* odd = findInTable52(String("odd"), nullptr);
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(odd->character.isSet());
    // The unknown name keeps its place.
    ASSERT_EQ(odd->linkedTable53Rows.count(), 3);
    EXPECT_NE(odd->linkedTable53Rows.at(0), nullptr);
    EXPECT_EQ(odd->linkedTable53Rows.at(1), nullptr);
    EXPECT_NE(odd->linkedTable53Rows.at(2), nullptr);
    EXPECT_EQ(odd->keyword1Code, 0);
    EXPECT_EQ(odd->keyword2Code, 2);
    EXPECT_EQ(odd->keyword3Code, 0);
}

TEST_F(ClipRowsTest, Table52WithoutTheListColumnHasAnEmptyListAndNoReport) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table52.csv", "Name,Flag1,Clip,ClipExport,Flag2,Flag3,Flag4,Flag5,Int1\n"
                                           "String,Boolean,String,String,Boolean,Boolean,Boolean,Boolean,Int\n"
                                           "bare,TRUE,c,e,,,,,1\n"
                                           "emote_wave,,,,,,,,\nemote_plain,,,,,,,,\n"}}));
    EXPECT_EQ(errors.count(), 0);
    Table52Data* bare = findInTable52(String("bare"), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->linkedTable53Rows.isEmpty());
}

TEST_F(ClipRowsTest, AReloadRebuildsListsAndKeepsCodesItDoesNotSet) {
    ASSERT_TRUE(load());
    Table52Data* wave = findInTable52(String("emote_wave"), nullptr);
    ASSERT_EQ(wave->linkedTable53Rows.count(), 2);
    ASSERT_TRUE(reload("data/table52.csv", std::string(kTable52Head) + "emote_wave,,,,,,,,,,,badge_c,,,,\n"));
    EXPECT_EQ(findInTable52(String("emote_wave"), nullptr), wave);
    ASSERT_EQ(wave->linkedTable53Rows.count(), 1);
    EXPECT_EQ(wave->linkedTable53Rows.at(0)->getName(), "badge_c");
    EXPECT_FALSE(wave->character.isSet());
    // Empty keyword cells leave the codes as the earlier file set them.
    EXPECT_EQ(wave->keyword1Code, 4);
    EXPECT_EQ(wave->keyword2Code, 7);
    EXPECT_EQ(wave->keyword3Code, -1);

    // A word outside its list is reported and leaves its code too; a known word sets it.
    ErrorCounter errors;
    ASSERT_TRUE(reload("data/table52.csv",
                       std::string(kTable52Head) + "emote_wave,,,,,,,,,,,,,Nowhere,Rare,\nemote_plain,,,,,,,,,,,,,,,\n"));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(wave->keyword1Code, 4);
    EXPECT_EQ(wave->keyword2Code, 2);
    EXPECT_EQ(wave->keyword3Code, -1);
    wave->reset();
    EXPECT_EQ(wave->keyword1Code, 0);
    EXPECT_EQ(wave->keyword3Code, 0);
}

TEST_F(ClipRowsTest, Keyword3CodeOfOtherRowsIsMinus100) {
    ASSERT_TRUE(load());
    EXPECT_EQ(Table52Data::getKeyword3Code(nullptr), -100);
    EXPECT_EQ(Table52Data::getKeyword3Code(findInTable53(String("badge_a"), nullptr)), -100);
}

TEST_F(ClipRowsTest, Table68ReadsItsCellsReferencesAndCode) {
    ASSERT_TRUE(load());
    Table68Data* spin = findInTable68(String("fx_spin"), nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->getFlag1());
    EXPECT_EQ(spin->getClipFile(), "clips/fx.clip");
    EXPECT_EQ(spin->getClipExport(), "spin");
    EXPECT_EQ(spin->getText1(), "spin_label");
    EXPECT_EQ(spin->getInt1() + spin->getInt2() + spin->getInt3(), 6);
    EXPECT_EQ(spin->getCharacter().row()->getName(), "mage");
    EXPECT_EQ(spin->item.row()->getName(), "row_29_b");
    EXPECT_EQ(spin->keyword1Code, 2);

    Table68Data* glow = findInTable68(String("fx_glow"), nullptr);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->keyword1Code, -1); // empty: the reset code, no report
    EXPECT_FALSE(glow->getCharacter().isSet());
}

TEST_F(ClipRowsTest, Table68UnknownWordIsReportedAndGivesMinusOne) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table68.csv", "Name,Keyword1\nString,String\nfx_odd,Sideways\nfx_up,Front\nfx_glow,\n"}}));
    // The word, and the seven loader columns the file lacks.
    EXPECT_EQ(errors.count(), 1 + 7);
    EXPECT_EQ(findInTable68(String("fx_odd"), nullptr)->keyword1Code, -1);
    EXPECT_EQ(findInTable68(String("fx_up"), nullptr)->keyword1Code, 0);

    // On a reload an unknown word (reported) and an empty cell leave the codes as they were.
    ASSERT_TRUE(reload("data/table68.csv", "Name,Keyword1\nString,String\nfx_odd,Back\nfx_up,Sideways\nfx_glow,\n"));
    EXPECT_EQ(errors.count(), 1 + 7 + 1 + 7);
    EXPECT_EQ(findInTable68(String("fx_odd"), nullptr)->keyword1Code, 1);
    EXPECT_EQ(findInTable68(String("fx_up"), nullptr)->keyword1Code, 0);
    EXPECT_EQ(findInTable68(String("fx_glow"), nullptr)->keyword1Code, -1);
}

} // namespace
} // namespace ql::test
