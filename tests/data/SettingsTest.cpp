/*
 * Checks the typed forms of tables 3 and 9: value lists and scaled lookups in rows of table 3, the
 * constants that table copies, and the settings table 9 resolves from its rows. It also covers
 * settings read straight from files before the tables exist. Tests that need other data write an
 * altered copy of the fixture to a temporary directory, which has to be made the current data set
 * before the tables are loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "CsvTestSupport.h"
#include "LanguageTestSupport.h"
#include "data/CsvRow.h"
#include "data/rows/DataTable03.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"

namespace ql::test {
namespace {

class SettingsTest : public LanguageTest {
protected:
    // Both accessors look the table up at each call, so a test can go on using them after an
    // unload and a new load.
    DataTable03* table3() { return DataTable03::cast(DataTables::getTable(3)); }
    DataTable09* table9() { return DataTable09::getRegistered(); }

    // The fixture with one line of a table replaced.
    static std::string withLine(const char* file, const std::string& from, const std::string& to) {
        return withLineOf(readFile(languageFixture() + "/" + file), from, to);
    }

    // The text with its first occurrence of one line replaced.
    static std::string withLineOf(std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        // EXPECT records the failure but lets the test go on, so the check below is still needed:
        // std::string::replace throws when given npos as its position.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
        return text;
    }
};

TEST_F(SettingsTest, TableThreeRowsHoldTheirValuesAndLists) {
    ASSERT_TRUE(loadTables());
    // The static_cast does no check of its own and relies on the rows of table 3 being
    // Table03Data. A row that is not found stays null through the cast and is caught by the next
    // line.
    auto* row = static_cast<Table03Data*>(DataTables::findInTable(String("ListRow"), 3, nullptr));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->boolValue);
    EXPECT_EQ(row->intValue, 5);
    EXPECT_EQ(row->textValue, "text");
    ASSERT_EQ(row->intValues.count(), 3);
    EXPECT_EQ(row->intValues[2], 3);
    EXPECT_EQ(row->intValues2.count(), 1);
    ASSERT_EQ(row->textValues.count(), 2);
    EXPECT_EQ(row->textValues[1], "b");
    EXPECT_EQ(row->textValues2.count(), 1);
    // The fixture's table has no IntKeys column: the row reads no keys.
    EXPECT_TRUE(row->intKeys.isEmpty());
}

TEST_F(SettingsTest, ATableThreeRowWithKeysLooksUpItsValueListsProportionally) {
    // Keys 10, 20, 40 with the values 100, 300, 500 and 2, 6, 10 (the sample data's ScaledValues row).
    TempDir dir;
    // IntKeys is added at the end of both header lines, names and types. The rows already there
    // keep their text and so have no cell for it, which is why ListRow reads as having no keys.
    std::string table = withLine("data/table03.csv", "Name,BoolValue,IntValue,TextValue,IntValues,IntValues2,TextValues,TextValues2",
                                 "Name,BoolValue,IntValue,TextValue,IntValues,IntValues2,TextValues,TextValues2,IntKeys");
    table = withLineOf(table, "String,Boolean,Int,String,Int,Int,String,String", "String,Boolean,Int,String,Int,Int,String,String,Int");
    // The record spans three lines. The two with an empty name continue "Scaled" and add a second
    // and third element to its lists.
    table += "Scaled,,,,100,2,,,10\n,,,,300,6,,,20\n,,,,500,10,,,40\n";
    writeLanguageDataSet(dir, {{"data/table03.csv", table}});
    useDataSet(dir.path());
    ASSERT_TRUE(loadTables());
    const Table03Data* row = Table03Data::findInTable3("Scaled");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->intKeys.count(), 3);
    // A row without keys gives nothing; an unknown name finds no row.
    const Table03Data* listRow = Table03Data::findInTable3("ListRow");
    ASSERT_NE(listRow, nullptr);
    EXPECT_TRUE(listRow->intKeys.isEmpty());
    EXPECT_EQ(listRow->lookup(5, 0), -1);
    EXPECT_EQ(Table03Data::findInTable3("NoSuchRow"), nullptr);
    // The value at the largest key not above `a` is scaled by a / key, not interpolated towards
    // the next key. For 30 the key is 20, so 300 * 30 / 20 = 450, where interpolation would give
    // 400. Past the last key the same rule holds: 500 * 80 / 40 = 1000. An `a` below the first key
    // gives -1. Selector 0 reads IntValues and 3 reads IntValues2 (6 * 30 / 20 = 9), while 1 and 2
    // give -1 here.
    const struct {
        int32_t a;
        int32_t selector;
        int32_t expected;
    } cases[] = {
        {20, 0, 300}, {30, 0, 450}, {80, 0, 1000}, {5, 0, -1}, {0, 0, -1},
        {20, 3, 6},   {30, 3, 9},   {10, 3, 2},    {30, 1, -1}, {30, 2, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(row->lookup(c.a, c.selector), c.expected) << "a " << c.a << ", selector " << c.selector;
    }
}

TEST_F(SettingsTest, TableThreeCopiesItsConstants) {
    ASSERT_TRUE(loadTables());
    ASSERT_NE(table3(), nullptr);
    // Lookups 1..33 give constants 1..33, lookup 34 the text, lookups 35..42 constants 34..41.
    EXPECT_EQ(table3()->getIntConstant(1), 10);
    EXPECT_EQ(table3()->getIntConstant(33), 330);
    EXPECT_EQ(table3()->getTextConstant(), "the text constant");
    // The text took lookup 34, so from here on an index is one behind its row's number: 34 holds
    // the value of Constant35, and 41 that of Constant42.
    EXPECT_EQ(table3()->getIntConstant(34), 350);
    EXPECT_EQ(table3()->getIntConstant(38), 390);
    EXPECT_EQ(table3()->getIntConstant(39), 0); // Constant40 has no row
    EXPECT_EQ(table3()->getIntConstant(41), 420);
    // Valid indexes run from 1 to 41. The ones just outside give 0, as a constant without a row
    // does, so a caller cannot tell the two apart by the value.
    EXPECT_EQ(table3()->getIntConstant(0), 0);
    EXPECT_EQ(table3()->getIntConstant(42), 0);
}

TEST_F(SettingsTest, TableNineReadsItsSettingsWithOverridesAndDefaults) {
    // Both recorders have to exist before the load, because the settings are resolved, and missing
    // ones noted, while the tables load.
    CsvLogCapture log;
    ErrorCounter errors;
    ASSERT_TRUE(loadTables());
    EXPECT_EQ(errors.count(), 0);
    DataTable09* settings = table9();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->areSettingsRead());
    EXPECT_EQ(settings->getInt(Table09Setting::IntSetting01), 4242); // the _linux row wins
    EXPECT_EQ(settings->getInt(Table09Setting::IntSetting02), 103);
    EXPECT_EQ(settings->minimumMemoryMiB(), 2048);
    // This setting has no row in the fixture, as the debug note checked further down shows, so 5
    // is its default and not a value read from the table.
    EXPECT_EQ(settings->getInt(Table09Setting::OptionalInt01), 5);
    EXPECT_EQ(settings->getInt(Table09Setting::OptionalInt03), 3);
    EXPECT_FALSE(settings->getBool(Table09Setting::OptionalBool01));
    EXPECT_TRUE(settings->webPageOption());
    EXPECT_TRUE(settings->getBool(Table09Setting::BoolSetting32Detail));
    EXPECT_EQ(settings->getText(Table09Setting::TextSetting01), "text of TextSetting01");
    ASSERT_EQ(settings->deviceModelPatterns().count(), 2);
    EXPECT_EQ(settings->deviceModelPatterns()[0], "Phone1[0-9]");
    ASSERT_EQ(settings->getIntList(Table09Setting::IntListSetting01).count(), 2);
    ASSERT_EQ(settings->getTextList(Table09Setting::TextListRefSetting01).count(), 2);
    EXPECT_EQ(settings->getTextList(Table09Setting::PairedTextsSecond).count(), 1);
    // Asked with the wrong kind: the empty value.
    EXPECT_EQ(settings->getInt(Table09Setting::WebPageOption), 0);
    EXPECT_EQ(settings->getTextList(Table09Setting::IntSetting01).count(), 0);
    // The paired lists differ in length; missing optional settings are noted.
    EXPECT_TRUE(log.debugContains("PairedTexts"));
    EXPECT_TRUE(log.debugContains("OptionalInt01"));
    // The value getters read the row itself.
    EXPECT_EQ(settings->getSettingInt(String("IntSetting01")), 4242);
    EXPECT_EQ(settings->getSettingTextValues(String("DeviceModelPatterns")).count(), 2);
    // The getter that takes a default returns it without reporting anything. The one without a
    // default gives 0 for the same missing name and reports an error, so the count goes from 0 to
    // 1.
    EXPECT_EQ(settings->getIntSetting(String("NoSuchSetting"), 9), 9);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(settings->getSettingInt(String("NoSuchSetting")), 0);
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(SettingsTest, AMissingRequiredSettingIsReportedAndKeepsItsInitialValue) {
    TempDir dir;
    // Renaming a row is enough to make its setting missing, since settings are found by row name.
    std::string table = withLine("data/table09.csv", "IntSetting70,,", "Renamed70,,");
    const std::string boolRow = "BoolSetting01,TRUE";
    // The renamed row also holds FALSE, so the true expected below can only be the initial value.
    table.replace(table.find(boolRow), boolRow.size(), "Renamed01,FALSE");
    // BoolSetting32 false: the setting read after it is false whatever its row says.
    const std::string gate = "BoolSetting32,TRUE";
    table.replace(table.find(gate), gate.size(), "BoolSetting32,FALSE");
    writeLanguageDataSet(dir, {{"data/table09.csv", table}});
    useDataSet(dir.path());
    ErrorCounter errors;
    loadTables();
    // One error for each of the two renamed rows. Turning BoolSetting32 off adds none.
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(table9()->getInt(Table09Setting::IntSetting70), -1);
    EXPECT_TRUE(table9()->getBool(Table09Setting::BoolSetting01));
    EXPECT_FALSE(table9()->getBool(Table09Setting::BoolSetting32Detail));
}

TEST_F(SettingsTest, ReloadChangesTableThreeButNotTableNine) {
    TempDir dir;
    writeLanguageDataSet(dir);
    useDataSet(dir.path());
    ASSERT_TRUE(loadTables());
    EXPECT_EQ(table3()->getIntConstant(1), 10);
    EXPECT_EQ(table9()->getInt(Table09Setting::IntSetting01), 4242);

    // withLine starts from the fixture's file and not from the copy in `dir`, so the new text
    // differs from the first load in this one line.
    ASSERT_TRUE(writeFile(dir.file("data/table03.csv"),
                          withLine("data/table03.csv", "Constant01,FALSE,10", "Constant01,FALSE,11")));
    // The change is made to the _linux row because that is the one that wins. A change to the
    // plain row would not show in either getter.
    ASSERT_TRUE(writeFile(dir.file("data/table09.csv"),
                          withLine("data/table09.csv", "IntSetting01_linux,,4242", "IntSetting01_linux,,5353")));
    ASSERT_TRUE(loader().reloadAll());
    EXPECT_EQ(table3()->getIntConstant(1), 11);
    // Table 9 keeps the values of its first resolution...
    EXPECT_EQ(table9()->getInt(Table09Setting::IntSetting01), 4242);
    // ...though its rows changed.
    EXPECT_EQ(table9()->getSettingInt(String("IntSetting01")), 5353);

    // Unloading and loading again reads the new value.
    DataTables::unloadAll();
    ASSERT_TRUE(loadTables());
    EXPECT_EQ(table9()->getInt(Table09Setting::IntSetting01), 5353);
}

TEST_F(SettingsTest, UnloadRowsPutsTheSettingsBack) {
    ASSERT_TRUE(loadTables());
    DataTable09* settings = table9();
    // Only the rows and the values taken from them go. The table object stays, so the pointer can
    // still be asked afterwards.
    settings->unloadRows();
    EXPECT_FALSE(settings->areSettingsRead());
    // This is the initial value; the loaded fixture gives 2048. The initial values differ from
    // setting to setting: -1 for IntSetting70, true for BoolSetting04, false for BoolSetting05.
    EXPECT_EQ(settings->minimumMemoryMiB(), 1536);
    EXPECT_EQ(settings->getInt(Table09Setting::IntSetting70), -1);
    EXPECT_TRUE(settings->getBool(Table09Setting::BoolSetting04));
    EXPECT_FALSE(settings->getBool(Table09Setting::BoolSetting05));
    EXPECT_EQ(settings->getTextList(Table09Setting::TextListRefSetting01).count(), 0);
    DataTable03* constants = table3();
    constants->unloadRows();
    EXPECT_EQ(constants->getIntConstant(1), 0);
    EXPECT_EQ(constants->getTextConstant(), "");
}

TEST_F(SettingsTest, SettingsAreReadFromFilesBeforeTheTablesExist) {
    // The file readers are meant for this state, so the test first makes sure that no tables are
    // ready.
    EXPECT_FALSE(DataTables::isReady());
    // One name serves both kinds: the int getter gives 77 and the text getter "startup text". The
    // default of -5 differs from the stored number, so a value that was read cannot be mistaken
    // for a fallback.
    EXPECT_EQ(readStartupIntSetting(String("StartupValue"), -5), 77);
    EXPECT_EQ(readStartupIntSetting(String("Missing"), -5), -5);
    EXPECT_EQ(str(readStartupTextSetting(String("StartupValue"))), "startup text");
    EXPECT_EQ(str(readStartupTextSetting(String("Missing"))), "");
    EXPECT_EQ(getStartupIntSetting(String("StartupValue"), 0), 77);
    const CsvRow* row = findRowInSettingsFile(String("WebPageOption"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->getBoolByName("BoolValue"));
    EXPECT_EQ(findRowInSettingsFile(String("Nothing")), nullptr);

    ASSERT_TRUE(loadTables());
    // Once the tables are ready, table 9 answers.
    EXPECT_EQ(getStartupIntSetting(String("MinimumMemoryMiB"), 0), 2048);
    // The same call gave 77 before the load. Table 9 has no such row and the startup file is no
    // longer asked, so the caller's default comes back.
    EXPECT_EQ(getStartupIntSetting(String("StartupValue"), 3), 3);
}

TEST_F(SettingsTest, WithoutTheStartupFileTheDefaultsAreUsed) {
    TempDir dir;
    // The data set is written whole and then loses just the startup file, so the defaults below
    // come from that file being absent.
    writeLanguageDataSet(dir);
    ::remove(dir.file("data/startup_settings.csv").c_str());
    useDataSet(dir.path());
    EXPECT_EQ(readStartupIntSetting(String("StartupValue"), -5), -5);
    EXPECT_EQ(str(readStartupTextSetting(String("StartupValue"))), "");
}

TEST_F(SettingsTest, RowsThatAreNotSettingsRowsAreReportedNotMisread) {
    // With only the table class registered again, table 9 is still a DataTable09 but its rows are
    // not made as settings rows.
    RowFactory::clearRegistrations();
    RowFactory::registerTableClass(9, &DataTable09::createTable, "DataTable09");
    ErrorCounter errors;
    loadTables();
    ASSERT_NE(table9(), nullptr);
    // The mismatch is reported once for the table and not once per row. The settings then keep
    // their initial values, and a lookup by name gives null instead of a row cast to the wrong
    // class.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(table9()->minimumMemoryMiB(), 1536);
    EXPECT_EQ(table9()->getSetting(String("IntSetting02")), nullptr);
}

} // namespace
} // namespace ql::test
