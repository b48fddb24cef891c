#include "app/HomeMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "data/ResourceEntry.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceLoadService.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

// No file of the home's list may stay registered as failed once the home has loaded: either it loaded,
// or it is gone from the registry so that the next load retries it.
void expectNoFailedFileLeft(const std::string& path) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    auto held = registry.lock();
    const ResourceEntry* entry = registry.loadedEntry(path);
    if (registry.hasFile(path)) {
        ASSERT_NE(entry, nullptr) << path << " still loading after the home became ready";
        EXPECT_FALSE(entry->hasFailed()) << path << " left registered as failed";
    }
}

// The home's files come from the sample content.
class HomeLoadBatchTest : public ::testing::Test {
protected:
    void SetUp() override { VirtualFileSystem::instance()->setPrimary(test::sourcePath("content")); }
};

// A load the test holds on a worker until it lets it go: a file that never finishes loading.
struct HeldLoad {
    std::mutex mutex;
    std::condition_variable signal;
    bool open = false;
    std::atomic<int> started{0};
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        signal.notify_all();
    }
};
HeldLoad* gHeld = nullptr;

class HeldEntry final : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kClipFile; } // loads on the pool

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String&) override {
        gHeld->started.fetch_add(1);
        std::unique_lock<std::mutex> lock(gHeld->mutex);
        gHeld->signal.wait(lock, [] { return gHeld->open; });
        return std::make_shared<BytesPayload>(MappedBuffer());
    }
};

// A home whose file never finishes loading still goes away: it waits a bounded time for the load, then
// leaves it to the loader (before, its end spun for as long as the load took).
TEST_F(HomeLoadBatchTest, AHomeWhoseFileNeverLoadsStillEnds) {
    ResourceLoader& loader = ResourceLoader::instance();
    const int workers = loader.getWorkerCount();
    loader.setWorkerCount(std::max(workers, 1));
    HeldLoad held;
    gHeld = &held;
    ResourceFactory::instance().registerKind(".held", [](const ResourcePathRecord& r) -> std::shared_ptr<ResourceEntry> {
        return std::make_shared<HeldEntry>(r.path, r.flags);
    });
    const String season = homeSeasonClipFile();
    const std::string path = "clips/never_loads.held";
    setHomeSeasonClipFile(String(path.c_str()));
    double seconds = 0.0;
    {
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        auto mode = std::make_unique<HomeMode>(&session);
        mode->enter();
        for (int i = 0; i < 500 && held.started.load() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(held.started.load(), 1) << "the worker holds the load";
        const auto from = std::chrono::steady_clock::now();
        mode.reset();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }
    EXPECT_GE(seconds, 1.9) << "it waited for the load first";
    EXPECT_LT(seconds, 10.0) << "and not for ever";
    // The load finishes once let go; the loader completes it and the file goes again.
    held.release();
    for (int i = 0; i < 2000 && (loader.getOutstandingCount() > 0 || loader.hasFinished()); ++i) {
        FinishedLoad load;
        if (loader.takeFinished(load)) {
            loader.complete(load);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(loader.getOutstandingCount(), 0);
    unloadResourcePath(path);
    ResourceFactory::instance().unregisterKind(".held");
    setHomeSeasonClipFile(season);
    loader.setWorkerCount(workers);
    gHeld = nullptr;
}

// The home's step completes its files within its budget even when a load that never ends is still queued,
// every pool thread being busy: the step leaves it to the pool rather than run it itself (before, the step
// took it on the calling thread and was held there for as long as the load took).
TEST_F(HomeLoadBatchTest, AStepWithABudgetLeavesAQueuedLoadThatNeverEndsToThePool) {
    ResourceLoader& loader = ResourceLoader::instance();
    const int workers = loader.getWorkerCount();
    loader.setWorkerCount(std::max(workers, 1));
    ResourceLoadService* service = getResourceLoadService();
    if (!loader.hasPoolThreads()) {
        loader.setWorkerCount(workers);
        GTEST_SKIP() << "no pool threads here";
    }
    const int threads = service->pool()->threadCount();
    HeldLoad held;
    gHeld = &held;
    ResourceFactory::instance().registerKind(".held", [](const ResourcePathRecord& r) -> std::shared_ptr<ResourceEntry> {
        return std::make_shared<HeldEntry>(r.path, r.flags);
    });
    std::vector<std::string> paths;
    for (int i = 0; i <= threads; ++i) {
        paths.push_back("clips/held_" + std::to_string(i) + ".held");
    }
    // Let go at the latest after five seconds, so that a step held by the load still ends.
    std::thread watchdog([&held] {
        std::unique_lock<std::mutex> lock(held.mutex);
        held.signal.wait_for(lock, std::chrono::seconds(5), [&held] { return held.open; });
        held.open = true;
        held.signal.notify_all();
    });
    struct Joined {
        HeldLoad& held;
        std::thread& thread;
        ~Joined() {
            held.release();
            thread.join();
        }
    } joined{held, watchdog};
    {
        ResourceLoadBatch batch;
        for (const std::string& path : paths) {
            batch.add(path);
        }
        batch.start();
        for (int i = 0; i < 1000 && held.started.load() < threads; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(held.started.load(), threads) << "every pool thread holds a load, one load waits in the queue";
        const auto from = std::chrono::steady_clock::now();
        const ResourceLoadBatch::LoadProgress progress = batch.completeLoads(100.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        EXPECT_EQ(progress, ResourceLoadBatch::LoadProgress::kRunning);
        EXPECT_LT(seconds, 2.0) << "the step kept to its budget";
        EXPECT_EQ(held.started.load(), threads) << "the queued load was not taken by the step";
        held.release();
        EXPECT_EQ(batch.completeLoads(-1.0), ResourceLoadBatch::LoadProgress::kDone);
        EXPECT_EQ(held.started.load(), threads + 1);
    }
    for (const std::string& path : paths) {
        unloadResourcePath(path);
    }
    ResourceFactory::instance().unregisterKind(".held");
    loader.setWorkerCount(workers);
    gHeld = nullptr;
}

// The loading progress of a step: the share of the home's files no longer pending, over seven steps, in the
// upper half. The registry's pending count takes in loads that are not the home's; more of them than the
// home has files take the share below 0 (6 of 5 in step 4: 0.7714, not the 0.7857 of a share cut at 0).
TEST(HomeLoadProgressTest, TheShareOfTheFilesStillPendingMovesTheProgress) {
    const struct {
        int state;
        int pending;
        int total;
        float progress;
    } cases[] = {
        {0, 5, 5, 0.5f},       {0, 0, 5, 0.5714286f}, {4, 0, 5, 0.8571429f}, {4, 5, 5, 0.7857143f},
        {4, 6, 5, 0.7714286f}, {4, 2, 5, 0.8285714f}, {0, 10, 5, 0.4285714f}, {3, 0, 0, 0.7857143f},
        {6, 0, 0, 1.0f},       {6, 3, 0, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(HomeMode::loadProgressFor(c.state, c.pending, c.total), c.progress, 1e-6f)
            << "state " << c.state << ", " << c.pending << " of " << c.total;
    }
}

TEST_F(HomeLoadBatchTest, EnteringQueuesTheHomeFilesAndTheLastStepDeletesTheBatch) {
    ModeManager modes;
    setModeManager(&modes); // it holds the home data
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    test::ReadyHome::deliverHomeData(session);
    HomeMode mode(&session);
    mode.enter();
    ASSERT_NE(mode.loadBatch(), nullptr);
    EXPECT_EQ(mode.resourceTotal(), 5); // four fixed files and the season's clip file
    EXPECT_EQ(mode.loadBatch()->getPathCount(), mode.resourceTotal());
    EXPECT_NE(mode.loadBatch()->getState(), ResourceLoadBatch::kCreated);
    EXPECT_GE(mode.getLoadProgress(), 0.5f);
    EXPECT_LT(mode.getLoadProgress(), 1.0f);

    mode.loadStep(0.016f);
    EXPECT_EQ(mode.loadingState(), HomeMode::kLoadingFilesState);
    // A few steps take the home from its files to ready: 0 -> 4 -> 5 -> 6 -> 7.
    for (int i = 0; i < 10 && !mode.isReady(); ++i) {
        mode.loadStep(0.016f);
    }
    ASSERT_TRUE(mode.isReady());
    EXPECT_EQ(mode.loadBatch(), nullptr);
    EXPECT_FLOAT_EQ(mode.getLoadProgress(), 1.0f);
    for (const char* file : HomeMode::kHomeFiles) {
        expectNoFailedFileLeft(file);
    }
    expectNoFailedFileLeft(std::string(homeSeasonClipFile().view()));
    EXPECT_EQ(mode.filesLoaded(), 5);
    EXPECT_EQ(mode.filesDropped(), 0);
    mode.leave();
}

TEST_F(HomeLoadBatchTest, AMissingFileIsDroppedSoThatALaterLoadRetriesIt) {
    const String season = homeSeasonClipFile();
    const std::string missing = "clips/no_such_season.qc";
    setHomeSeasonClipFile(String(missing.c_str()));
    {
        ModeManager modes;
        setModeManager(&modes); // it holds the home data
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        test::ReadyHome::deliverHomeData(session);
        HomeMode mode(&session);
        mode.enter();
        for (int i = 0; i < 10 && !mode.isReady(); ++i) {
            mode.loadStep(0.016f);
        }
        EXPECT_TRUE(mode.isReady()); // a file that cannot load does not hold the home back
        EXPECT_EQ(mode.filesLoaded(), 4);
        EXPECT_EQ(mode.filesDropped(), 1);
        EXPECT_FALSE(ResourceRegistry::instance().hasFile(missing));
        mode.leave();
    }
    setHomeSeasonClipFile(season);
}

TEST_F(HomeLoadBatchTest, WithoutHomeDataTheFilesLoadAndTheModeWaitsInStateFive) {
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    HomeMode mode(&session);
    mode.enter();
    for (int i = 0; i < 10; ++i) {
        mode.loadStep(0.016f);
    }
    EXPECT_EQ(mode.loadingState(), 5);
    ASSERT_NE(mode.loadBatch(), nullptr); // kept until the controller is made
    EXPECT_TRUE(mode.loadBatch()->isDone());
    // Every file done: (1/7 + 5/7) x 0.5 + 0.5.
    EXPECT_NEAR(mode.getLoadProgress(), (1.0f / 7.0f + 5.0f / 7.0f) * 0.5f + 0.5f, 1e-5f);
    mode.leave();
}

// With the loads done on the pumping thread only, the home's files stay pending until loading state 4
// completes them: the progress follows the batch's pending share and the state.
TEST_F(HomeLoadBatchTest, ProgressFollowsThePendingFilesUntilStateFourCompletesThem) {
    ResourceLoader& loader = ResourceLoader::instance();
    const int workers = loader.getWorkerCount();
    loader.setWorkerCount(0);
    // Files loaded by earlier tests of this process would not be pending.
    for (const char* file : HomeMode::kHomeFiles) {
        unloadResourcePath(file);
    }
    unloadResourcePath(std::string(homeSeasonClipFile().view()));
    {
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        HomeMode mode(&session);
        mode.enter();
        ASSERT_EQ(mode.resourceTotal(), 5);
        // Every file pending in state 0: (0 + 0/7) x 0.5 + 0.5.
        EXPECT_NEAR(mode.getLoadProgress(), 0.5f, 1e-5f);
        mode.loadStep(0.016f);
        ASSERT_EQ(mode.loadingState(), HomeMode::kLoadingFilesState);
        EXPECT_NEAR(mode.getLoadProgress(), (4.0f / 7.0f) * 0.5f + 0.5f, 1e-5f);
        for (int i = 0; i < 10 && mode.loadingState() == HomeMode::kLoadingFilesState; ++i) {
            mode.loadStep(0.016f);
        }
        EXPECT_EQ(mode.loadingState(), 5);
        EXPECT_EQ(mode.filesLoaded(), 5);
        EXPECT_EQ(mode.filesDropped(), 0);
        EXPECT_NEAR(mode.getLoadProgress(), (1.0f / 7.0f + 5.0f / 7.0f) * 0.5f + 0.5f, 1e-5f);
        mode.leave();
    }
    loader.setWorkerCount(workers);
}

// Loading state 4 waits for every load the registry has pending, not only the home's own files: a file
// another batch is loading holds the home in state 4 until it is done, and counts in the progress.
TEST_F(HomeLoadBatchTest, StateFourWaitsForEveryPendingLoadOfTheRegistry) {
    ResourceLoader& loader = ResourceLoader::instance();
    const int workers = loader.getWorkerCount();
    loader.setWorkerCount(std::max(workers, 1));
    if (!loader.hasPoolThreads()) {
        loader.setWorkerCount(workers);
        GTEST_SKIP() << "no pool threads here";
    }
    HeldLoad held;
    gHeld = &held;
    ResourceFactory::instance().registerKind(".held", [](const ResourcePathRecord& r) -> std::shared_ptr<ResourceEntry> {
        return std::make_shared<HeldEntry>(r.path, r.flags);
    });
    const std::string path = "clips/elsewhere.held";
    auto other = std::make_shared<ResourceLoadBatch>();
    other->addPath(String(path.c_str()));
    other->start();
    for (int i = 0; i < 500 && held.started.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(held.started.load(), 1);
    {
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        HomeMode mode(&session);
        mode.enter();
        for (int i = 0; i < 10; ++i) {
            mode.loadStep(0.016f);
        }
        ASSERT_NE(mode.loadBatch(), nullptr);
        EXPECT_TRUE(mode.loadBatch()->isDone()) << "the home's own files are in";
        EXPECT_EQ(mode.loadingState(), HomeMode::kLoadingFilesState) << "the other file is still loading";
        // One of the home's five files' worth still pending: (4/5 / 7 + 4/7) x 0.5 + 0.5.
        EXPECT_NEAR(mode.getLoadProgress(), ((4.0f / 5.0f) / 7.0f + 4.0f / 7.0f) * 0.5f + 0.5f, 1e-5f);
        held.release();
        for (int i = 0; i < 200 && mode.loadingState() == HomeMode::kLoadingFilesState; ++i) {
            mode.loadStep(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(mode.loadingState(), 5);
        EXPECT_TRUE(other->isDone());
        mode.leave();
    }
    other.reset();
    unloadResourcePath(path);
    ResourceFactory::instance().unregisterKind(".held");
    loader.setWorkerCount(workers);
    gHeld = nullptr;
}

// A path the registry holds as pending with no load left to finish it would keep the home in state 4 for
// good under a plain "no load pending" rule: the home goes on without it.
TEST_F(HomeLoadBatchTest, APendingPathThatNoLoadWillFinishDoesNotHoldTheHome) {
    const std::string path = "clips/never_queued.qc";
    {
        ResourceRegistry& registry = ResourceRegistry::instance();
        auto held = registry.lock();
        bool created = false;
        registry.getOrCreateHolder(path, created);
        ASSERT_TRUE(created);
        ASSERT_TRUE(registry.isPending(path));
    }
    {
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        HomeMode mode(&session);
        mode.enter();
        for (int i = 0; i < 20 && mode.loadingState() != 5; ++i) {
            mode.loadStep(0.016f);
        }
        EXPECT_EQ(mode.loadingState(), 5);
        EXPECT_TRUE(ResourceRegistry::instance().isPending(path));
        mode.leave();
    }
    ResourceRegistry::instance().remove(path);
}

} // namespace
} // namespace ql
