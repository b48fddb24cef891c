#pragma once

#include <string_view>
#include <vector>

#include "core/String.h"

// Checks of web addresses that decide whether a page may load inside the game or speak to it. Addresses
// are parsed, never compared as plain prefixes: "https://host.evil/" is not "https://host/", and
// "https://evil/?https://host/" is not either. An address the parser refuses (no scheme, userinfo, a
// blank, a control character, a backslash, a percent sign or another character outside host names in
// the host, a bad port) matches nothing.
// Main thread or any: these are pure functions.

namespace ql {

struct WebAddress {
    String scheme; // lower case, without "://"
    String host;   // lower case
    int port = -1; // -1: none given
    String path;   // from the first '/' to the query or fragment; empty when none
    String query;  // after '?', before '#'

    // The port given, or the scheme's (443 for https, 80 for http, -1 for others).
    int effectivePort() const;
};

// Parses scheme://host[:port][/path][?query][#fragment]; false for anything else (see above).
bool parseWebAddress(std::string_view url, WebAddress& out);

// The host of the address in lower case; the empty text when it does not parse.
String urlHost(const String& url);

// Whether url is an https page of the site base names: the same host or one of its subdomains (a
// dot-suffix), the same port, and a path at or below base's path (a path boundary: "/app" covers
// "/app" and "/app/x", not "/apps"). base's scheme may be http or https; url must be https.
bool isSameSite(const String& url, const String& base);

// Whether url's host equals an entry of exactList or ends with "." and the entry, or url is of the
// site of an entry of prefixList (isSameSite); url must be https.
bool matchesSiteLists(const String& url, const std::vector<String>& exactList, const std::vector<String>& prefixList);

} // namespace ql
