#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/String.h"

// Run-time models linked to each other by node names (a prop held at a character's node), the loaders'
// path bookkeeping (paths read without the read buffer, dependency paths collected once each) and the
// small per-thread index the loaders tag their work with.

namespace ql {

class RuntimeModel;
class ModelLinkSet;

struct ModelLinkEntry;

// One link: from a node of the entry's model (by name hash) to a node of the target's.
struct ModelLink {
    ModelLinkEntry* target = nullptr;
    uint64_t fromHash = 0;
    uint64_t toHash = 0;
};

struct ModelLinkEntry {
    ModelLinkSet* owner = nullptr;
    std::shared_ptr<RuntimeModel> model;
    uint64_t rootHash = 0; // fnv1a64 of the name of the model's first root node
    std::vector<ModelLink> links;

    // Appends the link; a link to an entry made later (at a higher address) clears the set's flag.
    void link(ModelLinkEntry* target, const char* fromName, const char* toName);
};

class ModelLinkSet {
public:
    // The entry of the model, made from its first transform record without a parent; null (debug-logged,
    // naming the model) when every record has one or there are none.
    ModelLinkEntry* addModel(const std::shared_ptr<RuntimeModel>& model);
    const std::vector<std::unique_ptr<ModelLinkEntry>>& entries() const { return entries_; }
    size_t linkCount() const;
    bool linkFlag = true;

private:
    std::vector<std::unique_ptr<ModelLinkEntry>> entries_;
};

// A small number for the calling thread: 0, 1, 2 … in the order threads first ask.
int32_t threadIndex();

// Paths whose streams are opened without the loaders' read buffer (process-wide; main thread only).
void addUnbufferedPath(const String& path);
bool isUnbufferedPath(const String& path);
bool isUnbufferedPath(const char* path);

// The marker a dependency path may begin with (it is dropped when comparing).
constexpr char kDependencyPathMarker = '@';
// Appends `path` to `list` unless its text (the marker dropped) is empty or already in `seen`.
void addUniquePath(const String* path, std::set<std::string>& seen, std::vector<String>& list);

} // namespace ql
