/*
 * Keeps one folder of downloaded files per group in step with the lists of files the program
 * wants. The update functions gather distinct names and references and pass them to the group's
 * folder, which does nothing while the names stay the same. Otherwise it sorts the references into
 * present and missing ones, hands both to the ResourceReloader and deletes files no longer wanted.
 * The folders belong to a registry that createGroupFolders must build before groupFolderRegistry
 * gives anything but null.
 */
#include "files/GroupFolder.h"

#include <cstdio>
#include <dirent.h>

#include "stream/PackReader.h"
#include "core/Log.h"
#include "files/ContentUpdateTexts.h"
#include "files/DirectoryListing.h"
#include "files/ResourceReloader.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace ct = contenttexts;

namespace {

// A function-local static is constructed at the first call, so the holder is ready however early
// another file's start-up code asks for it.
std::unique_ptr<GroupFolderRegistry>& globalRegistry() {
    static std::unique_ptr<GroupFolderRegistry> registry;
    return registry;
}

// A name passes only if it is not empty, equals its case-converted copy and contains none of the
// rejected texts. The constructor and ensureDirectory both rely on this before touching the disk.
bool isValidFolderName(const String& name) {
    if (name.isEmpty()) {
        return false;
    }
    String lower;
    lower.copyConvertedCase(name, 0);
    if (!(lower == name)) {
        return false;
    }
    for (const char* rejected : ct::kRejectedFolderTexts) {
        if (name.contains(rejected)) {
            return false;
        }
    }
    return true;
}

// The name without one leading separator.
String withoutLeadingSeparator(const String& name) {
    return name.startsWith(ct::kFolderSeparatorText) ? name.substring(1) : name;
}

// A getRealPath result counts as a place on disk only when it begins with '/'; the callers treat
// an empty or other text as unresolved.
bool isAbsoluteRealPath(const std::string& path) { return !path.empty() && path.front() == '/'; }

} // namespace

// Gives an empty string when the caches directory is unknown too, and callers take that as having
// nowhere to write.
String groupContentDirectory() {
    const std::string virtualPath = std::string(ct::kContentBase) + ct::kContentFolder;
    const std::string real = VirtualFileSystem::instance()->getRealPath(virtualPath);
    if (isAbsoluteRealPath(real)) {
        return String(real.c_str());
    }
    // The caches key is not mounted (yet): the same place, found directly.
    const String caches = getCachesDirectory();
    return caches.isEmpty() ? String() : joinPath(caches, String(ct::kContentFolder), ct::kFolderSeparator);
}

// A rejected name still leaves an object that holds it, which is why ensureDirectory checks the
// name again instead of relying on this constructor.
GroupFolder::GroupFolder(int group, const String& name) : group_(group), name_(name) {
    if (!isValidFolderName(name)) {
        reportError(String::format(ct::kBadFolderNameFormat, name.c_str()).c_str(), false);
        return; // an invalid name never reaches the disk
    }
    ensureDirectory();
}

String GroupFolder::relativeFilePath(const String& file) const { return joinPath(name_, file, ct::kFolderSeparator); }

String GroupFolder::filePath(const String& file) const {
    return joinPath(String(ct::kFolderBase), relativeFilePath(file), ct::kFolderSeparator);
}

void GroupFolder::ensureDirectory() {
    const String base = groupContentDirectory();
    if (base.isEmpty() || !isValidFolderName(name_)) {
        return;
    }
    if (DIR* dir = ::opendir(base.c_str())) {
        const std::string baseText(base.c_str());
        while (struct dirent* entry = ::readdir(dir)) {
            if (!name_.equals(entry->d_name)) {
                continue;
            }
            // An entry of kind 4 is left as it is and nothing needs creating. Anything else under
            // this name is removed, since it would stand in the way of the directory made below.
            if (directoryEntryKind(baseText, entry->d_name, entry->d_type) == 4) {
                ::closedir(dir);
                return;
            }
            std::remove(joinPath(base, name_, ct::kFolderSeparator).c_str());
            break;
        }
        ::closedir(dir);
    }
    createDirectory(joinPath(base, name_, ct::kFolderSeparator));
}

// Equal sizes plus every new name found in wanted_ prove the two sets equal. With wanted_ {a, b}
// and names {a, c}, the sizes match but c is not found, so a sync follows. A fresh folder given no
// names matches its empty wanted_ and returns early.
void GroupFolder::setWantedFiles(std::set<String>& names, const std::vector<FileReference>& files) {
    if (names.size() == wanted_.size()) {
        bool same = true;
        for (const String& name : names) {
            if (wanted_.count(name) == 0) {
                same = false;
                break;
            }
        }
        if (same) {
            return;
        }
    }
    // After the swap the caller's set holds the previous names, so it must not be read as the new
    // list.
    wanted_.swap(names);
    syncFiles(files, wanted_);
}

void GroupFolder::syncFiles(const std::vector<FileReference>& files, const std::set<String>& wanted) {
    std::vector<FileReference> present;
    std::vector<FileReference> missing;
    for (const FileReference& file : files) {
        // A reference without a digest is not requested, but its name may still be in wanted, and
        // then the copy on disk survives the removal below.
        if (!file.name || !file.digest) {
            continue;
        }
        const String name = withoutLeadingSeparator(*file.name);
        if (name.isEmpty()) {
            debugLog(ct::kEmptyFileName);
            continue;
        }
        if (!isSafeRelativeName(name.view())) {
            reportError(String::format(ct::kRefusedFileFormat, file.name->c_str()).c_str(), false);
            continue;
        }
        const std::string real = VirtualFileSystem::instance()->getRealPath(filePath(name).c_str());
        // Both tests are needed: a virtual path can resolve to a real one where nothing exists
        // yet.
        if (isAbsoluteRealPath(real) && pathIsFileOrDirectory(real)) {
            present.push_back(file);
        } else {
            missing.push_back(file);
        }
    }
    // Without a reloader nothing is requested, yet unwanted files are still removed.
    if (ResourceReloader* reloader = ResourceReloader::instance()) {
        reloader->downloadGroup(group_, missing, present, path());
    }
    removeUnwantedFiles(wanted);
}

// Looks at the folder's own level only and deletes entries of kind 8 that are neither in wanted
// nor among the kept names; entries of other kinds, subfolders included, stay.
void GroupFolder::removeUnwantedFiles(const std::set<String>& wanted) {
    const std::string dir = VirtualFileSystem::instance()->getRealPath(path().c_str());
    if (!isAbsoluteRealPath(dir)) {
        return;
    }
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) {
        return;
    }
    std::vector<String> removed;
    while (struct dirent* entry = ::readdir(handle)) {
        if (directoryEntryKind(dir, entry->d_name, entry->d_type) != 8) {
            continue;
        }
        const String name(entry->d_name);
        bool kept = false;
        for (const char* keptName : ct::kKeptFileNames) {
            kept = kept || name.equals(keptName);
        }
        if (kept || wanted.count(name) != 0) {
            continue;
        }
        std::remove((dir + "/" + entry->d_name).c_str());
        // Removed names are collected with a leading separator, unlike those in wanted, and go to
        // the reloader in one call after the walk.
        removed.push_back(String(ct::kFolderSeparatorText) + name);
        if (name.endsWith(ct::kTriggerSuffix)) {
            removeCompanionFiles(name);
        }
    }
    ::closedir(handle);
    if (!removed.empty()) {
        if (ResourceReloader* reloader = ResourceReloader::instance()) {
            reloader->resetGroupFiles(group_, removed);
        }
    }
}

void GroupFolder::removeCompanionFiles(const String& name) {
    if (!name.endsWith(ct::kTriggerSuffix)) {
        reportError("", false);
    }
    const std::string real = VirtualFileSystem::instance()->getRealPath(resourcePathOf(relativeFilePath(name)).c_str());
    if (!isAbsoluteRealPath(real)) {
        return; // nothing cached for it on this device
    }
    std::remove(real.c_str());
    // The companion's path swaps the last two characters for the companion suffix: "/r/abcd"
    // becomes "/r/ab" plus that suffix. The size test keeps the unsigned subtraction from
    // wrapping.
    if (real.size() >= 2) {
        std::remove((real.substr(0, real.size() - 2) + ct::kCompanionSuffix).c_str());
    }
}

// The empty name left here fails isValidFolderName, so a later ensureDirectory on this object
// would do nothing.
void GroupFolder::reset() {
    group_ = -1;
    name_ = String();
    wanted_.clear();
}

GroupFolderRegistry& GroupFolderRegistry::build() {
    // Emptying the registry first lets build run again without add refusing both groups as
    // duplicates.
    clear();
    const String dir = groupContentDirectory();
    // With no content directory the mounts are skipped, but both folders are still registered;
    // their constructors then create nothing.
    if (!dir.isEmpty()) {
        createDirectory(dir);
        setContentSearchDirectory(dir);
        VirtualFileSystem* files = VirtualFileSystem::instance();
        // The old mount under this key is taken away before the new one is added, so a rebuild
        // does not leave the two side by side.
        files->removeNamed(ct::kGroupContentKey);
        files->addNamedDirectory(dir.c_str(), ct::kGroupContentKey);
    }
    add(std::make_unique<GroupFolder>(1, String(ct::kGroupOneFolder)));
    add(std::make_unique<GroupFolder>(0, String(ct::kGroupZeroFolder)));
    return *this;
}

void GroupFolderRegistry::add(std::unique_ptr<GroupFolder> folder) {
    if (!folder) {
        return;
    }
    if (folders_.count(folder->group()) != 0) {
        reportError(String::format(ct::kDuplicateGroupFormat, folder->group()).c_str(), false);
        return;
    }
    // Two groups must not share a folder: each deletes what its own wanted set lacks, so they
    // would remove each other's files.
    for (const auto& [group, existing] : folders_) {
        if (existing->name() == folder->name()) {
            reportError(String::format(ct::kDuplicateFolderFormat, folder->name().c_str()).c_str(), false);
            return;
        }
    }
    const int group = folder->group();
    folders_.emplace(group, std::move(folder));
}

// The registry keeps ownership; the pointer is good only until clear or the registry's
// destruction.
GroupFolder* GroupFolderRegistry::get(int group) const {
    auto it = folders_.find(group);
    return it == folders_.end() ? nullptr : it->second.get();
}

// An unknown group, an empty name or an unsafe one gives false without a report, and the file
// system is not asked.
bool GroupFolderRegistry::hasFile(int group, const String& file) const {
    GroupFolder* folder = get(group);
    if (!folder) {
        return false;
    }
    const String name = withoutLeadingSeparator(file);
    return !name.isEmpty() && isSafeRelativeName(name.view()) &&
           VirtualFileSystem::instance()->exists(folder->filePath(name).c_str());
}

// Unlike hasFile, this reports an unknown group, and it joins the name as given, without stripping
// a separator or checking it.
String GroupFolderRegistry::filePath(int group, const String& file) const {
    GroupFolder* folder = get(group);
    if (!folder) {
        reportError(String::format(ct::kNoFolderFormat, group).c_str(), false);
        return String();
    }
    return folder->filePath(file);
}

void GroupFolderRegistry::clear() {
    for (auto& [group, folder] : folders_) {
        folder->reset();
    }
    folders_.clear();
}

void createGroupFolders() {
    auto registry = std::make_unique<GroupFolderRegistry>();
    // The new registry is filled before it replaces the old one, so groupFolderRegistry never
    // returns a half-built one. Pointers taken from the old registry end with the assignment.
    registry->build();
    globalRegistry() = std::move(registry);
}

void destroyGroupFolders() {
    if (globalRegistry()) {
        globalRegistry()->clear();
        globalRegistry().reset();
    }
}

GroupFolderRegistry* groupFolderRegistry() { return globalRegistry().get(); }

void addWantedFile(const FileReference& file, std::set<String>& names, std::vector<FileReference>& files) {
    if (!file.name) {
        return;
    }
    String name = withoutLeadingSeparator(*file.name);
    if (name.isEmpty()) {
        return;
    }
    // The first reference to a name wins and later ones are dropped. Names are compared without
    // their leading separator, but the reference is stored unchanged, so syncFiles strips it
    // again.
    if (names.insert(std::move(name)).second) {
        files.push_back(file);
    }
}

void updateGroupOneFiles(GroupFolderRegistry& registry, const std::vector<FileReference>& listA,
                         const std::vector<FileReference>& listB) {
    std::set<String> names;
    std::vector<FileReference> files;
    // listA goes first, so its reference is the one kept when both lists name the same file.
    for (const FileReference& file : listA) {
        addWantedFile(file, names, files);
    }
    for (const FileReference& file : listB) {
        addWantedFile(file, names, files);
    }
    if (GroupFolder* folder = registry.get(1)) {
        folder->setWantedFiles(names, files);
    }
}

void updateGroupZeroFiles(GroupFolderRegistry& registry, const std::vector<const GroupFileSource*>& objects) {
    std::set<String> names;
    std::vector<FileReference> files;
    for (const GroupFileSource* object : objects) {
        // Null objects are allowed in the list and add nothing.
        if (!object) {
            continue;
        }
        const int count = object->fileReferenceCount();
        for (int i = 0; i < count; ++i) {
            addWantedFile(object->fileReference(i), names, files);
        }
    }
    if (GroupFolder* folder = registry.get(0)) {
        folder->setWantedFiles(names, files);
    }
}

void setContentSearchDirectory(const String& directory) {
    setContentSearchDirectoryPath(directory);
    VirtualFileSystem::instance()->addDirectory(directory.c_str(), ct::kContentMountName);
}

void ensureCacheSubdirectory(const String& name) {
    const String caches = getCachesDirectory();
    // An unknown caches directory or an unsafe name ends the call silently, with nothing created.
    if (caches.isEmpty() || !isSafeRelativeName(name.view())) {
        return;
    }
    createDirectory(joinPath(caches, name, ct::kFolderSeparator));
}

void ensureFirstCacheSubdirectory() {
    static const String name(ct::kFirstCacheSubdirectory);
    ensureCacheSubdirectory(name);
}

void ensureSecondCacheSubdirectory() {
    static const String name(ct::kSecondCacheSubdirectory);
    ensureCacheSubdirectory(name);
}

} // namespace ql
