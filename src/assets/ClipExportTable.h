#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"

// The export table of a clip file: every named export becomes a child asset of the clip's node, so that
// other assets can reference one export by id.

namespace ql {

class IClipContent;

// One export of a clip file, made by the clip importer (never loaded from a file of its own).
class ClipExportAsset : public AssetObject {
public:
    ClipExportAsset() : AssetObject(assetkinds::clipExport()) {}
    // Queues the clip file the export lives in (nothing without one).
    bool queueResources(ResourceLoadQueue& batch) override;
    // The exported display object, made anew; null when the clip file or the export is missing.
    std::shared_ptr<IClipContent> instantiate() const;
    std::string clipFileName;
    std::string exportName;
    std::weak_ptr<AssetNode> owner;
};

struct ClipExport {
    std::string name;
    AssetId id; // the stored 16 bytes with the export kind's hash in bytes 0 to 3
};

// Reads the export table of a whole clip file ("QL", version 4 big-endian, ..., FlexBuffers map of
// name -> 16-byte id, 4-byte trailer). False with a reason for a wrong signature, version or table.
bool readClipExportTable(const uint8_t* data, size_t size, std::vector<ClipExport>& exports, std::string& error);

// Publishes the exports of the clip file at path as generated children of node, sorted by name.
void importClipExportTable(AssetNode& node, const std::string& path, AssetMeta& meta);

// Makes the content of one export of a clip file (the library that owns movie clips installs it; until
// then no export can be instantiated). Null when the file or the export is unknown.
using ClipExportInstantiator =
    std::function<std::shared_ptr<IClipContent>(const std::string& clipFileName, const std::string& exportName)>;
void setClipExportInstantiator(ClipExportInstantiator instantiator);
std::shared_ptr<IClipContent> instantiateClipExport(const std::string& clipFileName, const std::string& exportName);

// The importer of clip files: the clip's own object, then its exports as children. A path ending with
// kRefusedSuffix (a clip file's alternative form, which stands in for its base file) is not taken.
class ClipImporter : public AssetImporter {
public:
    static constexpr const char kRefusedSuffix[] = "_alt.clip";

    ClipImporter() : AssetImporter(assetkinds::clipAsset()) {}
    bool accepts(const std::string& path) const override;
    void import(AssetNode& node) override;
    std::shared_ptr<AssetMeta> createDefaultMeta(const std::string& path) const override;
    std::string logDescription() const override { return "clip file: one export asset per exported clip"; }
};

} // namespace ql
