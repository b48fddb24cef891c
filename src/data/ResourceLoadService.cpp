#include "data/ResourceLoadService.h"

#include <algorithm>
#include <chrono>

#include "data/ResourceLoader.h"
#include "data/ResourceRegistryTexts.h"

namespace ql {

namespace {

// Stored texts of this file.
constexpr const char* kLoaderThreadName = "ResourceLoader";

std::atomic<int> gOutstanding{0};
std::atomic<void*> gContext{nullptr};

// A background load. Should the job be dropped without running (the pool shut down with it queued), the
// entry is still finished, as failed, and its request handed on, so that nobody waits for it forever.
struct LoadJob {
    std::shared_ptr<ResourceEntry> entry;
    ResourcePathRecord record;
    std::shared_ptr<ResourceRequestQueue> requests;
    bool ran = false;

    void finish() {
        if (!requests->push(FinishedLoad{record, entry})) {
            addResourceLoadsOutstanding(-1);
        }
    }

    ~LoadJob() {
        if (!ran && entry) {
            entry->fail(String(resource_texts::kCancelled));
            finish();
        }
    }
};

} // namespace

int resourceLoadsOutstanding() {
    return gOutstanding.load(std::memory_order_acquire);
}

void addResourceLoadsOutstanding(int delta) {
    gOutstanding.fetch_add(delta, std::memory_order_acq_rel);
}

void setResourceLoadContext(void* context) {
    gContext.store(context, std::memory_order_release);
}

void* resourceLoadContext() {
    return gContext.load(std::memory_order_acquire);
}

// ---- ResourceRequestQueue

bool ResourceRequestQueue::push(FinishedLoad load) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) {
        return false;
    }
    queue_.push_back(std::move(load));
    signal_.notify_one();
    return true;
}

bool ResourceRequestQueue::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty();
}

bool ResourceRequestQueue::take(FinishedLoad& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) {
        return false;
    }
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool ResourceRequestQueue::waitTake(FinishedLoad& out, int timeoutMilliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.empty() && !cancelled_) {
        signal_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMilliseconds)));
    }
    if (queue_.empty()) {
        return false;
    }
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

int ResourceRequestQueue::cancel() {
    std::deque<FinishedLoad> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
        dropped.swap(queue_);
        signal_.notify_all();
    }
    const int count = static_cast<int>(dropped.size());
    addResourceLoadsOutstanding(-count);
    // The requests (and the entries' last references, when the registry let them go) die here, unlocked.
    return count;
}

// ---- ResourceLoadService

ResourceLoadService::ResourceLoadService(bool threaded, WorkerPool* pool, bool pumpOnMainThread)
    : pool_(pool), requests_(std::make_shared<ResourceRequestQueue>()) {
    ownerThread_.store(std::this_thread::get_id(), std::memory_order_release);
    pumpOnMainThread_.store(pumpOnMainThread, std::memory_order_release);
    setContext(resourceLoadContext());
    setThreaded(threaded);
}

ResourceLoadService::~ResourceLoadService() {
    requests_->cancel();
    std::thread loader;
    {
        std::lock_guard<std::mutex> lock(loaderMutex_);
        loader = std::move(loaderThread_);
    }
    if (loader.joinable()) {
        loaderQueue_.requestStop();
        loader.join();
    }
    // The loader queue's destructor cancels anything pushed after its thread ended.
}

void ResourceLoadService::setThreaded(bool threaded) {
    threaded_.store(threaded, std::memory_order_release);
    if (threaded) {
        startLoaderThread();
    }
}

bool ResourceLoadService::isThreaded() const {
    return threaded_.load(std::memory_order_acquire) && pool_ != nullptr;
}

void ResourceLoadService::startLoaderThread() {
    std::lock_guard<std::mutex> lock(loaderMutex_);
    if (pool_ == nullptr || loaderThreadStarted_) {
        return;
    }
    loaderThread_ = loaderQueue_.startThread(kLoaderThreadName);
    loaderThreadStarted_ = true;
}

void ResourceLoadService::setContext(void* context) {
    std::lock_guard<std::mutex> lock(contextMutex_);
    context_ = context;
    std::lock_guard<std::mutex> signalLock(contextSignalMutex_);
    ++contextSignals_;
    contextSignal_.notify_one();
}

void* ResourceLoadService::context() const {
    std::lock_guard<std::mutex> lock(contextMutex_);
    return context_;
}

int ResourceLoadService::pendingContextSignals() const {
    std::lock_guard<std::mutex> lock(contextSignalMutex_);
    return contextSignals_;
}

bool ResourceLoadService::waitForContextChange(int timeoutMilliseconds) {
    std::unique_lock<std::mutex> lock(contextSignalMutex_);
    if (!contextSignal_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMilliseconds)),
                                 [this] { return contextSignals_ > 0; })) {
        return false;
    }
    --contextSignals_;
    return true;
}

void ResourceLoadService::setPumpQueue(TaskQueue* queue) {
    pumpQueue_.store(queue, std::memory_order_release);
}

bool ResourceLoadService::isOwnerThread() const {
    return ownerThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void ResourceLoadService::setOwnerThread(std::thread::id owner) {
    ownerThread_.store(owner, std::memory_order_release);
}

void ResourceLoadService::trackJob(const std::shared_ptr<Task>& job) {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    if (jobs_.size() >= pruneAt_) {
        jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [](const std::shared_ptr<Task>& t) { return t->isDone(); }),
                    jobs_.end());
        pruneAt_ = std::max<size_t>(64, jobs_.size() * 2);
    }
    jobs_.push_back(job);
}

std::shared_ptr<Task> ResourceLoadService::requestLoad(const std::shared_ptr<ResourceEntry>& loader,
                                                       const ResourceLoadRequest& request) {
    if (!loader) {
        return nullptr;
    }
    // Counted until the pumping thread completes it, or until a cancelled queue drops it.
    addResourceLoadsOutstanding(1);
    if (isThreaded() && loader->canLoadInBackground() && !loader->isLoaded()) {
        auto job = std::make_shared<LoadJob>();
        job->entry = loader;
        job->record = request;
        job->requests = requests_;
        loader->setQueuedToWorker();
        auto task = std::make_shared<Task>([job] {
            job->ran = true;
            job->entry->load();
            job->finish();
        });
        trackJob(task);
        poolJobs_.fetch_add(1, std::memory_order_relaxed);
        pool_->enqueue(task);
        return task;
    }
    if (!requests_->push(FinishedLoad{request, loader})) {
        addResourceLoadsOutstanding(-1);
        return nullptr;
    }
    queuedRequests_.fetch_add(1, std::memory_order_relaxed);
    TaskQueue* pumpQueue = pumpQueue_.load(std::memory_order_acquire);
    if (pumpQueue == nullptr && pumpOnMainThread_.load(std::memory_order_acquire)) {
        // The main-thread queue registered now, which may have come after the service was made.
        pumpQueue = mainTaskQueue();
    }
    if (pumpQueue == nullptr) {
        return nullptr;
    }
    return pumpQueue->post([] { pumpLoading(); });
}

bool ResourceLoadService::postHelperTask(std::function<void()> call) {
    if (!call || !isThreaded() || draining_.load(std::memory_order_acquire) > 0) {
        return false;
    }
    auto task = std::make_shared<Task>(std::move(call));
    trackJob(task);
    // A helper shares a parse that is already running: it goes ahead of the queued file loads, which
    // would otherwise keep every pool thread busy until the shared parse had done all its work alone.
    pool_->enqueueFront(task);
    return true;
}

bool ResourceLoadService::runQueuedJob() {
    for (;;) {
        std::shared_ptr<Task> job;
        {
            std::lock_guard<std::mutex> lock(jobsMutex_);
            for (const std::shared_ptr<Task>& t : jobs_) {
                if (t->isPending()) {
                    job = t;
                    break;
                }
            }
        }
        if (!job) {
            return false;
        }
        // A pool thread may have taken it meanwhile; then look for another.
        if (job->runIfPending()) {
            return true;
        }
    }
}

void ResourceLoadService::waitForJobs() {
    draining_.fetch_add(1, std::memory_order_acq_rel);
    for (;;) {
        std::vector<std::shared_ptr<Task>> jobs;
        {
            std::lock_guard<std::mutex> lock(jobsMutex_);
            jobs.swap(jobs_);
            pruneAt_ = 64;
        }
        if (jobs.empty()) {
            break;
        }
        for (const std::shared_ptr<Task>& job : jobs) {
            job->runIfPending();
            job->wait();
        }
    }
    draining_.fetch_sub(1, std::memory_order_acq_rel);
}

// ---- the current service

namespace {

std::mutex& serviceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<ResourceLoadService*> gService{nullptr};
std::atomic<bool> gServiceGone{false};

// The holder of the current service; at exit it resets the service (which cancels what is queued and
// joins the loader thread) and answers no service afterwards.
struct ServiceHolder {
    std::unique_ptr<ResourceLoadService> service;
    ~ServiceHolder() {
        gServiceGone.store(true, std::memory_order_release);
        gService.store(nullptr, std::memory_order_release);
        service.reset();
    }
};

// The pool is made first, so that the holder (and with it the service) is destroyed before the pool.
ServiceHolder& serviceHolder() {
    static ServiceHolder holder = (WorkerPool::getInstance(), ServiceHolder{});
    return holder;
}

} // namespace

ResourceLoadService* ResourceLoadService::create(bool threaded, bool pumpOnMainThread) {
    WorkerPool* pool = WorkerPool::getInstance();
    auto made = std::make_unique<ResourceLoadService>(threaded, pool, pumpOnMainThread);
    std::unique_ptr<ResourceLoadService> previous;
    ResourceLoadService* current = made.get();
    {
        std::lock_guard<std::mutex> lock(serviceMutex());
        if (gServiceGone.load(std::memory_order_acquire)) {
            return nullptr;
        }
        previous = std::move(serviceHolder().service);
        serviceHolder().service = std::move(made);
        gService.store(current, std::memory_order_release);
    }
    previous.reset();
    return current;
}

ResourceLoadService* getResourceLoadService() {
    if (ResourceLoadService* service = gService.load(std::memory_order_acquire)) {
        return service;
    }
    std::lock_guard<std::mutex> lock(serviceMutex());
    if (ResourceLoadService* service = gService.load(std::memory_order_acquire)) {
        return service;
    }
    if (gServiceGone.load(std::memory_order_acquire)) {
        return nullptr;
    }
    ServiceHolder& holder = serviceHolder();
    holder.service = std::make_unique<ResourceLoadService>(true, WorkerPool::getInstance(), false);
    // Made on first use, perhaps by a thread that never pumps: the first thread to pump becomes the owner.
    holder.service->setOwnerThread(std::thread::id());
    gService.store(holder.service.get(), std::memory_order_release);
    return holder.service.get();
}

} // namespace ql
