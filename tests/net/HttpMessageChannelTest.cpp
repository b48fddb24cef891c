/*
 * Checks the channel that fetches one framed message over HTTPS and queues it decoded. The first
 * two tests skip the network and hand bytes straight to decodeMessage and handleResponse. The last
 * one runs the whole path against a loopback server: request starts a fetch, its completion is
 * posted to a queue that the test runs on its own thread, poll moves the channel on, and take
 * hands out the message. Standard output is captured around these steps because the channel prints
 * as it works.
 */
#include "net/HttpMessageChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpsServer.h"
#include "TestSupport.h"
#include "net/CatalogueMessage.h"
#include "net/FrameCodec.h"
#include "port/http/HttpClient.h"
#include "port/http/HttpTransport.h"

namespace ql {
namespace {

// One frame: header, then body.
std::string frame(int32_t type, const std::string& body, int32_t version = 0, int32_t declared = -1) {
    uint8_t header[kFrameHeaderBytes];
    // A declared length of zero or more replaces the real size in the header, which lets a frame
    // promise more bytes than it carries.
    writeFrameHeader(header, type, declared >= 0 ? declared : static_cast<int32_t>(body.size()), version);
    return std::string(reinterpret_cast<const char*>(header), kFrameHeaderBytes) + body;
}

// A body of message 24108 (one int32 code).
std::string codeBody(int32_t code) {
    // The body comes from the message's own encoder, so the test does not repeat the wire format
    // by hand.
    auto message = makeCatalogueMessage(24108);
    message->fields().setNumber("code", code);
    message->encode();
    return std::string(message->stream().getData(), static_cast<size_t>(message->stream().getLength()));
}

// Completions posted by the slot, run on the test's thread.
struct Completions {
    // Guards the queue, since tasks may be posted from a thread other than the one that calls run.
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    HttpClient::Poster poster() {
        // The poster keeps a pointer to this object, so it has to outlive the client. Each test
        // declares it before the channel, which is therefore destroyed first.
        return [this](std::function<void()> task) {
            const std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(task));
        };
    }
    void run() {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // The tasks are taken out under the lock and run after it is released. A task that
            // posts another one would otherwise lock the same mutex twice, and the new task now
            // simply waits for the next run.
            tasks.swap(queue);
        }
        for (auto& task : tasks) {
            task();
        }
    }
};

struct DecodeCase {
    const char* what;
    std::string bytes;
    bool decoded;
};

TEST(HttpMessageChannelTest, OneFrameDecodesByItsTypeOrIsDropped) {
    test::TempDir scratch;
    Completions completions;
    HttpMessageChannel channel(std::make_unique<HttpClient>(completions.poster()), scratch.file("frame"));
    // The header decides how much is read: extra bytes after the declared length are ignored,
    // while a promise of 9 bytes with fewer behind it drops the frame. Six bytes are one short of
    // a header.
    const DecodeCase cases[] = {
        {"a known type", frame(24108, codeBody(13), 5), true},
        {"trailing bytes after the frame", frame(24108, codeBody(13)) + "xyz", true},
        {"no class for the type", frame(12345, codeBody(13)), false},
        {"header cut short", frame(24108, codeBody(13)).substr(0, 6), false},
        {"declared length beyond the body", frame(24108, codeBody(13), 0, 9), false},
        {"body that does not decode", frame(24108, "ab"), false},
    };
    ::testing::internal::CaptureStdout();
    for (const DecodeCase& c : cases) {
        MessagePtr message = channel.decodeMessage(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        // A dropped frame shows as a null message, so the type and code are checked just for those
        // that decoded.
        EXPECT_EQ(message != nullptr, c.decoded) << c.what;
        if (message != nullptr) {
            EXPECT_EQ(message->messageType(), 24108);
            EXPECT_EQ(static_cast<CatalogueMessage&>(*message).fields().number("code"), 13) << c.what;
        }
    }
    const std::string known = frame(24108, codeBody(13), 5);
    // The version travels in the header and not in the body, so the channel has to copy it onto
    // the message.
    EXPECT_EQ(channel.decodeMessage(known.data(), static_cast<int32_t>(known.size()))->version, 5);
    ::testing::internal::GetCapturedStdout();
}

TEST(HttpMessageChannelTest, AFullQueueKeepsItsOlderMessagesAndFailuresQueueNothing) {
    test::TempDir scratch;
    Completions completions;
    // The last argument bounds the queue at two messages.
    HttpMessageChannel channel(std::make_unique<HttpClient>(completions.poster()), scratch.file("frame"), 2);
    ::testing::internal::CaptureStdout();
    // Codes 1 and 2 fill the queue, and 3 is the one that is lost: a full queue turns away the
    // newcomer rather than dropping its oldest.
    for (int32_t code : {1, 2, 3}) {
        const std::string bytes = frame(24108, codeBody(code));
        channel.handleResponse(HttpClient::kDone, static_cast<int32_t>(bytes.size()), bytes.data());
    }
    const std::string bytes = frame(24108, codeBody(4));
    channel.handleResponse(HttpClient::kFailed, static_cast<int32_t>(bytes.size()), bytes.data());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(channel.decodedQueue().count(), 2);
    // Messages come out in the order they arrived, and an empty queue then gives null.
    for (int32_t code : {1, 2}) {
        MessagePtr message = channel.take();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(static_cast<CatalogueMessage&>(*message).fields().number("code"), code);
    }
    EXPECT_EQ(channel.take(), nullptr);
}

TEST(HttpMessageChannelTest, AFrameFetchedFromALocalServerArrivesDecoded) {
    test::LoopbackHttpsServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    HttpTransportSettings settings;
    // The client needs the loopback server's own CA file to accept its certificate.
    settings.caFile = server.caFile();
    settings.connectTimeoutMs = 5000;
    settings.lowSpeedTimeSeconds = 10;
    // These settings are global, so the test puts the defaults back once the fetches are over.
    setHttpTransportSettings(settings);
    server.serveFile("/frame", frame(24108, codeBody(17), 2));
    server.serveFile("/unknown", frame(12345, codeBody(17)));

    test::TempDir scratch;
    Completions completions;
    HttpMessageChannel channel(std::make_unique<HttpClient>(completions.poster()), scratch.file("frame"));
    ::testing::internal::CaptureStdout();
    // The two paths that yield no message come first, so the queue must still be empty after each
    // and hold exactly one message after /frame.
    for (const char* path : {"/unknown", "/missing", "/frame"}) {
        ASSERT_TRUE(channel.request(server.url(path))) << path;
        // The first fetch is still open here, because its completion is not run before the loop
        // below.
        EXPECT_FALSE(channel.request(server.url(path))) << "one fetch at a time";
        // The deadline turns a fetch that never ends into a failed check instead of a hanging
        // test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (channel.isFetching() && std::chrono::steady_clock::now() < deadline) {
            // Completions run before poll, so a response that has just arrived is seen in the same
            // round.
            completions.run();
            channel.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(channel.isFetching()) << path;
        EXPECT_EQ(channel.decodedQueue().count(), std::string(path) == "/frame" ? 1 : 0) << path;
    }
    // Every response prints its line; the frames read print their types (the missing page has none).
    const std::string printed = ::testing::internal::GetCapturedStdout();
    size_t responses = 0;
    for (size_t at = printed.find(HttpMessageChannel::kResponseLine); at != std::string::npos;
         at = printed.find(HttpMessageChannel::kResponseLine, at + 1)) {
        ++responses;
    }
    // The missing page counts too, so all three fetches leave a response line although just two
    // carried a frame.
    EXPECT_EQ(responses, 3u) << printed;
    EXPECT_NE(printed.find("message download: type 12345\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("message download: type 24108\n"), std::string::npos) << printed;
    setHttpTransportSettings(HttpTransportSettings());
    MessagePtr message = channel.take();
    ASSERT_NE(message, nullptr);
    // Version 2 was written into the served frame's header and has come through the fetch with the
    // message.
    EXPECT_EQ(message->version, 2);
    EXPECT_EQ(static_cast<CatalogueMessage&>(*message).fields().number("code"), 17);
    EXPECT_EQ(channel.take(), nullptr);
}

} // namespace
} // namespace ql
