#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/String.h"
#include "files/Paths.h"

// The data checker: a consistency check of the whole game data for the people who make it.
//
// One run (run) loads the default text file and looks for duplicate keys; when there are none it loads
// every data file itself (loadAllData), walks every loaded CSV file cell by cell (checkSection), applies
// the table rules (DataCheckerRules.h) to the rows, checks a few cached rows and looks at the data folders
// on disk. Apart from loading the data files it changes nothing: every finding becomes a message in the
// error collection, keyed by the GlobalId of the row it is about or, for a finding about no row, by a
// category code (check_category below). Keys are kept in ascending order (categories first, then rows by
// table and row index); under one key the messages keep the order in which they were first added, and
// a message equal to one already there is not added again.
//
// Findings about text keys without a translation are held per CsvRow until the end of the run
// (pendingTexts), so that a table rule can withdraw them; flushMissingTexts reports what is left. A key
// that the base language translates must have a text in every other enabled language as well; a language
// without one is such a finding too, naming the language.
//
// Single-threaded: a run is synchronous on the calling thread (the resource loader's workers load the
// files; the run waits for each file before it reads it).

namespace ql {

class CsvRow;
class CsvSection;
class CsvTable;
class GameData;

// Keys of the messages that concern no row.
namespace check_category {
constexpr int32_t kGeneral = 0;
constexpr int32_t kUpperCaseFileName = -1000;
constexpr int32_t kTextKeys = -999;
constexpr int32_t kWhiteSpace = -998;
constexpr int32_t kUnpairedTwinFile = -997;
constexpr int32_t kForbiddenSequence = -996;
// The six codes in ascending order, and the heading of each (checkHeadingOf).
constexpr int kCount = 6;
constexpr int32_t kAll[kCount] = {kUpperCaseFileName, kTextKeys, kWhiteSpace, kUnpairedTwinFile,
                                  kForbiddenSequence, kGeneral};
} // namespace check_category

// The heading text of a category code; null for a key that is no category (a row's GlobalId).
const char* checkHeadingOf(int32_t key);

// A text key of a cell that has no translation, held until the end of the run.
struct PendingTextCheck {
    String value;    // the cell text
    String column;   // the header of its column
    String location; // the file label (file name, and the section name when there is one)
    int32_t line = 0;
    String language; // the language without a text; empty: the base language (no translation at all)
};

// The line of a data file on which a table line stands (the header and the type line come first), for
// messages.
int checkedFileLine(int tableLine);

// The export of the main clip file that must exist (set at start-up; a stored default until then).
void setDefaultExportName(const String& name);
const String& getDefaultExportName();

// The text with its ASCII letters lower-cased (the letter-case rules of the checks).
String lowerCaseText(const String& text);

// Whether a data file exists: a path of the virtual file system's mounts (the data set is the primary
// mount; absolute paths are tested on disk). False for an empty path.
bool dataFileExists(const String& path);

// Whether an image exists in one of its stored forms: existsWithAlternativeExtension (files/AlternativeExtensions.h).

class DataChecker {
public:
    // One message list of the collection, with an index for the equality test.
    struct MessageList {
        std::vector<String> messages;
        std::unordered_set<String> seen;
    };
    using ErrorMap = std::map<int32_t, MessageList>;

    // Registers the clip-file kind with the resource factory (clip exports are checked).
    DataChecker();
    ~DataChecker();
    DataChecker(const DataChecker&) = delete;
    DataChecker& operator=(const DataChecker&) = delete;

    // ---- the run ----
    // The whole run; true when nothing was found. The findings stay readable (getErrors) until
    // writeReport, which the run calls at its end; use runAndKeep to read them afterwards.
    bool run();
    // The run without the final writeReport: the findings stay in getErrors until the caller calls
    // writeReport (or destroys the checker).
    bool runAndKeep();
    // Loads every data file of the data-file list and builds every table, makes the base language
    // current, loads every language's texts, then walks every data file (checkSection). A listed file
    // that cannot be loaded is a finding.
    void loadAllData();
    // The table rules, the cached rows, the path-matching self-test, the folder checks, the main clip
    // file's default export, the music usage and the withheld translation findings.
    void checkTables();
    // Lists the cells read as a type their column does not hold (data/MistypedColumnReads.h).
    void checkColumnReads();
    // Four cached rows of table 57 and the two of table 63 must exist.
    void checkCachedRows();
    // Writes the summary line to the debug log when there are findings, then clears them.
    void writeReport();

    // ---- the error collection ----
    // Key = the row's GlobalId when a row is given, else the code; an equal message under the key is not
    // added again.
    void addError(const String& message, const GameData* row, int32_t code = check_category::kGeneral);
    void addError(const char* message, const GameData* row, int32_t code = check_category::kGeneral);
    // The row for messages: name, GlobalId and its table's file name; the stored "no row" text for null.
    String describeRow(const GameData* row) const;
    const ErrorMap& getErrors() const { return errors_; }
    // The messages under one key (null when none).
    const std::vector<String>* getMessages(int32_t key) const;
    // The number of messages over all keys.
    int countMessages() const;
    bool hasErrors() const { return !errors_.empty(); }

    // ---- withheld translation findings ----
    // With a row: appended to that row's list; without: reported at once (reportMissingText).
    void deferMissingText(const CsvRow* row, const PendingTextCheck& check);
    // addError(value + pieces + location + column, none, kTextKeys).
    void reportMissingText(const PendingTextCheck& check);
    // Reports every withheld finding (rows in the order they were first withheld, each row's list in
    // order), then forgets them all.
    void flushMissingTexts();
    // The withheld findings of a row; null when the row has none (or never had any). A table rule may
    // remove entries (the others keep their order) or empty the list.
    std::vector<PendingTextCheck>* getPendingTexts(const CsvRow* row);
    // Empties the row's list without a message (nothing when it has none).
    void withdrawPendingTexts(const CsvRow* row);
    // The number of withheld findings over all rows.
    int countPendingTexts() const;

    // ---- file, cell and reference checks ----
    // The section's name, its children, then its table.
    void checkSection(const CsvSection& section);
    // Headers, row names, every text cell and the export named by the ExportFile/ExportName columns.
    void checkCsvTable(const CsvTable& table, const String& label);
    // White space, the forbidden cell text, translation of text keys and file references (lists split).
    void checkTextValue(const String& value, const String& header, const String& location, bool skip,
                        int32_t line, const CsvRow* row);
    // Existence (also under `folder` when given and the path does not hold it), the forbidden sequence
    // and lower case. An empty folder is none.
    void checkFileReference(const String& path, const String& location, const String& folder);
    // True when the clip file could be loaded and the export is present (mustExist) or absent (!mustExist);
    // otherwise a message, keyed by the row when one is given (else by 0), naming the context when given.
    bool checkClipExport(const String& file, const String& exportName, const GameData* row, bool mustExist,
                         const String& context);
    // True when the file is registered in the resource registry or exists and was queued for loading now.
    bool ensureFileLoaded(const String& path);
    static bool isExemptFromExistence(const String& path);
    static bool isExemptFromLowerCase(const String& path);

    // ---- folder checks on disk ----
    // The real path of a data folder (relative to the data root; empty: the root itself).
    String realFolderPath(const String& folder) const;
    // Every file (not folder) of the folder whose name has upper-case letters, unless exempt.
    void checkLowerCaseFileNames(const String& folder);
    // Every file and folder name holding the forbidden sequence (hidden names skipped); with recurse the
    // sub-folders too.
    void checkFileNameCharacters(const String& folder, bool recurse);
    // Every file of one suffix must have its twin of the other suffix.
    void checkTwinFiles(const String& folder, const String& suffixA, const String& suffixB);
    // The fixed path pairs that must, and must not, match under pathMatches.
    void selfTestPathMatching();

private:
    struct PendingList {
        const CsvRow* row = nullptr;
        std::vector<PendingTextCheck> checks;
    };
    // Index of the row's list in pending_, or -1.
    int findPending(const CsvRow* row) const;
    bool checkDefaultTextKeys();

    ErrorMap errors_;
    // Lists in the order their rows were first withheld; the index finds a row's list in O(1).
    std::vector<PendingList> pending_;
    std::unordered_map<const CsvRow*, int> pendingIndex_;
};

} // namespace ql
