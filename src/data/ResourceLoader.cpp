/*
 * Passes the registry's load requests to the current load service and finishes queued requests on
 * the thread that pumps. A request goes in through queueLoad and comes out through takeFinished or
 * waitFinished; complete then has the registry finish the entry and lowers the outstanding count.
 * The service is looked up afresh for each call, because a newly created service destroys the one
 * before it. The loader's own state is just the worker count and its lock.
 */
#include "data/ResourceLoader.h"

#include <algorithm>
#include <chrono>

#include "core/Log.h"
#include "core/Task.h"
#include "core/Time.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceRegistryTexts.h"

namespace ql {

namespace {

constexpr double kPumpBudgetMilliseconds = 100.0;

} // namespace

ResourceLoader& ResourceLoader::instance() {
    static ResourceLoader loader;
    return loader;
}

// The service is made before the loader, so that at exit the loader (which waits for the pool jobs) is
// destroyed first.
ResourceLoader::ResourceLoader() : workerCount_(defaultWorkerCount()) {
    getResourceLoadService();
}

ResourceLoader::~ResourceLoader() {
    stopWorkers();
}

// With 16 hardware threads 15 are spare and the result is capped at 8; with 4 it is 3; with 1, or
// a reported 0, it is 1.
int ResourceLoader::defaultWorkerCount() {
    const unsigned hardware = WorkerPool::hardwareThreads();
    const int spare = hardware > 1 ? static_cast<int>(hardware) - 1 : 1;
    return std::clamp(spare, 1, kMostDefaultWorkers);
}

// Counts outside 0 to 64 are clamped, so -3 acts as 0. An unchanged count returns at once, without
// waiting for jobs.
void ResourceLoader::setWorkerCount(int count) {
    count = std::clamp(count, 0, 64);
    {
        std::lock_guard<std::mutex> lock(countMutex_);
        if (count == workerCount_) {
            return;
        }
    }
    ResourceLoadService* service = getResourceLoadService();
    if (service != nullptr) {
        // The lock is not held here: a job that is running may ask for help (refused now) or queue.
        service->waitForJobs();
    }
    {
        std::lock_guard<std::mutex> lock(countMutex_);
        workerCount_ = count;
    }
    if (service != nullptr) {
        service->setThreaded(count > 0);
    }
}

int ResourceLoader::getWorkerCount() const {
    std::lock_guard<std::mutex> lock(countMutex_);
    return workerCount_;
}

void ResourceLoader::stopWorkers() {
    if (ResourceLoadService* service = getResourceLoadService()) {
        service->waitForJobs();
    }
}

bool ResourceLoader::postHelperTask(std::function<void()> call) {
    ResourceLoadService* service = getResourceLoadService();
    return service != nullptr && service->postHelperTask(std::move(call));
}

bool ResourceLoader::runQueuedTask() {
    ResourceLoadService* service = getResourceLoadService();
    return service != nullptr && service->runQueuedJob();
}

// Threaded mode alone is not enough: a pool with no threads starts nothing by itself, and its jobs
// then need runQueuedTask.
bool ResourceLoader::hasPoolThreads() const {
    const ResourceLoadService* service = getResourceLoadService();
    return service != nullptr && service->isThreaded() && service->pool() != nullptr && service->pool()->threadCount() > 0;
}

void ResourceLoader::setOwnerThread(std::thread::id owner) {
    if (ResourceLoadService* service = getResourceLoadService()) {
        service->setOwnerThread(owner);
    }
}

bool ResourceLoader::isOwnerThread() const {
    ResourceLoadService* service = getResourceLoadService();
    return service != nullptr && service->isOwnerThread();
}

void ResourceLoader::queueLoad(const std::shared_ptr<ResourceEntry>& entry, const ResourcePathRecord& record) {
    if (!entry) {
        return;
    }
    ResourceLoadService* service = getResourceLoadService();
    if (service == nullptr) {
        // Nothing is counted as outstanding on this path, since the counting belongs to
        // requestLoad.
        entry->fail(String(resource_texts::kCancelled)); // the process is ending
        return;
    }
    service->requestLoad(entry, record);
}

void ResourceLoader::setPumpQueue(TaskQueue* queue) {
    if (ResourceLoadService* service = getResourceLoadService()) {
        service->setPumpQueue(queue);
    }
}

// Leaves the outstanding count and the waiting batches alone; registerAndLoadNow takes care of
// both around this call.
void ResourceLoader::loadNow(const std::shared_ptr<ResourceEntry>& entry) {
    if (!entry) {
        return;
    }
    const String failure = entry->complete();
    if (!failure.isEmpty()) {
        reportError(String::format(resource_texts::kLoadFailed, entry->path().c_str(), failure.c_str()));
    }
}

// The queue also holds requests whose file has not been read yet, so true means there is something
// to pump.
bool ResourceLoader::hasFinished() const {
    ResourceLoadService* service = getResourceLoadService();
    return service != nullptr && !service->requests().empty();
}

bool ResourceLoader::takeFinished(FinishedLoad& out) {
    ResourceLoadService* service = getResourceLoadService();
    return service != nullptr && service->requests().take(out);
}

bool ResourceLoader::waitFinished(FinishedLoad& out, int timeoutMilliseconds) {
    ResourceLoadService* service = getResourceLoadService();
    return service != nullptr && service->requests().waitTake(out, timeoutMilliseconds);
}

// The first thread to complete a load becomes the owner when the service has none. The count drops
// even when the registry ignores the load because its entry was removed, and it drops last, so a
// load still being finished counts as outstanding.
void ResourceLoader::complete(const FinishedLoad& load) {
    if (ResourceLoadService* service = getResourceLoadService(); service != nullptr && !service->hasOwnerThread()) {
        service->setOwnerThread(std::this_thread::get_id());
    }
    ResourceRegistry::instance().completeLoad(load.record.path, load.entry);
    addOutstanding(-1);
}

// Requests that arrive while earlier ones are being completed are taken in the same call.
int ResourceLoader::pumpAll() {
    int completed = 0;
    while (pumpLoading()) {
        ++completed;
    }
    return completed;
}

bool pumpLoading() {
    ResourceLoader& loader = ResourceLoader::instance();
    FinishedLoad load;
    if (!loader.takeFinished(load)) {
        return false;
    }
    loader.complete(load);
    return true;
}

bool pumpLoadingTimed() {
    const int64_t start = getTimeTicks();
    while (true) {
        if (!pumpLoading()) {
            return true;
        }
        // The time is checked after a load, so at least one queued load is completed and a long
        // one can overrun: with loads of 60 ms each, pumping stops after the second, at 120 ms.
        if (elapsedMilliseconds(start, getTimeTicks()) >= kPumpBudgetMilliseconds) {
            return !ResourceLoader::instance().hasFinished();
        }
    }
}

} // namespace ql
