#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "files/FolderIndex.h"
#include "files/IMount.h"

namespace ql {

// The manifest of a directory mount: a JSON document in the mount's folder (kMountManifestName) with a
// version text, a second text and a list of entries {key, text, optional flag}:
//   {"version": "12", "text": "...", "entries": [{"key": "a/b.png", "text": "...", "flagged": true}, ...]}
// Entry keys are paths inside the mount and must be safe relative names.
struct MountManifest {
    std::string version;
    std::string text;
    std::map<std::string, std::string> entries; // key -> text; of two entries with one key the first stays
    std::set<std::string> flagged;

    bool containsKey(const char* key) const;
    // Empty when absent.
    std::string entryText(const char* key) const;
};

// Reads a manifest from a stream. The whole manifest is refused (false; entries and texts emptied, the
// flagged set kept) when the stream is not open, is not a JSON object, lacks one of the three members or
// has one that is null or of the wrong type, or holds an entry that is not an object, whose key or text is
// not a string, whose flag is not a boolean or whose key is not a safe relative path. Entries without key
// or text are skipped. The JSON text is read by the installed manifest reader (the JSON library's, see
// json/MountManifestReader.h); without one every manifest is refused and reported.
bool parseManifest(MountManifest& manifest, Stream* stream);

// Fills a manifest (emptied by the caller) from the bytes of its JSON text, by the rules above.
using ManifestTextReader = bool (*)(MountManifest& manifest, const char* text, size_t length);
void setManifestTextReader(ManifestTextReader reader);

// A real folder. The mount point is the folder normalised and made absolute; relative paths are looked up
// in it, absolute paths only when they lie inside the mount point (by whole folder names). A relative path
// that climbs out of the folder ("../x" after normalisation) is refused. An index of what the folder holds
// (FolderIndex) answers `exists` and spares `open` the system call for files that are not there.
class DirectoryMount : public IMount {
public:
    // `flag` is 1 for the primary default mount, 0 otherwise (kept, not consulted).
    DirectoryMount(const char* directory, VirtualFileSystem* owner, const char* name, int flag);
    ~DirectoryMount() override;

    bool isValid() const override { return true; }
    bool hasVersion() const override { return manifest_ && !manifest_->version.empty(); }
    std::string version() const override { return manifest_ ? manifest_->version : std::string(); }
    std::vector<std::string> list(const char* prefix) const override;
    void enumerate(const EnumerateCallback& callback, const char* path, SeenSet* seen) const override;
    // A file or a folder.
    bool exists(const char* path) const override;
    // openPlainFile(0, real path, mode, 0) when it gives an open stream, else null (nothing is created).
    Stream* open(const char* path, unsigned mode) override;
    Stream* openWithoutLookup(const char* path, unsigned mode) override;
    // As open, for a path where the folder index saw a file.
    Stream* openKnownFile(const char* path, unsigned mode) override;
    // From the folder index, as far as the notices taken so far tell (FolderIndex::findNoticed); kNone for
    // paths the mount refuses.
    FolderIndex::Entry knownPresence(const std::string& path) override;
    // For a path knownPresence gave as kFile: where the file lies below the mount's folder and its real
    // path; false when the mount does not answer for the path or keeps no index.
    bool locateIndexedFile(const std::string& path, std::string& inside, std::string& real) const;
    // The folder its index holds open (null without an index): while the change count stays what it was at
    // a lookup, it is the folder that lookup described, so a file located so can be opened below it (fewer
    // components for the kernel to walk), also after the locks are let go while the caller holds it.
    std::shared_ptr<const FolderIndex::HeldFolder> indexedFolder() const;
    // unlink of the real path; the result is not reported.
    void remove(const char* path) override;
    std::string realPath(const std::string& path) const override;

    // Reads the mount's manifest file; false when it is absent or refused.
    bool loadManifest();
    const MountManifest* manifest() const { return manifest_.get(); }
    int flag() const { return flag_; }
    const std::string& startDirectory() const { return startDirectory_; }

private:
    // The normalised path when the mount answers for it, else false.
    bool answers(const char* path, std::string& normalized) const;
    // What the index knows of a path `answers` accepted.
    FolderIndex::Entry lookup(const std::string& normalized) const;
    // Where a path `answers` accepted lies below the mount's folder (the index's path for it).
    std::string_view insideFolder(const std::string& normalized) const;
    // `known`: what the caller knows is there; kUnknown asks the index when `useIndex`.
    Stream* openAnswered(const std::string& normalized, unsigned mode, bool useIndex, FolderIndex::Entry known);

    int flag_ = 0;
    std::string startDirectory_;
    // The mount point relative to the start folder (empty when they are one folder).
    std::string folderFromStart_;
    std::unique_ptr<MountManifest> manifest_;
    std::unique_ptr<FolderIndex> index_; // null when the mount point is not a real absolute folder
};

// Calls the callback (real path, virtual path) for each regular file of a real folder, then walks its
// sub-folders whose names do not begin with '.', in the order met. With a seen-set, a real path already in
// it is skipped and each reported one is added.
void walkDirectory(const std::string& realDirectory, const std::string& virtualDirectory,
                   const IMount::EnumerateCallback& callback, IMount::SeenSet* seen);

} // namespace ql
