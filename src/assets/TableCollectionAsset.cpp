/*
 * Loads a CSV table as a set of sub-assets of its node. loadTableCollection takes the row kind
 * from the meta settings, reads the file, has readTableCollectionRows build one object per
 * accepted row, and merges the entries into the node. The collection object is then filled from
 * the node's children, not from the entries. Problems in single rows are reported and skipped,
 * while problems with the kind, the file or the table end the load before anything is merged.
 */
#include "assets/TableCollectionAsset.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "core/Log.h"
#include "data/ResourceFactory.h"
#include "data/CsvObjectReader.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace {

// 16 MiB, 16777216 bytes. The limit also keeps the length within the int that CsvSection is given.
constexpr long kMaxTableBytes = 16L << 20;
constexpr const char* kIdColumn = "id";
constexpr const char* kRowKindKey = "rowKind";

void report(const std::string& text) { reportError(text.c_str(), true); }

std::string rowKindName(const AssetMeta& meta) {
    std::unique_ptr<JsonNode> document;
    {
        // Silences parser errors for this parse only. Settings that are malformed or lack the key
        // all come out as an empty name, which loadTableCollection reports once.
        JsonQuietErrorsScope quiet;
        document.reset(parseJsonBytes(meta.settings.data(), meta.settings.size()));
    }
    const JsonObject* root = document != nullptr ? document->asObject() : nullptr;
    const JsonString* text = root != nullptr ? root->getString(kRowKindKey) : nullptr;
    return text != nullptr && text->getValue() != nullptr ? std::string(text->getValue()->view()) : std::string();
}

bool readFileCapped(const std::string& path, std::string& text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[8192];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Checked before appending, so text never grows past the limit. On failure it may hold the
        // first part of the file, which the caller must not use.
        if (text.size() + n > static_cast<size_t>(kMaxTableBytes)) {
            ok = false;
            break;
        }
        text.append(buffer, n);
    }
    std::fclose(file);
    return ok;
}

} // namespace

namespace assetkinds {
const AssetType& tableCollection() {
    static const AssetType kind("TableCollectionAsset");
    return kind;
}
} // namespace assetkinds

bool readTableCollectionRows(const char* bytes, size_t length, const std::string& path, const AssetType& rowKind,
                             std::vector<SubAssetEntry>& items) {
    items.clear();
    if (bytes == nullptr || length == 0 || length > static_cast<size_t>(kMaxTableBytes)) {
        report("Asset table " + path + " is empty or too large");
        return false;
    }
    // Each entry stores this pointer, so it is taken from the registry instead of pointing at the
    // caller's rowKind.
    const AssetType* kind = AssetTypeRegistry::instance().findTypeOrNull(rowKind.nameHash);
    if (kind == nullptr) {
        report("Asset table " + path + ": row kind " + rowKind.name + " is not registered");
        return false;
    }
    CsvSection section(bytes, static_cast<int>(length), String(path.c_str()));
    CsvTable* table = section.getTable();
    if (section.hasFailed() || table == nullptr) {
        report("Asset table " + path + " is not a table");
        return false;
    }
    const int idColumn = table->getColumnIndex(kIdColumn);
    if (idColumn < 0) {
        report("Asset table " + path + " has no id column");
        return false;
    }
    // The last row of a name holds: walk from the end and skip the names already taken.
    std::unordered_set<std::string> names;
    // For rows a, b, a the walk accepts the last a, then b, and skips the first a; the reversal
    // after the loop restores file order, giving b, a.
    for (int i = table->getRowCount() - 1; i >= 0; --i) {
        const CsvRow* row = table->getRow(i);
        if (row == nullptr) continue;
        const std::string name(row->getName().view());
        if (name.empty()) {
            report("Asset table " + path + ": row " + std::to_string(i) + " has no name");
            continue;
        }
        // The name is taken before the id is checked. A last row with a bad id therefore still
        // hides the earlier rows of its name, and no item of that name results.
        if (!names.insert(name).second) {
            report("Asset table " + path + ": " + name + " is declared again further down; this row is skipped");
            continue;
        }
        const std::string idText(row->getString(idColumn).view());
        AssetId id;
        if (idText.empty()) {
            report("Asset table " + path + ": " + name + " has no id");
            continue;
        }
        if (!parseAssetId(idText, id) || id.isNull()) {
            report("Asset table " + path + ": " + name + " has an invalid id " + idText);
            continue;
        }
        std::shared_ptr<AssetObject> object = AssetTypeRegistry::instance().createObject(*kind);
        if (object == nullptr) {
            report("Asset table " + path + ": kind " + kind->name + " makes no objects");
            // No later row could succeed either, as all share this kind. Items may already hold
            // some rows, so callers should use them only when the answer is true.
            return false;
        }
        CsvObjectReader reader(row);
        object->visitFields(reader);
        reader.finish();
        items.push_back(SubAssetEntry{name, id, kind, std::move(object)});
    }
    std::reverse(items.begin(), items.end());
    return true;
}

bool loadTableCollection(AssetNode& node) {
    // Cleared before anything can fail, so a failed load does not leave the node marked as needing
    // one.
    node.needsLoad = false;
    const std::shared_ptr<AssetMeta> meta = node.meta();
    const std::string kindName = meta != nullptr ? rowKindName(*meta) : std::string();
    if (kindName.empty()) {
        report("Asset table " + node.filePath() + " names no row kind");
        return false;
    }
    const AssetType& kind = AssetTypeRegistry::instance().findTypeByName(kindName.c_str());
    // The factory is checked up front, so a kind that cannot make objects is refused before the
    // file is read.
    if (kind.isEmpty() || !AssetTypeRegistry::instance().findFactory(kind)) {
        report("Asset table " + node.filePath() + ": row kind " + kindName + " is unknown or makes no objects");
        return false;
    }
    // Null when the node has no object or one of another class. The rows are still merged into the
    // node then; only the collection's own fields are left out.
    auto* collection = dynamic_cast<TableCollectionAsset*>(node.object().get());
    if (collection != nullptr) {
        collection->rowKind = kind;
    }
    std::string text;
    if (!readFileCapped(node.filePath(), text)) {
        report("Cannot read asset table " + node.filePath());
        return false;
    }
    std::vector<SubAssetEntry> entries;
    if (!readTableCollectionRows(text.data(), text.size(), node.filePath(), kind, entries)) {
        return false;
    }
    mergeSubAssets(node, entries);
    if (collection != nullptr) {
        collection->items.clear();
        // Read after the merge, so the list reflects the node as it now stands. Children that are
        // not sub-assets, or have no meta to give an id, are left out.
        for (const auto& [name, child] : node.children()) {
            if (child->isSubAsset && child->meta() != nullptr) {
                collection->items.push_back(child->meta()->id);
            }
        }
    }
    return true;
}

void TableCollectionImporter::import(AssetNode& node) {
    // The base import runs first because the table load works from the node's meta and object. A
    // failed load is reported there, and its answer is not used here.
    AssetImporter::import(node);
    loadTableCollection(node);
}

void registerTableCollectionKind() {
    static std::once_flag once;
    std::call_once(once, [] {
        AssetTypeRegistry& registry = AssetTypeRegistry::instance();
        const AssetType& kind = assetkinds::tableCollection();
        registry.registerType(kind);
        registry.registerFactory(kind, [] { return std::make_shared<TableCollectionAsset>(); });
        registry.registerImporter(".table", kind, std::make_shared<TableCollectionImporter>());
        // Loaded as resources, asset tables are CSV files: their rows are the payload's items.
        ResourceFactory::instance().registerKind(".table", [](const ResourcePathRecord& record) -> std::shared_ptr<ResourceEntry> {
            return std::make_shared<CsvResourceEntry>(record.path, record.flags);
        });
    });
}

} // namespace ql
