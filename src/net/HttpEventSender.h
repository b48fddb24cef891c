#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/LongId.h"
#include "core/String.h"
#include "port/http/HttpClient.h"

// Reports one event of an account to a web endpoint by a GET: base address (one of two, from the
// settings), then "event=<name>&account=<64-bit id>&time=<seconds since 1970>". The name is
// percent-encoded, so no text can change the address it is sent to. One request at a time: a send while
// the previous one runs is refused by the client. No retries; the answer goes to the listener.

namespace ql {

class HttpEventSender {
public:
    static constexpr uint64_t kMaxAnswerBytes = 64 * 1024;
    static constexpr long kTimeoutMs = 15'000;

    // The two bases are https addresses; a base without '?' gets one, a base with one gets '&'.
    HttpEventSender(std::unique_ptr<HttpClient> client, std::string firstBase, std::string secondBase);

    // Stores the values and starts the request. False when the client is still busy or the chosen base
    // is not https (nothing is sent).
    bool send(const LongId& accountId, const String& eventName, const String& secondText, bool useSecondBase);

    // The address for the values at the given time (no request).
    std::string requestUrl(const LongId& accountId, const String& eventName, bool useSecondBase,
                           int64_t unixSeconds) const;

    void setListener(HttpClient::ResponseHandler listener) { listener_ = std::move(listener); }
    const HttpClient& client() const { return *client_; }
    const LongId& accountId() const { return accountId_; }
    const String& eventName() const { return eventName_; }
    const String& secondText() const { return secondText_; }
    bool usesSecondBase() const { return useSecondBase_; }

private:
    HttpClient::ResponseHandler listener_;
    std::unique_ptr<HttpClient> client_;
    std::string bases_[2];
    bool useSecondBase_ = false;
    LongId accountId_;
    String eventName_;
    String secondText_;
};

// Percent-encodes every byte outside A-Z a-z 0-9 - _ . ~ (a query value).
std::string percentEncode(std::string_view text);

} // namespace ql
