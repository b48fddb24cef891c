#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/String.h"
#include "data/ResourceEntry.h"

// A set of paths asked for together: queue the paths, start the batch, pump finished loads until it is
// done (startAndWait does both), then read the payloads from the ResourceRegistry.
//
// States: 0 created, 1 started, 3 done (every path registered and its load completed on the pumping
// thread; tested at start and after each completion). A path whose kind no loader knows, or whose file cannot be read, still finishes (as a
// failed load, reported with its path), so that a batch always reaches done; countFailed tells how many
// of its paths failed.
//
// Threads: add and start on one thread; the state may be read from any thread. A batch must be
// destroyed on the thread that pumps, after which it leaves the registry's waiting lists.

namespace ql {

class Table04Data;

class ResourceLoadBatch {
public:
    static constexpr int kCreated = 0;
    static constexpr int kStarted = 1;
    static constexpr int kDone = 3;

    ResourceLoadBatch() = default;
    ~ResourceLoadBatch();
    ResourceLoadBatch(const ResourceLoadBatch&) = delete;
    ResourceLoadBatch& operator=(const ResourceLoadBatch&) = delete;

    // Appends a record unless the path is in the batch already (exact comparison, after a leading
    // resource scheme is dropped); true when added.
    bool add(const std::string& path, int32_t a = -1, int32_t b = -1, int32_t c = -1, int32_t d = -1,
             uint8_t flags = 0);
    // The same for a text; an empty path writes a debug line and adds nothing.
    bool addPath(const String& path, int32_t a = -1, int32_t b = -1, int32_t c = -1, int32_t d = -1,
                 uint8_t flags = 0);
    // addPath with options a, b, then 1 for each of c and d that is true (else -1).
    bool addWithFlags(const String& path, int32_t a, int32_t b, bool c, bool d);
    bool contains(const std::string& path) const;
    // addPath of every non-empty sound file name of a sound row (nothing for null); the number of paths added.
    int addRowTexts(const Table04Data* row);
    // addPath of the name as the content update resolves it (ResourceReloader::resolveVariantName: the
    // high-resolution variant where one is in use and exists; the name itself without a content update).
    bool addResolvedPath(const String& name);

    // Numbered files prefix + n + suffix for n = 0, 1, 2, ... while the file exists (fileExists), at most
    // resource_texts::kMaxNumberedFiles; the number added. The default names are stored texts.
    int addNumbered();
    int addNumbered(const String& prefix, const String& suffix);

    // Walks the folder base + '/' + relative (sub-folders whose names start with '.' are skipped) and
    // loads at once, in a batch of its own, every file whose lower-cased name ends with the first
    // accepted suffix but not the excluded one, or with the second accepted suffix. The number of files.
    static int addDirectory(const String& base, const String& relative);

    // state := started, then every path is registered (a new one gets its entry and its load queued) and
    // the batch is done at once when all are loaded. A batch starts once; later calls do nothing.
    void start();
    // The same, except that new entries are loaded and completed at once on the calling thread.
    void loadNowAll();
    bool isDone() const { return state_.load(std::memory_order_acquire) == kDone; }
    int getState() const { return state_.load(std::memory_order_acquire); }
    // start, then complete finished loads until done. False when the batch can never finish (a path was
    // removed from the registry while the batch waited, so nothing will load it); that is reported.
    bool startAndWait();
    // How far completeLoads got.
    enum class LoadProgress { kDone, kRunning, kUnfinishable };
    // Completes finished loads of the started batch (taking queued work from the workers when none is
    // finished; with a budget only when no pool thread runs it, so that a load that never ends holds the
    // caller no longer than the budget and a wait slice) until it is done, for at most budgetMilliseconds
    // (a negative budget: until done). kRunning
    // when the budget ran out first; kUnfinishable, reported with the number of paths missing, when
    // nothing is outstanding or finished but a path is not loaded: no thread will ever load it.
    LoadProgress completeLoads(double budgetMilliseconds);

    // Whether every path is registered with a completed entry (takes the registry lock).
    bool allLoaded();
    // Paths of the batch whose load failed or that are not registered.
    int countFailed();
    // Paths of the batch whose loads are still pending in the registry: none before the batch starts or
    // once it is done.
    int countPending() const;
    const std::vector<ResourcePathRecord>& getPaths() const { return paths_; }
    int getPathCount() const { return static_cast<int>(paths_.size()); }

    // ---- used by the registry ----
    void markDone() { state_.store(kDone, std::memory_order_release); }

private:
    void startLoading(bool loadNow);

    std::vector<ResourcePathRecord> paths_;
    std::unordered_set<std::string> pathSet_;
    std::atomic<int> state_{kCreated};
    // Paths [0, loadedPrefix_) are known to be loaded, so that checking a large batch after every
    // completion stays linear over the whole load.
    size_t loadedPrefix_ = 0;
};

} // namespace ql
