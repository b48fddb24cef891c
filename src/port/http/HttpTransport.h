#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The platform's URL loading system: one HTTPS GET at a time per transport, run off the calling thread,
// its response streamed into a sink. Knows nothing of what is downloaded or where it goes.
//
// Only https addresses are fetched; the peer's certificate and host name are always verified against the
// trust store of the settings (the system's CA bundle unless a CA file is set). Redirects are not followed:
// a 3xx response ends the transfer with that status.

namespace ql {

struct HttpTransportSettings {
    // PEM file of the certificates to trust; empty: the system's CA bundle.
    std::string caFile;
    long connectTimeoutMs = 15000;
    // A transfer that moves less than one byte a second for this long is stopped.
    long lowSpeedTimeSeconds = 30;
    // Whole-transfer limit; 0: none.
    long totalTimeoutMs = 0;
    std::string userAgent = "ql-client";
};

// Process-wide settings, read by each transfer when it starts. Safe from any thread.
void setHttpTransportSettings(const HttpTransportSettings& settings);
HttpTransportSettings getHttpTransportSettings();

struct HttpTransferResult {
    // The transfer did not complete: no connection, a TLS or protocol failure, a time-out, a cancel, or
    // the sink stopped it. The status may still hold what the server answered.
    bool failed = false;
    // Status of the response; 0 when no response was received.
    int httpStatus = 0;
    std::string errorText;
};

// Receives one transfer's response on the transport's thread. onTransferEnd is called exactly once per
// transfer that start() accepted, last; the others only before it.
class IHttpResponseSink {
public:
    virtual ~IHttpResponseSink() = default;
    // The response headers are complete. contentLength is -1 when the server did not give one.
    // False stops the transfer (it then ends failed).
    virtual bool onResponseStart(int httpStatus, int64_t contentLength) = 0;
    // A piece of the body, in order. False stops the transfer.
    virtual bool onResponseBytes(const uint8_t* data, size_t size) = 0;
    virtual void onTransferEnd(const HttpTransferResult& result) = 0;
};

// One request: GET without a body, or POST with the body bytes and their content type.
struct HttpRequest {
    std::string url;
    bool post = false;
    std::string contentType; // POST only; empty: application/octet-stream
    std::vector<uint8_t> body;
    // Whole-request limit; 0: the settings' totalTimeoutMs.
    long timeoutMs = 0;
};

struct HttpTransferProgress {
    int64_t received = 0;
    // 0 before the response arrived, -1 when the response gives no length.
    int64_t expected = 0;
};

class IHttpTransport {
public:
    // A running transfer is stopped (its sink sees a failed end) and waited for.
    virtual ~IHttpTransport() = default;

    // Starts a GET of the address. False, with the sink never called, while a transfer is running or
    // when the address is not https. Called from one thread (the owner's).
    virtual bool start(const std::string& url, std::shared_ptr<IHttpResponseSink> sink) {
        HttpRequest request;
        request.url = url;
        return startRequest(std::move(request), std::move(sink));
    }
    // The same for any request (a POST sends its body); the same refusals, and a content type that is
    // not isValidContentType.
    virtual bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) = 0;
    // From start() until just before the sink's onTransferEnd.
    virtual bool isBusy() const = 0;
    // Byte counts of the current or last transfer; safe from any thread.
    virtual HttpTransferProgress progress() const = 0;
    // Stops the running transfer soon (it ends failed); nothing when none runs.
    virtual void cancel() = 0;
};

using HttpTransportFactory = std::function<std::unique_ptr<IHttpTransport>()>;

// A new transport of the installed kind (CurlHttpTransport unless a factory is set).
std::unique_ptr<IHttpTransport> createHttpTransport();
// Installs the factory of new transports; an empty one restores the libcurl transport.
void setHttpTransportFactory(HttpTransportFactory factory);

// The address begins with "https://" (scheme in any case) and has a host.
bool isHttpsUrl(std::string_view url);
// A content type fit for a header line: printable ASCII only, at most 200 characters.
bool isValidContentType(std::string_view type);

} // namespace ql
