/*
 * Presents the entries of one pack as files below a mount point. The constructors differ only in
 * where the pack comes from; each leaves a PackReader, or none, that the other methods work on.
 * Listing joins the mount point to entry names, while lookup goes the other way, reducing a path
 * to an entry name before asking the reader.
 */
#include "files/ArchiveMount.h"

#include <cstring>

#include "files/FileTexts.h"
#include "files/Paths.h"

namespace ql {

ArchiveMount::ArchiveMount(Stream& stream, const std::string& mountPoint, VirtualFileSystem* owner)
    : IMount(mountPoint, fileStem(stream.path(), filetexts::kPackExtension), owner), archivePath_(stream.path()),
      reader_(PackReader::create(stream)) {}

// A null stream gives an empty name and an empty archive path; whether the mount is usable is told
// by isValid afterwards.
ArchiveMount::ArchiveMount(const StreamPtr& stream, const std::string& mountPoint, VirtualFileSystem* owner)
    : IMount(mountPoint, stream ? fileStem(stream->path(), filetexts::kPackExtension) : std::string(), owner),
      archivePath_(stream ? stream->path() : ""), reader_(PackReader::create(stream)) {}

ArchiveMount::ArchiveMount(const char* packPath, const std::string& mountPoint, VirtualFileSystem* owner)
    : IMount(mountPoint, fileStem(packPath ? packPath : "", filetexts::kPackExtension), owner),
      archivePath_(packPath ? packPath : ""), reader_(PackReader::openFile(packPath)) {}

ArchiveMount::~ArchiveMount() = default;

std::vector<std::string> ArchiveMount::list(const char* prefix) const {
    std::vector<std::string> out;
    if (!reader_) {
        return out;
    }
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    for (const PackEntry& entry : reader_->entries()) {
        // The prefix is compared with the name inside the pack, not with the joined path, so it
        // must not include the mount point. An entry shorter than the prefix does not match.
        if (prefixLength == 0 || entry.name.compare(0, prefixLength, prefix) == 0) {
            out.push_back(appendPathNormalized(mountPoint_, entry.name));
        }
    }
    return out;
}

void ArchiveMount::enumerate(const EnumerateCallback& callback, const char* prefix, SeenSet* seen) const {
    if (!reader_) {
        return;
    }
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    for (const PackEntry& entry : reader_->entries()) {
        if (seen) {
            std::string joined = appendPathNormalized(mountPoint_, entry.name);
            // The insert succeeds only for a path not yet in the set. When one set is passed
            // through several mounts, a path they share is reported by the first mount alone.
            if (seen->insert(joined).second) {
                callback(joined, entry.name);
            }
        } else if (prefixLength == 0 || entry.name.compare(0, prefixLength, prefix) == 0) {
            callback(appendPathNormalized(mountPoint_, entry.name), entry.name);
        }
    }
}

bool ArchiveMount::exists(const char* path) const {
    if (!isValid()) {
        return false;
    }
    // A null path is treated as an empty one.
    std::string rel = mountRelativePath(path ? path : "");
    return reader_->findEntry(rel) != nullptr;
}

FolderIndex::Entry ArchiveMount::knownPresence(const std::string& path) {
    return exists(path.c_str()) ? FolderIndex::Entry::kFile : FolderIndex::Entry::kNone;
}

Stream* ArchiveMount::open(const char* path, unsigned mode) {
    if (!isValid()) {
        return nullptr;
    }
    std::string rel = mountRelativePath(path ? path : "");
    return reader_->openEntry(rel.c_str(), mode);
}

} // namespace ql
