#pragma once

#include <memory>

#include "assets/AssetType.h"

// Assets kept as JSON documents: reading a node's document and the importer that fills a new object of the
// node's kind from it through the object's visitFields.

namespace ql {

class AssetNode;
class JsonNode;

// The node's JSON document: taken from the preloaded documents by the file's real path when `allowPreloaded`
// is set and some were preloaded, otherwise parsed from the node's file (".toml" files as object
// documents). Null for a node without a file, a missing file or a parse failure, each reported.
std::unique_ptr<JsonNode> readNodeDocument(const AssetNode& node, bool allowPreloaded);

// Member of a derived document that holds its patch list (a derived document may also be the list itself).
inline constexpr const char* kBasePatchKey = "patch";

// Makes the kind's empty object and reads its fields from the node's document. A node whose meta names a
// base asset reads its base's fields patched by its document (a JSON patch list; the base is loaded first
// when it has no object yet). A document that cannot be read or applied leaves the object at its defaults
// (the failure is reported).
class DocumentImporter : public AssetImporter {
public:
    using AssetImporter::AssetImporter;
    void import(AssetNode& node) override;
};

// Reads the fields of the node's object (already attached) from its document, patched onto its base's
// fields when its meta names a base. With force set the document is read from the source file only and
// the base is neither loaded on demand nor linked to the node.
void loadObjectDocument(AssetNode& node, bool force);

} // namespace ql
