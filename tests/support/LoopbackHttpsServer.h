#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace ql::test {

// What the server answers for one path.
struct HttpResponseScript {
    static constexpr size_t kNever = static_cast<size_t>(-1);

    int status = 200;
    std::string body;
    // False: no Content-Length; the body ends when the connection closes.
    bool sendContentLength = true;
    // Closes the connection abruptly (no TLS close) after this many body bytes.
    size_t dropAfterBytes = kNever;
    // Waits before sending the headers.
    int delayBeforeHeadersMs = 0;
    // Stops after this many body bytes until releasePaused() (or 10 s, or the server stops).
    size_t pauseAfterBytes = kNever;
};

// What a client sent: the method, the Content-Type header and the body (read by Content-Length).
struct ReceivedHttpRequest {
    std::string method;
    std::string contentType;
    std::string body;
};

// An HTTPS server on 127.0.0.1 (a free port) for tests, running until destroyed. Its certificate is made
// at start: a P-256 key and a self-signed X.509 certificate for the IP address 127.0.0.1, written as PEM
// to a scratch folder (caFile) for clients to trust. Each connection is served by a thread of its own and
// closed after one response; every socket wait is bounded, so the destructor returns within seconds.
// Unknown paths answer 404; a path with a query not given a response of its own answers as the path without it.
class LoopbackHttpsServer {
public:
    LoopbackHttpsServer();
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    // False when the certificate or the socket could not be made (the reason is in error()).
    bool isRunning() const { return running_; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    // "https://127.0.0.1:<port>"
    std::string baseUrl() const;
    // baseUrl() + path (path begins with '/').
    std::string url(const std::string& path) const { return baseUrl() + path; }
    // The PEM file of the server's certificate.
    const std::string& caFile() const { return caFile_; }

    // A 200 response with the bytes.
    void serveFile(const std::string& path, const std::string& bytes);
    void setResponse(const std::string& path, const HttpResponseScript& response);
    // Lets every paused response go on.
    void releasePaused();

    int requestCount(const std::string& path) const;
    int totalRequests() const;
    // The last request for the path (empty when none came).
    ReceivedHttpRequest lastRequest(const std::string& path) const;

private:
    bool makeCertificate();
    bool listen();
    void acceptLoop();
    void serve(int fd);

    TempDir scratch_;
    std::string caFile_;
    std::string error_;
    bool running_ = false;
    int port_ = 0;
    int listenFd_ = -1;
    void* context_ = nullptr; // SSL_CTX

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releaseFlag_ = false;
    std::map<std::string, HttpResponseScript> responses_;
    std::map<std::string, int> requestCounts_;
    std::map<std::string, ReceivedHttpRequest> lastRequests_;
    int totalRequests_ = 0;

    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    std::vector<std::thread> connections_;
};

} // namespace ql::test
