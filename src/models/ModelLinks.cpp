/*
 * Keeps a set of run-time models whose nodes are linked by name hash, together with path
 * bookkeeping and a numbering of threads. addModel makes one heap-held entry per model, and link
 * then records connections from one entry to another. The unbuffered paths live in a
 * function-local static without a lock, whereas the thread numbers are guarded by a mutex.
 */
#include "models/ModelLinks.h"

#include <map>
#include <mutex>
#include <thread>

#include "core/Hash.h"
#include "core/Log.h"
#include "models/RuntimeModel.h"

namespace ql {

namespace {

uint64_t linkNameHash(const char* name) {
    uint64_t hash = 0;
    // A null name hashes like an empty one, so the two compare equal.
    fnv1a64OfCString(&hash, name != nullptr ? name : "");
    return hash;
}

std::set<std::string>& linkUnbufferedPaths() {
    static std::set<std::string> paths;
    return paths;
}

} // namespace

void ModelLinkEntry::link(ModelLinkEntry* target, const char* fromName, const char* toName) {
    links.push_back({target, linkNameHash(fromName), linkNameHash(toName)});
    if (owner != nullptr && this < target) owner->linkFlag = false;
}

ModelLinkEntry* ModelLinkSet::addModel(const std::shared_ptr<RuntimeModel>& model) {
    if (!model) return nullptr;
    const RuntimeNode* root = nullptr;
    for (const NodeTransform& t : model->transforms) {
        if (t.parent < 0) {
            root = model->node(static_cast<size_t>(t.node));
            break;
        }
    }
    if (root == nullptr) {
        debugLog(String("model links: '") + model->name + "' has no root node");
        return nullptr;
    }
    auto entry = std::make_unique<ModelLinkEntry>();
    entry->owner = this;
    entry->model = model;
    entry->rootHash = linkNameHash(root->name.c_str());
    entries_.push_back(std::move(entry));
    // The entry sits behind a unique_ptr, so this pointer stays valid when entries_ grows.
    return entries_.back().get();
}

size_t ModelLinkSet::linkCount() const {
    size_t n = 0;
    for (const auto& e : entries_) n += e->links.size();
    return n;
}

int32_t threadIndex() {
    static std::mutex lock;
    static std::map<std::thread::id, int32_t> numbers;
    std::lock_guard<std::mutex> guard(lock);
    // size() is read before the insertion, so the first thread gets 0; emplace leaves an existing
    // key alone, so a known thread keeps its number.
    const auto [at, added] = numbers.emplace(std::this_thread::get_id(), static_cast<int32_t>(numbers.size()));
    (void)added;
    return at->second;
}

void addUnbufferedPath(const String& path) { linkUnbufferedPaths().emplace(path.view()); }

bool isUnbufferedPath(const String& path) {
    const auto& paths = linkUnbufferedPaths();
    return !paths.empty() && paths.count(std::string(path.view())) != 0;
}

bool isUnbufferedPath(const char* path) {
    const auto& paths = linkUnbufferedPaths();
    return path != nullptr && !paths.empty() && paths.count(path) != 0;
}

void addUniquePath(const String* path, std::set<std::string>& seen, std::vector<String>& list) {
    if (path == nullptr) return;
    std::string text(path->view());
    if (!text.empty() && text.front() == kDependencyPathMarker) text.erase(0, 1);
    if (text.empty()) return;
    // Compared without the marker but stored as given: "@a" followed by "a" leaves only "@a" in
    // the list.
    if (seen.insert(text).second) list.push_back(*path);
}

} // namespace ql
