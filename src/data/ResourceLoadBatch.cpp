/*
 * Gathers resource paths without duplicates, registers them with the shared registry under its
 * lock, and drives their loads until each path has a completed entry. The adding methods all end
 * in add, which fills the ordered records and the set that guards them. Starting puts the batch on
 * the waiting list of each path and queues or runs the loads of new entries. After that the
 * pumping thread takes finished loads from the loader and completes them, and allLoaded tells when
 * nothing is missing. Adding comes before starting, since a batch starts once.
 */
#include "data/ResourceLoadBatch.h"

#include "core/Log.h"
#include "core/Time.h"
#include "files/DirectoryListing.h"
#include "files/ResourceReloader.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "core/Task.h"
#include "data/ResourceLoadService.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceRegistryTexts.h"
#include "data/rows/Table04Data.h"

#include <algorithm>

namespace ql {

namespace {

constexpr int kWaitSliceMilliseconds = 50;
// A budgeted step waits in short slices, so that it ends close to its budget.
constexpr int kBudgetedWaitSliceMilliseconds = 10;

// Folds A to Z only; every other byte, those of multi-byte UTF-8 characters included, stays as it
// is.
std::string batchLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The length is tested first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool batchNameEndsWith(const std::string& text, const char* suffix) {
    const std::string_view s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

} // namespace

// From its start the batch stands in the registry's waiting lists as a raw pointer, so it has to
// be taken out before its memory goes. A batch that never started is in none of them.
ResourceLoadBatch::~ResourceLoadBatch() {
    if (getState() != kCreated) {
        ResourceRegistry::instance().forgetBatch(this, paths_);
    }
    paths_.clear();
    pathSet_.clear();
}

bool ResourceLoadBatch::add(const std::string& givenPath, int32_t a, int32_t b, int32_t c, int32_t d, uint8_t flags) {
    const std::string path = ResourceRegistry::withoutScheme(givenPath);
    if (path.empty()) {
        debugLog(resource_texts::kEmptyPath);
        return false;
    }
    // The insertion is both the test and the record. The first options given for a path win:
    // adding it again with other options or flags changes nothing.
    if (!pathSet_.insert(path).second) {
        return false;
    }
    paths_.emplace_back(path, a, b, c, d, flags);
    return true;
}

bool ResourceLoadBatch::contains(const std::string& path) const {
    return pathSet_.count(ResourceRegistry::withoutScheme(path)) != 0;
}

bool ResourceLoadBatch::addPath(const String& path, int32_t a, int32_t b, int32_t c, int32_t d, uint8_t flags) {
    return add(std::string(path.view()), a, b, c, d, flags);
}

bool ResourceLoadBatch::addWithFlags(const String& path, int32_t a, int32_t b, bool c, bool d) {
    return addPath(path, a, b, c ? 1 : -1, d ? 1 : -1);
}

// Counts by the growth of the path list, so names already in the batch do not count: with 5 paths
// before and 7 after, the result is 2 even if the row named three files.
int ResourceLoadBatch::addRowTexts(const Table04Data* row) {
    const int before = getPathCount();
    Table04Data::queueFiles(row, *this);
    return getPathCount() - before;
}

bool ResourceLoadBatch::addResolvedPath(const String& name) {
    const ResourceReloader* reloader = ResourceReloader::instance();
    return addPath(reloader != nullptr ? reloader->resolveVariantName(name) : name, -1, -1, -1, -1, 0);
}

int ResourceLoadBatch::addNumbered() {
    return addNumbered(String(resource_texts::kNumberedFilePrefix), String(resource_texts::kNumberedFileSuffix));
}

// The first missing number ends the search: with files 0, 1 and 3 present, 3 is never looked at. A
// file already in the batch is not counted but does not stop the search.
int ResourceLoadBatch::addNumbered(const String& prefix, const String& suffix) {
    int added = 0;
    for (int n = 0;; ++n) {
        if (n >= resource_texts::kMaxNumberedFiles) {
            debugLog(String::format(resource_texts::kTooManyNumbered, resource_texts::kMaxNumberedFiles));
            break;
        }
        const String path = prefix + String::valueOf(n) + suffix;
        if (!fileExists(path, false)) {
            break;
        }
        if (addPath(path)) {
            ++added;
        }
    }
    return added;
}

// The result counts the distinct paths asked for, failed loads included. A file the registry
// already holds is not loaded again, and if its load is still running this returns without waiting
// for it.
int ResourceLoadBatch::addDirectory(const String& base, const String& relative) {
    const String folder = joinPath(base, relative);
    const std::string virtualFolder(folder.view());
    const std::string realFolder = VirtualFileSystem::instance()->getRealPath(virtualFolder);
    if (!pathIsFileOrDirectory(realFolder)) {
        debugLog(String::format(resource_texts::kNotADirectory, virtualFolder.c_str()));
        return 0;
    }
    ResourceLoadBatch batch;
    for (const std::string& file : listFilesRecursive(realFolder)) {
        const size_t slash = file.find_last_of('/');
        const std::string name = batchLowerAscii(slash == std::string::npos ? file : file.substr(slash + 1));
        const bool accepted = (batchNameEndsWith(name, resource_texts::kDirectorySuffix1) &&
                               !batchNameEndsWith(name, resource_texts::kDirectoryExcludedSuffix)) ||
                              batchNameEndsWith(name, resource_texts::kDirectorySuffix2);
        if (!accepted) {
            continue;
        }
        // Back to a virtual path: the folder as given, then the file's place below it.
        std::string path = file;
        // For real folder /r/ui and file /r/ui/a/b.x, what lies below is /a/b.x; without its
        // leading slash it is joined to the virtual folder. The lower-cased name serves the suffix
        // test alone, so the path keeps its case.
        if (file.size() > realFolder.size() && file.compare(0, realFolder.size(), realFolder) == 0) {
            std::string below = file.substr(realFolder.size());
            while (!below.empty() && below.front() == '/') {
                below.erase(0, 1);
            }
            path = std::string(joinPath(folder, String(below.c_str())).view());
        }
        batch.add(path);
    }
    batch.loadNowAll();
    return batch.getPathCount();
}

void ResourceLoadBatch::start() {
    startLoading(false);
}

void ResourceLoadBatch::loadNowAll() {
    startLoading(true);
}

void ResourceLoadBatch::startLoading(bool loadNow) {
    int expected = kCreated;
    // The exchange lets one call through. The state changes before any path is registered, so the
    // destructor knows that waiting lists may hold this batch.
    if (!state_.compare_exchange_strong(expected, kStarted, std::memory_order_acq_rel)) {
        return;
    }
    ResourceRegistry& registry = ResourceRegistry::instance();
    ResourceLoader& loader = ResourceLoader::instance();
    // The workers start once every load is queued and the registry's lock is free.
    ResourceLoadService* service = getResourceLoadService();
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the lock is
    // released first and the workers wake afterwards.
    WorkerPool::HeldWakeups wakeLater(!loadNow && service != nullptr && service->isThreaded() ? service->pool() : nullptr);
    auto held = registry.lock();
    for (const ResourcePathRecord& record : paths_) {
        bool created = false;
        ResourceHolder& holder = registry.getOrCreateHolder(record.path, created);
        // Comes before the test of created, so that a batch asking for a path another batch is
        // already loading is listed as waiting too.
        holder.waiting.push_back(this);
        if (!created) {
            continue;
        }
        std::shared_ptr<ResourceEntry> entry = registry.createEntry(holder, record);
        if (entry->isCompleted()) {
            continue; // an unknown kind: finished as failed already
        }
        if (loadNow) {
            loader.loadNow(entry);
        } else {
            loader.queueLoad(entry, record);
        }
    }
    // An empty batch, or one whose paths were all loaded earlier, has no completion to wait for
    // and must be marked here. allLoaded takes the registry's lock again while it is held, so that
    // lock must allow a second taking by the same thread.
    if (allLoaded()) {
        markDone();
    }
}

bool ResourceLoadBatch::startAndWait() {
    start();
    // With a negative budget kRunning cannot come back, so the answer is either done or
    // unfinishable.
    return completeLoads(-1.0) != LoadProgress::kUnfinishable;
}

ResourceLoadBatch::LoadProgress ResourceLoadBatch::completeLoads(double budgetMilliseconds) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    ResourceLoader& loader = ResourceLoader::instance();
    const bool budgeted = budgetMilliseconds >= 0.0;
    const int64_t started = budgeted ? getTimeTicks() : 0;
    while (!isDone()) {
        FinishedLoad load;
        // Finished loads go before the look at the clock, so even a budget of 0 completes what is
        // ready. A load taken here may belong to another batch.
        if (loader.takeFinished(load)) {
            loader.complete(load);
            continue;
        }
        double spent = 0.0;
        if (budgeted) {
            spent = elapsedMilliseconds(started, getTimeTicks());
            if (spent >= budgetMilliseconds) {
                return LoadProgress::kRunning;
            }
        }
        {
            // Loads are counted as outstanding under the registry's lock, so with the lock held "nothing
            // outstanding" means that no thread will ever load what this batch still lacks (a path was
            // dropped from the registry while the batch waited).
            auto held = registry.lock();
            if (loader.getOutstandingCount() == 0 && !loader.hasFinished()) {
                // The last load may have been completed since the loop tested isDone, so an idle
                // loader alone does not prove that a path is missing.
                if (allLoaded()) {
                    markDone();
                    break;
                }
                int missing = 0;
                for (const ResourcePathRecord& record : paths_) {
                    if (registry.loadedEntry(record.path) == nullptr) {
                        ++missing;
                    }
                }
                reportError(String::format(resource_texts::kUnfinishable, getPathCount(), missing));
                return LoadProgress::kUnfinishable;
            }
        }
        // Rather than wait for the workers, take a share of their work; with a budget only when no pool
        // thread would ever run it: a load taken here cannot be cut off, so one that never ends would hold
        // the caller past any budget.
        if ((!budgeted || !loader.hasPoolThreads()) && loader.runQueuedTask()) {
            continue;
        }
        int wait = kWaitSliceMilliseconds;
        if (budgeted) {
            // With a budget of 25 ms and 18.4 spent, the wait is 6 ms; with 24.7 spent the rest
            // truncates to 0 and is raised to 1, so the loop does not spin.
            wait = std::min(kBudgetedWaitSliceMilliseconds,
                            std::max(1, static_cast<int>(budgetMilliseconds - spent)));
        }
        if (loader.waitFinished(load, wait)) {
            loader.complete(load);
        }
    }
    return LoadProgress::kDone;
}

int ResourceLoadBatch::countPending() const {
    if (getState() == kCreated || isDone()) {
        return 0;
    }
    ResourceRegistry& registry = ResourceRegistry::instance();
    int pending = 0;
    for (const ResourcePathRecord& record : paths_) {
        pending += registry.isPending(record.path) ? 1 : 0;
    }
    return pending;
}

// Resumes where the last call stopped: if 3 of 5 paths were loaded, the next call begins at index
// 3. The prefix never shrinks, so a path dropped from the registry after it was passed is not
// noticed. A failed load counts as loaded.
bool ResourceLoadBatch::allLoaded() {
    ResourceRegistry& registry = ResourceRegistry::instance();
    auto held = registry.lock();
    while (loadedPrefix_ < paths_.size()) {
        if (registry.loadedEntry(paths_[loadedPrefix_].path) == nullptr) {
            return false;
        }
        ++loadedPrefix_;
    }
    return true;
}

// A registered path whose load still runs is not counted, so the number is final only once the
// batch is done. Before the start, paths unknown to the registry count as failed.
int ResourceLoadBatch::countFailed() {
    ResourceRegistry& registry = ResourceRegistry::instance();
    auto held = registry.lock();
    int failed = 0;
    for (const ResourcePathRecord& record : paths_) {
        if (!registry.hasFile(record.path)) {
            ++failed;
            continue;
        }
        ResourceEntry* entry = registry.loadedEntry(record.path);
        if (entry != nullptr && entry->hasFailed()) {
            ++failed;
        }
    }
    return failed;
}

} // namespace ql
