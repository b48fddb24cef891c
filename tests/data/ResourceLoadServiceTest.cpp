#include "data/ResourceLoadService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/Task.h"
#include "data/ResourceFactory.h"

namespace ql::test {
namespace {

// An entry that records the thread it loaded on; `background` gives it a kind that may load on the pool
// (a clip file) or one that may not (file bytes).
class ProbeEntry : public ResourceEntry {
public:
    ProbeEntry(std::string path, bool background) : ResourceEntry(std::move(path), 0), background_(background) {}
    int resourceKind() const override { return background_ ? ResourceLoaderKind::kClipFile : ResourceLoaderKind::kFileBytes; }
    std::atomic<std::thread::id> loadedOn{};
    std::atomic<int> loads{0};

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String&) override {
        loads.fetch_add(1);
        loadedOn.store(std::this_thread::get_id());
        return std::make_shared<BytesPayload>(MappedBuffer());
    }

private:
    const bool background_;
};

std::shared_ptr<ProbeEntry> probe(const std::string& name, bool background) {
    return std::make_shared<ProbeEntry>(name, background);
}

// Whether an entry may load in the background also asks the current service: it is made threaded while
// this lives (other tests of the program may have switched it off).
struct ThreadedCurrentService {
    ResourceLoadService* current = getResourceLoadService();
    const bool wasThreaded = current->isThreaded();
    ThreadedCurrentService() { current->setThreaded(true); }
    ~ThreadedCurrentService() { current->setThreaded(wasThreaded); }
};

// Which way a request goes, by threaded mode, pool and the entry's answer.
TEST(ResourceLoadServiceTest, RequestsGoToThePoolOnlyWhenThreadedAndTheEntryAllowsIt) {
    ThreadedCurrentService threadedCurrent;
    WorkerPool pool(2, "LoadTest");
    struct Case {
        bool threaded;
        WorkerPool* pool;
        bool background;
        bool onPool;
    };
    const Case cases[] = {
        {true, &pool, true, true},
        {true, &pool, false, false},  // a kind that loads on the pumping thread, even threaded
        {false, &pool, true, false},  // threaded mode off: everything is queued
        {true, nullptr, true, false}, // no pool to run on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threaded << c.background << (c.pool != nullptr));
        const int outstandingBefore = resourceLoadsOutstanding();
        {
            ResourceLoadService service(c.threaded, c.pool, false);
            EXPECT_EQ(service.isThreaded(), c.threaded && c.pool != nullptr);
            auto entry = probe("a.probe", c.background);
            std::shared_ptr<Task> job = service.requestLoad(entry, ResourceLoadRequest("a.probe"));
            EXPECT_EQ(resourceLoadsOutstanding(), outstandingBefore + 1);
            EXPECT_EQ(job != nullptr, c.onPool); // no pump queue: a queued request returns no task
            EXPECT_EQ(service.poolJobCount(), c.onPool ? 1 : 0);
            EXPECT_EQ(service.queuedRequestCount(), c.onPool ? 0 : 1);
            if (c.onPool) {
                ASSERT_TRUE(job->wait());
                EXPECT_TRUE(entry->isLoaded());
                EXPECT_NE(entry->loadedOn.load(), std::this_thread::get_id());
                EXPECT_TRUE(entry->needsWait());
            } else {
                EXPECT_FALSE(entry->isLoaded()); // left for the pumping thread
                EXPECT_FALSE(entry->needsWait());
            }
            // Either way the request ends in the queue, to be completed on the pumping thread.
            FinishedLoad load;
            ASSERT_TRUE(service.requests().take(load));
            EXPECT_EQ(load.entry, entry);
            EXPECT_EQ(load.record.path, "a.probe");
            EXPECT_FALSE(service.requests().take(load));
            addResourceLoadsOutstanding(-1); // completed, as the registry's pump would count it
        }
        EXPECT_EQ(resourceLoadsOutstanding(), outstandingBefore);
    }
}

TEST(ResourceLoadServiceTest, EachQueuedRequestPostsOnePumpTask) {
    TaskQueue mainQueue;
    const int outstandingBefore = resourceLoadsOutstanding();
    {
        ResourceLoadService service(false, nullptr, false);
        service.setPumpQueue(&mainQueue);
        EXPECT_TRUE(service.pumpsOnMainThread());
        for (int i = 0; i < 3; ++i) {
            const std::string name = "p" + std::to_string(i) + ".probe";
            EXPECT_NE(service.requestLoad(probe(name, true), ResourceLoadRequest(name)), nullptr);
        }
        EXPECT_EQ(mainQueue.pendingCount(), 3);
        EXPECT_EQ(resourceLoadsOutstanding(), outstandingBefore + 3);
        // The pump tasks are dropped here; the three requests are left for the service's destruction.
        while (auto task = mainQueue.tryTakeTask()) {
            task->cancel();
        }
    }
    EXPECT_EQ(resourceLoadsOutstanding(), outstandingBefore);
}

TEST(ResourceLoadServiceTest, DestructionDropsQueuedRequestsUnloaded) {
    const int outstandingBefore = resourceLoadsOutstanding();
    auto first = probe("a.probe", false);
    auto second = probe("b.probe", false);
    {
        ResourceLoadService service(false, nullptr, false);
        service.requestLoad(first, ResourceLoadRequest("a.probe"));
        service.requestLoad(second, ResourceLoadRequest("b.probe"));
        EXPECT_EQ(resourceLoadsOutstanding(), outstandingBefore + 2);
    }
    EXPECT_EQ(resourceLoadsOutstanding(), outstandingBefore);
    EXPECT_FALSE(first->isLoaded());
    EXPECT_FALSE(second->isLoaded());
    EXPECT_EQ(first->loads.load() + second->loads.load(), 0);
}

TEST(ResourceLoadServiceTest, ACancelledRequestQueueRefusesLatePushesAndNeverBlocks) {
    ResourceRequestQueue queue;
    addResourceLoadsOutstanding(2); // as two requests would have been counted
    const int outstandingBefore = resourceLoadsOutstanding();
    EXPECT_TRUE(queue.push(FinishedLoad{ResourceLoadRequest("a.probe"), probe("a.probe", false)}));
    EXPECT_EQ(queue.cancel(), 1);
    EXPECT_EQ(resourceLoadsOutstanding(), outstandingBefore - 1);
    // A job that reports after the cancellation: its request is refused (the caller stops counting it).
    EXPECT_FALSE(queue.push(FinishedLoad{ResourceLoadRequest("b.probe"), probe("b.probe", false)}));
    addResourceLoadsOutstanding(-1);
    const auto start = std::chrono::steady_clock::now();
    FinishedLoad load;
    EXPECT_FALSE(queue.waitTake(load, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(ResourceLoadServiceTest, TheLoaderThreadStartsOnceWhenThreadedModeIsSwitchedOn) {
    WorkerPool pool(0, "LoadTest");
    ResourceLoadService service(false, &pool, false);
    EXPECT_FALSE(service.loaderThreadStarted());
    service.setThreaded(true);
    service.setThreaded(true);
    ASSERT_TRUE(service.loaderThreadStarted());
    // The one loader thread owns the loader queue and runs what is posted to it.
    std::atomic<std::thread::id> ranOn{};
    ASSERT_TRUE(service.loaderQueue().post([&] { ranOn = std::this_thread::get_id(); })->wait());
    EXPECT_NE(ranOn.load(), std::this_thread::get_id());
    // Switched off, requests are queued again; the thread stays until the service is destroyed.
    service.setThreaded(false);
    EXPECT_FALSE(service.isThreaded());
    EXPECT_TRUE(service.loaderThreadStarted());

    ResourceLoadService withoutPool(true, nullptr, false);
    EXPECT_FALSE(withoutPool.loaderThreadStarted());
}

TEST(ResourceLoadServiceTest, ContextChangesAreSignalledAndNewServicesStartWithTheGlobalContext) {
    int object = 0;
    setResourceLoadContext(&object);
    ResourceLoadService service(false, nullptr, false);
    setResourceLoadContext(nullptr);
    EXPECT_EQ(service.context(), &object);
    EXPECT_TRUE(service.waitForContextChange(0)); // the construction's
    EXPECT_FALSE(service.waitForContextChange(0));
    std::thread changer([&] { service.setContext(nullptr); });
    EXPECT_TRUE(service.waitForContextChange(5000));
    changer.join();
    EXPECT_EQ(service.context(), nullptr);
}

// A pool that shuts down with a load still queued drops it; the entry is then finished as failed and its
// request still reaches the queue, so that the batch waiting for it is not left waiting.
TEST(ResourceLoadServiceTest, AJobDroppedByThePoolStillHandsItsRequestOn) {
    ThreadedCurrentService threadedCurrent;
    auto pool = std::make_unique<WorkerPool>(0, "LoadTest");
    ResourceLoadService service(true, pool.get(), false);
    auto entry = probe("a.probe", true);
    std::shared_ptr<Task> job = service.requestLoad(entry, ResourceLoadRequest("a.probe"));
    ASSERT_NE(job, nullptr);
    pool.reset();
    EXPECT_FALSE(job->wait()); // dropped unrun
    job.reset();
    service.waitForJobs(); // lets go of the dropped job
    EXPECT_TRUE(entry->hasFailed());
    EXPECT_EQ(entry->loads.load(), 0);
    FinishedLoad load;
    ASSERT_TRUE(service.requests().take(load));
    EXPECT_EQ(load.entry, entry);
    addResourceLoadsOutstanding(-1);
}

// A thread that would only wait runs the jobs no pool thread has taken; waitForJobs returns only once every
// job has finished, refusing helpers meanwhile.
TEST(ResourceLoadServiceTest, WaitingRunsUnstartedJobsAndRefusesHelpers) {
    ThreadedCurrentService threadedCurrent;
    WorkerPool pool(0, "LoadTest"); // no threads: only the service's callers run its jobs
    ResourceLoadService service(true, &pool, false);
    auto first = probe("a.probe", true);
    auto second = probe("b.probe", true);
    service.requestLoad(first, ResourceLoadRequest("a.probe"));
    service.requestLoad(second, ResourceLoadRequest("b.probe"));
    std::atomic<int> helperRuns{0};
    std::atomic<bool> helped{true};
    ASSERT_TRUE(service.postHelperTask([&] {
        helperRuns.fetch_add(1);
        helped = service.postHelperTask([] {}); // asked while the jobs are waited for
    }));
    EXPECT_TRUE(service.runQueuedJob());
    EXPECT_EQ(first->loads.load(), 1);
    EXPECT_EQ(first->loadedOn.load(), std::this_thread::get_id());
    EXPECT_EQ(second->loads.load(), 0);
    service.waitForJobs();
    EXPECT_EQ(second->loads.load(), 1);
    EXPECT_EQ(helperRuns.load(), 1);
    EXPECT_FALSE(helped.load());
    EXPECT_FALSE(service.runQueuedJob());
    // The pool's own references find their jobs done: nothing runs twice.
    pool.runPendingTasks();
    EXPECT_EQ(first->loads.load() + second->loads.load() + helperRuns.load(), 3);
    // After the wait, help is taken again.
    EXPECT_TRUE(service.postHelperTask([] {}));
    service.waitForJobs();
    FinishedLoad load;
    int queued = 0;
    while (service.requests().take(load)) {
        ++queued;
        addResourceLoadsOutstanding(-1);
    }
    EXPECT_EQ(queued, 2);
}

// A service made to pump on the main thread before the main-thread queue exists posts its pump tasks to
// the queue registered when each request comes: none before it is registered, then one per request.
TEST(ResourceLoadServiceTest, PumpTasksGoToTheMainQueueRegisteredAtRequestTime) {
    clearMainTaskQueue();
    const int outstandingBefore = resourceLoadsOutstanding();
    {
        ResourceLoadService service(false, nullptr, true);
        EXPECT_TRUE(service.pumpsOnMainThread());
        EXPECT_EQ(service.requestLoad(probe("a.probe", false), ResourceLoadRequest("a.probe")), nullptr);
        MainTaskQueue* mainQueue = setMainTaskQueue();
        ASSERT_NE(mainQueue, nullptr);
        EXPECT_NE(service.requestLoad(probe("b.probe", false), ResourceLoadRequest("b.probe")), nullptr);
        EXPECT_NE(service.requestLoad(probe("c.probe", false), ResourceLoadRequest("c.probe")), nullptr);
        EXPECT_EQ(mainQueue->pendingCount(), 2);
        EXPECT_EQ(service.queuedRequestCount(), 3);
        clearMainTaskQueue(); // drops the pump tasks; the requests go with the service
    }
    EXPECT_EQ(resourceLoadsOutstanding(), outstandingBefore);
}

// An entry of a given kind, for the background question.
class KindEntry : public ResourceEntry {
public:
    KindEntry(int kind) : ResourceEntry("k.probe", 0), kind_(kind) {}
    int resourceKind() const override { return kind_; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String&) override { return nullptr; }

private:
    const int kind_;
};

// Texture image, clip and model files load in the background, and only while the current service is
// threaded; every other kind (documents, sounds, data tables, file bytes, texture pairs, layered images,
// fonts, shaders) never does.
TEST(ResourceLoadServiceTest, OnlyTextureClipAndModelFilesLoadInTheBackgroundAndOnlyWhileThreaded) {
    ResourceLoadService* current = getResourceLoadService();
    ASSERT_NE(current, nullptr);
    const bool wasThreaded = current->isThreaded();
    struct Case {
        int kind;
        bool background;
    };
    using namespace ResourceLoaderKind;
    const Case cases[] = {
        {kClipFile, true},  {kModel, true},        {kNone, false},       {kDataTable, false},
        {kFileBytes, false}, {kTexture, true},     {kTexturePair, false}, {kImageLayers, false},
        {kDocument, false},  {kShaderPair, false},  {kSound, false},       {kFontFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        KindEntry entry(c.kind);
        current->setThreaded(true);
        EXPECT_EQ(entry.canLoadInBackground(), c.background);
        current->setThreaded(false);
        EXPECT_FALSE(entry.canLoadInBackground());
    }
    current->setThreaded(wasThreaded);
}

} // namespace
} // namespace ql::test
