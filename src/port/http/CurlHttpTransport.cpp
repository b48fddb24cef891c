#include "port/http/CurlHttpTransport.h"

#include <curl/curl.h>

namespace ql {

namespace {

// Loopback never goes through a proxy, whatever the environment says.
constexpr const char* kNoProxyHosts = "localhost,127.0.0.1,::1";
constexpr const char* kAllowedProtocols = "https";

void initCurlOnce() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

// What the callbacks of one transfer need.
struct Transfer {
    CURL* easy = nullptr;
    IHttpResponseSink* sink = nullptr;
    std::atomic<int64_t>* received = nullptr;
    std::atomic<int64_t>* expected = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool started = false;
    bool stoppedBySink = false;
};

size_t onHeader(char* data, size_t size, size_t count, void* user);
size_t onBody(char* data, size_t size, size_t count, void* user);
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

} // namespace

CurlHttpTransport::CurlHttpTransport() { initCurlOnce(); }

CurlHttpTransport::~CurlHttpTransport() {
    std::shared_ptr<IHttpResponseSink> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        cancel_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    // A transfer accepted but never begun still ends, once, for its sink.
    if (hasPending_) {
        dropped = std::move(pendingSink_);
        hasPending_ = false;
        HttpTransferResult result;
        result.failed = true;
        result.errorText = "cancelled";
        dropped->onTransferEnd(result);
    }
}

bool CurlHttpTransport::startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) {
    if (!sink || !isHttpsUrl(request.url) || !isValidContentType(request.contentType)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (busy_ || hasPending_ || stop_) {
            return false;
        }
        busy_ = true;
        hasPending_ = true;
        pending_ = std::move(request);
        pendingSink_ = std::move(sink);
        received_.store(0, std::memory_order_relaxed);
        expected_.store(0, std::memory_order_relaxed);
        cancel_.store(false, std::memory_order_relaxed);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
    return true;
}

bool CurlHttpTransport::isBusy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_;
}

HttpTransferProgress CurlHttpTransport::progress() const {
    HttpTransferProgress progress;
    progress.received = received_.load(std::memory_order_relaxed);
    progress.expected = expected_.load(std::memory_order_relaxed);
    return progress;
}

void CurlHttpTransport::cancel() { cancel_.store(true, std::memory_order_relaxed); }

void CurlHttpTransport::run() {
    CURL* easy = curl_easy_init();
    for (;;) {
        HttpRequest request;
        std::shared_ptr<IHttpResponseSink> sink;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return hasPending_ || stop_; });
            if (stop_) {
                break; // the destructor ends a pending transfer
            }
            request = std::move(pending_);
            pending_ = HttpRequest();
            sink = std::move(pendingSink_);
            hasPending_ = false;
        }
        HttpTransferResult result;
        if (!easy) {
            result.failed = true;
            result.errorText = "cannot create a transfer handle";
        } else {
            result = perform(easy, request, *sink);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        }
        sink->onTransferEnd(result);
    }
    if (easy) {
        curl_easy_cleanup(easy);
    }
}

HttpTransferResult CurlHttpTransport::perform(void* handle, const HttpRequest& request, IHttpResponseSink& sink) {
    CURL* easy = static_cast<CURL*>(handle);
    const HttpTransportSettings settings = getHttpTransportSettings();
    Transfer transfer;
    transfer.easy = easy;
    transfer.sink = &sink;
    transfer.received = &received_;
    transfer.expected = &expected_;
    transfer.cancel = &cancel_;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_slist* headers = nullptr;
    if (request.post) {
        // The body is sent as given (never form-encoded), with its own content type and no 100-continue wait.
        const std::string type = "Content-Type: " + (request.contentType.empty() ? std::string("application/octet-stream")
                                                                                 : request.contentType);
        headers = curl_slist_append(headers, type.c_str());
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!settings.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_NOPROXY, kNoProxyHosts);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedTimeSeconds);
    const long timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : settings.totalTimeoutMs;
    if (timeoutMs > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    }
    if (!settings.userAgent.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(easy);

    HttpTransferResult result;
    long status = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) {
        result.httpStatus = static_cast<int>(status);
    }
    if (code == CURLE_OK && !transfer.started && result.httpStatus > 0) {
        // A response without body bytes still starts (and may be refused).
        transfer.started = true;
        if (!sink.onResponseStart(result.httpStatus, 0)) {
            transfer.stoppedBySink = true;
        }
    }
    if (code != CURLE_OK || transfer.stoppedBySink) {
        result.failed = true;
        if (transfer.stoppedBySink) {
            result.errorText = "stopped by the receiver";
        } else if (errorBuffer[0] != '\0') {
            result.errorText = errorBuffer;
        } else {
            result.errorText = curl_easy_strerror(code);
        }
    }
    // Let the handle's buffers point nowhere once this frame is gone.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
    curl_slist_free_all(headers);
    return result;
}

namespace {

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    const bool blankLine = (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
    if (!blankLine) {
        return length;
    }
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) {
        return length; // an interim response; the final one follows
    }
    curl_off_t contentLength = -1;
    if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength) != CURLE_OK) {
        contentLength = -1;
    }
    const int64_t expected = contentLength < 0 ? -1 : static_cast<int64_t>(contentLength);
    transfer->expected->store(expected, std::memory_order_relaxed);
    transfer->started = true;
    if (!transfer->sink->onResponseStart(static_cast<int>(status), expected)) {
        transfer->stoppedBySink = true;
        return 0;
    }
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (!transfer->started) {
        // Headers always end before the body; this guards a server that sends none.
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        transfer->started = true;
        if (!transfer->sink->onResponseStart(static_cast<int>(status), -1)) {
            transfer->stoppedBySink = true;
            return 0;
        }
    }
    if (length > 0 && !transfer->sink->onResponseBytes(reinterpret_cast<const uint8_t*>(data), length)) {
        transfer->stoppedBySink = true;
        return 0;
    }
    transfer->received->fetch_add(static_cast<int64_t>(length), std::memory_order_relaxed);
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    return transfer->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

} // namespace ql
