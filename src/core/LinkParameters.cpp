#include "core/LinkParameters.h"

#include <atomic>
#include <string_view>

namespace ql {

namespace {

std::atomic<int32_t> startParameter{0};

String textOf(std::string_view bytes) {
    return String::fromBytes(bytes.data(), static_cast<int>(bytes.size()), -1);
}

// The leading decimal number of the text (an optional minus sign, then digits), 0 when there is none;
// digits past the int32 range stop the reading.
int32_t leadingNumber(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) {
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int64_t next = value * 10 + (text[i] - '0');
        if (next > INT32_MAX) {
            break;
        }
        value = next;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

bool splitUrl(const String& url, UrlParts& parts) {
    parts = UrlParts();
    const std::string_view text = url.view();
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    parts.scheme = textOf(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.query = textOf(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        parts.host = textOf(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    parts.path = textOf(rest);
    return true;
}

String queryParameter(const String& query, const char* name) {
    if (name == nullptr) {
        return String();
    }
    const std::string_view wanted(name);
    std::string_view rest = query.view();
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == wanted) {
            return equals == std::string_view::npos ? String() : textOf(pair.substr(equals + 1));
        }
        if (amp == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(amp + 1);
    }
    return String();
}

void setStartParameter(int32_t value) {
    startParameter.store(value);
}

int32_t getStartParameter() {
    return startParameter.load();
}

int32_t readLinkNumber(const String& url) {
    UrlParts parts;
    if (!splitUrl(url, parts) || !(parts.scheme == kLinkScheme)) {
        return -1;
    }
    const int32_t number = leadingNumber(queryParameter(parts.query, kStartParameterName).view());
    setStartParameter(number);
    return number;
}

} // namespace ql
