/*
 * Resolves the program's standard folders and turns virtual paths into real ones. The folder
 * queries go through getStandardDirectory, which under one mutex computes a kind from options and
 * environment, creates its folder where that applies, and keeps the answer for later calls. The
 * temporary folder is outside that cache and is made and checked at each call. Path mapping works
 * from a second shared object, the path settings, which has no lock, so its values must be in
 * place before other threads read them. resolveDocumentsPath joins the two halves: it tests
 * candidates on disk and falls back to the writable root.
 */
#include "files/StandardDirectories.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Log.h"
#include "files/FileTexts.h"

namespace ql {

namespace {

// Sizes the cache arrays and bounds the kind numbers accepted from callers, so it must stay one
// above the highest StandardDirectoryKind value (kCaches, 3).
constexpr unsigned kKindCount = 4;

// Guarded by mutex as a whole. A value counts only while its resolved flag is set; an override
// sets both flags, so the computing step is then skipped.
struct DirectoryCache {
    std::mutex mutex;
    String value[kKindCount];
    bool resolved[kKindCount] = {};
    // Read only by setResourceDirectoryOption, to keep a later option from undoing an override.
    bool overridden[kKindCount] = {};
    String resourceOption;
};

DirectoryCache& cache() {
    // A function-local static is built at the first call, and the language makes that construction
    // thread-safe, so the mutex inside exists before anyone locks it.
    static DirectoryCache instance;
    return instance;
}

struct PathSettings {
    String writableRoot;
    String contentSearchDirectory;
    String resourceFilePath;
    bool useDownloadedContent = true;
    bool requireDocumentsManifest = false;
    int startupSwitch = 0;
    bool startupFlag = true;
};

PathSettings& settings() {
    static PathSettings instance;
    return instance;
}

// An environment variable that holds an absolute path (relative values are ignored, as the base
// directory rules ask).
const char* absoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return (value && value[0] == '/') ? value : nullptr;
}

String executableDirectory() {
    char buffer[PATH_MAX];
    // readlink does not end the text with a zero, so one byte of the buffer is held back for the
    // terminator written below.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return String();
    }
    buffer[length] = '\0';
    char* slash = std::strrchr(buffer, '/');
    if (!slash) {
        return String();
    }
    *slash = '\0';
    return String(buffer);
}

// $variable, else $HOME/fallback; empty when neither is usable.
String baseDirectory(const char* variable, const char* fallback) {
    if (const char* value = absoluteEnvironmentPath(variable)) {
        return String(value);
    }
    if (const char* home = absoluteEnvironmentPath("HOME")) {
        return String(home) + fallback;
    }
    return String();
}

// The empty base is passed on as empty; joining it would give the bare program name, a path
// relative to the current folder.
String programFolderUnder(const String& base) {
    if (base.isEmpty()) {
        return String();
    }
    return joinPath(base, String(filetexts::kProgramName));
}

// Runs while getStandardDirectory holds the cache mutex, so it must not call back into the
// directory queries: the mutex is not recursive and the thread would block on itself. The option
// is passed in for the same reason, already read under the lock.
String computeKind(unsigned kind, const String& resourceOption) {
    switch (kind) {
    case StandardDirectoryKind::kResources: {
        if (!resourceOption.isEmpty()) {
            return resourceOption;
        }
        if (const char* value = std::getenv(filetexts::kContentDirEnvironment); value && *value) {
            return String(value);
        }
        String directory = executableDirectory();
        return directory + String::format(filetexts::kDataFolderFormat, filetexts::kDataFolderName);
    }
    case StandardDirectoryKind::kDocuments:
    // Both documents kinds share one base and differ only in the subfolder. With HOME=/home/u and
    // no usable XDG_DATA_HOME, the base is the program folder under /home/u/.local/share.
    case StandardDirectoryKind::kSecondaryDocuments: {
        String base = programFolderUnder(baseDirectory("XDG_DATA_HOME", "/.local/share"));
        if (base.isEmpty()) {
            return base;
        }
        return base + (kind == StandardDirectoryKind::kDocuments ? filetexts::kDocumentsSubfolder
                                                                 : filetexts::kSecondaryDocumentsSubfolder);
    }
    case StandardDirectoryKind::kCaches:
        return programFolderUnder(baseDirectory("XDG_CACHE_HOME", "/.cache"));
    default:
        return String();
    }
}

} // namespace

String getStandardDirectory(unsigned kind) {
    if (kind >= kKindCount) {
        return String();
    }
    DirectoryCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.resolved[kind]) {
        String value = computeKind(kind, c.resourceOption);
        // An empty result for the other kinds is not marked as resolved, so the next call looks at
        // the environment again. The resources folder is the program's own data and is never
        // created here.
        if (kind == StandardDirectoryKind::kResources || !value.isEmpty()) {
            c.value[kind] = value;
            c.resolved[kind] = true;
            if (kind != StandardDirectoryKind::kResources) {
                createDirectory(value);
            }
        }
    }
    return c.value[kind];
}

String getResourceDirectory() { return getStandardDirectory(StandardDirectoryKind::kResources); }
String getDocumentsDirectory() { return getStandardDirectory(StandardDirectoryKind::kDocuments); }
String getSecondaryDocumentsDirectory() { return getStandardDirectory(StandardDirectoryKind::kSecondaryDocuments); }
String getCachesDirectory() { return getStandardDirectory(StandardDirectoryKind::kCaches); }

String getTemporaryDirectory() {
    const char* base = absoluteEnvironmentPath("TMPDIR");
    // The user id in the name keeps users of a shared /tmp apart: user 1000 gets a folder ending
    // in "-1000". An existing folder is accepted at this step and checked below.
    String directory = String::format("%s/%s-%u", base ? base : "/tmp", filetexts::kProgramName,
                                      static_cast<unsigned>(::getuid()));
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        // Saved first, because building the message may itself change errno.
        int error = errno;
        reportError(String::format("cannot create the temporary folder %s: %s", directory.c_str(), std::strerror(error))
                        .c_str(),
                    false);
        return String();
    }
    // The folder is cleared by clearTemporaryDirectory: it must be ours and not a link placed by someone else.
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link fails the folder test even when it
    // points to a folder.
    if (::lstat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        reportError(String::format("the temporary folder %s is not a folder of this user", directory.c_str()).c_str(),
                    false);
        return String();
    }
    return directory;
}

void setResourceDirectoryOption(const String& directory) {
    DirectoryCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.resourceOption = directory;
    // Clearing the flag makes the next query compute the folder again with the new option. Under
    // an override the option is only stored, and takes effect once the override is lifted.
    if (!c.overridden[StandardDirectoryKind::kResources]) {
        c.resolved[StandardDirectoryKind::kResources] = false;
    }
}

void overrideStandardDirectory(unsigned kind, const String& directory) {
    if (kind >= kKindCount) {
        return;
    }
    DirectoryCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Lifting an override also drops the cached value, so the next query computes the kind afresh.
    if (directory.isEmpty()) {
        c.overridden[kind] = false;
        c.resolved[kind] = false;
        c.value[kind] = String();
        return;
    }
    c.overridden[kind] = true;
    c.resolved[kind] = true;
    c.value[kind] = directory;
    // Done while the lock is held, so that no other thread is handed the new path before the
    // attempt to create it.
    if (kind != StandardDirectoryKind::kResources) {
        createDirectory(directory);
    }
}

// Only the memory of the folders goes; those already made stay on disk. The path settings are not
// touched.
void resetStandardDirectories() {
    DirectoryCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (unsigned kind = 0; kind < kKindCount; ++kind) {
        c.value[kind] = String();
        c.resolved[kind] = false;
        c.overridden[kind] = false;
    }
    c.resourceOption = String();
}

void createDirectory(const std::string& path) {
    if (path.empty()) {
        return;
    }
    std::string partial;
    partial.reserve(path.size());
    size_t at = 0;
    // Each pass makes one longer prefix: "/a/b" gives an empty prefix (skipped), then "/a", then
    // "/a/b". Parents must come first, since mkdir makes one level only. Levels that exist already
    // make mkdir fail, which is harmless here. The position moves past the end after the last
    // piece, which ends the loop.
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        partial.assign(path, 0, slash);
        if (!partial.empty()) {
            ::mkdir(partial.c_str(), 0700);
        }
        at = slash + 1;
    }
}

void createDirectory(const String& path) { createDirectory(std::string(path.c_str(), static_cast<size_t>(path.length()))); }

String joinPath(const String& base, const String& path, char separator) {
    const char separatorText[2] = {separator, '\0'};
    // One separator on either side is enough to join directly: "a/" and "b", or "a" and "/b", both
    // give "a/b".
    if ((!base.isEmpty() && base.c_str()[base.length() - 1] == separator) ||
        (!path.isEmpty() && path.c_str()[0] == separator)) {
        return base + path;
    }
    if (!base.isEmpty()) {
        return base + separatorText + path;
    }
    return path;
}

// The order of the tests matters: a path already under the root is returned before the prefix and
// absolute tests, so resolving a result again does not put the root in front twice.
String resolveVirtualPath(const String& path) {
    const String& root = settings().writableRoot;
    if (path.startsWith(root)) {
        return path;
    }
    if (path.startsWith(filetexts::kPathPrefix)) {
        const char* bytes = path.c_str();
        int length = path.length();
        // The length is tested first so that memcmp does not read past the end of a short path.
        if (length >= static_cast<int>(filetexts::kSkippedPrefixLength) &&
            std::memcmp(bytes, filetexts::kSkippedPrefix, filetexts::kSkippedPrefixLength) == 0) {
            bytes += filetexts::kSkippedPrefixLength;
            length -= static_cast<int>(filetexts::kSkippedPrefixLength);
        }
        return joinPath(root, String(bytes, length));
    }
    if (!path.isEmpty() && (path.c_str()[0] == '/' || path.c_str()[0] == '\\')) {
        return path;
    }
    return joinPath(root, path);
}

String resolveVirtualPath(const char* path) { return resolveVirtualPath(String(path)); }

// Candidates are tried in order: the content search folder, then the documents folder and the
// program's own location, whose order depends on useDownloadedContent. The result may name
// something that does not exist, so callers still have to handle a failed open.
String resolveDocumentsPath(const String& path) {
    const PathSettings& s = settings();
    // The documents copy counts only where it exists and (when asked) its update finished.
    const auto documentsCandidate = [&]() -> String {
        const String documents = getDocumentsDirectory();
        String candidate = joinPath(documents, path);
        if (!pathIsFileOrDirectory(candidate)) {
            return String();
        }
        // The manifest is looked for in the documents folder itself, not beside the requested
        // file; without it every documents candidate is refused while the setting is on.
        if (s.requireDocumentsManifest &&
            !pathIsFileOrDirectory(joinPath(documents, String(filetexts::kContentManifestName)))) {
            return String();
        }
        return candidate;
    };
    if (!s.contentSearchDirectory.isEmpty()) {
        String candidate = joinPath(s.contentSearchDirectory, path);
        if (pathIsFileOrDirectory(candidate)) {
            return candidate;
        }
    }
    // Downloaded first: the documents directory before the application's own files; otherwise after them.
    if (s.useDownloadedContent) {
        if (String candidate = documentsCandidate(); !candidate.isEmpty()) {
            return candidate;
        }
    }
    String own = resolveVirtualPath(path);
    // With the switch off, the documents folder is still a last resort, asked only when the
    // program's own file is missing.
    if (!s.useDownloadedContent && !pathIsFileOrDirectory(own)) {
        if (String candidate = documentsCandidate(); !candidate.isEmpty()) {
            return candidate;
        }
    }
    return own; // nothing exists: the application's own location
}

String resolveDocumentsFile(const String& path) { return joinPath(getDocumentsDirectory(), path); }

// A null path is answered with false before stat is reached. Sockets, devices and pipes also give
// false although they exist.
bool pathIsFileOrDirectory(const char* path) {
    struct stat status {};
    if (!path || ::stat(path, &status) != 0) {
        return false;
    }
    return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
}

String resourcePathOf(const String& name) {
    return joinPath(joinPath(String(filetexts::kResourceFolder1), String(filetexts::kResourceFolder2)), name);
}

void setWritableRoot(const String& path) { settings().writableRoot = path; }
// The reference is to the shared setting itself, so a later setWritableRoot changes what a holder
// sees; copy it to keep the old value.
const String& getWritableRoot() { return settings().writableRoot; }
void setContentSearchDirectoryPath(const String& path) { settings().contentSearchDirectory = path; }
const String& getContentSearchDirectory() { return settings().contentSearchDirectory; }
void setResourceFilePath(const String& path) { settings().resourceFilePath = path; }
const String& getResourceFilePath() { return settings().resourceFilePath; }
void setUseDownloadedContentFlag(bool use) { settings().useDownloadedContent = use; }
bool useDownloadedContent() { return settings().useDownloadedContent; }
void setRequireDocumentsManifest(bool require) { settings().requireDocumentsManifest = require; }
bool requireDocumentsManifest() { return settings().requireDocumentsManifest; }

void setFileSystemStartupSwitch(int value) {
    settings().startupSwitch = value;
    // The two values are kept in step here: 0 gives true, and a nonzero value gives false.
    settings().startupFlag = !value;
}

int fileSystemStartupSwitch() { return settings().startupSwitch; }
bool fileSystemStartupFlag() { return settings().startupFlag; }

} // namespace ql
