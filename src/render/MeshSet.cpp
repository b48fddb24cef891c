/*
 * Keeps named entries in one list; adding relies on the same linear search as the lookups, so a
 * second entry cannot be added under a name that is still in use.
 */
#include "render/MeshSet.h"

#include "core/Log.h"

namespace ql {

MeshSetEntry* MeshSet::add(std::string name) {
    if (name.empty() || find(name) != nullptr) {
        reportError("MeshSet: an entry needs a name of its own", false);
        return nullptr;
    }
    auto entry = std::make_unique<MeshSetEntry>();
    entry->name = std::move(name);
    entries_.push_back(std::move(entry));
    // The list holds pointers to separately allocated entries, so this address stays valid while
    // the list grows, until clear or the set's destruction.
    return entries_.back().get();
}

MeshSetEntry* MeshSet::find(const std::string& name) {
    for (auto& entry : entries_) {
        if (entry->name == name) return entry.get();
    }
    return nullptr;
}

const MeshSetEntry* MeshSet::find(const std::string& name) const {
    return const_cast<MeshSet*>(this)->find(name);
}

void MeshSet::clear() {
    for (auto& entry : entries_) {
        entry->name.clear();
        entry->vertexData = {};
        entry->indexData = {};
        entry->mesh.reset();
        entry->extraData = {};
        while (!entry->parts.empty()) entry->parts.pop_back();
        while (!entry->links.empty()) entry->links.pop_back();
    }
    entries_.clear();
}

} // namespace ql
