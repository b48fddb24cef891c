#include "assets/AssetDatabaseResolver.h"

namespace ql {

namespace {

constexpr char kContentScheme[] = "content:"; // 8 characters

AssetId toAssetId(const AssetIdRef& ref) {
    AssetId id;
    id.bytes = ref.id;
    return id;
}

} // namespace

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

int32_t AssetDatabaseResolver::assetType(const AssetIdRef& ref) {
    AssetNode* node = database_.findById(toAssetId(ref));
    return node != nullptr ? static_cast<int32_t>(node->kind().nameHash) : -1;
}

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

} // namespace ql
