/*
 * Exercises HTTPS transfers at two levels: a curl transport that streams into a sink from its own
 * thread, and a client that holds one task at a time on top of a transport. The client's results
 * travel as posted work, which a Mailbox holds until the test thread runs it, so the client's
 * state changes at a moment the test chooses. The fixture supplies a loopback HTTPS server, while
 * the last two tests install a recording transport and answer by hand. Settings and transport
 * factory are process-wide and are put back after use.
 */
#include "port/http/CurlHttpTransport.h"
#include "port/http/HttpClient.h"
#include "port/http/HttpTransport.h"
#include "port/http/RecordingHttpTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpsServer.h"
#include "TestSupport.h"

namespace ql {
namespace {

using namespace std::chrono_literals;

// Collects one transfer on the transport's thread and lets the test wait for its end.
class CollectingSink : public IHttpResponseSink {
public:
    bool onResponseStart(int httpStatus, int64_t contentLength) override {
        std::lock_guard<std::mutex> lock(mutex);
        status = httpStatus;
        length = contentLength;
        return true;
    }
    bool onResponseBytes(const uint8_t* data, size_t size) override {
        std::lock_guard<std::mutex> lock(mutex);
        body.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    void onTransferEnd(const HttpTransferResult& r) override {
        std::lock_guard<std::mutex> lock(mutex);
        // The result is stored before the flag and under the same lock, so a test that has seen
        // the end can read the fields without locking.
        result = r;
        ended = true;
        endedSignal.notify_all();
    }
    bool waitForEnd() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers an end that came before the wait began as well as spurious
        // wake-ups. False means that 20 seconds passed without an end.
        return endedSignal.wait_for(lock, 20s, [this] { return ended; });
    }

    std::mutex mutex;
    std::condition_variable endedSignal;
    int status = 0;
    int64_t length = 0;
    std::string body;
    HttpTransferResult result;
    bool ended = false;
};

// Stands in for the owner's queue: completions wait here until the test drains them.
class Mailbox {
public:
    HttpClient::Poster poster() {
        // The returned function keeps a pointer to this mailbox, so the mailbox must outlive the
        // transfers that may still post. The tests declare it before the client for that reason.
        return [this](std::function<void()> work) {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.push_back(std::move(work));
            signal_.notify_all();
        };
    }
    // Waits for one completion and runs it.
    bool runOne() {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!signal_.wait_for(lock, 20s, [this] { return !pending_.empty(); })) {
                return false;
            }
            // The work is moved out under the lock but run after its release. A completion that
            // posts again would otherwise lock the same mutex twice and hang.
            work = std::move(pending_.front());
            pending_.pop_front();
        }
        work();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<std::function<void()>> pending_;
};

// Gives each test its own server and scratch directory. The settings make the transport accept the
// server's certificate authority, and TearDown restores the defaults so that later tests do not
// inherit it.
class HttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.error();
        HttpTransportSettings settings;
        settings.caFile = server.caFile();
        settings.connectTimeoutMs = 5000;
        settings.lowSpeedTimeSeconds = 10;
        setHttpTransportSettings(settings);
    }
    void TearDown() override { setHttpTransportSettings(HttpTransportSettings()); }

    test::LoopbackHttpsServer server;
    test::TempDir scratch;
};

TEST_F(HttpTransportTest, StreamsTheBodyWithStatusAndLength) {
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The step of 7 runs through all 256 byte values, zero included, before it repeats, so
        // text handling or a shifted chunk would show in the comparison.
        bytes[i] = static_cast<char>(i * 7 + 3);
    }
    server.serveFile("/data.bin", bytes);
    CurlHttpTransport transport;
    auto sink = std::make_shared<CollectingSink>();
    ASSERT_TRUE(transport.start(server.url("/data.bin"), sink));
    ASSERT_TRUE(sink->waitForEnd());
    EXPECT_FALSE(sink->result.failed) << sink->result.errorText;
    EXPECT_EQ(sink->result.httpStatus, 200);
    EXPECT_EQ(sink->status, 200);
    EXPECT_EQ(sink->length, 100000);
    EXPECT_EQ(sink->body, bytes);
    // The counter can still be read after the transfer has ended and then equals the whole body.
    EXPECT_EQ(transport.progress().received, 100000);
}

// Certificates are always checked: a peer that the trust store does not vouch for, or an address that the
// certificate does not name, gets no request at all.
TEST_F(HttpTransportTest, RefusesPeersThatFailVerification) {
    server.serveFile("/a", "secret");
    // The two rows fail for different reasons: the first withholds the server's authority, while
    // the second trusts it but uses a name that the certificate lacks.
    struct Case {
        const char* what;
        bool trustServer;
        std::string url;
    } cases[] = {
        {"system trust store only", false, server.url("/a")},
        {"host name not in the certificate", true, "https://localhost:" + std::to_string(server.port()) + "/a"},
    };
    for (const Case& c : cases) {
        // Starts from the fixture's settings so that only the trust differs, and applies them
        // before the transport is created.
        HttpTransportSettings settings = getHttpTransportSettings();
        settings.caFile = c.trustServer ? server.caFile() : std::string();
        setHttpTransportSettings(settings);
        CurlHttpTransport transport;
        auto sink = std::make_shared<CollectingSink>();
        // The address itself is acceptable, so start succeeds; the refusal comes later, through
        // the sink, when the connection is made.
        ASSERT_TRUE(transport.start(c.url, sink)) << c.what;
        ASSERT_TRUE(sink->waitForEnd()) << c.what;
        EXPECT_TRUE(sink->result.failed) << c.what;
        EXPECT_TRUE(sink->body.empty()) << c.what;
    }
    // Counted after both cases: neither connection got as far as sending a request.
    EXPECT_EQ(server.requestCount("/a"), 0);
}

TEST_F(HttpTransportTest, StartsOnlyHttpsAddresses) {
    const char* refused[] = {"http://127.0.0.1/a", "ftp://127.0.0.1/a", "file:///etc/passwd", "https://", "https:///a",
                             "127.0.0.1/a", ""};
    CurlHttpTransport transport;
    RecordingHttpTransport recording;
    for (const char* url : refused) {
        auto sink = std::make_shared<CollectingSink>();
        // A refused start returns false and does not call the sink, so the caller must not wait
        // for an end. The recording transport follows the same rule, which keeps it a faithful
        // substitute.
        EXPECT_FALSE(transport.start(url, sink)) << url;
        EXPECT_FALSE(recording.start(url, sink)) << url;
        EXPECT_FALSE(sink->ended) << url;
    }
    // The scheme is compared without regard to case.
    EXPECT_TRUE(isHttpsUrl("HTTPS://example.org/x"));
}

// The slot changes only when its owner runs the posted completion; an unknown length reads as half-way.
TEST_F(HttpTransportTest, SlotChangesOnlyThroughTheOwnersQueue) {
    // Holding the answer back after 1000 bytes without announcing its length keeps the transfer in
    // the state where only half-way can be reported.
    test::HttpResponseScript slow;
    slow.body = std::string(50000, 'x');
    slow.sendContentLength = false;
    slow.pauseAfterBytes = 1000;
    server.setResponse("/slow", slow);
    Mailbox mailbox;
    HttpClient client(mailbox.poster());
    // A client that has not started anything reads as complete, not as 0.
    EXPECT_FLOAT_EQ(client.getProgress(), 1.0f);
    const std::string destination = scratch.file("slow.bin");
    ASSERT_TRUE(client.download(server.url("/slow"), destination, "", 1 << 20));
    EXPECT_FALSE(client.download(server.url("/slow"), destination, "", 1 << 20)); // one task at a time
    EXPECT_EQ(client.getStatus(), HttpClient::kRunning);
    // Polls for up to 4 seconds, 400 times 10 ms, because the first bytes arrive on another
    // thread. Comparing with != works as 0.5 is exact in a float.
    for (int i = 0; i < 400 && client.getProgress() != 0.5f; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FLOAT_EQ(client.getProgress(), 0.5f);
    server.releasePaused();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(client.getStatus(), HttpClient::kRunning); // finished or not, nothing changed yet
    // From here on the state may change, since this runs the completion on the test's own thread.
    ASSERT_TRUE(mailbox.runOne());
    EXPECT_EQ(client.getStatus(), HttpClient::kDone);
    EXPECT_EQ(client.getStatusCode(), 200);
    EXPECT_FLOAT_EQ(client.getProgress(), 1.0f);
    EXPECT_EQ(test::readFile(destination), slow.body);
}

TEST_F(HttpTransportTest, DestroyingARunningSlotStopsItPromptly) {
    // The server stops after 100 of 10000 bytes and is not released in this test, so the transfer
    // can end only by being stopped.
    test::HttpResponseScript stalled;
    stalled.body = std::string(10000, 'y');
    stalled.pauseAfterBytes = 100;
    server.setResponse("/stalled", stalled);
    Mailbox mailbox;
    const std::string destination = scratch.file("stalled.bin");
    const auto begin = std::chrono::steady_clock::now();
    {
        // The inner scope ends the client's life before the time is taken, so the measured span
        // includes its destructor. The mailbox stays outside because the end is posted to it.
        HttpClient client(mailbox.poster());
        ASSERT_TRUE(client.download(server.url("/stalled"), destination, "", 1 << 20));
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    // The posted work runs after the client is gone, so it must not depend on the client still
    // existing.
    EXPECT_TRUE(mailbox.runOne()); // the cancelled download still posts its end, harmlessly
    // The 100 bytes already received must not be left at the destination as if they were the file.
    EXPECT_TRUE(test::readFile(destination).empty());
}

// A post carries its bytes and content type; the answer comes back in memory through the owner's queue.
TEST_F(HttpTransportTest, PostsBytesAndKeepsTheBoundedAnswerInMemory) {
    server.serveFile("/ok", "answer-bytes");
    test::HttpResponseScript refused;
    refused.status = 503;
    refused.body = "busy";
    server.setResponse("/busy", refused);
    server.serveFile("/big", std::string(5000, 'b'));
    // Here status is the client's state and code the HTTP status, or kTransportError when no
    // usable answer came. The last field tells a refusal before sending from a failure after it:
    // the oversized answer costs a request, whereas plain http and the line break in the content
    // type do not.
    struct Case {
        const char* what;
        std::string url;
        std::string contentType;
        int status;
        int code;
        std::string body;
        bool reachesServer;
    } cases[] = {
        {"accepted", server.url("/ok"), "application/octet-stream", HttpClient::kDone, 200, "answer-bytes", true},
        {"error status", server.url("/busy"), "text/plain", HttpClient::kFailed, 503, "", true},
        {"answer over the limit", server.url("/big"), "", HttpClient::kFailed, HttpClient::kTransportError, "", true},
        {"plain http refused", "http://127.0.0.1:" + std::to_string(server.port()) + "/ok", "",
         HttpClient::kFailed, HttpClient::kTransportError, "", false},
        {"header injection refused", server.url("/ok"), "text/plain\r\nX-Evil: 1", HttpClient::kFailed,
         HttpClient::kTransportError, "", false},
    };
    // The zero bytes inside make sure that the body is sent by its length; treated as a C string
    // it would end after two bytes.
    const std::vector<uint8_t> frame = {0x27, 0x74, 0x00, 0x00, 0x03, 0x00, 0x00, 'a', '\0', 'c'};
    for (const Case& c : cases) {
        const int before = server.totalRequests();
        Mailbox mailbox;
        HttpClient client(mailbox.poster());
        int calls = 0;
        HttpClient::Response got;
        // Returns true even for the refused rows, because their failure is reported through the
        // callback. The limit of 1000 bytes lets "answer-bytes" through but not the 5000-byte
        // body.
        ASSERT_TRUE(client.post(c.url, frame, c.contentType, 1000, 5000, [&](const HttpClient::Response& r) {
            got = r;
            ++calls;
        })) << c.what;
        // The slot stays taken until the posted completion has run, even if the transfer is
        // already over.
        EXPECT_FALSE(client.post(c.url, frame, c.contentType, 1000, 5000, nullptr)) << c.what; // one at a time
        ASSERT_TRUE(mailbox.runOne()) << c.what;
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_EQ(got.status, c.status) << c.what << ": " << got.message;
        EXPECT_EQ(got.code, c.code) << c.what;
        // An error answer gives no body: the text "busy" sent with the 503 is dropped.
        EXPECT_EQ(std::string(got.body.begin(), got.body.end()), c.body) << c.what;
        EXPECT_EQ(client.getStatus(), c.status) << c.what;
        // The completion frees the slot, so another request could follow.
        EXPECT_FALSE(client.hasTask()) << c.what;
        // The server is shared by all rows, so the difference to the earlier total is compared.
        EXPECT_EQ(server.totalRequests() - before, c.reachesServer ? 1 : 0) << c.what;
    }
    // Still the request of the first row, since the two later rows with this path did not reach
    // the server.
    const test::ReceivedHttpRequest sent = server.lastRequest("/ok");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.contentType, "application/octet-stream");
    EXPECT_EQ(sent.body, std::string(frame.begin(), frame.end()));
}

TEST_F(HttpTransportTest, APostThatGetsNoAnswerInTimeFails) {
    test::HttpResponseScript late;
    late.body = "late";
    // The headers come after 4 seconds but the post allows only 300 ms. An end in under 3 seconds
    // thus shows that the client gave up by itself.
    late.delayBeforeHeadersMs = 4000;
    server.setResponse("/late", late);
    Mailbox mailbox;
    HttpClient client(mailbox.poster());
    HttpClient::Response got;
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.post(server.url("/late"), {1, 2, 3}, "", 100, 300,
                            [&](const HttpClient::Response& r) { got = r; }));
    ASSERT_TRUE(mailbox.runOne());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
    EXPECT_EQ(got.status, HttpClient::kFailed);
    EXPECT_EQ(got.code, HttpClient::kTransportError);
}

// Records the listener calls of one request, in order.
class RecordingListener final : public IHttpListener {
public:
    void postResponseReceived(const uint8_t* bytes, size_t length) override {
        calls.push_back("post " + std::string(reinterpret_cast<const char*>(bytes), length));
    }
    void getResponseReceived(const uint8_t* bytes, size_t length) override {
        calls.push_back("get " + std::string(reinterpret_cast<const char*>(bytes), length));
    }
    void requestSucceeded(HttpClient& client) override {
        calls.push_back("succeeded " + std::to_string(client.getStatusCode()));
    }
    void requestFailed(HttpClient& client) override { calls.push_back("failed " + std::to_string(client.getStatusCode())); }
    std::vector<std::string> calls;
};

// Listener requests: the body callback of the method, then the success; or one failure with the code.
TEST_F(HttpTransportTest, ListenerRequestsReportTheirOutcomeOnce) {
    server.serveFile("/empty", "");
    server.serveFile("/page", "config");
    test::HttpResponseScript notModified;
    // The client treats 304 as a failure, so a caller that wants "not modified" has to look at the
    // code.
    notModified.status = 304;
    server.setResponse("/cached", notModified);
    // The expected calls are compared as a whole list, so a repeated, missing or reordered
    // callback fails the row. An empty body still gets its callback, which leaves "get " with
    // nothing behind it.
    struct Case {
        const char* what;
        bool post;
        std::string url;
        std::vector<std::string> calls;
        int status;
    } cases[] = {
        {"empty GET body", false, server.url("/empty"), {"get ", "succeeded 200"}, HttpClient::kDone},
        {"GET body", false, server.url("/page"), {"get config", "succeeded 200"}, HttpClient::kDone},
        {"POST body", true, server.url("/page"), {"post config", "succeeded 200"}, HttpClient::kDone},
        {"not modified fails", false, server.url("/cached"), {"failed 304"}, HttpClient::kFailed},
        {"unknown path", true, server.url("/missing"), {"failed 404"}, HttpClient::kFailed},
        {"plain http", false, "http://127.0.0.1:" + std::to_string(server.port()) + "/page",
         {"failed " + std::to_string(HttpClient::kTransportError)}, HttpClient::kFailed},
    };
    const uint8_t body[] = {'h', 'i'};
    for (const Case& c : cases) {
        Mailbox mailbox;
        HttpClient client(mailbox.poster());
        RecordingListener listener, second;
        // Even the plain http row is accepted at this point; its failure reaches the listener once
        // the mailbox runs.
        ASSERT_TRUE(c.post ? client.post(c.url, body, 2, &listener) : client.get(c.url, &listener)) << c.what;
        EXPECT_EQ(client.getStatus(), HttpClient::kRunning) << c.what;
        // The refusal is told only by the return value: the second listener hears nothing, then or
        // later.
        EXPECT_FALSE(client.get(c.url, &second)) << c.what; // dropped: the first goes on
        ASSERT_TRUE(mailbox.runOne()) << c.what;
        EXPECT_EQ(listener.calls, c.calls) << c.what;
        EXPECT_TRUE(second.calls.empty()) << c.what;
        EXPECT_EQ(client.getStatus(), c.status) << c.what;
        // A finished client keeps its last outcome until it is reset or used again.
        client.resetStatus();
        EXPECT_EQ(client.getStatus(), HttpClient::kIdle) << c.what;
    }
    // The POST row came after the GET row for this path, and the plain http row did not arrive, so
    // the POST is the last one seen.
    EXPECT_EQ(server.lastRequest("/page").method, "POST");
    EXPECT_EQ(server.lastRequest("/page").body, "hi");
    Mailbox mailbox;
    HttpClient client(mailbox.poster());
    // Bad arguments are refused at once: no task is created, so there is no completion to wait
    // for.
    EXPECT_FALSE(client.post(server.url("/page"), nullptr, 4, nullptr)); // a length without bytes
    EXPECT_FALSE(client.post(server.url("/page"), body, -1, nullptr));
    EXPECT_FALSE(client.hasTask());
}

// A request stopped by cancel() or by destroying its client calls its listener back with nothing.
TEST_F(HttpTransportTest, ACancelledOrDestroyedRequestCallsNothing) {
    test::HttpResponseScript stalled;
    stalled.body = std::string(10000, 'y');
    stalled.pauseAfterBytes = 100;
    server.setResponse("/stalled", stalled);
    for (const bool destroy : {false, true}) {
        Mailbox mailbox;
        RecordingListener listener;
        // Held by pointer so that one of the two rounds can destroy it while the request is
        // running.
        auto client = std::make_unique<HttpClient>(mailbox.poster());
        ASSERT_TRUE(client->get(server.url("/stalled"), &listener));
        // Gives the request time to reach the pause, so that a running transfer is stopped and not
        // one that has hardly begun.
        std::this_thread::sleep_for(100ms);
        if (destroy) {
            client.reset();
        } else {
            client->cancel();
        }
        // A stopped request still posts one completion. It has to be run here, because only then
        // could a wrong listener call show up.
        ASSERT_TRUE(mailbox.runOne()) << destroy;
        EXPECT_TRUE(listener.calls.empty()) << destroy;
        if (!destroy) {
            EXPECT_EQ(client->getStatus(), HttpClient::kFailed);
            // Cancelling counts as a failure without an HTTP answer, even though the server had
            // begun to send one.
            EXPECT_EQ(client->getStatusCode(), HttpClient::kTransportError);
            EXPECT_FALSE(client->hasTask()); // the next request may start at once
        }
    }
    // Lets the server finish the answers it is still holding back.
    server.releasePaused();
}

TEST_F(HttpTransportTest, AnUncheckedDownloadStoresTheBody) {
    server.serveFile("/file", "content");
    Mailbox mailbox;
    HttpClient client(mailbox.poster());
    const std::string destination = scratch.file("unchecked.bin");
    // Takes just an address and a destination, but finishes through the same queue as the other
    // downloads.
    ASSERT_TRUE(client.downloadUnchecked(server.url("/file"), destination));
    ASSERT_TRUE(mailbox.runOne());
    EXPECT_EQ(client.getStatus(), HttpClient::kDone);
    EXPECT_EQ(test::readFile(destination), "content");
}

TEST(RecordingHttpTransportTest, RecordsStartsAndAnswersWhenTold) {
    auto log = std::make_shared<RecordingHttpLog>();
    // The factory must be in place before the client needs a transport, and removed at the end, or
    // later tests would get recording transports too.
    setHttpTransportFactory(RecordingHttpLog::factory(log));
    Mailbox mailbox;
    test::TempDir scratch;
    {
        // The scope destroys the client before the final check, which expects its transport to
        // have left the log.
        HttpClient client(mailbox.poster());
        ASSERT_TRUE(client.download("https://example.invalid/a", scratch.file("a"), "", 100));
        ASSERT_EQ(log->startedUrls().size(), 1u);
        // The transport is only borrowed from the log, so the pointer is not used again once the
        // completion has run.
        RecordingHttpTransport* transport = log->runningFor("https://example.invalid/a");
        ASSERT_NE(transport, nullptr);
        // 1 of 4 bytes reads as 0.25; with the total known, the half-way value is not used.
        transport->setProgress(1, 4);
        EXPECT_FLOAT_EQ(client.getProgress(), 0.25f);
        // Ends the transfer by hand, yet the client's state changes only when the mailbox runs the
        // completion.
        transport->respond(404, "missing");
        ASSERT_TRUE(mailbox.runOne());
        EXPECT_EQ(client.getStatus(), HttpClient::kFailed);
        EXPECT_EQ(client.getStatusCode(), 404);
    }
    setHttpTransportFactory(nullptr);
    EXPECT_TRUE(log->transports().empty());
}

TEST(RecordingHttpTransportTest, RecordsAPostsBodyAndAnswersItInMemory) {
    auto log = std::make_shared<RecordingHttpLog>();
    setHttpTransportFactory(RecordingHttpLog::factory(log));
    Mailbox mailbox;
    {
        HttpClient client(mailbox.poster());
        std::string answer;
        // The callback writes to a local by reference, which is fine because it runs inside runOne
        // below, while that local still exists.
        ASSERT_TRUE(client.post("https://example.invalid/p", {'x', 'y'}, "application/x-test", 10, 0,
                                [&](const HttpClient::Response& r) { answer.assign(r.body.begin(), r.body.end()); }));
        RecordingHttpTransport* transport = log->runningFor("https://example.invalid/p");
        ASSERT_NE(transport, nullptr);
        // The request is looked at before any answer is given, so it shows what the client handed
        // over without a network being involved.
        EXPECT_TRUE(transport->request().post);
        EXPECT_EQ(transport->request().contentType, "application/x-test");
        EXPECT_EQ(transport->request().body, (std::vector<uint8_t>{'x', 'y'}));
        transport->respond(200, "ok");
        ASSERT_TRUE(mailbox.runOne());
        EXPECT_EQ(answer, "ok");
        EXPECT_EQ(client.getStatus(), HttpClient::kDone);
    }
    setHttpTransportFactory(nullptr);
}

} // namespace
} // namespace ql
