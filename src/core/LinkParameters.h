#pragma once

#include <cstdint>

#include "core/String.h"

// Links that open the program (scheme://host/path?query) and the start parameter they carry.

namespace ql {

struct UrlParts {
    String scheme; // before "://" (empty when the text has none)
    String host;   // after it, up to the first '/', '?' or '#'
    String path;   // from that '/' up to '?' or '#'
    String query;  // after '?' up to '#'
};

inline constexpr const char kSchemeSeparator[] = "://";

// Splits a URL into its parts; a text without "://" has an empty scheme and starts with its host.
void splitUrl(const String& url, UrlParts& parts);
// The value of a parameter: the first place where `name` (written in lower case) and '=' stand in the
// text, compared ignoring ASCII case, up to the next '&' or the end, as written; the empty text when the
// name is not there.
String queryParameter(const String& url, const char* name);

// The number the program was started with (0 until set).
void setStartParameter(int32_t value);
int32_t getStartParameter();

// For a link of the program's own scheme: the decimal number of its start parameter (0 when it holds
// none), which also becomes the start parameter; -1 for any other link.
int32_t readLinkNumber(const String& url);

// The program's link scheme and the name of the start parameter in its links.
inline constexpr const char kLinkScheme[] = "qlclient";
inline constexpr const char kStartParameterName[] = "start";

} // namespace ql
