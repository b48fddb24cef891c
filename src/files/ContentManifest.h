#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/String.h"

// The content manifest: a JSON document listing the downloadable content files with their SHA-1 digests.
// One copy comes with the application (resource folder), another lies in the documents folder once content
// has been downloaded; the active one is whichever the virtual file system finds first under the manifest
// name (FileTexts.h kContentManifestName).
//
//   {"sha": "<content version>", "minVersion": "1.2.3",
//    "files": [{"name": "a/b.png", "sha": "<40 hex digits>", "download": true, "first": true,
//               "skip": false, "always": false, "size": 1234}, ...]}
//
// The manifest comes from outside, so it is read defensively: a text over kMaxManifestBytes, one that is not
// a JSON object or whose file list is missing, not an array or longer than kMaxManifestFiles is refused as a
// whole. Within it, a file name that is not a safe relative path (no "..", empty components, backslashes,
// NUL or leading '/'), a digest that is not 40 hexadecimal digits and a version that is not a plain token
// are refused and reported: a refused name or digest leaves the entry without a name, which every user
// treats as a missing name. Boolean members that are absent or not booleans count as false.
//
// Threads: a parsed manifest is immutable and may be read from any thread. The free functions below that
// touch the documents folder belong to the main thread.

namespace ql {

struct ContentFileEntry {
    // Empty when the element was not an object, had no usable name, or its name or digest was refused.
    String name;
    // Lower- or upper-case hexadecimal SHA-1 as listed; empty when absent.
    String digest;
    // Byte size when listed (the download is stopped beyond it), else -1.
    int64_t size = -1;
    bool downloadable = false;
    bool firstPhase = false;
    bool skip = false;
    bool always = false;
    // The content index's include flag (read from its own member name).
    bool include = false;
};

class ContentManifest;

// Reads the JSON text of a content manifest (see ContentManifest::parse); the file layer stands below the
// JSON library, so the JSON library installs its reader here (installContentManifestReader).
using ContentManifestReader = std::shared_ptr<const ContentManifest> (*)(const char* bytes, size_t length,
                                                                         const char* origin);
void setContentManifestReader(ContentManifestReader reader);

class ContentManifest {
public:
    // Reads a manifest text; null, with the reason reported (naming `origin`), when it is refused.
    static std::shared_ptr<const ContentManifest> parse(const char* bytes, size_t length, const char* origin);
    // Reads a manifest file through the virtual file system (a virtual or a real path); null when it is
    // absent (a debug line) or refused (reported).
    static std::shared_ptr<const ContentManifest> load(const std::string& path);

    bool hasVersion() const { return hasVersion_; }
    const String& version() const { return version_; }
    bool hasMinimumVersion() const { return hasMinimumVersion_; }
    const String& minimumVersion() const { return minimumVersion_; }
    const std::vector<ContentFileEntry>& files() const { return files_; }
    // The text the manifest was read from (stored as it came when the manifest is written out).
    const std::string& text() const { return text_; }
    // Entries whose name or digest was refused.
    size_t refusedCount() const { return refused_; }
    // A copy in which the entries of the given names are also in the content index (their include flag
    // set): an update fetches every file that differs, offered for download or not.
    std::shared_ptr<const ContentManifest> withIncluded(const std::vector<String>& names) const;

private:
    friend std::shared_ptr<const ContentManifest> readContentManifestText(const char*, size_t, const char*);
    bool hasVersion_ = false;
    bool hasMinimumVersion_ = false;
    String version_;
    String minimumVersion_;
    std::vector<ContentFileEntry> files_;
    std::string text_;
    size_t refused_ = 0;
};

using ContentManifestPtr = std::shared_ptr<const ContentManifest>;

// The active manifest: kContentManifestName through the virtual file system (documents copy first).
ContentManifestPtr loadContentManifest();
// The copy in the resource folder.
ContentManifestPtr loadBundleManifest();

// --- versions ---

// The manifest's version; a null manifest or a missing version is reported and gives kDefaultVersion.
String getManifestVersion(const ContentManifest* manifest);
// The minimum version, "" when missing.
String getManifestMinimumVersion(const ContentManifest* manifest);
// The number of a version text "a.b.c": a << 42 | b << 21 | c, each part as a decimal int clamped to
// [0, 2^21 - 1]; missing parts count 0.
int64_t contentVersionNumber(const String& version);
// Reports an error, and gives false, when documentMinimumVersion is numerically below the manifest's
// minimum version; true when the manifest has none.
bool checkManifestVersion(const String& documentMinimumVersion, const ContentManifest* manifest);

// --- manifest map ---

struct ManifestMapCell {
    const String* name = nullptr;
    const String* digest = nullptr;
};
// From the 64-bit FNV-1a hash of a file name to its name and digest in a manifest (not owned: the manifest
// must outlive the map).
using ManifestMap = std::unordered_map<uint64_t, ManifestMapCell>;

// The published 64-bit FNV-1a of the name's bytes (the offset basis for an empty name).
uint64_t hashString(const String& name);
// Fills the map from every file entry; false at the first entry without a name (the map keeps what was
// added before). A later entry of an equal hash replaces an earlier one.
bool buildManifestMap(const ContentManifest& manifest, ManifestMap& map);
// The digest of the name, or the shared empty String (also when another name shares the hash).
const String& findManifestDigest(const String& name, const ManifestMap& map);
// The digest of the first entry of that name, by a linear search; the shared empty String when absent.
const String& getManifestDigest(const String& name, const ContentManifest& manifest);

// --- what to download and what to remove ---

// The downloadable files of the active manifest that must be fetched: every one when the documents copy of
// the manifest is absent; else a file whose digest changed from the bundle copy when forceChanged is set or
// the documents folder lacks it, and an unchanged one when neither the resource nor the documents folder
// holds it.
std::vector<String> listFilesToDownload(const ContentManifest& active, const ContentManifest* bundle,
                                        bool documentsManifestExists, bool forceChanged);
// The same with the bundle copy and the documents copy's presence read from the disk.
std::vector<String> listFilesToDownload(const ContentManifest& active, bool forceChanged = false);

// When downloaded content is in use and the versions differ: the files of the new manifest that are new
// or whose digest changed and whose documents copy does not already have the new digest. Downloadable
// entries go to `flagged` (skipped when it is null), the others to the result. A missing active manifest
// or version is reported and gives nothing.
std::vector<String> listChangedFiles(const ContentManifest* active, const ContentManifest& newManifest,
                                     std::vector<String>* flagged);
// The names of the downloadable entries.
std::vector<String> listFlaggedFiles(const ContentManifest& manifest);

// Removes from the documents folder the files whose digest changed (and the new ones) and stores the new
// manifest there, but only when at least one unchanged file is present in the documents folder; false,
// removing nothing, otherwise or when either manifest has an entry without a name.
bool reconcileManifests(const ContentManifest& oldManifest, const ContentManifest& newManifest);
// Removes from the documents folder every file that is not downloadable (stopping at the first entry
// without a name), then stores the manifest there.
void removeUnflaggedFiles(const ContentManifest& manifest);
// Removes every listed file from the documents folder.
void removeManifestFiles(const ContentManifest& manifest);

} // namespace ql
