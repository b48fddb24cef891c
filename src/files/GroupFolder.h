#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/String.h"
#include "files/ContentIndex.h"

// Group content folders: per-group sets of files that the game currently needs (models, effects), each kept
// in a folder of its own inside the content directory. A GroupFolder remembers the wanted names, asks the
// content update (ResourceReloader) to fetch the missing ones and deletes files no longer wanted. Two
// folders exist, for groups 0 and 1, in the process-wide GroupFolderRegistry.
//
// The content directory is the real path of kContentBase + kContentFolder (ContentUpdateTexts.h); it is
// created here, becomes the content search folder of the documents resolution, a directory mount of the
// virtual file system and the named directory kGroupContentKey, under which group file paths are formed
// (kFolderBase + folder name + '/' + file).
//
// File names come from outside (server data): a name is used only when, without one leading '/', it is a
// safe relative path; others are reported and skipped.
//
// Threads: main thread only.

namespace ql {

class GroupFolder {
public:
    // Validates the name (lower case, not empty, none of the rejected texts; an invalid name is reported and
    // the folder is made anyway), then makes sure the folder exists.
    GroupFolder(int group, const String& name);

    int group() const { return group_; }
    const String& name() const { return name_; }
    const std::set<String>& wantedFiles() const { return wanted_; }

    // kFolderBase + relativeFilePath(file); path() is that of an empty name.
    String filePath(const String& file) const;
    String path() const { return filePath(String()); }
    // The folder name joined with the file.
    String relativeFilePath(const String& file) const;

    // Takes the new set (nothing happens when it equals the wanted one), then syncFiles.
    void setWantedFiles(std::set<String>& names, const std::vector<FileReference>& files);
    // Sorts the references into present and missing files, hands both to the content update, then
    // removes the files that are not wanted.
    void syncFiles(const std::vector<FileReference>& files, const std::set<String>& wanted);
    // Deletes the regular files of the folder that are neither wanted nor one of the kept names, and tells
    // the content update which ones went.
    void removeUnwantedFiles(const std::set<String>& wanted);
    // Deletes the cached derivatives of a removed file.
    void removeCompanionFiles(const String& name);
    void reset();
    void ensureDirectory();

private:
    int group_;
    String name_;
    std::set<String> wanted_;
};

class GroupFolderRegistry {
public:
    GroupFolderRegistry() = default;
    GroupFolderRegistry(const GroupFolderRegistry&) = delete;
    GroupFolderRegistry& operator=(const GroupFolderRegistry&) = delete;

    // Empties the registry, creates the content directory, makes it the content search folder and mount,
    // and registers the folders of groups 1 and 0.
    GroupFolderRegistry& build();
    // Inserts the folder under its group unless the group or the name is registered (reported; the folder
    // is then dropped).
    void add(std::unique_ptr<GroupFolder> folder);
    // The folder of a group, or null.
    GroupFolder* get(int group) const;
    // The group's folder holds the file (through the virtual file system).
    bool hasFile(int group, const String& file) const;
    // The group's file path; a missing folder is reported and gives an empty String.
    String filePath(int group, const String& file) const;
    // Resets and deletes every folder.
    void clear();

private:
    std::map<int, std::unique_ptr<GroupFolder>> folders_;
};

// The process-wide registry: created by createGroupFolders, deleted by destroyGroupFolders; null between.
void createGroupFolders();
void destroyGroupFolders();
GroupFolderRegistry* groupFolderRegistry();

// The content directory (a real path; created by the registry's build).
String groupContentDirectory();

// Inserts the name (one leading '/' dropped) into the set and appends the reference to the list, unless the
// name is empty or already in the set.
void addWantedFile(const FileReference& file, std::set<String>& names, std::vector<FileReference>& files);

// An item that refers to files: group 0's objects list their references by index.
class GroupFileSource {
public:
    virtual ~GroupFileSource() = default;
    virtual int fileReferenceCount() const = 0;
    virtual FileReference fileReference(int index) const = 0;
};

// The wanted files of group 1: the file references of the items of list A, then of list B.
void updateGroupOneFiles(GroupFolderRegistry& registry, const std::vector<FileReference>& listA,
                         const std::vector<FileReference>& listB);
// The wanted files of group 0: every file reference of every object.
void updateGroupZeroFiles(GroupFolderRegistry& registry, const std::vector<const GroupFileSource*>& objects);

// Sets the content search folder and adds a directory mount over it.
void setContentSearchDirectory(const String& directory);
// Creates a folder of that name in the caches folder.
void ensureCacheSubdirectory(const String& name);
void ensureFirstCacheSubdirectory();
void ensureSecondCacheSubdirectory();

} // namespace ql
