/*
 * Requests go into a DownloadQueue through add or enqueue, poll moves them into slots, and the
 * tests then compare what a listener heard with what lies on disk. The DownloadQueueTest cases
 * fetch from a local server and pump poll until getBusyCount drops to zero. The DownloadQueueOrder
 * cases put a recording transport in place of the network, so that each response and each run of
 * the completion queue happens at a chosen moment. That transport factory outlives a single test,
 * so both cases put it back after their queue is gone.
 */
#include "files/DownloadQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "ContentTestSupport.h"
#include "core/Task.h"
#include "files/FileOperations.h"
#include "port/http/RecordingHttpTransport.h"

namespace ql {
namespace {

using test::HttpResponseScript;

// With sendLength false the response announces no size, so a size limit can only be noticed while
// the bytes arrive.
HttpResponseScript script(int status, const std::string& body, bool sendLength = true,
                          size_t dropAfter = HttpResponseScript::kNever) {
    HttpResponseScript response;
    response.status = status;
    response.body = body;
    response.sendContentLength = sendLength;
    response.dropAfterBytes = dropAfter;
    return response;
}

// Counts what the queue reports, per address.
class RecordingListener : public DownloadListener {
public:
    void onDownloadStarted(const String& url, const String&) override { ++started[url.c_str()]; }
    // The map keeps just the last code per address, while failures counts the calls, so a second
    // report for the same address shows up in the counter alone.
    void onDownloadFailed(const String& url, int code) override { failed[url.c_str()] = code; ++failures; }
    void onDownloadFinished(const DownloadRequest& request) override {
        // An idle slot is reported with an empty request on each poll; counting those would fill
        // the map with an entry for the empty address.
        if (!request.url.isEmpty()) {
            ++finished[request.url.c_str()];
        }
    }

    std::map<std::string, int> started;
    std::map<std::string, int> failed;
    std::map<std::string, int> finished;
    int failures = 0;
};

class DownloadQueueTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so a server that did not start
    // gives one clear message instead of a row of download failures.
    void SetUp() override { ASSERT_TRUE(fixture.server.isRunning()) << fixture.server.error(); }

    // The busy count covers waiting requests as well as running ones, so zero means that nothing
    // is left to start either.
    bool runUntilIdle(DownloadQueue& queue) {
        return test::pumpUntil([&] { queue.poll(); }, [&] { return queue.getBusyCount() == 0; });
    }

    test::ContentFixture fixture;
    // As a fixture member the listener outlives the queues, which are locals of the test bodies
    // and hold its address.
    RecordingListener listener;
};

// One download through the real queue, per outcome. A failure leaves the destination as it was.
TEST_F(DownloadQueueTest, OutcomesOfOneDownload) {
    const std::string small = "contents of a small file";
    // This is 3145745 bytes: under the 8 << 20 limit (8388608) and over 1 << 20 (1048576), so the
    // same body serves as a success and as an oversized download.
    const std::string large = test::patternBytes(3 * 1024 * 1024 + 17, 7); // larger than any transfer buffer
    struct Case {
        const char* what;
        HttpResponseScript response;
        std::string digest;
        uint64_t maxBytes;
        // An HTTP status other than success is passed on as the code. The queue's own codes here
        // are 701 for a broken or oversized transfer and 704 for a digest that does not match.
        int failureCode; // 0: success
    } cases[] = {
        {"success", script(200, small), "", 1 << 20, 0},
        {"lower-case digest", script(200, small), test::sha1Of(small), 1 << 20, 0},
        {"upper-case digest", script(200, small), test::upper(test::sha1Of(small)), 1 << 20, 0},
        {"large file with digest", script(200, large), test::sha1Of(large), 8 << 20, 0},
        {"not found", script(404, "missing"), "", 1 << 20, 404},
        {"not modified", script(304, ""), "", 1 << 20, 304},
        {"server error", script(503, "busy"), test::sha1Of(small), 1 << 20, 503},
        {"digest mismatch", script(200, small), test::sha1Of("other bytes"), 1 << 20, 704},
        {"dropped connection", script(200, large, true, 100000), "", 8 << 20, 701},
        {"larger than announced limit", script(200, large), "", 1 << 20, 701},
        {"larger than limit, no length", script(200, large, false), "", 1 << 20, 701},
    };
    // One queue serves the whole table, so its failure list builds up across the cases, and a slot
    // left done by an earlier case goes on being reported under that case's address.
    DownloadQueue queue(2, &listener);
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = "/case" + std::to_string(index) + ".bin";
        const std::string destination = fixture.scratch.file("case" + std::to_string(index) + ".bin");
        ++index;
        // Known old contents make both outcomes visible: a success must replace them, a failure
        // must leave them.
        test::writeFile(destination, "previous contents");
        fixture.server.setResponse(path, c.response);
        const std::string url = fixture.server.url(path);
        queue.enqueue(url.c_str(), destination.c_str(), c.digest.c_str(), c.maxBytes);
        ASSERT_TRUE(runUntilIdle(queue)) << c.what;
        // A lookup with find does not insert; operator[] would create an entry with count 0, and
        // the later check that a failed address is absent from the map would break.
        const auto seen = listener.finished.find(url);
        const int finishedBefore = seen == listener.finished.end() ? 0 : seen->second;
        queue.poll(); // a done slot is reported again; a failed one is not
        // One start per request also shows that a failed download is not tried again.
        EXPECT_EQ(listener.started[url], 1) << c.what;
        if (c.failureCode == 0) {
            // How often a done slot was reported before the pump stopped is not fixed, so this is
            // a lower bound; the exact step is checked across the one extra poll.
            EXPECT_GE(finishedBefore, 1) << c.what;
            EXPECT_EQ(listener.finished[url], finishedBefore + 1) << c.what;
            EXPECT_EQ(listener.failed.count(url), 0u) << c.what;
            EXPECT_EQ(test::readFile(destination), c.response.body) << c.what;
            // The backup mark is kept as an extended attribute, so it can be checked only where
            // the file system takes them.
            if (test::userAttributesSupported(destination)) {
                EXPECT_TRUE(isExcludedFromBackup(String(destination.c_str()))) << c.what; // a stored download
            }
        } else {
            EXPECT_EQ(listener.failed[url], c.failureCode) << c.what;
            EXPECT_EQ(listener.finished.count(url), 0u) << c.what; // a failure is never reported as finished
            EXPECT_EQ(test::readFile(destination), "previous contents") << c.what;
        }
    }
    // The count comes from the table, so new cases need no change here; at present seven of the
    // eleven rows fail.
    int expectedFailures = 0;
    for (const Case& c : cases) {
        expectedFailures += c.failureCode != 0;
    }
    ASSERT_EQ(queue.getFailureCount(), expectedFailures);
    // Each case ran to its end before the next was added, so the failures stand in table order and
    // the oldest is the "not found" row.
    EXPECT_EQ(queue.getFailure(0).code, 404);
    // With nothing running the average is 1, not 0 and not a division by zero.
    EXPECT_FLOAT_EQ(queue.getAverageProgress(), 1.0f);
    queue.clearFailures();
    EXPECT_EQ(queue.getFailureCount(), 0);
    // No temporary file is left next to any destination.
    DIR* dir = ::opendir(fixture.scratch.path().c_str());
    // A fatal check, because readdir must not be given a null folder.
    ASSERT_NE(dir, nullptr);
    while (struct dirent* entry = ::readdir(dir)) {
        // The destinations lie directly in the scratch folder, so a flat listing is enough to find
        // a leftover beside them.
        EXPECT_EQ(std::string(entry->d_name).find(".part-"), std::string::npos) << entry->d_name;
    }
    ::closedir(dir);
}

TEST_F(DownloadQueueTest, AFailedMoveKeepsWhatWasThere) {
    fixture.server.serveFile("/f", "new");
    const std::string destination = fixture.scratch.file("occupied");
    ::mkdir(destination.c_str(), 0700);
    // A folder that holds something cannot be replaced by renaming a file onto it, so the transfer
    // succeeds and only the final move fails, with 703.
    test::writeFile(destination + "/inside", "kept");
    const std::string url = fixture.server.url("/f");
    DownloadQueue queue(1, &listener);
    queue.add(url.c_str(), destination.c_str());
    ASSERT_TRUE(runUntilIdle(queue));
    EXPECT_EQ(listener.failed[url], 703);
    EXPECT_EQ(test::readFile(destination + "/inside"), "kept");

    // A destination folder that does not exist fails the same way, at once.
    const std::string nowhere = fixture.scratch.file("no/such/folder/file");
    queue.add(url.c_str(), nowhere.c_str());
    ASSERT_TRUE(runUntilIdle(queue));
    EXPECT_EQ(listener.failed[url], 703);
}

// Destroying the queue does not cancel a running download: it still stores its file, and nothing of it
// reaches the queue's completion queue or listener after the queue went.
TEST_F(DownloadQueueTest, ARunningDownloadOutlivesTheQueue) {
    const std::string body = test::patternBytes(200000, 3);
    HttpResponseScript response = script(200, body);
    // The server stops after 1000 of the 200000 bytes, which guarantees that the transfer is still
    // under way when the queue is destroyed.
    response.pauseAfterBytes = 1000;
    fixture.server.setResponse("/slow.bin", response);
    const std::string destination = fixture.scratch.file("slow.bin");
    // Declared outside the block so that it outlives the queue and can be asked afterwards whether
    // anything was still posted to it.
    TaskQueue completions;
    {
        DownloadQueue queue(1, &listener, &completions);
        queue.add(fixture.server.url("/slow.bin").c_str(), destination.c_str());
        // Progress above zero proves that body bytes have arrived; leaving the block earlier could
        // destroy the queue before the transfer had really begun.
        ASSERT_TRUE(test::pumpUntil(
            [&] {
                completions.runPending();
                queue.poll();
            },
            [&] { return queue.getSlot(0).getProgress() > 0.0f; }));
        EXPECT_EQ(queue.getSlot(0).getStatus(), HttpClient::kRunning);
    }
    // Released only after the queue is gone, so the remaining 199000 bytes arrive with no queue to
    // receive them.
    fixture.server.releasePaused();
    // There is nothing left to poll, so the pump step is empty and the finished file itself is the
    // signal.
    ASSERT_TRUE(test::pumpUntil([] {}, [&] { return test::readFile(destination) == body; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the transfer's end is told after the move
    EXPECT_EQ(completions.runPending(), 0); // its outcome is dropped
    EXPECT_EQ(listener.finished.count(fixture.server.url("/slow.bin")), 0u);
    EXPECT_EQ(listener.failures, 0);
}

TEST_F(DownloadQueueTest, OnlyHttpsAddressesAreFetched) {
    const std::string destination = fixture.scratch.file("x");
    DownloadQueue queue(1, &listener);
    // The refusal takes the ordinary failure path: the listener gets 701 and the request stops
    // counting as busy, so the pump ends as for any other download.
    queue.add("http://127.0.0.1:1/x", destination.c_str());
    ASSERT_TRUE(runUntilIdle(queue));
    EXPECT_EQ(listener.failed["http://127.0.0.1:1/x"], 701);
    EXPECT_EQ(fixture.server.totalRequests(), 0);
}

TEST_F(DownloadQueueTest, ManyFilesThroughFewSlots) {
    constexpr int kFiles = 40;
    std::vector<std::string> bodies;
    auto pathOf = [](int i) { return std::string("/many/") + std::to_string(i); };
    auto fileOf = [](int i) { return std::string("m") + std::to_string(i); };
    DownloadQueue queue(3, &listener);
    for (int i = 0; i < kFiles; ++i) {
        // Sizes run from 1000 to 39883 bytes and each body has its own seed, so contents that
        // ended up in the wrong file would not go unnoticed.
        bodies.push_back(test::patternBytes(1000 + static_cast<size_t>(i) * 997, static_cast<unsigned>(i)));
        const std::string path = pathOf(i);
        fixture.server.serveFile(path, bodies.back());
        queue.enqueue(fixture.server.url(path).c_str(), fixture.scratch.file(fileOf(i)).c_str(),
                      test::sha1Of(bodies.back()).c_str());
    }
    // No poll has happened yet, so all 40 requests are still waiting and already count as busy.
    EXPECT_EQ(queue.getBusyCount(), static_cast<unsigned>(kFiles));
    unsigned mostRunning = 0;
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            queue.poll();
            unsigned running = 0;
            for (unsigned s = 0; s < queue.getSlotCount(); ++s) {
                running += queue.getSlot(s).getStatus() == HttpClient::kRunning;
            }
            // Keeps the highest number of slots seen running after a poll. It has to reach exactly
            // 3: fewer would mean that slots stay unused while requests wait.
            mostRunning = std::max(mostRunning, running);
        },
        [&] { return queue.getBusyCount() == 0; }));
    EXPECT_EQ(mostRunning, 3u);
    EXPECT_EQ(queue.getFailureCount(), 0);
    for (int i = 0; i < kFiles; ++i) {
        const std::string url = fixture.server.url(pathOf(i));
        EXPECT_GE(listener.finished[url], 1) << i; // a done slot is reported until it takes another request
        // Repeated finish reports must not come from repeated transfers, so the server may have
        // seen each path once.
        EXPECT_EQ(fixture.server.requestCount(pathOf(i)), 1) << i;
        EXPECT_EQ(test::readFile(fixture.scratch.file(fileOf(i))), bodies[static_cast<size_t>(i)]) << i;
    }
}

// The waiting list is served newest first; a slot reports its outcome only once the owner's queue runs it.
TEST(DownloadQueueOrder, NewestRequestFirstAndOutcomesThroughTheCompletionQueue) {
    auto log = std::make_shared<RecordingHttpLog>();
    // Has to be in place before the queue starts a download, or the request would go to the real
    // transport.
    setHttpTransportFactory(RecordingHttpLog::factory(log));
    test::TempDir scratch;
    TaskQueue completions;
    RecordingListener listener;
    {
        DownloadQueue queue(2, &listener, &completions);
        // A queue that was never given anything counts as complete.
        EXPECT_FLOAT_EQ(queue.getAverageProgress(), 1.0f);
        for (const char* name : {"A", "B", "C"}) {
            queue.add((std::string("https://content.invalid/") + name).c_str(), scratch.file(name).c_str());
        }
        queue.poll();
        // With two slots and the requests added as A, B, C, the first poll starts C and then B; A
        // stays on the waiting list.
        EXPECT_EQ(log->startedUrls(), (std::vector<std::string>{"https://content.invalid/C", "https://content.invalid/B"}));
        // Two running plus one waiting.
        EXPECT_EQ(queue.getBusyCount(), 3u);

        // A total of -1 means the length is unknown, and such a download counts as half done. With
        // 3 of 4 bytes for B the average is (0.5 + 0.75) / 2 = 0.625; the waiting A does not enter
        // into it.
        log->runningFor("https://content.invalid/C")->setProgress(0, -1);
        log->runningFor("https://content.invalid/B")->setProgress(3, 4);
        EXPECT_FLOAT_EQ(queue.getAverageProgress(), (0.5f + 0.75f) / 2);

        log->runningFor("https://content.invalid/C")->respond(200, "c");
        // The response has arrived, but its outcome sits in the completion queue. A poll alone
        // neither reports it nor frees the slot for A.
        queue.poll();
        EXPECT_EQ(listener.finished.count("https://content.invalid/C"), 0u); // not yet run on the owner's side
        EXPECT_EQ(log->startedUrls().size(), 2u);
        // Running the outcome marks the slot done; the next poll reports C and, in the same pass,
        // gives the slot to A.
        completions.runPending();
        queue.poll();
        EXPECT_EQ(listener.finished["https://content.invalid/C"], 1);
        // Fatal, since the next line reads the third entry.
        ASSERT_EQ(log->startedUrls().size(), 3u);
        EXPECT_EQ(log->startedUrls()[2], "https://content.invalid/A");
        // B is still running and A has just started; the finished C no longer counts.
        EXPECT_EQ(queue.getBusyCount(), 2u);
    }
    // Done after the block, so the queue is destroyed while the recording transport is still
    // installed.
    setHttpTransportFactory(nullptr);
}

// A done slot keeps its request and status and is reported to onDownloadFinished on every poll until it is
// given a new request; an idle slot reports an empty request; a failed slot is reported once and goes idle.
TEST(DownloadQueueOrder, DoneSlotIsReportedOnEveryPollUntilItTakesANewRequest) {
    auto log = std::make_shared<RecordingHttpLog>();
    setHttpTransportFactory(RecordingHttpLog::factory(log));
    test::TempDir scratch;
    TaskQueue completions;
    // Logs the calls as text in one list, because the order of a finish and a start within one
    // poll matters here and separate counters would lose it.
    struct Calls : DownloadListener {
        void onDownloadStarted(const String& url, const String&) override { seen.push_back(std::string("start ") + url.c_str()); }
        void onDownloadFailed(const String& url, int code) override {
            seen.push_back(std::string("fail ") + url.c_str() + " " + std::to_string(code));
        }
        void onDownloadFinished(const DownloadRequest& request) override {
            seen.push_back(std::string("finish ") + request.url.c_str());
        }
        std::vector<std::string> seen;
    } calls;
    {
        DownloadQueue queue(1, &calls, &completions);
        // One round of the owner's loop: outcomes are run before the poll so that the poll can
        // report them. The list is cleared first and returned by value, so each result holds that
        // round's calls only.
        auto pollOnce = [&] {
            calls.seen.clear();
            completions.runPending();
            queue.poll();
            return calls.seen;
        };
        using Seen = std::vector<std::string>;
        const std::string a = "https://content.invalid/A", b = "https://content.invalid/B";
        // The blank after "finish" is followed by the empty address of a slot that has no request.
        EXPECT_EQ(pollOnce(), (Seen{"finish "})); // idle, nothing waiting
        queue.add(a.c_str(), scratch.file("A").c_str());
        // A slot is reported before it takes a waiting request, so the empty finish comes ahead of
        // the start.
        EXPECT_EQ(pollOnce(), (Seen{"finish ", "start " + a}));
        log->runningFor(a)->respond(200, "a");
        EXPECT_EQ(pollOnce(), (Seen{"finish " + a}));
        // Done is not idle, yet it does not count as busy either; otherwise waiting for a zero
        // count would never end.
        EXPECT_EQ(queue.getBusyCount(), 0u);
        EXPECT_EQ(queue.getSlot(0).getStatus(), HttpClient::kDone);
        EXPECT_EQ(pollOnce(), (Seen{"finish " + a})); // again, until a new request
        queue.add(b.c_str(), scratch.file("B").c_str());
        // A is reported one last time, then the slot takes B and A's request is gone from it.
        EXPECT_EQ(pollOnce(), (Seen{"finish " + a, "start " + b}));
        log->runningFor(b)->respond(404, "gone");
        // The poll that reports a failure gives no finish call for the slot, not even an empty
        // one.
        EXPECT_EQ(pollOnce(), (Seen{"fail " + b + " 404"}));
        EXPECT_EQ(queue.getSlot(0).getStatus(), HttpClient::kIdle);
        EXPECT_EQ(pollOnce(), (Seen{"finish "}));
    }
    setHttpTransportFactory(nullptr);
}

} // namespace
} // namespace ql
