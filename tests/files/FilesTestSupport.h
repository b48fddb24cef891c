#pragma once

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "TestSupport.h"
#include "core/Log.h"
#include "files/StandardDirectories.h"
#include "stream/OpenStream.h"
#include "files/VirtualFileSystem.h"
#include "LogCapture.h"

namespace ql::test {

// The whole contents of a stream, which it takes and closes; "<none>" when it is null or not open.
inline std::string contentsOf(Stream* raw) {
    StreamPtr stream(raw);
    if (!Stream::isOpen(stream)) {
        return "<none>";
    }
    const MappedBuffer& bytes = stream->contents();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.length());
}


// Points every standard folder (and the temporary area) at a scratch folder for one test, and puts the
// path settings and the process-wide file system back afterwards.
class ScratchDirectories {
public:
    ScratchDirectories() {
        resources = scratch.file("content");
        documents = scratch.file("data/documents");
        secondary = scratch.file("data/secondary");
        caches = scratch.file("cache");
        temporaryBase = scratch.file("tmp");
        ::mkdir(resources.c_str(), 0700);
        ::mkdir(temporaryBase.c_str(), 0700);
        resetStandardDirectories();
        overrideStandardDirectory(StandardDirectoryKind::kResources, String(resources.c_str()));
        overrideStandardDirectory(StandardDirectoryKind::kDocuments, String(documents.c_str()));
        overrideStandardDirectory(StandardDirectoryKind::kSecondaryDocuments, String(secondary.c_str()));
        overrideStandardDirectory(StandardDirectoryKind::kCaches, String(caches.c_str()));
        const char* old = std::getenv("TMPDIR");
        hadTmpdir = old != nullptr;
        oldTmpdir = old ? old : "";
        ::setenv("TMPDIR", temporaryBase.c_str(), 1);
    }
    ~ScratchDirectories() {
        resetStandardDirectories();
        setWritableRoot(String());
        setContentSearchDirectoryPath(String());
        setUseDownloadedContentFlag(true);
        setRequireDocumentsManifest(false);
        VirtualFileSystem::instance()->reset();
        VirtualFileSystem::instance()->excludeSecondary = false;
        if (hadTmpdir) {
            ::setenv("TMPDIR", oldTmpdir.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    TempDir scratch;
    std::string resources, documents, secondary, caches, temporaryBase;

private:
    bool hadTmpdir = false;
    std::string oldTmpdir;
};

// Creates the parent folders and writes the file.
inline void putFile(const std::string& path, const std::string& bytes) {
    std::string partial;
    for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at) {
        ::mkdir(path.substr(0, at).c_str(), 0700);
    }
    writeFile(path, bytes);
}

// Whether the file system of an existing file takes user extended attributes (tmpfs on older kernels and
// some overlay set-ups do not); probed with an attribute of the test's own.
inline bool userAttributesSupported(const std::string& existingFile) {
    if (::setxattr(existingFile.c_str(), "user.ql-test-probe", "1", 1, 0) != 0) {
        return false;
    }
    ::removexattr(existingFile.c_str(), "user.ql-test-probe");
    return true;
}

} // namespace ql::test
