#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/String.h"
#include "data/ResourceEntry.h"

// The process-wide registry of loaded files.
//
// Every file loaded as a whole is registered under its path (an ordered map, paths compared as bytes)
// by the first batch or request that names it, and stays until it is removed or unloaded. A path that
// starts with resource_texts::kResourceScheme is looked up without it. Callers queue paths in a
// ResourceLoadBatch, start it and pump finished loads (pumpLoading) until it is done; then they read the
// payload (for a CSV file its root CsvSection) from here.
//
// It is also the file source of the CSV text lookups (setCsvFileSource, installed when it is created).
//
// Threads: one recursive mutex guards the registry; every operation takes it for its whole duration
// except while it completes an entry or waits for one, when it releases its own hold and looks the path
// up again afterwards. Workers never take it. Completion and batch bookkeeping run on the thread that
// pumps (the main thread in practice).

namespace ql {

class CsvPayload;
class CsvSection;
class ResourceLoadBatch;

// The registry's record of one path: its entry (shared with the loader while it loads) and the batches
// that asked for the path (not owned).
struct ResourceHolder {
    std::shared_ptr<ResourceEntry> entry;
    std::vector<ResourceLoadBatch*> waiting;
};

class ResourceRegistry {
public:
    static ResourceRegistry& instance();

    ResourceRegistry();
    ~ResourceRegistry();
    ResourceRegistry(const ResourceRegistry&) = delete;
    ResourceRegistry& operator=(const ResourceRegistry&) = delete;

    // The registry, locked (recursive: the holder may call any operation).
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock<std::recursive_mutex>(mutex_); }

    // The entry of the path; with `prefix`, the entry of the first registered path (in byte order) that
    // begins with the given path measured up to its first '#' or '+'. A miss writes a debug line, null.
    std::shared_ptr<ResourceEntry> find(const std::string& path, bool prefix = false);
    bool hasFile(const std::string& path);
    bool isRegistered(const std::string& path) { return hasFile(path); }
    bool isRegistered(const String& path) { return hasFile(std::string(path.view())); }
    bool isRegistered(const char* path) { return path != nullptr && hasFile(std::string(path)); }
    // Registered, and its entry missing or not yet loaded.
    bool isPending(const std::string& path);
    // How many registered paths are pending so.
    int pendingCount();

    // After waiting for the entry: a shared reference to its payload; empty when the path is not
    // registered (silently) or the load failed.
    std::shared_ptr<ResourcePayload> getPayload(const std::string& path);
    // The CSV payload of the path (empty when not registered, failed or not a CSV file).
    std::shared_ptr<CsvPayload> getCsvPayload(const std::string& path);
    // The root section of a CSV resource; null when not registered, failed or not a CSV file.
    CsvSection* getSection(const std::string& path);
    // find (scheme skipped, no prefix; a miss writes find's debug line), then the payload object after
    // waiting; null when not registered or failed. Valid while the path stays registered.
    ResourcePayload* getLoadedData(const std::string& path);
    // The payload object after waiting; a path that is not registered is reported (reportError), null.
    ResourcePayload* getPayloadObject(const std::string& path);
    // The same without the report, and with the prefix rule of find.
    ResourcePayload* getPayloadObjectQuiet(const std::string& path);
    ResourcePayload* getPayloadObjectByPrefix(const std::string& path);
    // Registered and loaded: the payload after waiting; registered but not loaded: a debug line and
    // empty; not registered: an error report and empty.
    std::shared_ptr<ResourcePayload> getPayloadHandle(const std::string& path);

    int getHolderCount();
    // The registered paths whose entries load CSV files, in path order.
    std::vector<std::string> getCsvPaths();
    // The payloads of that kind (ResourcePayloadKind) of every loaded entry, in path order.
    std::vector<std::shared_ptr<ResourcePayload>> getLoadedPayloads(int kind);
    // The payloads of every entry of that loader kind (ResourceLoaderKind), in path order, each after
    // waiting until its entry is loaded (the lock is released while waiting); a failed entry gives none.
    std::vector<std::shared_ptr<ResourcePayload>> getPayloadsOfKind(int loaderKind);
    // Empties the registry (waits for no one: use shutdown at teardown).
    void clearAll();
    // At teardown: waits for every entry still loading on a worker, empties the registry, puts the
    // resource factory back to its built-in kinds (as a new one would be) and stops the loader's workers.
    void shutdown();
    // Removes the path's holder and destroys its entry (an entry still loading on a worker is waited for
    // first); false when the path was not registered.
    bool remove(const std::string& path);

    // The path without its last three characters, followed by the companion suffix.
    static std::string getCompanionPath(const std::string& path);
    // The path without a leading kResourceScheme.
    static std::string withoutScheme(const std::string& path);

    // ---- used by the loader and the batches ----

    // The holder of the path, created empty when missing (`created` tells which). Call locked.
    ResourceHolder& getOrCreateHolder(const std::string& path, bool& created);
    // Asks the factory for the entry of a new holder. A kind that no loader knows is reported with the
    // path and gets an entry that is already finished as failed, so that batches naming it still finish.
    std::shared_ptr<ResourceEntry> createEntry(ResourceHolder& holder, const ResourcePathRecord& record);
    // Completes an entry on the calling thread and marks done every started batch waiting on the path
    // whose paths are all loaded; a failure is reported with the path. Nothing when the path no longer
    // holds that entry.
    void completeLoad(const std::string& path, const std::shared_ptr<ResourceEntry>& entry);
    // A batch that is being destroyed leaves the waiting lists of its paths.
    void forgetBatch(ResourceLoadBatch* batch, const std::vector<ResourcePathRecord>& paths);
    // The entry of the path when it is registered and its load completed (call locked).
    ResourceEntry* loadedEntry(const std::string& path);

    // Registers the path (when new) and queues its load; false when it was registered already.
    bool registerAndQueue(const ResourcePathRecord& record);
    // Registers the path (when new) and loads it on the calling thread.
    bool registerAndLoadNow(const ResourcePathRecord& record);

private:
    void markWaitingBatches(ResourceHolder& holder);
    // Releases this call's hold of the lock, waits for the entry, takes the lock again.
    void waitUnlocked(std::unique_lock<std::recursive_mutex>& held, const std::shared_ptr<ResourceEntry>& entry);

    std::recursive_mutex mutex_;
    std::map<std::string, ResourceHolder, std::less<>> holders_;
};

// ---- operations on the process-wide registry ----

// remove when registered; then, when the path ends with the companion trigger, the same for its
// companion path.
void unloadResource(const std::string& path);
// unloadResource after skipping the resource scheme.
void unloadResourcePath(const std::string& path);
// A batch without paths, started (done at once) and destroyed.
void startEmptyBatch();
// One file now: a one-path batch (options 101, -1, -1, -1) started and pumped until done. False when the
// file could not be loaded, and (nothing done) for an empty path or one the registry already has.
bool loadResourceFileNow(const std::string& path);
// A one-path batch (default options) started and pumped until done; false when it failed.
bool loadNowAndWait(const std::string& path);
// When not registered: on the loader's owner thread registered, queued and pumped once; on any other
// thread registered and loaded there. Options -1, 3, -1, -1.
void requestLoad(const std::string& path);
// A one-path batch started and pumped once (loadIfMissing) or while finished loads are queued
// (loadAndPump); the batch is then destroyed, done or not.
void loadIfMissing(const std::string& path);
void loadAndPump(const std::string& path);

// The scene's model load: a non-empty path the registry does not have is loaded (loadIfMissing); the
// path's registered payload (after waiting for it; empty when the load failed) then goes to the scene's
// routine, whose result is returned. An empty path gives `empty` without calling the routine.
template <typename Result, typename Routine>
Result loadSceneModel(const std::string& path, Routine&& routine, Result empty) {
    if (path.empty()) {
        return empty;
    }
    ResourceRegistry& registry = ResourceRegistry::instance();
    if (!registry.hasFile(path)) {
        loadIfMissing(path);
    }
    return routine(registry.getPayload(path));
}

// The batch that a screen sets to collect the resource paths of the objects it builds (null when none).
// It is process-wide but belongs to the thread that set it: record walks on that thread queue the files
// their members name into it (through the walk's current resource queue); walks on other threads do not.
void setCollectingBatch(ResourceLoadBatch* batch);
ResourceLoadBatch* getCollectingBatch();
// Adds the path to the collecting batch when one is set.
void collectResourcePath(const std::string& path);

// Makes a batch the collecting batch for its lifetime. Scopes do not nest: the destructor sets no batch,
// not the one before.
class ActiveLoadBatchScope {
public:
    explicit ActiveLoadBatchScope(ResourceLoadBatch* batch);
    ~ActiveLoadBatchScope();
    ActiveLoadBatchScope(const ActiveLoadBatchScope&) = delete;
    ActiveLoadBatchScope& operator=(const ActiveLoadBatchScope&) = delete;
    ResourceLoadBatch* batch() const { return batch_; }

private:
    ResourceLoadBatch* batch_;
};

} // namespace ql
