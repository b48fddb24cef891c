#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/String.h"

// The application package's information list as the shell knows it (texts and text lists by key; the
// Linux shell fills it at start-up), and the crash reporter's set-up from a launch or opened link.
// Main thread only.

namespace ql {

struct ApplicationInfo {
    std::map<std::string, std::string> texts;
    std::map<std::string, std::vector<std::string>> lists;
};

namespace app_info {
inline constexpr char kVersionKey[] = "version";            // the package's version text
inline constexpr char kUrlSchemesKey[] = "url_schemes";     // the link schemes the package answers
inline constexpr char kCrashReporterKey[] = "crash_reporter"; // the package's own reporter folder
inline constexpr char kCrashLinkHost[] = "crashreport";     // qlgame://crashreport/<Base64 folder name>
inline constexpr char kStoredReporterKey[] = "crash_reporter.address";
inline constexpr char kReportsFolder[] = "crash-reports";   // link-given folders live below it in the caches
inline constexpr size_t kMaxFolderName = 64;
} // namespace app_info

void setApplicationInfo(ApplicationInfo info);
const ApplicationInfo& applicationInfo();

// The package's version text ("" when the list has none).
String getInfoString();
// The text under a key of the list ("" when absent).
String getInfoString(const char* key);
// Whether the package's link schemes hold the value; false when the list has no schemes.
bool infoArrayContains(const String& value);

// Bytes of Base64 text; characters outside the alphabet (and padding) are skipped.
std::string decodeBase64Lenient(const std::string& text);

// The folder name a crash-report link carries: "" when the link is not one or its name is not a plain
// folder name.
std::string crashLinkFolderName(const std::string& url);

// From a link qlgame://crashreport/<Base64 of a folder name>: the name is kept (in the keychain, which
// stands in for the user defaults). Unless storeOnly, the crash reporter then starts into the folder of the
// link's name, else of the kept name, else the package's own folder; nothing without any. A name from a
// link is a plain folder name (letters, digits, '.', '_', '-'; no "..") placed below the caches folder's
// kReportsFolder, so a link never chooses where on the disk reports go. True when the reporter started.
bool configureCrashReporterFromUrl(const String& url, bool storeOnly);

// The game's start: a reporter already running (the folder the command line or a link chose) is kept;
// otherwise the reporter starts into the folder of the name an earlier crash-report link kept, else into
// the package's own folder; reporting stays off without either. True when reporting runs.
bool startCrashReporterAtLaunch();

} // namespace ql
