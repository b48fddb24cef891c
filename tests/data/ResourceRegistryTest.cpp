/*
 * Tests the way from a file path to a registered entry with a payload. Batches and load functions
 * queue paths, the loader runs the loads on its workers or on the pumping thread, and the registry
 * answers lookups for what is pending or loaded. Registry, factory and loader are reached through
 * instance(), so they are shared, while the fixture gives each test its own directory and closed
 * gate. Tests about timing use a ".gate" path to hold a worker inside a load; they must open that
 * gate from another thread when the test thread itself is going to wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "TablesTestSupport.h"
#include "core/Task.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/CsvTextLookup.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceRegistryTexts.h"

namespace ql::test {
namespace {

// The first line names the columns and the second gives their types, so only "a" and "b" count as
// rows: tests that load this text expect a row count of 2.
constexpr const char kSmallCsv[] = "Name,Value\nString,Int\na,1\nb,2\n";

// Entries of the ".gate" kind block in their load until the test opens the gate; they record the thread
// they loaded on.
struct Gate {
    // Guards open. The two atomics below are outside it because tests poll or read them while a
    // load may be running.
    std::mutex mutex;
    std::condition_variable signal;
    bool open = false;
    std::atomic<int> loads{0};
    std::atomic<bool> loadedOnWorker{false};
    // Taken when the gate is constructed, so a Gate has to be created on the thread that runs the
    // test; otherwise loadedOnWorker compares against the wrong thread.
    std::thread::id testThread = std::this_thread::get_id();

    // Opening is permanent: later calls of pass() return at once, and a second release(), such as
    // the one in TearDown after a test opened the gate itself, changes nothing.
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        signal.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a gate opened before the wait began as well as spurious wakeups.
        signal.wait(lock, [this] { return open; });
    }
};
// The factory builds entries from a path and flags only, so they reach the current test's gate
// through this pointer. Loads use it without a null check: it must be set before any ".gate" path
// starts loading.
Gate* gGate = nullptr;

// A kind that loads on the pool while the service is threaded.
class GateEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kClipFile; }

protected:
    // The path is never opened, so tests can name ".gate" files that they do not create.
    std::shared_ptr<ResourcePayload> loadPayload(String&) override {
        // Counted before blocking in pass(): a test that sees loads at 1 knows that a thread has
        // entered the load and stays there until the gate opens.
        gGate->loads.fetch_add(1);
        if (std::this_thread::get_id() != gGate->testThread) {
            gGate->loadedOnWorker = true;
        }
        gGate->pass();
        // An empty buffer is enough. The tests only need a payload that is not null, which makes
        // the load count as successful.
        return std::make_shared<BytesPayload>(MappedBuffer());
    }
};

// Entries of the ".main" kind refuse the background: they load on the thread that pumps.
class MainThreadEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kFileBytes; }
    // Shared by all entries of this class and kept from one load to the next, so a test has to
    // reset it before relying on it.
    inline static std::thread::id loadedOn{};

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String&) override {
        loadedOn = std::this_thread::get_id();
        return std::make_shared<BytesPayload>(MappedBuffer());
    }
};

class ResourceRegistryTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // Set before the kinds are registered, so no GateEntry can be created through the factory
        // while the pointer is still null.
        gGate = &gate;
        ResourceFactory::instance().registerKind(".gate", [](const ResourcePathRecord& r) -> std::shared_ptr<ResourceEntry> {
            return std::make_shared<GateEntry>(r.path, r.flags);
        });
        ResourceFactory::instance().registerKind(".main", [](const ResourcePathRecord& r) -> std::shared_ptr<ResourceEntry> {
            return std::make_shared<MainThreadEntry>(r.path, r.flags);
        });
    }
    void TearDown() override {
        gate.release(); // no load may stay blocked
        TablesTest::TearDown();
        // Cleared last, because a load still running during the base teardown goes through this
        // pointer.
        gGate = nullptr;
    }

    // Writes the text into the test's own directory and returns the full path, which is the key
    // the registry lookups use.
    std::string csvFile(const std::string& name, const std::string& text = kSmallCsv) {
        writeFile(dir.file(name), text);
        return dir.file(name);
    }

    ResourceRegistry& registry = ResourceRegistry::instance();
    TempDir dir;
    // GoogleTest builds a new fixture object for each test, so every test begins with a closed
    // gate and a load count of 0.
    Gate gate;
};

TEST_F(ResourceRegistryTest, SamePathInTwoBatchesIsOneEntryAndFinishesBoth) {
    const std::string path = csvFile("a.csv");
    ResourceLoadBatch first;
    ResourceLoadBatch second;
    first.add(path);
    second.add(path);
    first.start();
    second.start();
    // The second batch joins the entry the first one registered. Both stay unfinished because
    // nothing has been pumped yet.
    EXPECT_EQ(registry.getHolderCount(), 1);
    EXPECT_FALSE(first.isDone());
    EXPECT_FALSE(second.isDone());

    EXPECT_TRUE(pumpLoading());
    // The first pump did the only load there was, so this one has nothing left and says so by
    // returning false.
    EXPECT_FALSE(pumpLoading());
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(second.isDone());
    CsvSection* section = registry.getSection(path);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getTable()->getRowCount(), 2);
}

TEST_F(ResourceRegistryTest, BatchOfLoadedPathsIsDoneAtStart) {
    const std::string path = csvFile("a.csv");
    ASSERT_TRUE(loadNowAndWait(path));
    ResourceLoadBatch batch;
    batch.add(path);
    batch.add(path); // the same path twice is one record
    EXPECT_EQ(batch.getPathCount(), 1);
    batch.start();
    EXPECT_TRUE(batch.isDone());
    // The start queued no load for the path, so no finished record is waiting to be pumped either.
    EXPECT_FALSE(ResourceLoader::instance().hasFinished());
}

TEST_F(ResourceRegistryTest, LoadFileNowLoadsOnceAndSaysWhenThereWasNothingToLoad) {
    const std::string path = csvFile("now.csv");
    // False has three causes in this test: an empty path, a path already registered and a missing
    // file. A caller that must tell them apart has to ask hasFile() as well.
    EXPECT_FALSE(loadResourceFileNow(""));
    EXPECT_TRUE(loadResourceFileNow(path));
    ASSERT_TRUE(registry.hasFile(path));
    EXPECT_FALSE(loadResourceFileNow(path)); // already registered: nothing done, the entry kept
    EXPECT_TRUE(registry.hasFile(path));
    EXPECT_FALSE(loadResourceFileNow(dir.file("missing.csv")));
}

TEST_F(ResourceRegistryTest, EmptyBatchIsDoneAndEmptyPathIsNotAdded) {
    ResourceLoadBatch batch;
    EXPECT_FALSE(batch.addPath(String()));
    EXPECT_EQ(batch.getPathCount(), 0);
    batch.start();
    EXPECT_TRUE(batch.isDone());
    startEmptyBatch();
    // Neither the batch without paths nor startEmptyBatch() may leave an entry behind.
    EXPECT_EQ(registry.getHolderCount(), 0);
}

TEST_F(ResourceRegistryTest, UnknownKindAndMissingFileFinishAsFailed) {
    // A batch naming a file no loader knows, or a file that is missing, still finishes (it used to wait
    // for ever); each failure is reported with its path before the batch is done.
    const std::string good = csvFile("good.csv");
    // With 0 workers the waiting thread has to do the loads itself; with 2 the pool can take them.
    // The outcome must be the same.
    for (int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        // Without this, good.csv would still be registered from the first round and would not be
        // loaded again with the workers.
        registry.clearAll();
        ResourceLoader::instance().setWorkerCount(workers);
        ErrorCounter errors;
        ResourceLoadBatch batch;
        batch.add(dir.file("missing.csv"));
        batch.add(good);
        batch.add(dir.file("picture.xyz"));
        // True means that every path was finished, not that every load succeeded: two of the three
        // fail here, and only countFailed() tells.
        EXPECT_TRUE(batch.startAndWait());
        EXPECT_TRUE(batch.isDone());
        EXPECT_EQ(batch.countFailed(), 2);
        EXPECT_EQ(errors.count(), 2);
        EXPECT_NE(registry.getSection(good), nullptr);
        EXPECT_EQ(registry.getSection(dir.file("missing.csv")), nullptr);
        EXPECT_EQ(registry.getPayload(dir.file("picture.xyz")), nullptr);
        EXPECT_EQ(ResourceLoader::instance().getOutstandingCount(), 0);
    }
}

TEST_F(ResourceRegistryTest, UnloadResourceAlsoUnloadsTheCompanion) {
    // Registers the clip's suffix as plain bytes, so the short text written below loads without
    // having to be a real clip.
    ResourceFactory::instance().registerKind(resource_texts::kCompanionTrigger,
                                             [](const ResourcePathRecord& r) -> std::shared_ptr<ResourceEntry> {
                                                 return std::make_shared<BytesResourceEntry>(r.path, r.flags);
                                             });
    const std::string clip = dir.file(std::string("menu") + resource_texts::kCompanionTrigger);
    const std::string companion = ResourceRegistry::getCompanionPath(clip);
    // The companion's path is the clip's path with the trigger suffix replaced, not appended to.
    EXPECT_EQ(companion, dir.file(std::string("menu") + resource_texts::kCompanionSuffix));
    writeFile(clip, "clip");
    writeFile(companion, "texture");
    ASSERT_TRUE(loadNowAndWait(clip));
    ASSERT_TRUE(loadNowAndWait(companion));
    EXPECT_EQ(registry.getHolderCount(), 2);

    // Only the clip is named, yet the count has to fall from 2 to 0, since the companion was
    // loaded as an entry of its own.
    unloadResource(clip);
    EXPECT_EQ(registry.getHolderCount(), 0);
}

TEST_F(ResourceRegistryTest, AddNumberedStopsAtTheFirstMissingFile) {
    for (int n = 0; n < 3; ++n) {
        writeFile(dir.file(numbered("level_", n) + ".csv"), kSmallCsv);
    }
    writeFile(dir.file("level_4.csv"), kSmallCsv); // after the gap: not reached
    ResourceLoadBatch batch;
    // Numbers are tried from 0 upwards: level_0, level_1 and level_2 exist and level_3 does not,
    // so the result is the 3 paths added.
    EXPECT_EQ(batch.addNumbered(String(dir.file("level_").c_str()), String(".csv")), 3);
    EXPECT_TRUE(batch.contains(dir.file("level_2.csv")));
    EXPECT_FALSE(batch.contains(dir.file("level_4.csv")));
}

TEST_F(ResourceRegistryTest, AddDirectoryLoadsTheAcceptedFilesOfTheTree) {
    createDirectory(dir.file("set/.hidden"));
    createDirectory(dir.file("set/sub"));
    writeFile(dir.file("set/a.csv"), kSmallCsv);
    writeFile(dir.file("set/A2.CSV"), kSmallCsv);
    writeFile(dir.file("set/b.patch.csv"), kSmallCsv);
    writeFile(dir.file("set/c.json"), "{}");
    writeFile(dir.file("set/d.txt"), "text");
    writeFile(dir.file("set/.hidden/e.csv"), kSmallCsv);
    writeFile(dir.file("set/sub/f.csv"), kSmallCsv);

    // The four are a.csv, A2.CSV (the suffix matches in either case), c.json and sub/f.csv. Left
    // out are b.patch.csv, d.txt and everything below the directory whose name begins with a dot.
    // The loads are complete when the call returns, as the isPending() check below shows.
    EXPECT_EQ(ResourceLoadBatch::addDirectory(String(dir.path().c_str()), String("set")), 4);
    EXPECT_TRUE(registry.hasFile(dir.file("set/a.csv")));
    EXPECT_TRUE(registry.hasFile(dir.file("set/A2.CSV")));
    EXPECT_TRUE(registry.hasFile(dir.file("set/c.json")));
    EXPECT_TRUE(registry.hasFile(dir.file("set/sub/f.csv")));
    EXPECT_FALSE(registry.isPending(dir.file("set/sub/f.csv")));
    EXPECT_EQ(registry.getHolderCount(), 4);
}

TEST_F(ResourceRegistryTest, FindWithSchemeAndPrefix) {
    // b is written and loaded before a, so that finding a by the common prefix proves the order of
    // paths, not the order of registration.
    const std::string b = csvFile("pack_b.csv");
    const std::string a = csvFile("pack_a.csv");
    ASSERT_TRUE(loadNowAndWait(b));
    ASSERT_TRUE(loadNowAndWait(resource_texts::kResourceScheme + a)); // registered and opened without the scheme
    EXPECT_TRUE(registry.hasFile(a));

    EXPECT_NE(registry.find(resource_texts::kResourceScheme + a), nullptr);
    EXPECT_TRUE(registry.isRegistered(String((resource_texts::kResourceScheme + a).c_str())));
    // The first registered path in byte order that begins with the prefix; a mark ends the prefix.
    EXPECT_EQ(registry.find(dir.file("pack_"), true)->path(), a);
    // The text from the mark on is dropped, which leaves the prefix "pack_b" and so skips
    // pack_a.csv.
    EXPECT_EQ(registry.find(dir.file("pack_b#frame"), true)->path(), b);
    EXPECT_EQ(registry.find(dir.file("other"), true), nullptr);
    // Dropping the mark leaves an empty prefix. It must match nothing, although every path begins
    // with an empty text.
    EXPECT_EQ(registry.find("#frame", true), nullptr);
    // Without the prefix flag the whole path has to match.
    EXPECT_EQ(registry.find(dir.file("pack_"), false), nullptr);
    EXPECT_NE(registry.getLoadedData(resource_texts::kResourceScheme + a), nullptr);
    EXPECT_EQ(registry.getLoadedData(dir.file("nothing.csv")), nullptr);
}

TEST_F(ResourceRegistryTest, PayloadHandleTellsMissingPendingAndLoaded) {
    const std::string path = csvFile("a.csv");
    ErrorCounter errors;
    // For an unregistered path the handle and object getters each report an error, taking the
    // count from 0 to 2, while the quiet getter returns null and leaves it at 2.
    EXPECT_EQ(registry.getPayloadHandle(path), nullptr);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(registry.getPayloadObject(path), nullptr);
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(registry.getPayloadObjectQuiet(path), nullptr);
    EXPECT_EQ(errors.count(), 2);

    ResourceLoadBatch batch;
    batch.add(path);
    batch.start(); // single-threaded: loads when pumped
    EXPECT_TRUE(registry.isPending(path));
    // A pending path also gives null, but it is no error: the count stays at 2. Callers have to
    // use isPending() to tell waiting from missing.
    EXPECT_EQ(registry.getPayloadHandle(path), nullptr);
    EXPECT_EQ(errors.count(), 2);

    EXPECT_EQ(registry.pendingCount(), 1);

    ResourceLoader::instance().pumpAll();
    EXPECT_FALSE(registry.isPending(path));
    EXPECT_EQ(registry.pendingCount(), 0);
    std::shared_ptr<ResourcePayload> handle = registry.getPayloadHandle(path);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->payloadKind(), ResourcePayloadKind::kCsv);
    EXPECT_EQ(registry.getPayloadObject(path), handle.get());
}

TEST_F(ResourceRegistryTest, PayloadOutlivesItsUnloadedEntry) {
    const std::string path = csvFile("a.csv");
    ASSERT_TRUE(loadNowAndWait(path));
    std::shared_ptr<CsvPayload> kept = registry.getCsvPayload(path);
    ASSERT_NE(kept, nullptr);
    unloadResourcePath(resource_texts::kResourceScheme + path);
    EXPECT_FALSE(registry.hasFile(path));
    // The shared payload keeps its section, table and rows alive after the registry let go of the
    // entry. Row 1 is the second row, "b".
    EXPECT_EQ(kept->section()->getTable()->getRow(1)->getName(), "b");
}

TEST_F(ResourceRegistryTest, WorkersLoadEveryFileOfALargeBatch) {
    ResourceLoader::instance().setWorkerCount(3);
    ResourceLoadBatch batch;
    for (int i = 0; i < 40; ++i) {
        std::string text = "Name,Value\nString,Int\n";
        // File i gets i + 1 rows, from 1 row in f0.csv to 40 in f39.csv, so a result stored under
        // the wrong path shows up as a wrong row count.
        for (int r = 0; r <= i; ++r) {
            text += numbered("row", r) + numbered(",", r) + "\n";
        }
        batch.add(csvFile(numbered("f", i) + ".csv", text));
    }
    EXPECT_TRUE(batch.startAndWait());
    EXPECT_EQ(batch.countFailed(), 0);
    for (int i = 0; i < 40; ++i) {
        CsvSection* section = registry.getSection(dir.file(numbered("f", i) + ".csv"));
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->getTable()->getRowCount(), i + 1);
    }
    EXPECT_EQ(ResourceLoader::instance().getOutstandingCount(), 0);
}

TEST_F(ResourceRegistryTest, ReadersWaitForALoadOnAWorker) {
    ResourceLoader::instance().setWorkerCount(1);
    const std::string path = dir.file("slow.gate");
    ResourceLoadBatch batch;
    batch.add(path);
    batch.start();
    EXPECT_TRUE(registry.isPending(path));

    // The gate needs its own thread to open it, because the test thread is about to block in
    // getPayload().
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.release();
    });
    // Waits (with the registry's lock released) until the worker finished.
    EXPECT_NE(registry.getPayload(path), nullptr);
    opener.join();
    EXPECT_TRUE(gate.loadedOnWorker);
    // Starting the batch a second time finishes it without loading again: the load count below
    // stays at 1.
    EXPECT_TRUE(batch.startAndWait());
    EXPECT_EQ(gate.loads.load(), 1);
}

// A thread waiting for its batch loads what the busy workers have not taken yet.
TEST_F(ResourceRegistryTest, AWaitingBatchLoadsQueuedFilesItself) {
    ResourceLoader::instance().setWorkerCount(1);
    ResourceLoadBatch batch;
    // Added first, so that the single worker takes this path and gets stuck on it while the tables
    // are still queued.
    batch.add(dir.file("slow.gate"));
    std::vector<std::string> tables;
    for (int i = 0; i < 4; ++i) {
        tables.push_back(csvFile(numbered("t", i) + ".csv"));
        batch.add(tables.back());
    }
    batch.start();
    // The only worker is held by the gate.
    for (int i = 0; i < 500 && gate.loads.load() == 0; ++i) {
        // Polls for at most 500 times 10 ms, or 5 s, until the worker is inside the gated load.
        // Going on earlier could let the worker take a table.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(gate.loads.load(), 1);
    std::atomic<bool> tablesFirst{false};
    std::thread opener([&] {
        // Opens the gate once every table is in, or after 5 s (then the tables waited for the worker).
        for (int i = 0; i < 500; ++i) {
            // With the only worker stuck, the tables can come in only through the test thread
            // inside startAndWait(). That is why tablesFirst proves who loaded them.
            bool all = true;
            for (const std::string& path : tables) {
                all = all && !registry.isPending(path) && registry.hasFile(path);
            }
            if (all) {
                tablesFirst = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Outside the loop, so the gate also opens after the timeout; otherwise startAndWait()
        // would go on waiting for slow.gate instead of letting the test fail.
        gate.release();
    });
    EXPECT_TRUE(batch.startAndWait());
    opener.join();
    EXPECT_TRUE(tablesFirst.load());
    EXPECT_TRUE(gate.loadedOnWorker);
    EXPECT_EQ(batch.countFailed(), 0);
    for (const std::string& path : tables) {
        ASSERT_NE(registry.getSection(path), nullptr);
        EXPECT_EQ(registry.getSection(path)->getTable()->getRowCount(), 2);
    }
}

TEST_F(ResourceRegistryTest, RemovingALoadingEntryWaitsForIt) {
    ResourceLoader::instance().setWorkerCount(1);
    const std::string path = dir.file("slow.gate");
    loadIfMissing(path);
    EXPECT_TRUE(registry.isPending(path));
    // remove() blocks the test thread until the load ends, so the gate is opened from here.
    // Opening it beforehand could let the load finish first, and then no wait would be tested.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.release();
    });
    EXPECT_TRUE(registry.remove(path));
    opener.join();
    EXPECT_FALSE(registry.hasFile(path));
    // The finished record of the removed entry completes nothing.
    ResourceLoader::instance().pumpAll();
    EXPECT_EQ(registry.getHolderCount(), 0);
}

TEST_F(ResourceRegistryTest, SceneModelLoadHandsTheRegisteredPayloadToTheRoutine) {
    // The routine answers the payload's row count, or -2 for an empty payload.
    std::vector<const ResourcePayload*> seen;
    // Records each call before looking at the payload, so seen also counts the calls that received
    // none.
    auto rows = [&seen](const std::shared_ptr<ResourcePayload>& payload) {
        seen.push_back(payload.get());
        if (!payload || payload->payloadKind() != ResourcePayloadKind::kCsv) {
            return -2;
        }
        return static_cast<int>(payload->itemNames().size());
    };
    const std::string path = csvFile("model.csv", "Name,A\nString,Int\nx,1\ny,2\n");
    EXPECT_EQ(loadSceneModel(path, rows, -1), 2);
    ASSERT_EQ(seen.size(), 1u);
    // Registered already: the same payload, nothing loaded again.
    EXPECT_EQ(loadSceneModel(path, rows, -1), 2);
    ASSERT_EQ(seen.size(), 2u);
    // The same address shows that the second call was handed the payload of the first, not a fresh
    // load of equal content.
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(registry.getHolderCount(), 1);
    // An empty path gives the default and never reaches the routine.
    EXPECT_EQ(loadSceneModel(std::string(), rows, -1), -1);
    EXPECT_EQ(seen.size(), 2u);
    // A file that cannot load: the routine gets no payload.
    ErrorCounter errors;
    // The result is the routine's -2 and not the default -1: a failed load still calls the
    // routine, with a null payload, unlike an empty path.
    EXPECT_EQ(loadSceneModel(dir.file("missing.csv"), rows, -1), -2);
    ResourceLoader::instance().pumpAll();
}

TEST_F(ResourceRegistryTest, BatchWhosePathWasRemovedReportsInsteadOfHanging) {
    const std::string path = csvFile("a.csv");
    ResourceLoadBatch batch;
    batch.add(path);
    batch.start();
    registry.remove(path); // nothing will load it now
    ErrorCounter errors;
    // The second start does not register the removed path again. The wait gives up with false and
    // one error, and the batch stays unfinished.
    EXPECT_FALSE(batch.startAndWait());
    EXPECT_FALSE(batch.isDone());
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(ResourceRegistryTest, MainThreadKindsLoadOnThePumpingThread) {
    ResourceLoader::instance().setWorkerCount(2);
    // A default id belongs to no running thread, so a value left by an earlier load cannot make
    // the check below pass.
    MainThreadEntry::loadedOn = std::thread::id();
    // Two workers are available, yet the load has to run here, on the thread that waits and pumps.
    EXPECT_TRUE(loadNowAndWait(dir.file("config.main")));
    EXPECT_EQ(MainThreadEntry::loadedOn, std::this_thread::get_id());
}

// Stopping the workers while a task of theirs is still queued that asks them for help (as a shared parse
// does for its next block): the stop lets the task run, refuses the help, and returns.
TEST_F(ResourceRegistryTest, StoppingWorkersWhoseTaskAsksForHelpReturns) {
    for (const bool changeCount : {true, false}) {
        SCOPED_TRACE(changeCount ? "setWorkerCount" : "stopWorkers");
        ResourceLoader& loader = ResourceLoader::instance();
        loader.setWorkerCount(1);
        // Each round needs a new gate: once opened, a gate stays open and could not hold the
        // worker a second time.
        Gate localGate;
        gGate = &localGate;
        ResourceLoadBatch batch;
        // The names differ because the first round's entry is already loaded, and the same path
        // would not enter the gate again.
        batch.add(dir.file(changeCount ? "held.gate" : "held2.gate")); // starts the worker and holds it
        batch.start();
        for (int i = 0; i < 500 && localGate.loads.load() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(localGate.loads.load(), 1);
        std::atomic<bool> stopping{false};
        std::promise<bool> helped;
        // Queued behind the held load, so it runs only once the gate opens. It then spins until
        // the stop has begun and asks for help while the stop waits for this very task; a stop
        // that accepted the help or blocked it could hang.
        ASSERT_TRUE(loader.postHelperTask([&] {
            while (!stopping.load()) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the stop is under way
            helped.set_value(loader.postHelperTask([] {}));
        }));
        // The stop runs on a thread of its own so that the test thread can open the gate and limit
        // the wait.
        std::future<void> stop = std::async(std::launch::async, [&] {
            stopping.store(true);
            if (changeCount) {
                loader.setWorkerCount(0);
            } else {
                loader.stopWorkers();
            }
        });
        localGate.release();
        // The future of std::async waits for its task when destroyed, so merely failing the test
        // here would hang as well.
        if (stop.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            std::fprintf(stderr, "stopping the workers did not return\n");
            std::abort(); // the stop cannot be undone: end the program rather than hang
        }
        EXPECT_FALSE(helped.get_future().get());
        // The batch must still be completable after its workers are gone.
        EXPECT_TRUE(batch.startAndWait());
        gGate = &gate;
    }
}

TEST_F(ResourceRegistryTest, CsvPathsListOnlyCsvEntries) {
    const std::string table = csvFile("a.csv");
    const std::string other = dir.file("config.main");
    ResourceLoadBatch batch;
    batch.add(table);
    batch.add(other);
    ASSERT_TRUE(batch.startAndWait());
    ASSERT_EQ(registry.getHolderCount(), 2);
    const std::vector<std::string> paths = registry.getCsvPaths();
    ASSERT_EQ(paths.size(), 1u);
    // Two entries are registered but only the table is listed, and its path is given without the
    // scheme.
    EXPECT_EQ(paths[0], ResourceRegistry::withoutScheme(table));
}

TEST_F(ResourceRegistryTest, RequestLoadFromAnotherThreadLoadsThere) {
    // Makes the test thread the owner, so that the request below comes from a thread that is not.
    ResourceLoader::instance().setOwnerThread(std::this_thread::get_id());
    const std::string path = csvFile("a.csv");
    std::thread other([&] { requestLoad(path); });
    other.join();
    EXPECT_FALSE(registry.isPending(path));
    // The other thread did the whole load inside requestLoad(), leaving no finished record for the
    // owner to pump.
    EXPECT_FALSE(ResourceLoader::instance().hasFinished());
    EXPECT_NE(registry.getSection(path), nullptr);

    const std::string second = csvFile("b.csv");
    requestLoad(second); // the owner: queued and pumped
    EXPECT_NE(registry.getSection(second), nullptr);
}

TEST_F(ResourceRegistryTest, KindsAreRegisteredOncePerSuffix) {
    ResourceFactory& factory = ResourceFactory::instance();
    ErrorCounter errors;
    auto creator = [](const ResourcePathRecord& r) -> std::shared_ptr<ResourceEntry> {
        return std::make_shared<BytesResourceEntry>(r.path, r.flags);
    };
    // Refused because suffixes are compared without regard to case and ".csv" is already taken.
    // The empty suffix is refused too, and each refusal reports one error.
    EXPECT_FALSE(factory.registerKind(".CSV", creator));
    EXPECT_FALSE(factory.registerKind("", creator));
    EXPECT_EQ(errors.count(), 2);
    EXPECT_TRUE(factory.registerKind(".bin", creator));
    EXPECT_NE(factory.createEntry(ResourcePathRecord("x/Y.BIN")), nullptr);
    EXPECT_EQ(factory.createEntry(ResourcePathRecord("x/y.unknown")), nullptr);
    // The longest matching suffix wins.
    EXPECT_TRUE(factory.registerKind(".patch.csv", creator));
    // The name ends in both ".csv" and ".patch.csv". The payload kind tells which creator was
    // used: bytes for the longer suffix, a table for the shorter.
    writeFile(dir.file("p.patch.csv"), kSmallCsv);
    ASSERT_TRUE(loadNowAndWait(dir.file("p.patch.csv")));
    EXPECT_EQ(registry.getPayload(dir.file("p.patch.csv"))->payloadKind(), ResourcePayloadKind::kBytes);
}

TEST_F(ResourceRegistryTest, PumpingTimedEmptiesTheQueue) {
    ResourceLoadBatch batch;
    for (int i = 0; i < 5; ++i) {
        batch.add(csvFile(numbered("t", i) + ".csv"));
    }
    batch.start();
    // One call has to finish all five files, or the batch would not be done on the next line.
    EXPECT_TRUE(pumpLoadingTimed());
    EXPECT_TRUE(batch.isDone());
}

TEST_F(ResourceRegistryTest, PumpQueueCompletesLoadsWithoutAnExplicitPump) {
    TaskQueue mainQueue;
    // Set before the batch starts, so that each of its two loads posts a task to this queue;
    // running those tasks replaces the pump.
    ResourceLoader::instance().setPumpQueue(&mainQueue);
    ResourceLoadBatch batch;
    batch.add(csvFile("a.csv"));
    batch.add(csvFile("b.csv"));
    batch.start();
    EXPECT_EQ(mainQueue.pendingCount(), 2);
    EXPECT_EQ(mainQueue.runPending(), 2);
    EXPECT_TRUE(batch.isDone());
    // The queue is a local object and the loader outlives it, so the loader must not keep the
    // pointer.
    ResourceLoader::instance().setPumpQueue(nullptr);
}

TEST_F(ResourceRegistryTest, CsvTextLookupsFindFilesThroughTheRegistry) {
    const std::string path = csvFile("texts.csv", "Key,Text\nString,String\nHELLO,hi\n");
    ICsvFileSource* source = getCsvFileSource();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->isRegistered(String(path.c_str())));
    // Loads at once, with no batch and no pump. The lookup below must then return this same
    // section, not another copy.
    const CsvSection* section = source->loadCsvNow(String(path.c_str()));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(source->findLoadedCsv(String(path.c_str())), section);
}

} // namespace
} // namespace ql::test
