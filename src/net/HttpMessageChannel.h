#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/Message.h"
#include "net/MessageFactory.h"

// A message fetched over HTTPS: the body of the response is one message frame (the 7-byte header of the
// game connection, then the body, not sealed), decoded by the factory's class for its type and queued for
// the network layer.
//
// The channel owns one download slot (HttpClient) that writes the response to a scratch file; poll() (main
// thread) hands a finished response to onResponse. A frame whose declared length runs past the body, an
// unknown type or a body that does not decode is dropped with a debug line; a decoded message that finds
// the queue full is cleared and deleted, the queue keeps its older messages.

namespace ql {

class HttpClient;

// A bounded ring of owned messages, guarded by a mutex (pushed on the main thread, taken by the network
// layer on any thread).
class MessageRingQueue {
public:
    explicit MessageRingQueue(int32_t capacity);
    ~MessageRingQueue() { drain(); }
    MessageRingQueue(const MessageRingQueue&) = delete;
    MessageRingQueue& operator=(const MessageRingQueue&) = delete;

    // Takes the message when there is room (true); otherwise the message is left with the caller (false).
    bool push(MessagePtr& message);
    // The oldest message, or null.
    MessagePtr take();
    // Clears and deletes every queued message.
    void drain();
    int32_t count() const;
    int32_t capacity() const { return capacity_; }

private:
    mutable std::mutex mutex_;
    std::vector<MessagePtr> slots_;
    int32_t capacity_;
    int32_t count_ = 0;
    int32_t readIndex_ = 0;
    int32_t writeIndex_ = 0;
};

class HttpMessageChannel {
public:
    // Printed on standard output: a line for every finished fetch, and the type of every frame read.
    static constexpr const char* kResponseLine = "message download: response arrived";
    static constexpr const char* kTypeLineFormat = "message download: type %d";
    static constexpr int32_t kDefaultCapacity = 16;

    // client: the slot whose responses are read (owned); scratchFile: where it stores a response.
    HttpMessageChannel(std::unique_ptr<HttpClient> client, std::string scratchFile,
                       int32_t capacity = kDefaultCapacity);
    virtual ~HttpMessageChannel();
    HttpMessageChannel(const HttpMessageChannel&) = delete;
    HttpMessageChannel& operator=(const HttpMessageChannel&) = delete;

    // Fetches one frame from an https address; false while a fetch is under way.
    bool request(const std::string& url);
    // A fetch was started and its response not yet handled.
    bool isFetching() const;
    // Main thread, once a frame: a finished fetch is read back (at most one frame's size) and handled.
    void poll();

    // Handles the response body of the slot's finished fetch, then sets the slot idle.
    virtual void onResponse(const char* body, int32_t length);
    // status: the slot's (HttpClient::kDone for a completed fetch). Anything else is logged and dropped.
    void handleResponse(int status, int32_t length, const char* body);
    // The message of one frame, or null (logged).
    MessagePtr decodeMessage(const char* body, int32_t length) const;

    // The decoded messages, oldest first (null when none).
    MessagePtr take() { return decoded_.take(); }
    MessageRingQueue& decodedQueue() { return decoded_; }
    // Clears and deletes every queued message.
    void drain();

private:
    MessageFactory factory_;
    std::unique_ptr<HttpClient> client_;
    std::string scratchFile_;
    MessageRingQueue pending_;
    MessageRingQueue decoded_;
};

} // namespace ql
