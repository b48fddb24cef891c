/*
 * Plays the part of the network: a start only stores the sink, and respond(), fail(), cancel() or
 * the destructor later drives that sink to its end on the calling thread. A non-null sink_ is what
 * marks a transfer as running, and end() is where it is cleared. The log holds raw pointers that
 * the constructor adds and the destructor removes; its mutex guards the two lists, not the
 * transports' own state.
 */
#include "port/http/RecordingHttpTransport.h"

#include <algorithm>

namespace ql {

std::vector<std::string> RecordingHttpLog::startedUrls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
}

std::vector<RecordingHttpTransport*> RecordingHttpLog::transports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return transports_;
}

RecordingHttpTransport* RecordingHttpLog::runningFor(const std::string& url) const {
    // The destructor needs this lock to unlist its transport, so listed objects cannot go away
    // during the walk. The returned pointer is good only while that transport lives.
    std::lock_guard<std::mutex> lock(mutex_);
    for (RecordingHttpTransport* transport : transports_) {
        if (transport->isBusy() && transport->url() == url) {
            return transport;
        }
    }
    return nullptr;
}

HttpTransportFactory RecordingHttpLog::factory(const std::shared_ptr<RecordingHttpLog>& log) {
    // The lambda and the transports it makes share ownership of the log, so it outlives them.
    return [log] { return std::make_unique<RecordingHttpTransport>(log); };
}

RecordingHttpTransport::RecordingHttpTransport(std::shared_ptr<RecordingHttpLog> log) : log_(std::move(log)) {
    if (log_) {
        std::lock_guard<std::mutex> lock(log_->mutex_);
        log_->transports_.push_back(this);
    }
}

RecordingHttpTransport::~RecordingHttpTransport() {
    if (sink_) {
        HttpTransferResult result;
        result.failed = true;
        result.errorText = "cancelled";
        end(result);
    }
    if (log_) {
        std::lock_guard<std::mutex> lock(log_->mutex_);
        auto& list = log_->transports_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

bool RecordingHttpTransport::startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) {
    // A refused start changes nothing: the last request stays readable and no address is logged.
    if (sink_ || !sink || !isHttpsUrl(request.url) || !isValidContentType(request.contentType)) {
        return false;
    }
    sink_ = std::move(sink);
    const std::string url = request.url;
    request_ = std::move(request);
    progress_ = {};
    if (log_) {
        std::lock_guard<std::mutex> lock(log_->mutex_);
        log_->started_.push_back(url);
    }
    return true;
}

void RecordingHttpTransport::cancel() { fail("cancelled"); }

void RecordingHttpTransport::respond(int status, const std::string& body, int64_t contentLength, size_t chunkBytes) {
    if (!sink_) {
        return;
    }
    // -2 stands for the body's own size; -1 goes to the sink as it is, meaning no length was
    // given.
    const int64_t length = contentLength == -2 ? static_cast<int64_t>(body.size()) : contentLength;
    HttpTransferResult result;
    result.httpStatus = status;
    bool accepted = sink_->onResponseStart(status, length);
    // A body of 10 bytes with chunkBytes 4 goes out as 4, 4 and 2. An empty body makes piece 0,
    // but then the loop does not run.
    const size_t piece = chunkBytes == 0 ? body.size() : chunkBytes;
    for (size_t at = 0; accepted && at < body.size(); at += piece) {
        const size_t n = std::min(piece, body.size() - at);
        accepted = sink_->onResponseBytes(reinterpret_cast<const uint8_t*>(body.data()) + at, n);
        // The piece that the sink refuses is counted too.
        progress_.received += static_cast<int64_t>(n);
    }
    if (!accepted) {
        result.failed = true;
        result.errorText = "stopped by the receiver";
    }
    end(result);
}

void RecordingHttpTransport::fail(const std::string& errorText) {
    if (!sink_) {
        return;
    }
    HttpTransferResult result;
    result.failed = true;
    result.errorText = errorText;
    end(result);
}

void RecordingHttpTransport::end(const HttpTransferResult& result) {
    // sink_ is emptied before the call, so the sink finds the transport idle and may start the
    // next transfer from onTransferEnd(). The local pointer keeps the sink alive meanwhile.
    std::shared_ptr<IHttpResponseSink> sink = std::move(sink_);
    sink_.reset();
    sink->onTransferEnd(result);
}

} // namespace ql
