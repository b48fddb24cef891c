#include "net/MessagePostQueue.h"

#include "core/Log.h"
#include "net/ServerConnection.h"

namespace ql {

MessagePostQueue::MessagePostQueue(std::unique_ptr<HttpClient> client, std::string url, int32_t capacity)
    : client_(std::move(client)), url_(std::move(url)), queue_(capacity),
      alive_(std::make_shared<MessagePostQueue*>(this)) {}

MessagePostQueue::~MessagePostQueue() {
    alive_.reset();
    client_.reset(); // stops a running post before the queue goes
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
        const size_t length = ServerConnection::writeFrame(*message, frame_);
        message.reset();
        if (length == 0) {
            continue; // reported by the framer
        }
        std::weak_ptr<MessagePostQueue*> token = alive_;
        client_->post(url_, std::vector<uint8_t>(frame_.begin(), frame_.begin() + static_cast<ptrdiff_t>(length)),
                      kContentType, kMaxAnswerBytes, kPostTimeoutMs, [token](const HttpClient::Response& response) {
                          if (const auto self = token.lock()) {
                              (*self)->onAnswer(response);
                          }
                      });
        return;
    }
}

void MessagePostQueue::onAnswer(const HttpClient::Response& response) {
    if (response.status != HttpClient::kDone) {
        debugLog(String::format("message post failed: code %d", response.code));
    }
    if (handler_) {
        handler_(response);
    }
    postNext();
}

} // namespace ql
