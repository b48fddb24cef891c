#include "net/MessagePostQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpsServer.h"
#include "net/CatalogueMessage.h"
#include "net/FrameCodec.h"
#include "net/ServerConnection.h"
#include "port/http/HttpTransport.h"
#include "port/http/RecordingHttpTransport.h"

namespace ql {
namespace {

// Completions posted by the slot, run on the test's thread.
struct Completions {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    HttpClient::Poster poster() {
        return [this](std::function<void()> task) {
            const std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(task));
        };
    }
    int run() {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            tasks.swap(queue);
        }
        for (auto& task : tasks) {
            task();
        }
        return static_cast<int>(tasks.size());
    }
};

// A message 24108 (one int32 code) with a version.
MessagePtr codeMessage(int32_t code, int32_t version = 0) {
    auto message = makeCatalogueMessage(24108);
    message->fields().setNumber("code", code);
    message->version = version;
    return MessagePtr(message.release());
}

std::vector<uint8_t> expectedFrame(int32_t code, int32_t version = 0) {
    std::vector<uint8_t> frame = {0x5e, 0x2c, 0x00, 0x00, 0x04, static_cast<uint8_t>(version >> 8),
                                  static_cast<uint8_t>(version)};
    for (int shift = 24; shift >= 0; shift -= 8) {
        frame.push_back(static_cast<uint8_t>(code >> shift));
    }
    return frame;
}

TEST(MessagePostQueueTest, WriteFrameGivesTheHeaderAndTheClearBodyInAReusedBuffer) {
    std::vector<uint8_t> buffer;
    MessagePtr big = codeMessage(0x01020304, 0x12345);
    ASSERT_EQ(ServerConnection::writeFrame(*big, buffer), 11u);
    EXPECT_EQ(buffer, expectedFrame(0x01020304, 0x2345)); // the version's low 16 bits travel
    auto empty = makeCatalogueMessage(10109);
    EXPECT_EQ(ServerConnection::writeFrame(*empty, buffer), 7u);
    EXPECT_EQ(buffer.size(), 11u); // grown, never shrunk
    EXPECT_EQ(readFrameHeader(buffer.data()).type, 10109);
    EXPECT_EQ(readFrameHeader(buffer.data()).length, 0);
}

// Posts go out one at a time in queue order; a message waits while a post runs instead of being dropped,
// and only a full queue refuses.
TEST(MessagePostQueueTest, PostsFramesOneAtATimeInOrderAndRefusesOnlyWhenFull) {
    auto log = std::make_shared<RecordingHttpLog>();
    Completions completions;
    MessagePostQueue queue(std::make_unique<HttpClient>(completions.poster(), std::make_unique<RecordingHttpTransport>(log)),
                           "https://events.invalid/post", 2);
    std::vector<int> answers;
    queue.setResultHandler([&](const HttpClient::Response& r) { answers.push_back(r.code); });
    ASSERT_TRUE(queue.enqueue(codeMessage(1)));
    ASSERT_TRUE(queue.enqueue(codeMessage(2)));
    ASSERT_TRUE(queue.enqueue(codeMessage(3)));
    EXPECT_FALSE(queue.enqueue(codeMessage(4))); // one posting, two waiting
    EXPECT_FALSE(queue.enqueue(nullptr));
    EXPECT_EQ(queue.queued(), 2);
    for (int code = 1; code <= 3; ++code) {
        RecordingHttpTransport* transport = log->transports().front();
        ASSERT_TRUE(transport->isBusy()) << code;
        EXPECT_TRUE(transport->request().post);
        EXPECT_EQ(transport->request().url, "https://events.invalid/post");
        EXPECT_EQ(transport->request().contentType, MessagePostQueue::kContentType);
        EXPECT_EQ(transport->request().body, expectedFrame(code)) << code;
        transport->respond(code == 2 ? 500 : 200, "");
        EXPECT_EQ(completions.run(), 1);
    }
    EXPECT_EQ(answers, (std::vector<int>{200, 500, 200})); // a failed post does not stop the queue
    EXPECT_EQ(log->startedUrls().size(), 3u);
    EXPECT_FALSE(queue.isPosting());
    EXPECT_EQ(queue.frameCapacity(), 11u);
}

// Each answer reaches the result handler as the slot reported it: the body of a 2xx answer, the HTTP
// status of a refused one without its body, code 701 and no HTTP status when no answer came, and 701 for
// an answer longer than the queue's bound.
TEST(MessagePostQueueTest, EachAnswerReachesTheHandlerWithItsCodeAndOnlyASuccessfulBody) {
    struct Case {
        const char* what;
        int status; // 0: the transfer fails without an answer
        std::string body;
        int code;
        int httpStatus;
        std::string handed;
    };
    const Case cases[] = {
        {"accepted", 200, "ok", 200, 200, "ok"},
        {"refused", 503, "busy", 503, 503, ""},
        {"no answer", 0, "", HttpClient::kTransportError, 0, ""},
        {"answer over the bound", 200, std::string(MessagePostQueue::kMaxAnswerBytes + 1, 'a'), HttpClient::kTransportError,
         0, ""},
    };
    for (const Case& c : cases) {
        auto log = std::make_shared<RecordingHttpLog>();
        Completions completions;
        MessagePostQueue queue(std::make_unique<HttpClient>(completions.poster(), std::make_unique<RecordingHttpTransport>(log)),
                               "https://events.invalid/post");
        std::vector<HttpClient::Response> answers;
        queue.setResultHandler([&](const HttpClient::Response& r) { answers.push_back(r); });
        ASSERT_TRUE(queue.enqueue(codeMessage(5))) << c.what;
        ASSERT_TRUE(queue.enqueue(codeMessage(6))) << c.what; // waits behind the first
        RecordingHttpTransport* transport = log->transports().front();
        EXPECT_EQ(transport->request().timeoutMs, MessagePostQueue::kPostTimeoutMs) << c.what;
        if (c.status == 0) {
            transport->fail("connection reset");
        } else {
            transport->respond(c.status, c.body);
        }
        EXPECT_EQ(completions.run(), 1) << c.what;
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0].status, c.code == 200 ? HttpClient::kDone : HttpClient::kFailed) << c.what;
        EXPECT_EQ(answers[0].code, c.code) << c.what;
        EXPECT_EQ(answers[0].httpStatus, c.httpStatus) << c.what;
        EXPECT_EQ(std::string(answers[0].body.begin(), answers[0].body.end()), c.handed) << c.what;
        // the next frame went out after the answer
        EXPECT_TRUE(queue.isPosting()) << c.what;
        EXPECT_EQ(log->startedUrls().size(), 2u) << c.what;
    }
}

TEST(MessagePostQueueTest, AFrameReachesALocalHttpsServerWithItsAnswer) {
    test::LoopbackHttpsServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    HttpTransportSettings settings;
    settings.caFile = server.caFile();
    settings.connectTimeoutMs = 5000;
    settings.lowSpeedTimeSeconds = 10;
    setHttpTransportSettings(settings);
    server.serveFile("/post", "accepted");
    Completions completions;
    {
        MessagePostQueue queue(std::make_unique<HttpClient>(completions.poster()), server.url("/post"));
        std::string answer;
        queue.setResultHandler([&](const HttpClient::Response& r) { answer.assign(r.body.begin(), r.body.end()); });
        ASSERT_TRUE(queue.enqueue(codeMessage(77, 3)));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (answer.empty() && std::chrono::steady_clock::now() < deadline) {
            completions.run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(answer, "accepted");
    }
    const test::ReceivedHttpRequest received = server.lastRequest("/post");
    EXPECT_EQ(received.method, "POST");
    const std::vector<uint8_t> frame = expectedFrame(77, 3);
    EXPECT_EQ(received.body, std::string(frame.begin(), frame.end()));
    setHttpTransportSettings(HttpTransportSettings());
}

TEST(MessagePostQueueTest, AnAnswerAfterTheQueueIsGoneIsHarmless) {
    auto log = std::make_shared<RecordingHttpLog>();
    Completions completions;
    {
        MessagePostQueue queue(
            std::make_unique<HttpClient>(completions.poster(), std::make_unique<RecordingHttpTransport>(log)),
            "https://events.invalid/post");
        ASSERT_TRUE(queue.enqueue(codeMessage(1)));
    }
    EXPECT_EQ(completions.run(), 1); // the cancelled post's completion finds no queue
}

} // namespace
} // namespace ql
