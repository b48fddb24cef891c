/*
 * Checks tables 48, 15 and 45: what their rows read from the cells, which rows their names resolve
 * to and which problems are reported. A table 15 row points at rows of tables 48 and 47 and falls
 * back on their clips when it has no complete clip of its own. References are filled by
 * resolveReferences, so the tests load first, resolve next and read last. An ErrorCounter or an
 * error hook has to be in place before the step whose reports it is to catch.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EntryRowsTestSupport.h"
#include "core/Log.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table45Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"

namespace ql::test {
namespace {

class Table48DataTest : public EntryRowsTest {};

TEST_F(Table48DataTest, RowsResolveTheirReferencesAndReadTheirCells) {
    ErrorCounter errors;
    // Ref1 names a row of table 54, Ref2 and Ref3 name rows of table 51. Both tables have to be
    // loaded with 48, or the names would be reported and the references stay null.
    loadAndResolve({51, 54, 48});
    EXPECT_EQ(errors.count(), 0);
    const Table48Data* entry = getTable48Row(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getName(), "entry_0");
    EXPECT_EQ(nameOf(entry->getRef1().row()), "duel");
    EXPECT_EQ(nameOf(entry->getRef2().row()), "meadow");
    EXPECT_EQ(nameOf(entry->getRef3().row()), "desert");
    EXPECT_EQ(entry->getIndex(), 0);
    EXPECT_EQ(entry->getInt1(), 5); // the game mode it offers, as getGameMode
    EXPECT_EQ(entry->getInt1(), entry->getGameMode());
    EXPECT_EQ(entry->getString1(), "tile");
    EXPECT_EQ(entry->getString2(), "third");
    EXPECT_EQ(entry->getString3(), "second");
    EXPECT_EQ(entry->getText4(), "t4");
    EXPECT_EQ(entry->getText13(), "t13");
    EXPECT_EQ(entry->getText17(), "t17");
    EXPECT_EQ(entry->getText23(), "t23");
    // The battle-mode panel's texts; the row keeps its own name.
    EXPECT_EQ(entry->getModeName(), "Duel");
    EXPECT_EQ(entry->getDescription(), "Last one standing wins.");
    EXPECT_EQ(entry->getAltDescription(), "Last team standing wins.");
    EXPECT_EQ(getTable48Row(1)->getModeName(), "");
    // The centre message's key while the overtime's banner runs; a row may name none.
    EXPECT_EQ(entry->getOvertimeText(), "TID_OVERTIME");
    EXPECT_EQ(getTable48Row(1)->getOvertimeText(), "");
    EXPECT_EQ(entry->getOvertimeSound(), "overtime_sound");
    EXPECT_TRUE(getTable48Row(1)->getOvertimeSound().isEmpty()) << "a row may call none";
    EXPECT_TRUE(entry->hasClip());
    EXPECT_TRUE(entry->hasClip2());
    EXPECT_EQ(entry->getClipExport2(), "mode_0_alt");
    EXPECT_TRUE(entry->getFlag1());
    EXPECT_EQ(entry->getInt2(), 6);
    EXPECT_EQ(entry->getGameMode(), 5);
    EXPECT_EQ(entry->getInt3(), 12) << "the count the mode's teams play to";
    EXPECT_EQ(getTable48Row(1)->getInt3(), 0) << "an empty target";
    EXPECT_EQ(entry->getBattleMusic(), "battle_theme") << "the music row the mode's battles play";
    EXPECT_EQ(getTable48Row(1)->getBattleMusic(), "") << "none: the location's music";
    EXPECT_EQ(entry->getOwnScoreSound(), "own_sound");
    EXPECT_EQ(entry->getOtherScoreSound(), "other_sound");
    EXPECT_EQ(entry->getVictorySound(), "won_sound");
    EXPECT_EQ(entry->getDefeatSound(), "lost_sound");
    EXPECT_TRUE(getTable48Row(1)->getVictorySound().isEmpty()) << "an empty cell: no sound";
    EXPECT_EQ(entry->getOwnScoreText(), "own_text");
    EXPECT_EQ(entry->getOtherScoreText(), "other_text");
    EXPECT_EQ(entry->getVictoryText(), "won_text");
    EXPECT_EQ(entry->getDefeatText(), "lost_text");
    // The search goes by the offered mode, not by position: mode 5 finds row 0, and mode 0 finds
    // row 1 ahead of row 2, which offers 0 as well. A mode that no row offers gives null.
    EXPECT_EQ(findTable48ByGameMode(5), entry);
    EXPECT_EQ(findTable48ByGameMode(0), getTable48Row(1)) << "the first row offering the mode (an empty Int1)";
    EXPECT_EQ(findTable48ByGameMode(17), nullptr);

    EXPECT_FALSE(getTable48Row(1)->hasClip()); // a file without an export
    EXPECT_FALSE(getTable48Row(2)->hasClip());
    EXPECT_EQ(getTable48Row(2)->getRef2().row(), nullptr);
    EXPECT_EQ(getTable48Row(3), nullptr);
    EXPECT_EQ(getTable48Row(-1), nullptr);
    EXPECT_EQ(findInTable48(String("entry_1"), nullptr), getTable48Row(1));

    // The flag of a row by its index; a missing row reads as clear.
    for (const auto& [n, set] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, false}, std::pair{3, false},
                                 std::pair{-1, false}}) {
        EXPECT_EQ(isLocationFlagSet(n), set) << "row " << n;
    }

    // Row 1 exists but has no export, and row 7 does not exist. Both end at the same default name,
    // so a caller cannot tell the two apart by the result.
    EXPECT_EQ(getTable48ExportName(0), "export_0");
    EXPECT_EQ(getTable48ExportName(1), table48_texts::kDefaultExportName);
    EXPECT_EQ(getTable48ExportName(7), table48_texts::kDefaultExportName);
    // By game mode: the row offering it, not the row at that position.
    EXPECT_EQ(getModeExportName(5), "export_0");
    EXPECT_EQ(getModeExportName(0), table48_texts::kDefaultExportName) << "entry_1 offers mode 0";
    EXPECT_EQ(getModeExportName(17), table48_texts::kDefaultExportName);
}

// Columns that only screens and the battle read are looked up without a report: a file without them loads
// as quietly as one with them.
TEST_F(Table48DataTest, ColumnsTheLoaderDoesNotCheckMayBeMissing) {
    // A table and the columns to cut from its fixture before the second load.
    struct Case {
        int table;
        std::vector<const char*> missing;
    };
    const Case cases[] = {
        {48, {"ModeName", "Description", "AltDescription", "OvertimeText", "Int3", "BattleMusic", "OwnScoreSound",
              "OtherScoreSound", "VictorySound", "DefeatSound", "OwnScoreText", "OtherScoreText", "VictoryText",
              "DefeatText", "OvertimeSound"}},
        {15, {"ObjectRow"}},
        {5, {"Maximum", "SoftCap"}},
    };
    // Runs one whole load and returns how many reports it caused. The given text stands in for the
    // fixture of the given table and the other tables keep theirs. Each call begins with a reset
    // and registers the row classes again, so the two counts compared below do not depend on each
    // other.
    const auto errorsWith = [](int table, const std::string& text) {
        resetAll();
        registerEntryRowClasses();
        ErrorCounter errors;
        RowFactory::registerRowClass<Table47Data>(47, "Table47Data");
        // Table 15's fixture names the map "arena" and the object "gate", so tables 47 and 18 each
        // get that one row here. Without them the names would add reports of their own.
        loadText(47, csvFor(Table47Data::sColumns, {{"arena", {{"Text2", "arena.clip"}, {"Text3", "arena_export"}}}}));
        RowFactory::registerRowClass<Table18Data>(18, "Table18Data");
        loadText(18, csvFor(Table18Data::columns(), {{"gate", {{"Text1", "gate"}}}}));
        for (int n : {5, 51, 54, 48, 15}) {
            loadText(n, n == table ? text : readFile(entryFixture(n)));
        }
        DataTables::resolveReferences();
        return errors.count();
    };
    for (const Case& c : cases) {
        const std::string text = readFile(entryFixture(c.table));
        std::string without = text;
        for (const char* name : c.missing) {
            without = withoutColumns(without, {name});
        }
        // The count is compared with that of the full file and not with 0. Only an additional
        // report caused by the missing columns makes this fail.
        EXPECT_EQ(errorsWith(c.table, without), errorsWith(c.table, text)) << "table " << c.table;
    }
}

TEST_F(Table48DataTest, AWrongIndexAndUnknownNamesAreReportedOnce) {
    std::string text = readFile(entryFixture(48));
    const size_t last = text.find("entry_2,2,");
    // The text searched for is ten characters long and so is its replacement, which means that
    // only the Index changes, from 2 to 3. Were the row renamed in the fixture, find would return
    // npos and replace would throw.
    text.replace(last, 10, "entry_2,3,");
    // The fixture has three rows, so this one lands at position 3 and its Index 3 is right. That
    // leaves the unknown name as its only report.
    text += "entry_3,3,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,nowhere,\n"; // Ref2 after OvertimeText, Flag2, Int3, BattleMusic, the sounds, texts and the overtime sound
    loadFixtures({51, 54});
    loadText(48, text);
    ErrorCounter errors;
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 2); // Index 3 on row 2; "nowhere" in table 51
    EXPECT_EQ(nameOf(getTable48Row(2)), "entry_2"); // the row keeps its position
    EXPECT_EQ(getTable48Row(3)->getRef2().row(), nullptr);

    // A reload that empties the references clears them.
    loadText(48, "Name,Index,Ref1,Ref2,Ref3\nString,Int,String,String,String\nentry_0,0,,,\n");
    DataTables::resolveReferences();
    EXPECT_EQ(getTable48Row(0)->getRef1().row(), nullptr);
    EXPECT_EQ(getTable48Row(0)->getRef2().row(), nullptr);
}

// Holds the reports of the test below. The hook there captures nothing and reaches the list
// through this function. The list is static and outlives a test, so it has to be cleared before
// use.
std::vector<std::string>& table48Reports() {
    static std::vector<std::string> reports;
    return reports;
}

TEST_F(Table48DataTest, TheIndexCheckAndTheTable51NamesAreReportedBeforeTheTable54Name) {
    loadFixtures({51, 54});
    // One row with four things to report: Index 1 at position 0, one unknown name for table 54 and
    // two for table 51.
    loadText(48, "Name,Index,Ref1,Ref2,Ref3\nString,Int,String,String,String\nentry_0,1,lost_54,lost_51a,lost_51b\n");
    table48Reports().clear();
    const ErrorHook previous = errorHook();
    setErrorHook([](const char* text) {
        // A std::string must not be built from a null pointer, so a null text is taken as an empty
        // one.
        const std::string report = text != nullptr ? text : "";
        if (report.find("no column") == std::string::npos) { // the columns this small file lacks
            table48Reports().push_back(report);
        }
    });
    DataTables::resolveReferences();
    // The previous hook goes back before the first ASSERT. A failing ASSERT leaves the test at
    // once, and the collecting hook would then stay installed for the tests that follow.
    setErrorHook(previous);
    const std::vector<std::string>& reports = table48Reports();
    // The lines below index the list up to 3, so a different size has to end the test here.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_NE(reports[0].find("has Index 1"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("lost_51a"), std::string::npos) << reports[1];
    EXPECT_NE(reports[2].find("lost_51b"), std::string::npos) << reports[2];
    // Ref1 stands before Ref2 and Ref3 in the file, yet its name is reported last. The order
    // follows the checks, not the columns.
    EXPECT_NE(reports[3].find("lost_54"), std::string::npos) << reports[3];
}

// ---- table 15 ----

class Table15DataTest : public EntryRowsTest {
protected:
    // Loads the tables but leaves them unresolved. Each test can then start its counter, or load
    // another table 15, before it calls resolveReferences.
    void SetUp() override {
        EntryRowsTest::SetUp();
        loadEntryTables();
    }
    static const Table15Data* entry(const char* name) { return findInTable15(String(name), nullptr); }
};

// File and export are taken as a pair from a single source: the row's own cells, then its table 48
// row, then its table 47 row. They are not mixed. The lone file of half_own is passed over, and
// both texts come from table 48 as "mode.clip" and "mode_0".
TEST_F(Table15DataTest, TheClipComesFromTheFirstCompletePairOfTheChain) {
    ErrorCounter errors;
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 0);
    struct Case {
        const char* entry;
        const char* file;
        const char* exportName;
        int gameMode; // the one its table-48 row offers (entry_0, at index 0, offers mode 5)
        int index;    // that row's Index
    };
    const Case cases[] = {
        {"own", "own.clip", "own_export", 5, 0},           // both own cells
        {"half_own", "mode.clip", "mode_0", 5, 0},         // an own file alone does not count: table 48's clip
        {"fallback", "arena.clip", "arena_export", 0, 1},  // table 48's clip lacks its export: table 47's clip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const Table15Data* row = entry(c.entry);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getClipFile(), c.file);
        EXPECT_EQ(row->getClipExport(), c.exportName);
        EXPECT_EQ(row->getReferencedGameMode(), c.gameMode);
        // Two getters give the mode that the table 48 row offers and the third gives that row's
        // Index. The fallback entry keeps them apart, with mode 0 at Index 1.
        EXPECT_EQ(row->getReferencedTable48Int(), c.gameMode);
        EXPECT_EQ(row->getReferencedTable48Index(), c.index);
    }
    const Table15Data* own = entry("own");
    EXPECT_TRUE(own->hasOwnClip());
    EXPECT_FALSE(entry("half_own")->hasOwnClip());
    EXPECT_EQ(own->getStringCopy(), "label");
    EXPECT_EQ(own->getText2(), "second");
    EXPECT_TRUE(own->getFlag1());
    EXPECT_TRUE(own->getFlag4());
    EXPECT_EQ(nameOf(own->getRef1().row()), "arena");
    // The objective's linked object: a table-18 row by name, none for an empty cell.
    EXPECT_EQ(nameOf(own->getLinkedObjectRow().row()), "gate");
    ASSERT_NE(own->getLinkedObjectRow().get(), nullptr);
    EXPECT_EQ(own->getLinkedObjectRow()->getText1(), "gate");
    EXPECT_EQ(entry("half_own")->getLinkedObjectRow().row(), nullptr);
}

TEST_F(Table15DataTest, AChainEndingAtAMissingRowGivesEmptyTexts) {
    // The row bare names nothing and so causes no report. The row lost names an unknown map and an
    // unknown object, but its table 48 name, entry_2, is a real row.
    loadText(15, "Name,Text1,Ref1,Flag1,ClipFile,ClipExport,Flag2,Text2,Ref2,Flag3,Flag4,ObjectRow\n"
                 "String,String,String,Boolean,String,String,Boolean,String,String,Boolean,Boolean,String\n"
                 "bare,,,,,,,,,,,\nlost,,nowhere,,,,,,entry_2,,,no_object\n");
    // The counter starts after the load, so it sees only what resolving reports.
    ErrorCounter errors;
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 2); // "nowhere" in table 47, "no_object" in table 18
    EXPECT_EQ(entry("lost")->getLinkedObjectRow().row(), nullptr);
    for (const char* name : {"bare", "lost"}) {
        SCOPED_TRACE(name);
        // The row lost does reach entry_2, but that row has no clip and the map reference is null.
        // The chain therefore runs out for lost just as it does for bare, and both texts are
        // empty.
        EXPECT_EQ(entry(name)->getClipFile(), "");
        EXPECT_EQ(entry(name)->getClipExport(), "");
    }
    // -1 says that there is no table 48 row. It has to differ from 0, which is a mode a row can
    // really offer, as the row lost shows.
    EXPECT_EQ(entry("bare")->getReferencedGameMode(), -1);
    EXPECT_EQ(entry("lost")->getReferencedGameMode(), 0) << "entry_2 (at index 2) offers mode 0";
    // The mode it offers; the row's Index apart.
    EXPECT_EQ(entry("bare")->getReferencedTable48Int(), -1);
    EXPECT_EQ(entry("lost")->getReferencedTable48Int(), 0);
    EXPECT_EQ(entry("bare")->getReferencedTable48Index(), -1);
    EXPECT_EQ(entry("lost")->getReferencedTable48Index(), 2);
}

// ---- table 45 ----

TEST_F(Table48DataTest, Table45ExportsFollowTheContextTable) {
    loadAndResolve({45});
    // The argument is the row's id, not its position in the table.
    const Table45Data* coins = findTable45RowById(1);
    ASSERT_NE(coins, nullptr);
    struct Case {
        int context;
        bool alternate;
        const char* expected;
    };
    // The alternate flag selects a second text in some contexts: 3 gives t4 or t5, 10 gives t11 or
    // t15, 17 gives t13 or t17 and 29 gives t14 or t18. Contexts without an export, such as 4, 28
    // or -1, give an empty text.
    const Case cases[] = {
        {2, false, "t6"},   {3, false, "t4"},   {3, true, "t5"},    {5, false, "t31"},  {8, true, "t34"},
        {9, false, "t30"},  {10, false, "t11"}, {10, true, "t15"},  {16, true, "t16"},  {17, false, "t13"},
        {17, true, "t17"},  {18, false, "t9"},  {20, true, "t7"},   {21, false, "t8"},  {22, false, "t20"},
        {23, false, "t21"}, {24, false, "t24"}, {26, false, "t26"}, {27, false, "t29"}, {29, false, "t14"},
        {29, true, "t18"},  {30, false, "t3"},  {31, true, "t3"},   {34, false, "t22"}, {35, false, "t23"},
        {0, false, ""},     {1, true, ""},      {4, false, ""},     {11, false, ""},    {15, true, ""},
        {28, false, ""},    {32, false, ""},    {33, true, ""},     {36, false, ""},    {-1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(Table45Data::getExportForContext(coins, c.context, c.alternate), c.expected);
        // A null row is allowed and gives an empty text, even for a context that has an export.
        EXPECT_EQ(Table45Data::getExportForContext(nullptr, c.context, c.alternate), "");
    }
    EXPECT_TRUE(coins->getFlag4());
    EXPECT_FALSE(coins->getFlag5());
    EXPECT_EQ(coins->getText2(), "t2");
    EXPECT_EQ(coins->getText34(), "t34");
    EXPECT_EQ(coins->cellInt(table45_texts::kInt4), 4);

    EXPECT_EQ(nameOf(findTable45RowById(4)), "items"); // the first of two
    EXPECT_EQ(findTable45RowById(2), nullptr);
    // This row has id 4 too. The lookup by id stops at the row before it, so it can be reached by
    // name only.
    EXPECT_EQ(findInTable45(String("items_again"), nullptr)->getId(), 4);
}

// The amount bands: inclusive upper bounds, -1 for any amount; what no bound takes shows the first band.
TEST_F(Table48DataTest, Table45AmountsFallIntoTheFirstBandThatTakesThem) {
    loadAndResolve({45});
    const Table45Data* coins = findTable45RowById(1);
    const Table45Data* items = findTable45RowById(4);
    // Fetched by name because its id 4 leads to items, the earlier row with the same id.
    const Table45Data* bare = findInTable45(String("items_again"), nullptr);
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(items, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(coins->getNameKey(), "TID_COINS");
    EXPECT_EQ(coins->getFrameLabel(), "coins");
    struct Case {
        const Table45Data* row;
        int32_t amount;
        int32_t frame;
    };
    // The bounds of coins are 10 and 100, with frames 4 and 7. Amount 10 still fits the first
    // band, 11 and 100 fall into the second, and 101 fits neither and goes back to the first
    // band's frame 4. A result of 4 therefore does not prove that the amount was within the first
    // bound.
    const Case cases[] = {
        {coins, 0, 4},  {coins, 10, 4},  {coins, 11, 7}, {coins, 100, 7}, {coins, 101, 4}, // above every bound
        {coins, -1, 4},                                                                    // no amount
        {items, 0, 2},  {items, 6, 2},   {items, 100000, 2}, // the first bound takes any amount
        {bare, 1, 0},                                        // no bands
    };
    for (const Case& c : cases) {
        // The band bounds overlap in their results, so the row name and the amount are printed to
        // tell the cases apart.
        EXPECT_EQ(c.row->getCountFrame(c.amount), c.frame) << nameOf(c.row) << " amount " << c.amount;
    }
}

} // namespace
} // namespace ql::test
