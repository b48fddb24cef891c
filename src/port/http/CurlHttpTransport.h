#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "port/http/HttpTransport.h"

namespace ql {

// The Linux transport on libcurl: one easy handle and one thread of its own (started by the first
// transfer), which keeps the handle's connections for the next transfer to the same host. Peer and host
// verification are on for every transfer and cannot be switched off; only https is allowed; proxies are
// never used for loopback addresses.
class CurlHttpTransport final : public IHttpTransport {
public:
    CurlHttpTransport();
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) override;
    bool isBusy() const override;
    HttpTransferProgress progress() const override;
    void cancel() override;

private:
    void run();
    HttpTransferResult perform(void* easy, const HttpRequest& request, IHttpResponseSink& sink);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    bool busy_ = false;
    bool hasPending_ = false;
    HttpRequest pending_;
    std::shared_ptr<IHttpResponseSink> pendingSink_;

    std::atomic<bool> cancel_{false};
    std::atomic<int64_t> received_{0};
    std::atomic<int64_t> expected_{0};
};

} // namespace ql
