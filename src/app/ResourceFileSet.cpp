/*
 * Counts the users of resource files by name and unloads a file when its last user lets go. Owners
 * mostly work through held names: each carries the exact name that was counted and gives that
 * reference back when released or destroyed. Names whose payload the registry already had when
 * acquire first counted them are kept in borrowed_, and their last release leaves the file loaded.
 * The map and the list of held names build on this for owners with several files.
 */
#include "app/ResourceFileSet.h"

#include <cctype>
#include <string_view>

#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"

namespace ql {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

String toString(const std::string& text) { return String::fromBytes(text.data(), static_cast<int>(text.size()), -1); }

} // namespace

String resourceNameVariant(const String& name) {
    const std::string_view text = name.view();
    if (!endsWith(text, resource_names::kSharpSuffix)) {
        return name;
    }
    std::string variant(text.substr(0, text.size() - std::string_view(resource_names::kSharpSuffix).size()));
    variant += resource_names::kSoftSuffix;
    return toString(variant);
}

const char* getWaitingBackdropFileName() { return resource_names::kWaitingBackdropFile; }

bool ResourceFileSet::acquire(const String& name, HeldName& holder, ResourceLoadBatch* batch) {
    if (!holder.name_.isEmpty()) {
        if (sameLetters(holder.name_.view(), name.view())) {
            return true;
        }
        // The old reference goes before the new one is sought, so a failed load leaves the holder
        // empty and not on its former file.
        holder.release();
    }
    if (name.isEmpty()) {
        return false;
    }
    // The holder records the name that was counted, which may be another edition than the one
    // asked for, because its release must lower that same entry.
    const auto take = [this, &holder](const std::string& held) {
        ++counts_[held];
        holder.name_ = toString(held);
        return true;
    };
    const std::string path(name.view());
    if (counts_.count(path) != 0) {
        return take(path);
    }
    if (endsWith(path, resource_names::kPlainSuffix)) {
        // Asked for a.qc, this tries a_hd.qc and then a.qc itself, already known to be absent.
        // Asked for a_hd.qc, which also ends with the plain suffix, it tries a_hd_hd.qc and then
        // a_sd.qc.
        std::string sharp = path.substr(0, path.size() - 3);
        sharp += resource_names::kSharpSuffix;
        const std::string soft(resourceNameVariant(name).view());
        for (const std::string& edition : {sharp, soft}) {
            if (counts_.count(edition) != 0) {
                return take(edition);
            }
        }
    }
    // Looked up before loading, since a file loaded here would be in the registry as well and pass
    // for a borrowed one.
    const bool loadedElsewhere = ResourceRegistry::instance().getPayloadObjectQuiet(path) != nullptr;
    if (batch != nullptr) {
        batch->add(path, -1, -1, -1, -1, 0);
    } else if (!loadedElsewhere && !loadResourceFileNow(path)) {
        return false;
    }
    if (loadedElsewhere) {
        borrowed_.insert(path);
    }
    counts_[path] = 0;
    return take(path);
}

std::unique_ptr<HeldName> acquireMappedResourceFile(const String& key, const String& name) {
    if (name.isEmpty()) {
        return nullptr;
    }
    for (const resource_names::MappedFile& mapped : resource_names::kMappedFiles) {
        if (key.view() == mapped.key && name.view() == mapped.name) {
            auto held = std::make_unique<HeldName>();
            if (!ResourceFileSet::instance().acquire(String(mapped.file), *held, nullptr)) {
                return nullptr;
            }
            return held;
        }
    }
    return nullptr;
}

ResourceFileSet& ResourceFileSet::instance() {
    static ResourceFileSet set;
    return set;
}

// Counts exactly the name given, without a look for other editions. No holder keeps the reference,
// so the caller has to release the same name itself.
bool ResourceFileSet::acquire(const String& name) {
    if (name.isEmpty()) return false;
    const std::string path(name.view());
    if (counts_.count(path) == 0) {
        if (ResourceRegistry::instance().getPayloadObjectQuiet(path) != nullptr) {
            borrowed_.insert(path);
        } else if (!loadResourceFileNow(path)) {
            return false;
        }
    }
    ++counts_[path];
    return true;
}

void ResourceFileSet::release(const String& name) {
    auto it = counts_.find(std::string(name.view()));
    if (it == counts_.end()) return;
    if (--it->second > 0) return;
    // The key is copied because erasing the entry destroys it, and the name is still needed below.
    const std::string path = it->first;
    counts_.erase(it);
    if (borrowed_.erase(path) != 0) {
        return; // loaded by someone else, who still holds it
    }
    unloadResource(path);
}

bool ResourceFileSet::loadedBySet(const String& name) const {
    const std::string path(name.view());
    return counts_.count(path) != 0 && borrowed_.count(path) == 0;
}

int32_t ResourceFileSet::count(const String& name) const {
    auto it = counts_.find(std::string(name.view()));
    return it == counts_.end() ? 0 : it->second;
}

// A name that enters here is not marked as borrowed, so its last release unloads the file although
// the set did not load it.
void ResourceFileSet::addReference(const String& name) {
    if (!name.isEmpty()) {
        ++counts_[std::string(name.view())];
    }
}

void holdName(HeldName& held, const String& name) {
    held.release();
    if (name.isEmpty()) {
        return;
    }
    ResourceFileSet::instance().addReference(name);
    held.name_ = name;
}

bool HeldNameMap::acquireOnce(const String& name, ResourceLoadBatch* batch) {
    const std::string key(name.view());
    auto found = held_.find(key);
    // A failed acquire still leaves an entry, so later calls return false without trying the load
    // again.
    if (found == held_.end()) {
        auto held = std::make_unique<HeldName>();
        held->acquire(name, batch);
        found = held_.emplace(key, std::move(held)).first;
    }
    return !found->second->name().isEmpty();
}

bool HeldNameMap::reacquire(const String& name) {
    held_.erase(std::string(name.view())); // its held name releases as it goes
    return acquireOnce(name);
}

bool HeldNameMap::holds(const String& name) const {
    const auto found = held_.find(std::string(name.view()));
    return found != held_.end() && !found->second->name().isEmpty();
}

void HeldNameMap::clear() {
    held_.clear();
}

bool HeldName::acquire(const String& name, ResourceLoadBatch* batch) {
    return ResourceFileSet::instance().acquire(name, *this, batch);
}

// The name is emptied before the set is told, so a second call, or the destructor afterwards,
// takes no further reference away.
void HeldName::release() {
    if (name_.isEmpty()) return;
    const String held = name_;
    name_ = String();
    ResourceFileSet::instance().release(held);
}

// Duplicates are not looked for: the same file taken twice gives two entries with one reference
// each.
bool acquireInto(LoadedFiles& files, const String& name) {
    auto held = std::make_unique<HeldName>();
    if (!held->acquire(name)) {
        return false;
    }
    files.push_back(std::move(held));
    return true;
}

void deleteNamedRecords(LoadedFiles& files) {
    for (std::unique_ptr<HeldName>& held : files) {
        if (held != nullptr) {
            held->release();
        }
    }
    // Swapped with an empty list because clear alone would keep the capacity.
    LoadedFiles().swap(files);
}

} // namespace ql
