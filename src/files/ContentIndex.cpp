/*
 * Keeps the state of content files by name and by group, and links waiting objects to the files
 * they wait for. build marks the manifest's files present and then flips the names to download to
 * missing; addEntry and addGroupEntry bring in further files later. waiterMap_ and callers keep
 * pointers to entries, which works because std::map elements stay put when others are inserted;
 * erasing an entry would leave such pointers dangling. A waiter link is stored twice, in the entry
 * and in waiterMap_, and both sides have to change together.
 */
#include "files/ContentIndex.h"

#include <algorithm>

#include "core/Log.h"
#include "files/ContentManifest.h"
#include "files/ContentUpdateTexts.h"

namespace ql {

ContentIndex::ContentIndex() = default;

std::unique_ptr<ContentIndex> ContentIndex::build(const ContentManifest& manifest, const std::vector<String>& namesToDownload) {
    auto index = std::make_unique<ContentIndex>();
    for (const ContentFileEntry& file : manifest.files()) {
        // A refused name (an unsafe or unusable element) is empty and has no file to stand for.
        if (!file.include || file.name.isEmpty()) {
            continue;
        }
        auto [it, inserted] = index->entries_.try_emplace(file.name);
        ContentEntry& entry = it->second;
        if (inserted) {
            entry.onDemand = false;
            entry.state = ContentState::kPresent;
        }
        entry.digest = file.digest;
        entry.firstPhase = file.firstPhase;
        entry.skip = file.skip;
        entry.always = file.always;
        entry.size = file.size;
        entry.origin = file.firstPhase ? ContentOrigin::kFirstPhase : ContentOrigin::kSecondPhase;
    }
    // This runs after the whole manifest is read, so firstPhase holds the value of a name's last
    // listing. The counters go up per listed name, not per entry, so each name is expected once.
    for (const String& name : namesToDownload) {
        ContentEntry* entry = index->findEntry(name);
        if (!entry) {
            reportError(String::format(contenttexts::kNotInIndexFormat, name.c_str()).c_str(), false);
            continue;
        }
        entry->state = ContentState::kMissing;
        if (entry->firstPhase) {
            ++index->firstPhaseCount_;
        } else {
            ++index->secondPhaseCount_;
        }
    }
    return index;
}

// An unknown name reads as present, so a test of the state alone does not tell it from a file that
// is there; isIndexed() does.
const ContentEntry& ContentIndex::find(const String& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? notFound_ : it->second;
}

ContentEntry* ContentIndex::findEntry(const String& name) {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

// For a name already indexed, digest and present are ignored and the entry keeps its own values,
// including a download state in progress.
ContentEntry& ContentIndex::addEntry(const String& name, const String& digest, bool present) {
    auto [it, inserted] = entries_.try_emplace(name);
    if (inserted) {
        ContentEntry& entry = it->second;
        entry.digest = digest;
        entry.onDemand = true;
        entry.state = present ? ContentState::kPresent : ContentState::kMissing;
        entry.origin = ContentOrigin::kOnDemand;
    }
    return it->second;
}

const ContentEntry& ContentIndex::findInGroup(int group, const String& name) const {
    // find is used instead of operator[] so that asking about an unknown group does not create an
    // empty one.
    auto g = groups_.find(group);
    if (g == groups_.end()) {
        return notFound_;
    }
    auto it = g->second.find(name);
    return it == g->second.end() ? notFound_ : it->second;
}

ContentEntry* ContentIndex::findGroupEntry(int group, const String& name) {
    auto g = groups_.find(group);
    if (g == groups_.end()) {
        return nullptr;
    }
    auto it = g->second.find(name);
    return it == g->second.end() ? nullptr : &it->second;
}

ContentEntry& ContentIndex::addGroupEntry(int group, const String& name, const String& digest, bool present) {
    // operator[] creates the group on its first file. The same name in two groups gives two
    // separate entries with their own state and waiters.
    auto [it, inserted] = groups_[group].try_emplace(name);
    if (inserted) {
        ContentEntry& entry = it->second;
        entry.digest = digest;
        entry.onDemand = false;
        entry.state = present ? ContentState::kPresent : ContentState::kMissing;
        entry.origin = ContentOrigin::kGroup;
    }
    return it->second;
}

void ContentIndex::addWaiter(ContentEntry& entry, ContentWaiter* waiter) {
    if (!waiter || &entry == &notFound_) {
        return;
    }
    // A second link would make the waiter hear each event twice.
    if (std::find(entry.waiters.begin(), entry.waiters.end(), waiter) != entry.waiters.end()) {
        return;
    }
    entry.waiters.push_back(waiter);
    waiterMap_[waiter].push_back(&entry);
}

// The pointer serves only as a key and is not dereferenced, so a waiter can call this from its
// destructor. A waiter without links is ignored, which makes a second call harmless.
void ContentIndex::removeWaiter(ContentWaiter* waiter) {
    auto it = waiterMap_.find(waiter);
    if (it == waiterMap_.end()) {
        return;
    }
    for (ContentEntry* entry : it->second) {
        auto& list = entry->waiters;
        list.erase(std::remove(list.begin(), list.end(), waiter), list.end());
    }
    // Erased last, because the loop above walks the vector stored in this element.
    waiterMap_.erase(it);
}

} // namespace ql
