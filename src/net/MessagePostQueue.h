#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Message.h"
#include "net/MessageQueue.h"
#include "port/http/HttpClient.h"

// A second road for outgoing messages: each is framed as on the game connection (7-byte header, body in
// clear) and posted over HTTPS to one address, one request at a time, in queue order.
//
// A message waits in the queue while a post runs and goes out when the previous one has been answered, so
// a burst is never dropped for a busy client; only a full queue refuses (the message is cleared and
// deleted). Each answer is handed to the result handler on the owner's thread. Owner's thread only (the
// one that drains the HttpClient's poster).

namespace ql {

class MessagePostQueue final : private IHttpListener {
public:
    static constexpr int32_t kDefaultCapacity = 80;
    static constexpr uint64_t kMaxAnswerBytes = 1 << 20;
    static constexpr long kPostTimeoutMs = 15'000;
    static constexpr const char* kContentType = "application/octet-stream";

    using ResultHandler = std::function<void(const HttpClient::Response& response)>;

    // client: the slot that posts (owned); url: an https address (another scheme fails every post).
    MessagePostQueue(std::unique_ptr<HttpClient> client, std::string url, int32_t capacity = kDefaultCapacity);
    ~MessagePostQueue() override;
    MessagePostQueue(const MessagePostQueue&) = delete;
    MessagePostQueue& operator=(const MessagePostQueue&) = delete;

    // Queues the message and posts the next frame when no post runs. False (the message cleared and
    // deleted) for a null message or a full queue.
    bool enqueue(MessagePtr message);
    // Posts the oldest queued message unless a post runs or the queue is empty. A message whose body
    // cannot be framed is reported, deleted and skipped.
    void postNext();

    void setResultHandler(ResultHandler handler) { handler_ = std::move(handler); }
    int32_t queued() const { return queue_.size(); }
    bool isPosting() const { return client_->hasTask(); }
    // The reused frame buffer's size (the largest frame posted so far).
    size_t frameCapacity() const { return frame_.size(); }

private:
    // The post's outcome through the slot's listener calls: the answer's body, then its success or
    // failure (the slot's code: the HTTP status, or 701 without a complete answer).
    void postResponseReceived(const uint8_t* bytes, size_t length) override;
    void requestSucceeded(HttpClient& client) override;
    void requestFailed(HttpClient& client) override;
    void onAnswer(const HttpClient::Response& response);

    std::unique_ptr<HttpClient> client_;
    std::string url_;
    MessageQueue queue_;
    std::vector<uint8_t> frame_;
    ResultHandler handler_;
    std::vector<uint8_t> answer_; // the running post's answer body
};

} // namespace ql
