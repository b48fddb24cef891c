/*
 * Runs one HTTP transfer at a time for an owner and hands the outcome back as a task for the
 * owner's queue. A start function marks the slot state as running, builds a sink that writes to
 * disk or fills memory, and gives it to the transport, which calls it on its own thread with the
 * start, the bytes and the end. The end picks status, code and message and posts them; the slot
 * stays occupied until the owner runs that post. Posts share ownership of the state, so a late one
 * still has a target after the client is gone. A running transfer can also outlive its client in a
 * process-wide keeper.
 */
#include "port/http/HttpClient.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <vector>
#include <openssl/evp.h>
#include <unistd.h>

#include "core/Log.h"
#include "core/PosixIo.h"

namespace ql {

namespace {

// mkstemp needs the six X at the very end and replaces them in place. For "dir/a.bin" the file
// becomes something like "dir/a.bin.part-k3Zq9a": the same directory as the destination, which
// lets the later rename replace it in one step.
constexpr const char* kTemporarySuffix = ".part-XXXXXX";
constexpr const char kHexDigits[] = "0123456789abcdef";

std::string errnoText(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Transports whose clients went while a transfer ran: each is watched by a thread of its own until its
// transfer ends, then destroyed. At exit the transfers still running are stopped and waited for.
class FinishingTransfers {
public:
    static FinishingTransfers& instance() {
        static FinishingTransfers keeper;
        return keeper;
    }

    ~FinishingTransfers() {
        std::vector<Entry> left;
        {
            // The entries are moved out under the lock and joined after it is released.
            std::lock_guard<std::mutex> lock(mutex_);
            left.swap(entries_);
        }
        for (Entry& entry : left) {
            // Null when the watching thread has already let go of its transport; then only the
            // join is left. A std::thread destroyed without a join would end the process.
            if (std::shared_ptr<IHttpTransport> transport = entry.transport.lock()) {
                transport->cancel();
            }
            entry.thread.join();
        }
    }

    // Takes over the transport and returns without waiting for its transfer. Each call also clears
    // out the watchers that have finished since the last one, so the list does not grow with every
    // transfer ever kept.
    void keep(std::unique_ptr<IHttpTransport> owned) {
        std::shared_ptr<IHttpTransport> transport(std::move(owned));
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::vector<Entry> finished;
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        // These threads have set their flag as their last step, so the joins return almost at once
        // even though the lock is held.
        for (Entry& entry : finished) {
            entry.thread.join();
        }
        Entry entry;
        // The entry holds a weak reference only; the thread below owns the transport. Otherwise
        // the reset in the thread would not destroy it, and it would linger until a later call or
        // the exit.
        entry.transport = transport;
        entry.done = done;
        entry.thread = std::thread([transport = std::move(transport), done]() mutable {
            while (transport->isBusy()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            transport.reset(); // waits for the transfer's end to be told
            // Set after the transport is gone, so a watcher marked as done has no slow work left
            // for whoever joins it.
            done->store(true);
        });
        entries_.push_back(std::move(entry));
    }

private:
    struct Entry {
        std::weak_ptr<IHttpTransport> transport;
        std::shared_ptr<std::atomic<bool>> done;
        std::thread thread;
    };

    std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace

// What the owner's thread sees of the slot.
struct HttpClient::SlotState {
    // The fields need no lock: they are written only on the owner's thread, by the client's
    // functions and by the posted completions.
    int status = kIdle;
    int code = 0;
    // True from the start until the posted completion has run, not merely until the transfer ends.
    // A request made between the two is still refused.
    bool hasTask = false;
    std::string message;
};

// One download in flight: the response sink on the transport's thread.
class HttpClient::Job final : public IHttpResponseSink {
public:
    // Takes ownership of the open descriptor and of the temporary file's name. The hook is copied
    // in, so one set on the client later applies from the next download on.
    Job(std::shared_ptr<SlotState> state, Poster poster, StoredHook storedHook, std::string destination,
        std::string temporary, int fd, std::string expectedDigest, uint64_t maxBytes)
        : state_(std::move(state)), poster_(std::move(poster)), storedHook_(std::move(storedHook)),
          destination_(std::move(destination)), temporary_(std::move(temporary)), fd_(fd),
          expectedDigest_(std::move(expectedDigest)), maxBytes_(maxBytes), sha_(EVP_MD_CTX_new()) {
        if (!sha_ || EVP_DigestInit_ex(sha_, EVP_sha1(), nullptr) != 1) {
            // Not an error by itself: a download without an expected digest still succeeds. With
            // one, no digest is computed and the comparison fails.
            digestBroken_ = true;
        }
    }

    // Cleans up for a job the transport refused, whose end is never told. After a normal end the
    // descriptor is -1 and the name empty, so only the digest context is freed.
    ~Job() override {
        closeFile();
        if (!temporary_.empty()) {
            ::unlink(temporary_.c_str());
        }
        EVP_MD_CTX_free(sha_);
    }

    bool onResponseStart(int httpStatus, int64_t contentLength) override {
        // An error answer such as 404 is let through to its end with its body dropped, so that its
        // status can become the slot's code.
        accepting_ = httpStatus >= 200 && httpStatus <= 299;
        // The test for a positive length comes before the cast, since a negative one would turn
        // into a huge unsigned number. This check is an early exit; the bytes are counted as they
        // arrive as well.
        if (accepting_ && contentLength > 0 && static_cast<uint64_t>(contentLength) > maxBytes_) {
            tooLarge_ = true;
            return false;
        }
        return true;
    }

    bool onResponseBytes(const uint8_t* data, size_t size) override {
        if (!accepting_) {
            return true; // the body of an error response is not kept
        }
        // received_ never exceeds maxBytes_, so the subtraction cannot wrap, while adding size to
        // received_ could. With a limit of 100 and 90 received, a chunk of 10 passes and one of 11
        // stops the transfer before any of it is written.
        if (size > maxBytes_ - received_) {
            tooLarge_ = true;
            return false;
        }
        received_ += size;
        if (!digestBroken_ && EVP_DigestUpdate(sha_, data, size) != 1) {
            digestBroken_ = true;
        }
        if (!writeAllToFd(fd_, data, size)) {
            writeError_ = errno;
            return false;
        }
        return true;
    }

    void onTransferEnd(const HttpTransferResult& result) override {
        int status = kFailed;
        int code = result.httpStatus;
        std::string message;
        // The job's own reasons come first: when it stopped the transfer itself, the size limit or
        // the write error says more than the transport's error text.
        if (tooLarge_) {
            code = kTransportError;
            message = "the body exceeds its size limit of " + std::to_string(maxBytes_) + " bytes";
        } else if (writeError_ != 0) {
            code = kMoveFailed;
            message = errnoText("cannot write the downloaded file", writeError_);
        } else if (result.failed) {
            code = kTransportError;
            message = result.errorText;
        } else if (code >= 200 && code <= 299) {
            std::string computed;
            if (!expectedDigest_.empty()) {
                unsigned char digest[EVP_MAX_MD_SIZE];
                unsigned int length = 0;
                // The length is checked because sha1DigestHex reads exactly 20 bytes. On any
                // failure computed stays empty, which cannot equal a non-empty expected digest, so
                // the file is not stored.
                if (!digestBroken_ && EVP_DigestFinal_ex(sha_, digest, &length) == 1 && length == 20) {
                    computed = sha1DigestHex(digest);
                }
            }
            if (!expectedDigest_.empty() && !digestsEqual(computed, expectedDigest_)) {
                code = kDigestMismatch;
                message = "digest mismatch: expected " + expectedDigest_ + ", computed " +
                          (computed.empty() ? std::string("none") : computed);
            } else if (!store(message)) {
                code = kMoveFailed;
            } else {
                status = kDone;
                if (storedHook_) {
                    storedHook_(destination_);
                }
            }
        } else {
            message = "HTTP status " + std::to_string(code);
        }
        // The temporary file is gone before the outcome is posted, so an owner that reacts to a
        // failure finds no leftover. After a successful store both steps do nothing.
        closeFile();
        if (!temporary_.empty()) {
            ::unlink(temporary_.c_str());
            temporary_.clear();
        }
        publish(poster_, state_, status, code, std::move(message));
    }

    // Static, so that download() can also report a failure for which no job exists. The task holds
    // the state and not the client, and may therefore run after the client's destruction.
    static void publish(const Poster& poster, const std::shared_ptr<SlotState>& state, int status, int code,
                        std::string message) {
        std::shared_ptr<SlotState> target = state;
        poster([target, status, code, message = std::move(message)]() mutable {
            target->status = status;
            target->code = code;
            target->message = std::move(message);
            target->hasTask = false;
        });
    }

private:
    void closeFile() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    // Flushes the temporary file and renames it over the destination.
    bool store(std::string& message) {
        // The data must reach the disk before the rename; otherwise a crash could leave the new
        // name on an incomplete file.
        if (::fsync(fd_) != 0) {
            message = errnoText("cannot flush the downloaded file", errno);
            return false;
        }
        const int closed = ::close(fd_);
        // Forgotten even when close reports an error: the number may already belong to a file
        // opened by another thread, and a second close would hit that one.
        fd_ = -1;
        if (closed != 0) {
            message = errnoText("cannot close the downloaded file", errno);
            return false;
        }
        if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
            message = errnoText(("cannot move the download to " + destination_).c_str(), errno);
            return false;
        }
        // The name no longer refers to a file of this job; clearing it keeps the later clean-up
        // from unlinking anything.
        temporary_.clear();
        return true;
    }

    std::shared_ptr<SlotState> state_;
    Poster poster_;
    StoredHook storedHook_;
    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
    std::string expectedDigest_;
    uint64_t maxBytes_ = 0;
    uint64_t received_ = 0;
    EVP_MD_CTX* sha_ = nullptr;
    bool accepting_ = false;
    bool tooLarge_ = false;
    bool digestBroken_ = false;
    int writeError_ = 0;
};

// One request whose answer is kept in memory: the response sink on the transport's thread.
class HttpClient::MemoryJob final : public IHttpResponseSink {
public:
    MemoryJob(std::shared_ptr<SlotState> state, Poster poster, uint64_t maxBytes, ResponseHandler handler,
              std::shared_ptr<std::atomic<bool>> cancelled)
        : state_(std::move(state)), poster_(std::move(poster)), maxBytes_(maxBytes), handler_(std::move(handler)),
          cancelled_(std::move(cancelled)) {}

    bool onResponseStart(int httpStatus, int64_t contentLength) override {
        accepting_ = httpStatus >= 200 && httpStatus <= 299;
        if (accepting_ && contentLength > 0 && static_cast<uint64_t>(contentLength) > maxBytes_) {
            tooLarge_ = true;
            return false;
        }
        return true;
    }

    bool onResponseBytes(const uint8_t* data, size_t size) override {
        if (!accepting_) {
            return true; // the body of an error response is not kept
        }
        // body_ never grows past maxBytes_, so the subtraction cannot wrap.
        if (size > maxBytes_ - body_.size()) {
            tooLarge_ = true;
            return false;
        }
        body_.insert(body_.end(), data, data + size);
        return true;
    }

    void onTransferEnd(const HttpTransferResult& result) override {
        Response response;
        response.code = result.httpStatus;
        response.httpStatus = result.httpStatus;
        // Both parts are needed: a failure alone may come from the network, and the flag alone may
        // have been set after a complete answer arrived.
        response.cancelled = result.failed && cancelled_ && cancelled_->load();
        if (tooLarge_) {
            response.code = kTransportError;
            response.message = "the body exceeds its size limit of " + std::to_string(maxBytes_) + " bytes";
        } else if (result.failed) {
            response.code = kTransportError;
            response.message = result.errorText;
        } else if (response.code >= 200 && response.code <= 299) {
            response.status = kDone;
            response.body = std::move(body_);
        } else {
            response.message = "HTTP status " + std::to_string(response.code);
        }
        finish(poster_, state_, std::move(response), std::move(handler_));
    }

    // Also used by startInMemory() for a refused request, so refusals and real answers reach the
    // handler the same way.
    static void finish(const Poster& poster, const std::shared_ptr<SlotState>& state, Response response,
                       ResponseHandler handler) {
        std::shared_ptr<SlotState> target = state;
        poster([target, response = std::move(response), handler = std::move(handler)]() {
            target->status = response.status;
            target->code = response.code;
            target->message = response.message;
            // Cleared before the handler runs, so the handler can read the final status and start
            // the next request on the same client.
            target->hasTask = false;
            if (handler) {
                handler(response);
            }
        });
    }

private:
    std::shared_ptr<SlotState> state_;
    Poster poster_;
    uint64_t maxBytes_;
    ResponseHandler handler_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::vector<uint8_t> body_;
    bool accepting_ = false;
    bool tooLarge_ = false;
};

HttpClient::HttpClient(Poster poster, std::unique_ptr<IHttpTransport> transport)
    : poster_(std::move(poster)), transport_(transport ? std::move(transport) : createHttpTransport()),
      state_(std::make_shared<SlotState>()) {}

HttpClient::~HttpClient() {
    if (state_->hasTask) {
        debugLog("HttpClient: destroyed while a transfer runs; it is cancelled");
    }
    // The flag is set before the transport is torn down, because the sink reads it when the
    // stopped transfer ends. Completions still queued find alive_ expired and leave the listener
    // alone.
    if (cancelFlag_) {
        cancelFlag_->store(true);
    }
    alive_.reset();
    transport_.reset();
}

void HttpClient::leaveTransferRunning() {
    // A transport that is no longer busy has nothing to hand over, and the usual destruction is
    // enough.
    if (!state_->hasTask || transport_ == nullptr || !transport_->isBusy()) {
        return;
    }
    FinishingTransfers::instance().keep(std::move(transport_));
    // Keeps transport_ non-null, as cancel() and getProgress() use it without a check.
    transport_ = createHttpTransport(); // idle; the client is about to go
    state_->hasTask = false;
}

void HttpClient::cancel() {
    if (!state_->hasTask) {
        return;
    }
    // Set before the transport is told, since the transfer may end on its own thread at once and
    // read it. Null until the first in-memory request; a download does not look at it.
    if (cancelFlag_) {
        cancelFlag_->store(true);
    }
    transport_->cancel();
}

bool HttpClient::downloadUnchecked(const std::string& url, const std::string& destination) {
    return download(url, destination, std::string(), kDownloadLimit);
}

bool HttpClient::get(const std::string& url, IHttpListener* listener, uint64_t maxResponseBytes) {
    HttpRequest request;
    request.url = url;
    return startForListener(std::move(request), listener, maxResponseBytes);
}

bool HttpClient::post(const std::string& url, const uint8_t* bytes, int length, IHttpListener* listener,
                      uint64_t maxResponseBytes, long timeoutMs) {
    // Null bytes with length 0 are allowed and send an empty body.
    if (length < 0 || (bytes == nullptr && length > 0)) {
        debugLog("HttpClient: a POST body of a negative length or without bytes is refused");
        return false;
    }
    HttpRequest request;
    request.url = url;
    request.post = true;
    request.contentType = "application/octet-stream";
    // Copied, so the caller may free its buffer as soon as this returns.
    request.body.assign(bytes, bytes + length);
    request.timeoutMs = timeoutMs;
    return startForListener(std::move(request), listener, maxResponseBytes);
}

bool HttpClient::startForListener(HttpRequest request, IHttpListener* listener, uint64_t maxResponseBytes) {
    if (state_->hasTask) {
        debugLog("HttpClient: a transfer is running; the new request is dropped");
        return false;
    }
    // Noted now because the request is moved away before the answer chooses between the two
    // callbacks.
    const bool isPost = request.post;
    // The handler captures this, which may dangle by the time it runs; the weak reference is
    // tested before the client is touched.
    std::weak_ptr<int> alive = alive_;
    return startInMemory(std::move(request), maxResponseBytes,
                         [this, alive, listener, isPost](const Response& response) {
                             if (listener == nullptr || response.cancelled || alive.expired()) {
                                 return; // a cancelled request, or a client already gone, calls nothing
                             }
                             if (response.status == kDone) {
                                 if (isPost) {
                                     listener->postResponseReceived(response.body.data(), response.body.size());
                                 } else {
                                     listener->getResponseReceived(response.body.data(), response.body.size());
                                 }
                                 listener->requestSucceeded(*this);
                             } else {
                                 listener->requestFailed(*this);
                             }
                         });
}

bool HttpClient::download(const std::string& url, const std::string& destination, const std::string& expectedDigest,
                          uint64_t maxBytes) {
    if (state_->hasTask) {
        return false;
    }
    state_->hasTask = true;
    state_->status = kRunning;
    state_->code = 0;
    state_->message.clear();

    std::string temporary = destination + kTemporarySuffix;
    const int fd = destination.empty() ? -1 : ::mkstemp(temporary.data());
    if (fd < 0) {
        // An empty destination never reaches mkstemp, so errno would be stale; ENOENT stands in
        // for it.
        const int error = destination.empty() ? ENOENT : errno;
        Job::publish(poster_, state_, kFailed, kMoveFailed,
                     errnoText(("cannot create a file next to " + destination).c_str(), error));
        // True although the download failed: the request was accepted, and its failure arrives
        // through the poster with the slot busy until then.
        return true;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    auto job = std::make_shared<Job>(state_, poster_, storedHook_, destination, temporary, fd, expectedDigest, maxBytes);
    if (!transport_->start(url, job)) {
        // Not https, or the transport is still finishing: the job's destructor removes the file.
        job.reset();
        Job::publish(poster_, state_, kFailed, kTransportError,
                     isHttpsUrl(url) ? "the transport is busy" : "refused address (https only): " + url);
    }
    return true;
}

bool HttpClient::post(const std::string& url, std::vector<uint8_t> body, const std::string& contentType,
                      uint64_t maxResponseBytes, long timeoutMs, ResponseHandler handler) {
    HttpRequest request;
    request.url = url;
    request.post = true;
    request.contentType = contentType;
    request.body = std::move(body);
    request.timeoutMs = timeoutMs;
    return startInMemory(std::move(request), maxResponseBytes, std::move(handler));
}

bool HttpClient::get(const std::string& url, uint64_t maxResponseBytes, long timeoutMs, ResponseHandler handler) {
    HttpRequest request;
    request.url = url;
    request.timeoutMs = timeoutMs;
    return startInMemory(std::move(request), maxResponseBytes, std::move(handler));
}

bool HttpClient::startInMemory(HttpRequest request, uint64_t maxResponseBytes, ResponseHandler handler) {
    if (state_->hasTask) {
        return false;
    }
    state_->hasTask = true;
    state_->status = kRunning;
    state_->code = 0;
    state_->message.clear();
    // Both checks are made before the request is moved into the transport. They only choose the
    // message; the refusal itself is the transport's.
    const bool https = isHttpsUrl(request.url);
    const bool typeOk = isValidContentType(request.contentType);
    // A new flag for each request, so a cancel meant for an earlier one cannot mark this one as
    // cancelled.
    cancelFlag_ = std::make_shared<std::atomic<bool>>(false);
    // The handler is copied here, not moved, because the refusal below still needs it.
    auto job = std::make_shared<MemoryJob>(state_, poster_, maxResponseBytes, handler, cancelFlag_);
    if (!transport_->startRequest(std::move(request), job)) {
        job.reset();
        Response refused;
        refused.code = kTransportError;
        // The address is not repeated: it may carry a query with account data.
        refused.message = !https ? "refused address (https only)" : !typeOk ? "refused content type" : "the transport is busy";
        MemoryJob::finish(poster_, state_, std::move(refused), std::move(handler));
    }
    return true;
}

float HttpClient::getProgress() const {
    if (!state_->hasTask) {
        return 1.0f;
    }
    const HttpTransferProgress progress = transport_->progress();
    // The order matters: zero and negative lengths are sorted out before the division.
    if (progress.expected == 0) {
        return 0.0f;
    }
    if (progress.expected < 0) {
        return 0.5f;
    }
    const double ratio = static_cast<double>(progress.received) / static_cast<double>(progress.expected);
    // Capped, so more bytes than announced never show as over 1. Received 300 of 1200 gives 0.25.
    return ratio >= 1.0 ? 1.0f : static_cast<float>(ratio);
}

int HttpClient::getStatus() const { return state_->status; }

int HttpClient::getStatusCode() const { return state_->code; }

// The reference follows the slot: the next start clears the text and a completion replaces it, so
// copy it to keep it.
const std::string& HttpClient::getMessage() const { return state_->message; }

bool HttpClient::hasTask() const { return state_->hasTask; }

// Changes the status alone. Code, message and hasTask stay, so a running transfer keeps the slot
// and its completion sets the status again.
void HttpClient::setIdle() { state_->status = kIdle; }

std::string sha1DigestHex(const unsigned char* digest20) {
    std::string hex(40, '0');
    for (int i = 0; i < 20; ++i) {
        // The high half of the byte comes first: 0xA7 at index 3 puts 'a' at position 6 and '7' at
        // position 7.
        hex[static_cast<size_t>(i) * 2] = kHexDigits[digest20[i] >> 4];
        hex[static_cast<size_t>(i) * 2 + 1] = kHexDigits[digest20[i] & 15];
    }
    return hex;
}

bool digestsEqual(const std::string& a, const std::string& b) {
    // A digest that could not be computed is empty and fails here against 40 digits.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Only A to Z are folded, without regard to the locale: 'C' becomes 'c', digits stay as
        // they are.
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace ql
