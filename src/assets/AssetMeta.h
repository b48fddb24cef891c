#pragma once

#include <memory>
#include <set>
#include <string>

#include "assets/AssetId.h"
#include "assets/AssetType.h"

// The meta record of an asset: id, id hash, base id, kind, labels and importer settings; read from and
// written to the JSON text of a meta file.

namespace ql {

class JsonObject;

struct AssetMeta {
    AssetId id;
    int32_t idHash = 0;
    AssetId baseId;
    AssetType type;
    std::string typeName;
    std::string settings = "{}"; // importer settings as a JSON object text
    std::string sourcePath;
    std::set<std::string> labels;

    void setId(const AssetId& newId);
    void setType(const AssetType& kind);
    // Stores the path with '\\' turned to '/' and repeated '/' collapsed.
    void setSourcePath(const std::string& path);
    // Reads the JSON object text. Malformed members take their defaults; false when the text is not a
    // JSON object at all (the record is then left as it was).
    bool fromJsonText(const char* text, size_t length);
    // The same from a parsed object.
    void fromJson(const JsonObject& object);
    std::string toJsonText() const;
    // The record as a new JSON object (the caller's), the form toJsonText writes; its settings member is
    // always there (an empty object when the importer has none).
    std::unique_ptr<JsonObject> toJson() const;
};

std::shared_ptr<AssetMeta> newAssetMeta(const AssetType& kind, const AssetId& id);
std::shared_ptr<AssetMeta> newAssetMetaWithRandomId(const AssetType& kind);
inline AssetId newRandomAssetId(const AssetType& kind) { return randomAssetId(kind.nameHash); }

// The name of the meta file of a source file, and whether a path names a meta file.
extern const char* const kAssetMetaSuffix;
std::string metaFilePathOf(const std::string& sourcePath);
bool isMetaFilePath(const std::string& path);

} // namespace ql
