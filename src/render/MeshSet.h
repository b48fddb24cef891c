#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/SimpleMesh.h"

// A loaded set of named meshes: each entry keeps the source vertex and index data next to its device
// mesh, an optional block of extra data, its named parts (three data blocks each) and its links to other
// entries (two names, a kind and two data blocks). Released as a whole by clear.

namespace ql {

struct MeshSetPart {
    std::string name;
    std::vector<uint8_t> blocks[3];
};

struct MeshSetLink {
    std::string from;
    std::string to;
    int32_t kind = 0;
    std::vector<uint8_t> blocks[2];
};

struct MeshSetEntry {
    std::string name;
    std::vector<float> vertexData;
    std::vector<uint16_t> indexData;
    std::unique_ptr<SimpleMesh> mesh;
    std::vector<uint8_t> extraData;
    std::vector<MeshSetPart> parts;
    std::vector<MeshSetLink> links;
};

class MeshSet {
public:
    MeshSet() = default;
    ~MeshSet() { clear(); }
    MeshSet(const MeshSet&) = delete;
    MeshSet& operator=(const MeshSet&) = delete;

    // Appends an entry; an empty name, or one already in the set, is reported and refused (null).
    MeshSetEntry* add(std::string name);
    MeshSetEntry* find(const std::string& name);
    const MeshSetEntry* find(const std::string& name) const;
    size_t count() const { return entries_.size(); }
    MeshSetEntry& at(size_t index) { return *entries_[index]; }

    // Releases every entry in index order (within one: name, data, mesh, extra data, then parts and links
    // from the last to the first); the set is empty afterwards.
    void clear();

private:
    std::vector<std::unique_ptr<MeshSetEntry>> entries_;
};

} // namespace ql
