#include "files/DirectoryMount.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "stream/OpenStream.h"
#include "core/Log.h"
#include "stream/PackReader.h"
#include "files/DirectoryListing.h"
#include "files/FileTexts.h"
#include "files/Paths.h"
#include "files/StandardDirectories.h"

namespace ql {

namespace {

// Manifests larger than this are refused unread.
constexpr uint64_t kMaxManifestBytes = 16u << 20;

// A relative normalised path that climbs out of the folder it is relative to.
bool climbsOut(const std::string& normalized) {
    return normalized == ".." || normalized.compare(0, 3, "../") == 0;
}

} // namespace

bool MountManifest::containsKey(const char* key) const { return key && entries.count(key) != 0; }

std::string MountManifest::entryText(const char* key) const {
    if (!key) {
        return std::string();
    }
    auto it = entries.find(key);
    return it == entries.end() ? std::string() : it->second;
}

namespace {

ManifestTextReader& manifestTextReader() {
    static ManifestTextReader reader = nullptr;
    return reader;
}

} // namespace

void setManifestTextReader(ManifestTextReader reader) {
    manifestTextReader() = reader;
}

bool parseManifest(MountManifest& manifest, Stream* stream) {
    manifest.entries.clear();
    manifest.version.clear();
    manifest.text.clear();
    if (!stream || !stream->isOpen() || stream->size() > kMaxManifestBytes) {
        return false;
    }
    const ManifestTextReader reader = manifestTextReader();
    if (reader == nullptr) {
        reportError(filetexts::kNoManifestReader, true);
        return false;
    }
    const MappedBuffer& bytes = stream->contents();
    MountManifest read;
    read.flagged = manifest.flagged;
    if (!reader(read, reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(bytes.length()))) {
        return false;
    }
    manifest = std::move(read);
    return true;
}

DirectoryMount::DirectoryMount(const char* directory, VirtualFileSystem* owner, const char* name, int flag)
    : IMount(makeAbsolutePath(normalizedPath(directory ? directory : "")), name ? name : "", owner), flag_(flag),
      startDirectory_(currentDirectory()), folderFromStart_(relativePath(mountPoint_, startDirectory_)) {
    if (!mountPoint_.empty() && mountPoint_[0] == '/') {
        index_ = std::make_unique<FolderIndex>(mountPoint_);
    }
}

DirectoryMount::~DirectoryMount() = default;

bool DirectoryMount::answers(const char* path, std::string& normalized) const {
    normalized.assign(path ? path : "");
    normalizePath(normalized);
    if (isAbsolutePath(normalized)) {
        return pathIsWithin(normalized, mountPoint_);
    }
    return !climbsOut(normalized);
}

std::string_view DirectoryMount::insideFolder(const std::string& normalized) const {
    std::string_view inside(normalized);
    if (isAbsolutePath(normalized)) {
        // answers() put it inside the mount point.
        inside.remove_prefix(std::min(inside.size(), mountPoint_.size()));
    } else if (const std::string& rel = folderFromStart_; !rel.empty() && inside.compare(0, rel.size(), rel) == 0 &&
                                                          (inside.size() == rel.size() || rel.back() == '/' ||
                                                           inside[rel.size()] == '/')) {
        // realPath reads it from the start folder, where it names the mount's folder.
        inside.remove_prefix(rel.size());
    }
    if (!inside.empty() && inside.front() == '/') {
        inside.remove_prefix(1);
    }
    return inside;
}

FolderIndex::Entry DirectoryMount::lookup(const std::string& normalized) const {
    if (!index_) {
        return FolderIndex::Entry::kUnknown;
    }
    return index_->find(insideFolder(normalized));
}

bool DirectoryMount::locateIndexedFile(const std::string& path, std::string& inside, std::string& real) const {
    std::string p;
    if (!index_ || !answers(path.c_str(), p)) {
        return false;
    }
    inside.assign(insideFolder(p));
    real = realPath(p);
    return !inside.empty();
}

FolderIndex::Entry DirectoryMount::knownPresence(const std::string& path) {
    std::string p;
    if (!answers(path.c_str(), p)) {
        return FolderIndex::Entry::kNone;
    }
    return index_ ? index_->findNoticed(insideFolder(p)) : FolderIndex::Entry::kUnknown;
}

bool DirectoryMount::exists(const char* path) const {
    std::string p;
    if (!answers(path, p)) {
        return false;
    }
    switch (lookup(p)) {
    case FolderIndex::Entry::kNone:
        return false;
    case FolderIndex::Entry::kFile:
    case FolderIndex::Entry::kFolder:
        return true;
    case FolderIndex::Entry::kUnknown:
        break;
    }
    return pathIsFileOrDirectory(realPath(p));
}

Stream* DirectoryMount::open(const char* path, unsigned mode) {
    std::string p;
    if (!answers(path, p)) {
        return nullptr;
    }
    return openAnswered(p, mode, true, FolderIndex::Entry::kUnknown);
}

Stream* DirectoryMount::openWithoutLookup(const char* path, unsigned mode) {
    std::string p;
    if (!answers(path, p)) {
        return nullptr;
    }
    return openAnswered(p, mode, false, FolderIndex::Entry::kUnknown);
}

Stream* DirectoryMount::openKnownFile(const char* path, unsigned mode) {
    std::string p;
    if (!answers(path, p)) {
        return nullptr;
    }
    return openAnswered(p, mode, false, FolderIndex::Entry::kFile);
}

Stream* DirectoryMount::openAnswered(const std::string& p, unsigned mode, bool useIndex, FolderIndex::Entry known) {
    if (known == FolderIndex::Entry::kUnknown && useIndex) {
        known = lookup(p);
    }
    if (known == FolderIndex::Entry::kNone) {
        return nullptr;
    }
    std::string real = realPath(p);
    if (mode & StreamMode::kWrite) {
        // Opening for writing would create the file: only files that are there are opened.
        if (known == FolderIndex::Entry::kUnknown && !pathIsFileOrDirectory(real)) {
            return nullptr;
        }
        return openPlainFile(0, real.c_str(), mode, 0);
    }
    if (known == FolderIndex::Entry::kFolder) {
        return nullptr; // a folder has no bytes to serve
    }
    // A missing file (or a folder) gives a closed stream, which is no answer.
    Stream* stream = openPlainFile(0, real.c_str(), mode, 0);
    if (stream && !stream->isOpen()) {
        delete stream;
        return nullptr;
    }
    return stream;
}

std::shared_ptr<const FolderIndex::HeldFolder> DirectoryMount::indexedFolder() const {
    return index_ ? index_->heldFolder() : nullptr;
}

void DirectoryMount::remove(const char* path) {
    std::string p;
    if (!answers(path, p)) {
        return;
    }
    ::unlink(realPath(p).c_str());
}

std::string DirectoryMount::realPath(const std::string& path) const {
    if (isAbsolutePath(path)) {
        return path;
    }
    const std::string& rel = folderFromStart_;
    // A path that already names the mount's folder relative to the start folder (by whole components).
    const bool namesMountFolder = !rel.empty() && path.compare(0, rel.size(), rel) == 0 &&
                                  (path.size() == rel.size() || rel.back() == '/' || path[rel.size()] == '/');
    if (rel.empty() || namesMountFolder) {
        return appendPath(startDirectory_, path);
    }
    return makeAbsolutePath(appendPath(mountPoint_, path));
}

std::vector<std::string> DirectoryMount::list(const char* prefix) const {
    std::vector<std::string> all = listFilesRecursive(mountPoint_);
    if (!prefix || !*prefix) {
        return all;
    }
    std::string p = appendPathNormalized(mountPoint_, prefix);
    std::vector<std::string> selected;
    for (std::string& file : all) {
        if (file.compare(0, p.size(), p) == 0) {
            selected.push_back(std::move(file));
        }
    }
    return selected;
}

void DirectoryMount::enumerate(const EnumerateCallback& callback, const char* path, SeenSet* seen) const {
    if (path && *path) {
        std::string virtualDirectory = normalizedPath(path);
        if (!isAbsolutePath(virtualDirectory) && climbsOut(virtualDirectory)) {
            return;
        }
        walkDirectory(appendPathNormalized(mountPoint_, path), virtualDirectory, callback, seen);
    } else {
        walkDirectory(mountPoint_, std::string(), callback, seen);
    }
}

bool DirectoryMount::loadManifest() {
    if (!manifest_) {
        manifest_ = std::make_unique<MountManifest>();
    }
    StreamPtr stream = openOwned(filetexts::kMountManifestName, 0);
    if (!stream) {
        return false;
    }
    return parseManifest(*manifest_, stream.get());
}

void walkDirectory(const std::string& realDirectory, const std::string& virtualDirectory,
                   const IMount::EnumerateCallback& callback, IMount::SeenSet* seen) {
    DIR* dir = ::opendir(realDirectory.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> subdirectories;
    while (struct dirent* entry = ::readdir(dir)) {
        int kind = directoryEntryKind(realDirectory, entry->d_name, entry->d_type);
        if (kind == 8) {
            std::string real = appendPathNormalized(realDirectory, entry->d_name);
            std::string virtualPath = appendPathNormalized(virtualDirectory, entry->d_name);
            if (!seen) {
                callback(real, virtualPath);
            } else if (seen->insert(real).second) {
                callback(real, virtualPath);
            }
        } else if (kind == 4 && entry->d_name[0] != '.') {
            subdirectories.emplace_back(appendPath(realDirectory, entry->d_name),
                                        appendPath(virtualDirectory, entry->d_name));
        }
    }
    ::closedir(dir);
    for (const auto& [real, virtualPath] : subdirectories) {
        walkDirectory(real, virtualPath, callback, seen);
    }
}

} // namespace ql
