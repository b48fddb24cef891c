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

// A background load. Should the task be dropped without running (a queue destroyed with tasks in it), the
// entry is still finished, as failed, so that nobody waits for it forever.
struct LoadJob {
    std::shared_ptr<ResourceEntry> entry;
    ResourcePathRecord record;
    bool ran = false;

    ~LoadJob() {
        if (!ran && entry) {
            entry->fail(String(resource_texts::kCancelled));
        }
    }
};

} // namespace

ResourceLoader& ResourceLoader::instance() {
    static ResourceLoader loader;
    return loader;
}

ResourceLoader::ResourceLoader() : workerCount_(defaultWorkerCount()) {}

ResourceLoader::~ResourceLoader() {
    stopWorkers();
}

int ResourceLoader::defaultWorkerCount() {
    const unsigned hardware = std::thread::hardware_concurrency();
    const int spare = hardware > 1 ? static_cast<int>(hardware) - 1 : 1;
    return std::clamp(spare, 1, 4);
}

void ResourceLoader::setWorkerCount(int count) {
    StoppingWorkers stopping;
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        count = std::clamp(count, 0, 64);
        if (count == workerCount_) {
            return;
        }
        stopping = detachWorkersLocked();
        workerCount_ = count;
    }
    joinWorkers(stopping);
}

int ResourceLoader::getWorkerCount() const {
    std::lock_guard<std::mutex> lock(workerMutex_);
    return workerCount_;
}

void ResourceLoader::stopWorkers() {
    StoppingWorkers stopping;
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        stopping = detachWorkersLocked();
    }
    joinWorkers(stopping);
}

void ResourceLoader::startWorkersLocked() {
    tasks_ = std::make_unique<TaskQueue>();
    TaskQueue* queue = tasks_.get();
    for (int i = 0; i < workerCount_; ++i) {
        workers_.emplace_back([queue] {
            while (std::shared_ptr<Task> task = queue->waitForTask()) {
                task->run();
            }
        });
    }
}

ResourceLoader::StoppingWorkers ResourceLoader::detachWorkersLocked() {
    StoppingWorkers stopping;
    stopping.tasks = std::move(tasks_);
    stopping.workers = std::move(workers_);
    workers_.clear();
    return stopping;
}

void ResourceLoader::joinWorkers(StoppingWorkers& stopping) {
    if (!stopping.tasks) {
        return;
    }
    // Pending tasks are still handed out after the stop request, so every queued load finishes. The lock
    // is not held here: a task that is running may ask for help (postHelperTask, refused now) or queue.
    stopping.tasks->requestStop();
    for (std::thread& worker : stopping.workers) {
        worker.join();
    }
    stopping.workers.clear();
    stopping.tasks.reset();
}

bool ResourceLoader::postHelperTask(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(workerMutex_);
    if (!tasks_ || workers_.empty() || !call) {
        return false;
    }
    // A helper task shares a parse that is already running: it goes ahead of the queued file loads, which
    // would otherwise keep every worker busy until the shared parse had done all its work alone.
    tasks_->pushFront(std::make_shared<Task>(std::move(call)));
    return true;
}

bool ResourceLoader::runQueuedTask() {
    std::shared_ptr<Task> task;
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        if (tasks_) {
            task = tasks_->tryTakeTask();
        }
    }
    if (!task) {
        return false;
    }
    task->run();
    return true;
}

void ResourceLoader::setOwnerThread(std::thread::id owner) {
    owner_.store(owner, std::memory_order_release);
}

bool ResourceLoader::isOwnerThread() const {
    return owner_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void ResourceLoader::queueLoad(const std::shared_ptr<ResourceEntry>& entry, const ResourcePathRecord& record) {
    if (!entry) {
        return;
    }
    addOutstanding(1);
    if (entry->canLoadInBackground() && !entry->isLoaded()) {
        std::lock_guard<std::mutex> lock(workerMutex_);
        if (workerCount_ > 0) {
            if (!tasks_) {
                startWorkersLocked();
            }
            auto job = std::make_shared<LoadJob>();
            job->entry = entry;
            job->record = record;
            entry->setQueuedToWorker();
            tasks_->push(std::make_shared<Task>([this, job] {
                job->ran = true;
                job->entry->load();
                pushFinished(FinishedLoad{job->record, job->entry});
            }));
            return;
        }
    }
    pushFinished(FinishedLoad{record, entry});
    if (TaskQueue* queue = pumpQueue_.load(std::memory_order_acquire)) {
        queue->post([] { pumpLoading(); });
    }
}

void ResourceLoader::setPumpQueue(TaskQueue* queue) {
    pumpQueue_.store(queue, std::memory_order_release);
}

void ResourceLoader::pushFinished(FinishedLoad load) {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    finished_.push_back(std::move(load));
    finishedSignal_.notify_all();
}

void ResourceLoader::loadNow(const std::shared_ptr<ResourceEntry>& entry) {
    if (!entry) {
        return;
    }
    const String failure = entry->complete();
    if (!failure.isEmpty()) {
        reportError(String::format(resource_texts::kLoadFailed, entry->path().c_str(), failure.c_str()));
    }
}

bool ResourceLoader::hasFinished() const {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    return !finished_.empty();
}

bool ResourceLoader::takeFinished(FinishedLoad& out) {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    if (finished_.empty()) {
        return false;
    }
    out = std::move(finished_.front());
    finished_.pop_front();
    return true;
}

bool ResourceLoader::waitFinished(FinishedLoad& out, int timeoutMilliseconds) {
    std::unique_lock<std::mutex> lock(finishedMutex_);
    if (finished_.empty()) {
        finishedSignal_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMilliseconds)));
    }
    if (finished_.empty()) {
        return false;
    }
    out = std::move(finished_.front());
    finished_.pop_front();
    return true;
}

void ResourceLoader::complete(const FinishedLoad& load) {
    if (owner_.load(std::memory_order_acquire) == std::thread::id()) {
        setOwnerThread(std::this_thread::get_id());
    }
    ResourceRegistry::instance().completeLoad(load.record.path, load.entry);
    addOutstanding(-1);
}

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
        if (elapsedMilliseconds(start, getTimeTicks()) >= kPumpBudgetMilliseconds) {
            return !ResourceLoader::instance().hasFinished();
        }
    }
}

} // namespace ql
