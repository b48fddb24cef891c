#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "assets/AssetCollection.h"
#include "assets/AssetDatabase.h"

// Table collections: one CSV table whose rows declare assets of one kind, the row kind, named in the meta
// record's settings ({"rowKind": "<kind>"}). A row is one asset: its name in the first column, its id in the
// "id" column and its stored fields in the columns named by the fields. Each row becomes a child node of the
// collection's node, registered under its id.

namespace ql {

namespace assetkinds {
const AssetType& tableCollection(); // ".table"
} // namespace assetkinds

class TableCollectionAsset : public AssetReferenceList {
public:
    TableCollectionAsset() : AssetReferenceList(assetkinds::tableCollection()) {}
    AssetType rowKind; // the kind of the items; empty until the table is loaded
};

// Reads the rows of a table text as items of the row kind (which needs a factory). Only the last row of a
// name counts; earlier rows of that name, rows without a name or with a missing or malformed id are
// reported and skipped. False when the text is no table at all.
bool readTableCollectionRows(const char* bytes, size_t length, const std::string& path, const AssetType& rowKind,
                             std::vector<SubAssetEntry>& items);

// Loads the table of node (its filePath) with the row kind of its meta's settings and merges its rows;
// the collection's object lists the merged items. False (reported) when the row kind is missing or unknown
// or the file cannot be read as a table.
bool loadTableCollection(AssetNode& node);

class TableCollectionImporter : public AssetImporter {
public:
    TableCollectionImporter() : AssetImporter(assetkinds::tableCollection()) {}
    void import(AssetNode& node) override;
};

// Registers the kind, its factory and its importer (once).
void registerTableCollectionKind();

} // namespace ql
