/*
 * Downloads one framed message at a time to a scratch file, decodes it and queues the result in
 * decoded_. request starts the download; poll notices its end, reads the file and passes the bytes
 * through onResponse, handleResponse and decodeMessage. onResponse then sets the client idle,
 * which lets the next request start. The queues guard their state with their own mutex.
 */
#include "net/HttpMessageChannel.h"

#include <cstdio>
#include <fstream>

#include "core/Log.h"
#include "net/FrameCodec.h"
#include "port/http/HttpClient.h"

namespace ql {

// A capacity below 1 becomes 1, so the index arithmetic never takes a remainder by zero.
MessageRingQueue::MessageRingQueue(int32_t capacity) : capacity_(capacity > 0 ? capacity : 1) {
    slots_.resize(static_cast<size_t>(capacity_));
}

// Moves from message only on success. After false the caller still holds it, which handleResponse
// relies on to log the type of a dropped message.
bool MessageRingQueue::push(MessagePtr& message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (message == nullptr || count_ >= capacity_) {
        return false;
    }
    slots_[static_cast<size_t>(writeIndex_)] = std::move(message);
    // Wraps at the end: with capacity 4, index 3 is followed by 0. The two indexes are equal both
    // when the queue is empty and when it is full, so count_ tells these apart.
    writeIndex_ = (writeIndex_ + 1) % capacity_;
    ++count_;
    return true;
}

MessagePtr MessageRingQueue::take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) {
        return nullptr;
    }
    MessagePtr message = std::move(slots_[static_cast<size_t>(readIndex_)]);
    readIndex_ = (readIndex_ + 1) % capacity_;
    --count_;
    return message;
}

void MessageRingQueue::drain() {
    std::vector<MessagePtr> taken;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Collects in slot order, which can differ from arrival order after a wrap; the messages
        // are only discarded, so order doesn't matter.
        for (MessagePtr& slot : slots_) {
            if (slot != nullptr) {
                taken.push_back(std::move(slot));
            }
        }
        count_ = 0;
        readIndex_ = 0;
        writeIndex_ = 0;
    }
    // MessagePtr clears and deletes each one, outside the lock.
}

int32_t MessageRingQueue::count() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

HttpMessageChannel::HttpMessageChannel(std::unique_ptr<HttpClient> client, std::string scratchFile, int32_t capacity)
    : factory_(0), client_(std::move(client)), scratchFile_(std::move(scratchFile)), pending_(capacity),
      decoded_(capacity) {}

HttpMessageChannel::~HttpMessageChannel() {
    drain();
    // The client goes first, so the file it downloads into is removed only after it is gone.
    client_.reset();
    std::remove(scratchFile_.c_str());
}

bool HttpMessageChannel::request(const std::string& url) {
    if (client_ == nullptr || isFetching()) {
        return false;
    }
    // The cap is the largest possible frame: 7 + 16777215 = 16777222 bytes.
    return client_->download(url, scratchFile_, std::string(),
                             static_cast<uint64_t>(kFrameHeaderBytes) + kMaxFrameBodyLength);
}

bool HttpMessageChannel::isFetching() const {
    if (client_ == nullptr) {
        return false;
    }
    const int status = client_->getStatus();
    // A finished or failed download still counts as fetching until poll has handled it; otherwise
    // a new request could replace the scratch file before it is read.
    return client_->hasTask() || status == HttpClient::kDone || status == HttpClient::kFailed;
}

void HttpMessageChannel::poll() {
    if (client_ == nullptr) {
        return;
    }
    const int status = client_->getStatus();
    if (status != HttpClient::kDone && status != HttpClient::kFailed) {
        return;
    }
    std::vector<char> body;
    if (status == HttpClient::kDone) {
        std::ifstream in(scratchFile_, std::ios::binary);
        const std::streamsize limit = static_cast<std::streamsize>(kFrameHeaderBytes) + kMaxFrameBodyLength;
        body.resize(static_cast<size_t>(limit));
        in.read(body.data(), limit);
        // Cuts the buffer to what was really read. A file that can't be opened gives 0 bytes,
        // which decodeMessage refuses as too short for a header.
        body.resize(static_cast<size_t>(in.gcount()));
    }
    // Also runs after a failed download, with an empty body, because onResponse is what returns
    // the client to idle.
    onResponse(body.data(), static_cast<int32_t>(body.size()));
}

void HttpMessageChannel::onResponse(const char* body, int32_t length) {
    printLogLine("", kResponseLine, "\n", 0);
    // Must come before setIdle, since it reads the status of the finished download. With no client
    // the status counts as failed and the body is not decoded.
    handleResponse(client_ != nullptr ? client_->getStatus() : HttpClient::kFailed, length, body);
    if (client_ != nullptr) {
        client_->setIdle();
    }
}

void HttpMessageChannel::handleResponse(int status, int32_t length, const char* body) {
    if (status != HttpClient::kDone) {
        debugLog(String::format("message download failed (status %d, %d bytes)", status, length));
        return;
    }
    MessagePtr message = decodeMessage(body, length);
    if (message == nullptr) {
        return;
    }
    if (!decoded_.push(message)) {
        debugLog(String::format("message download: queue full, message %d dropped", message->messageType()));
    }
}

MessagePtr HttpMessageChannel::decodeMessage(const char* body, int32_t length) const {
    if (body == nullptr || length < kFrameHeaderBytes) {
        debugLog(String::format("message download: %d bytes hold no frame header", length));
        return nullptr;
    }
    const FrameHeader header = readFrameHeader(reinterpret_cast<const uint8_t*>(body));
    printLogLine("", String::format(kTypeLineFormat, header.type).c_str(), "\n", 0);
    // The check above keeps the subtraction from going negative. With 20 bytes there is room for a
    // 13-byte body: a declared 15 is refused, while a declared 10 is accepted and the last 3 bytes
    // are ignored.
    if (header.length > length - kFrameHeaderBytes) {
        debugLog(String::format("message download: type %d declares %d bytes, %d arrived", header.type,
                                header.length, length - kFrameHeaderBytes));
        return nullptr;
    }
    MessagePtr message = factory_.createMessage(header.type);
    if (message == nullptr) {
        debugLog(String::format("message download: no message class for type %d", header.type));
        return nullptr;
    }
    message->version = header.version;
    message->setBody(body + kFrameHeaderBytes, header.length);
    if (!message->decode()) {
        debugLog(String::format("message download: type %d did not decode", header.type));
        return nullptr;
    }
    return message;
}

void HttpMessageChannel::drain() {
    pending_.drain();
    decoded_.drain();
}

} // namespace ql
