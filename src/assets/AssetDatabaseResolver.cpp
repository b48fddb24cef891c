/*
 * Converts between path texts, asset ids and reference records by looking nodes up in an
 * AssetDatabase, and filters and edits such references. A path text is trimmed until it matches a
 * tree path, and the node found there supplies the id from its meta. The other direction looks the
 * id up among the registered nodes and reads the node's path. The list functions at the end work
 * on id bytes alone and need no database.
 */
#include "assets/AssetDatabaseResolver.h"

#include <algorithm>

#include "core/Log.h"

namespace ql {

namespace {

constexpr char kContentScheme[] = "content:"; // 8 characters

AssetId toAssetId(const AssetIdRef& ref) {
    AssetId id;
    id.bytes = ref.id;
    return id;
}

} // namespace

// The '#' part goes before the extension, so a dot inside that part is never taken for one:
// "content:ui/main.png#a.b" becomes "ui/main". A dot in a folder name stays, as in "ui.v2/main".
// The id is null when no node with a meta is found.
AssetId assetIdFromPathText(AssetDatabase& database, const std::string& text) {
    std::string path = text;
    if (path.rfind(kContentScheme, 0) == 0) {
        path.erase(0, sizeof kContentScheme - 1);
    }
    if (const size_t hash = path.find('#'); hash != std::string::npos) {
        path.erase(hash);
    }
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.erase(dot);
    }
    std::shared_ptr<AssetNode> node = database.findPath(path);
    if (node == nullptr || node->meta() == nullptr) {
        return {};
    }
    return node->meta()->id;
}

String AssetDatabaseResolver::resolvedPath(const AssetIdRef& ref) {
    AssetNode* node = database_.findById(toAssetId(ref));
    return node != nullptr ? String(node->path().c_str()) : String();
}

// The id comes from the tree and the name from the id lookup, so an id that is not registered
// gives a reference with an empty name.
AssetIdRef AssetDatabaseResolver::refFromPath(const String& path) {
    AssetIdRef ref;
    const AssetId id = assetIdFromPathText(database_, std::string(path.view()));
    if (!id.isNull()) {
        ref.id = id.bytes;
        if (AssetNode* node = database_.findById(id)) {
            ref.name = node->path();
        }
    }
    return ref;
}

std::string AssetDatabaseResolver::assetName(const AssetIdRef& ref) {
    AssetNode* node = database_.findById(toAssetId(ref));
    return node != nullptr ? node->path() : std::string();
}

// -1 means the id is not registered; a registered node without a meta gives the empty kind's hash
// instead.
int32_t AssetDatabaseResolver::assetType(const AssetIdRef& ref) {
    AssetNode* node = database_.findById(toAssetId(ref));
    return node != nullptr ? static_cast<int32_t>(node->kind().nameHash) : -1;
}

// Compares characters, not folders: the prefix "ui" accepts "uikit/main" as well as "ui/main".
bool acceptsAssetPath(const std::vector<std::string>& allowedPrefixes, const std::string& path) {
    if (allowedPrefixes.empty()) {
        return true;
    }
    for (const std::string& prefix : allowedPrefixes) {
        if (prefix.empty() || (prefix.size() <= path.size() && path.compare(0, prefix.size(), prefix) == 0)) {
            return true;
        }
    }
    return false;
}

// Derived kinds pass through isKindOf. Null entries are skipped, so a list of nothing but nulls
// accepts no kind.
bool acceptsAssetKind(const std::vector<const AssetType*>& allowedKinds, const AssetType& kind) {
    if (allowedKinds.empty()) {
        return true;
    }
    for (const AssetType* allowed : allowedKinds) {
        if (allowed != nullptr && kind.isKindOf(*allowed)) {
            return true;
        }
    }
    return false;
}

// Path and kind must both pass. Allowing a base kind admits the kinds derived from it, and a node
// of the empty kind fails once any type is listed.
bool acceptsNode(const AssetIdRef& ref, const std::vector<std::string>& allowedPrefixes, const AssetNode& node) {
    if (!acceptsAssetPath(allowedPrefixes, node.path())) return false;
    if (ref.allowedTypes.empty()) return true;
    // Ancestors are walked a bounded number of steps: a cycle of parents cannot hold the walk.
    int steps = 0;
    for (const AssetType* kind = &node.kind(); kind != nullptr && !kind->isEmpty() && steps < 64;
         kind = kind->parent, ++steps) {
        if (std::find(ref.allowedTypes.begin(), ref.allowedTypes.end(), static_cast<int32_t>(kind->nameHash)) !=
            ref.allowedTypes.end()) {
            return true;
        }
    }
    return false;
}

// A meta with a null id still counts as success, but leaves the name empty.
bool setFromNode(AssetIdRef& ref, const AssetNode& node) {
    if (node.meta() == nullptr) {
        ref.clear();
        return false;
    }
    ref.id = node.meta()->id.bytes;
    ref.name = ref.isNull() ? std::string() : node.path();
    return true;
}

// The whole path is tried first, so a node whose own name contains a dot is found before the
// shortened form is considered.
AssetIdRef assetRefFromPathField(AssetDatabase& database, const std::string& text) {
    AssetIdRef ref;
    if (text.empty()) return ref;
    const size_t cut = text.find(kPathFieldSeparator);
    const std::string path = cut == std::string::npos ? text : text.substr(0, cut);
    std::shared_ptr<AssetNode> node = database.findPath(path);
    if (node == nullptr) {
        // Tree paths carry no extension: a file's path names the node without it.
        const size_t dot = path.rfind('.');
        const size_t slash = path.rfind('/');
        // A name that starts with its only dot is kept whole: in "ui/.cfg" the dot at 3 is not
        // above slash + 1 = 3, while "ui/a.png" (4 > 3) is retried as "ui/a".
        if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1)) {
            node = database.findPath(path.substr(0, dot));
        }
    }
    if (node == nullptr || node->meta() == nullptr || node->meta()->id.isNull()) {
        debugLog(String(("Asset path field names no asset: " + text.substr(0, 256)).c_str()));
        return ref;
    }
    setFromNode(ref, *node);
    return ref;
}

namespace {
// New elements take the owner and tag of their list; the name is not filled in.
AssetIdRef listElement(const AssetIdRefList& list, const AssetId& id) {
    AssetIdRef ref;
    ref.id = id.bytes;
    ref.owner = list.owner;
    ref.tag = list.tag;
    return ref;
}
} // namespace

void addId(AssetIdRefList& list, const AssetId& id) { list.items.push_back(listElement(list, id)); }

// An index out of range is clamped: with three items, -1 inserts at the front and 10 appends.
// Duplicates are not checked.
void insertId(AssetIdRefList& list, int index, const AssetId& id) {
    const int at = std::clamp(index, 0, list.count());
    list.items.insert(list.items.begin() + at, listElement(list, id));
}

bool insertNode(AssetIdRefList& list, int index, const AssetNode& node) {
    if (node.meta() == nullptr) return false;
    insertId(list, index, node.meta()->id);
    return true;
}

// Gives the first match, or -1.
int indexOfId(const AssetIdRefList& list, const AssetId& id) {
    for (size_t i = 0; i < list.items.size(); ++i) {
        if (list.items[i].id == id.bytes) return static_cast<int>(i);
    }
    return -1;
}

bool containsId(const AssetIdRefList& list, const AssetId& id) { return indexOfId(list, id) >= 0; }

// A node without a meta gives -1, even if the list holds null ids.
int indexOfNode(const AssetIdRefList& list, const AssetNode& node) {
    return node.meta() != nullptr ? indexOfId(list, node.meta()->id) : -1;
}

bool containsNode(const AssetIdRefList& list, const AssetNode& node) { return indexOfNode(list, node) >= 0; }

int indexOfRef(const AssetIdRefList& list, const AssetIdRef& ref) {
    AssetId id;
    id.bytes = ref.id;
    return indexOfId(list, id);
}

bool containsRef(const AssetIdRefList& list, const AssetIdRef& ref) { return indexOfRef(list, ref) >= 0; }

} // namespace ql
