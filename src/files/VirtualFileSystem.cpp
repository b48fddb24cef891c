/*
 * Answers opens, existence checks, listings and real-path questions by asking a stack of mounts. A
 * read asks the listed mounts from the newest back, then the secondary folder, the primary one and
 * last the plain file system. Reads first go through a remembered plan for the path text, dropped
 * when the mounts or the folder indexes change; writes, and reads that no plan settles, ask the
 * mounts in turn. mutex_ guards the mount lists and the remembered tables. Packs join the stack
 * once their stream is open and a key they need has been read from a side file.
 */
#include "files/VirtualFileSystem.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unordered_set>

#include "stream/OpenStream.h"
#include "stream/PackReader.h"
#include "core/Log.h"
#include "core/Utf8.h"
#include "files/ArchiveMount.h"
#include "files/DirectoryMount.h"
#include "files/FileTexts.h"
#include "files/FolderIndex.h"
#include "files/ForwardingMount.h"
#include "files/Paths.h"
#include "files/StandardDirectories.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace {

// Side files larger than this are refused unread.
constexpr uint64_t kMaxSideFileBytes = 64u * 1024;

// openStream's way into the process-wide file system.
class VirtualFileSystemSource final : public IStreamSource {
public:
    Stream* openVirtual(const char* path, unsigned mode) override { return VirtualFileSystem::instance()->open(path, mode); }
    std::string realPathOf(const char* path) override {
        return VirtualFileSystem::instance()->getRealPath(path ? path : "");
    }
};

// Registered by address with setStreamSource, so it needs static storage. It keeps no state: each
// call looks up the process-wide instance again.
VirtualFileSystemSource gSource;
// Lets the destructor tell the process-wide object from any other VirtualFileSystem; destroying
// another one leaves the stream source registered.
VirtualFileSystem* gInstance = nullptr;

// The length test comes first because text.size() - n would wrap around for a text shorter than
// the suffix.
bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}


// Turns an exact number of hex digits into digits / 2 bytes, so digits must be even and out must
// have room for half of it. "3f" becomes (3 << 4) | 15 = 63. Bytes written before a bad digit stay
// in out; the caller has to clear them.
bool decodeHex(const std::string& text, size_t digits, uint8_t* out) {
    if (text.size() != digits) {
        return false;
    }
    for (size_t i = 0; i < digits; i += 2) {
        int high = parseHexDigit(static_cast<unsigned char>(text[i]));
        int low = parseHexDigit(static_cast<unsigned char>(text[i + 1]));
        if (high < 0 || low < 0) {
            return false;
        }
        out[i / 2] = static_cast<uint8_t>((high << 4) | low);
    }
    return true;
}

} // namespace

// Lays the key bytes first and the nonce bytes directly behind them, at offset kSideFileKeyDigits
// / 2. The nonce is decoded only once the key was accepted. On failure the record is all zeros, so
// a half-filled one never reaches the caller.
bool hexKeyRecord(const std::string& keyText, const std::string& nonceText, DigestRecordStore::Record& record) {
    record.fill(0);
    if (!decodeHex(keyText, filetexts::kSideFileKeyDigits, record.data()) ||
        !decodeHex(nonceText, filetexts::kSideFileNonceDigits, record.data() + filetexts::kSideFileKeyDigits / 2)) {
        record.fill(0);
        return false;
    }
    return true;
}

// The function-local static is built once even when threads make the first call together.
// Registering the stream source is part of that construction, so it happens exactly once, and with
// an object that already exists.
VirtualFileSystem* VirtualFileSystem::instance() {
    static std::unique_ptr<VirtualFileSystem> instance = [] {
        auto created = std::make_unique<VirtualFileSystem>();
        gInstance = created.get();
        setStreamSource(&gSource);
        return created;
    }();
    return instance.get();
}

VirtualFileSystem::VirtualFileSystem() = default;

VirtualFileSystem::~VirtualFileSystem() {
    if (gInstance == this) {
        // The process-wide instance goes at exit: later opens fall back to plain files.
        setStreamSource(nullptr);
        gInstance = nullptr;
    }
}

// Empties the listeners, both standard folders, the listed mounts and the record of opened packs;
// the named mounts stay. The remembered plans are not cleared here: the raised version makes the
// next refreshPresenceLocked drop them before they are used.
void VirtualFileSystem::reset() {
    listeners_.clear();
    primary_.reset();
    secondary_.reset();
    // Takes the mounts out under the lock but lets them go at the end of the function, so their
    // destructors do not run while mutex_ is held.
    std::vector<std::shared_ptr<IMount>> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(mounts_);
        ++mountsVersion_;
    }
    openedArchives_.clear();
}

void VirtualFileSystem::setPrimary(const std::string& directory) {
    // The folder that is the primary mount already keeps its mount, and with it what its index and the open
    // plans know (the change notices keep both current): a data set loaded again from its folder. A mount
    // made in another working folder is made again (it answers paths relative to the folder it began in).
    const auto* kept = dynamic_cast<const DirectoryMount*>(primary_.get());
    if (kept != nullptr && isAbsolutePath(directory) &&
        kept->mountPoint() == makeAbsolutePath(normalizedPath(directory)) &&
        kept->startDirectory() == currentDirectory()) {
        return;
    }
    primary_ = std::make_shared<DirectoryMount>(directory.c_str(), this, filetexts::kPrimaryMountName, 1);
    std::lock_guard<std::mutex> lock(mutex_);
    // Comparing the primary pointer is not enough to notice the change: a new mount may be
    // allocated at the address of the one just freed. The version makes the two differ.
    ++mountsVersion_;
}

void VirtualFileSystem::setSecondary(const std::string& directory) {
    secondary_ = std::make_shared<DirectoryMount>(directory.c_str(), this, filetexts::kSecondaryMountName, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    ++mountsVersion_;
}

// emplace keeps a mount already filed under the key, so a second call with the same key has no
// effect until removeNamed. Named mounts are reached through findArchive alone and are not part of
// the stack, which is why mountsVersion_ stays as it is.
void VirtualFileSystem::addNamedDirectory(const std::string& directory, const std::string& key) {
    auto mount = std::make_shared<DirectoryMount>(directory.c_str(), this, key.c_str(), 0);
    std::lock_guard<std::mutex> lock(mutex_);
    namedMounts_.emplace(key, std::move(mount));
}

// Files the two folders as one mount, so findArchive hands out the pair and not either folder. As
// with addNamedDirectory, a key that is taken keeps its mount.
void VirtualFileSystem::addOverlay(const std::string& first, const std::string& second, const std::string& key) {
    auto a = std::make_shared<DirectoryMount>(first.c_str(), this, key.c_str(), 0);
    auto b = std::make_shared<DirectoryMount>(second.c_str(), this, key.c_str(), 0);
    auto overlay = std::make_shared<ForwardingMount>(std::move(a), std::move(b));
    std::lock_guard<std::mutex> lock(mutex_);
    namedMounts_.emplace(key, std::move(overlay));
}

void VirtualFileSystem::addDirectory(const std::string& directory, const std::string& name) {
    mount(std::make_shared<DirectoryMount>(directory.c_str(), this, name.c_str(), 0));
}

void VirtualFileSystem::removeNamed(const std::string& key) {
    // Declared before the lock and so destroyed after it: if this was the last owner, the mount is
    // destroyed with mutex_ free again.
    std::shared_ptr<IMount> released;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = namedMounts_.find(key);
    if (it != namedMounts_.end()) {
        released = std::move(it->second);
        namedMounts_.erase(it);
    }
}

// Mount names are unique in the list. A mount of the same name is taken out and the new one goes
// to the end, where opens look first: with A, B, C listed, mounting another A gives B, C, A, and A
// is now asked before C.
void VirtualFileSystem::mount(const std::shared_ptr<IMount>& mount) {
    if (!mount) {
        return;
    }
    std::shared_ptr<IMount> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string name = mount->name();
        for (auto it = mounts_.begin(); it != mounts_.end(); ++it) {
            if ((*it)->name() == name) {
                replaced = std::move(*it);
                mounts_.erase(it);
                break;
            }
        }
        mounts_.push_back(mount);
        ++mountsVersion_;
    }
    // Called with the lock released, since mutex_ is not recursive: a listener that calls back
    // into exists or open would otherwise block on itself.
    notifyMounted(mount);
}

void VirtualFileSystem::addListener(MountListener* listener) { listeners_.push_back(listener); }

// The text given to a listener belongs to the local copy and is valid only during the call; a
// listener that needs it later must copy it.
void VirtualFileSystem::notifyMounted(const std::shared_ptr<IMount>& mount) {
    const std::string point = mount->mountPoint();
    forEachListener([&](MountListener* listener) { listener->onMounted(point.c_str()); });
}

void VirtualFileSystem::notifyUnmounted(const std::shared_ptr<IMount>& mount) {
    const std::string point = mount->mountPoint();
    forEachListener([&](MountListener* listener) { listener->onUnmounted(point.c_str()); });
}

// A pack is tied to the secondary folder through its parent mount, so excluding that folder also
// leaves out the packs mounted from it. The parent is held weakly and must be locked to be
// compared.
bool VirtualFileSystem::skipped(const IMount& mount) const {
    return excludeSecondary.load(std::memory_order_relaxed) && mount.parent().lock() == secondary_;
}

namespace {

// Remembered paths (presence and open plans) are kept to this many each; a full table starts again.
constexpr size_t kMaxRemembered = 8192;
// Files the open plans hold open at most: a few descriptors, for the files opened again and again.
constexpr size_t kMaxHeldFiles = 32;
// Folders of planned files held open at most (see heldFolderLocked).
constexpr size_t kMaxHeldFolders = 8;

} // namespace

// Compares the four stamps taken when the tables were last emptied: index changes, mount version,
// primary and secondary. Any difference drops everything, because presence entries are addressed
// by mount position and plans hold raw mount pointers. Without takeNotices only changes already
// noticed count; with it the queued ones are taken in as well, first by the unlocked way and, if
// that gives no answer, by changesSeen.
void VirtualFileSystem::refreshPresenceLocked(bool takeNotices) {
    uint64_t changes = 0;
    if (!takeNotices) {
        changes = FolderIndex::changesNoticedUnlocked();
    } else if (!FolderIndex::changesSeenUnlocked(changes)) {
        changes = FolderIndex::changesSeen();
    }
    if (changes != presenceIndexChanges_ || mountsVersion_ != presenceMountsVersion_ ||
        presencePrimary_ != primary_.get() || presenceSecondary_ != secondary_.get()) {
        forgetPresenceLocked(changes);
    }
}

// Destroys all plans, and with them the files they hold open. The raised generation is how
// openPlannedLocked learns that a plan pointer it got earlier is dead. A held folder that an
// unfinished open still shares stays open until that open ends, although heldFolders_ starts again
// at 0.
void VirtualFileSystem::forgetPresenceLocked(uint64_t changes) {
    presence_.clear();
    openPlans_.clear();
    plannedFolders_.clear();
    heldFolders_ = 0;
    ++presenceGeneration_;
    presenceIndexChanges_ = changes;
    presenceMountsVersion_ = mountsVersion_;
    presencePrimary_ = primary_.get();
    presenceSecondary_ = secondary_.get();
}

// Returns what each mount's index knows of a relative path, or null for an empty or absolute one,
// which the caller must then settle by asking the mounts. Entries follow the order of mounts_,
// then secondary, then primary: with three listed mounts, slot 3 is the secondary and slot 4 the
// primary. The pointer holds only until the next call, which may empty the table.
const VirtualFileSystem::KnownPresence* VirtualFileSystem::knownPresenceLocked(const std::string& path,
                                                                              bool takeNotices) {
    if (path.empty() || isAbsolutePath(path)) {
        return nullptr;
    }
    refreshPresenceLocked(takeNotices);
    if (presence_.size() >= kMaxRemembered) {
        presence_.clear();
    }
    auto found = presence_.find(path);
    if (found != presence_.end()) {
        return &found->second;
    }
    KnownPresence known;
    known.entries.reserve(mounts_.size() + 2);
    auto ask = [&](IMount* mount) {
        // Only mounts at a real folder or pack see a relative path unchanged (see openInMount).
        known.entries.push_back(mount && isAbsolutePath(mount->mountPoint()) ? mount->knownPresence(path)
                                                                             : FolderIndex::Entry::kUnknown);
    };
    for (const std::shared_ptr<IMount>& mount : mounts_) {
        ask(mount.get());
    }
    ask(secondary_.get());
    ask(primary_.get());
    // Collects the listed slots that may hold a file, last first, which is the order of opening.
    // With entries kNone, kFile, kUnknown the result is 2, 1: an unknown mount has to be asked, so
    // it counts as readable.
    for (size_t i = mounts_.size(); i-- > 0;) {
        if (known.entries[i] != FolderIndex::Entry::kNone && known.entries[i] != FolderIndex::Entry::kFolder) {
            known.readable.push_back(static_cast<uint32_t>(i));
        }
    }
    return &presence_.emplace(path, std::move(known)).first->second;
}

size_t VirtualFileSystem::mountCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mounts_.size();
}

std::string VirtualFileSystem::workingDirectory() const { return primary_ ? primary_->mountPoint() : std::string(); }

Stream* VirtualFileSystem::openInMount(IMount& mount, const std::string& path, unsigned mode) {
    return openInMount(mount, path, mode, true);
}

Stream* VirtualFileSystem::openInMount(IMount& mount, const std::string& path, unsigned mode, bool lookup) {
    return openInMountKnown(mount, path, mode, lookup, FolderIndex::Entry::kUnknown);
}

// Translates the path into one relative to the mount and opens it there, or gives null without
// asking the mount when the path lies outside it. A file the index has seen goes through
// openKnownFile whatever lookup says; otherwise lookup chooses whether the mount may consult its
// index.
Stream* VirtualFileSystem::openInMountKnown(IMount& mount, const std::string& path, unsigned mode, bool lookup,
                                            FolderIndex::Entry known) {
    const std::string& point = mount.mountPoint();
    const bool mountAbsolute = isAbsolutePath(point);
    const bool pathAbsolute = isAbsolutePath(path);
    auto openHere = [&](const char* inside) {
        if (known == FolderIndex::Entry::kFile) {
            return mount.openKnownFile(inside, mode);
        }
        return lookup ? mount.open(inside, mode) : mount.openWithoutLookup(inside, mode);
    };
    if (mountAbsolute && !pathAbsolute && !path.empty()) {
        // Joined to the mount point, the path starts with it and comes back out unchanged.
        return openHere(path.c_str());
    }
    std::string mp = point;
    std::string p = path;
    // The two can only be compared when both are absolute or both relative, so the relative one is
    // completed: a mount point from the working directory, a path from the mount point. With
    // working directory "/app/", mount point "data/" and path "/app/data/x.txt", the mount is
    // asked for "x.txt".
    if (mountAbsolute != pathAbsolute) {
        if (!mountAbsolute) {
            mp = appendPath(normalizedPath(workingDirectory()), mp);
        } else {
            p = appendPath(mp, p);
        }
    }
    if (!pathIsWithin(p, mp)) {
        return nullptr;
    }
    return openHere(relativePath(p, mp).c_str());
}

namespace {

// A plain file, or null when it cannot be opened.
Stream* openPlainOrNull(const char* path, unsigned mode) {
    Stream* stream = openPlainFile(0, path, mode, 0);
    // openPlainFile may return a stream that did not open. It is deleted here so that callers need
    // to test for null only.
    if (stream && !stream->isOpen()) {
        delete stream;
        return nullptr;
    }
    return stream;
}

} // namespace

// Works out, from the indexes alone and without opening the file, which place would serve a read.
// The early returns leave the plan at its default kind, because a pack path, an absolute path or a
// mount of unknown content has no answer that could be remembered. Notices are not taken in here;
// takeNotices in the plan tells openPlannedLocked whether they matter for this path.
VirtualFileSystem::OpenPlan VirtualFileSystem::makeOpenPlanLocked(const char* path, bool exclude) {
    using Entry = FolderIndex::Entry;
    OpenPlan plan;
    plan.excludedSecondary = exclude;
    std::string p = normalizedPath(path);
    if (isArchivePath(p)) {
        return plan;
    }
    const KnownPresence* known = knownPresenceLocked(p, false);
    if (!known) {
        return plan;
    }
    // The first place `openAskingMounts` would try, in the same order: the listed mounts that may hold a
    // file (last first), then the secondary and the primary mount.
    const size_t count = mounts_.size();
    auto holdsNoFile = [](Entry entry) { return entry == Entry::kNone || entry == Entry::kFolder; };
    IMount* first = nullptr;
    Entry entry = Entry::kUnknown;
    for (uint32_t i : known->readable) {
        if (!skipped(*mounts_[i])) {
            first = mounts_[i].get();
            entry = known->entries[i];
            break;
        }
    }
    // A folder mount passed over on the way could hold a file made there a moment ago, whose notice is
    // not taken yet: it would be served instead. Packs do not change.
    auto passedOver = [&](size_t i) { return !skipped(*mounts_[i]) && !mounts_[i]->isArchive(); };
    size_t firstListed = count; // the slot of `first` among the listed mounts, or past them
    if (first) {
        // Ends on the slot of the chosen mount. The search cannot run past the front, because
        // first was taken from mounts_ under the same lock.
        for (firstListed = count; firstListed-- > 0 && mounts_[firstListed].get() != first;) {
        }
    }
    // Looks at the slots asked before the chosen one: with four mounts and slot 1 chosen, slots 3
    // and 2. With none chosen, firstListed equals count and all slots are looked at. One folder
    // mount passed over as empty is enough to make later opens take the notices.
    for (size_t i = count; i-- > 0 && i != firstListed;) {
        plan.takeNotices = plan.takeNotices || (holdsNoFile(known->entries[i]) && passedOver(i));
    }
    if (!first && !exclude && secondary_ && !holdsNoFile(known->entries[count])) {
        first = secondary_.get();
        entry = known->entries[count];
    }
    // Reached only when neither a listed mount nor the secondary can serve the path. The
    // secondary, if it is in use, was then passed over as well, so a file newly made there would
    // also win over this one.
    if (!first && !holdsNoFile(known->entries[count + 1])) {
        first = primary_.get();
        entry = known->entries[count + 1];
        plan.takeNotices = plan.takeNotices || (!exclude && secondary_);
    }
    // All the indexes rule the file out, so later opens go straight to the plain file system.
    if (!first) {
        plan.kind = OpenPlan::Kind::kPlain;
        return plan;
    }
    if (entry != Entry::kFile) {
        return plan;
    }
    if (first->isArchive()) {
        plan.kind = OpenPlan::Kind::kKnown;
        // A raw pointer is enough: taking a mount off the list raises mountsVersion_, and
        // refreshPresenceLocked then drops the plan before the pointer is followed.
        plan.mount = first;
        plan.normalized = std::move(p);
        return plan;
    }
    auto* directory = dynamic_cast<DirectoryMount*>(first);
    std::string inside;
    std::string real;
    if (directory && directory->locateIndexedFile(p, inside, real)) {
        // Shared, not owned by the plan alone, because IndexedOpen uses these texts after the lock
        // is released, when another thread may already have dropped the plan.
        auto file = std::make_shared<OpenPlan::IndexedFile>(OpenPlan::IndexedFile{std::move(inside), std::move(real)});
        plan.kind = OpenPlan::Kind::kIndexed;
        plan.directory = directory;
        plan.folder = directory->indexedFolder();
        // Once the notices are taken, a file's own folder held open is still the one at its path: what
        // changed its place would have left a notice (the index watches every folder on the way).
        const size_t slash = file->inside.rfind('/');
        const size_t realSlash = file->real.rfind('/');
        // Swaps the mount's root folder for the file's own folder, which spares the path walk. For
        // inside "gfx/ui/a.png" the last slash is at 6, the folder is "gfx/ui" and nameAt becomes
        // 7, leaving "a.png" to open. Only plans that take the notices may do this, since
        // otherwise a replaced folder would go unnoticed.
        if (plan.takeNotices && plan.folder && plan.folder->fd >= 0 && slash != std::string::npos &&
            realSlash != std::string::npos) {
            if (auto own = heldFolderLocked(plan.folder->fd, std::string_view(file->inside).substr(0, slash),
                                            std::string_view(file->real).substr(0, realSlash))) {
                plan.folder = std::move(own);
                plan.nameAt = static_cast<uint32_t>(slash + 1);
            }
        }
        plan.file = std::move(file);
    }
    return plan;
}

// Counts the plans made for each real folder and opens the folder at the second one, so a folder
// with a single planned file costs no descriptor. Null means the folder is not held, and the
// caller stays with the mount's root and the longer name. When opening fails nothing is stored,
// and the next plan in that folder tries again.
std::shared_ptr<const FolderIndex::HeldFolder> VirtualFileSystem::heldFolderLocked(int root, std::string_view inside,
                                                                                   std::string_view key) {
    auto it = plannedFolders_.find(key);
    if (it == plannedFolders_.end()) {
        if (plannedFolders_.size() >= kMaxRemembered) {
            plannedFolders_.clear(); // the held ones stay open for the plans that have them
        }
        it = plannedFolders_.emplace(std::string(key), PlannedFolder{}).first;
    }
    PlannedFolder& folder = it->second;
    if (!folder.held && ++folder.plans >= 2 && heldFolders_ < kMaxHeldFolders) {
        // O_PATH is enough for a descriptor that only serves as the base of later openat calls.
        // O_NOFOLLOW refuses a folder whose last component is a symbolic link.
        const int fd = ::openat(root, std::string(inside).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            folder.held = std::make_shared<const FolderIndex::HeldFolder>(fd);
            ++heldFolders_;
        }
    }
    return folder.held;
}

// Closes the descriptor and gives its place back to the shared counter. count is followed only
// while fd is valid, so an empty HeldFile needs no counter.
void VirtualFileSystem::HeldFile::release() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
        --*count;
    }
}

// Gives up its own file first, then takes over the other's and leaves it empty, so each descriptor
// is closed once and counted down once. Overwriting a plan relies on this to free the file the old
// plan held.
VirtualFileSystem::HeldFile& VirtualFileSystem::HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        release();
        fd = other.fd;
        count = other.count;
        other.fd = -1;
    }
    return *this;
}

uint64_t VirtualFileSystem::OpenPlanTable::hashOf(std::string_view path) {
    // Eight bytes a step, each mixed in by a multiply; the tail read as one short word.
    const char* at = path.data();
    size_t left = path.size();
    // The length goes into the start value because the tail reads below can give the same word for
    // texts of different length.
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ left;
    auto mix = [&hash](uint64_t word) {
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    };
    for (; left >= 8; at += 8, left -= 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        mix(word);
    }
    if (left > 0) {
        // The tail in fixed-size reads: the last 8 bytes of a longer path (some read twice), or two
        // overlapping halves of a short one.
        uint64_t word = 0;
        // A path of 11 bytes mixes bytes 0 to 7 above and then bytes 3 to 10 here; one of 6 bytes
        // mixes bytes 0 to 3 and 2 to 5. All reads stay inside the text, whatever its length.
        if (path.size() >= 8) {
            std::memcpy(&word, path.data() + path.size() - 8, 8);
        } else if (left >= 4) {
            uint32_t low;
            uint32_t high;
            std::memcpy(&low, at, 4);
            std::memcpy(&high, at + left - 4, 4);
            word = low | uint64_t{high} << 32;
        } else {
            // One to three bytes: first, middle and last. A single "a" is read three times and
            // gives the same word as "aaa"; only the length in the start value tells them apart.
            word = uint64_t{static_cast<unsigned char>(at[0])} |
                   uint64_t{static_cast<unsigned char>(at[left / 2])} << 8 |
                   uint64_t{static_cast<unsigned char>(at[left - 1])} << 16;
        }
        mix(word);
    }
    hash *= 0x94D049BB133111EBull;
    return hash ^ (hash >> 32);
}

// Linear probing in a table whose size is a power of two, so the mask replaces a division. insert
// keeps at least half of the slots empty, so the search always meets an empty slot and ends. Hash
// and length are compared before the text, and the empty table is answered first because its mask
// would be meaningless.
VirtualFileSystem::OpenPlan* VirtualFileSystem::OpenPlanTable::find(std::string_view path, uint64_t hash) const {
    if (slots_.empty()) {
        return nullptr;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.block) {
            return nullptr;
        }
        if (slot.hash == hash && slot.block->length == path.size() &&
            std::memcmp(slot.block->text(), path.data(), path.size()) == 0) {
            return &slot.block->plan;
        }
    }
}

// Does not look for an equal path: the caller must have found none, or the table would hold two.
// The plan and its path text share one allocation, the text directly behind the block. The
// reference returned survives later growth, which moves only the slots, and dies with clear.
VirtualFileSystem::OpenPlan& VirtualFileSystem::OpenPlanTable::insert(std::string_view path, uint64_t hash,
                                                                      OpenPlan plan) {
    // Keeps the table at most half full: 64 slots take 32 plans, and the 33rd gives 33 * 2 = 66 >
    // 64 and doubles the table.
    if ((count_ + 1) * 2 > slots_.size()) {
        grow();
    }
    void* memory = ::operator new(sizeof(Block) + path.size() + 1);
    Block* block = new (memory) Block{std::move(plan), path.size()};
    char* text = reinterpret_cast<char*>(block + 1);
    std::memcpy(text, path.data(), path.size());
    text[path.size()] = '\0';
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].block) {
        i = (i + 1) & mask;
    }
    slots_[i] = Slot{hash, block};
    ++count_;
    return block->plan;
}

// Starts at 64 slots and doubles, which keeps the size a power of two. The blocks stay where they
// are and the hash stored in each slot saves reading the texts again.
void VirtualFileSystem::OpenPlanTable::grow() {
    std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.block) {
            size_t i = slot.hash & mask;
            while (slots_[i].block) {
                i = (i + 1) & mask;
            }
            slots_[i] = slot;
        }
    }
}

void VirtualFileSystem::OpenPlanTable::clear() {
    if (count_ == 0) {
        return;
    }
    for (Slot& slot : slots_) {
        if (slot.block) {
            // The block was built with placement new in raw memory larger than itself, so it is
            // destroyed and freed in two steps; a plain delete would not match. The slots
            // themselves are kept for reuse.
            slot.block->~Block();
            ::operator delete(slot.block);
            slot = Slot{};
        }
    }
    count_ = 0;
}

// Finds or makes the plan for the path text exactly as the caller wrote it, so "a/b" and "a//b"
// have a plan each. A plan made under the other excludeSecondary setting is replaced in place.
// path must end with a zero byte, because it is also passed on without its length.
VirtualFileSystem::OpenPlan& VirtualFileSystem::openPlanLocked(const char* path, size_t length, uint64_t hash,
                                                                bool exclude) {
    const std::string_view key(path, length);
    OpenPlan* plan = openPlans_.find(key, hash);
    if (!plan || plan->excludedSecondary != exclude) {
        OpenPlan made = makeOpenPlanLocked(path, exclude);
        plan = openPlans_.find(key, hash); // making it may have found the plans out of date and forgotten them
        if (plan) {
            *plan = std::move(made);
        } else {
            if (openPlans_.size() >= kMaxRemembered) {
                openPlans_.clear();
            }
            plan = &openPlans_.insert(key, hash, std::move(made));
        }
    }
    return *plan;
}

// Has three ways to answer: a stream from a pack is returned directly; an indexed file is
// described in indexed for the caller to open after unlocking; otherwise next says whether to try
// the plain file or ask the mounts. Null alone therefore does not mean that the file is missing.
Stream* VirtualFileSystem::openPlannedLocked(const char* path, size_t length, uint64_t hash, unsigned mode,
                                             OpenPlan::Kind& next, IndexedOpen& indexed) {
    next = OpenPlan::Kind::kAskMounts;
    const bool exclude = excludeSecondary.load(std::memory_order_relaxed);
    // An answer a change made a moment ago could overturn waits for the queued notices: "no mount holds it",
    // a file that a folder mount passed over may now hold, and a file held open (it may have been replaced).
    // A file from a folder that no mount comes before is opened by its path: the open itself shows whether it
    // is still there, and a failed open takes the notices before the mounts are asked. A file in a pack that
    // no folder mount comes before needs none.
    auto needsNotices = [this](const OpenPlan& plan) {
        const bool holdsFile = plan.kind == OpenPlan::Kind::kIndexed &&
                               (plan.held.fd >= 0 || (plan.opens > 0 && heldFiles_ < kMaxHeldFiles));
        return plan.takeNotices || plan.kind == OpenPlan::Kind::kPlain || holdsFile;
    };
    // The plan kept for the path tells whether this open takes the notices, so that the one check says both
    // whether the plans still hold and what changed. Until that check, only the plan's own fields are read:
    // out of date, it may name mounts that are gone.
    OpenPlan* plan = openPlans_.find(std::string_view(path, length), hash);
    bool exact = plan && plan->excludedSecondary == exclude && needsNotices(*plan);
    // refreshPresenceLocked may free the plan just found, so the generation is noted first and
    // compared before the plan is touched again.
    const uint64_t generation = presenceGeneration_;
    refreshPresenceLocked(exact);
    // The order of the tests matters: plan->excludedSecondary may be read only after the
    // generation has shown that the plan still exists.
    if (!plan || presenceGeneration_ != generation || plan->excludedSecondary != exclude) {
        plan = &openPlanLocked(path, length, hash, exclude);
        // A plan made just now may turn out to need notices that the first refresh did not take.
        // They are taken now, and if they emptied the tables the plan is made once more from the
        // newer state.
        if (!exact && needsNotices(*plan)) {
            const uint64_t made = presenceGeneration_;
            refreshPresenceLocked(true);
            exact = true;
            if (presenceGeneration_ != made) {
                plan = &openPlanLocked(path, length, hash, exclude);
            }
        }
    }
    switch (plan->kind) {
    case OpenPlan::Kind::kIndexed: {
        // No notice came since the plan was made: the file at the path is the one held, if any. A path opened
        // again keeps its file open, and each open takes a duplicate instead of walking the path again.
        if (plan->held.fd < 0 && plan->opens > 0 && heldFiles_ < kMaxHeldFiles) {
            // Inside the plan's folder, which stays the one the index describes while the plan holds.
            const char* name = plan->file->inside.c_str() + plan->nameAt;
            // Without a folder descriptor no file is held and the open goes by path. A failed
            // openat leaves the plan as it was, so the next open tries again.
            plan->held.fd = plan->folder && plan->folder->fd >= 0 ? ::openat(plan->folder->fd, name, O_RDONLY | O_CLOEXEC)
                                                                  : -1;
            if (plan->held.fd >= 0) {
                plan->held.count = &heldFiles_;
                ++heldFiles_;
            }
        }
        // The first open only counts; the second finds opens above 0 and may hold the file.
        // Nothing asks for more than zero or not zero, so the count stops at 2 and cannot
        // overflow.
        plan->opens += plan->opens < 2 ? 1 : 0;
        // Only the descriptors are taken here; the file is opened (and its stream made) once the lock is let
        // go, so that threads opening files at once do not queue behind each other's path walks.
        if (plan->held.fd >= 0) {
            // The stream gets a descriptor of its own to close while the plan keeps the held one.
            // Duplicates share one file offset. If duplicating fails, file stays negative and the
            // folder is handed over instead.
            indexed.file = ::fcntl(plan->held.fd, F_DUPFD_CLOEXEC, 0);
        }
        indexed.planned = plan->file;
        if (indexed.file < 0) {
            indexed.folder = plan->folder;
            indexed.nameAt = plan->nameAt;
        }
        // Set when the notices were not taken: a failed open may then mean an outdated index, and
        // open refreshes before asking the mounts.
        indexed.unchecked = !exact;
        return nullptr;
    }
    case OpenPlan::Kind::kKnown:
        // Opened with the lock still held, because the plan and its raw mount pointer may only be
        // used under it.
        return openInMountKnown(*plan->mount, plan->normalized, mode, true, FolderIndex::Entry::kFile);
    case OpenPlan::Kind::kPlain:
        next = OpenPlan::Kind::kPlain;
        return nullptr;
    case OpenPlan::Kind::kAskMounts:
        break;
    }
    return nullptr;
}

// Opens what openPlannedLocked described, without needing the lock: the descriptors and the path
// block are kept alive by this object. It works once, since the path block may be moved into the
// stream. Null sends the caller on to the next place.
Stream* VirtualFileSystem::IndexedOpen::open(unsigned mode) {
    if (!planned) {
        return nullptr;
    }
    // The stream keeps the planned block for its path (no copy of the text).
    const OpenPlan::IndexedFile& at = *planned;
    if (file >= 0) {
        const int fd = file;
        // The descriptor now belongs to the stream; clearing it here keeps the destructor from
        // closing it a second time.
        file = -1;
        return openRegularFileFrom(fd, SharedPath(std::move(planned), at.real.c_str()), mode);
    }
    const int below = folder ? folder->fd : -1;
    Stream* stream = below >= 0 ? openRegularFileAt(below, at.inside.c_str() + nameAt,
                                                    SharedPath(std::move(planned), at.real.c_str()), mode)
                                : openRegularFile(at.real.c_str(), mode);
    if (stream && !stream->isOpen()) {
        delete stream;
        return nullptr;
    }
    return stream;
}

// Closes a duplicate that was never passed to a stream.
VirtualFileSystem::IndexedOpen::~IndexedOpen() {
    if (file >= 0) {
        ::close(file);
    }
}

Stream* VirtualFileSystem::open(const char* path, unsigned mode) {
    if (!path) {
        return nullptr;
    }
    if ((mode & StreamMode::kWrite) == 0) {
        // Reading: through the plan for the path (OpenPlan); what it leaves goes to the mounts in turn.
        OpenPlan::Kind next = OpenPlan::Kind::kAskMounts;
        IndexedOpen indexed;
        {
            // Without a primary folder the file system counts as not set up: even listed mounts
            // are left out and the path is opened as a plain file.
            if (!primary_) {
                return openPlainOrNull(path, mode);
            }
            const size_t length = std::strlen(path);
            const uint64_t hash = OpenPlanTable::hashOf(std::string_view(path, length));
            // Entered before mutex_, as in the other methods here that take both. One fixed order
            // keeps two threads from waiting for each other.
            FolderIndex::Scope indexScope;
            std::lock_guard<std::mutex> lock(mutex_);
            if (Stream* stream = openPlannedLocked(path, length, hash, mode, next, indexed)) {
                return stream;
            }
        }
        // Runs after the lock is released, so a slow disk delays only this thread.
        if (Stream* stream = indexed.open(mode)) {
            return stream;
        }
        if (indexed.unchecked) {
            // The file an index saw is not there as it was: the notices tell what changed.
            FolderIndex::Scope indexScope;
            std::lock_guard<std::mutex> lock(mutex_);
            refreshPresenceLocked(true);
        }
        if (next == OpenPlan::Kind::kPlain) {
            return openPlainOrNull(path, mode);
        }
    }
    return openAskingMounts(path, mode);
}

// The full search, used for writing and for reads without a settled plan. The local copies of the
// primary and secondary pointers keep both mounts alive after the lock is released, should another
// call replace them meanwhile.
Stream* VirtualFileSystem::openAskingMounts(const char* path, unsigned mode) {
    auto plainFile = [&]() -> Stream* { return openPlainOrNull(path, mode); };
    std::shared_ptr<IMount> primary = primary_;
    if (!primary) {
        return plainFile();
    }
    const std::string p = normalizedPath(path);
    if (isArchivePath(p)) {
        // The answer of a named mount is final, even when it is null. A key that matches no mount
        // lets the path go on like any other.
        if (std::shared_ptr<IMount> named = findArchive(p)) {
            return named->open(pathInArchive(p).c_str(), mode);
        }
    }
    const bool exclude = excludeSecondary.load(std::memory_order_relaxed);
    // Mounts known to hold no file there are passed over. A folder, when writing, is still offered.
    const bool writing = (mode & StreamMode::kWrite) != 0;
    auto holdsNoFile = [writing](FolderIndex::Entry known) {
        return known == FolderIndex::Entry::kNone || (!writing && known == FolderIndex::Entry::kFolder);
    };
    FolderIndex::Entry secondaryKnown = FolderIndex::Entry::kUnknown;
    FolderIndex::Entry primaryKnown = FolderIndex::Entry::kUnknown;
    std::shared_ptr<IMount> secondary = secondary_;
    // One lock and one look at the change notices for the folder indexes of every mount asked.
    FolderIndex::Scope indexScope;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With only a primary folder there is nothing to pass over, so the presence table is not
        // consulted and the primary is simply asked.
        const KnownPresence* known = mounts_.empty() && !secondary ? nullptr : knownPresenceLocked(p, true);
        auto tryMount = [&](size_t i) -> Stream* {
            const std::shared_ptr<IMount>& mount = mounts_[i];
            if (skipped(*mount)) {
                return nullptr;
            }
            return openInMountKnown(*mount, p, mode, true, known ? known->entries[i] : FolderIndex::Entry::kUnknown);
        };
        if (known && !writing) {
            // Only the mounts that may hold a file there, in the same order.
            for (uint32_t i : known->readable) {
                if (Stream* stream = tryMount(i)) {
                    return stream;
                }
            }
        } else {
            for (size_t i = mounts_.size(); i-- > 0;) {
                if (known && holdsNoFile(known->entries[i])) {
                    continue;
                }
                if (Stream* stream = tryMount(i)) {
                    return stream;
                }
            }
        }
        // Copied out while the lock is held: known points into the presence table, which another
        // thread may empty as soon as mutex_ is free.
        if (known) {
            secondaryKnown = known->entries[mounts_.size()];
            primaryKnown = known->entries[mounts_.size() + 1];
        }
    }
    if (!exclude && secondary && !holdsNoFile(secondaryKnown)) {
        if (Stream* stream = openInMountKnown(*secondary, p, mode, true, secondaryKnown)) {
            return stream;
        }
    }
    // Asked last, the primary mount is not sent to its index again: what the index said (above) already
    // spares a missing file's system call, and a file it saw opens without its length being asked.
    if (!holdsNoFile(primaryKnown)) {
        if (Stream* stream = openInMountKnown(*primary, p, mode, false, primaryKnown)) {
            // The primary mount may return a stream that is not open. It is dropped, and the path
            // as the caller wrote it gets a last try as a plain file.
            if (stream->isOpen()) {
                return stream;
            }
            delete stream;
        }
    }
    return plainFile();
}

// Only yes or no is wanted, so the order of the mounts does not matter. Folders count as existing.
// An absolute path is looked up in the real file system alone, and a pack path whose key is
// unknown is treated like any other path.
bool VirtualFileSystem::exists(const char* path) {
    if (!path) {
        return false;
    }
    const std::string p = normalizedPath(path);
    if (isArchivePath(p)) {
        if (std::shared_ptr<IMount> named = findArchive(p)) {
            return named->exists(pathInArchive(p).c_str());
        }
    }
    if (isAbsolutePath(p)) {
        return pathIsFileOrDirectory(path);
    }
    FolderIndex::Scope indexScope;
    std::lock_guard<std::mutex> lock(mutex_);
    const KnownPresence* known = knownPresenceLocked(p, true);
    // Asks the mount itself only when its index cannot tell; otherwise the remembered entry
    // answers without a system call.
    auto holds = [&](size_t slot, const IMount& mount) {
        switch (known ? known->entries[slot] : FolderIndex::Entry::kUnknown) {
        case FolderIndex::Entry::kNone:
            return false;
        case FolderIndex::Entry::kFile:
        case FolderIndex::Entry::kFolder:
            return true;
        case FolderIndex::Entry::kUnknown:
            break;
        }
        return mount.exists(path);
    };
    if (const IMount* primary = primary_.get(); primary && holds(mounts_.size() + 1, *primary)) {
        return true;
    }
    if (const IMount* secondary = secondary_.get();
        !excludeSecondary.load(std::memory_order_relaxed) && secondary && holds(mounts_.size(), *secondary)) {
        return true;
    }
    for (size_t i = 0; i < mounts_.size(); ++i) {
        if (!skipped(*mounts_[i]) && holds(i, *mounts_[i])) {
            return true;
        }
    }
    return false;
}

// Returns the path unchanged, as the caller wrote it, when no mount has the file. A result is
// therefore no proof that the file exists, and callers such as realFileExists test it on disk
// afterwards.
std::string VirtualFileSystem::getRealPath(const std::string& path) {
    const std::string p = normalizedPath(path);
    if (isArchivePath(p)) {
        if (std::shared_ptr<IMount> named = findArchive(p)) {
            return named->realPath(pathInArchive(p));
        }
    }
    FolderIndex::Scope indexScope;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::shared_ptr<IMount>& mount : mounts_) {
            if (!skipped(*mount) && mount->exists(p.c_str())) {
                return mount->realPath(p);
            }
        }
    }
    std::shared_ptr<IMount> secondary = secondary_;
    if (!excludeSecondary.load(std::memory_order_relaxed) && secondary && secondary->exists(p.c_str())) {
        return secondary->realPath(p);
    }
    std::shared_ptr<IMount> primary = primary_;
    if (primary && primary->exists(p.c_str())) {
        return primary->realPath(p);
    }
    return path;
}

// Looks for the key among the named mounts, then the primary, the secondary and the listed ones;
// the first match wins. It takes mutex_ itself, so callers must not hold it. The shared pointer
// keeps the mount usable even if it is taken off the list meanwhile.
std::shared_ptr<IMount> VirtualFileSystem::findArchive(const std::string& path) {
    if (!isArchivePath(path)) {
        return nullptr;
    }
    const std::string key = archiveKey(path);
    std::lock_guard<std::mutex> lock(mutex_);
    auto named = namedMounts_.find(key);
    if (named != namedMounts_.end()) {
        return named->second;
    }
    if (primary_ && primary_->name() == key) {
        return primary_;
    }
    if (!excludeSecondary.load(std::memory_order_relaxed) && secondary_ && secondary_->name() == key) {
        return secondary_;
    }
    for (const std::shared_ptr<IMount>& mount : mounts_) {
        if (!skipped(*mount) && mount->name() == key) {
            return mount;
        }
    }
    return nullptr;
}

std::vector<std::string> VirtualFileSystem::list(const char* path) {
    const std::string p = normalizedPath(path ? path : "");
    if (isArchivePath(p)) {
        if (std::shared_ptr<IMount> named = findArchive(p)) {
            return named->list(pathInArchive(p).c_str());
        }
    }
    // A set, because several mounts may list the same file; the result has each text once and in
    // no particular order.
    std::unordered_set<std::string> all;
    auto collect = [&](const IMount& mount) {
        for (std::string& file : mount.list(path)) {
            all.insert(std::move(file));
        }
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
            std::shared_ptr<IMount> mount = *it;
            if (!skipped(*mount)) {
                collect(*mount);
            }
        }
    }
    if (std::shared_ptr<IMount> secondary = secondary_; !excludeSecondary.load(std::memory_order_relaxed) && secondary) {
        collect(*secondary);
    }
    if (std::shared_ptr<IMount> primary = primary_) {
        collect(*primary);
    }
    return std::vector<std::string>(all.begin(), all.end());
}

void VirtualFileSystem::enumerate(const IMount::EnumerateCallback& callback, const char* path) {
    const std::string p = normalizedPath(path ? path : "");
    if (isArchivePath(p)) {
        if (std::shared_ptr<IMount> named = findArchive(p)) {
            named->enumerate(callback, pathInArchive(p).c_str(), nullptr);
            return;
        }
    }
    // One set goes through all the mounts in the order of opening, so that a mount can tell what
    // an earlier one reported. The callback runs with mutex_ held for the listed mounts and must
    // not call back into methods that lock it.
    IMount::SeenSet seen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
            std::shared_ptr<IMount> mount = *it;
            if (!skipped(*mount)) {
                mount->enumerate(callback, path, &seen);
            }
        }
    }
    if (std::shared_ptr<IMount> secondary = secondary_; !excludeSecondary.load(std::memory_order_relaxed) && secondary) {
        secondary->enumerate(callback, path, &seen);
    }
    if (std::shared_ptr<IMount> primary = primary_) {
        primary->enumerate(callback, path, &seen);
    }
}

std::vector<std::string> VirtualFileSystem::listArchive(const std::string& archivePath) {
    std::shared_ptr<IMount> mount = findArchive(archivePath);
    if (!mount) {
        return {};
    }
    std::string inside = pathInArchive(archivePath);
    // One trailing slash is removed so that "gfx/" and "gfx" ask the mount for the same folder.
    if (!inside.empty() && inside.back() == '/') {
        inside.pop_back();
    }
    return mount->list(inside.c_str());
}

// Packs are remembered by real path, so a pack reached under two virtual names counts as the same
// one.
bool VirtualFileSystem::isArchiveOpened(const std::string& virtualPath) {
    return openedArchives_.count(getRealPath(virtualPath)) != 0;
}

// Asks packs only; folder mounts are left out. The caller's argument decides about the secondary
// content here, not excludeSecondary.
bool VirtualFileSystem::anyMountHas(const char* path, bool skipSecondary) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::shared_ptr<IMount>& mount : mounts_) {
        if (!mount->isArchive()) {
            continue;
        }
        if (skipSecondary && mount->parent().lock() == secondary_) {
            continue;
        }
        if (mount->exists(path)) {
            return true;
        }
    }
    return false;
}

// The secondary folder's version comes before the primary's, just as its files do. Empty when
// neither has one.
std::string VirtualFileSystem::contentVersion() const {
    if (!excludeSecondary.load(std::memory_order_relaxed) && secondary_ && secondary_->hasVersion()) {
        return secondary_->version();
    }
    if (primary_ && primary_->hasVersion()) {
        return primary_->version();
    }
    return std::string();
}

bool VirtualFileSystem::mountArchiveAs(const StreamPtr& stream, const std::string& mountPoint) {
    if (!Stream::isOpen(stream)) {
        return false;
    }
    auto mount = std::make_shared<ArchiveMount>(stream, normalizedPath(mountPoint), this);
    // Checked before mounting, because mount would put even an unusable pack in the place of a
    // working one of the same name.
    if (!mount->isValid()) {
        return false;
    }
    this->mount(mount);
    return true;
}

bool VirtualFileSystem::mountArchive(const StreamPtr& stream) {
    if (!Stream::isOpen(stream)) {
        return false;
    }
    std::string point = withTrailingSlash(
        removeExtension(appendPathNormalized(normalizedPath(workingDirectory()), stream->path())));
    return mountArchiveAs(stream, point);
}

bool VirtualFileSystem::mountArchiveStream(const StreamPtr& stream, const std::shared_ptr<IMount>& parent) {
    if (!Stream::isOpen(stream)) {
        return false;
    }
    const std::string base = normalizedPath(workingDirectory());
    const std::string target = normalizedPath(stream->path());
    // Makes the pack appear under the working directory wherever its file lies. A pack "/dl/ui.x"
    // with a parent mounted at "/dl/" and working directory "/app/" gives "ui.x" and then the
    // mount point "/app/ui/".
    const std::string rel = parent ? relativePath(target, parent->mountPoint()) : target;
    const std::string point = withTrailingSlash(removeExtension(appendPath(base, rel)));
    auto mount = std::make_shared<ArchiveMount>(stream, point, this);
    if (!mount->isValid()) {
        return false;
    }
    // Set before the pack is listed: skipped reads the parent as soon as another thread can see
    // the mount.
    mount->setParent(parent);
    this->mount(mount);
    return true;
}

// Mounts a pack, first passing on its key if it needs one. Each failure returns before anything is
// mounted: no side file, one that cannot be read or is too large, or one that is malformed. The
// key goes to the store before mountArchiveStream runs, so that it is there when the pack is read.
bool VirtualFileSystem::openArchive(const StreamPtr& stream, DigestRecordStore* keyReceiver,
                                    const std::shared_ptr<IMount>& parent) {
    if (!isPackFile(stream)) {
        return false;
    }
    if (packNeedsKey(stream)) {
        const std::string side = std::string(stream->path()) + filetexts::kPackSideFileSuffix;
        if (!exists(side.c_str())) {
            debugLog(String::format("pack %s needs a key and has no key file", stream->path()));
            return false;
        }
        StreamPtr sideStream = openOwned(side.c_str(), 0);
        if (!Stream::isOpen(sideStream) || sideStream->size() > kMaxSideFileBytes) {
            reportError(String::format("cannot read the key file of pack %s", stream->path()).c_str(), false);
            return false;
        }
        const MappedBuffer& bytes = sideStream->contents();
        const char* begin = reinterpret_cast<const char*>(bytes.data());
        // The nodes found below point into this document, which must live until their texts are
        // copied. Each lookup passes null on, so broken JSON, a missing member and a member of the
        // wrong type all end in the one check before the record is used.
        const std::unique_ptr<JsonNode> document(parseJsonStrict(begin, bytes.length()));
        const JsonObject* object = document != nullptr ? document->asObject() : nullptr;
        const JsonNode* keyNode = object != nullptr ? object->find(filetexts::kSideFileKeyMember) : nullptr;
        const JsonNode* nonceNode = object != nullptr ? object->find(filetexts::kSideFileNonceMember) : nullptr;
        const JsonString* key = keyNode != nullptr ? keyNode->asString() : nullptr;
        const JsonString* nonce = nonceNode != nullptr ? nonceNode->asString() : nullptr;
        DigestRecordStore::Record record{};
        if (key == nullptr || nonce == nullptr ||
            !hexKeyRecord(std::string(key->text().view()), std::string(nonce->text().view()), record)) {
            reportError(String::format("the key file of pack %s is malformed", stream->path()).c_str(), false);
            return false;
        }
        DigestRecordStore* receiver = keyReceiver ? keyReceiver : DigestRecordStore::defaultStore().get();
        receiver->insert(record.data());
        // Clears the local key bytes once they have been handed over; doing so earlier would store
        // zeros.
        record.fill(0);
    }
    return mountArchiveStream(stream, parent);
}

// Mounts the packs found in the primary folder and then those of the secondary. Later mounts are
// asked first, so a secondary pack is asked before a primary one. May be called again: packs
// already mounted are recognised by their real path, and one that failed was not recorded, so it
// gets another try.
void VirtualFileSystem::mountArchivesInDefaults(DigestRecordStore* keyReceiver) {
    auto mountPacksOf = [&](const std::shared_ptr<IMount>& holder) {
        for (const std::string& entry : holder->list(nullptr)) {
            if (!endsWith(entry, filetexts::kPackExtension)) {
                continue;
            }
            // The listed entry becomes a name inside its folder, and the folder's name in front of
            // it forms the virtual path under which the pack is remembered.
            const std::string rel = relativePath(normalizedPath(entry), holder->mountPoint());
            const std::string id = appendPath(normalizedPath(holder->name()), rel);
            if (isArchiveOpened(id)) {
                continue;
            }
            StreamPtr stream = holder->openOwned(rel.c_str(), StreamMode::kWritableMapping);
            if (openArchive(stream, keyReceiver, holder)) {
                openedArchives_.insert(getRealPath(id));
            } else {
                debugLog(String::format("pack %s was not mounted", entry.c_str()));
            }
        }
    };
    if (std::shared_ptr<IMount> primary = primary_) {
        mountPacksOf(primary);
    }
    if (std::shared_ptr<IMount> secondary = secondary_; !excludeSecondary.load(std::memory_order_relaxed) && secondary) {
        mountPacksOf(secondary);
    }
}

// Does for one named folder, or a folder inside it, what mountArchivesInDefaults does for the
// standard ones. An unknown key mounts nothing.
void VirtualFileSystem::mountArchivesUnder(const std::string& archivePath, DigestRecordStore* keyReceiver) {
    std::shared_ptr<IMount> holder = findArchive(archivePath);
    if (!holder) {
        return;
    }
    const std::string key = normalizedPath(archiveKey(archivePath));
    for (const std::string& entry : listArchive(archivePath)) {
        if (!endsWith(entry, filetexts::kPackExtension)) {
            continue;
        }
        const std::string rel = relativePath(normalizedPath(entry), holder->mountPoint());
        const std::string id = appendPath(key, rel);
        if (isArchiveOpened(id)) {
            continue;
        }
        StreamPtr stream = holder->openOwned(rel.c_str(), StreamMode::kWritableMapping);
        if (openArchive(stream, keyReceiver, holder)) {
            openedArchives_.insert(getRealPath(id));
        } else {
            debugLog(String::format("pack %s was not mounted", entry.c_str()));
        }
    }
}

void VirtualFileSystem::unmountArchive(const std::string& virtualPath) {
    // Resolved before the lock is taken, since getRealPath locks mutex_ itself. A path that was
    // not recorded as opened ends the call without any change.
    const std::string real = getRealPath(virtualPath);
    auto opened = openedArchives_.find(real);
    if (opened == openedArchives_.end()) {
        return;
    }
    // Forgetting the path lets a later mountArchivesInDefaults or mountArchivesUnder mount the
    // pack again.
    openedArchives_.erase(opened);
    std::shared_ptr<IMount> removed;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = mounts_.begin(); it != mounts_.end(); ++it) {
        // The cast is allowed only after isArchive: a listed mount that answers true there must be
        // an ArchiveMount.
        if ((*it)->isArchive() && static_cast<const ArchiveMount&>(**it).archivePath() == real) {
            removed = std::move(*it);
            mounts_.erase(it);
            ++mountsVersion_;
            break;
        }
    }
}

bool fileExists(const String& path, bool useDocuments) {
    if (path.isEmpty()) {
        debugLog("fileExists: empty path");
        return false;
    }
    // Packs are asked first. useDocuments decides both whether packs of the secondary folder count
    // and which real folder is looked in afterwards.
    if (VirtualFileSystem::instance()->anyMountHas(path.c_str(), !useDocuments)) {
        return true;
    }
    return pathIsFileOrDirectory(useDocuments ? resolveDocumentsPath(path) : resolveVirtualPath(path));
}

bool fileExists(const char* path) { return VirtualFileSystem::instance()->exists(path); }

bool checkFileExistsReported(const String& path) {
    if (fileExists(path, false)) {
        return true;
    }
    reportError(String::format("missing file: %s", path.c_str()).c_str(), false);
    return false;
}

bool realFileExists(const char* path) {
    return pathIsFileOrDirectory(VirtualFileSystem::instance()->getRealPath(path ? path : ""));
}

bool realFileExists(const std::string& path) { return realFileExists(path.c_str()); }

void createDirectoryFor(const std::string& virtualPath) {
    createDirectory(VirtualFileSystem::instance()->getRealPath(virtualPath));
}

void createDirectoryForNormalized(const std::string& virtualPath) { createDirectoryFor(normalizedPath(virtualPath)); }

void setUseDownloadedContent(bool use) {
    setUseDownloadedContentFlag(use);
    // The flag has the opposite sense of the argument. The remembered tables need no clearing:
    // each plan records the setting it was made with and is made again when that differs.
    VirtualFileSystem::instance()->excludeSecondary = !use;
}

} // namespace ql
