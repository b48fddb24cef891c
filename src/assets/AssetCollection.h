#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"

// Collections: one JSON file that declares several assets ("sub-assets") as
// {"items": {"name": {"id": "<id text>", "type": "<kind>", "data": {...}}}}; each item becomes a child node
// of the collection's node, registered under its id.

namespace ql {

struct SubAssetEntry {
    std::string name;
    AssetId id;
    const AssetType* kind = nullptr;
    std::shared_ptr<AssetObject> object;
};

// Reads the items of a collection text; bad items are reported and skipped. False when the text is not
// a collection at all.
bool readCollectionItems(const char* text, size_t length, const std::string& path, std::vector<SubAssetEntry>& items);

// Turns the entries into children of node: existing children with the entry's id keep their node (their
// object is replaced by the new one's content), new ones are created, and children from an earlier load
// that no entry merged are removed with their ids. Returns how many entries were merged.
int mergeSubAssets(AssetNode& node, std::vector<SubAssetEntry>& entries);

// Copies the stored fields (and a reference list's items) of from into to, an object of the same kind.
void copyCollectionItemInto(AssetObject& from, AssetObject& to);

// Loads the collection file of node (its filePath) and merges its items.
bool loadObjectCollection(AssetNode& node);

// The importer of collection files: the collection's own object, then its items as children.
class CollectionImporter : public AssetImporter {
public:
    CollectionImporter() : AssetImporter(assetkinds::collection()) {}
    void import(AssetNode& node) override;
};

} // namespace ql
