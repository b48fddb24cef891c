#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/http/HttpTransport.h"

// One download slot: fetches an https address into a file, checks the file's SHA-1 while it arrives and
// moves it over its destination in one step. The outcome is published to the slot through the owner's
// poster (a queue that the owner's thread drains), so the owner sees a slot either running or finished,
// never half-way.
//
// The body goes to a new temporary file next to the destination; on success it is flushed and renamed over
// the destination (readers see the old file or the new one, never a mixture; a failed rename keeps the old
// file). On any failure the temporary file is removed and the destination is left as it was.
//
// Threads: every member function belongs to the owner's thread (the one that drains the poster's queue).
// The completion runs on the transport's thread and touches only the files and the poster.

namespace ql {

class HttpClient;

// Receives the outcome of a GET or a POST started with a listener, on the owner's thread. Not owned: the
// caller keeps it alive until the outcome, or destroys the client first (a destroyed or cancelled client
// calls nothing back). Every operation does nothing by default.
class IHttpListener {
public:
    // The body of a successful POST, then requestSucceeded.
    virtual void postResponseReceived(const uint8_t* /*bytes*/, size_t /*length*/) {}
    // The body of a successful GET (length 0 for an empty body), then requestSucceeded.
    virtual void getResponseReceived(const uint8_t* /*bytes*/, size_t /*length*/) {}
    virtual void requestSucceeded(HttpClient& /*client*/) {}
    // A transport error (code 701) or an answer outside 200 to 299 (its status as the code).
    virtual void requestFailed(HttpClient& /*client*/) {}
    virtual ~IHttpListener() = default;
};

class HttpClient {
public:
    // Slot states.
    static constexpr int kIdle = 0;
    static constexpr int kRunning = 1;
    static constexpr int kDone = 2;
    static constexpr int kFailed = 3;
    // Result codes besides the HTTP status.
    static constexpr int kTransportError = 701; // no complete response (also: a body over its size limit)
    static constexpr int kMoveFailed = 703;     // the file could not be written or moved to its destination
    static constexpr int kDigestMismatch = 704;
    // Limits of the listener requests and the unchecked download.
    static constexpr uint64_t kListenerResponseLimit = 8u << 20;
    static constexpr uint64_t kDownloadLimit = uint64_t{1} << 30;

    // Runs a completion on the owner's thread; called from the transport's thread.
    using Poster = std::function<void(std::function<void()>)>;
    // Told of a file that reached its destination, on the transport's thread, before the slot is done.
    using StoredHook = std::function<void(const std::string& destination)>;

    // A slot over a transport of its own; null: createHttpTransport().
    HttpClient(Poster poster, std::unique_ptr<IHttpTransport> transport = nullptr);
    // Stops a running download and waits for its thread; a completion already posted stays harmless.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a download: status running, code 0. False, changing nothing, while the slot has a task.
    // expectedDigest: 40 hexadecimal digits in either case, or empty for no check. maxBytes caps the body:
    // a larger Content-Length or body stops the transfer (code 701). A destination whose temporary file
    // cannot be created fails at once with code 703 (published like any other result).
    bool download(const std::string& url, const std::string& destination, const std::string& expectedDigest,
                  uint64_t maxBytes);

    // download() without a digest check, the body capped at kDownloadLimit.
    bool downloadUnchecked(const std::string& url, const std::string& destination);

    // The answer of a request kept in memory: status kDone (a 2xx response) or kFailed; code is the HTTP
    // status or one of the result codes above; body is the response body of a 2xx answer (at most the
    // request's limit; a longer one fails with code 701). httpStatus is what the server answered (0 when
    // no response arrived); cancelled: the request was stopped by cancel() or by destroying the client.
    struct Response {
        int status = kFailed;
        int code = 0;
        int httpStatus = 0;
        bool cancelled = false;
        std::vector<uint8_t> body;
        std::string message;
    };
    // Runs on the owner's thread when a request ends (once per accepted request).
    using ResponseHandler = std::function<void(const Response&)>;

    // Posts the bytes to an https address with the content type; the answer arrives in memory, capped at
    // maxResponseBytes, through the handler (which may be empty). timeoutMs bounds the whole request (0:
    // the transport's setting). False, changing nothing, while the slot has a task; an address or content
    // type the transport refuses is answered as failed (code 701) like any other result.
    bool post(const std::string& url, std::vector<uint8_t> body, const std::string& contentType,
              uint64_t maxResponseBytes, long timeoutMs, ResponseHandler handler);
    // The same as a GET without a body.
    bool get(const std::string& url, uint64_t maxResponseBytes, long timeoutMs, ResponseHandler handler);

    // A GET whose outcome goes to the listener (which may be null): getResponseReceived and
    // requestSucceeded, or requestFailed. False, with a debug line and no listener call, while the slot
    // has a task: the running transfer goes on. A body longer than maxResponseBytes stops the transfer,
    // which fails with code 701 (a caller that knows its answers stay small passes its own bound).
    bool get(const std::string& url, IHttpListener* listener, uint64_t maxResponseBytes = kListenerResponseLimit);
    // A POST of length bytes (application/octet-stream); postResponseReceived and requestSucceeded, or
    // requestFailed. A negative length, or bytes null with a length, is refused like a busy slot.
    // timeoutMs bounds the whole request (0: the transport's setting).
    bool post(const std::string& url, const uint8_t* bytes, int length, IHttpListener* listener,
              uint64_t maxResponseBytes = kListenerResponseLimit, long timeoutMs = 0);

    // Stops the running request soon: it ends failed (code 701) and calls no listener or handler back
    // with a body; its Response says cancelled. Nothing when no task runs.
    void cancel();
    // Lets a running download go on to its end although the client is about to go: its transport is kept
    // by a process-wide keeper until the transfer ends, so the file is still stored at its destination;
    // the outcome reaches only the client's poster. The client starts nothing afterwards. Nothing when no
    // download runs. Transfers still running when the process exits are stopped then.
    void leaveTransferRunning();

    // 1 without a task; else 0 before the response, 0.5 while its length is unknown, received / expected.
    float getProgress() const;
    int getStatus() const;
    int getStatusCode() const;
    // Why the last download failed (empty after a success).
    const std::string& getMessage() const;
    bool hasTask() const;
    void setIdle();
    // Status back to 0 (never started), as the download queue does after handling a failed download.
    void resetStatus() { setIdle(); }

    void setStoredHook(StoredHook hook) { storedHook_ = std::move(hook); }

    struct SlotState;
    class Job;
    class MemoryJob;

private:
    bool startInMemory(HttpRequest request, uint64_t maxResponseBytes, ResponseHandler handler);
    bool startForListener(HttpRequest request, IHttpListener* listener, uint64_t maxResponseBytes);

    Poster poster_;
    StoredHook storedHook_;
    std::unique_ptr<IHttpTransport> transport_;
    std::shared_ptr<SlotState> state_;
    // Set by cancel() and the destructor; a fresh one for each request.
    std::shared_ptr<std::atomic<bool>> cancelFlag_;
    // Expires with the client: a completion posted before the client went calls no listener.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The 40 lower-case hexadecimal digits of a 20-byte SHA-1.
std::string sha1DigestHex(const unsigned char* digest20);

// Two digests equal ignoring the case of letters.
bool digestsEqual(const std::string& a, const std::string& b);

} // namespace ql
