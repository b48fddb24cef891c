// HTTP answers over arbitrary bytes: a transport of this file plays a status, a declared length and the
// body in pieces the input chooses into the client's in-memory request and its download. Neither keeps
// more than its limit, only a 2xx answer succeeds, and a stored download holds exactly the body sent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"
#include "port/http/HttpClient.h"
#include "port/http/HttpTransport.h"

namespace {

// Used for both the in-memory body and the stored download. Declared lengths reach 254 * 37 =
// 9398, so the input can announce more than this limit as well as send more.
constexpr uint64_t kHttpFuzzLimit = 4096;

// Plays the input as one response, on the calling thread.
class HttpFuzzTransport final : public ql::IHttpTransport {
public:
    // The bytes are borrowed, not copied, so the input must outlive the transport.
    HttpFuzzTransport(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Plays the whole transfer before returning: start, pieces until the sink refuses one or the
    // input runs out, then the end call, which comes even after a refusal.
    bool startRequest(ql::HttpRequest, std::shared_ptr<ql::IHttpResponseSink> sink) override {
        size_t at = 0;
        // Past the end of the input this yields 0, so inputs shorter than four bytes still play,
        // with the failure byte read as 0 and the transfer marked as failed.
        auto next = [&]() -> uint8_t { return at < size_ ? data_[at++] : 0; };
        const int status = (next() << 8 | next()) % 700;
        const uint8_t lengthByte = next();
        // The announced length is independent of the bytes that follow: 0xff announces -1, while 2
        // announces 74 whatever the body holds.
        const int64_t declared = lengthByte == 0xff ? -1 : static_cast<int64_t>(lengthByte) * 37;
        ql::HttpTransferResult result;
        result.httpStatus = status;
        result.failed = (next() & 7) == 0;
        sent.clear();
        bool going = sink->onResponseStart(status, declared);
        while (going && at < size_) {
            const size_t piece = std::min<size_t>(next() * 13u + 1u, size_ - at);
            going = sink->onResponseBytes(data_ + at, piece);
            // A refused piece is left out, so the record holds just what the sink accepted.
            if (going) {
                sent.append(reinterpret_cast<const char*>(data_ + at), piece);
            }
            at += piece;
        }
        if (!going) {
            result.failed = true;
        }
        failed = result.failed;
        sink->onTransferEnd(result);
        return true;
    }
    // A transfer is over once startRequest returns, so nothing is left to wait for or cancel.
    bool isBusy() const override { return false; }
    ql::HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}

    std::string sent;
    bool failed = false;

private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto runNow = [](std::function<void()> work) { work(); };
    // For example, bytes 0x03 0x84 make 900, which folds to 200 and counts as success.
    const int status = size >= 2 ? (data[0] << 8 | data[1]) % 700 : 0;
    const bool success = status >= 200 && status <= 299;
    {
        auto transport = std::make_unique<HttpFuzzTransport>(data, size);
        // Ownership moves to the client below, so this pointer may be used only while that client
        // lives.
        HttpFuzzTransport* played = transport.get();
        ql::HttpClient client(runNow, std::move(transport));
        ql::HttpClient::Response got;
        int calls = 0;
        client.get("https://fuzz.invalid/", kHttpFuzzLimit, 0, [&](const ql::HttpClient::Response& r) {
            got = r;
            ++calls;
        });
        // The callback must come exactly once, on failure too. A 2xx answer that does not end as
        // done is accepted, since the transfer may fail or exceed the limit.
        if (calls != 1 || got.body.size() > kHttpFuzzLimit || (got.status == ql::HttpClient::kDone && !success) ||
            (got.status == ql::HttpClient::kDone && std::string(got.body.begin(), got.body.end()) != played->sent) ||
            client.hasTask()) {
            std::abort();
        }
    }
    // The process id keeps fuzzers running in parallel off each other's file.
    static const std::string destination = "/tmp/ql-httpresponse-fuzz-" + std::to_string(::getpid()) + ".bin";
    // A leftover file would look like bytes stored by a failed download.
    std::remove(destination.c_str());
    {
        auto transport = std::make_unique<HttpFuzzTransport>(data, size);
        HttpFuzzTransport* played = transport.get();
        ql::HttpClient client(runNow, std::move(transport));
        client.download("https://fuzz.invalid/file", destination, std::string(), kHttpFuzzLimit);
        std::string stored;
        // A file that cannot be opened leaves the text empty, as the check below demands of a
        // download that is not done.
        if (FILE* file = std::fopen(destination.c_str(), "rb")) {
            char buffer[512];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                stored.append(buffer, n);
            }
            std::fclose(file);
        }
        const bool done = client.getStatus() == ql::HttpClient::kDone;
        if (client.hasTask() || (done && (!success || stored != played->sent)) || (!done && !stored.empty()) ||
            stored.size() > kHttpFuzzLimit) {
            std::abort();
        }
    }
    std::remove(destination.c_str());
    return 0;
}
