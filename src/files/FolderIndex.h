#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// What one real folder holds, learnt folder by folder as lookups reach them, so that asking a folder
// mount for a file it does not hold costs no system call.
//
// Freshness: every folder read is watched through the kernel's change notices (inotify). `find` first takes
// the notices queued since the last lookup (one system call for all indexes, however many) and forgets what
// an index knew of a changed tree, so a change finished before a lookup begins is always seen, whoever made
// it. A folder's changed permissions are notices too; a file's own metadata (mode, owner, times), which
// changes nothing the index answers, need not be (FolderIndex.cpp says why). `findNoticed` answers from
// the notices taken so far, without that system call: for callers that take the notices themselves
// (changesSeen) before relying on an answer a change could overturn. Folders that cannot be watched or
// read, symbolic links and other special entries give kUnknown: the caller then asks the file system as
// it would without an index.
//
// Threads: all indexes share one lock, taken once per Scope; lookups of any index may come from any thread.
class FolderIndex {
public:
    enum class Entry : uint8_t {
        kUnknown, // the index cannot tell; ask the file system
        kNone,    // nothing there
        kFile,    // a regular file
        kFolder,  // a folder
    };

    // `root`: the absolute real path of the folder.
    explicit FolderIndex(std::string root);
    FolderIndex(const FolderIndex&) = delete;
    FolderIndex& operator=(const FolderIndex&) = delete;
    ~FolderIndex();

    // What is at `relative`, a normalised path inside the folder ("" is the folder itself). Paths with
    // empty, "." or ".." components, or a leading or trailing '/', give kUnknown.
    Entry find(std::string_view relative);
    // The same, from the notices taken so far (see Freshness).
    Entry findNoticed(std::string_view relative);

    const std::string& root() const { return root_; }

    // The folder itself, opened (as a path handle) when its entries were last read; -1 before that or when
    // it could not be opened. While changesSeen() stays what it was at a lookup, it is the folder that
    // lookup described, so opening a file inside it spares the kernel the walk down to the folder. Use it
    // with the shared lock held (inside a Scope, after a lookup or changesSeen).
    int folderDescriptor() const { return folder_ ? folder_->fd : -1; }
    // The same descriptor, kept open for as long as the caller holds it (the index may close its own copy
    // meanwhile): to open a file below the folder after the lock is let go.
    struct HeldFolder {
        int fd = -1;
        explicit HeldFolder(int descriptor) : fd(descriptor) {}
        ~HeldFolder();
        HeldFolder(const HeldFolder&) = delete;
        HeldFolder& operator=(const HeldFolder&) = delete;
    };
    // Takes the shared lock for the current Scope (as a lookup does).
    std::shared_ptr<const HeldFolder> heldFolder() const;

    // Holds the shared lock and takes pending change notices once for every lookup made while it lives;
    // nested scopes on one thread are free. The lock and the notices are taken at the first lookup, so a
    // scope around work that turns out to need no lookup costs nothing.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Forgets everything the index knows (called with the shared lock held).
    void clearLocked();

    // Takes the shared lock for the current Scope (and the pending notices), then gives how many times
    // an index has forgotten what it knew: answers remembered from the indexes hold while it stays the same.
    static uint64_t changesSeen();
    // The same without taking the queued notices first: answers remembered hold as far as the notices taken
    // so far tell.
    static uint64_t changesNoticed();
    // changesNoticed without the shared lock, for a caller that only compares it with a count it kept (a
    // lookup made afterwards takes the lock itself and may find the count moved on meanwhile).
    static uint64_t changesNoticedUnlocked();
    // changesSeen without the shared lock when no notice is queued (one system call): true with the count
    // then; false when notices are queued or being taken, and the caller must call changesSeen.
    static bool changesSeenUnlocked(uint64_t& changes);

private:
    struct Node {
        std::string path;
        size_t hash = 0;
        Entry kind = Entry::kUnknown;
        bool listed = false;     // its entries are all in the table
        bool unlistable = false; // could not be watched or read: what lies below is unknown
    };

    Entry findLocked(std::string_view relative);
    int lookup(std::string_view path, size_t hash) const; // node index or -1
    int insert(std::string_view path, size_t hash, Entry kind);
    void grow();
    // Watches and reads the folder of node `index`; false when it could not.
    bool list(int index);

    std::string root_;
    std::vector<Node> nodes_;
    std::vector<uint32_t> slots_; // 0 empty, else node index + 1; a power of two in size
    std::vector<int> watches_;    // watch descriptors this index registered
    std::shared_ptr<const HeldFolder> folder_; // see folderDescriptor
};

} // namespace ql
