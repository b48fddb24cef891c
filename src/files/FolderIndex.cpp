#include "files/FolderIndex.h"

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace ql {

FolderIndex::HeldFolder::~HeldFolder() {
    if (fd >= 0) {
        ::close(fd);
    }
}

namespace {

// Changes that alter what a folder holds: entries made, removed or renamed, and the folder itself going.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_ONLYDIR;
// Changed permissions of a folder decide whether what lies below can be reached at all. A watch that asks for
// them hears of every entry's metadata, and the kernel then does extra work at each open and close of a file
// in that folder (it looks at the folder's watch each time). So a folder's permissions are watched through
// its parent, whose watch hears them as an entry's: only the index's own folder (nothing above it is
// watched) and folders holding folders ask for IN_ATTRIB, and files in the other folders open and close
// without that work. A file's own metadata does not change what the index answers.
constexpr uint32_t kWatchMaskWithEntryChanges = kWatchMask | IN_ATTRIB;

// The one change-notice queue of the process and who listens to each watch.
struct Watch {
    std::vector<FolderIndex*> listeners;
    // Some index needs the entries' metadata changes of this folder (see kWatchMaskWithEntryChanges): its
    // own folder, or one holding folders. Kept while the watch lives, whoever lists the folder later.
    bool entryChanges = false;
};
struct Watcher {
    std::mutex mutex;
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::unordered_map<int, Watch> byWatch;
    std::vector<FolderIndex*> all;
};

Watcher& watcher() {
    // Never destroyed: indexes owned by other process-wide objects may go after it at exit.
    static Watcher* shared = new Watcher;
    return *shared;
}

// Changed with the watcher's lock held; read without it by changesNoticedUnlocked and changesSeenUnlocked.
std::atomic<uint64_t> gChanges{0};
// Odd while a thread reads notices from the queue and clears the indexes they name (with the watcher's lock
// held), so that changesSeenUnlocked can tell an empty queue from one being emptied.
std::atomic<uint64_t> gDrains{0};

thread_local int tScopeDepth = 0;
thread_local bool tLocked = false;
thread_local bool tNoticesTaken = false; // the pending notices were taken since this scope took the lock

// Takes every queued notice and clears the indexes whose folders changed (lock held).
void drainLocked(Watcher& w) {
    if (w.fd < 0) {
        return;
    }
    int pending = 0;
    if (::ioctl(w.fd, FIONREAD, &pending) != 0 || pending <= 0) {
        return;
    }
    gDrains.fetch_add(1, std::memory_order_seq_cst);
    struct Done {
        ~Done() { gDrains.fetch_add(1, std::memory_order_seq_cst); }
    } done;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(w.fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        size_t at = 0;
        while (at + sizeof(inotify_event) <= static_cast<size_t>(got)) {
            inotify_event event;
            std::copy_n(buffer + at, sizeof event, reinterpret_cast<char*>(&event));
            at += sizeof(inotify_event) + event.len;
            if (event.mask & IN_Q_OVERFLOW) {
                for (FolderIndex* index : w.all) {
                    index->clearLocked();
                }
                continue;
            }
            auto it = w.byWatch.find(event.wd);
            if (it == w.byWatch.end()) {
                continue;
            }
            for (FolderIndex* index : it->second.listeners) {
                index->clearLocked();
            }
            if (event.mask & IN_IGNORED) {
                w.byWatch.erase(it); // the watch is gone with its folder
            }
        }
    }
}

void lockForLookup(bool takeNotices) {
    Watcher& w = watcher();
    if (!tLocked) {
        w.mutex.lock();
        tLocked = true;
        tNoticesTaken = false;
    }
    if (takeNotices && !tNoticesTaken) {
        drainLocked(w);
        tNoticesTaken = true;
    }
}

bool validRelative(std::string_view path) {
    if (path.empty()) {
        return true;
    }
    if (path.front() == '/' || path.back() == '/') {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

} // namespace

FolderIndex::Scope::Scope() { ++tScopeDepth; }

FolderIndex::Scope::~Scope() {
    if (--tScopeDepth == 0 && tLocked) {
        tLocked = false;
        watcher().mutex.unlock();
    }
}

FolderIndex::FolderIndex(std::string root) : root_(std::move(root)) {
    Watcher& w = watcher();
    const bool wasLocked = tLocked;
    if (!wasLocked) {
        w.mutex.lock();
    }
    w.all.push_back(this);
    if (!wasLocked) {
        w.mutex.unlock();
    }
}

FolderIndex::~FolderIndex() {
    Watcher& w = watcher();
    const bool wasLocked = tLocked;
    if (!wasLocked) {
        w.mutex.lock();
    }
    for (int wd : watches_) {
        auto it = w.byWatch.find(wd);
        if (it == w.byWatch.end()) {
            continue;
        }
        std::vector<FolderIndex*>& listeners = it->second.listeners;
        listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
        if (listeners.empty()) {
            ::inotify_rm_watch(w.fd, wd);
            w.byWatch.erase(it);
        }
    }
    w.all.erase(std::remove(w.all.begin(), w.all.end(), this), w.all.end());
    folder_.reset();
    if (!wasLocked) {
        w.mutex.unlock();
    }
}

uint64_t FolderIndex::changesSeen() {
    lockForLookup(true);
    return gChanges.load(std::memory_order_relaxed);
}

uint64_t FolderIndex::changesNoticed() {
    lockForLookup(false);
    return gChanges.load(std::memory_order_relaxed);
}

uint64_t FolderIndex::changesNoticedUnlocked() { return gChanges.load(std::memory_order_acquire); }

bool FolderIndex::changesSeenUnlocked(uint64_t& changes) {
    const Watcher& w = watcher();
    const uint64_t drains = gDrains.load(std::memory_order_seq_cst);
    if (drains & 1) {
        return false; // notices are being taken: their changes may not be counted yet
    }
    int pending = 0;
    if (w.fd >= 0 && (::ioctl(w.fd, FIONREAD, &pending) != 0 || pending > 0)) {
        return false;
    }
    // No notice queued: every one queued before the call was taken by a drain that had ended when `drains`
    // was read (its changes are counted), or by one that began since, which the second look at gDrains sees.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    changes = gChanges.load(std::memory_order_seq_cst);
    return gDrains.load(std::memory_order_seq_cst) == drains;
}

std::shared_ptr<const FolderIndex::HeldFolder> FolderIndex::heldFolder() const {
    Scope scope;
    lockForLookup(false);
    return folder_;
}

void FolderIndex::clearLocked() {
    gChanges.fetch_add(1, std::memory_order_release);
    nodes_.clear();
    std::fill(slots_.begin(), slots_.end(), 0u);
}

FolderIndex::Entry FolderIndex::find(std::string_view relative) {
    Scope scope;
    lockForLookup(true);
    return findLocked(relative);
}

FolderIndex::Entry FolderIndex::findNoticed(std::string_view relative) {
    Scope scope;
    lockForLookup(false);
    return findLocked(relative);
}

FolderIndex::Entry FolderIndex::findLocked(std::string_view relative) {
    if (!validRelative(relative)) {
        return Entry::kUnknown;
    }
    const size_t hash = hashOf(relative);
    // Each round either answers or reads one more folder on the way down to the path.
    for (size_t round = 0; round <= relative.size() + 1; ++round) {
        const int hit = lookup(relative, hash);
        if (hit >= 0) {
            const Node& node = nodes_[hit];
            return node.unlistable ? Entry::kUnknown : node.kind;
        }
        std::string_view above = relative;
        for (;;) {
            const size_t slash = above.rfind('/');
            above = slash == std::string_view::npos ? std::string_view() : above.substr(0, slash);
            int at = lookup(above, hashOf(above));
            if (at < 0) {
                if (!above.empty()) {
                    continue;
                }
                at = insert(above, hashOf(above), Entry::kFolder); // the folder itself, first read
                if (!list(at)) {
                    return Entry::kUnknown;
                }
                break;
            }
            const Node& node = nodes_[at];
            if (node.kind == Entry::kFile) {
                return Entry::kNone; // nothing lies inside a file
            }
            if (node.kind != Entry::kFolder || node.unlistable) {
                return Entry::kUnknown;
            }
            if (node.listed) {
                return Entry::kNone; // the next folder name on the way is not in it
            }
            if (!list(at)) {
                return Entry::kUnknown;
            }
            break;
        }
    }
    return Entry::kUnknown;
}

int FolderIndex::lookup(std::string_view path, size_t hash) const {
    if (slots_.empty()) {
        return -1;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots_[i];
        if (slot == 0) {
            return -1;
        }
        const Node& node = nodes_[slot - 1];
        if (node.hash == hash && node.path == path) {
            return static_cast<int>(slot - 1);
        }
    }
}

int FolderIndex::insert(std::string_view path, size_t hash, Entry kind) {
    if ((nodes_.size() + 1) * 2 > slots_.size()) {
        grow();
    }
    Node node;
    node.path.assign(path);
    node.hash = hash;
    node.kind = kind;
    nodes_.push_back(std::move(node));
    const uint32_t slot = static_cast<uint32_t>(nodes_.size());
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] != 0) {
        i = (i + 1) & mask;
    }
    slots_[i] = slot;
    return static_cast<int>(slot - 1);
}

void FolderIndex::grow() {
    const size_t size = std::max<size_t>(64, slots_.size() * 2);
    slots_.assign(size, 0u);
    const size_t mask = size - 1;
    for (size_t n = 0; n < nodes_.size(); ++n) {
        size_t i = nodes_[n].hash & mask;
        while (slots_[i] != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = static_cast<uint32_t>(n + 1);
    }
}

bool FolderIndex::list(int index) {
    const std::string folder = nodes_[index].path;
    std::string path = root_;
    if (!folder.empty()) {
        path += '/';
        path += folder;
    }
    Watcher& w = watcher();
    // Watched before it is read, so that no change between the two goes unnoticed. The index's own folder
    // asks for its permission changes at once; another folder's are heard by its parent's watch, and its
    // entries' are asked for below once it is seen to hold folders (those not listed yet are read as they
    // are when they are). IN_MASK_ADD: a watch that some index asked entry changes of keeps them.
    const bool own = folder.empty();
    const int wd = w.fd >= 0 ? ::inotify_add_watch(w.fd, path.c_str(),
                                                   own ? kWatchMaskWithEntryChanges | IN_MASK_ADD
                                                       : kWatchMask | IN_MASK_ADD)
                             : -1;
    if (wd < 0) {
        nodes_[index].unlistable = true;
        return false;
    }
    Watch* watch = &w.byWatch[wd];
    watch->entryChanges = watch->entryChanges || own;
    std::vector<FolderIndex*>& listeners = watch->listeners;
    if (std::find(listeners.begin(), listeners.end(), this) == listeners.end()) {
        listeners.push_back(this);
        watches_.push_back(wd);
    }
    if (folder.empty()) {
        // Opened after the watch is in place: while no notice clears the index, this is still the folder.
        const int folder = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        folder_ = folder >= 0 ? std::make_shared<const HeldFolder>(folder) : nullptr;
    }
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        nodes_[index].unlistable = true;
        return false;
    }
    std::string child;
    bool holdsFolders = false;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        Entry kind = Entry::kUnknown; // links and special files: the file system answers for them
        if (entry->d_type == DT_REG) {
            kind = Entry::kFile;
        } else if (entry->d_type == DT_DIR) {
            kind = Entry::kFolder;
        } else if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                kind = S_ISREG(status.st_mode) ? Entry::kFile : S_ISDIR(status.st_mode) ? Entry::kFolder : kind;
            }
        }
        holdsFolders = holdsFolders || kind == Entry::kFolder;
        child = folder;
        if (!child.empty()) {
            child += '/';
        }
        child += name;
        const size_t hash = hashOf(child);
        if (lookup(child, hash) < 0) {
            insert(child, hash, kind);
        }
    }
    ::closedir(dir);
    if (holdsFolders && !watch->entryChanges) {
        // Its folders' permission changes: heard before any of them is listed, which the caller does next.
        const int same = ::inotify_add_watch(w.fd, path.c_str(), kWatchMaskWithEntryChanges | IN_MASK_ADD);
        if (same != wd) {
            // The folder was replaced or removed while it was read (its notices will say so): what was read
            // may not be what is there now. A watch of the folder now there that no index listens to goes.
            if (same >= 0 && w.byWatch.find(same) == w.byWatch.end()) {
                ::inotify_rm_watch(w.fd, same);
            }
            nodes_[index].unlistable = true;
            return false;
        }
        watch->entryChanges = true;
    }
    nodes_[index].listed = true;
    return true;
}

} // namespace ql
