#include "app/ResourceFileSet.h"

#include "data/ResourceRegistry.h"

namespace ql {

ResourceFileSet& ResourceFileSet::instance() {
    static ResourceFileSet set;
    return set;
}

bool ResourceFileSet::acquire(const String& name) {
    if (name.isEmpty()) return false;
    const std::string path(name.view());
    if (ResourceRegistry::instance().getPayloadObjectQuiet(path) == nullptr && !loadResourceFileNow(path)) {
        return false;
    }
    ++counts_[path];
    return true;
}

void ResourceFileSet::release(const String& name) {
    auto it = counts_.find(std::string(name.view()));
    if (it == counts_.end()) return;
    if (--it->second > 0) return;
    const std::string path = it->first;
    counts_.erase(it);
    unloadResource(path);
}

int32_t ResourceFileSet::count(const String& name) const {
    auto it = counts_.find(std::string(name.view()));
    return it == counts_.end() ? 0 : it->second;
}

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

bool HeldNameMap::acquireOnce(const String& name) {
    const std::string key(name.view());
    auto found = held_.find(key);
    if (found == held_.end()) {
        auto held = std::make_unique<HeldName>();
        held->acquire(name);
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

bool HeldName::acquire(const String& name) {
    release();
    if (!ResourceFileSet::instance().acquire(name)) return false;
    name_ = name;
    return true;
}

void HeldName::release() {
    if (name_.isEmpty()) return;
    const String held = name_;
    name_ = String();
    ResourceFileSet::instance().release(held);
}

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
    LoadedFiles().swap(files);
}

} // namespace ql
