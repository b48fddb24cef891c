/*
 * Turns the export table of a clip file into child assets of the clip's node. ClipImporter runs
 * the base import and then importClipExportTable, which reads the file, has readClipExportTable
 * check and parse it, and adds one generated child per export. Each child's object stores only the
 * clip's file name and the export's name; content is made on request through a process-wide
 * instantiator function, which has to be installed before instantiate can return anything.
 */
#include "assets/ClipExportTable.h"

#include <mutex>
#include <string_view>

#include <flatbuffers/flexbuffers.h>

#include <algorithm>
#include <cstdio>

#include "core/Log.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql {

namespace {

constexpr size_t kHeaderBytes = 6;  // "QL" and the version
constexpr size_t kTrailerBytes = 4;
constexpr uint32_t kClipVersion = 4;
// 64 << 20 is 67108864 bytes; a file of exactly that size is still accepted.
constexpr long kMaxClipFileBytes = 64L << 20;
constexpr char kSchemePrefix[] = "file://"; // 7 characters

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    out.clear();
    uint8_t buffer[65536];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Tested before the chunk is appended, so the vector never grows past the limit, whatever
        // the file's length.
        if (out.size() + n > static_cast<size_t>(kMaxClipFileBytes)) {
            ok = false;
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    std::fclose(file);
    return ok;
}

} // namespace

bool readClipExportTable(const uint8_t* data, size_t size, std::vector<ClipExport>& exports, std::string& error) {
    exports.clear();
    if (data == nullptr || size < kHeaderBytes || data[0] != 'Q' || data[1] != 'L') {
        error = "not a clip file (signature)";
        return false;
    }
    // The version is big-endian: bytes 00 00 00 04 give 4. Each byte is widened to unsigned before
    // its shift, so a high first byte cannot shift into a sign bit.
    const uint32_t version = static_cast<uint32_t>(data[2]) << 24 | static_cast<uint32_t>(data[3]) << 16 |
                             static_cast<uint32_t>(data[4]) << 8 | data[5];
    if (version != kClipVersion) {
        error = "unsupported clip version " + std::to_string(version);
        return false;
    }
    // The table ends just before the trailer; the root's width and type are its last two bytes.
    if (size < kHeaderBytes + kTrailerBytes + 3) {
        error = "clip file too short for its export table";
        return false;
    }
    const uint8_t* table = data + kHeaderBytes;
    const size_t tableSize = size - kHeaderBytes - kTrailerBytes;
    // Has to come before GetRoot: the FlexBuffers accessors follow offsets stored in the data
    // without checking them against the buffer's end.
    if (!flexbuffers::VerifyBuffer(table, tableSize)) {
        error = "clip export table is damaged";
        return false;
    }
    const flexbuffers::Reference root = flexbuffers::GetRoot(table, tableSize);
    if (!root.IsMap()) {
        error = "clip export table is not a map";
        return false;
    }
    const flexbuffers::Map map = root.AsMap();
    // Keys and values are parallel vectors in a FlexBuffers map, so index i in both belongs to the
    // same export.
    const flexbuffers::TypedVector keys = map.Keys();
    const flexbuffers::Vector values = map.Values();
    const uint32_t kindHash = assetkinds::clipExport().nameHash;
    // The cap limits only the memory reserved up front; a map with more than 4096 entries is still
    // read whole.
    exports.reserve(std::min<size_t>(map.size(), 4096));
    for (size_t i = 0; i < map.size(); ++i) {
        ClipExport entry;
        // This id stays when the value is neither a blob nor a string, so such an entry is still
        // listed.
        entry.id = assetIdFromBytes(kindHash, nullptr, 0); // no value bytes: the kind hash alone
        if (i < keys.size()) {
            const flexbuffers::Reference key = keys[i];
            if (key.IsKey()) {
                entry.name = key.AsKey();
            } else if (key.IsString()) {
                entry.name = key.AsString().str();
            }
        }
        if (i < values.size()) {
            const flexbuffers::Reference value = values[i];
            if (value.IsBlob()) {
                const flexbuffers::Blob blob = value.AsBlob();
                entry.id = assetIdFromBytes(kindHash, blob.data(), blob.size());
            } else if (value.IsString()) {
                const flexbuffers::String text = value.AsString();
                entry.id = assetIdFromBytes(kindHash, reinterpret_cast<const uint8_t*>(text.c_str()), text.size());
            }
        }
        exports.push_back(std::move(entry));
    }
    return true;
}

void importClipExportTable(AssetNode& node, const std::string& path, AssetMeta& meta) {
    // Cleared before anything can fail, so it stays false after an unreadable or damaged file too.
    node.needsLoad = false;
    meta.sourcePath = path;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        reportError(("Cannot read clip file " + path).c_str(), true);
        return;
    }
    std::vector<ClipExport> exports;
    std::string error;
    if (!readClipExportTable(bytes.data(), bytes.size(), exports, error)) {
        reportError(("Clip file " + path + ": " + error).c_str(), true);
        // A wrong signature still leaves the children in name order; a wrong version stops at once.
        if (bytes.size() < 2 || bytes[0] != 'Q' || bytes[1] != 'L') {
            node.sortChildrenByName();
        }
        return;
    }
    // Requires that a shared_ptr already owns the node; otherwise shared_from_this throws.
    const std::shared_ptr<AssetNode> self = node.shared_from_this();
    std::string clipFileName = path;
    if (clipFileName.rfind(kSchemePrefix, 0) == 0) {
        clipFileName.erase(0, sizeof kSchemePrefix - 1);
    }
    for (ClipExport& entry : exports) {
        auto exportMeta = newAssetMeta(assetkinds::clipExport(), entry.id);
        exportMeta->sourcePath = path;
        auto object = std::make_shared<ClipExportAsset>();
        object->clipFileName = clipFileName;
        object->exportName = entry.name;
        // A weak reference, so an export object that is still in use does not keep the clip's node
        // alive.
        object->owner = self;
        // Names with '/' would open folders below the clip; the export keeps its full name in the object.
        std::string childName = entry.name;
        // An export "ui/button" gets the node name "ui_button", while exportName stays "ui/button"
        // for the instantiator to look up.
        std::replace(childName.begin(), childName.end(), '/', '_');
        auto child = std::make_shared<AssetNode>(childName, self);
        child->isGenerated = true;
        child->needsLoad = false;
        self->addChild(child);
        child->setMeta(exportMeta);
        child->setObject(object);
    }
    node.sortChildrenByName();
}

std::shared_ptr<AssetMeta> ClipImporter::createDefaultMeta(const std::string& path) const {
    return AssetDatabase::instance().defaultAssetMeta(path, type());
}

bool ClipImporter::accepts(const std::string& path) const {
    const std::string_view suffix(kRefusedSuffix);
    // The size comparison guards the subtraction, which would wrap for a path shorter than the
    // suffix. "hero_alt.clip" is refused and "hero.clip" accepted; the comparison is
    // case-sensitive.
    return !(path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0);
}

void ClipImporter::import(AssetNode& node) {
    AssetImporter::import(node);
    // Without a meta after the base import there is nothing to record the source path in, so no
    // exports are published.
    if (node.meta() != nullptr) {
        importClipExportTable(node, node.filePath(), *node.meta());
    }
}

namespace {
// The lock and the function are function-local statics, so they are constructed on first use and
// can be reached even from another file's static initialisation.
std::mutex& instantiatorLock() {
    static std::mutex lock;
    return lock;
}
ClipExportInstantiator& installedInstantiator() {
    static ClipExportInstantiator instantiator;
    return instantiator;
}
} // namespace

bool ClipExportAsset::queueResources(ResourceLoadQueue& batch) {
    if (clipFileName.empty()) {
        return false;
    }
    batch.add(clipFileName.c_str(), -1, -1, -1, -1, false);
    return true;
}

void setClipExportInstantiator(ClipExportInstantiator instantiator) {
    std::lock_guard<std::mutex> lock(instantiatorLock());
    installedInstantiator() = std::move(instantiator);
}

std::shared_ptr<IClipContent> instantiateClipExport(const std::string& clipFileName, const std::string& exportName) {
    ClipExportInstantiator instantiator;
    {
        std::lock_guard<std::mutex> lock(instantiatorLock());
        // The function is copied under the lock and called after its release. std::mutex is not
        // recursive, so an instantiator that makes another export or installs a replacement would
        // otherwise deadlock.
        instantiator = installedInstantiator();
    }
    return instantiator ? instantiator(clipFileName, exportName) : nullptr;
}

std::shared_ptr<IClipContent> ClipExportAsset::instantiate() const {
    return instantiateClipExport(clipFileName, exportName);
}

} // namespace ql
