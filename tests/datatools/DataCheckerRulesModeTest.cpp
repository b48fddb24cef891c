// The table rules for modes, maps, pairings, categories and level lists (tables 15, 48, 52, 54 and 56)
// and the tile-layout helpers.

#include <cstdlib>
#include <string>
#include <vector>

#include "DataCheckerRulesTestSupport.h"

namespace ql::test {
namespace {

using DataCheckerModeRulesTest = RulesTest;

TEST_F(DataCheckerModeRulesTest, ModeFixtureIsCaughtRowByRow) {
    writeClip("ui/main.qc", {"default_export", "mode_export"});
    writeClip("ui/cards.qc", {"card_a"});
    loadFixture("modes");
    DataChecker checker;
    for (int table : {15, 48, 52, 54, 56}) {
        runRules(checker, table);
    }
    expectRows(checker, {
        {48, "mode_a", {}},
        {48, "mode_b", {"the export (Text1) is empty", "Text2 is empty", "the map 'map_b' of its mode is disabled",
                        "its map 'map_b' is disabled"}},
        // Modes 12 and 13 are only checked for their position.
        {48, "mode_skip", {"Index 12 differs from the row index 2"}},
        {48, "mode_off", {}},
        {48, "mode_lonely", {"names no pairing row, but 'pair_a' pairs its mode"}},
        {48, "mode_c", {"its pairing row is disabled"}},
        {48, "mode_clip", {"Export 'gone_export' is missing from ui/main.qc"}},
        {54, "pair_a", {"map 'map_b' at position 1 is disabled"}},
        {54, "pair_off", {}},
        {54, "pair_size", {"the map at position 0 is 60 wide, mode 0 needs 21", "the map at position 0 is 60 high, mode 0 needs 33",
                           "tile layout 'layout_small' is 21 wide, the map is 60 wide ('map_big' (id 47000002)",
                           "tile layout 'layout_small' is 33 high, the map is 60 high ('map_big' (id 47000002)"}},
        // Three modes, two maps: the row keeps one map per mode, the third missing.
        {54, "pair_len", {"no map at position 2", "no tile layout for mode 1"}},
        {54, "pair_missing", {"no mode at position 0", "no map at position 0"}},
        {54, "pair_layout", {"tile layout 'layout_none' of mode 0 does not exist"}},
        {54, "pair_empty", {"lists no modes", "lists no maps"}},
        {15, "spot_ok", {}},
        // Without a layout the map is built all the same: it holds no grid, and none of the mode's tiles.
        {15, "spot_nomap", {"names no map of table 47", "tile layout '' has 0 cells, not -1 x -1",
                            "0 tiles of '1', expected 3", "0 tiles of '2', expected 3"}},
        // Each finding names the disabled row: the map by its name, the mode row by its label.
        {15, "spot_off", {"its map 'map_b' is disabled", "its table-48 row 'mode_off' (id ", "has 0 cells",
                          "0 tiles of '1', expected 3", "0 tiles of '2', expected 3"}},
        {15, "spot_exempt", {"has 0 cells", "0 tiles of '1', expected 3", "0 tiles of '2', expected 3"}},
        {15, "spot_text", {"has Flag1 set, but its map's Text5 is empty"}},
        {15, "spot_text_ok", {}},
        {52, "emote_free", {}},
        {52, "emote_sized", {"a row without a character must have size code -1 or 4, not 0"}},
        // Bronze expects size 2 and kind 4.
        {52, "emote_bronze", {}},
        {52, "emote_wrong", {"Category Bronze: size code 0, expected 2", "Category Bronze: kind code 1, expected 4"}},
        {52, "emote_item", {}},
        {52, "emote_item_small", {"a row with an item must have size code 4", "Item 'sword' does not belong to character 'mage'"}},
        {52, "emote_item_nochar", {"Item 'sword' needs the row to name the item's character"}},
        {52, "emote_list", {"must list one whose name starts with main_"}},
        {52, "emote_list_ok", {}},
        {52, "emote_clip", {"Export 'card_missing' is missing from ui/cards.qc"}},
        {56, "level_1", {}},
        {56, "level_2", {}},
        {56, "level_3", {"lists 'gift_a' more than once"}},
        {56, "level_bad", {"level 2 must list 'level_unlock_a'", "level 2 must list 'level_unlock_b'",
                           "level number 2, expected 4"}},
        {56, "level_5", {"lists no table-57 rows"}},
        // The last entry has no missing-entry test of its own.
        {56, "level_6", {"no table-57 row at position 0"}},
    });
    EXPECT_EQ(messagesOf(checker, 0), std::vector<std::string>{});
}

TEST_F(DataCheckerModeRulesTest, ARequiredLevelEntryThatNoRowHasIsReported) {
    makeTable(57, "Name,Text3\nString,String\nlevel_unlock_a,\nlevel_unlock_b,\n");
    makeTable(56, "Name,Int1,Table57Rows\nString,Int,String\nfirst,1,level_unlock_a\nsecond,2,level_unlock_a\n,,level_unlock_b\n"
                  "third,3,level_unlock_a\n");
    resolve();
    DataChecker checker;
    errorsDuring([&] { runRules(checker, 56); });
    expectRows(checker, {{56, "first", {}}, {56, "second", {}}, {56, "third", {"an entry that level 3 must list does not exist"}}});
}

TEST_F(DataCheckerModeRulesTest, MapSizesFollowTheMode) {
    struct Case {
        int32_t mode;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{0, 21, 33}, {7, 21, 33}, {11, 27, 39}, {6, 60, 60}, {8, 60, 60}, {9, 60, 60}, {10, 60, 60},
                          {14, 60, 60}, {15, 60, 60}, {28, 60, 60}, {29, 60, 60}, {30, 60, 60}, {31, 21, 33}};
    for (const Case& c : cases) {
        EXPECT_EQ(expectedMapWidth(c.mode), c.width) << c.mode;
        EXPECT_EQ(expectedMapHeight(c.mode), c.height) << c.mode;
    }
}

TEST_F(DataCheckerModeRulesTest, LocationsNeedTheStartTilesOfTheirMode) {
    // Each location's layout is the one an enabled pairing gives its mode with its map. The showdown
    // (mode 6) layout needs a mode-9 location of the same layout unless the location is exempt (Flag2).
    // The rules go by the mode row's game mode (Int1), which is not its Index.
    makeTable(47, "Name,Flag1,Width,Height\nString,Boolean,Int,Int\nfield,FALSE,4,3\narena,FALSE,4,3\n");
    makeTable(48, "Name,Index,Int1\nString,Int,Int\nm0,0,0\nm5,1,5\nm6,2,6\nm9,3,9\nm28,4,28\nm29,5,29\n");
    makeTable(54, "Name,Flag1,Table48Rows,Table47Rows,Texts1\nString,Boolean,String,String,String\n"
                  "off,TRUE,m0,field,duel_gone\n"
                  "on,FALSE,m0,field,duel\n,,m5,field,siege\n,,m6,field,duel\n,,m9,field,duel\n"
                  ",,m28,field,duel\n,,m29,field,duel\n"
                  "ragged_pair,FALSE,m6,arena,ragged\n");
    makeTable(19, "Name,Lines\nString,String\n"
                  "duel,111.\n,..g.\n,222.\n"
                  "siege,1162\n,7...\n,.7..\n"
                  "ragged,11\n,1...\n,2\n");
    makeTable(15, "Name,Ref1,Ref2,Flag2\nString,String,String,Boolean\n"
                  "duel_spot,field,m0,FALSE\nsiege_spot,field,m5,FALSE\nshow_spot,field,m6,FALSE\n"
                  "show_exempt,arena,m6,TRUE\nshow_alone,arena,m6,FALSE\nwide_spot,field,m28,FALSE\n"
                  "grass_spot,field,m29,FALSE\nhidden_nine,field,m9,TRUE\nnine_spot,field,m9,FALSE\n");
    resolve();
    DataChecker checker;
    // Each location's check builds its map with a random source seeded from the process's rand(): nine
    // locations, nine draws.
    std::srand(17);
    int expected = 0;
    for (int i = 0; i < 10; ++i) {
        expected = std::rand();
    }
    std::srand(17);
    runRules(checker, 15);
    EXPECT_EQ(std::rand(), expected);
    expectRows(checker, {
        {15, "duel_spot", {}},
        {15, "siege_spot", {"2 tiles of '1', expected 3", "1 tiles of '2', expected 3", "1 tiles of '6', expected 3", "2 tiles of '7', expected 3"}},
        // The mode-9 partner: nine_spot (hidden_nine is exempt itself, which a partner must not be).
        {15, "show_spot", {"3 tiles of '1', expected 10", "3 tiles of '2', expected 10"}},
        {15, "show_exempt", {"tile layout 'ragged' has 7 cells, not 2 x 3", "3 tiles of '1', expected 10",
                             "1 tiles of '2', expected 10"}},
        {15, "show_alone", {"has 7 cells", "3 tiles of '1', expected 10", "1 tiles of '2', expected 10",
                            "no enabled location of mode 9"}},
        {15, "wide_spot", {"3 tiles of '1', expected at least 10"}},
        {15, "grass_spot", {}},
        {15, "nine_spot", {"3 tiles of '2', expected 10"}},
    });
}

TEST_F(DataCheckerModeRulesTest, ALocationsMapTextFindingComesBeforeItsDisabledMode) {
    // Flag1 asks for the map's Text5, which is empty; the mode row is disabled (Flag1) and the location
    // is not exempt (Flag2).
    makeTable(47, "Name,Flag1,Width,Height,Text5\nString,Boolean,Int,Int,String\nfield,FALSE,4,1,\n");
    makeTable(48, "Name,Index,Flag1\nString,Int,Boolean\nm0,0,TRUE\n");
    makeTable(54, "Name,Flag1,Table48Rows,Table47Rows,Texts1\nString,Boolean,String,String,String\n"
                  "on,FALSE,m0,field,duel\n");
    makeTable(19, "Name,Lines\nString,String\nduel,1122\n");
    makeTable(15, "Name,Ref1,Ref2,Flag1,Flag2\nString,String,String,Boolean,Boolean\nspot,field,m0,TRUE,FALSE\n");
    resolve();
    DataChecker checker;
    runRules(checker, 15);
    expectRows(checker, {{15, "spot", {"has Flag1 set, but its map's Text5 is empty", "its table-48 row 'm0'",
                                       "2 tiles of '1', expected 3", "2 tiles of '2', expected 3"}}});
}

TEST_F(DataCheckerModeRulesTest, TileCountsCompareCodePointsOverTheLayout) {
    makeTable(19, "Name,Lines\nString,String\ntiny,x\xC3\xA9x\n,\xC3\xA9\xC3\xA9\xC3\xA9\n,x\n");
    makeTable(13, "Name,Value\nString,Int\nrow,1\n");
    resolve();
    const TileLayout layout = findTileLayout(String("tiny"), kLocationLayoutTable);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout.width, 3);
    EXPECT_EQ(layout.height, 3);
    EXPECT_EQ(countTiles(layout, 'x'), 3);
    EXPECT_EQ(countTiles(layout, 0xE9), 4);
    EXPECT_EQ(countTiles(layout, 'o'), 0);
    EXPECT_FALSE(findTileLayout(String("none"), kLocationLayoutTable));
    EXPECT_FALSE(findTileLayout(String(), kLocationLayoutTable));

    const GameData* row = DataTables::getRow(13, 0);
    struct Case {
        bool exact;
        int32_t tile;
        int expected;
        const char* message; // null: nothing
    };
    const Case cases[] = {
        {true, 'x', 3, nullptr},
        {true, 'x', 2, "spawn: 3 tiles of 'x', expected 2"},
        {false, 'x', 2, nullptr},
        {false, 'x', 3, nullptr},
        {false, 0xE9, 5, "spawn: 4 tiles of '\xC3\xA9', expected at least 5"},
    };
    for (const Case& c : cases) {
        DataChecker checker;
        if (c.exact) {
            checkTileCountExact(checker, row, String("spawn"), layout, c.tile, c.expected);
        } else {
            checkTileCountAtLeast(checker, row, String("spawn"), layout, c.tile, c.expected);
        }
        EXPECT_EQ(messagesOf(checker, row->getGlobalId()),
                  c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.expected;
    }
}

} // namespace
} // namespace ql::test
