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

// References against the database's nodes. A reference's kind restriction is its allowedTypes (name
// hashes): empty accepts every kind, else the kind or one of its ancestors must have one of them.
bool acceptsNode(const AssetIdRef& ref, const std::vector<std::string>& allowedPrefixes, const AssetNode& node);
// The node's meta id and tree path; a node without a meta leaves the reference null (false).
bool setFromNode(AssetIdRef& ref, const AssetNode& node);
// The separator between a stored path and what follows it in a path field ("textures/a.png::frame").
inline constexpr const char* kPathFieldSeparator = "::";
// A reference from a stored path field: the part before the first separator, looked up as a tree path
// (a file path's extension is dropped when the whole text names no node). An empty text gives the null reference; a text naming no registered node is noted in the debug log.
AssetIdRef assetRefFromPathField(AssetDatabase& database, const std::string& text);

// Lists of references: elements added take the list's owner and tag; ids compare by their 16 bytes.
void addId(AssetIdRefList& list, const AssetId& id);
// Inserts at index (clamped to 0 .. count); later elements move up by one.
void insertId(AssetIdRefList& list, int index, const AssetId& id);
// The node's meta id; false (nothing inserted) for a node without a meta.
bool insertNode(AssetIdRefList& list, int index, const AssetNode& node);
int indexOfId(const AssetIdRefList& list, const AssetId& id);
bool containsId(const AssetIdRefList& list, const AssetId& id);
int indexOfNode(const AssetIdRefList& list, const AssetNode& node);
bool containsNode(const AssetIdRefList& list, const AssetNode& node);
int indexOfRef(const AssetIdRefList& list, const AssetIdRef& ref);
bool containsRef(const AssetIdRefList& list, const AssetIdRef& ref);

} // namespace ql
