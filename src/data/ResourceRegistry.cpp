/*
 * Keeps the process-wide map from a path without its scheme to a holder, which has the path's
 * entry and the batches waiting for it. A path enters through registerAndQueue or
 * registerAndLoadNow; completeLoad, or the direct load, finishes its entry and then marks the
 * waiting batches whose paths are all loaded. One recursive lock guards the map, and lookups that
 * need the data give it up while they wait for a load. The free functions at the end wrap this in
 * short-lived batches and direct paths found by record walks into the batch being collected.
 */
#include "data/ResourceRegistry.h"

#include "core/Log.h"
#include "data/CsvTextLookup.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistryTexts.h"
#include "reflection/ResourceLoadQueue.h"

#include <atomic>
#include <thread>

namespace ql {

namespace {

// The entry of a path whose kind no loader knows: finished as failed when it is made.
class UnknownKindEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;

protected:
    // Fails without reading a file. createEntry completes this entry straight away, so
    // registerAndQueue finds it finished and sends nothing to the loader.
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override {
        failure = String::format(resource_texts::kUnknownKind, path().c_str());
        return nullptr;
    }
};

// A path shorter than the scheme compares unequal, so no length check is needed.
bool startsWithScheme(const std::string& path) {
    return path.compare(0, resource_texts::kResourceSchemeLength, resource_texts::kResourceScheme) == 0;
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::string_view s(suffix);
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// The batch now collecting paths, null when there is none, and the thread that installed it. Both
// are written by setCollectingBatch.
std::atomic<ResourceLoadBatch*> gCollectingBatch{nullptr};
std::atomic<std::thread::id> gCollectingThread{};

// The collecting batch as record walks see it.
class CollectingBatchQueue final : public ResourceLoadQueue {
public:
    void add(const char* path, int32_t a, int32_t b, int32_t c, int32_t d, bool flag) override {
        // The pointer is read again for each path, because the one static queue object outlives
        // the batches it feeds. Once collecting has ended, paths are dropped.
        ResourceLoadBatch* batch = gCollectingBatch.load(std::memory_order_acquire);
        if (batch != nullptr && path != nullptr && *path != 0) {
            batch->add(path, a, b, c, d, flag ? 1 : 0);
        }
    }
    void addPath(const String& path, int32_t a, int32_t b, int32_t c, int32_t d, bool flag) override {
        if (ResourceLoadBatch* batch = gCollectingBatch.load(std::memory_order_acquire)) {
            batch->addPath(path, a, b, c, d, flag ? 1 : 0);
        }
    }
};

// Answers null on threads other than the one that installed the batch, so a record walk running
// elsewhere at the same time does not add its paths to it.
ResourceLoadQueue* collectingBatchQueue() {
    static CollectingBatchQueue queue;
    if (gCollectingBatch.load(std::memory_order_acquire) == nullptr ||
        gCollectingThread.load(std::memory_order_acquire) != std::this_thread::get_id()) {
        return nullptr;
    }
    return &queue;
}

// The text lookups of the CSV layer find their files here.
class RegistryCsvFileSource : public ICsvFileSource {
public:
    // A file still loading in the background is waited for, since getSection goes through
    // getPayload. The result is null for an unregistered path or one that is not CSV.
    const CsvSection* findLoadedCsv(const String& path) override {
        return ResourceRegistry::instance().getSection(std::string(path.view()));
    }
    bool isRegistered(const String& path) override { return ResourceRegistry::instance().isRegistered(path); }
    const CsvSection* loadCsvNow(const String& path) override {
        const std::string p(path.view());
        ResourceLoadBatch batch;
        batch.add(p);
        batch.loadNowAll();
        // The batch is local, so the section is fetched from the registry, whose entry keeps it
        // alive after the batch is gone.
        return ResourceRegistry::instance().getSection(p);
    }
};

RegistryCsvFileSource gCsvFileSource;

} // namespace

ResourceRegistry& ResourceRegistry::instance() {
    static ResourceRegistry registry;
    return registry;
}

ResourceRegistry::ResourceRegistry() {
    setCsvFileSource(&gCsvFileSource);
}

ResourceRegistry::~ResourceRegistry() {
    // Only its own source is taken out; one that was installed in its place since then stays.
    if (getCsvFileSource() == &gCsvFileSource) {
        setCsvFileSource(nullptr);
    }
}

// Map keys have no scheme, so a file asked for with and without it shares one entry. A path
// without the scheme comes back unchanged.
std::string ResourceRegistry::withoutScheme(const std::string& path) {
    return startsWithScheme(path) ? path.substr(resource_texts::kResourceSchemeLength) : path;
}

// Swaps the last kCompanionCutLength characters for the companion suffix. If that length were 4, a
// path of 10 characters would keep its first 6. A path shorter than the cut gives the suffix
// alone.
std::string ResourceRegistry::getCompanionPath(const std::string& path) {
    const size_t cut = path.size() >= resource_texts::kCompanionCutLength
                           ? path.size() - resource_texts::kCompanionCutLength
                           : 0;
    return path.substr(0, cut) + resource_texts::kCompanionSuffix;
}

// Returns the entry in whatever state it is, without waiting for its load. A miss is written to
// the debug log after this function's hold on the lock has ended.
std::shared_ptr<ResourceEntry> ResourceRegistry::find(const std::string& path, bool prefix) {
    const std::string key = withoutScheme(path);
    {
        auto held = lock();
        if (!prefix) {
            auto it = holders_.find(key);
            if (it != holders_.end()) {
                return it->second.entry;
            }
        } else {
            // The part before a '#' or '+' mark is the prefix that candidates must begin with.
            const std::string stem = key.substr(0, key.find_first_of("#+"));
            // Keys are sorted, so those sharing a prefix stand together and lower_bound lands on
            // the first. For "hero#2" the stem is "hero"; among "heap", "hero_a" and "hero_b" it
            // finds "hero_a". An empty stem would match any key and is therefore treated as a
            // miss.
            auto it = stem.empty() ? holders_.end() : holders_.lower_bound(stem);
            if (it != holders_.end() && it->first.compare(0, stem.size(), stem) == 0) {
                return it->second.entry;
            }
        }
    }
    debugLog(String::format(resource_texts::kNotRegistered, key.c_str()));
    return nullptr;
}

// True as soon as the path is registered, even while its file is still loading or after the load
// has failed.
bool ResourceRegistry::hasFile(const std::string& path) {
    auto held = lock();
    return holders_.count(withoutScheme(path)) != 0;
}

// The paths come out in key order, and files that have not finished loading are included.
std::vector<std::string> ResourceRegistry::getCsvPaths() {
    auto held = lock();
    std::vector<std::string> paths;
    for (const auto& [path, holder] : holders_) {
        if (holder.entry != nullptr && holder.entry->isCsvEntry()) {
            paths.push_back(path);
        }
    }
    return paths;
}

// Takes what is loaded now and skips the rest without waiting. It compares the payload's own kind,
// whereas getPayloadsOfKind compares the kind of the entry.
std::vector<std::shared_ptr<ResourcePayload>> ResourceRegistry::getLoadedPayloads(int kind) {
    auto held = lock();
    std::vector<std::shared_ptr<ResourcePayload>> payloads;
    for (const auto& [path, holder] : holders_) {
        if (holder.entry == nullptr || !holder.entry->isLoaded()) continue;
        std::shared_ptr<ResourcePayload> payload = holder.entry->payload();
        if (payload != nullptr && payload->payloadKind() == kind) payloads.push_back(std::move(payload));
    }
    return payloads;
}

// Waits for background loads, giving up the lock each time. The matching entries are therefore
// copied out first: walking the map itself would break if another thread changed it during a wait.
// Entries registered meanwhile are not included.
std::vector<std::shared_ptr<ResourcePayload>> ResourceRegistry::getPayloadsOfKind(int loaderKind) {
    auto held = lock();
    std::vector<std::pair<std::string, std::shared_ptr<ResourceEntry>>> entries;
    for (const auto& [path, holder] : holders_) {
        if (holder.entry != nullptr && holder.entry->resourceKind() == loaderKind) {
            entries.emplace_back(path, holder.entry);
        }
    }
    std::vector<std::shared_ptr<ResourcePayload>> payloads;
    for (const auto& [path, entry] : entries) {
        waitUnlocked(held, entry);
        // The path may have been unloaded or loaded again while the lock was released.
        auto it = holders_.find(path);
        if (it == holders_.end() || it->second.entry != entry) {
            continue;
        }
        if (std::shared_ptr<ResourcePayload> payload = entry->isLoaded() ? entry->payload() : nullptr) {
            payloads.push_back(std::move(payload));
        }
    }
    return payloads;
}

// An unregistered path is not pending, while a holder that has no entry yet is.
bool ResourceRegistry::isPending(const std::string& path) {
    auto held = lock();
    auto it = holders_.find(withoutScheme(path));
    return it != holders_.end() && (!it->second.entry || !it->second.entry->isLoaded());
}

int ResourceRegistry::pendingCount() {
    auto held = lock();
    int pending = 0;
    for (const auto& [path, holder] : holders_) {
        pending += !holder.entry || !holder.entry->isLoaded() ? 1 : 0;
    }
    return pending;
}

void ResourceRegistry::waitUnlocked(std::unique_lock<std::recursive_mutex>& held,
                                    const std::shared_ptr<ResourceEntry>& entry) {
    // An entry that does not need waiting for is left as it is, loaded or not, so callers must
    // cope with one that is still unloaded.
    if (!entry || entry->isLoaded() || !entry->needsWait()) {
        return;
    }
    // This gives up one level of the recursive lock. If the calling thread also holds it further
    // out, the lock stays taken during the wait, which works because pool jobs never take it.
    // Iterators and references into the map may be stale afterwards.
    held.unlock();
    entry->waitUntilLoaded();
    held.lock();
}

std::shared_ptr<ResourcePayload> ResourceRegistry::getPayload(const std::string& path) {
    auto held = lock();
    auto it = holders_.find(withoutScheme(path));
    if (it == holders_.end() || !it->second.entry) {
        return nullptr;
    }
    // The copied pointer keeps the entry alive if another thread removes the path during the wait,
    // and the iterator is not used again.
    std::shared_ptr<ResourceEntry> entry = it->second.entry;
    waitUnlocked(held, entry);
    return entry->payload();
}

std::shared_ptr<CsvPayload> ResourceRegistry::getCsvPayload(const std::string& path) {
    std::shared_ptr<ResourcePayload> payload = getPayload(path);
    // The kind test is what makes the static cast below valid.
    if (!payload || payload->payloadKind() != ResourcePayloadKind::kCsv) {
        return nullptr;
    }
    return std::static_pointer_cast<CsvPayload>(payload);
}

// The pointer owns nothing: the shared handle ends with this call, so the section must not be used
// once the path has been unloaded.
CsvSection* ResourceRegistry::getSection(const std::string& path) {
    std::shared_ptr<CsvPayload> payload = getCsvPayload(path);
    return payload ? payload->section() : nullptr;
}

// The lock is taken before find, which takes it again, so the entry cannot be removed between
// lookup and wait. The raw result depends on the entry keeping its payload. A miss reaches only
// the debug log.
ResourcePayload* ResourceRegistry::getLoadedData(const std::string& path) {
    auto held = lock();
    std::shared_ptr<ResourceEntry> entry = find(path, false);
    if (!entry) {
        return nullptr;
    }
    waitUnlocked(held, entry);
    return entry->payload().get();
}

// Here a miss is reported as an error; getPayloadObjectQuiet does the same lookup without a
// report.
ResourcePayload* ResourceRegistry::getPayloadObject(const std::string& path) {
    auto held = lock();
    auto it = holders_.find(withoutScheme(path));
    if (it == holders_.end() || !it->second.entry) {
        reportError(String::format(resource_texts::kNotRegisteredError, path.c_str()));
        return nullptr;
    }
    std::shared_ptr<ResourceEntry> entry = it->second.entry;
    waitUnlocked(held, entry);
    return entry->payload().get();
}

ResourcePayload* ResourceRegistry::getPayloadObjectQuiet(const std::string& path) {
    auto held = lock();
    auto it = holders_.find(withoutScheme(path));
    if (it == holders_.end() || !it->second.entry) {
        return nullptr;
    }
    std::shared_ptr<ResourceEntry> entry = it->second.entry;
    waitUnlocked(held, entry);
    return entry->payload().get();
}

// Takes the first entry in key order that begins with the part of the path before a '#' or '+'.
ResourcePayload* ResourceRegistry::getPayloadObjectByPrefix(const std::string& path) {
    auto held = lock();
    std::shared_ptr<ResourceEntry> entry = find(path, true);
    if (!entry) {
        return nullptr;
    }
    waitUnlocked(held, entry);
    return entry->payload().get();
}

// Never waits: an entry still loading gives null and a debug line. The shared handle keeps the
// payload alive even if the path is unloaded later.
std::shared_ptr<ResourcePayload> ResourceRegistry::getPayloadHandle(const std::string& path) {
    auto held = lock();
    auto it = holders_.find(withoutScheme(path));
    if (it == holders_.end() || !it->second.entry) {
        reportError(String::format(resource_texts::kNotRegisteredError, path.c_str()));
        return nullptr;
    }
    std::shared_ptr<ResourceEntry> entry = it->second.entry;
    if (!entry->isLoaded()) {
        debugLog(String::format(resource_texts::kNotYetLoaded, path.c_str()));
        return nullptr;
    }
    return entry->payload();
}

int ResourceRegistry::getHolderCount() {
    auto held = lock();
    return static_cast<int>(holders_.size());
}

void ResourceRegistry::clearAll() {
    std::map<std::string, ResourceHolder, std::less<>> dropped;
    {
        auto held = lock();
        // Swapping empties the map in one step, so a destructor that asks the registry for
        // something finds no half-cleared map.
        dropped.swap(holders_);
    }
    // Entries (and their payloads) are destroyed here, outside the lock.
}

// Background loads are gathered under the lock but waited for without it. The entries are then
// dropped, the factory's kinds reset and the remaining pool jobs finished, in that order. The
// loading list holds references too, so its entries live at least until this function returns.
void ResourceRegistry::shutdown() {
    std::vector<std::shared_ptr<ResourceEntry>> loading;
    {
        auto held = lock();
        for (auto& [path, holder] : holders_) {
            if (holder.entry && !holder.entry->isLoaded() && holder.entry->needsWait()) {
                loading.push_back(holder.entry);
            }
        }
    }
    for (const auto& entry : loading) {
        entry->waitUntilLoaded();
    }
    clearAll();
    ResourceFactory::instance().resetKinds();
    ResourceLoader::instance().stopWorkers();
}

// Returns whether the path was registered. A background load under way is waited for first.
bool ResourceRegistry::remove(const std::string& path) {
    const std::string key = withoutScheme(path);
    std::shared_ptr<ResourceEntry> entry;
    {
        auto held = lock();
        auto it = holders_.find(key);
        if (it == holders_.end()) {
            return false;
        }
        entry = it->second.entry;
        waitUnlocked(held, entry);
        // The wait may have released the lock, so the old iterator cannot be trusted. If the path
        // has gone meanwhile, the removal counts as done.
        it = holders_.find(key);
        if (it == holders_.end()) {
            return true;
        }
        holders_.erase(it);
    }
    // The last reference (unless a finished load still holds one) goes here, outside the lock.
    entry.reset();
    return true;
}

// An existing holder is returned untouched, with created set to false. The reference survives
// other insertions, as map nodes do not move, but not an erase, so callers hold the lock for as
// long as they use it.
ResourceHolder& ResourceRegistry::getOrCreateHolder(const std::string& path, bool& created) {
    auto held = lock();
    auto [it, inserted] = holders_.try_emplace(withoutScheme(path));
    created = inserted;
    return it->second;
}

// The holder must stay in the map until its entry is stored at the end; both register functions
// hold the lock across this call for that reason. The result is never null, since an unknown kind
// gets an entry that has already failed.
std::shared_ptr<ResourceEntry> ResourceRegistry::createEntry(ResourceHolder& holder,
                                                             const ResourcePathRecord& record) {
    ResourcePathRecord plain = record;
    plain.path = withoutScheme(record.path);
    std::shared_ptr<ResourceEntry> entry = ResourceFactory::instance().createEntry(plain);
    if (!entry) {
        reportError(String::format(resource_texts::kUnknownKind, plain.path.c_str()));
        entry = std::make_shared<UnknownKindEntry>(plain.path, plain.flags);
        entry->complete(); // finished (as failed) at once; the report above names it
    }
    auto held = lock();
    holder.entry = entry;
    return entry;
}

// Asks for isCompleted, the state completeLoad checks once an entry is finished, where the payload
// lookups ask for isLoaded. It does not wait.
ResourceEntry* ResourceRegistry::loadedEntry(const std::string& path) {
    auto held = lock();
    auto it = holders_.find(withoutScheme(path));
    if (it == holders_.end() || !it->second.entry || !it->second.entry->isCompleted()) {
        return nullptr;
    }
    return it->second.entry.get();
}

void ResourceRegistry::markWaitingBatches(ResourceHolder& holder) {
    // A batch may be marked done and destroyed by its owner only on this (the pumping) thread, so the
    // pointers stay valid while the lock is held.
    const std::vector<ResourceLoadBatch*> waiting = holder.waiting;
    // The loop runs over a copy because forgetBatch erases from the holder's own list, which would
    // upset the iteration if it were called on the way.
    for (ResourceLoadBatch* batch : waiting) {
        // For a started batch of three paths this is checked as each one completes, and it passes
        // when the last is loaded. Batches not yet started are passed over.
        if (batch->getState() == ResourceLoadBatch::kStarted && batch->allLoaded()) {
            batch->markDone();
        }
    }
}

// Finishes one pumped request. The lock is held to check and to notify, but not during the
// finishing step.
void ResourceRegistry::completeLoad(const std::string& path, const std::shared_ptr<ResourceEntry>& entry) {
    const std::string key = withoutScheme(path);
    String failure;
    {
        auto held = lock();
        auto it = holders_.find(key);
        // Comparing the entry as well as the path matters: a path may be removed and registered
        // again while its old request is queued, and that request must not act for the new entry.
        if (it == holders_.end() || it->second.entry != entry || !entry) {
            return; // removed (or replaced) while it loaded
        }
        // For a kind that cannot load in the background the whole load runs in this call, so other
        // threads must be able to use the registry meanwhile.
        held.unlock();
        failure = entry->complete();
        held.lock();
        // The path is looked up again because it may have been removed or replaced while the lock
        // was free; its batches are then left alone.
        it = holders_.find(key);
        if (it != holders_.end() && it->second.entry == entry && entry->isCompleted()) {
            markWaitingBatches(it->second);
        }
    }
    if (!failure.isEmpty()) {
        reportError(String::format(resource_texts::kLoadFailed, key.c_str(), failure.c_str()));
    }
}

// Takes the batch out of the holders of its paths so that no pointer to it stays behind. Each
// record removes one occurrence, so a path listed twice clears two. Paths no longer registered are
// skipped.
void ResourceRegistry::forgetBatch(ResourceLoadBatch* batch, const std::vector<ResourcePathRecord>& paths) {
    auto held = lock();
    for (const ResourcePathRecord& record : paths) {
        auto it = holders_.find(withoutScheme(record.path));
        if (it == holders_.end()) {
            continue;
        }
        std::vector<ResourceLoadBatch*>& waiting = it->second.waiting;
        for (size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i] == batch) {
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
}

// The lock covers both registering and queueing, so of two threads asking for one path a single
// one creates the entry. The other gets false, which says nothing about whether the load has
// finished. True also covers an entry that failed at once.
bool ResourceRegistry::registerAndQueue(const ResourcePathRecord& record) {
    auto held = lock();
    bool created = false;
    ResourceHolder& holder = getOrCreateHolder(record.path, created);
    if (!created) {
        return false;
    }
    std::shared_ptr<ResourceEntry> entry = createEntry(holder, record);
    if (!entry->isCompleted()) {
        ResourceLoader::instance().queueLoad(entry, record);
    }
    return true;
}

// Loads on the calling thread, past the request queue, and so does the counting and the batch
// marking that complete and completeLoad do for queued requests. False means the path was already
// registered.
bool ResourceRegistry::registerAndLoadNow(const ResourcePathRecord& record) {
    const std::string key = withoutScheme(record.path);
    ResourceLoader& loader = ResourceLoader::instance();
    std::shared_ptr<ResourceEntry> entry;
    {
        auto held = lock();
        bool created = false;
        ResourceHolder& holder = getOrCreateHolder(key, created);
        if (!created) {
            return false;
        }
        entry = createEntry(holder, record);
        loader.addOutstanding(1); // counted under the lock, so waiting batches see work under way
    }
    // Runs without the lock, so other threads can use the registry while the file is read.
    loader.loadNow(entry);
    {
        auto held = lock();
        auto it = holders_.find(key);
        if (it != holders_.end() && it->second.entry == entry) {
            markWaitingBatches(it->second);
        }
    }
    // Lowered only after the waiting batches were marked, so they are not still unmarked when the
    // count shows the work as done.
    loader.addOutstanding(-1);
    return true;
}

// ---- operations on the process-wide registry ----

void unloadResource(const std::string& path) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    if (registry.hasFile(path)) {
        registry.remove(path);
    }
    if (endsWith(path, resource_texts::kCompanionTrigger)) {
        const std::string companion = ResourceRegistry::getCompanionPath(path);
        if (registry.hasFile(companion)) {
            registry.remove(companion);
        }
    }
}

void unloadResourcePath(const std::string& path) {
    unloadResource(ResourceRegistry::withoutScheme(path));
}

void startEmptyBatch() {
    ResourceLoadBatch batch;
    batch.start();
}

// False means an empty path, a path already registered or a failed load, so the result alone does
// not tell whether the file is present.
bool loadResourceFileNow(const std::string& path) {
    if (path.empty() || ResourceRegistry::instance().hasFile(path)) {
        return false; // nothing to load: the caller asks hasFile when it only needs the file present
    }
    ResourceLoadBatch batch;
    batch.add(path, 101, -1, -1, -1);
    return batch.startAndWait() && batch.countFailed() == 0;
}

bool loadNowAndWait(const std::string& path) {
    ResourceLoadBatch batch;
    batch.add(path);
    // The wait can succeed although the file failed to load, so the failures are counted as well.
    return batch.startAndWait() && batch.countFailed() == 0;
}

// On the owner thread this pumps the whole queue, completing other requests too, and does not wait
// for the pool, so a background load may still be running on return. On other threads, which must
// not pump, the file is loaded directly and is finished on return.
void requestLoad(const std::string& path) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    if (path.empty() || registry.hasFile(path)) {
        return;
    }
    ResourceLoader& loader = ResourceLoader::instance();
    const ResourcePathRecord record(path, -1, 3, -1, -1, 0);
    if (loader.isOwnerThread()) {
        registry.registerAndQueue(record);
        loader.pumpAll();
    } else {
        registry.registerAndLoadNow(record);
    }
}

void loadIfMissing(const std::string& path) {
    ResourceLoadBatch batch;
    batch.add(path);
    batch.start();
    // Completes what is queued at this moment; the pump itself does not wait for a pool job that
    // has not reported yet.
    ResourceLoader::instance().pumpAll();
}

void loadAndPump(const std::string& path) {
    ResourceLoadBatch batch;
    batch.add(path);
    batch.start();
    ResourceLoader& loader = ResourceLoader::instance();
    // Asks again after pumping, because a pool job may have queued its request just after pumpAll
    // found the queue empty.
    while (loader.hasFinished()) {
        loader.pumpAll();
    }
}

void setCollectingBatch(ResourceLoadBatch* batch) {
    // Installed once; it answers null while no batch is collecting.
    static const bool installed = (setCurrentResourceQueueProvider(&collectingBatchQueue), true);
    (void)installed;
    // The thread is stored before the batch, so a reader that sees the new batch also sees the
    // thread that goes with it. In the other order it could pair the batch with an earlier thread.
    gCollectingThread.store(std::this_thread::get_id(), std::memory_order_release);
    gCollectingBatch.store(batch, std::memory_order_release);
}

ResourceLoadBatch* getCollectingBatch() {
    return gCollectingBatch.load(std::memory_order_acquire);
}

// The path is dropped when no batch is collecting.
void collectResourcePath(const std::string& path) {
    if (ResourceLoadBatch* batch = getCollectingBatch()) {
        batch->addPath(String(path.c_str()));
    }
}

// The batch is held by plain pointer and must outlive the scope.
ActiveLoadBatchScope::ActiveLoadBatchScope(ResourceLoadBatch* batch) : batch_(batch) {
    setCollectingBatch(batch);
}

ActiveLoadBatchScope::~ActiveLoadBatchScope() {
    // Ends collecting instead of bringing back an earlier batch, so scopes do not nest: once an
    // inner one ends, the outer one collects nothing more.
    setCollectingBatch(nullptr);
}

} // namespace ql
