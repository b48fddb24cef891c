#include "app/DocumentPreloader.h"

#include "assets/JsonDocuments.h"

#include "stream/Stream.h"
#include "core/Log.h"
#include "core/String.h"
#include "core/Task.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

#include <chrono>
#include <thread>

namespace ql {

namespace {

constexpr const char* kTooLarge = "DocumentPreloader: document too large, not preloaded: ";

std::atomic<DocumentPreloader*> gCurrent{nullptr};
std::atomic<int64_t> gFilesRead{0};

DocumentReleaseHook& releaseHook() {
    static DocumentReleaseHook hook;
    return hook;
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::string_view s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

} // namespace

DocumentPreloader* DocumentPreloader::create() {
    if (DocumentPreloader* old = gCurrent.load()) {
        reportError("", true);
        // The old preloader is not disposed of: it lives on, with the documents filed so far, until its
        // owner deletes it. Its documents move with the process-wide cache into a cache of its own, so
        // the new one starts with an empty process-wide cache and the two never share one.
        old->keepOwnCache();
    }
    auto* preloader = new DocumentPreloader();
    {
        std::lock_guard<std::mutex> lock(preloader->state_->mutex);
        preloader->state_->cache = &JsonPreloadCache::create();
        preloader->state_->sharedCache = true;
    }
    gCurrent.store(preloader);
    return preloader;
}

DocumentPreloader::State::State() : own(std::make_unique<JsonPreloadCache>()), cache(own.get()) {}

DocumentPreloader::State::~State() = default;

JsonPreloadCache* DocumentPreloader::State::liveCache() const {
    if (disposed) return nullptr;
    // The process-wide cache may have been replaced or removed by its own library's calls.
    if (sharedCache && JsonPreloadCache::instance() != cache) return nullptr;
    return cache;
}

void DocumentPreloader::State::retire() {
    std::vector<std::unique_ptr<JsonNode>> released;
    if (JsonPreloadCache* live = liveCache()) {
        released = live->takeAll();
        if (sharedCache) {
            JsonPreloadCache::destroy();
        }
    }
    disposed = true;
    for (std::unique_ptr<JsonNode>& document : replaced) {
        released.push_back(std::move(document));
    }
    replaced.clear();
    const DocumentReleaseHook& hook = releaseHook();
    for (std::unique_ptr<JsonNode>& document : released) {
        if (hook) {
            hook(*document);
        }
        document.reset();
    }
}

void DocumentPreloader::State::keepOwnCache() {
    if (!sharedCache) {
        return;
    }
    if (liveCache() != nullptr) {
        own = JsonPreloadCache::detach();
    }
    cache = own.get();
    sharedCache = false;
}

void DocumentPreloader::keepOwnCache() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->keepOwnCache();
}

DocumentPreloader* DocumentPreloader::current() {
    return gCurrent.load();
}

int64_t DocumentPreloader::filesRead() { return gFilesRead.load(); }

bool DocumentPreloader::State::beginJob() {
    std::lock_guard<std::mutex> lock(mutex);
    if (cancelled) {
        completed.fetch_add(1);
        return false;
    }
    working.fetch_add(1);
    return true;
}

DocumentPreloader::~DocumentPreloader() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->cancelled = true;
    }
    // A job that began before the cancellation is reading or parsing: it is let finish (what it files is
    // then released with the rest).
    while (state_->working.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPollMilliseconds));
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->retire();
    state_->completed.store(0);
}

void DocumentPreloader::post(const std::shared_ptr<State>& state, const std::string& realPath) {
    state->requested.fetch_add(1);
    WorkerPool::getInstance()->post([state, realPath] {
        if (!state->beginJob()) {
            return;
        }
        std::unique_ptr<JsonNode> document = parseDocumentFile(realPath);
        if (!document) {
            state->completed.fetch_add(1);
        } else {
            state->add(realPath, std::move(document));
        }
        state->endJob();
    });
}

void DocumentPreloader::start(const std::string& folder) {
    postParse(VirtualFileSystem::instance()->getRealPath(std::string(getResourceFilePath().view())));
    // The scan is counted like a job, so that disposal waits for the jobs it posts.
    std::shared_ptr<State> state = state_;
    state->requested.fetch_add(1);
    WorkerPool::getInstance()->post([state, folder] {
        if (!state->beginJob()) {
            return;
        }
        VirtualFileSystem::instance()->forEachFile(
            [&state](const std::string& real, const std::string&) {
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    if (state->cancelled) {
                        return; // cancelled meanwhile: the rest of the folder is not posted
                    }
                }
                for (const char* suffix : kSuffixes) {
                    if (endsWith(real, suffix)) {
                        post(state, real);
                        break;
                    }
                }
            },
            folder.c_str());
        state->completed.fetch_add(1);
        state->endJob();
    });
}

void DocumentPreloader::postParse(const std::string& realPath) {
    post(state_, realPath);
}

std::unique_ptr<JsonNode> DocumentPreloader::parseDocumentFile(const std::string& realPath) {
    StreamPtr stream = VirtualFileSystem::instance()->openOwned(realPath.c_str(), 0);
    if (!Stream::isOpen(stream)) {
        return nullptr;
    }
    gFilesRead.fetch_add(1);
    const uint64_t size = stream->size();
    if (size > kMaxDocumentBytes) {
        reportError((std::string(kTooLarge) + realPath).c_str(), false);
        return nullptr;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    const uint64_t got = size > 0 ? stream->read(bytes.data(), size) : 0;
    bytes.resize(static_cast<size_t>(got < size ? got : size));
    const String text = String::fromBytes(bytes.data(), static_cast<int>(bytes.size()), -1);
    if (endsWith(realPath, kObjectSuffix)) {
        return std::unique_ptr<JsonNode>(parseJsonObject(text));
    }
    return std::unique_ptr<JsonNode>(parseJson(text));
}

void DocumentPreloader::parseFile(const std::string& realPath) {
    std::unique_ptr<JsonNode> document = parseDocumentFile(realPath);
    if (!document) {
        state_->completed.fetch_add(1);
        return;
    }
    addParsed(realPath, std::move(document));
}

void DocumentPreloader::State::add(const std::string& realPath, std::unique_ptr<JsonNode> document) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        JsonPreloadCache* live = liveCache();
        if (live == nullptr) {
            completed.fetch_add(1);
            return;
        }
        if (std::unique_ptr<JsonNode> older = live->put(realPath, std::move(document))) {
            replaced.push_back(std::move(older));
        }
    }
    completed.fetch_add(1);
}

void DocumentPreloader::addParsed(const std::string& realPath, std::unique_ptr<JsonNode> document) {
    state_->add(realPath, std::move(document));
}

std::unique_ptr<JsonNode> DocumentPreloader::take(const std::string& realPath) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    JsonPreloadCache* live = state_->liveCache();
    return live != nullptr ? live->take(realPath) : nullptr;
}

DocumentPreloader* startDocumentPreload(const std::string& folder) {
    DocumentPreloader* preloader = DocumentPreloader::create();
    preloader->start(folder);
    return preloader;
}

std::unique_ptr<JsonNode> takePreloadedOrParse(DocumentPreloader* preloader, const std::string& realPath) {
    if (preloader != nullptr) {
        if (std::unique_ptr<JsonNode> document = preloader->take(realPath)) {
            return document;
        }
    }
    return DocumentPreloader::parseDocumentFile(realPath);
}

void disposeDocumentPreloader() {
    DocumentPreloader* preloader = gCurrent.load();
    if (preloader == nullptr) {
        return;
    }
    // Until the job runs, the preloader's jobs may still file documents and a new preloader may be created:
    // the two must not share the process-wide cache. Its documents move out before it stops being the
    // current one, so a create in between cannot take the shared cache from under them.
    preloader->keepOwnCache();
    if (!gCurrent.compare_exchange_strong(preloader, nullptr)) {
        return; // replaced or disposed of by another thread meanwhile: that one owns it
    }
    // Owned by the job: a job dropped at exit still destroys it.
    std::shared_ptr<DocumentPreloader> owned(preloader);
    WorkerPool::getInstance()->post([owned]() mutable { owned.reset(); });
}

void setDocumentReleaseHook(DocumentReleaseHook hook) {
    releaseHook() = std::move(hook);
}

} // namespace ql
