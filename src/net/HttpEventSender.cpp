/*
 * Reports an account event by building a query address and starting a GET on the owned HttpClient.
 * send checks the chosen base and the client, then lets requestUrl build the address with the
 * current time.
 */
#include "net/HttpEventSender.h"

#include <ctime>

#include "port/http/HttpTransport.h"

namespace ql {

HttpEventSender::HttpEventSender(std::unique_ptr<HttpClient> client, std::string firstBase, std::string secondBase)
    : client_(std::move(client)), bases_{std::move(firstBase), std::move(secondBase)} {}

std::string HttpEventSender::requestUrl(const LongId& accountId, const String& eventName, bool useSecondBase,
                                        int64_t unixSeconds) const {
    const std::string& base = bases_[useSecondBase ? 1 : 0];
    // The casts to uint32_t keep a negative low half from sign-extending over the high one: high 1
    // and low -1 give 0x1FFFFFFFF, sent as 8589934591.
    const int64_t id = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(accountId.high)) << 32) |
                                            static_cast<uint32_t>(accountId.low));
    std::string url = base;
    url += base.find('?') == std::string::npos ? '?' : '&';
    url += "event=" + percentEncode(eventName.view());
    url += "&account=" + std::to_string(id);
    url += "&time=" + std::to_string(unixSeconds);
    return url;
}

bool HttpEventSender::send(const LongId& accountId, const String& eventName, const String& secondText,
                           bool useSecondBase) {
    // Stored before the checks, so the getters describe the latest attempt even when it is
    // refused.
    useSecondBase_ = useSecondBase;
    accountId_ = accountId;
    eventName_ = eventName;
    secondText_ = secondText;
    const std::string& base = bases_[useSecondBase ? 1 : 0];
    if (!isHttpsUrl(base) || client_->hasTask()) {
        return false;
    }
    const std::string url = requestUrl(accountId, eventName, useSecondBase, static_cast<int64_t>(std::time(nullptr)));
    return client_->get(url, kMaxAnswerBytes, kTimeoutMs, listener_);
}

// Works byte by byte, so a multi-byte character becomes several escapes: "a b" gives "a%20b", and
// the UTF-8 bytes C3 A9 give "%C3%A9".
std::string percentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because a negative char would make the shift below index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

} // namespace ql
