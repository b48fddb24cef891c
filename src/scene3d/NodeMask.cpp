#include "scene3d/NodeMask.h"

#include <unordered_map>

#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {

NodeMask::NodeMask(std::vector<Node> nodes, NameKind kind) : nodes_(std::move(nodes)), kind_(kind) {}

NodeMask NodeMask::ofParts(const ModelResource& resource) {
    const auto& parts = resource.parts();
    std::unordered_map<const ModelPart*, int32_t> indexOf;
    for (size_t i = 0; i < parts.size(); ++i) indexOf.emplace(parts[i].get(), static_cast<int32_t>(i));
    std::vector<Node> nodes;
    nodes.reserve(parts.size());
    for (const auto& part : parts) {
        const auto parent = indexOf.find(part->parent);
        nodes.push_back(Node{part->name, parent != indexOf.end() ? parent->second : -1, part.get()});
    }
    return NodeMask(std::move(nodes), NameKind::kString);
}

NodeMask NodeMask::ofSkeleton(const Skeleton& skeleton) {
    std::vector<Node> nodes;
    nodes.reserve(skeleton.nodes.size());
    for (const SkeletonNode& node : skeleton.nodes) nodes.push_back(Node{node.name, node.parentIndex, &node});
    return NodeMask(std::move(nodes), NameKind::kText);
}

bool NodeMask::nameMatches(size_t node, const String& name) const {
    if (node >= nodes_.size()) return false;
    // A text-named node is compared as its plain bytes, a String-named one as a String; both fold only
    // ASCII letters.
    return kind_ == NameKind::kText ? name.equalsIgnoreCase(nodes_[node].name.c_str())
                                    : nodes_[node].name.equalsIgnoreCase(name);
}

int32_t NodeMask::find(const String& name) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nameMatches(i, name)) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t NodeMask::findKey(const void* key) const {
    if (key == nullptr) return -1;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].key == key) return static_cast<int32_t>(i);
    }
    return -1;
}

void resetNodeMask(NodeMask& mask, uint8_t fill) {
    mask.bytes_.assign(mask.nodes_.size(), fill);
    mask.hasBytes_ = true;
}

void setNodeVisibleByName(NodeMask& mask, const String& name, bool visible) {
    const uint8_t value = visible ? 1 : 0;
    if (!mask.hasBytes_) resetNodeMask(mask, visible ? 0 : 1);
    const int32_t target = mask.find(name);
    if (target < 0) return;
    const size_t count = mask.nodes_.size();
    for (size_t i = 0; i < count; ++i) {
        // Up the parent chain; a chain longer than the tree has a loop and reaches nothing more.
        int32_t at = static_cast<int32_t>(i);
        for (size_t steps = 0; at >= 0 && static_cast<size_t>(at) < count && steps <= count; ++steps) {
            if (at == target) {
                mask.bytes_[i] = value;
                break;
            }
            at = mask.nodes_[static_cast<size_t>(at)].parent;
        }
    }
}

void showOnlyNamedNodes(NodeMask& mask, const std::vector<String>& names) {
    resetNodeMask(mask, 0);
    for (size_t i = 0; i < mask.nodes_.size(); ++i) {
        for (const String& name : names) {
            if (mask.nameMatches(i, name)) {
                mask.bytes_[i] = 1;
                break;
            }
        }
    }
}

void applyNodeMask(ModelDrawList& list, const NodeMask& mask) {
    if (!mask.hasBytes()) return;
    for (DrawListPart& part : list.parts) {
        const int32_t node = mask.findKey(part.node);
        if (node >= 0) part.visible = mask.isVisible(static_cast<size_t>(node));
    }
}

} // namespace ql
