/*
 * Loads content manifests, compares their versions and digests, and works out which files to fetch
 * or delete. Text goes from load through parse to a reader function installed at run time, so
 * setContentManifestReader has to be called before the first load. The comparing functions index
 * manifests by name hash and look at the disk where digests alone do not decide. Their maps hold
 * pointers into the manifests, which must stay alive and unchanged while a map is in use. Where a
 * new manifest is stored, the files it makes obsolete are deleted first and its text is written
 * last.
 */
#include "files/ContentManifest.h"

#include <algorithm>
#include <atomic>

#include "stream/PackReader.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "files/ContentUpdateTexts.h"
#include "files/FileOperations.h"
#include "files/FileTexts.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace ct = contenttexts;

namespace {

// The digest lookups return references, so the empty result needs an object that outlives the
// call.
const String& sharedEmpty() {
    static const String empty;
    return empty;
}

// Atomic, so a reader can be installed while another thread parses.
std::atomic<ContentManifestReader>& contentManifestReader() {
    static std::atomic<ContentManifestReader> reader{nullptr};
    return reader;
}

String toString(const std::string& text) { return String::fromBytes(text.data(), static_cast<int>(text.size()), -1); }


bool pathExistsUnder(const String& folder, const String& name) {
    // With an empty folder, joinPath would test the bare name somewhere else; the file counts as
    // absent instead.
    if (folder.isEmpty()) {
        return false;
    }
    return pathIsFileOrDirectory(joinPath(folder, name));
}

// Maps the names of a manifest to their digests by hash, without the map's name check failing the build.
void mapNames(const ContentManifest& manifest, ManifestMap& map) {
    // Set before reserve, which works out its bucket count from the load factor; the fill then
    // needs no rehash.
    map.max_load_factor(1.0f);
    map.reserve(manifest.files().size());
    for (const ContentFileEntry& entry : manifest.files()) {
        if (!entry.name.isEmpty()) {
            map[hashString(entry.name)] = ManifestMapCell{&entry.name, &entry.digest};
        }
    }
}

// The cell of exactly this name, or null.
const ManifestMapCell* findCell(const String& name, const ManifestMap& map) {
    auto it = map.find(hashString(name));
    // The key is only a hash, so the stored name is compared too. If two names share a hash, the
    // one inserted last holds the cell and the other reads as absent.
    if (it == map.end() || !it->second.name || !(*it->second.name == name)) {
        return nullptr;
    }
    return &it->second;
}

} // namespace

void setContentManifestReader(ContentManifestReader reader) { contentManifestReader().store(reader); }

std::shared_ptr<const ContentManifest> ContentManifest::parse(const char* bytes, size_t length, const char* origin) {
    const char* where = origin ? origin : "";
    if (!bytes && length > 0) {
        return nullptr;
    }
    // Checked before the reader is fetched, so an oversized text does not reach the JSON code. A
    // text of exactly the limit passes.
    if (length > ct::kMaxManifestBytes) {
        reportError(String::format(ct::kManifestRefusedFormat, where, "too large").c_str(), false);
        return nullptr;
    }
    const ContentManifestReader reader = contentManifestReader().load();
    if (reader == nullptr) {
        reportError(String::format(ct::kManifestRefusedFormat, where, "no manifest reader").c_str(), false);
        return nullptr;
    }
    return reader(bytes ? bytes : "", length, where);
}

std::shared_ptr<const ContentManifest> ContentManifest::load(const std::string& path) {
    StreamPtr stream(VirtualFileSystem::instance()->open(path, StreamMode::kRead));
    if (!Stream::isOpen(stream)) {
        debugLog(String::format(ct::kManifestMissingFormat, path.c_str()));
        return nullptr;
    }
    // Tested on the stream's size, before the contents are asked for, so an oversized file is not
    // brought into memory; parse repeats the test for callers that bring their own bytes.
    if (stream->size() > ct::kMaxManifestBytes) {
        reportError(String::format(ct::kManifestRefusedFormat, path.c_str(), "too large").c_str(), false);
        return nullptr;
    }
    const MappedBuffer& bytes = stream->contents();
    return parse(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(bytes.length()), path.c_str());
}

ContentManifestPtr loadContentManifest() { return ContentManifest::load(filetexts::kContentManifestName); }

std::shared_ptr<const ContentManifest> ContentManifest::withIncluded(const std::vector<String>& names) const {
    // The views point into names, which outlives them. Sorting once allows a binary search per
    // entry instead of a scan of all names.
    std::vector<std::string_view> sorted;
    sorted.reserve(names.size());
    for (const String& name : names) {
        sorted.push_back(name.view());
    }
    std::sort(sorted.begin(), sorted.end());
    // A loaded manifest is shared and treated as immutable, so the flags are set on a copy. The
    // copy's text() is still the original JSON, so storing it does not write these flags out.
    auto copy = std::make_shared<ContentManifest>(*this);
    for (ContentFileEntry& entry : copy->files_) {
        if (!entry.include && !entry.name.isEmpty() &&
            std::binary_search(sorted.begin(), sorted.end(), entry.name.view())) {
            entry.include = true;
        }
    }
    return copy;
}

ContentManifestPtr loadBundleManifest() {
    String resources = getResourceDirectory();
    // A null bundle makes listFilesToDownload treat each file as unchanged.
    if (resources.isEmpty()) {
        return nullptr;
    }
    return ContentManifest::load(joinPath(resources, filetexts::kContentManifestName).c_str());
}

String getManifestVersion(const ContentManifest* manifest) {
    if (!manifest) {
        reportError(String::format(ct::kManifestMissingFormat, filetexts::kContentManifestName).c_str(), false);
        return String(ct::kDefaultVersion);
    }
    if (!manifest->hasVersion()) {
        reportError(ct::kManifestNoVersion, false);
        return String(ct::kDefaultVersion);
    }
    return manifest->version();
}

String getManifestMinimumVersion(const ContentManifest* manifest) {
    if (!manifest || !manifest->hasMinimumVersion()) {
        return String();
    }
    return manifest->minimumVersion();
}

// "1.2.3" gives 1 << 42 | 2 << 21 | 3 = 4398050705411. Each part has 21 bits, so comparing two
// numbers compares the parts from left to right.
int64_t contentVersionNumber(const String& version) {
    constexpr int64_t kPartLimit = (int64_t{1} << 21) - 1;
    int64_t parts[3] = {0, 0, 0};
    const char* p = version.c_str();
    const char separator = ct::kVersionSeparator[0];
    for (int part = 0; part < 3 && *p; ++part) {
        bool negative = false;
        if (*p == '-' || *p == '+') {
            negative = *p == '-';
            ++p;
        }
        int64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            // Clamping at each digit keeps a long run of digits from overflowing value and keeps
            // the part from spilling into its neighbour's bits.
            if (value > kPartLimit) {
                value = kPartLimit;
            }
            ++p;
        }
        parts[part] = negative ? 0 : value;
        // Text after the digits is dropped up to the next separator, so "1.2beta.3" reads as
        // "1.2.3".
        while (*p && *p != separator) {
            ++p;
        }
        if (*p == separator) {
            ++p;
        }
    }
    return parts[0] << 42 | parts[1] << 21 | parts[2];
}

bool checkManifestVersion(const String& documentMinimumVersion, const ContentManifest* manifest) {
    const String minimum = getManifestMinimumVersion(manifest);
    if (minimum.isEmpty()) {
        return true;
    }
    // Compared as numbers because text order fails here: "1.2.0" is below "1.10.0" although '2'
    // sorts after '1'. An empty document version counts as 0. A null manifest has no minimum and
    // has already passed above.
    if (contentVersionNumber(documentMinimumVersion) < contentVersionNumber(minimum)) {
        reportError(String::format(ct::kMinimumVersionFormat, documentMinimumVersion.c_str(), minimum.c_str()).c_str(),
                    false);
        return false;
    }
    return true;
}

uint64_t hashString(const String& name) { return fnv1a64(name.c_str(), static_cast<size_t>(name.length())); }

// Stricter than mapNames, which skips nameless entries: reconcileManifests deletes files on the
// strength of these maps and so wants complete ones.
bool buildManifestMap(const ContentManifest& manifest, ManifestMap& map) {
    map.max_load_factor(1.0f);
    map.reserve(map.size() + manifest.files().size());
    for (const ContentFileEntry& entry : manifest.files()) {
        if (entry.name.isEmpty()) {
            return false;
        }
        map[hashString(entry.name)] = ManifestMapCell{&entry.name, &entry.digest};
    }
    return true;
}

// A missing name and an entry without a digest both give an empty String, so the result cannot
// tell them apart.
const String& findManifestDigest(const String& name, const ManifestMap& map) {
    const ManifestMapCell* cell = findCell(name, map);
    return cell ? *cell->digest : sharedEmpty();
}

// For a name listed twice with digests D1 and then D2 this gives D1, while a ManifestMap gives D2,
// as later entries replace earlier ones.
const String& getManifestDigest(const String& name, const ContentManifest& manifest) {
    for (const ContentFileEntry& entry : manifest.files()) {
        if (!entry.name.isEmpty() && entry.name == name) {
            return entry.digest;
        }
    }
    return sharedEmpty();
}

std::vector<String> listFilesToDownload(const ContentManifest& active, const ContentManifest* bundle,
                                        bool documentsManifestExists, bool forceChanged) {
    ManifestMap bundleMap;
    if (bundle) {
        mapNames(*bundle, bundleMap);
    }
    const String resources = getResourceDirectory();
    const String documents = getDocumentsDirectory();
    std::vector<String> names;
    for (const ContentFileEntry& entry : active.files()) {
        if (!entry.downloadable || entry.name.isEmpty()) {
            continue;
        }
        // Without a manifest in the documents folder, the files on disk are not consulted at all.
        if (!documentsManifestExists) {
            names.push_back(entry.name);
            continue;
        }
        const ManifestMapCell* inBundle = findCell(entry.name, bundleMap);
        // A file that the bundle lacks is not "changed"; it takes the second branch below, where a
        // copy in either folder is enough.
        const bool changed = inBundle && !(*inBundle->digest == entry.digest);
        bool listed;
        if (changed) {
            // The resource copy has the old digest, so only a documents copy counts. With bundle
            // digest D1, active digest D2 and the file in the resource folder alone, it is listed;
            // with D1 on both sides it is not. Presence is tested, not the documents file's
            // digest.
            listed = forceChanged || !pathExistsUnder(documents, entry.name);
        } else {
            listed = !pathExistsUnder(resources, entry.name) && !pathExistsUnder(documents, entry.name);
        }
        if (listed) {
            names.push_back(entry.name);
        }
    }
    return names;
}

std::vector<String> listFilesToDownload(const ContentManifest& active, bool forceChanged) {
    // Held in a local so that the manifest outlives the map that the call builds over it.
    ContentManifestPtr bundle = loadBundleManifest();
    const bool documentsCopy = pathIsFileOrDirectory(resolveDocumentsFile(String(filetexts::kContentManifestName)));
    return listFilesToDownload(active, bundle.get(), documentsCopy, forceChanged);
}

std::vector<String> listChangedFiles(const ContentManifest* active, const ContentManifest& newManifest,
                                     std::vector<String>* flagged) {
    std::vector<String> result;
    if (!useDownloadedContent()) {
        return result;
    }
    if (!active) {
        reportError(String::format(ct::kManifestMissingFormat, filetexts::kContentManifestName).c_str(), false);
        return result;
    }
    if (!active->hasVersion() || !newManifest.hasVersion()) {
        reportError(ct::kManifestNoVersion, false);
        return result;
    }
    // Equal versions end the comparison here, even if digests differ, so changed files need a new
    // version to be noticed.
    if (active->version() == newManifest.version()) {
        return result;
    }
    ManifestMap activeMap;
    mapNames(*active, activeMap);
    for (const ContentFileEntry& entry : newManifest.files()) {
        if (entry.name.isEmpty()) {
            continue;
        }
        const bool isFlagged = entry.downloadable;
        if (isFlagged && !flagged) {
            continue;
        }
        // Names are appended to *flagged; what the caller already had in it stays.
        std::vector<String>& target = isFlagged ? *flagged : result;
        const ManifestMapCell* known = findCell(entry.name, activeMap);
        if (!known) {
            target.push_back(entry.name);
            continue;
        }
        if (*known->digest == entry.digest) {
            continue;
        }
        // Asked last, after the cheap digest comparison, because it concerns the file on disk. A
        // file that already has the new digest is not fetched again.
        if (documentsFileHasDigest(entry.name.c_str(), entry.digest.c_str())) {
            continue;
        }
        target.push_back(entry.name);
    }
    return result;
}

std::vector<String> listFlaggedFiles(const ContentManifest& manifest) {
    std::vector<String> names;
    for (const ContentFileEntry& entry : manifest.files()) {
        if (entry.downloadable && !entry.name.isEmpty()) {
            names.push_back(entry.name);
        }
    }
    return names;
}

bool reconcileManifests(const ContentManifest& oldManifest, const ContentManifest& newManifest) {
    ManifestMap oldMap;
    ManifestMap newMap;
    if (!buildManifestMap(oldManifest, oldMap) || !buildManifestMap(newManifest, newMap)) {
        return false;
    }
    const String documents = getDocumentsDirectory();
    // Names are only collected at first, since nothing may be deleted until an unchanged file has
    // been found. With old {a: D1, b: D1} and new {a: D1, b: D2, c: D3}, b and c are removed if a
    // is on disk; if it is not, the result is false and all files stay.
    std::vector<const String*> listed;
    bool unchangedPresent = false;
    for (const ContentFileEntry& entry : oldManifest.files()) {
        const String& newDigest = findManifestDigest(entry.name, newMap);
        // A file dropped from the new manifest gets the empty digest here, differs from its old
        // one and is listed for removal too.
        if (!(newDigest == entry.digest)) {
            listed.push_back(&entry.name);
        } else if (!unchangedPresent && pathExistsUnder(documents, entry.name)) {
            unchangedPresent = true;
        }
    }
    if (!unchangedPresent) {
        return false;
    }
    for (const ContentFileEntry& entry : newManifest.files()) {
        // A leftover file under a new name would pass the presence test in listFilesToDownload, so
        // it has to go as well.
        if (!findCell(entry.name, oldMap)) {
            listed.push_back(&entry.name);
        }
    }
    for (const String* name : listed) {
        removeDocumentsFile(name->c_str());
    }
    // Stored after the removals, so an interruption before this point leaves the stored manifest
    // as it was. A false from this write, unlike the earlier ones, comes when files are already
    // gone.
    return writeManifestText(toString(newManifest.text()));
}

void removeUnflaggedFiles(const ContentManifest& manifest) {
    for (const ContentFileEntry& entry : manifest.files()) {
        if (entry.name.isEmpty()) {
            break;
        }
        if (!entry.downloadable) {
            removeDocumentsFile(entry.name.c_str());
        }
    }
    writeManifestText(toString(manifest.text()));
}

// Nameless entries are skipped rather than ending the pass as in removeUnflaggedFiles, and no
// manifest is written afterwards.
void removeManifestFiles(const ContentManifest& manifest) {
    for (const ContentFileEntry& entry : manifest.files()) {
        if (!entry.name.isEmpty()) {
            removeDocumentsFile(entry.name.c_str());
        }
    }
}

} // namespace ql
