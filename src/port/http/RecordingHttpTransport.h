#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "port/http/HttpTransport.h"

namespace ql {

class RecordingHttpTransport;

// What a set of recording transports was asked to do, shared by the transports that one factory made.
class RecordingHttpLog {
public:
    // Every address started, in order, over all transports of the log.
    std::vector<std::string> startedUrls() const;
    // The live transports, oldest first.
    std::vector<RecordingHttpTransport*> transports() const;
    // The live transport whose running transfer fetches the address, or null.
    RecordingHttpTransport* runningFor(const std::string& url) const;

    // A factory for setHttpTransportFactory whose transports record into this log.
    static HttpTransportFactory factory(const std::shared_ptr<RecordingHttpLog>& log);

private:
    friend class RecordingHttpTransport;
    mutable std::mutex mutex_;
    std::vector<std::string> started_;
    std::vector<RecordingHttpTransport*> transports_;
};

// A transport that fetches nothing: it records each start and keeps the transfer running until the test
// answers it. Answers run the sink on the calling thread.
class RecordingHttpTransport final : public IHttpTransport {
public:
    explicit RecordingHttpTransport(std::shared_ptr<RecordingHttpLog> log = nullptr);
    ~RecordingHttpTransport() override;

    bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) override;
    bool isBusy() const override { return sink_ != nullptr; }
    HttpTransferProgress progress() const override { return progress_; }
    void cancel() override;

    // Answers the running transfer with a status and a body (sent as Content-Length unless
    // contentLength is given; -1 sends none), in pieces of chunkBytes (0: one piece), then ends it.
    void respond(int status, const std::string& body, int64_t contentLength = -2, size_t chunkBytes = 0);
    // Ends the running transfer without a response.
    void fail(const std::string& errorText);
    // Sets what progress() reports while the transfer runs.
    void setProgress(int64_t received, int64_t expected) { progress_ = {received, expected}; }

    const std::string& url() const { return request_.url; }
    // The running (or last) request: method, content type and body as given.
    const HttpRequest& request() const { return request_; }

private:
    void end(const HttpTransferResult& result);

    std::shared_ptr<RecordingHttpLog> log_;
    std::shared_ptr<IHttpResponseSink> sink_;
    HttpRequest request_;
    HttpTransferProgress progress_;
};

} // namespace ql
