#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"

// The data loader: feeds the data files to the table registry in the order of its data-file list.
//
// The list (buildDataFileList) holds the 68 data tables, table 1 first, then
//   3, 5, 6, 14, 15, 12, 2, 4, 7, 10, 11, 9, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 30, 25, 8, 26, 27,
//   28, 44, 29, 36, 39, 40, 41, 43 and 45 to 76 ascending,
// and the common text file last. File names: data_texts::kDataFileNames ("data/tableNN.csv") and
// data_texts::kTextFileName; docs/data-tables.md describes a data set.
//
// loadNow loads every file (and patch file) through the resource registry in one batch, then loadAll
// hands the files to the tables in list order: patch files are merged into copies of their targets first,
// table 1 also becomes the base of the global text table, the text file is merged into it, and after the
// last file the references between rows are resolved. reloadAll loads every file again and reloads the
// tables in place (row objects kept).
//
// Main thread only. The application's loading state owns the one loader (setGlobal).

namespace ql {

class CsvPayload;
class CsvSection;
class CsvTable;
class ResourceLoadBatch;
class ResourcePayload;

namespace DataFileKind {
constexpr int kTable = 0;
constexpr int kText = 1;
} // namespace DataFileKind

// One file of the data-file list.
struct DataFileEntry {
    int64_t stamp = 0; // modification time last recorded by DataLoader::hasFileChanged (0 until then)
    String name;       // the data file's path
    int id = 0;        // table index; 0 for the text file
    int kind = DataFileKind::kTable;

    DataFileEntry() = default;
    DataFileEntry(const String& fileName, int tableId, int fileKind) : name(fileName), id(tableId), kind(fileKind) {}
    const String& getName() const { return name; }
    void reset();
};

// A CSV file whose table patches the file of a table before its rows are made.
struct PatchFile {
    String name;
    int targetId = 0;

    void reset();
};

// What the loader needs of the global text table, which a later part of the data layer builds. Without
// an installed loader the text file is still loaded and listed, and table 1 is a table like the others.
class ITextTableLoader {
public:
    virtual ~ITextTableLoader() = default;
    // Table 1 (the language table) was loaded: build the text table on it, or rebuild it in place.
    // `source` keeps the file alive for as long as the text table holds it.
    virtual void onLanguageTable(CsvTable* table, const std::shared_ptr<ResourcePayload>& source) = 0;
    // The common text file was loaded: merge its table into the text table.
    virtual void onTextFile(CsvTable* table, const std::shared_ptr<ResourcePayload>& source) = 0;
    // Called on a worker of the loader, ahead of onTextFile for the same table and alongside the data
    // tables being made, when the load shares its work: may set up what onTextFile then takes, touching
    // nothing but the file's own table and what it makes of it (its log lines held for onTextFile).
    virtual void prepareTextFile(CsvTable* /*table*/, const std::shared_ptr<ResourcePayload>& /*source*/) {}
    // The tables were unloaded: destroy the text table.
    virtual void onUnloadAll() = 0;
    // After a reload: select the current language again, without storing the choice.
    virtual void onReloaded() = 0;
};

// The list of 69 files, in load order (the caller owns the list and its entries).
Array<DataFileEntry*>* buildDataFileList();

class DataLoader {
public:
    // The standard data-file list.
    DataLoader();
    // Takes over the list (and its entries).
    explicit DataLoader(Array<DataFileEntry*>* files);
    ~DataLoader();
    DataLoader(const DataLoader&) = delete;
    DataLoader& operator=(const DataLoader&) = delete;

    // The loader that loadNow and ensureGlobalLoaded use (not owned; null when none).
    static DataLoader* getGlobal();
    static void setGlobal(DataLoader* loader);
    // The global text-table loader (not owned; null removes it).
    static void setTextTableLoader(ITextTableLoader* loader);
    static ITextTableLoader* getTextTableLoader();

    void addPatch(const String& name, int targetId);
    const Array<DataFileEntry*>& getFiles() const { return files_; }
    const Array<PatchFile*>& getPatches() const { return patches_; }

    // The path of every data file, every extra file of the list and every patch file: the text files first,
    // then the others in list order, then the patches.
    void queueFiles(ResourceLoadBatch& batch) const;
    // Queues every file in one batch (the text file first: it is the largest, and started early it loads
    // beside the tables on worker threads), waits until the batch is done, then ensureLoaded. False when
    // a file could not be loaded (each failure is reported with its path).
    bool loadNow();
    // loadAll(false) unless the tables are ready.
    void ensureLoaded();
    // Hands every file of the list to the tables (patches merged first); false when a file was missing.
    bool loadAll(bool reloading);
    // One file of the list: kind 1 into the text table; kind 0 into its table (table 1 also into the text
    // table); a non-reloading load starts with unloadAll at file 0; the last file resolves references.
    void onFileLoaded(int fileIndex, CsvSection* section, const std::shared_ptr<ResourcePayload>& source,
                      bool reloading);
    // Every data file unloaded from the registry, loaded again and handed to the tables in place; then the
    // language is selected again and wasReloaded is set. False when a file could not be loaded.
    bool reloadAll();
    bool wasReloaded() const { return reloaded_; }

    // Whether file fileIndex changed since the last call (the first call only records its time).
    bool hasFileChanged(int fileIndex);

    // The loader of the global form: loadNow and ensureLoaded of getGlobal (false / nothing when none).
    static bool loadGlobalNow();
    static void ensureGlobalLoaded();

private:
    // What a fresh load with workers makes of each file on the thread that parsed it (DataLoader.cpp).
    class MadeWhereParsed;

    Array<DataFileEntry*> files_;
    std::vector<std::shared_ptr<CsvPayload>> mergedFiles_; // patched copies, alive while tables read them
    Array<PatchFile*> patches_;
    std::unique_ptr<MadeWhereParsed> madeWhereParsed_; // during loadNow only
    bool reloaded_ = false;
};

// ---- loading a data set from a folder (the client and the tests) ----

// One line of the summary of a loaded data set.
struct DataTableSummary {
    int tableIndex = 0; // 0 for the text file
    String fileName;
    int rows = 0;
    int columns = 0;
    int referencesResolved = 0;
    int referencesMissing = 0;
    bool loaded = false;
};

struct DataSetSummary {
    std::vector<DataTableSummary> files; // in list order
    int failedFiles = 0;
    int patchesApplied = 0;              // patch files found beside their tables
    int errorsReported = 0; // error reports during the load
    int cachedRowsFound = 0; // of the kCachedRowCount fixed rows
    double loadMilliseconds = 0;
    bool ready = false;
    // A data set that loaded completely without an error report.
    bool ok() const { return ready && failedFiles == 0 && errorsReported == 0; }
};

// Whether the folder holds a data set (its text file or any data file of the list).
bool hasDataSet(const String& folder);
// Loads the data set in the folder (mounted as the virtual file system's primary mount) with the
// standard list and the patch files found beside their tables (kPatchFileFormat); the tables stay
// loaded. workers: the resource loader's worker threads (0: single-threaded).
DataSetSummary loadDataSet(const String& folder, int workers);
// The same with the caller's loader (its file list; the patch files it does not hold yet are added).
DataSetSummary loadDataSet(const String& folder, int workers, DataLoader& loader);

} // namespace ql
