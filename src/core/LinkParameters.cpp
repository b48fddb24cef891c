/*
 * Cuts link texts into parts, looks up query values and keeps one process-wide start number.
 * readLinkNumber ties these together: it splits the link, checks the scheme, looks up the
 * parameter in the query part and stores the number read. That number is atomic, so threads may
 * set and read it without a lock.
 */
#include "core/LinkParameters.h"

#include <atomic>
#include <string>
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
        // The 64-bit step lets the range be tested before the value is kept: 2147483648 stops at
        // its last digit and gives 214748364.
        const int64_t next = value * 10 + (text[i] - '0');
        if (next > INT32_MAX) {
            break;
        }
        value = next;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

void splitUrl(const String& url, UrlParts& parts) {
    // The parts are cleared before url is read, so url must not be one of their fields.
    parts = UrlParts();
    const std::string_view text = url.view();
    std::string_view rest = text;
    const size_t separator = text.find(kSchemeSeparator);
    if (separator != std::string_view::npos) {
        parts.scheme = textOf(text.substr(0, separator));
        rest = text.substr(separator + std::string_view(kSchemeSeparator).size());
    }
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.query = textOf(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    const size_t slash = rest.find('/');
    parts.host = textOf(rest.substr(0, slash));
    parts.path = slash == std::string_view::npos ? String() : textOf(rest.substr(slash));
}

String queryParameter(const String& url, const char* name) {
    if (name == nullptr) {
        return String();
    }
    const std::string_view text = url.view();
    // Lowering changes bytes in place, so positions found in the copy also hold in text, from
    // which the value is cut with its case kept. In Start=Ab&x=1 the name start gives bytes 6 and
    // 7, Ab.
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    const std::string key = std::string(name) + '=';
    const size_t at = lowered.find(key);
    if (at == std::string::npos) {
        return String();
    }
    const size_t start = at + key.size();
    const size_t end = text.find('&', start);
    return textOf(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

void setStartParameter(int32_t value) {
    startParameter.store(value);
}

int32_t getStartParameter() {
    return startParameter.load();
}

int32_t readLinkNumber(const String& url) {
    UrlParts parts;
    splitUrl(url, parts);
    // Links of another scheme return before the store, leaving the start parameter as it was.
    if (!(parts.scheme == kLinkScheme)) {
        return -1;
    }
    const int32_t number = leadingNumber(queryParameter(parts.query, kStartParameterName).view());
    setStartParameter(number);
    return number;
}

} // namespace ql
