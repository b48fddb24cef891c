#pragma once

#include <memory>
#include <string>

#include "stream/PackReader.h"
#include "files/IMount.h"

namespace ql {

// The entries of one pack file. Paths are made relative to the mount point and looked up in the pack's
// directory. A mount whose pack was refused has no reader and is not valid; the file system never mounts it.
class ArchiveMount : public IMount {
public:
    // Over an open stream (which stays with the caller; the reader shares its bytes). The name is the
    // pack's file stem.
    ArchiveMount(const StreamPtr& stream, const std::string& mountPoint, VirtualFileSystem* owner);
    ArchiveMount(Stream& stream, const std::string& mountPoint, VirtualFileSystem* owner);
    // Over the pack file at a path, opened with openStream.
    ArchiveMount(const char* packPath, const std::string& mountPoint, VirtualFileSystem* owner);
    ~ArchiveMount() override;

    bool isValid() const override { return reader_ && reader_->contents().data() != nullptr; }
    bool isArchive() const override { return true; }
    bool hasVersion() const override { return false; }
    std::string version() const override { return std::string(); }
    // appendPathNormalized(mountPoint, name) of every entry (whose name begins with the prefix) in name order.
    std::vector<std::string> list(const char* prefix) const override;
    // With a seen-set every entry is offered, whatever the prefix.
    void enumerate(const EnumerateCallback& callback, const char* prefix, SeenSet* seen) const override;
    bool exists(const char* path) const override;
    Stream* open(const char* path, unsigned mode) override;
    // The entries of a mounted pack do not change: kFile for an entry, else kNone.
    FolderIndex::Entry knownPresence(const std::string& path) override;

    // The pack file's path (the stream's path).
    const std::string& archivePath() const { return archivePath_; }
    PackReader* reader() const { return reader_.get(); }

private:
    std::string archivePath_;
    std::unique_ptr<PackReader> reader_;
};

} // namespace ql
