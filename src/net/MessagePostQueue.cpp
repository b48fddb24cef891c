/*
 * Keeps a chain of HTTP posts going by itself: enqueue starts it when the client is idle, and the
 * client's listener call for an outcome ends in onAnswer, which starts the next post. The frame
 * and answer buffers are members reused from post to post, which works because only one post runs
 * at a time.
 */
#include "net/MessagePostQueue.h"

#include "core/Log.h"
#include "net/ServerConnection.h"

namespace ql {

MessagePostQueue::MessagePostQueue(std::unique_ptr<HttpClient> client, std::string url, int32_t capacity)
    : client_(std::move(client)), url_(std::move(url)), queue_(capacity) {}

MessagePostQueue::~MessagePostQueue() {
    client_.reset(); // stops a running post before the queue goes: its listener is called no more
}

bool MessagePostQueue::enqueue(MessagePtr message) {
    if (message == nullptr) {
        return false;
    }
    if (!queue_.push(message)) {
        debugLog(String::format("post queue full: message %d dropped", message->messageType()));
        message.reset(); // MessagePtr clears before deleting
        return false;
    }
    postNext();
    return true;
}

void MessagePostQueue::postNext() {
    while (!client_->hasTask()) {
        MessagePtr message;
        if (!queue_.pop(message)) {
            return;
        }
        // The frame holds the message's bytes from here on, so the message can be deleted before
        // the post starts.
        const size_t length = ServerConnection::writeFrame(*message, frame_);
        message.reset();
        if (length == 0) {
            continue; // reported by the framer
        }
        answer_.clear();
        client_->post(url_, frame_.data(), static_cast<int>(length), this, kMaxAnswerBytes, kPostTimeoutMs);
        return;
    }
}

void MessagePostQueue::postResponseReceived(const uint8_t* bytes, size_t length) {
    answer_.assign(bytes, bytes + length);
}

void MessagePostQueue::requestSucceeded(HttpClient& client) {
    HttpClient::Response response;
    response.status = HttpClient::kDone;
    response.code = response.httpStatus = client.getStatusCode();
    response.body.swap(answer_);
    onAnswer(response);
}

void MessagePostQueue::requestFailed(HttpClient& client) {
    HttpClient::Response response;
    response.status = HttpClient::kFailed;
    response.code = client.getStatusCode();
    // A code outside 100 to 599 is not an HTTP status: 404 is passed on as 404, while 701 gives
    // httpStatus 0.
    response.httpStatus = response.code >= 100 && response.code <= 599 ? response.code : 0;
    answer_.clear();
    onAnswer(response);
}

void MessagePostQueue::onAnswer(const HttpClient::Response& response) {
    if (response.status != HttpClient::kDone) {
        debugLog(String::format("message post failed: code %d", response.code));
    }
    if (handler_) {
        handler_(response);
    }
    // Comes last, so the handler sees this answer before the next post begins; if the handler
    // enqueued a message, a post may already run and this call then does nothing.
    postNext();
}

} // namespace ql
