/*
 * Writes, marks, deletes and hashes files by their real paths. writeFileAtomically is the base for
 * safe replacement, and writeManifestText builds on it. Functions that take a bare documents name
 * first pass it through documentsPathOf, whose empty result means the name was refused or the
 * folder is unknown, and they stop there. Since a replaced file is a new file, a backup mark has
 * to be set after the write, not before it.
 */
#include "files/FileOperations.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <strings.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "stream/OpenStream.h"
#include "stream/PackReader.h"
#include "core/Log.h"
#include "core/PosixIo.h"
#include "files/FileTexts.h"
#include "files/Paths.h"
#include "files/StandardDirectories.h"

namespace ql {

namespace {

// mkstemp replaces the six X characters with a unique suffix. The pattern is joined to the
// target's own folder because rename cannot move a file across file systems.
constexpr const char* kTemporaryWritePattern = ".ql-write-XXXXXX";

// The error number is passed in, not read from errno here, because the cleanup before the report
// may have changed errno.
void reportWriteFailure(const char* what, const char* path, int error) {
    reportError(String::format("writing %s failed (%s): %s", path, what, std::strerror(error)).c_str(), false);
}

// The documents folder joined with a name that must stay inside it; empty when the name is unsafe or the
// folder is unknown.
std::string documentsPathOf(const char* name) {
    if (!name || !isSafeRelativeName(name)) {
        reportError(String::format("refused documents file name: %s", name ? name : "(null)").c_str(), false);
        return std::string();
    }
    String documents = getDocumentsDirectory();
    if (documents.isEmpty()) {
        debugLog("the documents folder is unknown");
        return std::string();
    }
    return std::string(documents.c_str()) + "/" + name;
}

} // namespace

// The target becomes the temporary file itself, so it carries mkstemp's owner-only permissions and
// none of the old file's mode or extended attributes.
bool writeFileAtomically(const char* path, const void* bytes, size_t length) {
    if (!path || !*path || (!bytes && length > 0)) {
        reportError("writeFileAtomically: no path or no bytes", false);
        return false;
    }
    const std::string target(path);
    std::string directory = directoryOf(target);
    std::string temporary = directory + kTemporaryWritePattern;
    // mkstemp edits the name in place, so temporary afterwards holds the real name that rename and
    // unlink need.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        reportWriteFailure("temporary file", path, errno);
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Stays null while all is well; otherwise it names the first step that failed, and later steps
    // don't overwrite it.
    const char* step = nullptr;
    int error = 0;
    // The flush must come before the rename: otherwise a crash could leave the target's name on a
    // file whose data never reached the disk.
    if (!writeAllToFd(fd, bytes, length)) {
        step = "write";
    } else if (::fsync(fd) != 0) {
        step = "flush";
    }
    // Saved before close, which could overwrite errno.
    if (step) {
        error = errno;
    }
    // close runs even after a failed write so that the descriptor is not leaked, but its own error
    // counts only when nothing failed earlier.
    if (::close(fd) != 0 && !step) {
        step = "close";
        error = errno;
    }
    if (!step && ::rename(temporary.c_str(), path) != 0) {
        step = "rename";
        error = errno;
    }
    if (step) {
        ::unlink(temporary.c_str());
        reportWriteFailure(step, path, error);
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void excludeFromBackup(const String& path) {
    if (path.isEmpty()) {
        return;
    }
    // Only the one file is touched, so this is safe on the download thread too.
    ::setxattr(path.c_str(), filetexts::kBackupAttributeName, filetexts::kBackupExcludedValue,
               std::strlen(filetexts::kBackupExcludedValue), 0);
}

bool isExcludedFromBackup(const String& path) {
    if (path.isEmpty()) {
        return false;
    }
    // Larger than the expected value, so a longer stored value either differs in length or makes
    // getxattr fail with -1. Neither equals expected, and memcmp then never looks at bytes that
    // were not filled in.
    char value[16];
    ssize_t length = ::getxattr(path.c_str(), filetexts::kBackupAttributeName, value, sizeof(value));
    const size_t expected = std::strlen(filetexts::kBackupExcludedValue);
    return length == static_cast<ssize_t>(expected) && std::memcmp(value, filetexts::kBackupExcludedValue, expected) == 0;
}

void clearDirectory(const String& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) {
        return;
    }
    std::string base(directory.c_str());
    while (struct dirent* entry = ::readdir(dir)) {
        // These two entries are the folder itself and its parent, not its contents.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        std::string path = base + "/" + entry->d_name;
        // remove acts as rmdir on a folder, which fails when the folder holds anything; that is
        // what keeps non-empty sub-folders.
        std::remove(path.c_str());
    }
    ::closedir(dir);
}

void clearTemporaryDirectory() {
    String temporary = getTemporaryDirectory();
    if (!temporary.isEmpty()) {
        clearDirectory(temporary);
    }
}

void removeDocumentsFile(const char* name) {
    std::string path = documentsPathOf(name);
    // An empty path has already been reported or logged by documentsPathOf, so nothing is added
    // here.
    if (path.empty() || !pathIsFileOrDirectory(path)) {
        return;
    }
    int result = std::remove(path.c_str());
    if (result != 0) {
        int error = errno;
        reportError(String::format("cannot remove documents file %s (%d): %s", name, result, std::strerror(error)).c_str(),
                    false);
    }
}

bool writeManifestText(const String& text) {
    String documents = getDocumentsDirectory();
    if (documents.isEmpty()) {
        reportError("cannot write the content manifest: the documents folder is unknown", false);
        return false;
    }
    std::string target = std::string(documents.c_str()) + "/" + filetexts::kContentManifestName;
    createDirectory(directoryOf(target));
    bool written = writeFileAtomically(target, text.c_str(), static_cast<size_t>(text.length()));
    // Runs whatever the outcome: after a failed write it marks the previous manifest, or does
    // nothing when there is none.
    excludeFromBackup(String(target.c_str()));
    return written;
}

std::string sha1Hex(const void* data, size_t length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    static const char* const kDigits = "0123456789abcdef";
    // An empty string signals a failed hash, since a successful one always gives 40 digits.
    if (EVP_Digest(data, length, digest, &digestLength, EVP_sha1(), nullptr) != 1) {
        return std::string();
    }
    std::string hex;
    hex.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        // High half first: the byte 0xa7 gives 'a' (167 >> 4 = 10) and then '7' (167 & 15 = 7).
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 15]);
    }
    return hex;
}

bool documentsFileHasDigest(const char* name, const char* digest) {
    if (!digest) {
        return false;
    }
    std::string path = documentsPathOf(name);
    if (path.empty() || !pathIsFileOrDirectory(path)) {
        return false;
    }
    StreamPtr stream(openPlainFile(0, path.c_str(), 0, 0));
    if (!Stream::isOpen(stream)) {
        return false;
    }
    const MappedBuffer& bytes = stream->contents();
    std::string hex = sha1Hex(bytes.data(), static_cast<size_t>(bytes.length()));
    // The empty check keeps a failed hash from matching an empty digest argument.
    return !hex.empty() && ::strcasecmp(hex.c_str(), digest) == 0;
}

} // namespace ql
