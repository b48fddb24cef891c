/*
 * Loads the standard data files, applies the checks and gathers the findings in errors_, keyed by
 * the row's GlobalId or by a category code. runAndKeep goes through the default text keys, the
 * loading and the table rules in that order, and run adds the summary and empties the collection.
 * Missing translations wait in pending_, grouped by CSV row, where they can still be withdrawn
 * until checkTables flushes the rest into errors_.
 */
#include "datatools/DataChecker.h"

#include <string>

#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/LanguageSelection.h"
#include "data/MistypedColumnReads.h"
#include "data/ResourceEntry.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table01Data.h"
#include "data/TextTable.h"
#include "datatools/DataCheckerRules.h"
#include "datatools/DataCheckerTexts.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

// The run, the error collection, the dispatch of the table rules, the cached rows and the withheld
// translation findings. The file and cell checks are in DataCheckerFiles.cpp, the folder checks in
// DataCheckerFolders.cpp.

namespace ql {

namespace {

std::string pathOf(const String& text) {
    return std::string(text.view());
}

// Built on first use, so static initialisers elsewhere can already set or read the name.
String& defaultExportNameStorage() {
    static String name(checker_texts::kDefaultExportName);
    return name;
}

} // namespace

// Pairs kAll and kCheckHeadings by position, so both must keep the same order and length. Null
// tells formatCheckReport that the key is not a category.
const char* checkHeadingOf(int32_t key) {
    for (int i = 0; i < check_category::kCount; ++i) {
        if (check_category::kAll[i] == key) {
            return checker_texts::kCheckHeadings[i];
        }
    }
    return nullptr;
}

void setDefaultExportName(const String& name) {
    defaultExportNameStorage() = name;
}

const String& getDefaultExportName() {
    return defaultExportNameStorage();
}

DataChecker::DataChecker() {
    registerClipFileKind();
}

DataChecker::~DataChecker() = default;

// ---- the run ----

bool DataChecker::run() {
    // The result has to be taken before writeReport, which empties errors_. Callers that want the
    // messages themselves use runAndKeep.
    const bool clean = runAndKeep();
    writeReport();
    return clean;
}

bool DataChecker::runAndKeep() {
    errors_.clear();
    pending_.clear();
    pendingIndex_.clear();
    // These records live outside the checker, so clearing its own members would leave the reads of
    // an earlier run in place.
    clearMistypedColumnReads();
    // Duplicate keys end the run before the other files are loaded, so the collection then holds
    // only findings about the text keys.
    if (!checkDefaultTextKeys()) {
        addError(checker_texts::kDuplicateTextKeysText, nullptr, check_category::kGeneral);
        return false;
    }
    loadAllData();
    checkTables();
    return errors_.empty();
}

// False means duplicates only. A file that could not be loaded is recorded as a finding but gives
// true, so the run continues.
bool DataChecker::checkDefaultTextKeys() {
    const String path(checker_texts::kDefaultTextFilePath);
    loadResourceFileNow(pathOf(path));
    CsvSection* section = ResourceRegistry::instance().getSection(pathOf(path));
    const CsvTable* table = section != nullptr ? section->getTable() : nullptr;
    if (table == nullptr) {
        // The loading step reports the file again under the same text (kept once).
        addError(String::format(checker_texts::kDataFileNotLoadedFormat, path.c_str()), nullptr);
        return true;
    }
    const int count = table->getRowCount();
    std::unordered_map<String, const CsvRow*> first;
    first.reserve(static_cast<size_t>(count));
    bool duplicates = false;
    for (int i = 0; i < count; ++i) {
        const CsvRow* row = table->getRow(i);
        auto [it, added] = first.try_emplace(row->getName(), row);
        if (!added) {
            duplicates = true;
            addError(String::format(checker_texts::kDuplicateTextKeyFormat, row->getName().c_str(),
                                    checkedFileLine(it->second->getFirstLine()),
                                    checkedFileLine(row->getFirstLine())),
                     nullptr, check_category::kTextKeys);
        }
    }
    return !duplicates;
}

void DataChecker::loadAllData() {
    if (DataLoader::getTextTableLoader() == nullptr) {
        installTextTableLoader(); // table 1 builds the global text table, through which keys are translated
    }
    DataLoader loader; // the standard data-file list
    const Array<DataFileEntry*>& files = loader.getFiles();
    ResourceRegistry& registry = ResourceRegistry::instance();
    {
        // Lives in its own block, so it lasts until the files have been handed to the loader and
        // is gone before the languages are loaded.
        ResourceLoadBatch batch;
        for (int i = files.count() - 1; i >= 0; --i) {
            batch.addPath(files.data()[i]->name);
        }
        batch.start();
        // The loop below takes the payloads straight from the registry, so the loading has to be
        // finished at this point.
        ResourceLoader::instance().pumpAll();
        for (int i = 0; i < files.count(); ++i) {
            const DataFileEntry* entry = files.data()[i];
            std::shared_ptr<CsvPayload> payload = registry.getCsvPayload(pathOf(entry->name));
            // A file without a payload is still passed on, with a null section, so the loader gets
            // a call for each index.
            CsvSection* section = payload ? payload->section() : nullptr;
            loader.onFileLoaded(i, section, payload, false);
        }
    }
    // A missing base language is reported by the table's lookup.
    setCurrentLanguage(findLanguage(String(checker_texts::kBaseLanguageName)));
    preloadAllLanguageTexts();
    // A separate pass, so that the files and the language texts are loaded before the first
    // section is checked. Files without a section are skipped.
    for (int i = 0; i < files.count(); ++i) {
        if (CsvSection* section = registry.getSection(pathOf(files.data()[i]->name))) {
            checkSection(*section);
        }
    }
}

void DataChecker::checkTables() {
    for (int id = 0; id < DataTables::kSlotCount; ++id) {
        DataTable* table = DataTables::getTable(id);
        if (table == nullptr) {
            continue;
        }
        runTableLevelRule(*this, id);
        // Starts at null for each table and skips empty places: for rows A, null, B the rule for B
        // receives A as its predecessor.
        GameData* previous = nullptr;
        const int count = table->rowCount();
        for (int i = 0; i < count; ++i) {
            GameData* row = table->rowAt(i);
            if (row == nullptr) {
                continue;
            }
            runTableRule(*this, id, *row, previous);
            previous = row;
        }
    }
    checkCachedRows();
    selfTestPathMatching();
    for (const char* folder : checker_texts::kDataFolders) {
        checkLowerCaseFileNames(String(folder));
    }
    checkFileNameCharacters(String(), true);
    checkTwinFiles(String(checker_texts::kDataFolders[0]), String(checker_texts::kTwinSuffixA),
                   String(checker_texts::kTwinSuffixB));
    checkClipExport(String(checker_texts::kMainClipFile), getDefaultExportName(), nullptr, true, String());
    checkMusicUsage(*this);
    // Comes last because a finding can no longer be withdrawn once it is in errors_, yet before
    // runAndKeep tests errors_ for its result.
    flushMissingTexts();
}

void DataChecker::checkColumnReads() {
    // Cells the loading and the rules read as a type their column does not hold (a String column read as
    // Int gives 0): the sample's types must be the ones the code reads.
    for (const MistypedColumnRead& read : mistypedColumnReads()) {
        addError(describeMistypedRead(read), nullptr, check_category::kGeneral);
    }
}

void DataChecker::checkCachedRows() {
    // Row i belongs to text i, so the bound and both arrays have to change together.
    for (int i = 0; i < 6; ++i) {
        if (DataTables::getCachedRow(checker_texts::kCheckedCachedRows[i]) == nullptr) {
            addError(checker_texts::kCachedRowMissingTexts[i], nullptr);
        }
    }
}

// Logs one fixed line if there are findings, not the messages, and then drops them.
void DataChecker::writeReport() {
    if (countMessages() > 0) {
        debugLog(checker_texts::kCheckSummaryText);
    }
    errors_.clear();
}

// ---- the error collection ----

void DataChecker::addError(const String& message, const GameData* row, int32_t code) {
    // A row takes precedence over the code, which counts only when row is null.
    const int32_t key = row != nullptr ? row->getGlobalId() : code;
    MessageList& list = errors_[key];
    // seen filters repeats and messages keeps the order of arrival. The filter works per key: one
    // text added for two rows is kept twice. A new list takes its first message at once, so no
    // empty list is left here to make errors_ look filled.
    if (list.seen.insert(message).second) {
        list.messages.push_back(message);
    }
}

void DataChecker::addError(const char* message, const GameData* row, int32_t code) {
    addError(String(message), row, code);
}

String DataChecker::describeRow(const GameData* row) const {
    return row != nullptr ? row->describe() : String(checker_texts::kNoRowText);
}

// The pointer leads into errors_ and ends with the next run or writeReport.
const std::vector<String>* DataChecker::getMessages(int32_t key) const {
    auto it = errors_.find(key);
    return it != errors_.end() ? &it->second.messages : nullptr;
}

int DataChecker::countMessages() const {
    int count = 0;
    for (const auto& [key, list] : errors_) {
        count += static_cast<int>(list.messages.size());
    }
    return count;
}

// ---- withheld translation findings ----

int DataChecker::findPending(const CsvRow* row) const {
    auto it = pendingIndex_.find(row);
    return it != pendingIndex_.end() ? it->second : -1;
}

void DataChecker::deferMissingText(const CsvRow* row, const PendingTextCheck& check) {
    // Without a row there is no key to withdraw the finding by later, so it is reported at once.
    if (row == nullptr) {
        reportMissingText(check);
        return;
    }
    int index = findPending(row);
    if (index < 0) {
        // Taken before the push, the size is the position of the new list: with two lists present
        // it is 2. pendingIndex_ stores this position, so lists must not be removed singly or
        // reordered.
        index = static_cast<int>(pending_.size());
        pending_.push_back(PendingList{row, {}});
        pendingIndex_.emplace(row, index);
    }
    pending_[static_cast<size_t>(index)].checks.push_back(check);
}

void DataChecker::reportMissingText(const PendingTextCheck& check) {
    // A filled language selects the wording that names it; otherwise the general wording is used.
    // Both go under the text-key category, with no row attached.
    if (!check.language.isEmpty()) {
        const auto* pieces = checker_texts::kMissingLanguageTextPieces;
        addError(check.value + pieces[0] + check.language + pieces[1] + check.location + pieces[2] + check.column +
                     checker_texts::kMissingTextEnd,
                 nullptr, check_category::kTextKeys);
        return;
    }
    addError(check.value + checker_texts::kMissingTextPieces[0] + check.location +
                 checker_texts::kMissingTextPieces[1] + check.column + checker_texts::kMissingTextEnd,
             nullptr, check_category::kTextKeys);
}

void DataChecker::flushMissingTexts() {
    for (const PendingList& list : pending_) {
        for (const PendingTextCheck& check : list.checks) {
            reportMissingText(check);
        }
    }
    // Both are cleared together, since an index left behind would point to a list that no longer
    // exists.
    pending_.clear();
    pendingIndex_.clear();
}

// Null when nothing was ever deferred for the row, but an empty list after a withdrawal. The
// pointer leads into pending_, so it should not be kept across a deferMissingText or a flush.
std::vector<PendingTextCheck>* DataChecker::getPendingTexts(const CsvRow* row) {
    const int index = findPending(row);
    return index >= 0 ? &pending_[static_cast<size_t>(index)].checks : nullptr;
}

void DataChecker::withdrawPendingTexts(const CsvRow* row) {
    if (std::vector<PendingTextCheck>* checks = getPendingTexts(row)) {
        // Empties the list but leaves its entry, because erasing it would shift the positions held
        // for later rows. Findings deferred for the row afterwards are collected again.
        checks->clear();
    }
}

// Sums the checks and not the lists, so withdrawn rows add 0.
int DataChecker::countPendingTexts() const {
    int count = 0;
    for (const PendingList& list : pending_) {
        count += static_cast<int>(list.checks.size());
    }
    return count;
}

} // namespace ql
