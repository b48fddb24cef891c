/*
 * Keeps the list of model nodes a battle shows and answers where named points of their models
 * stand. A node is created under a model name that may first be swapped for the arena's own; its
 * file's part tree is then loaded through a cache keyed by path, which later fills the node's
 * items and serves point lookups. The scene owns its nodes and callers hold plain pointers, so
 * calls that change a node through the scene first check that it is still listed. Play time,
 * hidden parts and items belong to the single node, while part trees are shared between nodes of
 * the same file.
 */
#include "battle_view/view/BattleScene.h"

#include <algorithm>
#include <cmath>

#include "core/Matrix4.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"

namespace ql {

BattleScene::BattleScene() = default;
BattleScene::~BattleScene() = default;

// A dot anywhere in the name makes it a path already: "crate" becomes "models/crate.qlm", while
// "props/crate.qlm" is returned unchanged.
String BattleScene::modelFilePath(const String& model) {
    if (model.isEmpty()) return String();
    return model.view().find('.') != std::string_view::npos ? model : String("models/") + model + String(".qlm");
}

// The product applies from right to left: size, tilt about x, turn about z, then the move. With
// the move applied any earlier, the node would swing around the origin instead of turning in
// place.
Matrix4 BattleScene::nodeMatrix(const BattleSceneNode& node) {
    return Matrix4::fromTranslation(node.x, node.y, node.z) * Matrix4::rotationDegrees({0.0f, 0.0f, 1.0f}, node.angle) *
           Matrix4::rotationDegrees({1.0f, 0.0f, 0.0f}, node.pitch) * Matrix4::fromUniformScale(node.scale);
}

const Skeleton* BattleScene::modelSkeleton(const String& model) {
    const String path = modelFilePath(model);
    if (path.isEmpty()) return nullptr;
    // The null entry goes in before the load is tried, so a file that is absent or fails to load
    // is remembered as null and not asked for again.
    auto [entry, added] = skeletons_.try_emplace(std::string(path.view()));
    if (added) {
        // A model name without a file of its own has no nodes (asked once, nothing reported).
        ModelResource* resource = VirtualFileSystem::instance()->exists(std::string(path.view())) ? loadedModelResource(path)
                                                                                                   : nullptr;
        if (resource != nullptr) {
            // Every part of the file is a point an effect may be anchored to, its bones and its other nodes.
            std::vector<const ModelPart*> parts;
            std::vector<String> names;
            for (const auto& part : resource->parts()) {
                parts.push_back(part.get());
                // Unnamed parts cannot be looked up, and a repeated name is listed once; both
                // still go into the parts the tree is built from.
                if (part != nullptr && !part->name.isEmpty() && std::find(names.begin(), names.end(), part->name) == names.end()) {
                    names.push_back(part->name);
                }
            }
            entry->second = std::make_unique<Skeleton>();
            entry->second->build(parts, names);
        }
    }
    return entry->second.get();
}

bool BattleScene::findNodePoint(const BattleSceneNode& node, const String& name, float& x, float& y, float& z,
                                float& scale) {
    if (name.isEmpty()) return false;
    Skeleton* skeleton = const_cast<Skeleton*>(modelSkeleton(node.model));
    if (skeleton == nullptr) return false;
    Vector3 point;
    float s = 1.0f;
    // The result lands in locals first, so a failed lookup leaves the caller's values alone.
    if (!skeleton->nodeWorldPoint(name, Matrix4::identity(), nodeMatrix(node), point, s)) return false;
    x = point.x;
    y = point.y;
    z = point.z;
    scale = s;
    return true;
}

void BattleSceneNode::setTime(float offset) {
    if (!std::isfinite(offset)) offset = 0.0f;
    // The lower bound is applied last and therefore wins. With a range of 10 to 50, an offset of
    // 60 gives 50 and an offset of -5 gives 10.
    time = std::max(std::min(rangeStart + offset, rangeEnd), rangeStart);
}

// A reversed range collapses onto its start: 40 to 10 becomes 40 to 40. This keeps the end from
// falling below the start, which std::clamp requires.
void BattleSceneNode::setPlayRange(float from, float to) {
    rangeStart = std::isfinite(from) ? from : 0.0f;
    rangeEnd = std::isfinite(to) ? std::max(to, rangeStart) : rangeStart;
    time = std::clamp(time, rangeStart, rangeEnd);
}

void BattleSceneNode::stopAtStart() {
    time = rangeStart;
    playing = false;
}

void BattleSceneNode::playFromStart() {
    time = rangeStart;
    playing = true;
}

// A name is stored at most once, so showing a part needs a single erase and hiddenPartCount counts
// distinct names.
void BattleSceneNode::setPartVisible(const String& part, bool visible) {
    const auto it = std::find(hiddenParts_.begin(), hiddenParts_.end(), part);
    if (visible && it != hiddenParts_.end()) {
        hiddenParts_.erase(it);
    } else if (!visible && it == hiddenParts_.end()) {
        hiddenParts_.push_back(part);
    }
}

bool BattleSceneNode::isPartVisible(const String& part) const {
    return std::find(hiddenParts_.begin(), hiddenParts_.end(), part) == hiddenParts_.end();
}

// In lite mode the lite model wins even when alternativeModel is set.
String BattleScene::substitutedModel(const String& model) const {
    if (model == kArenaModelStandIn && !arenaModel.isEmpty()) return arenaModel;
    if (model == kAlternativeModelStandIn) {
        if (startupMode == kLiteStartupMode) return String(kLiteArenaModel);
        if (!alternativeModel.isEmpty()) return alternativeModel;
    }
    return model;
}

// The scene keeps ownership. Nodes are allocated one by one, so the returned pointer stays valid
// while the list grows, until removeNode.
BattleSceneNode* BattleScene::createNode(const String& asked, int32_t layer, bool castsShadow, float x, float y,
                                         float z, float angle) {
    const String model = substitutedModel(asked);
    if (model.isEmpty() || layer < 0 || layer >= kLayerCount) return nullptr;
    auto node = std::make_unique<BattleSceneNode>();
    node->model = model;
    node->layer = layer;
    node->castsShadow = castsShadow;
    node->x = x;
    node->y = y;
    node->z = z;
    node->angle = angle;
    // The node shows its model's items: one per part of the model's file, by name (none without a file).
    if (const Skeleton* skeleton = modelSkeleton(model)) {
        for (const SkeletonNode& part : skeleton->nodes) node->items.push_back(BattleSceneNode::Item{part.name, false});
    }
    nodes_.push_back(std::move(node));
    ++made_;
    return nodes_.back().get();
}

// Compares addresses only and reads nothing through the pointer.
bool BattleScene::holds(const BattleSceneNode* node) const {
    return node != nullptr && std::any_of(nodes_.begin(), nodes_.end(), [node](const auto& n) { return n.get() == node; });
}

bool BattleScene::removeNode(const BattleSceneNode* node) {
    const auto it = std::find_if(nodes_.begin(), nodes_.end(), [node](const auto& n) { return n.get() == node; });
    if (node == nullptr || it == nodes_.end()) return false;
    // The items the node copied for itself go with it.
    itemCopiesReleased_ += node->ownItemCopies();
    nodes_.erase(it);
    return true;
}

bool BattleScene::moveNodeToLayer(BattleSceneNode* node, int32_t layer) {
    if (layer < 0 || layer >= kLayerCount || !holds(node)) return false;
    node->layer = layer;
    return true;
}

// With three items of which one is already the node's own, this returns 2, and a second call
// returns 0.
int32_t BattleSceneNode::copyItems() {
    int32_t copied = 0;
    for (Item& item : items) {
        if (item.ownCopy) continue;
        item.ownCopy = true;
        ++copied;
    }
    return copied;
}

// Changes only this node's item names; the shared part tree keeps its own, so findNodePoint still
// goes by the file's names.
int32_t BattleSceneNode::renameItems(const String& from, const String& to, bool firstOnly) {
    if (from.isEmpty()) return 0;
    int32_t renamed = 0;
    for (Item& item : items) {
        if (item.name.indexOf(from) < 0) continue;
        item.name = item.name.replace(from, to);
        ++renamed;
        if (firstOnly) break;
    }
    return renamed;
}

int32_t BattleSceneNode::ownItemCopies() const {
    return static_cast<int32_t>(std::count_if(items.begin(), items.end(), [](const Item& i) { return i.ownCopy; }));
}

// A zero, negative or non-finite scale ends the emphasis, so emphasisedCount no longer counts the
// node.
void BattleScene::emphasiseNode(BattleSceneNode* node, float scale) {
    if (holds(node)) node->emphasis = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

// Compares with the name after substitution: once arenaModel is set, nodes created as
// "arena_model" are found under the arena's model name.
BattleSceneNode* BattleScene::findNodeByModel(const String& model) const {
    for (const auto& n : nodes_) {
        if (n->model == model) return n.get();
    }
    return nullptr;
}

int32_t BattleScene::nodesInLayer(int32_t layer) const {
    return static_cast<int32_t>(std::count_if(nodes_.begin(), nodes_.end(), [layer](const auto& n) { return n->layer == layer; }));
}

int32_t BattleScene::emphasisedCount() const {
    return static_cast<int32_t>(std::count_if(nodes_.begin(), nodes_.end(), [](const auto& n) { return n->emphasis > 0.0f; }));
}

} // namespace ql
