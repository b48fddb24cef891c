/*
 * Resolves an asset reference to its registered node and from there to a live linkable object,
 * then passes the owner's calls on to it. linkedNode looks the node up by id, target narrows it to
 * a usable object, and the other queries build on these two. No resolved node or object is kept
 * between calls; the error flag changes only in validate. Without a target, updates do nothing and
 * queries give empty lists or the fallback.
 */
#include "assets/AssetLink.h"

#include "assets/AssetDatabaseResolver.h"
#include "assets/GraphAssets.h"
#include "reflection/FieldVisitor.h"

namespace ql {

namespace assetkinds {
// Graph assets are the linkable kind.
const AssetType& linkableAsset() { return graphAsset(); }
} // namespace assetkinds

AssetNode* AssetLink::linkedNode() const {
    if (link.isNull() || *database_ == nullptr) {
        return nullptr;
    }
    AssetId id;
    id.bytes = link.id;
    return (*database_)->findById(id);
}

bool AssetLink::isValid() const { return linkedNode() != nullptr; }

std::shared_ptr<LinkableAssetObject> AssetLink::target() const {
    AssetNode* node = linkedNode();
    // The node must be of a kind the link accepts and hold an object of a linkable kind.
    if (node == nullptr || node->object() == nullptr || !acceptsNode(link, {}, *node) ||
        !node->object()->kind().isKindOf(assetkinds::linkableAsset())) {
        return nullptr;
    }
    // The shared pointer keeps the object alive while the caller uses it, even if the node lets go
    // of it. The cast still gives an empty pointer for an object of another class.
    return std::dynamic_pointer_cast<LinkableAssetObject>(node->object());
}

void AssetLink::update(float clock) {
    if (const auto linked = target()) {
        linked->advance(clock);
        linked->apply();
    }
}

void AssetLink::validate() {
    hasError_ = false;
    if (const auto linked = target()) {
        hasError_ = linked->hasFailedEntry();
    } else {
        // A node that is found but has no usable object, for example one with no object yet, is
        // not an error.
        hasError_ = !isValid();
    }
}

std::string AssetLink::displayName() const {
    const AssetNode* node = linkedNode();
    const std::string name = node != nullptr ? node->path() : link.name;
    const size_t slash = name.rfind('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    // A path such as "ui/" has nothing after its last slash, so the id text stands in.
    if (last.empty()) {
        AssetId id;
        id.bytes = link.id;
        return formatAssetId(id);
    }
    return last;
}

String AssetLink::labelFor(int32_t key, const String& fallback) const {
    if (const auto linked = target()) {
        if (const auto* labels = linked->labels()) {
            const auto found = labels->find(key);
            if (found != labels->end()) return found->second;
        }
    }
    return fallback;
}

std::vector<String> AssetLink::targetList() const {
    const auto linked = target();
    return linked != nullptr ? linked->entryNames(0) : std::vector<String>();
}

std::vector<String> AssetLink::targetSecondList() const {
    const auto linked = target();
    return linked != nullptr ? linked->entryNames(1) : std::vector<String>();
}

void AssetLink::destroyTargetPart(int32_t value) {
    if (const auto linked = target()) {
        linked->destroyPart(value);
    }
}

void AssetLink::listReferences(std::vector<AssetId>& list) const {
    AssetId id;
    id.bytes = link.id;
    // The id is listed even when it resolves to nothing, so the dependency shows before the target
    // exists.
    list.push_back(id);
    if (const auto linked = target()) {
        const std::vector<AssetId> own = linked->references();
        list.insert(list.end(), own.begin(), own.end());
    }
}

void AssetLink::visitFields(FieldVisitor& visitor) {
    visitor.visitAssetIdRef(link, "link");
    label = visitor.visitString(label, "label", String());
}

} // namespace ql
