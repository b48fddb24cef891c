/*
 * Drives the data loader end to end: builds the ordered file list, loads a fixture folder or a
 * generated one through the virtual file system, then inspects the static table store. The loads
 * share process-wide state, namely the tables, the resource registry, the worker count, the global
 * loader and the text-table hook, so many tests reset that state before a load or put it back at
 * the end. Three of them repeat a load with 0 and with 3 workers and expect the same outcome.
 * Others cover reloads, missing or broken files and change detection by file time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "CsvTestSupport.h"
#include "TablesTestSupport.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"

namespace ql::test {
namespace {

class DataLoaderTest : public TablesTest {};

// Records what the loader hands to the text table.
class RecordingTextLoader : public ITextTableLoader {
public:
    void onLanguageTable(CsvTable* table, const std::shared_ptr<ResourcePayload>& source) override {
        events.push_back(numbered("language:", table->getRowCount()));
        kept = source;
    }
    void onTextFile(CsvTable* table, const std::shared_ptr<ResourcePayload>&) override {
        events.push_back(numbered("texts:", table->getRowCount()));
    }
    void onUnloadAll() override { events.push_back("unload"); }
    void onReloaded() override { events.push_back("reselect"); }

    // Calls in the order they arrived, with the row count appended where a table was passed: a
    // language table of 2 rows is recorded as "language:2".
    std::vector<std::string> events;
    std::shared_ptr<ResourcePayload> kept;
};

TEST(DataFileListTest, HoldsEveryTableOnceInLoadOrderWithTheTextFileLast) {
    std::unique_ptr<Array<DataFileEntry*>> list(buildDataFileList());
    // 68 tables at indexes 0 to 67, plus the text file at index 68.
    ASSERT_EQ(list->count(), 69);
    // Table ids in load order, which is not ascending: index 14 is table 16, so a position in the
    // list must not be taken for a table id. The 37 values cover indexes 0 to 36.
    const int head[] = {1, 3, 5, 6, 14, 15, 12, 2, 4, 7, 10, 11, 9, 13, 16, 17, 18, 19, 20, 21, 22, 23,
                        24, 30, 25, 8, 26, 27, 28, 44, 29, 36, 39, 40, 41, 43, 45};
    for (int i = 0; i < static_cast<int>(std::size(head)); ++i) {
        EXPECT_EQ((*list)[i]->id, head[i]) << i;
    }
    std::set<int> seen;
    for (int i = 0; i < 68; ++i) {
        const DataFileEntry* entry = (*list)[i];
        EXPECT_EQ(entry->kind, DataFileKind::kTable);
        EXPECT_TRUE(RowFactory::hasDataFile(entry->id)) << entry->id;
        // insert().second is false when the id was already in the set, so a table listed twice
        // fails here.
        EXPECT_TRUE(seen.insert(entry->id).second) << entry->id;
        EXPECT_EQ(entry->getName(), data_texts::kDataFileNames[entry->id]);
        // From index 36 on the ids count up by one: index 36 is id 45, also the last value of
        // head, and index 67 is id 76. Ids such as 31 and 42 appear in neither part.
        if (i >= 36) {
            EXPECT_EQ(entry->id, 45 + (i - 36));
        }
    }
    EXPECT_EQ((*list)[68]->kind, DataFileKind::kText);
    EXPECT_EQ((*list)[68]->id, 0);
    EXPECT_EQ((*list)[68]->getName(), data_texts::kTextFileName);
    // The array holds raw pointers; the unique_ptr frees the array, which leaves the entries to be
    // deleted here.
    for (DataFileEntry* entry : *list) {
        delete entry;
    }
}

TEST(DataFixtureTest, FoundFromAnyWorkingFolder) {
    // A test program started by hand from another folder, without CTest's environment, still finds them.
    const char* set = std::getenv("QL_SOURCE_DIR");
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // environment is changed below.
    const std::string saved = set != nullptr ? set : "";
    const std::filesystem::path folder = std::filesystem::current_path();
    TempDir elsewhere;
    ::unsetenv("QL_SOURCE_DIR");
    std::filesystem::current_path(elsewhere.path());
    // The answer is stored and checked only after the folder and the variable are restored, so a
    // failure cannot leave later tests running with the wrong ones.
    const bool found = std::filesystem::is_directory(fixtureDataSet());
    // Go back before elsewhere is destroyed, or the process would be left in a temporary folder
    // that is gone.
    std::filesystem::current_path(folder);
    if (set != nullptr) {
        ::setenv("QL_SOURCE_DIR", saved.c_str(), 1);
    }
    EXPECT_TRUE(found) << fixtureDataSet();
}

TEST_F(DataLoaderTest, LoadsTheFixtureDataSetSingleThreadedAndWithWorkers) {
    for (int workers : {0, 3}) {
        SCOPED_TRACE(workers);
        // Each pass starts from a reset state; otherwise the pass with workers could succeed on
        // tables left by the single-threaded one.
        resetAll();
        registerFixtureRowClasses();
        const DataSetSummary summary = loadDataSet(String(fixtureDataSet().c_str()), workers);
        EXPECT_TRUE(summary.ok()) << summary.failedFiles << " failed, " << summary.errorsReported << " errors";
        ASSERT_EQ(summary.files.size(), 69u);
        EXPECT_TRUE(DataTables::isReady());

        auto* archer = static_cast<FixtureCharacter*>(DataTables::findInTable(String("archer"), 16, nullptr));
        ASSERT_NE(archer, nullptr);
        ASSERT_NE(archer->projectile, nullptr);
        EXPECT_EQ(archer->projectile->getName(), "arrow");
        // Table 6 loads at index 3, yet its HitEffect cells name rows of table 7, which loads at
        // index 9. A name can therefore become a pointer only after both tables are in, not while
        // table 6 is being read.
        ASSERT_NE(archer->projectile->hitEffect, nullptr);
        EXPECT_EQ(archer->projectile->hitEffect->getName(), "spark");
        EXPECT_EQ(static_cast<FixtureEffect*>(archer->projectile->hitEffect)->sound->getName(), "hit");
        EXPECT_EQ(archer->effects.count(), 2);
        EXPECT_EQ(archer->getTextKey(), "CHAR_ARCHER");
        // archer: projectile + 2 effects; mage: projectile + 1 effect; knight: nothing named.
        EXPECT_EQ(DataTables::getTable(16)->getReferencesResolved(), 5);
        // The summary's files follow the load order, so table 16 is looked up at index 14.
        EXPECT_EQ(summary.files[14].tableIndex, 16);
        EXPECT_EQ(summary.files[14].referencesResolved, 5);
        EXPECT_EQ(summary.files[68].rows, 3);

        EXPECT_NE(DataTables::getCachedRow1(), nullptr);
        EXPECT_NE(DataTables::getCachedRow2(), nullptr);
        EXPECT_NE(DataTables::getCachedRow38(), nullptr);
        EXPECT_EQ(DataTables::getHighestRankedRow()->getName(), "gold");
        // This lookup goes by the row's key and not by its name: key "impact" belongs to the row
        // named "hit_alt".
        EXPECT_EQ(DataTables::findTable4RowByKey(String("impact"))->getName(), "hit_alt");
    }
}

// A restart unloads the tables; the program's one loader, kept by the data-set load, builds them again.
TEST_F(DataLoaderTest, TheDataSetsLoaderStaysTheGlobalOneAndLoadsTheTablesAgain) {
    resetAll();
    registerFixtureRowClasses();
    ASSERT_TRUE(loadDataSet(String(fixtureDataSet().c_str()), 0).ok());
    DataLoader* loader = DataLoader::getGlobal();
    ASSERT_NE(loader, nullptr);
    DataTables::unloadAll();
    // Confirms that the tables are really gone, so the ready state below can come only from the
    // global loader's second load.
    ASSERT_FALSE(DataTables::isReady());
    EXPECT_TRUE(DataLoader::loadGlobalNow());
    EXPECT_TRUE(DataTables::isReady());
    EXPECT_NE(DataTables::findInTable(String("archer"), 16, nullptr), nullptr);
    // A second data set replaces the loader; a loader installed by someone else is left in place.
    ASSERT_TRUE(loadDataSet(String(fixtureDataSet().c_str()), 0).ok());
    EXPECT_NE(DataLoader::getGlobal(), nullptr);
    DataLoader own;
    DataLoader::setGlobal(&own);
    ASSERT_TRUE(loadDataSet(String(fixtureDataSet().c_str()), 0).ok());
    EXPECT_EQ(DataLoader::getGlobal(), &own);
    // The global pointer refers to a local object, so it is cleared while own still exists.
    DataLoader::setGlobal(nullptr);
}

TEST_F(DataLoaderTest, MissingFolderIsReportedWithoutCrashing) {
    TempDir dir;
    // Neither a folder that does not exist nor a new temporary one with no data written to it
    // counts as a data set.
    EXPECT_FALSE(hasDataSet(String(dir.file("nothing").c_str())));
    EXPECT_FALSE(hasDataSet(String(dir.path().c_str())));
    const DataSetSummary summary = loadDataSet(String(dir.file("nothing").c_str()), 0);
    EXPECT_FALSE(summary.ok());
    // Every entry of the list counts as failed, the 68 tables and the text file, so the load goes
    // through the whole list instead of stopping at the first failure.
    EXPECT_EQ(summary.failedFiles, 69);
    EXPECT_FALSE(DataTables::isReady());
}

TEST_F(DataLoaderTest, IncompleteOrBrokenDataSetsAreNotOk) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> overrides;
        // Counts files that gave no table. An unknown column type or a dangling reference leaves
        // this at 0, because the file itself loads; the reported errors are then what makes ok()
        // false.
        int failedFiles;
    };
    const Case cases[] = {
        {"a missing table file", {{"data/table40.csv", ""}}, 1},
        {"a missing text file", {{"data/common_texts.csv", ""}}, 1},
        {"an unknown column type", {{"data/table12.csv", "Name,Value\nString,Whole\nx,1\n"}}, 0},
        {"a file without a table", {{"data/table13.csv", "only a title\n"}}, 1},
        {"a dangling reference", {{"data/table06.csv", "Name,Speed,HitEffect\nString,Int,String\narrow,3,nowhere\n"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        registerFixtureRowClasses();
        TempDir dir;
        writeDataSet(dir, c.overrides);
        // A weaker check than ok(): it accepts all five of these folders although none of them
        // loads without errors.
        EXPECT_TRUE(hasDataSet(String(dir.path().c_str())));
        const DataSetSummary summary = loadDataSet(String(dir.path().c_str()), 2);
        EXPECT_FALSE(summary.ok());
        EXPECT_EQ(summary.failedFiles, c.failedFiles);
        EXPECT_GT(summary.errorsReported, 0);
        // The tables that could load are there and resolved.
        EXPECT_TRUE(DataTables::isReady());
        // No case overrides table 7, so its row must be found in every pass.
        EXPECT_NE(DataTables::findInTable(String("spark"), 7, nullptr), nullptr);
    }
}

TEST_F(DataLoaderTest, ReloadAllReadsChangedFilesIntoTheSameRows) {
    // Must come before the load: the cast to FixtureCharacter below is valid only if the rows of
    // table 16 were created as that class.
    registerFixtureRowClasses();
    TempDir dir;
    writeDataSet(dir);
    VirtualFileSystem::instance()->setPrimary(dir.path());
    DataLoader loader;
    ASSERT_TRUE(loader.loadNow());
    auto* archer = static_cast<FixtureCharacter*>(DataTables::getRow(16, 0));
    GameData* fireball = DataTables::findInTable(String("fireball"), 6, nullptr);
    ASSERT_EQ(archer->effects.count(), 2);

    // Archer changes projectile and drops to one effect, and rogue is new as the fourth row, so
    // the reload has to update existing rows as well as add one.
    writeFile(dir.file("data/table16.csv"),
              "Name,TextKey,Projectile,Effects\nString,String,String,String\n"
              "archer,CHAR_ARCHER,fireball,blast\nmage,CHAR_MAGE,fireball,blast\n"
              "knight,CHAR_KNIGHT,,\nrogue,,arrow,spark\n");
    ASSERT_TRUE(loader.reloadAll());
    EXPECT_TRUE(loader.wasReloaded());
    EXPECT_TRUE(DataTables::isReady());
    // Same address as before the reload: rows are refilled in place, which keeps pointers held
    // elsewhere valid.
    EXPECT_EQ(DataTables::getRow(16, 0), archer);
    EXPECT_EQ(archer->projectile, fireball);
    // One effect and not three: the reload replaces the old list of two instead of adding to it.
    ASSERT_EQ(archer->effects.count(), 1);
    GameData* rogue = DataTables::getRow(16, 3);
    ASSERT_NE(rogue, nullptr);
    // Table 16 times 1000000 plus row index 3.
    EXPECT_EQ(rogue->getGlobalId(), 16000003);
    EXPECT_EQ(DataTables::findInTable(String("rogue"), 16, nullptr), rogue);
    // Rows of tables that did not change are the same objects as well.
    EXPECT_EQ(DataTables::findInTable(String("fireball"), 6, nullptr), fireball);
}

TEST_F(DataLoaderTest, PatchFilesChangeACopyOfTheirTarget) {
    TempDir dir;
    writeDataSet(dir, {{"data/table05.patch.csv",
                        "PatchCommand,Name,TextKey,Amount\nString,String,String,Int\n"
                        "replace:gems,gems,RES_GEMS,50\nappend,crystals,RES_CRYSTALS,7\n"}});
    VirtualFileSystem::instance()->setPrimary(dir.path());
    // With workers, the other tables are made where their files parsed; the patched one from its copy.
    for (const int workers : {0, 3}) {
        SCOPED_TRACE(workers);
        // Tables are unloaded before the registry is shut down, because an unpatched table reads
        // the parsed file that the registry holds.
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown(); // every file parsed again
        ResourceLoader::instance().setWorkerCount(workers);
        DataLoader loader;
        // Registered before loadNow, with the id of the table it changes; the patch file is not
        // itself an entry of the load list.
        loader.addPatch(String("data/table05.patch.csv"), 5);
        ASSERT_TRUE(loader.loadNow());
        DataTable* table = DataTables::getTable(5);
        // Two rows from the file plus the appended crystals; the replace changes gems in place and
        // adds none.
        ASSERT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->findByNameSilent(String("gems"))->getIntByColumnName(String("Amount")), 50);
        EXPECT_EQ(table->rowAt(2)->getName(), "crystals");
        // The loaded file itself is unchanged.
        CsvSection* original = ResourceRegistry::instance().getSection("data/table05.csv");
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(original->getTable()->getRowCount(), 2);
        EXPECT_NE(table->getCsvTable(), original->getTable());
        // An unpatched table reads its loaded file.
        EXPECT_EQ(DataTables::getTable(16)->getCsvTable(), ResourceRegistry::instance().getSection("data/table16.csv")->getTable());
        EXPECT_NE(DataTables::findInTable(String("archer"), 16, nullptr), nullptr);
    }
    // The worker count belongs to a process-wide singleton, so it is put back for the tests that
    // follow.
    ResourceLoader::instance().setWorkerCount(0);
}

// Two patches of one table, the first of them without a table: the second still changes the copy, and
// the first is reported once, in the same place among the load's lines with workers as without.
TEST_F(DataLoaderTest, APatchWithoutATableIsReportedOnceAndTheOthersStillApply) {
    // One folder serves both passes, so paths that appear in the log lines are equal and the lines
    // can be compared.
    TempDir dir;
    writeDataSet(dir, {{"data/table05.patch.csv", "\"unclosed\n"},
                       {"data/table05.more.csv", "PatchCommand,Name,TextKey,Amount\nString,String,String,Int\n"
                                                 "append,crystals,RES_CRYSTALS,7\n"}});
    VirtualFileSystem::instance()->setPrimary(dir.path());
    std::vector<std::string> lines[2];
    for (const int workers : {0, 3}) {
        SCOPED_TRACE(workers);
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown();
        ResourceLoader::instance().setWorkerCount(workers);
        DataLoader loader;
        loader.addPatch(String("data/table05.patch.csv"), 5);
        loader.addPatch(String("data/table05.more.csv"), 5);
        CsvLogCapture capture;
        loader.loadNow();
        lines[workers > 0 ? 1 : 0] = capture.errors;
        ASSERT_NE(DataTables::getTable(5), nullptr);
        EXPECT_EQ(DataTables::getTable(5)->rowCount(), 3);
        EXPECT_EQ(DataTables::getTable(5)->rowAt(2)->getName(), "crystals");
        // Counts the log lines that name the broken patch, so a report from both a worker and the
        // loading thread would give 2.
        int reports = 0;
        for (const std::string& line : capture.errors) {
            reports += line.find("data/table05.patch.csv") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(reports, 1);
    }
    // Compares vectors, so the order of the lines matters as well as their text.
    EXPECT_EQ(lines[0], lines[1]);
    ResourceLoader::instance().setWorkerCount(0);
}

TEST_F(DataLoaderTest, TextTableLoaderSeesTheLanguageTableAndTheTextFile) {
    RecordingTextLoader texts;
    DataLoader::setTextTableLoader(&texts);
    VirtualFileSystem::instance()->setPrimary(fixtureDataSet());
    DataLoader loader;
    ASSERT_TRUE(loader.loadNow());
    // The first load also starts with an unload, even though nothing was loaded through this
    // loader before.
    const std::vector<std::string> loaded = {"unload", "language:2", "texts:3"};
    EXPECT_EQ(texts.events, loaded);
    ASSERT_TRUE(loader.reloadAll());
    // The reload adds three events and no "unload": the text tables are handed over again in
    // place, and "reselect" comes last, once both are there.
    const std::vector<std::string> reloaded = {"unload", "language:2", "texts:3", "language:2", "texts:3", "reselect"};
    EXPECT_EQ(texts.events, reloaded);
    DataTables::unloadAll();
    EXPECT_EQ(texts.events.back(), "unload");
    // The hook is static and points to the local recorder, so it is cleared before the recorder
    // goes out of scope.
    DataLoader::setTextTableLoader(nullptr);
}

TEST_F(DataLoaderTest, GlobalLoaderAndFileChanges) {
    TempDir dir;
    writeDataSet(dir);
    VirtualFileSystem::instance()->setPrimary(dir.path());
    // A data set loaded earlier in this process keeps its loader as the global one.
    DataLoader::setGlobal(nullptr);
    // With no global loader there is nothing to run, and the call answers false.
    EXPECT_FALSE(DataLoader::loadGlobalNow());
    {
        // The inner scope matters: destroying the loader also clears the global pointer to it, as
        // checked after the block.
        DataLoader loader;
        DataLoader::setGlobal(&loader);
        EXPECT_TRUE(DataLoader::loadGlobalNow());
        EXPECT_TRUE(DataTables::isReady());
        DataLoader::ensureGlobalLoaded(); // ready: nothing happens

        EXPECT_FALSE(loader.hasFileChanged(0)); // the first call records the time
        EXPECT_FALSE(loader.hasFileChanged(0));
        // A time in January 1970, older than the one recorded, so a change is seen even when the
        // file appears to go back in time.
        struct utimbuf times{1000000, 1000000};
        ASSERT_EQ(::utime(dir.file("data/table01.csv").c_str(), &times), 0);
        // The argument is a position in the load list: index 0 is table 1, hence table01.csv.
        EXPECT_TRUE(loader.hasFileChanged(0));
        // Index 99 is past the 69 entries and is answered with false.
        EXPECT_FALSE(loader.hasFileChanged(99));
    }
    EXPECT_EQ(DataLoader::getGlobal(), nullptr);
}

TEST_F(DataLoaderTest, UnknownFileKindIsReportedAndSkipped) {
    auto* list = new Array<DataFileEntry*>();
    list->add(new DataFileEntry(String("data/table05.csv"), 5, DataFileKind::kTable));
    // Kind 7 is neither a table nor a text file. Id 4 is otherwise a normal table, so its absence
    // below comes from the kind alone.
    list->add(new DataFileEntry(String("data/table04.csv"), 4, 7));
    VirtualFileSystem::instance()->setPrimary(fixtureDataSet());
    DataLoader loader(list);
    ErrorCounter errors;
    // An entry that is skipped for its kind is logged but does not turn the whole load into a
    // failure.
    EXPECT_TRUE(loader.loadNow());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_NE(DataTables::getTable(5), nullptr);
    EXPECT_EQ(DataTables::getTable(4), nullptr);
    EXPECT_TRUE(DataTables::isReady());
}

} // namespace
} // namespace ql::test
