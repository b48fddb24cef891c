/*
 * Turns breadcrumbs, tags and captured messages into text files in one local folder, and writes a
 * last file when a fatal signal arrives. One process-wide state, guarded by its mutex, holds the
 * folder, the tags and the counters. Starting the reporter checks the folder, prepares the dump's
 * path and header, then installs the signal handlers. Setting a tag rebuilds that header, so the
 * handler has only ready bytes to write. Captures write a report while reporting runs, and leave a
 * breadcrumb whether it runs or not.
 */
#include "shell/CrashReportBridge.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/LoadingState.h"
#include "core/Log.h"
#include "port/crashreport/CrashReporter.h"

namespace ql {

namespace {

constexpr const char* kCategory = "startup";
constexpr int kStepLevel = 2;
// The limits on keys and values count bytes, not characters.
constexpr size_t kMaxKeyBytes = 32;
constexpr size_t kMaxValueBytes = 200;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

constexpr const char* kCodedTexts[15] = {
    "shell started",  "content loaded",     "session stopped",    "session running",  "logged in",
    "home data",      "home mode entered",  "first batch sent",   "connection lost",  "log-in refused",
    "server notice",  "connecting",         "session ended",      "alert shown",      "client stopping",
};
constexpr const char* kDefaultCodedText = "step";

// The signal handler reads the two dump buffers and the header length without the mutex, since the
// crashing thread may already hold it.
struct State {
    std::mutex mutex;
    bool running = false;
    std::string folder;
    std::map<std::string, std::string> tags;
    // Counts every capture, also those made while reporting is off or whose file could not be
    // written.
    int captured = 0;
    // Goes on counting over a close and a new start, so a later session of the same process does
    // not overwrite earlier reports in the same folder.
    int reportNumber = 0;
    // Prepared for the signal handler: the dump's path and the header with the tags.
    char dumpPath[4096] = {};
    // Room for a full set of tags: a line takes at most 4 + 32 + 1 + 200 + 1 = 238 bytes, so 32
    // tags need 7616.
    char dumpHeader[8192] = {};
    size_t dumpHeaderLength = 0;
    // The handlers found at installation, in the order of kFatalSignals, to be put back on
    // closing.
    struct sigaction previous[std::size(kFatalSignals)] = {};
    bool handlersInstalled = false;
};

State& state() {
    static State* s = new State(); // never destroyed: a late signal may still read it
    return *s;
}

// Gives at most maxBytes bytes and no control characters below 0x20. A line break becomes a space,
// because tags and messages each fill one line of a report.
std::string cut(const String& text, size_t maxBytes) {
    std::string out(text.c_str(), static_cast<size_t>(text.length()));
    if (out.size() > maxBytes) {
        size_t end = maxBytes;
        // out[end] is the first byte to be dropped; while it continues a character, the cut moves
        // back to that character's start. With a limit of 32 and a three-byte character at bytes
        // 30 to 32, end goes from 32 to 30.
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) {
            --end; // not inside a UTF-8 character
        }
        out.resize(end);
    }
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    return out;
}

// The header lines: tags, one per line. Called with the mutex held.
std::string headerText(const State& s) {
    std::string out;
    for (const auto& [key, value] : s.tags) {
        out += "tag " + key + "=" + value + "\n";
    }
    return out;
}

// Call with the mutex held and after each change of the tags, or a crash dump would show the old
// ones.
void prepareDump(State& s) {
    const std::string header = headerText(s);
    const size_t n = std::min(header.size(), sizeof s.dumpHeader - 1);
    std::memcpy(s.dumpHeader, header.data(), n);
    s.dumpHeader[n] = '\0';
    s.dumpHeaderLength = n;
}

// Uses nothing but write(2), so the signal handler can call it too. A short write goes on with the
// rest, an interrupted one is tried again, and zero bytes to write count as success.
bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t wrote = ::write(fd, data, n);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        data += wrote;
        n -= static_cast<size_t>(wrote);
    }
    return true;
}

// Opens, writes and closes with plain system calls. If the dump cannot be opened, the process
// still ends by the signal: the one raised at the end stays blocked until this handler returns,
// then takes the default action.
void onFatalSignal(int signal) {
    State& s = state();
    const int fd = ::open(s.dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const char* name = signal == SIGSEGV ? "SIGSEGV" : signal == SIGBUS ? "SIGBUS" : signal == SIGFPE ? "SIGFPE"
                           : signal == SIGILL ? "SIGILL" : "SIGABRT";
        writeAll(fd, "crash ", 6);
        writeAll(fd, name, std::strlen(name));
        writeAll(fd, "\n", 1);
        writeAll(fd, s.dumpHeader, s.dumpHeaderLength);
        getCrashReporter().writeBreadcrumbs(fd);
        ::close(fd);
    }
    // The default action (a core dump or the end of the process) follows.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandlers(State& s) {
    // A second installation would save onFatalSignal itself as the previous handler, and closing
    // could then no longer restore the real one.
    if (s.handlersInstalled) {
        return;
    }
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction action = {};
        action.sa_handler = &onFatalSignal;
        sigemptyset(&action.sa_mask);
        // The default action is back as soon as the handler is entered, so a fault of the same
        // kind inside it ends the process instead of looping.
        action.sa_flags = SA_RESETHAND;
        ::sigaction(kFatalSignals[i], &action, &s.previous[i]);
    }
    s.handlersInstalled = true;
}

void removeHandlers(State& s) {
    if (!s.handlersInstalled) {
        return;
    }
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        ::sigaction(kFatalSignals[i], &s.previous[i], nullptr);
    }
    s.handlersInstalled = false;
}

// A local folder from the address, or empty.
std::string folderOf(const String& address) {
    std::string text(address.c_str(), static_cast<size_t>(address.length()));
    constexpr const char* kFileScheme = "file://";
    if (text.rfind(kFileScheme, 0) == 0) {
        text = text.substr(std::strlen(kFileScheme));
    } else if (text.find("://") != std::string::npos) {
        return std::string();
    }
    // A NUL inside the text would end the path early in the system calls, which would then use
    // another folder than the one given.
    if (text.empty() || text.find('\0') != std::string::npos) {
        return std::string();
    }
    // The size test keeps "/" itself from becoming empty.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Call with the mutex held. Files are named by kind, process and number, such as
// "event-4321-1.txt"; all kinds share the one counter, so an exception after that gets number 2.
std::string writeReport(State& s, const char* kind, const std::string& message, int level) {
    const std::string path = s.folder + "/" + kind + "-" + std::to_string(::getpid()) + "-" +
                             std::to_string(++s.reportNumber) + ".txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        reportError(String::format("crash reporter: cannot write %s (%s)", path.c_str(), std::strerror(errno)).c_str(),
                    false);
        return std::string();
    }
    const std::string head = std::string(kind) + " level " + std::to_string(level) + "\nmessage " + message + "\n" +
                             headerText(s);
    // A failed write gives an empty path, though the file may already exist with part of its text.
    const bool ok = writeAll(fd, head.data(), head.size()) && getCrashReporter().writeBreadcrumbs(fd);
    ::close(fd);
    return ok ? path : std::string();
}

// Levels outside the range move to its nearest end: 7 becomes 5 and -1 becomes 0.
std::string capture(const char* kind, const String& text, int level) {
    level = std::clamp(level, 0, 5);
    const std::string message = cut(text, 2000);
    State& s = state();
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.captured;
        if (s.running) {
            path = writeReport(s, kind, message, level);
        }
    }
    // Added after the report is written, so a report shows the steps that led up to it and not its
    // own message again.
    addBreadcrumb(String(message.c_str()), String(kind), level);
    return path;
}

} // namespace

// Each check comes before the state is touched, so a refused start leaves a running session as it
// was. Tags set before the start are kept.
bool startCrashReporter(const String& address, const String& environment) {
    State& s = state();
    const std::string folder = folderOf(address);
    if (folder.empty()) {
        reportError(String::format("crash reporter: %s is not a local folder; reporting stays off", address.c_str()).c_str(),
                    false);
        return false;
    }
    // Makes only the last folder of the path; its parents must exist. EEXIST also covers a plain
    // file of that name, which the check below refuses.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reportError(String::format("crash reporter: cannot make %s (%s)", folder.c_str(), std::strerror(errno)).c_str(),
                    false);
        return false;
    }
    struct stat info = {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reportError(String::format("crash reporter: %s is not a folder", folder.c_str()).c_str(), false);
        return false;
    }
    const std::string dump = folder + "/crash-" + std::to_string(::getpid()) + ".txt";
    if (dump.size() >= sizeof s.dumpPath) {
        reportError("crash reporter: the folder's path is too long", false);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.folder = folder;
        // Copies the ending NUL too; the path must be complete before the handlers that open it
        // are installed.
        std::memcpy(s.dumpPath, dump.c_str(), dump.size() + 1);
        s.running = true;
        s.tags["environment"] = cut(environment, kMaxValueBytes);
        prepareDump(s);
        installHandlers(s);
    }
    debugLog(("crash reporter: reports go to " + folder).c_str());
    return true;
}

void closeCrashReporter() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The handlers go first, while the dump's path is still valid.
    removeHandlers(s);
    s.running = false;
    s.folder.clear();
    s.dumpPath[0] = '\0';
    s.tags.clear(); // the next start is a new session: no tag of this one takes a place there
}

bool isCrashReporterRunning() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.running;
}

std::string crashReportFolder() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.folder;
}

// Works while reporting is off as well. Keys that agree in their first 32 bytes name the same tag.
void setCrashReporterTag(const String& key, const String& value) {
    std::string k = cut(key, kMaxKeyBytes);
    if (k.empty()) {
        reportError("crash reporter: a tag without a key", false);
        return;
    }
    // Keeps the first "=" of a tag line as the end of the key: "a b=c" is stored as "a_b_c".
    // Values may hold either character.
    for (char& c : k) {
        if (c == '=' || c == ' ') {
            c = '_';
        }
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The limit stops new keys only; a known key can still change its value when the set is full.
    if (s.tags.find(k) == s.tags.end() && s.tags.size() >= static_cast<size_t>(kMaxCrashReporterTags)) {
        reportError("crash reporter: too many tags, one dropped", false);
        return;
    }
    s.tags[k] = cut(value, kMaxValueBytes);
    prepareDump(s);
}

// Codes count from 1 and the table from 0: code 1 reads entry 0, and 0 or 16 gives "step".
const char* codedBreadcrumbText(int code) {
    return code >= 1 && code <= 15 ? kCodedTexts[code - 1] : kDefaultCodedText;
}

void addCodedBreadcrumb(int code) {
    addBreadcrumb(String::format("step: %s", codedBreadcrumbText(code)), String(kCategory), kStepLevel);
}

void addCodedBreadcrumbForState(const LoadingState& loading) {
    addCodedBreadcrumb(loading.state == LoadingState::kStopped ? 3 : 4);
}

void addStateBreadcrumb(LoadingState& loading, int value) {
    addBreadcrumb(String("loading state changes"), String(kCategory), kStepLevel);
    addBreadcrumb(String::format("loading state %d", value), String(kCategory), kStepLevel);
    loading.state = value;
}

std::string captureMessageEvent(const String& message, int level) { return capture("event", message, level); }

std::string captureExceptionWithReason(const String& reason) { return capture("exception", reason, 5); }

int capturedEventCount() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.captured;
}

std::string reportCrashEventA(const String& text) {
    return capture("event", String(kCrashEventPrefix) + text, 1);
}

std::string reportCrashEventB(const String& text) {
    return capture("event", String(kCrashEventPrefix) + text, 2);
}

} // namespace ql
