#include "app/ResourceFileSet.h"

#include "data/ResourceRegistry.h"

namespace ql {

ResourceFileSet& ResourceFileSet::instance() {
    static ResourceFileSet set;
    return set;
}

bool ResourceFileSet::acquire(const String& name) {
    if (name.isEmpty()) return false;
    const std::string path(name.c_str());
    if (ResourceRegistry::instance().getPayloadObjectQuiet(path) == nullptr && !loadResourceFileNow(path)) {
        return false;
    }
    ++counts_[path];
    return true;
}

void ResourceFileSet::release(const String& name) {
    auto it = counts_.find(std::string(name.c_str()));
    if (it == counts_.end()) return;
    if (--it->second > 0) return;
    const std::string path = it->first;
    counts_.erase(it);
    unloadResource(path);
}

int32_t ResourceFileSet::count(const String& name) const {
    auto it = counts_.find(std::string(name.c_str()));
    return it == counts_.end() ? 0 : it->second;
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
