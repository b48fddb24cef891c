#include <gtest/gtest.h>

#include "ListRowsTestSupport.h"
#include "data/ResourceLoadBatch.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table36Data.h"
#include "data/rows/Table41Data.h"
#include "data/rows/Table43Data.h"
#include "data/rows/Table46Data.h"
#include "data/rows/Table59Data.h"
#include "data/rows/Table65Data.h"
#include "data/rows/Table76Data.h"

namespace ql::test {
namespace {

class SingleReferenceRowsTest : public ListRowsTest {};

TEST_F(SingleReferenceRowsTest, MusicTracksAreReadLineByLine) {
    ASSERT_TRUE(load());
    Table12Data* theme = findInTable12(String("theme"), nullptr);
    ASSERT_NE(theme, nullptr);
    EXPECT_FALSE(theme->isDisabled());
    EXPECT_EQ(theme->getText1(), "Theme");
    // Four tracks (the third without a file); OptionalTrack is (true, false, true, false).
    ASSERT_EQ(theme->getTrackCount(), 4);
    EXPECT_EQ(theme->getTrackFile(1), "music/main.ogg");
    EXPECT_TRUE(theme->getTrackFile(2).isEmpty());
    EXPECT_EQ(theme->getVolumePercent(0), 80);
    EXPECT_TRUE(theme->isLoop(1));
    EXPECT_EQ(theme->getPlayCount(1), 3);
    EXPECT_EQ(theme->getFadeSeconds(3), 5);
    EXPECT_EQ(theme->getLengthSeconds(3), 60);
    EXPECT_EQ(theme->countRequiredTracks(), 2);
    EXPECT_EQ(theme->getRequiredTrackIndex(0), 1);
    EXPECT_EQ(theme->getRequiredTrackIndex(1), 3);
    EXPECT_EQ(theme->getRequiredTrackIndex(2), 0); // not that many

    Table12Data* calm = findInTable12(String("calm"), nullptr);
    ASSERT_NE(calm, nullptr);
    EXPECT_TRUE(calm->isDisabled());
    EXPECT_EQ(theme->fallbackMusic.get(), calm);
    EXPECT_EQ(calm->fallbackMusic.get(), calm); // a row may name itself
    EXPECT_EQ(calm->countRequiredTracks(), 0);
    EXPECT_EQ(calm->getRequiredTrackIndex(0), 0);
}

TEST_F(SingleReferenceRowsTest, TrackIndicesOutsideTheRowAreReportedAndReadDefaults) {
    ASSERT_TRUE(load());
    Table12Data* calm = findInTable12(String("calm"), nullptr);
    ASSERT_NE(calm, nullptr);
    ErrorCounter errors;
    // calm has one line: index 1 would read the next row's line.
    EXPECT_TRUE(calm->getTrackFile(1).isEmpty());
    EXPECT_EQ(calm->getVolumePercent(-1), 0);
    EXPECT_FALSE(calm->isOptionalTrack(1));
    EXPECT_EQ(errors.count(), 3);
}

TEST_F(SingleReferenceRowsTest, QueueTrackFilesAddsTheNonEmptyFilesInOrder) {
    ASSERT_TRUE(load());
    ResourceLoadBatch batch;
    Table12Data::queueTrackFiles(batch, nullptr);
    Table12Data::queueTrackFiles(batch, findInTable12(String("theme"), nullptr));
    EXPECT_TRUE(batch.contains("music/intro.ogg"));
    EXPECT_TRUE(batch.contains("music/main.ogg"));
    EXPECT_TRUE(batch.contains("music/outro.ogg"));
    EXPECT_FALSE(batch.contains("music/calm.ogg"));
}

TEST_F(SingleReferenceRowsTest, EachClassResolvesItsReferences) {
    ASSERT_TRUE(load());
    Table46Data* palette = findInTable46(String("palette"), nullptr);
    ASSERT_NE(palette, nullptr);

    Table36Data* notice = row<Table36Data>(36, "notice_a");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->character.row()->getName(), "archer");
    EXPECT_TRUE(notice->getFlag1());
    EXPECT_EQ(notice->getInt2(), 5);
    EXPECT_EQ(notice->getText2(), "body");

    Table41Data* arena = row<Table41Data>(41, "arena_a");
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->music.get(), findInTable12(String("theme"), nullptr));
    EXPECT_EQ(arena->getText1(), "clips/arena.clip");
    EXPECT_EQ(arena->getInt1(), 6);
    EXPECT_EQ(arena->getText7(), "t7");

    Table43Data* hero = row<Table43Data>(43, "hero_a");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->character.row()->getName(), "mage");
    EXPECT_EQ(hero->linkedTable46Row.get(), palette);
    EXPECT_EQ(hero->getInt3(), 3);

    EXPECT_EQ(row<Table59Data>(59, "row_15_a")->linkedTable15Row.row()->getName(), "row_15_a");

    Table76Data* label = row<Table76Data>(76, "label_a");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->linkedTable46Row.get(), palette);
    EXPECT_EQ(label->getTextKey(), "LABEL_A");
    EXPECT_FALSE(row<Table76Data>(76, "label_b")->linkedTable46Row.isSet());
}

TEST_F(SingleReferenceRowsTest, AnEmptyItemCellGivesNoneWithoutAReport) {
    ASSERT_TRUE(load());
    Table65Data* bundle = row<Table65Data>(65, "bundle_a");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->item1.row()->getName(), "row_29_a");
    EXPECT_FALSE(bundle->item2.isSet());
    EXPECT_EQ(bundle->item3.row()->getName(), "row_29_b");
    EXPECT_EQ(bundle->getInt1(), 4);
}

TEST_F(SingleReferenceRowsTest, MissesAreReportedAndLeaveNone) {
    ErrorCounter errors;
    ASSERT_TRUE(load({{"data/table59.csv", "Name,Flag1\nString,Boolean\nrow_15_a,TRUE\nunpaired,FALSE\n"},
                      {"data/table41.csv", "Name,Music\nString,String\narena_a,silence\n"}}));
    // unpaired (table 15), silence (table 12), and the nine loader columns table 41 lacks.
    EXPECT_EQ(errors.count(), 2 + 9);
    EXPECT_FALSE(row<Table59Data>(59, "unpaired")->linkedTable15Row.isSet());
    EXPECT_FALSE(row<Table41Data>(41, "arena_a")->music.isSet());
    EXPECT_TRUE(row<Table41Data>(41, "arena_a")->getText3().isEmpty());
}

// A missing reference column is reported by the loader once and, for each row, by the row's read of it.
TEST_F(SingleReferenceRowsTest, AMissingReferenceColumnIsReportedForEveryRowToo) {
    struct Case {
        const char* file;
        const char* text;
        int errors;
    };
    const Case cases[] = {
        {"data/table41.csv", "Name,Flag1,Text1,Text2,Text3,Text4,Text5,Int1,Text6,Text7\n"
                             "String,Boolean,String,String,String,String,String,Int,String,String\n"
                             "arena_a,,,,,,,,,\narena_b,,,,,,,,,\n",
         1 + 2},
        {"data/table43.csv", "Name,Text1,Int1,Int2,Int3\nString,String,Int,Int,Int\nhero_a,home,1,2,3\n", 2 + 2},
        {"data/table43.csv", "Name,Text1,Character,Int1,Int2,Int3\nString,String,String,Int,Int,Int\nhero_a,home,,1,2,3\n",
         1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ErrorCounter errors;
        ASSERT_TRUE(load({{c.file, c.text}}));
        EXPECT_EQ(errors.count(), c.errors);
        TearDown();
        SetUp();
    }
}

TEST_F(SingleReferenceRowsTest, AReloadClearsAReferenceWhoseCellEmptied) {
    ASSERT_TRUE(load());
    Table43Data* hero = row<Table43Data>(43, "hero_a");
    ASSERT_TRUE(hero->linkedTable46Row.isSet());
    ASSERT_TRUE(reload("data/table43.csv", "Name,Text1,Character,Int1,Int2,Table46Row,Int3\n"
                                           "String,String,String,Int,Int,String,Int\n"
                                           "hero_a,home,,1,2,,3\n"));
    EXPECT_EQ(row<Table43Data>(43, "hero_a"), hero);
    EXPECT_FALSE(hero->linkedTable46Row.isSet());
    EXPECT_FALSE(hero->character.isSet());
}

} // namespace
} // namespace ql::test
