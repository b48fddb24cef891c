#include "data/ResourceEntry.h"

#include "data/ResourceLoadService.h"

#include "stream/Stream.h"

namespace ql {

namespace {
std::atomic<bool> gSignaturesRequired{false};
} // namespace

void setResourceSignaturesRequired(bool required) { gSignaturesRequired.store(required, std::memory_order_relaxed); }

bool resourceSignaturesRequired() { return gSignaturesRequired.load(std::memory_order_relaxed); }

bool ResourceEntry::signatureRequired() const {
    return (flags_ & ResourceFlag::kSignatureRequired) != 0 || resourceSignaturesRequired();
}

unsigned ResourceEntry::openMode() const { return signatureRequired() ? StreamMode::kRequireSignature : 0u; }

ResourceEntry::ResourceEntry(std::string path, uint8_t flags) : path_(std::move(path)), flags_(flags) {}

ResourceEntry::~ResourceEntry() = default;

void ResourceEntry::load() {
    if (loadStarted_.exchange(true, std::memory_order_acq_rel)) {
        // Someone else loads (or loaded) it: wait for that load, whoever we are.
        sleepUntilLoaded();
        return;
    }
    String message;
    std::shared_ptr<ResourcePayload> result = loadPayload(message);
    if (!result || !message.isEmpty()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
            failure_ = message.isEmpty() ? String("no data") : message;
            payload_ = makeEmptyPayload();
        }
        markLoaded();
        return;
    }
    setPayload(result);
}

void ResourceEntry::setPayload(std::shared_ptr<ResourcePayload>& payload) {
    std::shared_ptr<ResourcePayload> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previous = std::move(payload_);
        payload_ = std::move(payload);
        payload = nullptr;
    }
    previous.reset(); // outside the lock: a payload's destructor may take other locks
    markLoaded();
}

void ResourceEntry::fail(const String& message) {
    if (loadStarted_.exchange(true, std::memory_order_acq_rel)) {
        return; // a load is under way or done; it finishes the entry itself
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        failure_ = message;
        payload_ = makeEmptyPayload();
    }
    markLoaded();
}

void ResourceEntry::markLoaded() {
    if (!needsWakeUp()) {
        loaded_.store(true, std::memory_order_seq_cst);
        // A reader that began to wait after the test above counted itself first, so it either sees the
        // flag or is counted now: then it is woken like any other.
        if (!needsWakeUp()) return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_.store(true, std::memory_order_seq_cst);
    loadedSignal_.notify_all();
}

void ResourceEntry::sleepUntilLoaded() const {
    std::unique_lock<std::mutex> lock(mutex_);
    waiters_.fetch_add(1, std::memory_order_seq_cst);
    loadedSignal_.wait(lock, [this] { return loaded_.load(std::memory_order_seq_cst); });
    waiters_.fetch_sub(1, std::memory_order_seq_cst);
}

String ResourceEntry::complete() {
    load();
    if (completing_.exchange(true, std::memory_order_acq_rel)) {
        return String();
    }
    String message;
    if (failed_) {
        message = failure_;
    } else {
        message = finishLoad();
        if (!message.isEmpty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
            failure_ = message;
            payload_ = makeEmptyPayload();
        }
    }
    completed_.store(true, std::memory_order_release);
    return message;
}

void ResourceEntry::waitUntilLoaded() const {
    if (isLoaded() || !needsWait()) {
        return;
    }
    sleepUntilLoaded();
}

std::shared_ptr<ResourcePayload> ResourceEntry::payload() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return payload_;
}

std::shared_ptr<ResourcePayload> ResourceEntry::detachPayload() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(payload_);
}

bool ResourceEntry::loadsInBackground(int resourceKind) {
    return resourceKind == ResourceLoaderKind::kTexture || resourceKind == ResourceLoaderKind::kClipFile ||
           resourceKind == ResourceLoaderKind::kModel;
}

bool ResourceEntry::canLoadInBackground() const {
    if (!loadsInBackground(resourceKind())) {
        return false;
    }
    const ResourceLoadService* service = getResourceLoadService();
    return service != nullptr && service->isThreaded();
}

} // namespace ql
