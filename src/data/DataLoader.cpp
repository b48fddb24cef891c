#include "data/DataLoader.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

#include "core/DataReference.h"
#include "core/HeldLog.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataPatch.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/RatingUpdate.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

// The load order of the data tables.
constexpr int kTableOrder[] = {1,  3,  5,  6,  14, 15, 12, 2,  4,  7,  10, 11, 9,  13, 16, 17, 18,
                               19, 20, 21, 22, 23, 24, 30, 25, 8,  26, 27, 28, 44, 29, 36, 39, 40,
                               41, 43, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                               60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};
constexpr int kTableCount = static_cast<int>(sizeof(kTableOrder) / sizeof(kTableOrder[0]));
static_assert(kTableCount == 68, "every table with a data file is in the list once");
constexpr int kListCapacity = 81;

DataLoader* gGlobalLoader = nullptr;
ITextTableLoader* gTextTableLoader = nullptr;

std::string pathOf(const String& text) {
    return std::string(text.view());
}

using PatchPayloads = std::vector<std::pair<const PatchFile*, std::shared_ptr<CsvPayload>>>;

// A copy of a table file's section with the table of each patch file applied to it in order (a patch
// file without a table is reported and left out); null when no patch applies.
std::shared_ptr<CsvPayload> patchedCopy(CsvSection& section, const PatchPayloads& patches) {
    std::shared_ptr<CsvPayload> copy;
    for (const auto& [patch, payload] : patches) {
        CsvTable* patchTable = payload ? payload->section()->getTable() : nullptr;
        if (patchTable == nullptr) {
            reportError(String::format(data_texts::kPatchTargetMissing, patch->name.c_str()));
            continue;
        }
        if (!copy) {
            copy = std::make_shared<CsvPayload>(std::unique_ptr<CsvSection>(section.clone()));
        }
        if (CsvTable* target = copy->section()->getTable()) {
            applyPatch(*target, *patchTable);
        }
    }
    return copy;
}

} // namespace

// While the files of a fresh load parse on the loader's workers, each table is made ahead on the thread
// that parsed its file, and the common text file's texts are set up there, rather than after the last
// file has parsed. A table that patches change is patched, and made from its copy, on the thread that
// parsed the last of its files; loadAll takes the copy (and passes on the lines its patching gave in the
// file's place) when the registry holds the same files. Told of the files for the time of the load's
// batch; the copies stay until loadAll has taken them.
class DataLoader::MadeWhereParsed : public ICsvParsedListener {
public:
    MadeWhereParsed(const Array<DataFileEntry*>& files, const Array<PatchFile*>& patches) {
        for (const DataFileEntry* entry : files) {
            if (entry->kind != DataFileKind::kTable && entry->kind != DataFileKind::kText) {
                continue;
            }
            Patched patched;
            patched.entry = entry;
            for (const PatchFile* patch : patches) {
                if (entry->kind == DataFileKind::kTable && patch->targetId == entry->id) {
                    patched.patches.emplace_back(patch, nullptr);
                }
            }
            if (patched.patches.empty()) {
                files_.emplace(pathOf(entry->name), entry);
                continue;
            }
            const int index = static_cast<int>(patched_.size());
            patched.missing = static_cast<int>(patched.patches.size()) + 1;
            patchedFiles_[pathOf(entry->name)].push_back({index, -1});
            for (size_t k = 0; k < patched.patches.size(); ++k) {
                patchedFiles_[pathOf(patched.patches[k].first->name)].push_back({index, static_cast<int>(k)});
            }
            patched_.push_back(std::move(patched));
        }
        // The table makers see the registry installed, as when the first table is made.
        if (getDataReferenceResolver() == nullptr) {
            DataTables::installReferenceResolver();
        }
        setCsvParsedListener(this);
        listening_ = true;
    }
    ~MadeWhereParsed() override { stopListening(); }
    MadeWhereParsed(const MadeWhereParsed&) = delete;
    MadeWhereParsed& operator=(const MadeWhereParsed&) = delete;

    // Returns once no call runs.
    void stopListening() {
        if (listening_) {
            setCsvParsedListener(nullptr);
            listening_ = false;
        }
    }

    void onCsvParsed(const std::string& path, const std::shared_ptr<CsvPayload>& payload) override {
        if (const auto found = files_.find(path); found != files_.end()) {
            makeOf(*found->second, payload);
        }
        if (const auto found = patchedFiles_.find(path); found != patchedFiles_.end()) {
            for (const Role& role : found->second) {
                Patched& patched = patched_[static_cast<size_t>(role.patched)];
                bool last = false;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    (role.patch < 0 ? patched.target : patched.patches[static_cast<size_t>(role.patch)].second) = payload;
                    last = --patched.missing == 0;
                }
                if (last) {
                    patchAndMake(patched);
                }
            }
        }
    }

    // The copy made of the table file's section and its patches (null when none applied), when it was
    // made from the payloads that the registry holds now: takes it into `copy`, passing the lines its
    // making gave on in the calling thread's place, and returns true.
    bool takeCopy(const DataFileEntry* entry, const std::shared_ptr<CsvPayload>& target,
                  std::shared_ptr<CsvPayload>& copy) {
        for (Patched& patched : patched_) {
            if (patched.entry != entry || !patched.done || patched.target != target) {
                continue;
            }
            for (const auto& [patch, payload] : patched.patches) {
                if (ResourceRegistry::instance().getCsvPayload(pathOf(patch->name)) != payload) {
                    return false;
                }
            }
            patched.done = false;
            patched.lines.passOn();
            copy = std::move(patched.copy);
            return true;
        }
        return false;
    }

private:
    struct Patched {
        const DataFileEntry* entry = nullptr;
        std::shared_ptr<CsvPayload> target;
        PatchPayloads patches; // in the loader's order
        int missing = 0;       // files not parsed yet (under mutex_)
        // Made by the thread that parsed the last of them.
        std::shared_ptr<CsvPayload> copy;
        HeldLogLines lines;
        bool done = false;
    };
    struct Role {
        int patched = 0;
        int patch = -1; // -1: the table file
    };

    static void makeOf(const DataFileEntry& entry, const std::shared_ptr<CsvPayload>& payload) {
        CsvSection* section = payload->section();
        if (section == nullptr || section->getTable() == nullptr) {
            return;
        }
        if (entry.kind == DataFileKind::kTable) {
            DataTables::makeTableAhead(DataTables::TableToMake{section, entry.id, payload});
        } else if (gTextTableLoader != nullptr) {
            gTextTableLoader->prepareTextFile(section->getTable(), payload);
        }
    }

    static void patchAndMake(Patched& patched) {
        {
            LogHold hold(patched.lines);
            if (CsvSection* section = patched.target->section()) {
                patched.copy = patchedCopy(*section, patched.patches);
            }
        }
        if (patched.copy) {
            makeOf(*patched.entry, patched.copy);
        }
        patched.done = true;
    }

    // Fixed once made; only the Patched records change, each payload under mutex_ and the rest by the
    // thread that stored the last payload (loadAll reads them after the batch).
    std::unordered_map<std::string, const DataFileEntry*> files_;
    std::unordered_map<std::string, std::vector<Role>> patchedFiles_;
    std::vector<Patched> patched_;
    std::mutex mutex_;
    bool listening_ = false;
};

void DataFileEntry::reset() {
    stamp = 0;
    id = 0;
    kind = 0;
    name.clearToEmpty();
}

void PatchFile::reset() {
    name.clearToEmpty();
    targetId = 0;
}

Array<DataFileEntry*>* buildDataFileList() {
    auto* list = new Array<DataFileEntry*>(kListCapacity);
    for (int table : kTableOrder) {
        list->add(new DataFileEntry(String(data_texts::kDataFileNames[table]), table, DataFileKind::kTable));
    }
    list->add(new DataFileEntry(String(data_texts::kTextFileName), 0, DataFileKind::kText));
    return list;
}

DataLoader::DataLoader() : DataLoader(buildDataFileList()) {}

DataLoader::DataLoader(Array<DataFileEntry*>* files) {
    if (files != nullptr) {
        files_.swap(*files);
        delete files;
    }
}

DataLoader::~DataLoader() {
    mergedFiles_.clear();
    for (DataFileEntry* entry : files_) {
        entry->reset();
        delete entry;
    }
    files_.clear();
    for (PatchFile* patch : patches_) {
        patch->reset();
        delete patch;
    }
    patches_.clear();
    if (gGlobalLoader == this) {
        gGlobalLoader = nullptr;
    }
}

DataLoader* DataLoader::getGlobal() {
    return gGlobalLoader;
}

void DataLoader::setGlobal(DataLoader* loader) {
    gGlobalLoader = loader;
}

void DataLoader::setTextTableLoader(ITextTableLoader* loader) {
    gTextTableLoader = loader;
}

ITextTableLoader* DataLoader::getTextTableLoader() {
    return gTextTableLoader;
}

void DataLoader::addPatch(const String& name, int targetId) {
    auto* patch = new PatchFile();
    patch->name = name;
    patch->targetId = targetId;
    patches_.add(patch);
}

void DataLoader::queueFiles(ResourceLoadBatch& batch) const {
    // Every data file of the list, then every extra file, in the list's order.
    for (const DataFileEntry* entry : files_) {
        batch.addPath(entry->name);
    }
    for (const PatchFile* patch : patches_) {
        batch.addPath(patch->name);
    }
}

bool DataLoader::loadNow() {
    bool complete = true;
    if (!DataTables::isReady() && ResourceLoader::instance().getWorkerCount() > 0) {
        madeWhereParsed_ = std::make_unique<MadeWhereParsed>(files_, patches_);
    }
    {
        ResourceLoadBatch batch;
        queueFiles(batch);
        complete = batch.startAndWait();
        complete = batch.countFailed() == 0 && complete;
    }
    if (madeWhereParsed_ != nullptr) {
        madeWhereParsed_->stopListening();
    }
    if (DataTables::isReady()) {
        madeWhereParsed_.reset();
        return complete;
    }
    complete = loadAll(false) && complete;
    madeWhereParsed_.reset();
    return complete;
}

void DataLoader::ensureLoaded() {
    if (!DataTables::isReady()) {
        loadAll(false);
    }
}

bool DataLoader::loadAll(bool reloading) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    // Tables hold their own references to the patched copies they read.
    mergedFiles_.clear();
    bool complete = true;
    // Every file's section (patched where patches apply) first, then the tables of a fresh load made
    // ahead on the loader's workers (the text file's texts set up alongside), then each file handed on
    // in list order. The log lines of the first step are held per file and pass on just before that file
    // is handed on, as when a file was read and handed on before the next.
    struct Loaded {
        CsvSection* section = nullptr;
        std::shared_ptr<ResourcePayload> source;
        HeldLogLines lines;
    };
    std::vector<Loaded> loaded(static_cast<size_t>(files_.count()));
    std::vector<DataTables::TableToMake> ahead;
    std::vector<std::function<void()>> alongside;
    for (int i = 0; i < files_.count(); ++i) {
        const DataFileEntry* entry = files_.data()[i];
        Loaded& file = loaded[static_cast<size_t>(i)];
        LogHold hold(file.lines);
        std::shared_ptr<CsvPayload> payload = registry.getCsvPayload(pathOf(entry->name));
        if (!payload) {
            reportError(String::format(data_texts::kNoFileLoaded, entry->name.c_str()));
            complete = false;
        }
        CsvSection* section = payload ? payload->section() : nullptr;
        std::shared_ptr<ResourcePayload> source = payload;
        std::shared_ptr<CsvPayload> copy;
        PatchPayloads patches;
        for (const PatchFile* patch : patches_) {
            if (entry->kind == DataFileKind::kTable && patch->targetId == entry->id && section != nullptr) {
                patches.emplace_back(patch, nullptr);
            }
        }
        if (!patches.empty()) {
            if (madeWhereParsed_ == nullptr || reloading || !madeWhereParsed_->takeCopy(entry, payload, copy)) {
                for (auto& [patch, patchPayload] : patches) {
                    patchPayload = registry.getCsvPayload(pathOf(patch->name));
                }
                copy = patchedCopy(*section, patches);
            }
        }
        if (copy) {
            mergedFiles_.push_back(copy);
            section = copy->section();
            source = copy;
        }
        file.section = section;
        file.source = std::move(source);
        if (!reloading && entry->kind == DataFileKind::kTable) {
            ahead.push_back(DataTables::TableToMake{section, entry->id, file.source});
        } else if (!reloading && entry->kind == DataFileKind::kText && gTextTableLoader != nullptr &&
                   section != nullptr && section->getTable() != nullptr) {
            alongside.push_back([table = section->getTable(), source = file.source] {
                gTextTableLoader->prepareTextFile(table, source);
            });
        }
    }
    if (!reloading) {
        DataTables::makeTablesAhead(ahead, alongside);
    }
    for (int i = 0; i < files_.count(); ++i) {
        Loaded& file = loaded[static_cast<size_t>(i)];
        file.lines.passOn();
        onFileLoaded(i, file.section, file.source, reloading);
    }
    DataTables::dropTablesMadeAhead();
    return complete;
}

void DataLoader::onFileLoaded(int fileIndex, CsvSection* section, const std::shared_ptr<ResourcePayload>& source,
                              bool reloading) {
    if (!reloading && fileIndex == 0) {
        DataTables::unloadAll();
    }
    if (fileIndex < 0 || fileIndex >= files_.count()) {
        return;
    }
    const DataFileEntry* entry = files_.data()[fileIndex];
    CsvTable* table = section != nullptr ? section->getTable() : nullptr;
    if (entry->kind == DataFileKind::kText) {
        if (gTextTableLoader != nullptr && table != nullptr) {
            gTextTableLoader->onTextFile(table, source);
        }
    } else if (entry->kind == DataFileKind::kTable) {
        if (entry->id == 1 && gTextTableLoader != nullptr && table != nullptr) {
            gTextTableLoader->onLanguageTable(table, source);
        }
        DataTables::createTable(section, entry->id, source, entry->name);
    } else {
        reportError(String::format(data_texts::kBadFileKind, entry->name.c_str(), entry->kind));
    }
    if (fileIndex == files_.count() - 1) {
        DataTables::resolveReferences();
        // The rating updates read the stored table once the data set is there (the computed one without it).
        installRatingTable();
    }
}

bool DataLoader::reloadAll() {
    bool complete = true;
    {
        ResourceLoadBatch batch;
        for (const DataFileEntry* entry : files_) {
            batch.addPath(entry->name);
            unloadResource(pathOf(entry->name));
        }
        for (const PatchFile* patch : patches_) {
            batch.addPath(patch->name);
            unloadResource(pathOf(patch->name));
        }
        complete = batch.startAndWait();
        complete = batch.countFailed() == 0 && complete;
    }
    complete = loadAll(true) && complete;
    if (gTextTableLoader != nullptr) {
        gTextTableLoader->onReloaded();
    }
    reloaded_ = true;
    return complete;
}

bool DataLoader::hasFileChanged(int fileIndex) {
    if (fileIndex < 0 || fileIndex >= files_.count()) {
        return false;
    }
    DataFileEntry* entry = files_.data()[fileIndex];
    const std::string real = VirtualFileSystem::instance()->getRealPath(pathOf(entry->name));
    struct stat st{};
    const int64_t time = ::stat(real.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
    if (time == entry->stamp) {
        return false;
    }
    const int64_t old = entry->stamp;
    entry->stamp = time;
    return old != 0;
}

bool DataLoader::loadGlobalNow() {
    return gGlobalLoader != nullptr && gGlobalLoader->loadNow();
}

void DataLoader::ensureGlobalLoaded() {
    if (gGlobalLoader != nullptr) {
        gGlobalLoader->ensureLoaded();
    }
}

// ---- loading a data set from a folder ----

bool hasDataSet(const String& folder) {
    if (folder.isEmpty() || !pathIsFileOrDirectory(folder)) {
        return false;
    }
    if (pathIsFileOrDirectory(joinPath(folder, String(data_texts::kTextFileName)))) {
        return true;
    }
    for (int table : kTableOrder) {
        if (pathIsFileOrDirectory(joinPath(folder, String(data_texts::kDataFileNames[table])))) {
            return true;
        }
    }
    return false;
}

DataSetSummary loadDataSet(const String& folder, int workers) {
    // A loader of the tools' own: kept (and reachable through getGlobal when no other is) after the
    // load, so that a restart that unloaded the tables loads them again from the same list.
    static std::unique_ptr<DataLoader> dataSetLoader;
    std::unique_ptr<DataLoader> previous = std::move(dataSetLoader);
    dataSetLoader = std::make_unique<DataLoader>();
    if (DataLoader::getGlobal() == nullptr || DataLoader::getGlobal() == previous.get()) {
        DataLoader::setGlobal(dataSetLoader.get());
    }
    previous.reset();
    return loadDataSet(folder, workers, *dataSetLoader);
}

DataSetSummary loadDataSet(const String& folder, int workers, DataLoader& loader) {
    DataSetSummary summary;
    const int errorsBefore = getErrorCount();
    char* resolved = ::realpath(folder.c_str(), nullptr);
    const std::string root = resolved != nullptr ? std::string(resolved) : std::string();
    std::free(resolved);
    ResourceLoader::instance().setWorkerCount(workers);
    if (!root.empty()) {
        VirtualFileSystem::instance()->setPrimary(root);
        // Patch files beside their tables change them as they load.
        for (const DataFileEntry* entry : loader.getFiles()) {
            if (entry->kind != DataFileKind::kTable) {
                continue;
            }
            const String patch = String::format(data_texts::kPatchFileFormat, entry->id);
            if (pathIsFileOrDirectory(joinPath(folder, patch))) {
                // A loader used for an earlier load of the folder has it already.
                bool known = false;
                for (const PatchFile* held : loader.getPatches()) {
                    known = known || (held->name == patch && held->targetId == entry->id);
                }
                if (!known) {
                    loader.addPatch(patch, entry->id);
                }
                ++summary.patchesApplied;
            }
        }
    }
    // Tables and files of an earlier data set must be read again from this folder.
    DataTables::unloadAll();
    for (const DataFileEntry* entry : loader.getFiles()) {
        unloadResource(pathOf(entry->name));
    }
    for (const PatchFile* patch : loader.getPatches()) {
        unloadResource(pathOf(patch->name));
    }
    const int64_t start = getTimeTicks();
    if (root.empty()) {
        reportError(String::format(data_texts::kNoDataSetFolder, folder.c_str()));
    } else {
        loader.loadNow();
    }
    summary.loadMilliseconds = elapsedMilliseconds(start, getTimeTicks());

    ResourceRegistry& registry = ResourceRegistry::instance();
    for (const DataFileEntry* entry : loader.getFiles()) {
        DataTableSummary line;
        line.tableIndex = entry->id;
        line.fileName = entry->name;
        CsvSection* section = registry.getSection(pathOf(entry->name));
        line.loaded = section != nullptr && section->getTable() != nullptr;
        if (entry->kind == DataFileKind::kTable) {
            if (DataTable* table = DataTables::getTable(entry->id)) {
                line.rows = table->rowCount();
                line.columns = table->getCsvTable() != nullptr ? table->getCsvTable()->getColumnCount() : 0;
                line.referencesResolved = table->getReferencesResolved();
                line.referencesMissing = table->getReferencesMissing();
            }
        } else if (line.loaded) {
            line.rows = section->getTable()->getRowCount();
            line.columns = section->getTable()->getColumnCount();
        }
        if (!line.loaded) {
            ++summary.failedFiles;
        }
        summary.files.push_back(line);
    }
    for (int n = 1; n <= kCachedRowCount; ++n) {
        summary.cachedRowsFound += DataTables::getCachedRow(n) != nullptr ? 1 : 0;
    }
    summary.ready = DataTables::isReady();
    summary.errorsReported = getErrorCount() - errorsBefore;
    return summary;
}

} // namespace ql
