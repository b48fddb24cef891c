/*
 * Keeps three button-sound ids and one configured path in a single static settings object and
 * turns them, with the fixed start-up files, into one load. The setters store ids and the getters
 * resolve them against table 4 on each call. addStartupPreloads gathers the candidate paths;
 * runStartupPreloads drops those the file system lacks, loads the rest, waits and counts. A sound
 * or path set after the run has no part in it.
 */
#include "data/StartupPreloads.h"

#include <cstdint>

#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GlobalId.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceStartupTexts.h"
#include "data/rows/Table04Data.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

constexpr int kSoundTable = 4;

struct StartupPreloadSettings {
    int32_t defaultButtonSound = 0;
    int32_t popupButtonSound = 0;
    int32_t buttonSound = 0;
    String path;
};

StartupPreloadSettings& settings() {
    static StartupPreloadSettings instance;
    return instance;
}

int32_t idOf(const Table04Data* row) {
    return row != nullptr ? row->getGlobalId() : 0;
}

// Id 0 is what idOf stores for a null row. The table check is needed because a row index alone
// does not name its table: an id of table 5, row 3 would otherwise be read as row 3 of table 4.
Table04Data* soundRow(int32_t id) {
    if (id == 0 || GlobalId::getTable(id) != kSoundTable) {
        return nullptr;
    }
    return DataTables::getRowAs<Table04Data>(kSoundTable, GlobalId::getRowIndex(id));
}

} // namespace

void setDefaultButtonSoundRow(const Table04Data* row) { settings().defaultButtonSound = idOf(row); }
void setPopupButtonSoundRow(const Table04Data* row) { settings().popupButtonSound = idOf(row); }
void setButtonSoundRow(const Table04Data* row) { settings().buttonSound = idOf(row); }
Table04Data* getDefaultButtonSoundRow() { return soundRow(settings().defaultButtonSound); }
Table04Data* getPopupButtonSoundRow() { return soundRow(settings().popupButtonSound); }
Table04Data* getButtonSoundRow() { return soundRow(settings().buttonSound); }

void setStartupPreloadPath(const String& path) { settings().path = path; }
const String& getStartupPreloadPath() { return settings().path; }

int addStartupPreloads(ResourceLoadBatch& batch) {
    const int before = batch.getPathCount();
    for (const char* file : startup_texts::kPreloadFiles) {
        batch.addPath(String(file));
    }
    if (!settings().path.isEmpty()) {
        batch.addPath(settings().path);
    }
    batch.addRowTexts(getDefaultButtonSoundRow());
    batch.addRowTexts(getPopupButtonSoundRow());
    batch.addRowTexts(getButtonSoundRow());
    return batch.getPathCount() - before;
}

StartupPreloadRun runStartupPreloads() {
    StartupPreloadRun run;
    // Two batches: the first gathers the candidates, the second takes those the file system has,
    // with options and flags copied unchanged. With 7 queued and 1 missing, loaded is at most 6.
    ResourceLoadBatch wanted;
    run.queued = addStartupPreloads(wanted);
    ResourceLoadBatch batch;
    VirtualFileSystem* files = VirtualFileSystem::instance();
    for (const ResourcePathRecord& record : wanted.getPaths()) {
        // Without a file system each path counts as missing.
        if (files == nullptr || !files->exists(record.path.c_str())) {
            ++run.missing;
            debugLog(String::format("start-up preloads: %s is not in the content", record.path.c_str()));
            continue;
        }
        batch.add(record.path, record.options[0], record.options[1], record.options[2], record.options[3],
                  record.flags);
    }
    batch.startAndWait();
    ResourceRegistry& registry = ResourceRegistry::instance();
    for (const ResourcePathRecord& record : batch.getPaths()) {
        // A finished batch does not prove that a file loaded: an absent or failed entry adds to
        // neither loaded nor missing.
        if (const ResourceEntry* entry = registry.loadedEntry(record.path); entry != nullptr && !entry->hasFailed()) {
            ++run.loaded;
        }
    }
    return run;
}

} // namespace ql
