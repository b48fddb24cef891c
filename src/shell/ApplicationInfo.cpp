/*
 * Keeps the package's information list in one shared object and starts the crash reporter from a
 * link, a stored name or that list. A link passes through crashLinkFolderName, which decodes and
 * checks the name; configureCrashReporterFromUrl stores it and picks the folder. The list has to
 * be set before the reporter is configured, or the package's own folder is not found.
 */
#include "shell/ApplicationInfo.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "files/StandardDirectories.h"
#include "port/keychain/Keychain.h"
#include "shell/CrashReportBridge.h"

namespace ql {

namespace {

ApplicationInfo& info() {
    static ApplicationInfo value;
    return value;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Without a slash in the allowed characters, and with "." and ".." refused, the name stays a
// single path component. A name of 64 characters passes, one of 65 does not.
bool isPlainFolderName(const std::string& name) {
    if (name.empty() || name.size() > app_info::kMaxFolderName || name == "." || name == "..") {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

} // namespace

std::string crashLinkFolderName(const std::string& url) {
    const size_t marker = url.find("://");
    if (marker == std::string::npos) {
        return std::string();
    }
    std::string rest = url.substr(marker + 3);
    const size_t end = rest.find_first_of("?#");
    if (end != std::string::npos) {
        rest.resize(end);
    }
    const size_t slash = rest.find('/');
    if (slash == std::string::npos || rest.substr(0, slash) != app_info::kCrashLinkHost) {
        return std::string();
    }
    const std::string component = rest.substr(slash + 1);
    // The encoded length is capped at 4 * 64 = 256 characters before decoding; the decoded name
    // still has to meet the 64 limit.
    if (component.empty() || component.find('/') != std::string::npos || component.size() > 4 * app_info::kMaxFolderName) {
        return std::string(); // exactly the root and one component, of a name's length
    }
    const std::string name = decodeBase64Lenient(component);
    if (!isPlainFolderName(name)) {
        debugLog("crash reporter: the link's folder name is refused");
        return std::string();
    }
    return name;
}

namespace {

// "" without a caches folder: a link's name is never placed anywhere else.
String linkFolder(const std::string& name) {
    const String caches = getCachesDirectory();
    if (caches.isEmpty()) {
        return String();
    }
    return caches + "/" + app_info::kReportsFolder + "/" + name.c_str();
}

} // namespace

void setApplicationInfo(ApplicationInfo value) { info() = std::move(value); }

const ApplicationInfo& applicationInfo() { return info(); }

String getInfoString() { return getInfoString(app_info::kVersionKey); }

String getInfoString(const char* key) {
    const auto it = info().texts.find(key);
    // An absent key and a key with an empty text look the same to the caller.
    return it != info().texts.end() ? String(it->second.c_str()) : String();
}

bool infoArrayContains(const String& value) {
    const auto it = info().lists.find(app_info::kUrlSchemesKey);
    if (it == info().lists.end()) {
        return false;
    }
    const std::string wanted = value.c_str();
    return std::find(it->second.begin(), it->second.end(), wanted) != it->second.end();
}

// Each character adds 6 bits, and a byte is taken from the top once 8 are waiting. "TWE=" gives 19
// and 22, so 12 bits yield 'M' and leave 4; the next value, 4, makes 10 bits and yields 'a'. The
// last 2 bits are dropped. Old high bits may shift out of the unsigned value, as the mask keeps
// only the current byte.
std::string decodeBase64Lenient(const std::string& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = base64Value(c);
        if (v < 0) {
            continue;
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

bool configureCrashReporterFromUrl(const String& url, bool storeOnly) {
    const std::string fromLink = crashLinkFolderName(url.c_str());
    if (!fromLink.empty()) {
        getKeychain().write(app_info::kStoredReporterKey, fromLink);
    }
    // False here means only that no reporter was started; a valid name from the link has already
    // been written to the keychain.
    if (storeOnly) {
        return false;
    }
    String address;
    std::string kept;
    // The link's name goes before the kept one, and a kept name is checked again before it becomes
    // part of a path.
    if (!fromLink.empty()) {
        address = linkFolder(fromLink);
    } else if (getKeychain().read(app_info::kStoredReporterKey, kept) && isPlainFolderName(kept)) {
        address = linkFolder(kept);
    } else {
        address = getInfoString(app_info::kCrashReporterKey);
    }
    // A link's name without a caches folder also ends here: there is no falling back to the
    // package's own folder.
    if (address.isEmpty()) {
        debugLog("crash reporter: no address, reporting stays off");
        return false;
    }
    if (!fromLink.empty() || !kept.empty()) {
        setCrashReporterTag(String("reporter_source"), String("link"));
        const String parent = getCachesDirectory() + "/" + app_info::kReportsFolder; // the link folder's parent
        createDirectory(parent);
    }
    if (!startCrashReporter(address, String("headless"))) {
        return false;
    }
    setCrashReporterTag(String("reporter"), String("started"));
    return true;
}

bool startCrashReporterAtLaunch() {
    if (isCrashReporterRunning()) {
        return true;
    }
    // An empty link yields no name, so the choice falls to the kept name and then to the package's
    // folder.
    return configureCrashReporterFromUrl(String(), false);
}

} // namespace ql
