#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "stream/Stream.h"
#include "files/FolderIndex.h"

// A mount serves one part of the virtual name space for the VirtualFileSystem: a real folder
// (DirectoryMount), the entries of a pack file (ArchiveMount) or two mounts seen as one (ForwardingMount).
// Mounts are held by shared pointers. They have no lock of their own: the file system calls them under its
// mutex or from the main thread, and a mount never calls back into the file system's locking operations.

namespace ql {

class VirtualFileSystem;

class IMount {
public:
    // (real path, or for a pack the joined virtual path, of a file; its path relative to the enumerated place)
    using EnumerateCallback = std::function<void(const std::string& realPath, const std::string& relative)>;
    // Paths already reported during one VirtualFileSystem::enumerate; shared by all the mounts it asks.
    using SeenSet = std::unordered_set<std::string>;

    IMount(std::string mountPoint, std::string name, VirtualFileSystem* owner)
        : mountPoint_(std::move(mountPoint)), name_(std::move(name)), owner_(owner) {}
    IMount(const IMount&) = delete;
    IMount& operator=(const IMount&) = delete;
    virtual ~IMount() = default;

    virtual bool isValid() const = 0;
    virtual bool isArchive() const { return false; }
    virtual std::string name() const { return name_; }
    virtual bool hasVersion() const = 0;
    virtual std::string version() const = 0;
    virtual void refresh() {}
    // The files of the mount (full virtual or real paths), those beginning with the prefix when one is given.
    virtual std::vector<std::string> list(const char* prefix) const = 0;
    // Calls the callback once per file under `path` (everything for null or empty). With a seen-set, only
    // for paths not yet in it, adding each.
    virtual void enumerate(const EnumerateCallback& callback, const char* path, SeenSet* seen) const = 0;
    virtual bool exists(const char* path) const = 0;
    // What the mount holds at a normalised relative path, when it can tell without a system call and the
    // answer stays true until a folder index changes or the mount goes; kUnknown otherwise (the default).
    // A folder mount answers from the change notices taken so far (FolderIndex::changesNoticed): a change
    // made a moment ago counts only once its notice is taken (FolderIndex::changesSeen).
    virtual FolderIndex::Entry knownPresence(const std::string& /*path*/) { return FolderIndex::Entry::kUnknown; }
    // A new stream (owned by the caller) or null.
    virtual Stream* open(const char* path, unsigned mode) = 0;
    virtual StreamPtr openOwned(const char* path, unsigned mode) { return StreamPtr(open(path, mode)); }
    // open, without first asking an index the mount keeps: for the last place asked, where the index
    // could not spare the system call of a file that is there.
    virtual Stream* openWithoutLookup(const char* path, unsigned mode) { return open(path, mode); }
    // open, for a path whose knownPresence the caller has just been given as kFile (inside the same
    // FolderIndex::Scope): the mount may trust that and spare its own checks.
    virtual Stream* openKnownFile(const char* path, unsigned mode) { return openWithoutLookup(path, mode); }
    virtual const std::string& mountPoint() const { return mountPoint_; }
    virtual void flush() {}
    virtual void remove(const char* /*path*/) {}
    // appendPath(mountPoint, path) in the base.
    virtual std::string realPath(const std::string& path) const;
    virtual std::weak_ptr<IMount> parent() const { return parent_; }
    virtual void setParent(const std::shared_ptr<IMount>& parent) { parent_ = parent; }

    // relativePath(normalizePath(path), mountPoint).
    std::string mountRelativePath(const std::string& path) const;
    VirtualFileSystem* owner() const { return owner_; }

protected:
    std::string mountPoint_;
    std::string name_;
    VirtualFileSystem* owner_ = nullptr;
    std::weak_ptr<IMount> parent_;
};

} // namespace ql
