#pragma once

#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "reflection/AssetIdRef.h"

// Resolves the asset references that records hold through the asset database, and the restrictions a
// reference field may carry on what it accepts.

namespace ql {

class AssetDatabaseResolver : public AssetPathResolver {
public:
    explicit AssetDatabaseResolver(AssetDatabase& database) : database_(database) {}
    // The tree path of the node with the reference's id.
    String resolvedPath(const AssetIdRef& ref) override;
    // A reference by a path text: a scheme prefix, a "#part" suffix and the extension are dropped first.
    AssetIdRef refFromPath(const String& path) override;
    std::string assetName(const AssetIdRef& ref) override;
    // The kind's name hash (as a signed word); -1 when the id is unknown.
    int32_t assetType(const AssetIdRef& ref) override;

private:
    AssetDatabase& database_;
};

// The id of a node found by a path text as above; the null id when nothing matches.
AssetId assetIdFromPathText(AssetDatabase& database, const std::string& text);

// Restrictions of a reference field: empty lists accept everything; an empty prefix accepts every path.
bool acceptsAssetPath(const std::vector<std::string>& allowedPrefixes, const std::string& path);
bool acceptsAssetKind(const std::vector<const AssetType*>& allowedKinds, const AssetType& kind);

} // namespace ql
