#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataCheckerTestSupport.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataLoader.h"
#include "data/DataPatch.h"
#include "data/DataTablesTexts.h"
#include "data/KeyedTable.h"
#include "data/TextTable.h"
#include "data/rows/Table01Data.h"
#include "datatools/DataReports.h"
#include "files/StandardDirectories.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

// Collects the debug lines written while it is installed.
class DebugLines : public IDebugLogListener {
public:
    DebugLines() { setDebugLogListener(this); }
    ~DebugLines() override { setDebugLogListener(nullptr); }
    void onLogLine(const String& text, uint32_t argbColour) override {
        if (argbColour == kDebugLogColour) {
            lines.emplace_back(text.view());
        }
    }
    int containing(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> lines;
};

// The reports over tests/datatools/fixtures/reports: languages EN, DE (each with a text file) and AA
// (no texts), table 29 and table 68; report files go to a scratch folder.
class DataReportsTest : public CheckerTest {
protected:
    void SetUp() override {
        CheckerTest::SetUp();
        useDataRoot(checkerFixture(fixtureName()));
        auto* list = new Array<DataFileEntry*>();
        for (int table : {1, 29, 68}) {
            list->add(new DataFileEntry(String(data_texts::kDataFileNames[table]), table, DataFileKind::kTable));
        }
        list->add(new DataFileEntry(String(data_texts::kTextFileName), 0, DataFileKind::kText));
        loader = std::make_unique<DataLoader>(list);
        DataLoader::setGlobal(loader.get());
        ASSERT_TRUE(loader->loadNow());
        exportDirectory() = String(out.path().c_str());
        usedAssets().clear();
        reportedMissingAssets().clear();
    }
    void TearDown() override {
        KeyedTable::destroyGlobal();
        DataLoader::setGlobal(nullptr);
        exportDirectory() = String();
        CheckerTest::TearDown();
        loader.reset();
    }

    virtual const char* fixtureName() const { return "reports"; }
    std::string report(const char* name) const { return readFile(out.file(name)); }

    std::unique_ptr<DataLoader> loader;
    TempDir out;
};

// The same reports over a data set without the report language: DE, whose linked language is FR, and FR.
class ReportWithoutItsLanguageTest : public DataReportsTest {
protected:
    const char* fixtureName() const override { return "reports_no_report_language"; }
};

// Without the report language none is current, so that the texts of a language linked to the language
// that was current are loaded as well.
TEST_F(ReportWithoutItsLanguageTest, NoLanguageIsCurrentAndEveryLanguagesTextsAreLoaded) {
    setCurrentLanguage(findLanguage(String("DE")));
    TextTable* texts = TextTable::getGlobal();
    ASSERT_NE(texts, nullptr);
    ASSERT_FALSE(texts->hasLanguageTexts(1)); // FR
    EXPECT_TRUE(exportTextsTable(String("TID_BOW")));
    EXPECT_EQ(getCurrentLanguage(), nullptr);
    EXPECT_TRUE(texts->hasLanguageTexts(1));
}

TEST(ReportPathTest, RowNamesBecomeOneSafeFileName) {
    struct Case {
        const char* row;
        const char* file;
    };
    const Case cases[] = {
        {"long bow", "long_bow"}, {"../evil", "_._evil"},  {"a/b\\c", "a_b_c"},
        {"", "_"},                {"....", "___."},        {"ok-name_1.x", "ok-name_1.x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(reportFileNameOf(String(c.row)).view()), c.file) << c.row;
    }

    struct Join {
        const char* directory;
        const char* file;
        const char* path;
    };
    const Join joins[] = {{"", "a.txt", "a.txt"}, {"out", "a.txt", "out/a.txt"}, {"out/", "a.txt", "out/a.txt"},
                          {"out", "/a.txt", "out/a.txt"}};
    for (const Join& j : joins) {
        exportDirectory() = String(j.directory);
        EXPECT_EQ(std::string(exportPath(String(j.file)).view()), j.path);
    }
    exportDirectory() = String();
}

TEST_F(DataReportsTest, TextUsageWritesKeysTranslationsAndCounts) {
    DebugLines debug;
    bool written = false;
    // AA finds TID_BOW in the common file, which has no column for it: reported, and listed with the empty
    // text there is, so AA counts it.
    EXPECT_EQ(errorsDuring([&] { written = reportTextUsage(String("long bow")); }), 1);
    ASSERT_TRUE(written);
    const std::string json = report("text_usage_long_bow.json");
    EXPECT_NE(json.find("\"TID_BOW\":{\"EN\":\"Bow\",\"DE\":\"Bogen\",\"AA\":\"\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"TID_BOW_INFO\":{\"EN\":\"A long bow\",\"DE\":\"Ein Langbogen\"}"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"extract\":"), std::string::npos);
    EXPECT_EQ(debug.containing("long bow uses 2 text keys"), 1);
    EXPECT_EQ(debug.containing("EN has 2 of the texts"), 1);
    EXPECT_EQ(debug.containing("AA has 1 of the texts"), 1);
    EXPECT_EQ(debug.containing("AA lacks: TID_BOW_INFO"), 1);
    EXPECT_EQ(debug.containing("languages without any of the texts: AA"), 0);
}

TEST_F(DataReportsTest, TextUsageOfARowWithoutKeys) {
    DebugLines debug;
    EXPECT_TRUE(reportTextUsage(String("plain")));
    EXPECT_EQ(debug.containing("plain uses 0 text keys"), 1);
    EXPECT_EQ(debug.containing("languages without any of the texts: EN DE AA"), 1);
}

TEST_F(DataReportsTest, TextUsageReportsKeysOutsideTheirColumnsAndUntranslatedKeys) {
    // Text1 holds a key, InfoKey holds a text that is not one; AA has no common column for the key.
    EXPECT_EQ(errorsDuring([] { reportTextUsage(String("broken")); }), 3);
    DebugLines debug;
    EXPECT_EQ(errorsDuring([] { reportTextUsage(String("untranslated")); }), 0);
    EXPECT_EQ(debug.containing("TID_NOWHERE has no translation"), 1);
}

TEST_F(DataReportsTest, CommandsAndMissingRowsAreReported) {
    struct Case {
        const char* command;
        bool ok;
    };
    const Case cases[] = {
        {"TextUsage plain", true}, {"textusage", false}, {"usage plain", false}, {"textusage nosuchrow", false}};
    for (const Case& c : cases) {
        bool result = !c.ok;
        const int errors = errorsDuring([&] { result = runTextUsageCommand(String(c.command)); });
        EXPECT_EQ(result, c.ok) << c.command;
        EXPECT_EQ(errors, c.ok ? 0 : 1) << c.command;
    }
    EXPECT_FALSE(realFileExists(out.file("text_usage_nosuchrow.json")));
}

TEST_F(DataReportsTest, RowNamesCannotLeaveTheExportFolder) {
    TempDir parent;
    exportDirectory() = String(parent.file("reports").c_str());
    createDirectory(parent.file("reports"));
    ASSERT_TRUE(reportTextUsage(String("../evil")));
    ASSERT_TRUE(exportRowAsCsv(String("../evil")));
    EXPECT_TRUE(realFileExists(parent.file("reports/text_usage__._evil.json")));
    EXPECT_TRUE(realFileExists(parent.file("reports/row__._evil.csv")));
    EXPECT_FALSE(realFileExists(parent.file("evil.json")));
    EXPECT_FALSE(realFileExists(parent.file("text_usage_evil.json")));
}

TEST_F(DataReportsTest, RowAsCsvCopiesEveryColumn) {
    ASSERT_TRUE(exportRowAsCsv(String("long bow")));
    const std::string text = report("row_long_bow.csv");
    CsvSection written(text.data(), static_cast<int>(text.size()), String("row.csv"));
    const CsvTable* table = written.getTable();
    ASSERT_NE(table, nullptr);
    const CsvTable* source = DataTables::getTable(29)->getCsvTable();
    ASSERT_EQ(table->getColumnCount(), source->getColumnCount() + 1);
    EXPECT_EQ(table->getColumnName(0), String("Source"));
    EXPECT_EQ(table->getRowCount(), 1);
    EXPECT_EQ(table->getStringByName("Source", 0), String("table29:long bow"));
    EXPECT_EQ(table->getStringByName("Text1", 0), String("bow"));
    EXPECT_EQ(table->getIntByName("Int4", 0), 5);
    EXPECT_EQ(table->getStringByName("TextKey", 0), String("TID_BOW"));
    EXPECT_TRUE(table->isEmptyAtByName("Int1", 0));
    EXPECT_TRUE(table->isEmptyAtByName("Disabled", 0));
    EXPECT_EQ(table->getColumnType(table->getColumnIndex("Disabled")), CsvColumnType::Bool);

    EXPECT_EQ(errorsDuring([] { exportRowAsCsv(String("broken")); }), 2);
    EXPECT_EQ(errorsDuring([] { EXPECT_FALSE(exportRowAsCsv(String("nosuchrow"))); }), 1);
}

TEST_F(DataReportsTest, TextsTableHasAColumnPerEnabledLanguage) {
    DebugLines debug;
    int errors = 0;
    bool written = false;
    errors = errorsDuring(
        [&] { written = exportTextsTable(String("TID_BOW,TID_ONLY_EN,TID_EMPTY_EN,TID_LINES,plain")); });
    ASSERT_TRUE(written);
    // The first language stays first, the others follow by name; a key missing from a language leaves its
    // cell out (reported), an empty text is a debug line. AA has no column in the common file: its common
    // keys give the empty text. Cells are written as stored: an escaped line break keeps the key on one line.
    EXPECT_EQ(report("texts_table.csv"),
              "Key,\"EN\",\"AA\",\"DE\"\n"
              "\"TID_BOW\",\"Bow\",\"\",\"Bogen\"\n"
              "\"TID_ONLY_EN\",\"Only in English\",,\n"
              "\"TID_EMPTY_EN\",\"\",,\"Leer auf Englisch\"\n"
              "\"TID_LINES\",\"One\\nTwo\",\"\",\"Eins\\nZwei\"\n"
              "\"plain\",,,\n");
    // One per missing cell.
    EXPECT_EQ(errors, 2 + 1 + 3);
    EXPECT_EQ(debug.containing("TID_EMPTY_EN is empty in EN"), 1);
    EXPECT_EQ(debug.containing("TID_BOW is empty in AA"), 1);
    EXPECT_EQ(debug.containing("plain is not a text key"), 1);

    EXPECT_EQ(errorsDuring([] { EXPECT_FALSE(exportTextsTable(String(",,"))); }), 1);
}

TEST_F(DataReportsTest, TextsByGlobalIdListsRowsWithTexts) {
    DebugLines debug;
    bool written = false;
    // Tables of the list that lack one or both skip columns (table 68 has neither) are no error.
    EXPECT_EQ(errorsDuring([&] { written = exportTextsByGlobalId(String("everything")); }), 0);
    ASSERT_TRUE(written);
    EXPECT_EQ(debug.containing("'everything' is not 'all'"), 1);
    const std::string text = report("texts_by_global_id.txt");
    auto line = [](int table, const char* row, const char* shown) {
        GameData* data = DataTables::findInTable(String(row), table, nullptr);
        return std::to_string(data != nullptr ? data->getGlobalId() : -1) + "\t" + shown + "\t" + row + "\n";
    };
    EXPECT_NE(text.find(line(29, "long bow", "Bow")), std::string::npos) << text;
    EXPECT_NE(text.find(line(29, "../evil", "Bow")), std::string::npos) << text;
    // Table 68 is marked: a row without a text shows its own text.
    EXPECT_NE(text.find(line(68, "clip_a", "Clip A")), std::string::npos) << text;
    // Both skip flags set: skipped; only the first one: listed all the same (the table has both columns).
    EXPECT_EQ(text.find("\thidden\n"), std::string::npos);
    EXPECT_NE(text.find(line(29, "half hidden", "Bow")), std::string::npos) << text;
    // Without a translation, without a key.
    EXPECT_EQ(text.find("\tuntranslated\n"), std::string::npos);
    EXPECT_EQ(text.find("\tplain\n"), std::string::npos);
}

TEST_F(DataReportsTest, WriteFailuresAreReported) {
    exportDirectory() = String(out.file("no/such/folder").c_str());
    bool written = true;
    EXPECT_GE(errorsDuring([&] { written = exportTextsTable(String("TID_BOW")); }), 1);
    EXPECT_FALSE(written);
    EXPECT_GE(errorsDuring([&] { written = reportTextUsage(String("plain")); }), 1);
    EXPECT_FALSE(written);
}

TEST_F(DataReportsTest, CollectTextKeysWithoutATable) {
    TableExtract empty;
    std::vector<String> keys;
    EXPECT_EQ(errorsDuring([&] { collectTextKeys(empty, keys); }), 1);
    EXPECT_TRUE(keys.empty());
}

// An asset list: tree, rock (with a shadow variant), cloud (with a glow variant) and mist.
class AssetReportsTest : public DataReportsTest {
protected:
    void SetUp() override {
        DataReportsTest::SetUp();
        const std::string text =
            "Name,Note\nString,String\nasset_tree,\nasset_rock,\nasset_rock_shadow,\nasset_cloud,\n"
            "asset_cloud_glow,\nasset_mist_glow,\n";
        assetFile = std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("assets.csv"));
        KeyedTable::createGlobal(assetFile->getTable());
    }
    std::unique_ptr<CsvSection> assetFile;
};

TEST_F(AssetReportsTest, ReferencesAreNotedAndMissingOnesReportedOnce) {
    DebugLines debug;
    noteAssetReference(String("asset_tree"), String("a.csv"));
    noteAssetReference(String("asset_rock.preview"), String("a.csv"));
    noteAssetReference(String("asset_gone"), String("a.csv"));
    noteAssetReference(String("asset_gone"), String("b.csv"));
    EXPECT_EQ(debug.containing("asset_gone"), 1);
    EXPECT_EQ(usedAssets().count(String("asset_tree")), 1u);
    EXPECT_EQ(usedAssets().count(String("asset_rock.preview")), 1u);
    EXPECT_EQ(reportedMissingAssets().count(String("asset_gone")), 1u);

    // Keys that another table adds to the list count like the list's own.
    const std::string more = "Name,Note\nString,String\nasset_extra,\nasset_extra_glow,\n";
    CsvSection moreFile(more.data(), static_cast<int>(more.size()), String("more_assets.csv"));
    getKeyedTable()->addRows(moreFile.getTable());

    debug.lines.clear();
    reportUnusedAssets();
    // The rock's preview name counts as used, the listed name itself does not; variants of a listed asset
    // are not named; the mist's glow has no listed stem.
    EXPECT_EQ(debug.lines, (std::vector<std::string>{"asset_cloud is not used", "asset_extra is not used",
                                                     "asset_mist_glow is not used", "asset_rock is not used"}));
    EXPECT_EQ(usedAssets().count(String("asset_rock")), 0u);
}

TEST_F(AssetReportsTest, TableCellsNameAssetsAndFiles) {
    const std::string text = "Name,Asset,Icon,Count\nString,String,String,Int\n"
                             "a,tree_model,ASSET_ROCK,1\n"
                             ",,asset_tree,\n"
                             "b,, padded ,2\n"
                             "c,,missing.png,3\n"
                             "d,,data/table01.csv,4\n";
    CsvSection file(text.data(), static_cast<int>(text.size()), String("icons.csv"));
    DebugLines debug;
    checkTableFileReferences(*file.getTable());
    EXPECT_EQ(debug.containing("asset tree_model (named in icons.csv)"), 1);
    EXPECT_EQ(debug.containing("asset ASSET_ROCK (named in icons.csv)"), 1);
    EXPECT_EQ(usedAssets().count(String("asset_tree")), 1u); // an array element below row a
    EXPECT_EQ(debug.containing("' padded ' in icons.csv, column Icon"), 1);
    EXPECT_EQ(debug.containing("missing.png (named in icons.csv) does not exist"), 1);
    EXPECT_EQ(debug.containing("data/table01.csv"), 0);

    // The asset list itself is not checked.
    debug.lines.clear();
    checkTableFileReferences(*assetFile->getTable());
    EXPECT_TRUE(debug.lines.empty());
}

TEST_F(AssetReportsTest, LoadedClipsAndFilesAreChecked) {
    ClipFileWriter writer;
    writer.addShape(1);
    writer.addTextField(2, "");
    writer.addTimeline(3, {{1, "asset_cloud"}, {1, "decoration"}});
    writer.addTimeline(4, {{1, "asset_tree"}, {2, "asset_gone"}, {3, "asset_group"}});
    writer.addExport("panel", 4);
    TempDir clips;
    ASSERT_TRUE(writer.writeToFile(String(clips.file("clips.qc").c_str())));
    VirtualFileSystem::instance()->addDirectory(clips.path(), "clips");
    registerClipFileKind();
    ASSERT_TRUE(loadNowAndWait("clips.qc"));
    // A CSV file that is not one of the loader's data files.
    ASSERT_TRUE(writeFile(clips.file("extra.csv"), "Name,Icon\nString,String\nx,gone.png\n"));
    ASSERT_TRUE(loadNowAndWait("extra.csv"));

    DebugLines debug;
    EXPECT_EQ(errorsDuring([] { checkLoadedFileReferences(); }), 0);
    EXPECT_EQ(usedAssets().count(String("asset_tree")), 1u);
    EXPECT_EQ(usedAssets().count(String("asset_cloud")), 1u);
    EXPECT_EQ(usedAssets().count(String("asset_group")), 0u); // a clip is walked, not named
    EXPECT_EQ(debug.containing("asset asset_gone (named in panel in clips.qc (clip))"), 1);
    // The data files were walked too: table 68 names clips.qc, which is not in the data folder.
    EXPECT_EQ(debug.containing("clips.qc (named in data/table68.csv) does not exist"), 1);
    EXPECT_EQ(debug.containing("gone.png (named in extra.csv) does not exist"), 1);
}

} // namespace
} // namespace ql::test
