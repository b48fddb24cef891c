#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// A byte per node of a named node tree (1 shown, 0 hidden) that the model drawing reads as per-node
// visibility. The tree is either a loaded model's part tree (names held as Strings) or a pose's skeleton
// (names read as plain texts); both compare names ignoring ASCII case. Each node knows its parent index
// (-1 for a root). Until the first change the mask has no bytes and hides nothing. Main thread only.

namespace ql {

class ModelDrawList;
class ModelResource;
class Skeleton;

class NodeMask {
public:
    enum class NameKind { kString, kText };

    struct Node {
        String name;
        int32_t parent = -1;
        const void* key = nullptr; // the node itself, for the draw list's parts
    };

    NodeMask() = default;
    NodeMask(std::vector<Node> nodes, NameKind kind);
    // Over the resource's parts, in part order.
    static NodeMask ofParts(const ModelResource& resource);
    // Over the skeleton's nodes, in node order.
    static NodeMask ofSkeleton(const Skeleton& skeleton);

    const std::vector<Node>& nodes() const { return nodes_; }
    NameKind nameKind() const { return kind_; }
    bool hasBytes() const { return hasBytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // The node's byte as a flag; true without bytes or for an index outside the tree.
    bool isVisible(size_t node) const { return !hasBytes_ || node >= bytes_.size() || bytes_[node] != 0; }
    // The index of the first node with that name (-1: none).
    int32_t find(const String& name) const;
    // The index of the node with that key (-1: none).
    int32_t findKey(const void* key) const;
    bool nameMatches(size_t node, const String& name) const;

private:
    friend void resetNodeMask(NodeMask& mask, uint8_t fill);
    friend void setNodeVisibleByName(NodeMask& mask, const String& name, bool visible);
    friend void showOnlyNamedNodes(NodeMask& mask, const std::vector<String>& names);

    std::vector<Node> nodes_;
    NameKind kind_ = NameKind::kString;
    std::vector<uint8_t> bytes_;
    bool hasBytes_ = false;
};

// Replaces the bytes with one per node, every byte = fill.
void resetNodeMask(NodeMask& mask, uint8_t fill);
// Without bytes, they are first made with the opposite value. The first node with that name takes the
// value, and so does every node whose chain of parents reaches it (its whole subtree).
void setNodeVisibleByName(NodeMask& mask, const String& name, bool visible);
// Every byte 0, then 1 for each node whose name equals one of the list's (the named nodes only).
void showOnlyNamedNodes(NodeMask& mask, const std::vector<String>& names);

// Each part of the list whose driving node is in the mask is shown or hidden by the node's byte; parts
// whose node the mask does not know keep their visibility.
void applyNodeMask(ModelDrawList& list, const NodeMask& mask);

} // namespace ql
