#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stream/Stream.h"
#include "core/DigestRecordStore.h"
#include "core/String.h"
#include "files/IMount.h"

// The one place through which the game opens, tests, lists and locates files by virtual path.
//
// Behind it stand mounts: a primary and a secondary default mount (the bundle's data folder and the
// documents folder), named folder mounts reached by archive paths ("caches:/a/b"), and one mount per
// opened pack file. A path either names a mount directly (an archive path) or is offered to the mounts:
// `open` asks the mount list from the last added to the first, then the secondary and the primary mount,
// then the plain file system.
//
// Reading, `open` keeps per path (as the caller wrote it) which mount serves it, while the folder indexes
// and the mounts stay the same. A file from a folder mount is opened after the change notices queued so far
// are taken (one system call), so whatever changed before the call began is seen, and it is opened inside
// the folder the mount's index holds open, or inside its own folder when that is held open (a few folders
// with more than one planned file, for opens that take the notices). A path opened more than once keeps
// its file open (a few per file system) and later opens take a duplicate of that descriptor for as long as
// no notice comes: no change in the watched folders means the path still names that file. Like the indexes, this does not see changes
// above a mount's folder (an enclosing folder renamed, its permissions changed, a file system mounted over it).
//
// Threads: one non-recursive mutex guards the mount list and the named-mount map; it is held while a
// listed mount is asked, so mounts and enumerate callbacks must not call back into an operation that takes
// it. The default-mount pointers, the listeners and the set of opened packs are changed only on the main
// thread (start-up and content update); `excludeSecondary` may be flipped at any time.

namespace ql {

class DirectoryMount;

// Told of mounts added to and removed from a file system.
class MountListener {
public:
    virtual ~MountListener() = default;
    virtual void onMounted(const char* mountPoint) = 0;
    virtual void onUnmounted(const char* mountPoint) = 0;
};

class VirtualFileSystem {
public:
    // The process-wide instance, created on first use; it also becomes the source of openStream.
    static VirtualFileSystem* instance();

    VirtualFileSystem();
    VirtualFileSystem(const VirtualFileSystem&) = delete;
    VirtualFileSystem& operator=(const VirtualFileSystem&) = delete;
    virtual ~VirtualFileSystem();

    // Set-up (the shell, at start-up).
    // Forgets the listeners, both default mounts, every listed mount and the opened packs (named mounts stay).
    void reset();
    void setPrimary(const std::string& directory);
    void setSecondary(const std::string& directory);
    // A folder mount under a key such as "caches:"; an existing key keeps its mount.
    void addNamedDirectory(const std::string& directory, const std::string& key);
    // Two folders seen as one under a key, the second over the first; an existing key keeps its mount.
    void addOverlay(const std::string& first, const std::string& second, const std::string& key);
    // A folder mount added to the mount list.
    void addDirectory(const std::string& directory, const std::string& name);
    void removeNamed(const std::string& key);

    // Hides the secondary mount and every pack mounted from it.
    std::atomic<bool> excludeSecondary{false};

    // Mounting. A mount of the same name as a listed one replaces it (and moves to the end).
    void mount(const std::shared_ptr<IMount>& mount);
    void addListener(MountListener* listener);
    void notifyMounted(const std::shared_ptr<IMount>& mount);
    void notifyUnmounted(const std::shared_ptr<IMount>& mount);
    template <class Function>
    void forEachListener(Function&& function) {
        for (MountListener* listener : listeners_) {
            function(listener);
        }
    }

    // Pack files. Each returns whether the pack was accepted and mounted; a refused pack changes nothing.
    bool mountArchiveAs(const StreamPtr& stream, const std::string& mountPoint);
    bool mountArchive(const StreamPtr& stream);
    bool mountArchiveStream(const StreamPtr& stream, const std::shared_ptr<IMount>& parent);
    // Checks the pack header; for an enciphered pack reads the key from the side file next to it (the
    // pack's path + kPackSideFileSuffix, a JSON object with the key and nonce as exactly 64 and 32
    // hexadecimal digits) and hands the key context to `keyReceiver` (the default key store when null);
    // then mountArchiveStream.
    bool openArchive(const StreamPtr& stream, DigestRecordStore* keyReceiver, const std::shared_ptr<IMount>& parent);
    // Opens and mounts every pack file (kPackExtension) of the primary and (unless excluded) the secondary mount.
    void mountArchivesInDefaults(DigestRecordStore* keyReceiver);
    // The same for the packs listed under an archive path.
    void mountArchivesUnder(const std::string& archivePath, DigestRecordStore* keyReceiver);
    // Forgets an opened pack and removes its mount (listeners are not told).
    void unmountArchive(const std::string& virtualPath);

    // Access.
    Stream* open(const char* path, unsigned mode);
    Stream* open(const std::string& path, unsigned mode) { return open(path.c_str(), mode); }
    StreamPtr openOwned(const char* path, unsigned mode) { return StreamPtr(open(path, mode)); }
    bool exists(const char* path);
    bool exists(const std::string& path) { return exists(path.c_str()); }
    // The real path behind a virtual path, or the path unchanged when no mount has it.
    std::string getRealPath(const std::string& path);
    std::shared_ptr<IMount> findArchive(const std::string& path);
    std::vector<std::string> list(const char* path);
    void enumerate(const IMount::EnumerateCallback& callback, const char* path);
    template <class Function>
    void forEachFile(Function&& function, const char* path) {
        enumerate([&](const std::string& real, const std::string& relative) { function(real, relative); }, path);
    }
    std::vector<std::string> listArchive(const std::string& archivePath);
    bool isArchiveOpened(const std::string& virtualPath);
    // The primary mount's mount point (empty without one).
    std::string workingDirectory() const;
    // Whether a pack mount of the list holds the path (folder and default mounts are not asked).
    bool anyMountHas(const char* path, bool skipSecondary);
    // The version of a default mount's manifest (secondary first unless excluded).
    std::string contentVersion() const;

    // Offers a path to one mount: relative paths go to mounts with an absolute mount point, relative to it.
    Stream* openInMount(IMount& mount, const std::string& path, unsigned mode);
    // The same; without `lookup`, the mount opens without first asking its index (openWithoutLookup).
    Stream* openInMount(IMount& mount, const std::string& path, unsigned mode, bool lookup);

    const std::shared_ptr<IMount>& primary() const { return primary_; }
    const std::shared_ptr<IMount>& secondary() const { return secondary_; }
    size_t mountCount() const;

private:
    // openInMount for a path whose presence in the mount is known (knownPresenceLocked): a file the index
    // saw opens through IMount::openKnownFile.
    Stream* openInMountKnown(IMount& mount, const std::string& path, unsigned mode, bool lookup,
                             FolderIndex::Entry known);
    // Whether a listed mount is hidden by excludeSecondary (call with the mutex held).
    bool skipped(const IMount& mount) const;
    // What each listed mount, then the secondary and the primary mount, holds at a normalised relative
    // path (IMount::knownPresence), remembered while no folder index changes and the mounts stay the same.
    // Call inside a FolderIndex::Scope with the mutex held; null when the path is not one it remembers.
    struct KnownPresence {
        std::vector<FolderIndex::Entry> entries; // each listed mount, then the secondary and the primary
        std::vector<uint32_t> readable;          // the listed mounts, last first, that may hold a file there
    };
    // `takeNotices`: take the queued change notices first (FolderIndex::changesSeen), else answer from those
    // taken so far (FolderIndex::changesNoticed).
    const KnownPresence* knownPresenceLocked(const std::string& path, bool takeNotices);
    // Forgets what knownPresenceLocked and the open plans remember when a folder index changed or the mounts
    // are no longer the same; `takeNotices` as above.
    void refreshPresenceLocked(bool takeNotices);
    // The forgetting itself, at the change count `changes`.
    void forgetPresenceLocked(uint64_t changes);

    // A descriptor closed with its holder, counted in `count` (the file system's heldFiles_).
    struct HeldFile {
        int fd = -1;
        size_t* count = nullptr;
        HeldFile() = default;
        HeldFile(HeldFile&& other) noexcept : fd(other.fd), count(other.count) { other.fd = -1; }
        HeldFile& operator=(HeldFile&& other) noexcept;
        HeldFile(const HeldFile&) = delete;
        HeldFile& operator=(const HeldFile&) = delete;
        ~HeldFile() { release(); }
        void release();
    };

    // How `open` serves a path for reading, worked out once from what the mounts hold there (the same order
    // as asking them in turn) and kept while that stays true. Keyed by the path as the caller wrote it.
    struct OpenPlan {
        enum class Kind : uint8_t {
            kAskMounts, // something the plan cannot settle: ask the mounts in turn
            kIndexed,   // a file a folder index saw: `directory` opens it
            kKnown,     // a file another mount (a pack) holds: `mount` opens it
            kPlain,     // no mount holds it: the plain file system
        };
        Kind kind = Kind::kAskMounts;
        bool excludedSecondary = false; // excludeSecondary when made
        bool takeNotices = false;       // a folder mount is passed over on the way to the file
        IMount* mount = nullptr;
        DirectoryMount* directory = nullptr;
        std::string normalized; // kKnown: the normalised path
        // kIndexed: the file below the mount's folder and its real path, in one block shared with the opens
        // that use it once the mutex is let go and with their streams (the stream's path), so that an open
        // copies no text.
        struct IndexedFile {
            std::string inside;
            std::string real;
        };
        std::shared_ptr<const IndexedFile> file;
        // kIndexed: the folder the file is opened in, held open, and where the file's path below it starts in
        // `inside`: the mount's folder as its index held it when the plan was made (it stays the folder the
        // index describes while the plan holds), or, for a plan that takes the notices, the file's own folder
        // when it is held (see heldFolderLocked), so that the kernel walks one name.
        std::shared_ptr<const FolderIndex::HeldFolder> folder;
        uint32_t nameAt = 0;
        // kIndexed, opened more than once: the file held open while no change notice comes, each open
        // served by a duplicate of it (see openPlannedLocked).
        HeldFile held;
        uint32_t opens = 0;
    };
    // The open plans by path as written: open addressing over a power-of-two array of (hash, plan) slots,
    // each plan in one block with its path after it, so that finding one reads one slot and that block.
    class OpenPlanTable {
    public:
        OpenPlanTable() = default;
        OpenPlanTable(const OpenPlanTable&) = delete;
        OpenPlanTable& operator=(const OpenPlanTable&) = delete;
        ~OpenPlanTable() { clear(); }
        static uint64_t hashOf(std::string_view path);
        OpenPlan* find(std::string_view path, uint64_t hash) const;
        // For a path the table does not hold.
        OpenPlan& insert(std::string_view path, uint64_t hash, OpenPlan plan);
        void clear();
        size_t size() const { return count_; }

    private:
        struct Block {
            OpenPlan plan;
            size_t length;
            const char* text() const { return reinterpret_cast<const char*>(this + 1); }
        };
        struct Slot {
            uint64_t hash = 0;
            Block* block = nullptr;
        };
        void grow();
        std::vector<Slot> slots_;
        size_t count_ = 0;
    };
    OpenPlan makeOpenPlanLocked(const char* path, bool exclude);
    // The folder `inside` below a folder mount's folder `root` (held open by its index), for plans that take
    // the change notices: held open from the second plan made in it on, for as long as the plans are
    // (at most kMaxHeldFolders at a time); null while it is not. `key` names it (its real path).
    std::shared_ptr<const FolderIndex::HeldFolder> heldFolderLocked(int root, std::string_view inside,
                                                                    std::string_view key);
    // The plan for `path` (`length` bytes, OpenPlanTable::hashOf `hash`), made when missing or made for
    // the other excludeSecondary. Call after refreshPresenceLocked.
    OpenPlan& openPlanLocked(const char* path, size_t length, uint64_t hash, bool exclude);
    // A file a folder index saw, to be opened once the mutex is let go: a duplicate of the file held open
    // (`file`), or else the planned file below the mount's folder, held open meanwhile (without a folder: by
    // its real path).
    struct IndexedOpen {
        int file = -1;
        std::shared_ptr<const OpenPlan::IndexedFile> planned; // null: nothing to open
        std::shared_ptr<const FolderIndex::HeldFolder> folder; // the plan's, held until the file is open
        uint32_t nameAt = 0;
        bool unchecked = false; // planned without taking the queued change notices (see openPlannedLocked)

        IndexedOpen() = default;
        IndexedOpen(const IndexedOpen&) = delete;
        IndexedOpen& operator=(const IndexedOpen&) = delete;
        ~IndexedOpen();
        // The stream, or null when there is nothing to open or the file is not there.
        Stream* open(unsigned mode);
    };
    // Serves a read through its plan. kPlain, or `kAskMounts` for whatever the plan could not open, is left
    // to the caller in `next`; a file an index saw is left in `indexed`, opened by the caller after the lock.
    Stream* openPlannedLocked(const char* path, size_t length, uint64_t hash, unsigned mode, OpenPlan::Kind& next,
                              IndexedOpen& indexed);
    // `open` asking every mount in turn.
    Stream* openAskingMounts(const char* path, unsigned mode);

    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<IMount>> mounts_;
    std::map<std::string, std::shared_ptr<IMount>> namedMounts_;
    std::vector<MountListener*> listeners_;
    std::set<std::string> openedArchives_;
    std::shared_ptr<IMount> primary_;
    std::shared_ptr<IMount> secondary_;
    // Changed with the mount list and the default mounts (guarded by the mutex, like what follows).
    uint64_t mountsVersion_ = 0;
    uint64_t presenceMountsVersion_ = ~uint64_t{0};
    uint64_t presenceIndexChanges_ = 0;
    uint64_t presenceGeneration_ = 0; // moved on by each forgetPresenceLocked
    const IMount* presencePrimary_ = nullptr;
    const IMount* presenceSecondary_ = nullptr;
    std::unordered_map<std::string, KnownPresence> presence_;
    size_t heldFiles_ = 0; // descriptors the open plans hold (at most kMaxHeldFiles); outlives them
    // The folders of planned files (see heldFolderLocked), forgotten with the plans.
    struct PlannedFolder {
        uint32_t plans = 0;
        std::shared_ptr<const FolderIndex::HeldFolder> held;
    };
    std::unordered_map<std::string, PlannedFolder, PathHash, std::equal_to<>> plannedFolders_;
    size_t heldFolders_ = 0;
    OpenPlanTable openPlans_;
};

// Whether a file exists: a pack mount holds the path (packs mounted from the secondary mount only when
// useDocuments is set), else the path resolved by the documents search order (useDocuments) or the
// writable root names a file or folder. An empty path writes a debug line and gives false.
bool fileExists(const String& path, bool useDocuments);
// VirtualFileSystem::instance()->exists(path).
bool fileExists(const char* path);
// fileExists(path, false); false is reported.
bool checkFileExistsReported(const String& path);
// A file or folder at the real path of a virtual path.
bool realFileExists(const char* path);
bool realFileExists(const std::string& path);
// createDirectory of the real path of a virtual folder path; the second form normalises it first.
void createDirectoryFor(const std::string& virtualPath);
void createDirectoryForNormalized(const std::string& virtualPath);
// Sets useDownloadedContent and the file system's excludeSecondary to the opposite value.
void setUseDownloadedContent(bool use);

// The 56-byte key context of a pack from its key and nonce texts: exactly 64 and 32 hexadecimal digits
// (either case) into bytes 0-31 and 32-47, bytes 48-55 zero. False, with the record zeroed, for any other text.
bool hexKeyRecord(const std::string& keyText, const std::string& nonceText, DigestRecordStore::Record& record);

} // namespace ql
