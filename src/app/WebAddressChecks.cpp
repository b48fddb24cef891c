/*
 * Splits an address into scheme, host, port, path and query and answers site questions from those
 * parts, not from the raw text. parseWebAddress is the gate: urlHost, isSameSite and
 * matchesSiteLists call it first and give an empty text or false when it refuses. matchesSiteLists
 * compares its host entries itself and hands its site entries to isSameSite. No state is kept
 * between calls.
 */
#include "app/WebAddressChecks.h"

#include <string>

namespace ql {

namespace {

constexpr size_t kWebAddressMaxLength = 4096;

char webAddressLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool webAddressHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// A host of labels joined by single dots, none empty.
bool webAddressHostOk(const std::string& host) {
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : host) {
        if (!webAddressHostChar(c)) {
            return false;
        }
    }
    return true;
}

// The size test leaves room for at least one character before the dot, so the index of the dot
// stays inside the host. With site "a.com", "x.a.com" passes, while "xxa.com" fails because the
// character before the suffix is 'x'.
bool endsWithLabel(const std::string& host, const std::string& site) {
    return host.size() > site.size() + 1 && host.compare(host.size() - site.size(), site.size(), site) == 0 &&
           host[host.size() - site.size() - 1] == '.';
}

} // namespace

int WebAddress::effectivePort() const {
    if (port >= 0) {
        return port;
    }
    if (scheme == "https") {
        return 443;
    }
    return scheme == "http" ? 80 : -1;
}

bool parseWebAddress(std::string_view url, WebAddress& out) {
    // Cleared first and filled only after the last check, so a refused address leaves the default
    // fields and never half of a result or an earlier one.
    out = WebAddress();
    if (url.empty() || url.size() > kWebAddressMaxLength) {
        return false;
    }
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned value matters: as a signed char, a UTF-8 byte from 0x80 up would be
        // negative and count as a control character here. Such bytes may stand in a path or query;
        // webAddressHostOk refuses them in a host.
        if (u <= 0x20 || u == 0x7f || c == '\\') {
            return false;
        }
    }
    const size_t separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) {
        return false;
    }
    std::string scheme;
    for (size_t i = 0; i < separator; ++i) {
        const char c = webAddressLower(url[i]);
        const bool ok = (c >= 'a' && c <= 'z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) {
            return false;
        }
        scheme += c;
    }
    const std::string_view rest = url.substr(separator + 3);
    const size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    if (authority.find('@') != std::string_view::npos) {
        return false; // userinfo: "https://host@evil/" names evil
    }
    std::string host;
    int port = -1;
    // The first colon ends the host and all that follows must be digits, so an authority with a
    // second colon is refused.
    const size_t colon = authority.find(':');
    for (const char c : authority.substr(0, colon)) {
        host += webAddressLower(c);
    }
    if (!webAddressHostOk(host)) {
        return false;
    }
    if (colon != std::string_view::npos) {
        const std::string_view digits = authority.substr(colon + 1);
        // Five digits at most keep the sum below at 99999 or less, so the int cannot overflow
        // before the range test.
        if (digits.empty() || digits.size() > 5) {
            return false;
        }
        port = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') {
                return false;
            }
            port = port * 10 + (c - '0');
        }
        if (port > 65535) {
            return false;
        }
    }
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    // The fragment goes before the '?' is looked for, so a question mark inside a fragment does
    // not start a query.
    tail = tail.substr(0, tail.find('#'));
    const size_t question = tail.find('?');
    const std::string_view path = tail.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? std::string_view() : tail.substr(question + 1);
    // Dot segments would let "/app/../admin" pass as a page under "/app".
    for (size_t at = 0; at < path.size();) {
        // A path that is not empty starts with '/', so at stands on a slash and the segment begins
        // one after it: "/a/b" gives "a", then "b".
        const size_t next = path.find('/', at + 1);
        const std::string_view segment = path.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
        if (segment == "." || segment == ".." || segment.find("%2e") != std::string_view::npos ||
            segment.find("%2E") != std::string_view::npos) {
            return false;
        }
        if (next == std::string_view::npos) {
            break;
        }
        at = next;
    }
    out.scheme = String(scheme.c_str());
    out.host = String(host.c_str());
    out.port = port;
    out.path = String::fromBytes(path.data(), static_cast<int>(path.size()), -1);
    out.query = String::fromBytes(query.data(), static_cast<int>(query.size()), -1);
    return true;
}

String urlHost(const String& url) {
    WebAddress address;
    return parseWebAddress(url.view(), address) ? address.host : String();
}

bool isSameSite(const String& url, const String& base) {
    WebAddress page, site;
    if (!parseWebAddress(url.view(), page) || !parseWebAddress(base.view(), site) || page.scheme != "https" ||
        (site.scheme != "https" && site.scheme != "http")) {
        return false;
    }
    const std::string host(page.host.view()), siteHost(site.host.view());
    if (host != siteHost && !endsWithLabel(host, siteHost)) {
        return false;
    }
    // The port field is read directly because effectivePort would give 80 for an http base without
    // a port, and an https page on 443 would then never match.
    const int sitePort = site.port >= 0 ? site.port : 443; // an http base names the https site on 443
    if (page.effectivePort() != sitePort) {
        return false;
    }
    std::string sitePath(site.path.view());
    // "/app/" and "/app" thus name the same site, and a bare "/" becomes empty, which covers every
    // path of the host.
    while (!sitePath.empty() && sitePath.back() == '/') {
        sitePath.pop_back();
    }
    const std::string path(page.path.view());
    return sitePath.empty() || path == sitePath ||
           (path.size() > sitePath.size() && path.compare(0, sitePath.size(), sitePath) == 0 && path[sitePath.size()] == '/');
}

bool matchesSiteLists(const String& url, const std::vector<String>& exactList, const std::vector<String>& prefixList) {
    WebAddress page;
    if (!parseWebAddress(url.view(), page) || page.scheme != "https") {
        return false;
    }
    const std::string host(page.host.view());
    // These entries are bare host names and are not parsed: one with a scheme or a port matches
    // nothing, and the page's own port and path play no part. Ports and paths count only for the
    // prefixList entries below.
    for (auto it = exactList.rbegin(); it != exactList.rend(); ++it) {
        std::string entry;
        for (const char c : it->view()) {
            entry += webAddressLower(c);
        }
        if (!entry.empty() && (host == entry || endsWithLabel(host, entry))) {
            return true;
        }
    }
    for (auto it = prefixList.rbegin(); it != prefixList.rend(); ++it) {
        if (isSameSite(url, *it)) {
            return true;
        }
    }
    return false;
}

} // namespace ql
