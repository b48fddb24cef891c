#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/String.h"

// The state of every downloadable content file that the content update knows of, by name, and of the files
// of each group folder, by group and name; with the objects waiting for each file.
//
// Threads: main thread only.

namespace ql {

class ContentManifest;

// An object that waits for content files: told when a file it waits for starts downloading and when it
// arrives (true) or fails (false). The content update sets `waiting` when it registers the object. A waiter
// that goes away before the files it waits for calls ContentIndex::removeWaiter first.
class ContentWaiter {
public:
    virtual ~ContentWaiter() = default;
    virtual void onContentStarted() = 0;
    virtual void onContentFinished(bool success) = 0;

    bool waiting = false;
};

// A file that a caller's item refers to: its name (possibly with one leading '/') and its hexadecimal SHA-1,
// both held by the item (not owned).
struct FileReference {
    const String* name = nullptr;
    const String* digest = nullptr;
};

namespace ContentState {
constexpr uint8_t kMissing = 0; // must be downloaded
constexpr uint8_t kDownloading = 1;
constexpr uint8_t kPresent = 2;
constexpr uint8_t kFailed = 3;
} // namespace ContentState

namespace ContentOrigin {
constexpr int kFirstPhase = 0;
constexpr int kSecondPhase = 1;
constexpr int kOnDemand = 2;
constexpr int kGroup = 3;
} // namespace ContentOrigin

struct ContentEntry {
    // The expected SHA-1; empty means that the name is not in the index.
    String digest;
    bool firstPhase = false;
    bool skip = false;
    bool always = false;
    bool onDemand = false;
    uint8_t state = ContentState::kPresent;
    int origin = ContentOrigin::kFirstPhase;
    // Byte size from the manifest, -1 when unknown.
    int64_t size = -1;
    std::vector<ContentWaiter*> waiters; // not owned

    bool isIndexed() const { return !digest.isEmpty(); }
};

class ContentIndex {
public:
    using EntryMap = std::map<String, ContentEntry>;

    ContentIndex();
    ContentIndex(const ContentIndex&) = delete;
    ContentIndex& operator=(const ContentIndex&) = delete;

    // The index of a manifest: every entry with the include flag and a name and digest (a name listed
    // twice keeps one entry with the values of its last listing), present; then every name to download is
    // marked missing and counted in its phase. A name to download that the manifest lacks is reported.
    static std::unique_ptr<ContentIndex> build(const ContentManifest& manifest, const std::vector<String>& namesToDownload);

    // The entry of a name, or the not-found entry (no digest, present).
    const ContentEntry& find(const String& name) const;
    // The entry of a name, or null.
    ContentEntry* findEntry(const String& name);
    // Inserts an on-demand entry (origin 2) unless the name is indexed; returns the entry either way.
    ContentEntry& addEntry(const String& name, const String& digest, bool present);

    const ContentEntry& findInGroup(int group, const String& name) const;
    ContentEntry* findGroupEntry(int group, const String& name);
    // Inserts a group entry (origin 3) unless the name is indexed in the group; returns it either way.
    ContentEntry& addGroupEntry(int group, const String& name, const String& digest, bool present);

    // Registers the waiter with the entry once. Not-found entries take no waiters.
    void addWaiter(ContentEntry& entry, ContentWaiter* waiter);
    // Forgets the waiter in every entry it waits for.
    void removeWaiter(ContentWaiter* waiter);

    const EntryMap& entries() const { return entries_; }
    EntryMap& entries() { return entries_; }
    int firstPhaseCount() const { return firstPhaseCount_; }
    int secondPhaseCount() const { return secondPhaseCount_; }

private:
    EntryMap entries_;
    std::map<int, EntryMap> groups_;
    std::unordered_map<ContentWaiter*, std::vector<ContentEntry*>> waiterMap_;
    ContentEntry notFound_;
    int firstPhaseCount_ = 0;
    int secondPhaseCount_ = 0;
};

} // namespace ql
