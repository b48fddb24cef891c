// The table rules for file lists, base rows and clip exports (tables 4, 12, 23, 41, 45, 47, 49, 57 and
// 69) and the check of how the music rows are used.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DataCheckerRulesTestSupport.h"

namespace ql::test {
namespace {

class DataCheckerFileRulesTest : public RulesTest {
protected:
    // The "files" fixture with its clip files; the checker that loaded it (its withheld translation
    // findings are what tables 23 and 49 work on).
    std::unique_ptr<DataChecker> loadFiles() {
        writeClip("ui/main.qc", {"default_export", "reward_gold"});
        writeClip("ui/screens.qc", {"screen_a", "screen_old"});
        writeClip("ui/maps.qc", {"map_ok"});
        writeClip("ui/tiles.qc", {"tile"});
        writeClip("ui/skins.qc", {"skin_a"});
        writeClip("ui/cards.qc", {"card_a"});
        EXPECT_TRUE(writeFile(dir_.file("ui/tiles.clip"), "not read"));
        return loadFixture("files");
    }

    static int pendingCount(DataChecker& checker, int table, const char* name) {
        const std::vector<PendingTextCheck>* pending = checker.getPendingTexts(row(table, name)->getCsvRow());
        return pending != nullptr ? static_cast<int>(pending->size()) : 0;
    }
};

TEST_F(DataCheckerFileRulesTest, FileFixtureIsCaughtRowByRow) {
    std::unique_ptr<DataChecker> checker = loadFiles();
    for (int table : {4, 12, 23, 41, 45, 47, 49, 57, 69}) {
        runRules(*checker, table);
    }
    expectRows(*checker, {
        {4, "click", {}},
        {4, "ambience", {"has files but none of them is required"}},
        {4, "thunder", {"a required file's name holds the optional marker"}},
        {4, "rain", {"an optional file's name lacks the optional marker", "has files but none of them is required"}},
        {4, "wrong_key", {"Key 'music/hit' of 'wrong_key' (id 4000004) of data/table04.csv must start with 'sounds/'"}},
        {4, "spaced_key", {"Key 'sounds/big hit' of 'spaced_key' (id 4000005) of data/table04.csv holds a forbidden character sequence"}},
        {4, "silent", {}},
        {12, "theme", {}},
        // Two rows that fall back to each other: both are told.
        {12, "loop_a", {"its fallback music row falls back to it again"}},
        {12, "loop_b", {"its fallback music row falls back to it again"}},
        {12, "off", {}},
        {12, "calm", {"its fallback music row is disabled"}},
        {12, "soft", {"has files but none of them is required"}},
        {12, "lean", {"the first track of its fallback music row is optional"}},
        {12, "music_menu", {}},
        {23, "base_archer", {}},
        {23, "level_archer", {}},
        {23, "level_kind", {"a row with Int1 must be a base entry"}},
        {23, "level_no_int2", {"a row with Int1 needs Int2"}},
        {23, "stray_int2", {"a row without Int1 must leave Int2 empty"}},
        {23, "ghost_entry", {}},
        {23, "mage_entry", {}},
        {41, "screen_a", {}},
        {41, "screen_off_shared", {}},
        // Reported under key 0 (below).
        {41, "screen_off_live", {}},
        {41, "screen_off_gone", {}},
        {41, "screen_quiet", {"names no music row"}},
        {41, "screen_dark", {"its music row 'off' is disabled"}},
        // Text1 is not an export column; Text3 and Text22 are.
        {45, "gold", {}},
        {45, "gems", {"Export 'reward_missing' is missing from ui/main.qc ('gems' (id 45000001) of data/table45.csv, column Text3)",
                      "2 is below the value before it, 3"}},
        {45, "chest", {"Int3 and Int4 must both be 0 or both not 0", "Text22 and Text23 must both be filled or both empty"}},
        {45, "negative", {"-1 must not be negative", "-1 is below the value before it, 0", "Int3 and Int4 must both"}},
        {47, "map_ok", {}},
        {47, "map_holes", {"Column List1Text1, element 1 of 'map_holes'"}},
        {47, "map_files", {"File ui/gone.qc in column List1Text1 of 'map_files'",
                           "'images/tile.png' in column List8Text1 of 'map_files' (id 47000002) of data/table47.csv is not a file of the ui folder"}},
        {47, "map_empty", {"Column List1Text1 of 'map_empty'", "Column List8Text1 of 'map_empty'"}},
        // List8Text1 may be empty on a row with Flag2 set.
        {47, "map_flag2", {}},
        {47, "map_shown", {"Column List1TeShown, line 1 of 'map_shown'"}},
        {47, "map_dark", {"its music row 'off' is disabled"}},
        {47, "map_quiet", {"names no music row"}},
        {47, "map_texts", {"Text39 is empty", "the export (Text3) is empty"}},
        {47, "map_clip", {"Export 'map_gone' is missing from ui/maps.qc"}},
        {47, "map_off", {}},
        {49, "skin_a", {}},
        {49, "skin_b", {"the export (Text4) is empty"}},
        {49, "skin_off", {}},
        {57, "entry_ok", {}},
        {57, "entry_bad", {"Export 'reward_nowhere' is missing from ui/main.qc"}},
        {57, "entry_none", {}},
        {69, "card_ok", {}},
        {69, "card_bad", {"Export 'card_gone' is missing from ui/cards.qc"}},
    });
    EXPECT_EQ(countContaining(*checker, 0,
                              "Disabled row 'screen_off_live': export 'screen_old' is still in ui/screens.qc although no "
                              "enabled row uses it"),
              1);
    EXPECT_EQ(countContaining(*checker, 0, "Disabled row 'screen_off_"), 1);
}

TEST_F(DataCheckerFileRulesTest, WithheldTranslationFindingsAreWithdrawnOnlyWhereTheRulesSay) {
    std::unique_ptr<DataChecker> checker = loadFiles();
    struct Case {
        int table;
        const char* row;
        int before;
        int after;
    };
    const Case cases[] = {
        // Its character has Flag2 set: every finding of the row goes.
        {23, "ghost_entry", 1, 0},
        {23, "mage_entry", 1, 1},
        // Text6 + _DESC is translated: the Text7 finding goes.
        {49, "skin_a", 1, 0},
        {49, "skin_b", 1, 1},
        // Flag1 set: the rule leaves the row alone.
        {49, "skin_off", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pendingCount(*checker, c.table, c.row), c.before) << c.row;
    }
    runRules(*checker, 23);
    runRules(*checker, 49);
    for (const Case& c : cases) {
        EXPECT_EQ(pendingCount(*checker, c.table, c.row), c.after) << c.row;
    }
}

TEST_F(DataCheckerFileRulesTest, DisabledMusicIsReportedOncePerKindOfUser) {
    loadFiles();
    DataChecker checker;
    checkMusicUsage(checker);
    EXPECT_EQ(messagesOf(checker, 0), (std::vector<std::string>{
                                          "Table-41 row 'screen_quiet' names no music row",
                                          "Music row 'off' is disabled but used by 'screen_dark'",
                                          "Music row 'off' is disabled but arena map 'map_dark' plays it",
                                          "Music row 'music_menu' is disabled but used by 'the fixed music rows'",
                                      }));
}

TEST_F(DataCheckerFileRulesTest, MusicUsageCountsTheLastUserOfEachKind) {
    makeTable(12, "Name,Disabled,TrackFiles\nString,Boolean,String\nquiet,TRUE,sounds/q.ogg\nloud,FALSE,sounds/l.ogg\n");
    makeTable(41, "Name,Flag1,Music\nString,Boolean,String\nfirst,FALSE,quiet\nsecond,FALSE,quiet\nhidden,TRUE,quiet\n");
    makeTable(47, "Name,Flag1,Music\nString,Boolean,String\nmap_a,FALSE,quiet\nmap_b,FALSE,loud\nmap_c,TRUE,quiet\n");
    resolve();
    DataChecker checker;
    checkMusicUsage(checker);
    EXPECT_EQ(messagesOf(checker, 0), (std::vector<std::string>{
                                          "Music row 'quiet' is disabled but used by 'second'",
                                          "Music row 'quiet' is disabled but arena map 'map_a' plays it",
                                      }));
}

TEST_F(DataCheckerFileRulesTest, MusicFilesAreTestedByHowTheirRowIsUsed) {
    // Files on disk: the played row's file, the retired row's first file and the alternative of its second.
    for (const char* file : {"sounds/played.ogg", "sounds/retired.ogg", "sounds/low/gone.wav"}) {
        std::filesystem::create_directories(std::filesystem::path(dir_.file(file)).parent_path());
        ASSERT_TRUE(writeFile(dir_.file(file), "ogg"));
    }
    useDataRoot(dir_.path());
    makeTable(12, "Name,Disabled,TrackFiles\nString,Boolean,String\n"
                  "played,FALSE,sounds/played.ogg\n"     // used by a screen, its file there: nothing
                  "broken,FALSE,sounds/broken.ogg\n"     // used by a map, its file missing
                  "mode_theme,FALSE,sounds/mode.ogg\n"   // named by a mode only: used, its file tested
                  "stray,FALSE,sounds/stray.ogg\n"       // nothing names it
                  "retired,TRUE,sounds/retired.ogg\n"    // disabled and unused: a file still shipped and
                  ",,sounds/gone.ogg\n"                  // one whose alternative exists
                  "off_used,TRUE,sounds/off.ogg\n"       // disabled but used: its files are not tested
                  "hidden_only,FALSE,sounds/hidden.ogg\n"); // its only user has Flag1 set: unused
    makeTable(41, "Name,Flag1,Music\nString,Boolean,String\n"
                  "screen,FALSE,played\nscreen_off,FALSE,off_used\nscreen_hidden,TRUE,hidden_only\n");
    makeTable(47, "Name,Flag1,Music\nString,Boolean,String\nmap,FALSE,broken\n");
    makeTable(48, "Name,Index,Text14,Text15\nString,Int,String,String\nduel,0,,mode_theme\n");
    resolve();
    DataChecker checker;
    checkMusicFiles(checker);
    EXPECT_EQ(messagesOf(checker, 0), (std::vector<std::string>{
                                          "Music file 'sounds/broken.ogg' does not exist",
                                          "Music file 'sounds/mode.ogg' does not exist",
                                          "Music row 'stray' is used by no row",
                                          "Music file 'sounds/retired.ogg' of a disabled, unused row is still shipped",
                                          "Music file 'sounds/retired.ogg' has no alternative file",
                                          "Music row 'hidden_only' is used by no row",
                                      }));
}

TEST(MusicAlternativeNameTest, BothReplacementsApplyInTurn) {
    const struct {
        const char* file;
        const char* alternative;
    } cases[] = {
        {"sounds/theme.ogg", "sounds/low/theme.wav"},
        {"music/theme.ogg", "music/theme.wav"},
        {"sounds/theme.wav", "sounds/low/theme.wav"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(musicAlternativeName(String(c.file)).view()), c.alternative) << c.file;
    }
}

} // namespace
} // namespace ql::test
