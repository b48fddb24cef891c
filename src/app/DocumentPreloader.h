#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Parses JSON documents on the worker pool ahead of use: starting it parses the resource file (the file
// named by getResourceFilePath, files/StandardDirectories.h) first and
// scans a folder for document files, one parsing job per file; a loader that needs a document takes the
// parsed tree out of the preloader and parses the file itself only when the preloader has none.
// The current preloader (the one create makes) files its documents into the process-wide JsonPreloadCache,
// where the asset loaders look for them by real path; disposing of it removes that cache again. A preloader
// made on its own keeps its documents in a private cache.
// take and the counters are safe from any thread; create, start and dispose run on the main thread.

namespace ql {

class JsonNode;
class JsonPreloadCache;

class DocumentPreloader {
public:
    // Files of these endings are parsed by the scan (node graphs are the documents the asset importers read).
    static constexpr const char* kSuffixes[3] = {".json", ".gltf", ".graph"};
    // Files of this ending are parsed as an object; others as any JSON value.
    static constexpr const char* kObjectSuffix = ".json";
    // Documents larger than this are not read (reported); the loader then gets none.
    static constexpr uint64_t kMaxDocumentBytes = 64ull << 20;

    // How often the destructor looks whether its running jobs have ended.
    static constexpr int kWaitPollMilliseconds = 30;

    DocumentPreloader() = default;
    // Cancels the jobs not yet begun (they end without reading anything), waits until the running ones
    // have ended (checking every kWaitPollMilliseconds), then releases every document not taken. Waiting
    // only for running jobs keeps a destructor that runs on a pool thread from waiting for jobs queued
    // behind it on the same pool.
    ~DocumentPreloader();
    DocumentPreloader(const DocumentPreloader&) = delete;
    DocumentPreloader& operator=(const DocumentPreloader&) = delete;

    // Makes a new, empty preloader the current one. An existing one is reported (an empty message, with the
    // error hook) and only replaced as the current one, not disposed of: it keeps its jobs and documents
    // (in a cache of its own from then on) until whoever holds it deletes it.
    static DocumentPreloader* create();
    static DocumentPreloader* current();
    // Moves the documents filed so far out of the process-wide cache into one of its own, which it files into
    // from then on (a preloader that stops being the current one).
    void keepOwnCache();

    // Parses the resource file first (its real path; a name that does not open only counts as completed),
    // then every document file under the folder.
    void start(const std::string& folder);
    // Posts one parsing job for the real path.
    void postParse(const std::string& realPath);
    // The body of a parsing job: the parsed document is filed under the path (nothing when it does not open).
    void parseFile(const std::string& realPath);
    // Files the document; a document already filed under the path is kept until destruction.
    void addParsed(const std::string& realPath, std::unique_ptr<JsonNode> document);
    // Moves the document out; null when none is filed or it was taken already.
    std::unique_ptr<JsonNode> take(const std::string& realPath);

    // Document files parseDocumentFile opened and read (process-wide: the preloaders' jobs and the loaders
    // that parse a file themselves; a cancelled job reads none).
    static int64_t filesRead();

    int requested() const { return state_->requested.load(); }
    int completed() const { return state_->completed.load(); }

    // Reads and parses a document file (the parser chosen by the ending); null when it does not open,
    // is too large or does not parse.
    static std::unique_ptr<JsonNode> parseDocumentFile(const std::string& realPath);

    // Shared with the jobs, so that a job still queued when a bounded disposal gave up finds live state.
    struct State {
        State();
        ~State();
        std::mutex mutex;
        // Where the documents are filed: `own`, or the process-wide cache for the current preloader.
        std::unique_ptr<JsonPreloadCache> own;
        JsonPreloadCache* cache = nullptr;
        bool sharedCache = false;
        std::vector<std::unique_ptr<JsonNode>> replaced;
        std::atomic<int> completed{0};
        std::atomic<int> requested{0};
        bool disposed = false; // guarded by mutex
        bool cancelled = false; // guarded by mutex: jobs that begin from now on do nothing
        std::atomic<int> working{0}; // jobs begun and not yet ended
        // A job begins its work: false (and the job counted completed) once the preloader is cancelled.
        bool beginJob();
        void endJob() { working.fetch_sub(1); }
        void add(const std::string& realPath, std::unique_ptr<JsonNode> document);
        // The cache while documents may still be filed or taken (caller holds mutex); null after disposal.
        JsonPreloadCache* liveCache() const;
        // Stops filing and taking; removes the process-wide cache when it is still this state's.
        void retire();
        // From now on files into a cache of its own, which takes the documents of the process-wide cache when
        // that is still this state's (caller holds mutex). For a preloader that stops being the current one.
        void keepOwnCache();
    };

private:
    static void post(const std::shared_ptr<State>& state, const std::string& realPath);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// create, then start.
DocumentPreloader* startDocumentPreload(const std::string& folder);
// The current preloader's document, else the file parsed now (without filing it).
std::unique_ptr<JsonNode> takePreloadedOrParse(DocumentPreloader* preloader, const std::string& realPath);
// Destroys the current preloader on the worker pool and clears it at once. Its documents move at once out of
// the process-wide cache, so a preloader created before that job runs starts empty and alone.
void disposeDocumentPreloader();

// Called on every document a preloader releases when it is destroyed (those never taken and those a
// second parse displaced), just before the document is destroyed; none by default. Set it while no
// preloader exists.
using DocumentReleaseHook = std::function<void(JsonNode&)>;
void setDocumentReleaseHook(DocumentReleaseHook hook);

} // namespace ql
